/*
 * Runs the gateway synchronisation for a chosen period and shows its progress and what could not
 * be matched. The constructor opens the tables and dates the period from the register's stamp; if
 * either fails, opened_ is false and registerSyncWindow() discards the window. confirm() does the
 * work, called by the button or, for an automatic run, by the timer that showEvent() starts. It
 * takes a new stamp with the receptionist's code, hands the period to Pgto_GalaxPay() and then
 * either closes the window or shows the result.
 */
#include "gateway/syncwindow.h"

#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/dberror.h"
#include "platform/progress/progress.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/widgets.h"
#include "settingsdata/gatewayaccount.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::gateway {
namespace {

// The stamp of the run from the workstation's register; none, told as a
// table that cannot be opened, when the register is gone or cannot be read.
std::optional<SyncStamp> stampOrTold(db::Connection& c, const QString& receptionist)
{
    // A found stamp is the only way out from inside the try. A missing register and a database
    // error each show their own message, then share the closing one and the empty result.
    try {
        if (std::optional<SyncStamp> stamp = syncStamp(c, receptionist))
            return stamp;
        // No register on this workstation: nothing to date the rows by.
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Caixa"));
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Caixa"));
    }
    MENSAGEM(kInfo, MENSAGENS(0));
    return std::nullopt;
}

} // namespace

// May return early with opened_ false, so opened() has to be asked before the window is shown. The
// window flags give a title bar without a close button, which leaves Retorna as the visible way
// out.
TFRMINTREGRACAOGALAXPAY::TFRMINTREGRACAOGALAXPAY(db::Connection& db)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , db_(db)
{
    setObjectName(QStringLiteral("TFRMINTREGRACAOGALAXPAY"));
    setWindowTitle(QStringLiteral("Integração de pagamentos Recorrente"));
    auto* layout = new QVBoxLayout(this);

    ui::PeriodRules rules = ui::PeriodRules::titledAndCleared();
    QGroupBox* group = ui::periodGroup(this, period_, rules);
    group->setObjectName(QStringLiteral("GBPERIODO"));
    progress_ = new QProgressBar(group);
    progress_->setObjectName(QStringLiteral("PBPACK"));
    // A range of 0 to 1 at value 0 draws an empty bar, whereas 0 to 0 would show Qt's busy
    // animation before anything runs.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    // The bar takes a new row under the period fields across all columns; if the group has no grid
    // layout it goes into the window's own layout.
    if (auto* grid = qobject_cast<QGridLayout*>(group->layout()))
        grid->addWidget(progress_, grid->rowCount(), 0, 1, grid->columnCount());
    else
        layout->addWidget(progress_);
    layout->addWidget(group);
    layout->addLayout(receptionist_.build(this, QStringLiteral("LBLRECEPCIONISTA")));

    finished_ = new QLabel(QStringLiteral("Fim de processo"), this);
    finished_->setObjectName(QStringLiteral("LBLFIMPROCESSO"));
    finished_->setStyleSheet(QStringLiteral("color: green; font-weight: bold"));
    finished_->hide();
    layout->addWidget(finished_);
    untold_ = new QLabel(this);
    untold_->setObjectName(QStringLiteral("LBLNAOIDENTIFICADAS"));
    untold_->setStyleSheet(QStringLiteral("color: darkred"));
    untold_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    untold_->hide();
    layout->addWidget(untold_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    confirm_ = new QPushButton(QStringLiteral("Confirma"), this);
    confirm_->setObjectName(QStringLiteral("BBNCONFIRMA"));
    confirm_->setToolTip(QStringLiteral("Confirma"));
    back_ = new QPushButton(QStringLiteral("Retorna"), this);
    back_->setObjectName(QStringLiteral("BBNRETORNA"));
    back_->setToolTip(QStringLiteral("Retorna"));
    for (QPushButton* b : { confirm_, back_ }) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    period_->next = [this] { return confirm_; };
    connect(confirm_, &QPushButton::clicked, this, &TFRMINTREGRACAOGALAXPAY::confirm);
    connect(back_, &QPushButton::clicked, this, &QDialog::reject);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(1000);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &TFRMINTREGRACAOGALAXPAY::confirm);

    // The receipt tables, the number table, the card operator, the settings,
    // the dependants, the register and the operators.
    const int pdr = globals().NUMERO_PDR;
    // The number table carries NUMERO_PDR in its name: with 2 it is Sequencial2.
    opened_ = ui::openTables(db_,
        { { QStringLiteral("RecebAtividade"), QStringLiteral("RecebAtividade") },
            { QStringLiteral("RECEB"), QStringLiteral("Receb") },
            { QStringLiteral("RecebimentoDiario"), QStringLiteral("RecebimentoDiario") },
            { QStringLiteral("LancamentoDiario"), QStringLiteral("LancamentoDiario") },
            { QStringLiteral("Formarecebe"), QStringLiteral("Formarecebe") },
            { QStringLiteral("Sequencial%1").arg(pdr), QStringLiteral("Sequencial%1").arg(pdr) },
            { QStringLiteral("Cartao"), QStringLiteral("Cartao") }, { QStringLiteral("Sacvar2"), QStringLiteral("Controle2") },
            { QStringLiteral("RecorrenteDependentes"), QStringLiteral("Recorrente Dependentes") },
            { QStringLiteral("Caixa"), QStringLiteral("Caixa") },
            { QStringLiteral("Operadores"), QStringLiteral("Operadores") } });
    if (!opened_) {
        MENSAGEM(kInfo, MENSAGENS(0));
        return;
    }
    // This stamp only proves that the register can be read and supplies the business day;
    // confirm() takes another for the run itself.
    const std::optional<SyncStamp> stamp = stampOrTold(db_, QString());
    opened_ = stamp.has_value();
    if (!opened_)
        return;
    // A business day of 10 March proposes 7 March to 10 March.
    period_->setDates(stamp->businessDay.addDays(-3), stamp->businessDay);

    LoginGlobals& g = globals();
    automatic_ = isSim(g.CONTROLE2_GALAXINTAUTO);
    receptionist_.lock({ group, confirm_ });
    receptionist_.open(db_, !automatic_);
}

