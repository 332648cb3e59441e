#pragma once
#include "memberstatus/memberqueries.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolButton;

namespace qv::shell {
class FunctionWindows;
}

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
    virtual db::BuiltQuery query(bool emailList) const = 0;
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

void registerCriterionWindows(shell::FunctionWindows& windows);

} // namespace qv::memberstatus
