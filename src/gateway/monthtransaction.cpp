#include "gateway/monthtransaction.h"

#include <algorithm>
#include <functional>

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
    QDate payday; // in the academy's time when the service says its zone
    bool zoned = false; // else the service's own day, maybe a day ahead of the academy's
    std::optional<Money> value;
    QString status;
};

// A refused attempt took no money and never will: the retry beside it did.
bool refusedAttempt(const QString& status)
{
    return status == QLatin1String("denied") || status == QLatin1String("processError");
}

// The service keeps cents, the row may keep a fraction of one: equal as the
// desk sent it, rounded to the cent.
bool sameValue(const BillRow& row, const Transaction& t)
{
    return t.value && qAbs((*t.value - row.value).raw()) < Money::fromCents(1).raw();
}

// Never a charge due after the row was captured.
bool paidInTime(const BillRow& row, const Transaction& t)
{
    return row.capture.isValid() && t.payday.isValid() && t.payday <= row.capture.addDays(t.zoned ? 0 : 1);
}

QList<Transaction> transactionsOf(const gp::Answer& billInfo)
{
    // The bill's value stands for a transaction that carries none.
    const QString billValue = billInfo.rows(QStringLiteral("paymentBill")).value(0)[QStringLiteral("value")];
    QList<Transaction> out;
    for (const gp::Row& r : billInfo.rows(QStringLiteral("paymentBill.transactions"))) {
        const QString written = r[QStringLiteral("value")].trimmed();
        const QString payday = r[QStringLiteral("payday")];
        out << Transaction { r[QStringLiteral("internalId")].trimmed(), r[QStringLiteral("installmentNumber")].trimmed().toInt(),
            gp::localDateOf(payday), gp::zoned(payday), gp::amountOf(written.isEmpty() ? billValue : written),
            r[QStringLiteral("status")].trimmed() };
    }
    return out;
}

// The bill's rows (the posting's first) and the transactions each could be.
struct Pairing {
    QList<Transaction> transactions;
    QList<BillRow> rows;
    QList<QList<int>> edges; // per row, indexes of transactions

    Pairing(const QList<BillRow>& paid, const QList<BillRow>& others, const gp::Answer& billInfo)
        : transactions(transactionsOf(billInfo))
        , rows(paid)
    {
        for (const BillRow& o : others)
            if (o.id == 0 || std::none_of(paid.cbegin(), paid.cend(), [&](const BillRow& p) { return p.id == o.id; }))
                rows << o;
        for (qsizetype i = 0; i < rows.size(); ++i)
            edges << edgesOf(i);
    }

    // A row naming its instalment alone is that instalment's where the
    // service holds it at the row's value, and none while the service holds
    // nothing of it yet; held only at another value or refused, it is told
    // by its days as a row naming none.
    QList<int> edgesOf(qsizetype at) const
    {
        const BillRow& row = rows[at];
        bool alone = row.instalment > 0;
        for (qsizetype j = 0; j < rows.size() && alone; ++j)
            alone = j == at || rows[j].instalment != row.instalment;
        bool held = false, own = false;
        for (const Transaction& t : transactions)
            if (alone && t.instalment == row.instalment) {
                held = true;
                own = own || (sameValue(row, t) && !refusedAttempt(t.status));
            }
        QList<int> out;
        if (alone && !held)
            return out;
        for (int k = 0; k < transactions.size(); ++k) {
            const Transaction& t = transactions[k];
            if ((!own || t.instalment == row.instalment) && sameValue(row, t) && !refusedAttempt(t.status) && paidInTime(row, t))
                out << k;
        }
        return out;
    }

    // How many rows can be paired, each with a transaction of its own,
    // leaving out one row and one transaction.
    int largest(qsizetype skipRow = -1, int skipTransaction = -1) const
    {
        QList<qsizetype> rowOf(transactions.size(), -1);
        QList<bool> seen;
        const std::function<bool(qsizetype)> pair = [&](qsizetype r) {
            for (const int t : edges[r]) {
                if (t == skipTransaction || seen[t])
                    continue;
                seen[t] = true;
                if (rowOf[t] < 0 || pair(rowOf[t])) {
                    rowOf[t] = r;
                    return true;
                }
            }
            return false;
        };
        int n = 0;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            if (r == skipRow)
                continue;
            seen.fill(false, transactions.size());
            n += pair(r) ? 1 : 0;
        }
        return n;
    }
};

} // namespace

QStringList liveTransactions(const gp::Answer& billInfo)
{
    QStringList out;
    for (const gp::Row& t : billInfo.rows(QStringLiteral("paymentBill.transactions")))
        if (gp::holdsMoney(t[QStringLiteral("status")]))
            out << t[QStringLiteral("internalId")].trimmed();
    return out;
}

QHash<QString, QString> statusesOf(const gp::Answer& billInfo)
{
    QHash<QString, QString> out;
    for (const gp::Row& t : billInfo.rows(QStringLiteral("paymentBill.transactions")))
        out.insert(t[QStringLiteral("internalId")].trimmed(), t[QStringLiteral("status")].trimmed());
    return out;
}

PaidChoice paidTransactions(const QList<BillRow>& paid, const QList<BillRow>& others, const gp::Answer& billInfo)
{
    const Pairing p(paid, others, billInfo);
    const int full = p.largest();
    QStringList chosen;
    for (qsizetype i = 0; i < paid.size(); ++i) {
        // The transactions some largest pairing gives the row.
        QStringList could;
        for (const int t : p.edges[i])
            if (1 + p.largest(i, t) == full)
                could << p.transactions[t].id;
        // Its own for sure: every largest pairing pairs it, and with that one.
        if (could.size() == 1 && p.largest(i) < full) {
            chosen << could[0];
            continue;
        }
        if (could.isEmpty())
            for (const int t : p.edges[i])
                could << p.transactions[t].id;
        return { std::nullopt, could };
    }
    return { chosen, {} };
}

bool wholeBillPaid(const QList<BillRow>& paid, const QList<BillRow>& others, const gp::Answer& billInfo)
{
    for (const BillRow& o : others)
        if (o.id == 0 || std::none_of(paid.cbegin(), paid.cend(), [&](const BillRow& p) { return p.id == o.id; }))
            return false;
    // A charge of the bill none of the rows can have paid (one whose rows
    // here are gone, a year purged): the bill holds more than this posting.
    Pairing p(paid, {}, billInfo);
    int live = 0;
    for (QList<int>& e : p.edges)
        e.removeIf([&](int t) { return !gp::holdsMoney(p.transactions[t].status); });
    for (const Transaction& t : p.transactions)
        live += gp::holdsMoney(t.status) ? 1 : 0;
    return p.largest() == live;
}

} // namespace qv::gateway
