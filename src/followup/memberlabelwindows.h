#pragma once
#include "followup/memberlabels.h"
#include "platform/report/labels.h"
#include "platform/ui/forward.h"
#include "platform/ui/functionwindows.h"

#include <QDialog>
#include <QList>
#include <QVariant>
#include <memory>
#include <optional>

// The label windows of the member criteria the label hub opens.

namespace qv::followup {

// A range of member numbers, and a range of monthly fees or plans: the query
// window over the members or the catalogue.
ui::QueryWindow* TFRMETIQUETAPORALUNOS(db::Connection& c);
ui::QueryWindow* TFRMETIQUETAPORPLANOS(db::Connection& c);

// The due-day, publicity, observation, birthday and activity windows: one
// window whose inputs, query, indent and sheet the criterion chooses.
class MemberLabelWindow : public QDialog {
    Q_OBJECT
public:
    MemberLabelWindow(db::Connection& c, MemberLabelKind kind, QWidget* parent = nullptr);
    ~MemberLabelWindow() override;

    MemberLabelKind kind() const { return kind_; }
    // The activity code: Enter, and a double click in its grid.
    void EDTCODIGOINICIALEnter();
    void gridDoubleClick(int row);
    // "V" previews, anything else prints.
    void VIDEO_IMPRESSORA(const QString& kind);
    // What a print would select now, the hub's filters included.
    MemberLabelChoice choice() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool openActivities();
    std::optional<QString> activityName(const QString& code) const;
    void takeActivity(const QString& code, const QString& name);
    void resetActivity();
    void addActivityPicker(QVBoxLayout* layout, const QString& caption);

    db::Connection& db_;
    MemberLabelKind kind_;
    report::LabelSettings settings_;
    QComboBox* day_ = nullptr;
    QComboBox* month_ = nullptr;
    QLineEdit* text_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLabel* codeName_ = nullptr;
    QTableView* grid_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QList<QStringList> activities_; // code and description
    QCheckBox* parents_ = nullptr;
    QWidget* datesBox_ = nullptr;
    ui::PeriodEdits* dates_ = nullptr;
    QCheckBox* number_;
    QToolButton* video_;
    QToolButton* print_;
    bool opened_ = false;
};

// POR CEP: the members living at the postal codes picked in the chooser.
class TFRMETIQUETAPORCEP : public QDialog {
    Q_OBJECT
public:
    explicit TFRMETIQUETAPORCEP(db::Connection& c, QWidget* parent = nullptr);
    ~TFRMETIQUETAPORCEP() override;

    PostalCodePicks& picks() { return *picks_; }
    // Whether a list was made (SBSELECIONAR's tag: 0 or 1).
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    void SBSELECIONARClick();
    void VIDEO_IMPRESSORA(const QString& kind);

protected:
    void showEvent(QShowEvent* event) override;

private:
    db::Connection& db_;
    std::unique_ptr<PostalCodePicks> picks_;
    report::LabelSettings settings_;
    QWidget* datesBox_;
    ui::PeriodEdits* dates_ = nullptr;
    QCheckBox* number_;
    QToolButton* video_;
    QToolButton* print_;
    int tag_ = 0;
};

// Procura CEP: streets searched by code, district or street, picked into the
// label window's list.
class TFRMETIQCEP : public QDialog {
    Q_OBJECT
public:
    TFRMETIQCEP(db::Connection& c, TFRMETIQUETAPORCEP& labels, QWidget* parent = nullptr);

    void BbnProcuraClick();
    void chooseMode(StreetSearch mode);
    // Adds the result grid's row to the list.
    void pick(int row);
    void BbnZerarClick();
    void BbncancelaClick();
    // Delete in the list: asks, then deletes its current row.
    void deletePick();
    QTableView* streets() const { return streets_; }
    QTableView* chosen() const { return chosen_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool fillStreets(const QString& text);
    bool fillChosen();

    db::Connection& db_;
    TFRMETIQUETAPORCEP& labels_;
    StreetSearch mode_ = StreetSearch::PostalCode;
    QLineEdit* edit_;
    QToolButton* search_;
    QTableView* streets_;
    QStandardItemModel* streetModel_ = nullptr;
    QList<Street> found_;
    QTableView* chosen_;
    QStandardItemModel* chosenModel_ = nullptr;
    QList<qlonglong> chosenIds_;
};

void registerMemberLabelWindows(ui::FunctionWindows& windows);

} // namespace qv::followup
