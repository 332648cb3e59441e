/*
 * Opens the desk's dialog for paying a gateway month again and hands the finished split over for
 * posting. Opening runs in steps, each able to end with no window: the tables, the workstation's
 * register, then the month's card row found from the member status values. The dialog and the
 * posting share one split, held in the private base, so what the operator confirms on screen is
 * what ConfirmaTroca receives. A complete split is posted at most once per window, and its result
 * stays readable through posted(). Every accepted or rejected close ends in done(), which calls
 * ALUNOONLINE.
 */
#include "gateway/paymentchangewindow.h"

#include "cashregister/cashdesk.h"
#include "cashregister/receiptnumbers.h"
#include "core/globals.h"
#include "core/messages.h"
#include "gateway/chargereversal.h"
#include "memberstatus/statusvalues.h"
#include "platform/db/dberror.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::gateway {
TFRMTROCAFROMAGALAX* TFRMTROCAFROMAGALAX::open(db::Connection& c, QWidget* parent)
{
    LoginGlobals& g = globals();
    // The number table belongs to the workstation: with NUMERO_PDR 3 its second name is
    // Sequencial3.
    const QList<QPair<QString, QString>> tables { { QStringLiteral("RecebimentoDiario"), QStringLiteral("RecebimentoDiario") },
        { QStringLiteral("LancamentoDiario"), QStringLiteral("LancamentoDiario") },
        { QStringLiteral("Formarecebe"), QStringLiteral("Formarecebe") },
        { QStringLiteral("Pendencia"), QStringLiteral("Pendencia") },
        { cashregister::sequencialTable(g.NUMERO_PDR), QStringLiteral("Sequencial%1").arg(g.NUMERO_PDR) },
        { QStringLiteral("Cartao"), QStringLiteral("Cartao") }, { QStringLiteral("Sacvar"), QStringLiteral("Controle") },
        { QStringLiteral("Caixa"), QStringLiteral("Caixa") }, { QStringLiteral("Operadores"), QStringLiteral("Operadores") },
        { QStringLiteral("Sacvar2"), QStringLiteral("Controle2") }, { QStringLiteral("Usuarios"), QStringLiteral("Usuarios") } };
    if (!ui::openTables(c, tables))
        return nullptr;
    // What the window is opened on: the open register and the gateway's month.
    TFRMTROCAFROMAGALAX* window = nullptr;
    // The early returns in here leave window null, so the caller gets nullptr after the reason has
    // been shown.
    ui::openTables({ { QStringLiteral("Formarecebe"),
        [&] {
            const std::optional<cashregister::CashRow> reg = cashregister::currentRegister(c, g.NUMERO_PDR);
            // The global operator follows the register row even when the check below then finds
            // that register closed.
            if (reg)
                g.OPERADOR_ATUAL = reg->operador;
            // Open means all three: a row exists, it has no termino, and it is ativo.
            if (!reg || reg->termino || !reg->ativo) {
                MENSAGEM(kInfo, kRiderUrar, QStringLiteral("Por favor Abrir o Caixa!"));
                return;
            }
            const memberstatus::StatusValues& v = memberstatus::statusValues();
            // toInt() gives 0 for a month or year text that is no number.
            const std::optional<GatewayMonth> month = TBLFORMARECEBESEEK(c, v.receb.MATRICULA, v.receb.PDR,
                v.receb.NumeroSequencial, v.ID_GALAX, v.MES_GALAX.toInt(), v.ANO_GALAX.toInt());
            if (!month) {
                MENSAGEM(kInfo, kRiderUrar, QStringLiteral("Pagamento já compensado!"));
                return;
            }
            settingsdata::ParameterRow sacvar2(c, settingsdata::ParameterTable::Sacvar2);
            sacvar2.open();
            receipts::PaymentOffer offer = receipts::paymentOffer(c, sacvar2);
            // Switched off whatever the settings offer: the payment being replaced is itself a
            // recurring charge.
            offer.recurring = false;
            const bool cashOnly
                = !settingsdata::setting(c, settingsdata::ParameterTable::Sacvar, QStringLiteral("RECEBIMENTO_DINHEIRO")).isNao();
            window = new TFRMTROCAFROMAGALAX(c, *month, reg->dataAbertura, offer, cashOnly, parent);
        } } });
    return window;
}

