#include "gateway/monthtransaction.h"

#include <algorithm>

namespace qv::gateway {

namespace gp = net::galaxpay;

QList<BillRow> billRows(db::Connection& c, const QString& billId)
{
    db::Query q(c,
        QStringLiteral("SELECT ID, NumParcelasGalax, DataCapturaGalax, VALOR_CARTAO FROM Formarecebe "
                       "WHERE IdGalax = :G AND TIPO_RECEBIMENTO = 'A' ORDER BY ID"));
    q.bind(QStringLiteral(":G"), billId.trimmed());
    q.exec();
    QList<BillRow> rows;
    while (q.next())
        rows << BillRow { q.value(QStringLiteral("ID")).toLongLong(), q.integer(QStringLiteral("NumParcelasGalax")),
            q.date(QStringLiteral("DataCapturaGalax")), q.money(QStringLiteral("VALOR_CARTAO")) };
    return rows;
}

namespace {

// A transaction of the bill as the choice reads it.
struct Transaction {
    QString id;
    int instalment = 0;
    QDate payday; // in the academy's time
    std::optional<Money> value;
    bool live = false; // captured or not sent: its money can still be given back
};

bool canGiveBack(const QString& status)
{
    const QString s = status.trimmed();
    return s == QLatin1String("captured") || s == QLatin1String("notSend");
}

// The service keeps cents, the row may keep a fraction of one: equal as the
// desk sent it, rounded to the cent.
bool sameValue(const BillRow& row, const Transaction& t)
{
    return t.value && qAbs((*t.value - row.value).raw()) < Money::fromCents(1).raw();
}

// Where a transaction's payday falls for a row's month: inside it, or a few
// days before it (captured late, as a retry or a day after its payday).
// Never after it: the next month's charge is not this one's.
enum class Fit { No, Before, Inside };

Fit fitOf(const BillRow& row, const Transaction& t)
{
    if (!t.payday.isValid() || !row.capture.isValid() || !sameValue(row, t))
        return Fit::No;
    const QDate first(row.capture.year(), row.capture.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    if (t.payday < first.addDays(-kCaptureGraceDays) || t.payday > last)
        return Fit::No;
    return t.payday >= first ? Fit::Inside : Fit::Before;
}

// What a row finds among its candidates.
struct Pick {
    enum Kind { None, Nothing, One, Unclear } kind = None;
    QString id;
};

// The one that can still be given back, those inside the month first.
Pick pick(const QList<const Transaction*>& inside, const QList<const Transaction*>& before)
{
    for (const QList<const Transaction*>* tier : { &inside, &before }) {
        QList<const Transaction*> live;
        for (const Transaction* t : *tier)
            if (t->live)
                live << t;
        if (live.size() > 1)
            return { Pick::Unclear };
        if (live.size() == 1)
            return { Pick::One, live[0]->id };
    }
    // Refused or given back already: nothing is left to give back.
    return { inside.isEmpty() && before.isEmpty() ? Pick::None : Pick::Nothing };
}

} // namespace

QStringList liveTransactions(const gp::Answer& billInfo)
{
    QStringList out;
    for (const gp::Row& t : billInfo.rows(QStringLiteral("paymentBill.transactions")))
        if (canGiveBack(t[QStringLiteral("status")]))
            out << t[QStringLiteral("internalId")].trimmed();
    return out;
}

namespace {

// The rows' transactions, as paidTransactions() tells; with `unlistedToo` a
// row whose month the service holds nothing of yet needs nothing there.
std::optional<QStringList> choose(
    const QList<BillRow>& paid, const QList<BillRow>& others, const gp::Answer& billInfo, bool unlistedToo)
{
    // The bill's value stands for a transaction that carries none.
    const QString billValue = billInfo.rows(QStringLiteral("paymentBill")).value(0)[QStringLiteral("value")];
    QList<Transaction> transactions;
    for (const gp::Row& r : billInfo.rows(QStringLiteral("paymentBill.transactions"))) {
        const QString written = r[QStringLiteral("value")].trimmed();
        transactions << Transaction { r[QStringLiteral("internalId")].trimmed(),
            r[QStringLiteral("installmentNumber")].trimmed().toInt(), gp::localDateOf(r[QStringLiteral("payday")]),
            gp::amountOf(written.isEmpty() ? billValue : written), canGiveBack(r[QStringLiteral("status")]) };
    }
    QList<BillRow> all = paid;
    for (const BillRow& o : others)
        if (o.id == 0 || std::none_of(paid.cbegin(), paid.cend(), [&](const BillRow& p) { return p.id == o.id; }))
            all << o;
    // The row at `at` of all is the only one naming its instalment.
    const auto namedAlone = [&](qsizetype at) {
        for (qsizetype j = 0; j < all.size(); ++j)
            if (j != at && all[j].instalment == all[at].instalment)
                return false;
        return all[at].instalment > 0;
    };
    // Another row's: named by its instalment (alone, or in its month), or
    // inside its month and only before this row's.
    const auto claimed = [&](qsizetype row, const Transaction& t) {
        for (qsizetype j = 0; j < all.size(); ++j) {
            if (j == row)
                continue;
            const BillRow& o = all[j];
            const Fit there = fitOf(o, t);
            if (o.instalment > 0 && o.instalment == t.instalment && sameValue(o, t) && (namedAlone(j) || there != Fit::No))
                return true;
            if (there == Fit::Inside && fitOf(all[row], t) != Fit::Inside)
                return true;
        }
        return false;
    };
    QStringList chosen;
    for (qsizetype i = 0; i < paid.size(); ++i) {
        const BillRow& row = paid[i];
        QList<const Transaction*> own, inside, before;
        if (namedAlone(i))
            for (const Transaction& t : transactions)
                if (t.instalment == row.instalment && sameValue(row, t))
                    own << &t;
        const Pick byInstalment = pick(own, {});
        Pick found = byInstalment;
        if (found.kind != Pick::One) {
            for (const Transaction& t : transactions) {
                const Fit fit = fitOf(row, t);
                if (fit != Fit::No && !claimed(i, t))
                    (fit == Fit::Inside ? inside : before) << &t;
            }
            found = pick(inside, before);
        }
        if (found.kind != Pick::One) {
            if (found.kind == Pick::Unclear || byInstalment.kind == Pick::Unclear)
                return std::nullopt;
            if (found.kind == Pick::Nothing || byInstalment.kind == Pick::Nothing || unlistedToo)
                continue;
            return std::nullopt;
        }
        if (found.id.isEmpty() || chosen.contains(found.id))
            return std::nullopt;
        chosen << found.id;
    }
    return chosen;
}

} // namespace

std::optional<QStringList> paidTransactions(const QList<BillRow>& paid, const QList<BillRow>& others, const gp::Answer& billInfo)
{
    return choose(paid, others, billInfo, false);
}

bool wholeBillPaid(const QList<BillRow>& paid, const QList<BillRow>& others, const gp::Answer& billInfo)
{
    for (const BillRow& o : others)
        if (o.id == 0 || std::none_of(paid.cbegin(), paid.cend(), [&](const BillRow& p) { return p.id == o.id; }))
            return false;
    // A charge of the bill none of the rows paid (one whose rows here are
    // gone, a year purged): the bill holds more than this posting.
    const std::optional<QStringList> theirs = choose(paid, {}, billInfo, true);
    if (!theirs)
        return false;
    for (const QString& id : liveTransactions(billInfo))
        if (!theirs->contains(id))
            return false;
    return true;
}

} // namespace qv::gateway
