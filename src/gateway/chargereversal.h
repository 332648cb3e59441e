#pragma once
#include "platform/db/posting.h"
#include "platform/net/galaxpay.h"

#include <QString>

// A recurring-card charge taken back at the payment gateway while a local
// posting (a reversal, a bill cancelled from the history, a month paid
// another way) is still open: the bill cancelled and its card transactions
// charged back or cancelled. The calls wait for the service; a refusal or a
// lost connection ends the posting, so nothing local is kept that the
// service did not do.

namespace qv::gateway {

namespace gp = net::galaxpay;

// The title of the gateway's refusals and lost connections.
inline const QString kRiderUrar = QStringLiteral("Rider Urar");

// cancelPaymentBill for the bill: refused only by "False", its text in message.
gp::Outcome CancelaContratoVenda_GalaxPay(const gp::Client& client, const QString& billId, int timeoutMs = 0);
// The bill's transactions in the scope: "captured" ones charged back,
// "notSend" ones cancelled, the others left; ends at the first refusal.
gp::Outcome EstornoContratoVenda_GalaxPay(
    const gp::Client& client, const QString& billId, const gp::Scope& scope = gp::Scope::wholeBill(), int timeoutMs = 0);

// The service's answer to a bill it will not cancel any more; the reversal
// goes on and the user confirms the cancellation in the recurring history.
inline const QString kBillNotCancellable = QStringLiteral("Contrato/Venda não pode ser cancelado.");

// What a caller asks of the take-back.
struct ChargeTakeBack {
    QString billId;
    gp::Scope scope = gp::Scope::wholeBill();
    bool cancelBill = true; // false: the transactions only (a partial reversal)
    bool transactionsFirst = false; // the transactions, then the bill; else the bill first
    // The refusal kBillNotCancellable only warns; any other refusal ends the posting.
    bool notCancellableWarns = false;
    int timeoutMs = 0; // 0: each operation's own
};

// How the take-back went, and what it left to tell once the posting has
// ended: the warning of a bill the service would not cancel ("Rider Urar"
// and this detail).
struct ChargeTakeBackNotice {
    QString warning;
    bool refused = false; // the posting was ended
    bool billRefused = false; // by the bill's cancellation
    bool connectionLost = false; // by a lost connection or an unreadable answer
    // Shown after the posting, whatever it became.
    void tell() const;
};

// Runs the calls inside the posting. False after p.refuse() ("Rider Urar"
// with the service's text, or "Falha na Conexão!" for a lost connection or
// an unreadable answer, with a beep): the body returns false and the
// posting is rolled back.
bool takeBackCharge(db::Posting& p, const gp::Client& client, const ChargeTakeBack& t, ChargeTakeBackNotice& notice);

// The dependants a recurring bill paid for, dropped as a step of the posting
// that takes the bill back.
void dropBillDependants(db::Posting& p, const QString& billId);

} // namespace qv::gateway
