#pragma once
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/net/galaxpay.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

// Which transaction at the payment service a card row of a recurring bill
// paid, known for sure before any of its money is given back: a row's
// instalment number alone is not proof, as rows written elsewhere may all
// name the same one.

namespace qv::gateway {

// A card row of a bill, as the choice reads it.
struct BillRow {
    qint64 id = 0; // 0: a row already gone
    int instalment = 0; // NumParcelasGalax; 0 when none is written
    QDate capture; // DataCapturaGalax: the day it was charged
    Money value; // VALOR_CARTAO
    bool operator==(const BillRow&) const = default;
};

// The bill's card rows here. Throws db::DbError.
QList<BillRow> billRows(db::Connection& c, const QString& billId);

// What the rows paid at the service, from the bill as getPaymentBillInfo
// gives it.
struct PaidChoice {
    // Each row's transaction, one a row, when every row's is known for sure.
    std::optional<QStringList> transactions;
    // Otherwise the transactions the first row not known could be.
    QStringList candidates;
};

// A row could be paid by a transaction at its value to the cent as it was
// sent, paid on or before the row's capture (the academy's day; a day later
// for a payday the service writes without its zone), and not a refused
// attempt; when no other row of the bill names the row's instalment and the
// service holds that instalment at the row's value, only by that one. Each
// transaction paid one row at most. A row's transaction is known when every
// way of pairing the bill's rows with its transactions, as many as can be,
// gives the row that same one; a transaction given back already is still
// the row's, for the take-back to judge. `others`: the bill's other card
// rows (rows of `paid` among them are left out by their id).
PaidChoice paidTransactions(const QList<BillRow>& paid, const QList<BillRow>& others, const net::galaxpay::Answer& billInfo);

// The bill is all the rows': no other card row of it here, and every
// transaction of it that can still be given back can be a row's, each
// another (a row whose charge the service lists not yet needs none; one
// given back already needs no row).
bool wholeBillPaid(const QList<BillRow>& paid, const QList<BillRow>& others, const net::galaxpay::Answer& billInfo);

// The bill's transactions that can still be given back: captured, or not sent.
QStringList liveTransactions(const net::galaxpay::Answer& billInfo);

// Each transaction's status as the bill's read gives it, by internal id.
QHash<QString, QString> statusesOf(const net::galaxpay::Answer& billInfo);

} // namespace qv::gateway
