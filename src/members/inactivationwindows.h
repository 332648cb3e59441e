#pragma once
#include "members/inactivation.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/forward.h"

#include <QDialog>

namespace qv::members {

// The exit pass with its rule in words, a progress bar, Confirma and Retornar.
class ExitPassWindow : public QDialog {
    Q_OBJECT
public:
    // Reads the rules, the reference day and the number of active members;
    // false (told "Abertura de tabela !") when one cannot be read.
    bool FormShow();
    // Runs the pass once; the window closes at its end.
    void BBNCONFIRMAClick();
    // Closes a window that has not started; during the pass, stops it after
    // the member in hand.
    void BBNCANCELAClick();

    const ExitReport& report() const { return report_; }
    bool hasRun() const { return ran_; }
    const QDate& referenceDay() const { return pass_.D; }

protected:
    ExitPassWindow(db::Connection& c, db::Connection* portal, ExitPass::Scope scope, QWidget* parent);
    void reject() override;

    ui::FirstShow firstShow_;
    bool opened_ = false;

private:
    db::Connection& db_;
    ExitPass pass_;
    ExitReport report_;
    bool ran_ = false;
    bool running_ = false;
    bool stop_ = false;
    int total_ = 0;
    QTextEdit* memo_;
    QProgressBar* progress_;
    QToolButton* confirma_;
    QToolButton* cancela_;
};

// "Inativação dos Alunos Automaticamente": shown by the month's first login;
// starts by itself a second after it is shown, once, and closes at the end.
class TFRMINATIVACAOALUNOSAUTOMATICAMENTE final : public ExitPassWindow {
    Q_OBJECT
public:
    TFRMINATIVACAOALUNOSAUTOMATICAMENTE(db::Connection& c, db::Connection* portal, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
};

// "Inativar Alunos ": the member window's pass, one member at a time.
class TFRMSAIDAALUNOS final : public ExitPassWindow {
    Q_OBJECT
public:
    TFRMSAIDAALUNOS(db::Connection& c, db::Connection* portal, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
};

void registerExitPassWindows(ui::FunctionWindows& windows);
// The login's monthly automatic run.
void installExitPass(ui::LoginHooks& services);

} // namespace qv::members
