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

// How far before its month a row's transaction may fall: a charge captured
// late, a retry or a day after its payday.
constexpr int kCaptureGraceDays = 5;

// The transactions the rows paid that can still be given back, one each at
// most, from the bill as getPaymentBillInfo gives it. A row's own is its
// instalment's transaction, at the row's value to the cent as it was sent,
// when no other row of the bill names that instalment. Otherwise it is the
// one of the row's month (its payday in the academy's time, in the capture
// month or a few days before it) that no other row claims, those inside the
// month before the others. Among
// several, one captured or not sent is taken over a refused or cancelled
// attempt; a row whose month holds none that can still be given back needs
// nothing there. None when a row's month holds none at all, or several it
// cannot tell apart, or two rows would have the same. `others`: the bill's
// other card rows (rows of `paid` among them are left out by their id).
std::optional<QStringList> paidTransactions(
    const QList<BillRow>& paid, const QList<BillRow>& others, const net::galaxpay::Answer& billInfo);

// The bill is all the rows': no other card row of it here, and every
// transaction of it that can still be given back is one of theirs (a row
// whose charge the service lists not yet needs none).
bool wholeBillPaid(const QList<BillRow>& paid, const QList<BillRow>& others, const net::galaxpay::Answer& billInfo);

// The bill's transactions that can still be given back: captured, or not sent.
QStringList liveTransactions(const net::galaxpay::Answer& billInfo);

} // namespace qv::gateway
