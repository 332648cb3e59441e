#pragma once
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/net/galaxpay.h"

#include <QDate>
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
    QDate capture; // DataCapturaGalax: the month it was charged for
    Money value; // VALOR_CARTAO
    bool operator==(const BillRow&) const = default;
};

// The bill's card rows here. Throws db::DbError.
QList<BillRow> billRows(db::Connection& c, const QString& billId);

// The service's transaction matches the row: its payday in the row's
// capture month and its value the row's, to the cent.
bool paidFor(const BillRow& row, const net::galaxpay::Row& transaction, const QString& billValue = QString());

// The internal ids of the transactions the rows paid, one each, from the
// bill as getPaymentBillInfo gives it. A row's own is its instalment's
// transaction when no other row of the bill names that instalment and the
// transaction matches it; otherwise the one transaction matching it that is
// not another row's (named by it and matching it). None when a row has not
// exactly one, or two rows would have the same. `others`: the bill's other
// card rows (rows of `paid` among them are left out by their id).
std::optional<QStringList> paidTransactions(
    const QList<BillRow>& paid, const QList<BillRow>& others, const net::galaxpay::Answer& billInfo);

} // namespace qv::gateway
