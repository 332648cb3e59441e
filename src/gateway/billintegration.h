#pragma once
#include "platform/db/posting.h"
#include "platform/net/galaxpay.h"

#include <QDate>
#include <QList>
#include <QString>

// A bill paid at the payment gateway that has no receipt here, taken into
// the receipts as if the desk had received it: one number, the ledger, a card
// row and a paid month per transaction from the competence on (the months
// built from the member's fee or plan and activities), the register's totals
// and the day's card total, in one transaction.

namespace qv::gateway {

// The bill as the gateway lists it, and its transactions in order.
struct GatewayBill {
    net::galaxpay::Row bill;
    QList<net::galaxpay::Row> transactions;
};

// Refused with its message before anything is written (a bill not active or
// of no amount, a member not active or with dependants, a plan or fee that
// cannot be divided, no open register, a bill already here); Failed with
// "Rider Urar" / "Falha na Conexão!" when a write failed.
db::PostingResult integrateBill(db::Connection& c, const QString& matricula, const GatewayBill& bill, const QDate& competence);

} // namespace qv::gateway
