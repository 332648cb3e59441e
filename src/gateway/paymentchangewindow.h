#pragma once
#include "cashregister/cashwindow.h"
#include "gateway/paymentchange.h"
#include "platform/ui/forward.h"
#include "receipts/paymentformsdialog.h"

namespace qv::gateway {

// The split the window shows, started before the window is built over it:
// its total is MVTOTAL, received() MVRECEBIDO, remaining() MVSALDO and
// allocated() MVVALOR_RECEBIDO.
struct ChangeSplit {
    ChangeSplit(const Money& total, const QDate& cashDay, const Money& pendingLimit)
    {
        forms.start(total, cashDay, pendingLimit);
    }
    receipts::PaymentForms forms;
};

// "Trocar forma de pagamento do Galax Pay": the month chosen in the member
// status window, paid at the gateway, paid again at the desk. As soon as the
// confirmed means add up to the month's value the change is posted and the
// window closes; closing has the status window read the member again. The
// amount received is the receipts' dialog's: a double click on it
// (EDTVRECEBIDODblClick, its receivedEnter), or the first click on a means'
// box, fixes it.
// (No Q_OBJECT: the split must be built before the dialog, so the dialog is
// not the first base, and the window declares no signal of its own.)
class TFRMTROCAFROMAGALAX : private ChangeSplit, public receipts::TFRMFORMARECEBIMENTOS {
public:
    // The window for the status window's month; none, the reason told, when
    // the workstation's register is not open or the month is no longer a
    // gateway payment to change.
    static TFRMTROCAFROMAGALAX* open(db::Connection& c, QWidget* parent = nullptr);

    // The exchange receipt's printing; IMPRIME_TROCA unless replaced.
    std::function<bool(const printing::PaymentExchange&)> print;
    // How the posting went; none while nothing was posted.
    std::optional<db::PostingResult> posted() const { return posted_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void accept() override;
    void reject() override;
    void done(int result) override;

private:
    TFRMTROCAFROMAGALAX(db::Connection& c, const GatewayMonth& month, const QDate& cashDay, const receipts::PaymentOffer& offer,
        bool cashOnly, QWidget* parent);

    db::Connection& db_;
    GatewayMonth month_;
    cashregister::ReceptionistEntry receptionist_;
    std::optional<db::PostingResult> posted_;
};

void registerChangeWindow(ui::FunctionWindows& windows);

} // namespace qv::gateway
