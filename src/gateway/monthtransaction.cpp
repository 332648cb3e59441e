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

// A charge that never took money: refused, not sent yet, or cancelled before it was.
bool tookNoMoney(const QString& status)
{
    return refusedAttempt(status) || status == QLatin1String("notSend") || status == QLatin1String("cancel")
        || status == QLatin1String("cancelByContract");
}

// The bill's rows (the posting's first) and the transactions each could be.
struct Pairing {
    QList<Transaction> transactions;
    QList<BillRow> rows;
    QList<QList<int>> edges; // per row, indexes of transactions

    Pairing(const QList<Transaction>& bill, const QList<BillRow>& paid, const QList<BillRow>& others)
        : transactions(bill)
        , rows(paid)
    {
        for (const BillRow& o : others)
            if (o.id == 0 || std::none_of(paid.cbegin(), paid.cend(), [&](const BillRow& p) { return p.id == o.id; }))
                rows << o;
        for (qsizetype i = 0; i < rows.size(); ++i)
            edges << edgesOf(i);
    }
    Pairing(const QList<BillRow>& paid, const QList<BillRow>& others, const gp::Answer& billInfo)
        : Pairing(transactionsOf(billInfo), paid, others)
    {
    }

    // A row naming its instalment alone is that instalment's wherever the
    // service holds it, at whatever value and on whatever day, and none
    // while the service holds nothing of it yet; held only as refused
    // attempts, the retry may be under another number.
    QList<int> edgesOf(qsizetype at) const
    {
        const BillRow& row = rows[at];
        bool alone = row.instalment > 0;
        for (qsizetype j = 0; j < rows.size() && alone; ++j)
            alone = j == at || rows[j].instalment != row.instalment;
        QList<int> own;
        bool held = false;
        for (int k = 0; k < transactions.size(); ++k)
            if (alone && transactions[k].instalment == row.instalment) {
                held = true;
                if (!refusedAttempt(transactions[k].status))
                    own << k;
            }
        if (!own.isEmpty())
            return own;
        QList<int> out;
        if (alone && !held)
            return out;
        for (int k = 0; k < transactions.size(); ++k) {
            const Transaction& t = transactions[k];
            if (sameValue(row, t) && !refusedAttempt(t.status) && paidInTime(row, t))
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

    // The charges that took money and that some largest pairing leaves
    // without a row here: one of them may be a row's whose own is not here
    // (not posted yet, purged, reversed).
    QList<int> unaccounted(int full) const
    {
        QList<int> loose;
        for (int k = 0; k < transactions.size(); ++k)
            if (!tookNoMoney(transactions[k].status) && largest(-1, k) == full)
                loose << k;
        return loose;
    }
};

Candidate candidateOf(const Transaction& t)
{
    return { t.id, t.instalment, t.payday, t.value, t.status };
}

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

PaidChoice paidTransactions(
    const QList<BillRow>& paid, const QList<BillRow>& others, const gp::Answer& billInfo, const BillKnown& known)
{
    const QList<Transaction> all = transactionsOf(billInfo);
    const auto find = [&](const QString& id) -> const Transaction* {
        for (const Transaction& t : all)
            if (t.id == id)
                return &t;
        return nullptr;
    };
    // What a record names: its transaction, else every one the service numbers as its instalment.
    const auto named = [&](const gp::ChargeRecord& r) {
        if (!r.transaction.isEmpty())
            return QStringList { r.transaction };
        QStringList out;
        for (const Transaction& t : all)
            if (t.instalment == r.instalment && !refusedAttempt(t.status))
                out << t.id;
        return out;
    };
    const auto isPaid = [&](qint64 id) {
        return id != 0 && std::any_of(paid.cbegin(), paid.cend(), [&](const BillRow& p) { return p.id == id; });
    };
    // A charge another row's record names, or given back for another take-back, is no row's here.
    QStringList claimed = known.givenBackForOthers;
    for (const gp::ChargeRecord& r : known.records)
        if (!isPaid(r.row))
            if (const QStringList n = named(r); n.size() == 1)
                claimed << n[0];

    PaidChoice out;
    QHash<qint64, QString> told; // recorded or picked rows' transactions; "" for none yet
    const auto undecided = [&](const BillRow& row, const QStringList& could) {
        out.transactions.reset();
        out.undecidedRow = row.id;
        out.candidates = could;
        out.detail.clear();
        for (const QString& id : could)
            if (const Transaction* t = find(id))
                out.detail << candidateOf(*t);
        return out;
    };
    for (const BillRow& row : paid) {
        if (known.picked.contains(row.id)) {
            told.insert(row.id, known.picked.value(row.id));
            continue;
        }
        const auto r = known.records.constFind(row.id);
        if (row.id == 0 || r == known.records.cend())
            continue;
        QStringList n = named(*r);
        if (r->transaction.isEmpty())
            n.removeIf([&](const QString& id) { return claimed.contains(id); });
        if (n.size() > 1)
            return undecided(row, n);
        told.insert(row.id, n.value(0));
    }
    // The rows of older data, paired with the charges no record or earlier take-back accounts for.
    QList<Transaction> open = all;
    const QList<QString> toldIds = told.values();
    open.removeIf([&](const Transaction& t) { return claimed.contains(t.id) || toldIds.contains(t.id); });
    QList<BillRow> guessed, rest;
    for (const BillRow& row : paid)
        if (!told.contains(row.id))
            guessed << row;
    for (const BillRow& o : others)
        if (!isPaid(o.id) && (o.id == 0 || !known.records.contains(o.id)))
            rest << o;
    const Pairing p(open, guessed, rest);
    const int full = p.largest();
    const QList<int> loose = p.unaccounted(full);
    QHash<qint64, QString> inferred;
    for (qsizetype i = 0; i < guessed.size(); ++i) {
        // The transactions some largest pairing gives the row.
        QStringList could;
        for (const int t : p.edges[i])
            if (1 + p.largest(i, t) == full)
                could << p.transactions[t].id;
        // Its own for sure: every largest pairing pairs it, and with that
        // one, and no charge that took money is left without a row here.
        if (could.size() == 1 && p.largest(i) < full && loose.isEmpty()) {
            inferred.insert(guessed[i].id, could[0]);
            continue;
        }
        // None yet: it can be paid by nothing there, and every charge that took money is another row's.
        if (p.edges[i].isEmpty() && loose.isEmpty()) {
            inferred.insert(guessed[i].id, QString());
            continue;
        }
        if (could.isEmpty())
            for (const int t : p.edges[i])
                could << p.transactions[t].id;
        for (const int t : loose)
            if (!could.contains(p.transactions[t].id))
                could << p.transactions[t].id;
        // Nothing the days and values allow: any charge that took money may be it.
        if (could.isEmpty())
            for (const Transaction& t : p.transactions)
                if (!tookNoMoney(t.status))
                    could << t.id;
        return undecided(guessed[i], could);
    }
    QStringList chosen;
    for (const BillRow& row : paid) {
        const QString id = told.contains(row.id) ? told.value(row.id) : inferred.value(row.id);
        if (id.isEmpty())
            continue;
        chosen << id;
        const Transaction* t = find(id);
        if (t && t->value && !sameValue(row, *t))
            out.otherValues << QStringLiteral("Transação %1, parcela %2: %3 no GalaxPay, %4 no recebimento.")
                                   .arg(id, QString::number(t->instalment), t->value->format(QStringLiteral("###,##0.00")),
                                       row.value.rounded(2).format(QStringLiteral("###,##0.00")));
    }
    out.transactions = chosen;
    return out;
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
