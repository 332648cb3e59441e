/*
 * Shows the exit rule in words with a progress bar and runs the exit pass over the active members.
 * FormShow loads rules, day and member count and must succeed before BBNCONFIRMAClick will start
 * anything. The automatic window starts the pass by timer and cannot be interrupted, while the
 * other waits for the button and can be stopped between members. The pass runs on the window's own
 * thread, and its progress callback keeps the window responsive. The functions at the end hook the
 * two windows into the function list and the login.
 */
#include "members/inactivationwindows.h"

#include "cashregister/cashdesk.h"
#include "core/messages.h"
#include "platform/progress/progress.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::members {

// The window flags give a title bar without a close button, so the ways out are Retornar, Escape
// and the end of the pass.
ExitPassWindow::ExitPassWindow(db::Connection& c, db::Connection* portal, ExitPass::Scope scope, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    pass_.scope = scope;
    pass_.portal = portal;
    setModal(true);
    setFixedSize(451, 208);
    setStyleSheet(QStringLiteral("QDialog { background-color: rgb(215, 237, 251); }"));
    memo_ = new QTextEdit(this);
    memo_->setObjectName(QStringLiteral("MemoMensagem"));
    memo_->setReadOnly(true);
    memo_->setFont(QFont(QStringLiteral("Arial")));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("PBSAIDA"));
    progress_->setFixedWidth(430);
    // In Qt a range of 0 to 0 draws a busy bar; FormShow sets the real range once the members are
    // counted.
    progress_->setRange(0, 0);
    progress_->setValue(0);
    confirma_ = ui::glyphButton(this, QStringLiteral("BBNCONFIRMA"), QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    cancela_ = ui::glyphButton(this, QStringLiteral("BBNCANCELA"), QStringLiteral("Retornar"), QStyle::SP_ArrowBack);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(confirma_);
    buttons->addWidget(cancela_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(memo_, 1);
    layout->addWidget(progress_, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    connect(confirma_, &QToolButton::clicked, this, &ExitPassWindow::BBNCONFIRMAClick);
    connect(cancela_, &QToolButton::clicked, this, &ExitPassWindow::BBNCANCELAClick);
}

// Any failed read returns false with opened_ still unset, so the pass cannot start on rules or a
// day that were not loaded. The caller then closes the window.
bool ExitPassWindow::FormShow()
{
    if (!ui::openTables({ { QStringLiteral("Controle"), [this] { pass_.rules = ExitRules::read(db_); } },
            // With no register yet the day is today's, as the member window's.
            { QStringLiteral("CAIXA"), [this] { pass_.D = cashregister::memberCashDate(db_); } },
            { QStringLiteral("AlunosAtivos"), [this] { total_ = activeMembers(db_); } } }))
        return false;
    memo_->clear();
    QFont font = memo_->font();
    font.setPointSize(14);
    memo_->setFont(font);
    memo_->append(pass_.rules.text());
    progress_->setRange(0, total_);
    progress_->setValue(0);
    opened_ = true;
    return true;
}

void ExitPassWindow::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    // Once, and only from a window still shown: Retornar may have come first.
    if (ran_ || !opened_ || !isVisible())
        return;
    // ran_ stays set afterwards, so a second click delivered by processEvents during the pass does
    // nothing; running_ tells Retornar to ask for a stop instead of closing.
    ran_ = running_ = true;
    confirma_->setEnabled(false);
    // reject() looks at this same button, so disabling it shuts out Escape too.
    if (pass_.scope == ExitPass::Scope::WholePass)
        cancela_->setEnabled(false);
    pass_.progress = [this](int done) {
        // The count was taken when the window opened; members added since could carry done past
        // the maximum.
        progress_->setValue(std::min(done, progress_->maximum()));
        // Lets Retornar be pressed between two members.
        QCoreApplication::processEvents();
        // stop_ may have been set by a click handled in the line above, which is why it is read
        // after the events.
        return !stop_;
    };
    report_ = runExitPass(db_, pass_);
    progress_->setValue(progress_->maximum());
    running_ = false;
    // A stopped pass still ends as Accepted, because the members already done stay committed; only
    // a failure gives Rejected.
    done(report_.failed ? QDialog::Rejected : QDialog::Accepted);
}

// During the pass this only leaves a mark. The window must stay open until runExitPass returns,
// and BBNCONFIRMAClick then closes it.
void ExitPassWindow::BBNCANCELAClick()
{
    if (running_)
        stop_ = true;
    else
        done(QDialog::Rejected);
}

void ExitPassWindow::reject()
{
    // Escape counts as Retornar; the automatic pass cannot be stopped.
    if (!cancela_->isEnabled())
        return;
    BBNCANCELAClick();
}

TFRMINATIVACAOALUNOSAUTOMATICAMENTE::TFRMINATIVACAOALUNOSAUTOMATICAMENTE(
    db::Connection& c, db::Connection* portal, QWidget* parent)
    : ExitPassWindow(c, portal, ExitPass::Scope::WholePass, parent)
{
    setObjectName(QStringLiteral("TFRMINATIVACAOALUNOSAUTOMATICAMENTE"));
    setWindowTitle(QStringLiteral("Inativação dos Alunos Automaticamente"));
}

void TFRMINATIVACAOALUNOSAUTOMATICAMENTE::showEvent(QShowEvent* e)
{
    ExitPassWindow::showEvent(e);
    firstShow_([this] {
        if (!FormShow()) {
            // The show event is still being handled here, so the closing is passed to
            // progress::later instead of being done on the spot.
            progress::later(this, [this] { done(QDialog::Rejected); });
            return;
        }
        // One shot: the pass runs once, and never after a failed show.
        QTimer::singleShot(1000, this, &ExitPassWindow::BBNCONFIRMAClick);
    });
}

TFRMSAIDAALUNOS::TFRMSAIDAALUNOS(db::Connection& c, db::Connection* portal, QWidget* parent)
    : ExitPassWindow(c, portal, ExitPass::Scope::PerMember, parent)
{
    setObjectName(QStringLiteral("TFRMSAIDAALUNOS"));
    setWindowTitle(QStringLiteral("Inativar Alunos "));
}

void TFRMSAIDAALUNOS::showEvent(QShowEvent* e)
{
    ExitPassWindow::showEvent(e);
    firstShow_([this] {
        if (!FormShow())
            progress::later(this, [this] { done(QDialog::Rejected); });
    });
}

void registerExitPassWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMSAIDAALUNOS"), [](ui::WindowContext& c) -> QWidget* {
        bool empty = true;
        // A failed count and an empty table both give no window, but only the empty table brings
        // up the message here.
        if (!ui::openTables({ { kActiveMembers, [&] { empty = activeMembers(c.db) == 0; } } }))
            return nullptr;
        if (empty) {
            MENSAGEM(kInfo, MENSAGENS(10), QStringLiteral("Alunos"));
            return nullptr;
        }
        return new TFRMSAIDAALUNOS(c.db, c.main.ADOConnectionMirrowick(), c.main.frameWidget());
    });
}

void installExitPass(ui::LoginHooks& services)
{
    // The window lives on the stack and exec() holds the caller until the pass has ended. Without
    // a main connection nothing is shown, and the result of the pass is not handed back.
    services.inactivation = [](QWidget* owner) {
        ui::FrameServices* main = ui::FrameServices::current();
        if (!main || !main->ADOConnectionQuorvale())
            return;
        TFRMINATIVACAOALUNOSAUTOMATICAMENTE window(*main->ADOConnectionQuorvale(), main->ADOConnectionMirrowick(), owner);
        window.exec();
    };
}

} // namespace qv::members