// The bases are built before month_ and db_, so their arguments must come from the parameters, not
// from the members.
TFRMTROCAFROMAGALAX::TFRMTROCAFROMAGALAX(db::Connection& c, const GatewayMonth& month, const QDate& cashDay,
    const receipts::PaymentOffer& offer, bool cashOnly, QWidget* parent)
    : ChangeSplit(month.MVTOTAL, cashDay, offer.pendingLimit)
    , TFRMFORMARECEBIMENTOS(forms, offer,
          { QStringLiteral("TFRMTROCAFROMAGALAX"), QStringLiteral("Trocar forma de pagamento do Galax Pay"), false }, false,
          parent)
    , db_(c)
    , month_(month)
{
    setGeometry(7, 150, 487, 373);
    // The cast relies on the base dialog having set a QVBoxLayout; index 0 puts the receptionist's
    // entry above everything else.
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, receptionist_.build(this));
    // Cash-only receipts write nothing but cash: nothing else is offered.
    if (cashOnly) {
        for (const cashregister::Means m : cashregister::kAllMeans) {
            if (m != cashregister::Means::Cash) {
                box(m)->setEnabled(false);
                partLabel(m)->setEnabled(false);
            }
        }
    }
    receptionist_.lock({ static_cast<QWidget*>(means_), received_ });
    receptionist_.open(db_);
}

void TFRMTROCAFROMAGALAX::showEvent(QShowEvent* event)
{
    TFRMFORMARECEBIMENTOS::showEvent(event);
    // Done after the base's showEvent, so that this focus is the one that stays.
    if (receptionist_.on)
        receptionist_.edit->setFocus();
}

bool TFRMTROCAFROMAGALAX::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the receptionist's entry are taken here, which also makes the cast to
    // QKeyEvent valid; the rest goes to the base. An accepted code moves the focus on to the
    // amount received.
    if (watched == receptionist_.edit && event->type() == QEvent::KeyPress)
        return receptionist_.key(*static_cast<QKeyEvent*>(event), [this] {
            if (receptionist_.enter(db_))
                received_->setFocus();
        });
    return TFRMFORMARECEBIMENTOS::eventFilter(watched, event);
}

void TFRMTROCAFROMAGALAX::accept()
{
    const ui::HeldKeys held(this);
    // posted_ is set whatever the outcome, so a refused or failed posting is not tried again by a
    // second accept(). An incomplete split closes the window with posted() still empty.
    if (forms.complete() && !posted_) {
        // Telling the messages can let other events run, and the window may be deleted meanwhile.
        // The result is therefore kept in a local, and no member is touched until alive has been
        // checked.
        const QPointer<TFRMTROCAFROMAGALAX> alive(this);
        db::PostingResult result;
        {
            ui::WaitCursor hourglass;
            const db::Posted posted
                = ConfirmaTroca(db_, { month_, receptionist_.code, memberstatus::statusValues().NOME, print }, forms);
            db::tell(posted.told);
            result = posted.result;
        }
        if (!alive)
            return;
        posted_ = result;
    }
    // Closed whatever the posting became.
    QDialog::accept();
}

// Qt sends Escape and the title bar's close here too, so a disabled Cancela holds those back as
// well.
void TFRMTROCAFROMAGALAX::reject()
{
    // Closed only by its Cancela, which waits while a panel is open.
    if (cancel_->isEnabled())
        QDialog::reject();
}

// QDialog's accept() and reject() both end here, so the status refresh is needed in this one place
// only.
void TFRMTROCAFROMAGALAX::done(int result)
{
    QDialog::done(result);
    memberstatus::ALUNOONLINE();
}

void registerChangeWindow(ui::FunctionWindows& windows)
{
    // The factory may return null, when open() has refused.
    windows.add(
        QStringLiteral("TFRMTROCAFROMAGALAX"), [](ui::WindowContext& c) -> QWidget* { return TFRMTROCAFROMAGALAX::open(c.db); });
}

} // namespace qv::gateway