void TFRMINTREGRACAOGALAXPAY::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (receptionist_.on)
        receptionist_.edit->setFocus();
    else
        confirm_->setFocus();
    // Both the member and the global are reset before the timer starts, so neither a second show
    // event nor a window opened later repeats the automatic run.
    if (automatic_) {
        automatic_ = false;
        globals().CONTROLE2_GALAXINTAUTO = QStringLiteral("Não");
        timer_->start();
    }
}

bool TFRMINTREGRACAOGALAXPAY::eventFilter(QObject* watched, QEvent* event)
{
    // Keys in the receptionist's box are handled by receptionist_, and the focus goes on to
    // Confirma only if find() succeeds.
    if (watched == receptionist_.edit && event->type() == QEvent::KeyPress)
        return receptionist_.key(*static_cast<QKeyEvent*>(event), [this] {
            if (receptionist_.find(db_))
                confirm_->setFocus();
        });
    return QDialog::eventFilter(watched, event);
}

void TFRMINTREGRACAOGALAXPAY::confirm()
{
    const ui::HeldKeys held(this);
    // A click during the timer's one second would otherwise be followed by its own call of this
    // method.
    timer_->stop();
    if (!confirm_->isEnabled() || !period_->check())
        return;
    // Not enabled again in this method, so a run cannot be started twice from here. A period that
    // fails its check returns earlier and leaves the button usable for another try.
    confirm_->setEnabled(false);
    QPointer<TFRMINTREGRACAOGALAXPAY> self(this);
    // The register may have gone since the window opened: told, nothing run.
    std::optional<SyncStamp> stamp = stampOrTold(db_, receptionist_.code);
    if (!self)
        return;
    // Starts as Failed so that a missing stamp, which skips the run, closes the window in the same
    // way as a run that failed.
    SyncEnd end = SyncEnd::Failed;
    QList<UntoldTransaction> untold;
    if (stamp) {
        ui::WaitCursor hourglass;
        const net::galaxpay::Client client(settingsdata::gatewayAccount(db_));
        SyncProgress progress;
        progress.started = [this](int bills) { progress_->setRange(0, bills); };
        // The position is capped at the number of bills: with 40 announced, a position of 41 is
        // shown as 40.
        progress.moved = [this](int position) { progress_->setValue(std::min(position, progress_->maximum())); };
        end = Pgto_GalaxPay(db_, client, period_->first(), period_->last(), *stamp, progress, &untold);
    }
    if (!self)
        return;
    if (end == SyncEnd::Failed) {
        progress::later(this, [this] { reject(); });
        return;
    }
    progress_->setValue(progress_->maximum());
    finished_->show();
    // What was heard from the service and done nowhere here, for a person.
    QStringList lines;
    for (const UntoldTransaction& u : std::as_const(untold))
        lines << untoldText(u);
    // One line for each transaction; with none the label stays hidden.
    untold_->setText(lines.join(u'\n'));
    untold_->setVisible(!lines.isEmpty());
}

void registerSyncWindow(ui::FunctionWindows& windows)
{
    // The window has no parent. One that did not open is deleted here, and the null result means
    // there is nothing to show.
    windows.add(QStringLiteral("TFRMINTREGRACAOGALAXPAY"), [](ui::WindowContext& c) -> QWidget* {
        auto* w = new TFRMINTREGRACAOGALAXPAY(c.db);
        if (!w->opened()) {
            delete w;
            return nullptr;
        }
        return w;
    });
}

} // namespace qv::gateway
