/*
 * Lets the user pick a current account and prints either its statement for a period or its
 * balance. The constructor lays out the form and fills the account list from the Conta table.
 * VIDEO_IMPRESSORA then checks the period, takes the choices from the widgets and hands runReport
 * a lambda that reads the data and returns the document. Database errors leave that lambda as
 * exceptions, and a flag set on the way out decides whether the window stays or closes. The window
 * may be gone after such a step, so a QPointer is tested before its members are used again.
 */
#include "finance/statementwindow.h"

#include "core/messages.h"
#include "finance/memberreportwindow.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::finance {

TFRMRESALDOEXTRATOCONTACORRENTE::TFRMRESALDOEXTRATOCONTACORRENTE(db::Connection& c, QWidget* parent)
    : QWidget(parent, Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMRESALDOEXTRATOCONTACORRENTE"));
    setWindowTitle(QStringLiteral("Saldo / Extrato de Conta Corrente"));
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* account = new QVBoxLayout;
    account->addWidget(new QLabel(QStringLiteral("Nº da Conta Corrente"), this));
    conta_ = new QComboBox(this);
    conta_->setObjectName(QStringLiteral("CBCONTA"));
    ui::pickOnly(conta_);
    conta_->installEventFilter(this);
    account->addWidget(conta_);
    account->addStretch();
    top->addLayout(account);
    tipo_ = new ui::RadioGroup(this, QStringLiteral("RGTIPO"), QStringLiteral(" Tipo Consulta "),
        { QStringLiteral("Extrato"), QStringLiteral("Saldo") });
    top->addWidget(tipo_);
    main->addLayout(top);
    // periodGroup sets period_ through the reference; the calls on it further down need that to
    // have happened.
    main->addWidget(ui::periodGroup(this, period_, ui::PeriodRules::titledAndCleared(), QStringLiteral(" Período  ")));
    buttons_ = reportwindow::reportButtons(this);
    main->addLayout(buttons_.row());
    period_->setDefaults();
    period_->next = [this]() -> QWidget* { return buttons_.video; };
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    const QPointer<TFRMRESALDOEXTRATOCONTACORRENTE> self(this);
    const bool opened
        = ui::openTables({ { QStringLiteral("Conta"),
                             [&] {
                                 db::Query q(c, QStringLiteral("SELECT CONTACORRENTE FROM Conta ORDER BY CONTACORRENTE"));
                                 q.exec();
                                 while (q.next())
                                     conta_->addItem(q.text(QStringLiteral("CONTACORRENTE")));
                             } } },
            true);
    // A constructor cannot report failure, and the creator's `new` has yet to return the pointer,
    // so the window is left to the event loop to delete.
    if (!opened) {
        if (self)
            deleteLater();
        return;
    }
    // With no accounts this leaves nothing selected, and currentText() is then empty.
    conta_->setCurrentIndex(0);
    conta_->setFocus();
}

bool TFRMRESALDOEXTRATOCONTACORRENTE::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == conta_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            period_->firstEdit()->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFRMRESALDOEXTRATOCONTACORRENTE::VIDEO_IMPRESSORA(const QString& kind)
{
    // Either choice needs a period that passes the check, though the balance run does not use its
    // dates.
    if (!period_->check())
        return;
    const QString account = conta_->currentText();
    // Index 1 is "Saldo", the second caption given to tipo_.
    const bool balanceOnly = tipo_->index() == 1;
    const QPointer<TFRMRESALDOEXTRATOCONTACORRENTE> self(this);
    bool failed = false;
    // The lambda captures locals by reference, and `failed` is read straight after, so the run
    // must be over when runReport returns.
    reportwindow::runReport(
        this, kind, { buttons_.runButtons(), QStringLiteral("TempExtrato") }, [&]() -> std::optional<report::Document> {
            try {
                const AccountHeading heading = accountHeading(db_, account);
                if (balanceOnly) {
                    saldo_ = accountBalance(db_, account);
                    return TFRMREIMPSALDOEXTRATOCONTACORRENTE::balanceDocument(saldo_, heading);
                }
                const Statement st = RELATORIO_CONTA_CORRENTE(db_, account, period_->first(), period_->last());
                saldo_ = st.opening;
                return TFRMREIMPSALDOEXTRATOCONTACORRENTE::statementDocument(
                    st, heading, period_->firstText(), period_->lastText());
            } catch (const db::LockWaitLimit&) {
                throw; // told by the run, naming the table; the window stays
            } catch (const db::DbError&) {
                // Rethrown so that runReport still sees the error; the flag tells the code after
                // the run what happened.
                failed = true;
                throw;
            }
        });
    if (!self)
        return;
    if (failed) {
        // The statement could not be read: the window gives up, as it always has.
        MENSAGEM(kInfo, QStringLiteral("Gravando na tabela !"), QStringLiteral("TempExtrato"));
        // Tested again because the window can be destroyed while the message box is open.
        if (self)
            close();
        return;
    }
    buttons_.video->setFocus();
}

void registerStatementWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMRESALDOEXTRATOCONTACORRENTE"),
        [](ui::WindowContext& c) { return new TFRMRESALDOEXTRATOCONTACORRENTE(c.db); });
}

} // namespace qv::finance
