#pragma once
#include "memberstatus/memberqueries.h"
#include "platform/ui/forward.h"
#include "platform/ui/functionwindows.h"

#include <QDialog>

namespace qv::memberstatus {

// A member query on one criterion, without a range: Vídeo, Impressora and
// the e-mail list over the statement the window builds.
class CriterionQueryWindow : public QDialog {
    Q_OBJECT
public:
    void VIDEO_IMPRESSORA(const QString& kind);
    void BBNEMAILClick();

protected:
    CriterionQueryWindow(db::Connection& c, const MemberQueryOptions& options, const QString& name, QWidget* parent);
    // The criterion's controls go here, above the buttons.
    QWidget* criterionArea() const { return area_; }
    // The criterion checked before a run; false after telling why.
    virtual bool accepted() { return true; }
    // What the listing reads made ready once the buttons are off (a scratch
    // table filled); false when it could not be, the window having told why.
    virtual bool prepare() { return true; }
    virtual db::BuiltQuery query(bool emailList) const = 0;
    // The e-mail list's addresses, each once (throws db::DbError); and what
    // the window does after handing them over.
    virtual QStringList emailAddresses();
    virtual void afterEmail() { }
    virtual std::unique_ptr<report::Report> layout() const = 0;
    // Where the focus goes after a run.
    virtual void afterRun() = 0;

    db::Connection& db_;
    MemberQueryOptions options_;
    QToolButton* video_;
    QToolButton* print_;

private:
    QWidget* area_;
};

// A drop-down whose choice is picked from its list: true for a key it drops
// (typed characters, Insert, Delete).
bool pickOnlyKey(const QKeyEvent& key);

// "Consulta por Dia(s) do Vencimento(s) ...": members by due day.
class TFRMCONSULTAPORDIA : public CriterionQueryWindow {
    Q_OBJECT
public:
    TFRMCONSULTAPORDIA(db::Connection& c, const MemberQueryOptions& options, QWidget* parent = nullptr);
    QString day() const;

protected:
    db::BuiltQuery query(bool emailList) const override;
    std::unique_ptr<report::Report> layout() const override;
    void afterRun() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* day_;
};

// "Consulta por Publicidade / Profissão".
class TFRMCONSULTAPORPUBL : public CriterionQueryWindow {
    Q_OBJECT
public:
    TFRMCONSULTAPORPUBL(db::Connection& c, const MemberQueryOptions& options, QWidget* parent = nullptr);
    // Neither box ticked counts as profession.
    bool byPublicity() const;

protected:
    db::BuiltQuery query(bool emailList) const override;
    std::unique_ptr<report::Report> layout() const override;
    void afterRun() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* box_;
    QLineEdit* text_;
    QCheckBox* blanks_;
    QCheckBox* publicity_;
    QCheckBox* profession_;
};

void registerCriterionWindows(ui::FunctionWindows& windows);

// The factory of a query window that reads or makes its tables as it opens
// (ABRE_TABELAS): none when it cannot, the window having told why.
template <class W> ui::WindowFactory openedQueryWindow()
{
    return [](ui::WindowContext& c) -> QWidget* {
        auto w = std::make_unique<W>(c.db, memberQueryOptions());
        return w->ABRE_TABELAS() ? w.release() : nullptr;
    };
}

} // namespace qv::memberstatus
