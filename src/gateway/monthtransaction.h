#pragma once
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/net/chargerecords.h"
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

// What the desk knows of the bill's charges beside its rows' columns.
struct BillKnown {
    // What the service's answers said of the bill's card rows, here or gone
    // (reversed, purged, changed), and the picks of a person, by row.
    QHash<qint64, net::galaxpay::ChargeRecord> records;
    // Transactions this program gave back for another take-back: no other row's.
    QStringList givenBackForOthers;
    // Picks made for this take-back, by row: a person's word where the rows could not tell.
    QHash<qint64, QString> picked;
};

// One transaction of the bill as a person picking sees it.
struct Candidate {
    QString transaction;
    int instalment = 0;
    QDate payday;
    std::optional<Money> value;
    QString status;
    bool operator==(const Candidate&) const = default;
};

// What the rows paid at the service, from the bill as getPaymentBillInfo
// gives it.
struct PaidChoice {
    // Each row's transaction, one a row, when every row's is known for sure;
    // a row whose charge the service holds nothing of yet has none.
    std::optional<QStringList> transactions;
    // With them, the row each was chosen for.
    QHash<QString, qint64> rowOf;
    // Otherwise the transactions the first row not known could be, and that row.
    QStringList candidates;
    QList<Candidate> detail; // the candidates as the bill's read gives them
    qint64 undecidedRow = 0;
    // Rows whose charge the service holds at another value than the row: a line each.
    QStringList otherValues;
    // A row's record that does not hold (see paidTransactions): why, naming
    // the row and the charge; nothing may be given back.
    QString refusal;
};

// A row the service's answer was recorded for is paid by the charge the
// record names: its transaction, else the one the service numbers as the
// record's instalment (none while there is none yet; not known while there
// are two), whatever its value. A transaction so named must be in the
// bill's read, of the record's instalment, not a refused attempt, not given
// back for another take-back and no other row's record: else the choice is
// refused. A row picked by a person is paid by the pick. A row of older
// data naming an instalment above the first that no other row here names
// is paid by the one charge of it that took money, where the service
// holds exactly one. Another row of older data, with no record, could be paid by a
// transaction at its value to the cent as it was sent, paid on or before
// the row's capture (the academy's day; a day later for a payday the
// service writes without its zone), and not a refused attempt; when no
// other row of the bill names the row's instalment and the service holds
// that instalment, only by that one, whatever its value. A transaction a
// record names, or that this program gave back for another take-back, is
// no other row's. Each transaction paid one row at most. A row's
// transaction is known when every way of pairing the bill's rows with its
// transactions, as many as can be, gives the row that same one, and every
// charge of the bill that took money can be a row's here (one with no row
// here, not posted yet or purged, could be this one's); a transaction
// given back already is still the row's, for the take-back to judge.
// `others`: the bill's other card rows (rows of `paid` among them are left
// out by their id).
PaidChoice paidTransactions(
    const QList<BillRow>& paid, const QList<BillRow>& others, const net::galaxpay::Answer& billInfo, const BillKnown& known = {});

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
