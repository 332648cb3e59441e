#pragma once
#include "platform/ui/fieldchain.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/forward.h"
#include "settingsdata/parameterrow.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

namespace qv::settings {

class SettingsPage;
class TFRMREPARAMETRIZACAODOSISTEMA;

// A group box of a page, standing in one of the page's columns.
struct PageBox {
    QString name; // "GBDESCONTOS"
    QString title; // " Descontos "
    int column = 0;
    bool hidden = false;
    // A panel over the page, out of the columns, shown on demand (showPanel).
    bool panel = false;
};

// One control of a page bound to a column of Sacvar or Sacvar2.
struct PageField {
    enum class Kind {
        YesNo, // "Sim" or "Não", picked from the list
        List, // one of items, picked: nothing can be typed
        FreeList, // one of items, or any text typed
        Digits, // digits only; a whole number, or a text of digits
        Amount, // money typed with a decimal comma ("." becomes ",")
        Number, // a number with decimals, typed like money
        Text, // any text
        Radio, // one of items, as radio buttons side by side
        Memo, // lines of text; Enter starts a new line
    };
    Kind kind = Kind::YesNo;
    settingsdata::ParameterTable table = settingsdata::ParameterTable::Sacvar;
    QString column; // empty: a control of the page's own, neither read nor written
    QString name; // object name of the control
    QString label; // its caption; empty: none
    QString box; // the PageBox it stands in
    int maxLength = 0;
    bool upperCase = false; // letters become capitals as they are typed
    QStringList items; // List, FreeList, Radio
    // Where it stands: on a row of its own with its label, beside the field
    // before it, or in the very place of the field before it (one of the two
    // is hidden at any time).
    enum class Place { Row, Beside, Over };
    Place place = Place::Row;

    // Enter on the field, before the focus moves on: false keeps the focus
    // there (the hook has told the user).
    std::function<bool(SettingsPage&)> onEnter;
    // Leaving the field for another control of the page: false takes the focus back.
    std::function<bool(SettingsPage&)> onLeave;
    // The control Enter moves to, when not the next field shown.
    std::function<QString(SettingsPage&)> next;
    // The value shown changed, by the user or by the page.
    std::function<void(SettingsPage&)> onChange;
    // A key before the kind's own filter: true drops it.
    std::function<bool(SettingsPage&, const QKeyEvent&)> onKey;
};

// What a settings page is: its boxes and fields, the rows Confirma writes
// and the few rules of its own.
struct PageConfig {
    QString windowClass; // "TFRMCONFIGURACONTROLE"
    QString caption;
    QList<PageBox> boxes;
    QList<PageField> fields; // in the order Enter goes through them
    QList<settingsdata::ParameterTable> posted; // the rows Confirma writes, in this order
    QString firstFocus; // empty: the first field
    // A page opened from another page: Confirma leaves its values in the rows
    // for that page to write, and it has no Retorna; closed otherwise, it
    // drops only its own changes.
    bool subPage = false;

    // Controls of the page's own, built once.
    std::function<void(SettingsPage&)> build;
    // After the fields show the stored row.
    std::function<void(SettingsPage&)> onShow;
    // Confirma's checks and completions: false saves nothing and keeps the page open.
    std::function<bool(SettingsPage&)> beforeSave;
    // After the commit: login globals and main-window items.
    std::function<void(SettingsPage&)> afterSave;
};

// Shorthands for the fields of a configuration.
PageField pageField(PageField::Kind kind, settingsdata::ParameterTable table, const char* column, const char* name,
    const char* label, const char* box, int maxLength = 0);
PageField yesNoField(
    settingsdata::ParameterTable table, const char* column, const char* name, const char* label, const char* box);
PageField listField(settingsdata::ParameterTable table, const char* column, const char* name, const char* label, const char* box,
    const QStringList& items);
PageField radioField(settingsdata::ParameterTable table, const char* column, const char* name, const char* label, const char* box,
    const QStringList& items);
// Upper-case text of at most maxLength characters.
PageField upperField(
    settingsdata::ParameterTable table, const char* column, const char* name, const char* label, const char* box, int maxLength);

// The JPEG picture a user picks (title, filter); empty when none. Tests set
// their own.
using PictureChooser = std::function<QString(QWidget* parent, const QString& title, const QString& filter)>;
PictureChooser& pictureChooser();
inline const QString kJpegFilter
    = QStringLiteral("All (*.jpg;*.jpeg)|*.jpg;*.jpeg|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg");

// A page of the settings window: shown modally over the hub, it edits the
// hub's rows of Sacvar and Sacvar2. Confirma completes and checks, writes the
// changed columns in one transaction and closes, also after a failed write;
// Retorna drops every change.
class SettingsPage : public QDialog {
public:
    // parent: the page a sub-page is opened from; by default the hub.
    SettingsPage(TFRMREPARAMETRIZACAODOSISTEMA& hub, PageConfig config, QWidget* parent = nullptr);
    ~SettingsPage() override;

    TFRMREPARAMETRIZACAODOSISTEMA& hub() const { return hub_; }
    settingsdata::ParameterRow& row(settingsdata::ParameterTable table) const;
    // The main window, or null (a page tried on its own).
    ui::FrameServices* mainWindow() const;

    QWidget* control(const QString& name) const;
    QLineEdit* edit(const QString& name) const;
    QComboBox* list(const QString& name) const;
    // The text a field's control shows (the item picked of a list).
    QString text(const QString& name) const;
    void setText(const QString& name, const QString& text);
    // A column as the page would write it now: the control's text when a
    // field shows it, else the row's value.
    QString current(settingsdata::ParameterTable table, const QString& column) const;
    // New items for a list or radio field, showing the row's value again.
    void setItems(const QString& name, const QStringList& items);
    // A panel box shown over the page at its top left, or hidden.
    void showPanel(const QString& box, bool shown);
    QGroupBox* box(const QString& name) const;
    // Puts the focus on a control and selects what an edit holds.
    void focus(const QString& name);
    // The grid of a box (labels in column 0, fields from column 1 on) and
    // the grid row of a field, for the page's own controls.
    QGridLayout* boxGrid(const QString& box) const;
    int gridRow(const QString& field) const;
    // A control of the page's own that covers the whole page while it is shown.
    void addOverlay(QWidget* overlay);

    // "0" into an edit left empty.
    void zeroWhenEmpty(const QString& name);

    // Sets visible in the main window's front menu entry of the back office.
    void showBackOfficeItem(bool visible);
    // The caption of the back-office productivity entry.
    void setProductivityCaption(bool perReceptionist);

    void BBNCONFIRMAClick();
    void BBNRETORNAClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Bound;
    void buildPage();
    // Tab goes down each box, box after box in the order the page gives them,
    // then to Confirma and Retorna.
    void orderTabs();
    void loadField(Bound& b);
    void load();
    bool keepable();
    void store();
    const Bound* boundOf(QObject* watched) const;
    void chainFields();
    ui::FieldChain::Key keyOf(const Bound& b, QObject* watched, QEvent* event);

    TFRMREPARAMETRIZACAODOSISTEMA& hub_;
    PageConfig config_;
    QList<Bound*> bound_;
    QHash<QString, QGridLayout*> grids_;
    QHash<QString, QPair<int, int>> cells_; // field -> grid row and column
    QList<QWidget*> overlays_;
    QToolButton* confirma_ = nullptr;
    QToolButton* retorna_ = nullptr;
    ui::FieldChain chain_ { *this };
    ui::FirstShow firstShow_;
    bool loading_ = false;
};

} // namespace qv::settings
