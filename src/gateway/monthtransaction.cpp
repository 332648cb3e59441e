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

namespace {

// What a record names: its transaction, else every one the service numbers as its instalment.
QStringList namedBy(const QList<Transaction>& all, const gp::ChargeRecord& r)
{
    if (!r.transaction.isEmpty())
        return { r.transaction };
    QStringList out;
    for (const Transaction& t : all)
        if (t.instalment == r.instalment && !refusedAttempt(t.status))
            out << t.id;
    return out;
}

// The choice of the rows' transactions, phase by phase: the rows the
// records and picks tell, those naming their instalment alone, then the
// pairing of the rest with the charges left.
class Choosing {
public:
    Choosing(const QList<BillRow>& paid, const QList<BillRow>& others, const gp::Answer& billInfo, const BillKnown& known)
        : paid_(paid)
        , others_(others)
        , known_(known)
        , all_(transactionsOf(billInfo))
    {
        // A charge another row's record names, or given back for another take-back, is no row's here.
        claimed_ = known.givenBackForOthers;
        for (const gp::ChargeRecord& r : known.records)
            if (!isPaid(r.row))
                if (const QStringList n = namedBy(all_, r); n.size() == 1)
                    claimed_ << n[0];
    }

    PaidChoice run()
    {
        if (!recordedAndPicked() || !ownInstalments() || !paired())
            return out_;
        return chosen();
    }

private:
    const Transaction* find(const QString& id) const
    {
        for (const Transaction& t : all_)
            if (t.id == id)
                return &t;
        return nullptr;
    }
    bool isPaid(qint64 id) const
    {
        return id != 0 && std::any_of(paid_.cbegin(), paid_.cend(), [&](const BillRow& p) { return p.id == id; });
    }
    bool undecided(const BillRow& row, const QStringList& could)
    {
        out_.transactions.reset();
        out_.undecidedRow = row.id;
        out_.candidates = could;
        out_.detail.clear();
        for (const QString& id : could)
            if (const Transaction* t = find(id))
                out_.detail << candidateOf(*t);
        return false;
    }

    // Why the transaction a row's record names cannot be its charge: of another instalment, a refused attempt, given
    // back for another posting, or named by another row's record too.
    QString unsound(const BillRow& row, const gp::ChargeRecord& r) const
    {
        const Transaction* t = find(r.transaction);
        // One the read lacks is refused by the take-back, as any it names.
        if (!t)
            return QString();
        QString why;
        if (r.instalment > 0 && t->instalment != r.instalment) {
            why = QStringLiteral("da parcela %1 no GalaxPay, %2 no registro").arg(t->instalment).arg(r.instalment);
        } else if (refusedAttempt(t->status)) {
            why = QStringLiteral("em situação %1 no GalaxPay").arg(t->status);
        } else if (known_.givenBackForOthers.contains(r.transaction)) {
            why = QStringLiteral("já estornada para outro lançamento");
        } else {
            for (const gp::ChargeRecord& o : known_.records)
                if (o.row != r.row && o.transaction == r.transaction) {
                    why = QStringLiteral("registrada também para a linha %1").arg(o.row);
                    break;
                }
        }
        if (why.isEmpty())
            return why;
        return QStringLiteral("Cobrança registrada da linha %1 (%2) da fatura %3: transação %4 %5. Nada foi estornado.")
            .arg(QString::number(row.id), row.capture.toString(QStringLiteral("dd/MM/yyyy")), r.billId.trimmed(), r.transaction,
                why);
    }

    // A person's pick stands for the row; a record names the row's charge
    // when it holds against the read and the journal, and refuses otherwise.
    bool recordedAndPicked()
    {
        for (const BillRow& row : paid_) {
            if (known_.picked.contains(row.id)) {
                told_.insert(row.id, known_.picked.value(row.id));
                continue;
            }
            const auto r = known_.records.constFind(row.id);
            if (row.id == 0 || r == known_.records.cend())
                continue;
            if (!r->transaction.isEmpty())
                if (const QString why = unsound(row, *r); !why.isEmpty()) {
                    out_.transactions.reset();
                    out_.refusal = why;
                    out_.undecidedRow = row.id;
                    return false;
                }
            QStringList n = namedBy(all_, *r);
            if (r->transaction.isEmpty())
                n.removeIf([&](const QString& id) { return claimed_.contains(id); });
            if (n.size() > 1)
                return undecided(row, n);
            told_.insert(row.id, n.value(0));
        }
        return true;
    }

    // A row of older data naming its instalment alone on the bill is paid
    // by the one charge of that instalment that took money, whatever its
    // days and value. The first is left out: it is what older rows all name.
    bool ownInstalments()
    {
        QList<BillRow> here = paid_;
        for (const BillRow& o : others_)
            if (o.id == 0 || !isPaid(o.id))
                here << o;
        const QList<QString> toldIds = told_.values();
        for (const BillRow& row : paid_) {
            if (told_.contains(row.id) || row.instalment <= 1)
                continue;
            if (std::count_if(here.cbegin(), here.cend(), [&](const BillRow& o) { return o.instalment == row.instalment; }) != 1)
                continue;
            QStringList own;
            for (const Transaction& t : all_)
                if (t.instalment == row.instalment && !tookNoMoney(t.status))
                    own << t.id;
            if (own.size() == 1 && !claimed_.contains(own[0]) && !toldIds.contains(own[0]))
                told_.insert(row.id, own[0]);
        }
        return true;
    }

    // The rows left, paired with the charges nothing else accounts for.
    bool paired()
    {
        QList<Transaction> open = all_;
        const QList<QString> toldIds = told_.values();
        open.removeIf([&](const Transaction& t) { return claimed_.contains(t.id) || toldIds.contains(t.id); });
        QList<BillRow> guessed, rest;
        for (const BillRow& row : paid_)
            if (!told_.contains(row.id))
                guessed << row;
        for (const BillRow& o : others_)
            if (!isPaid(o.id) && (o.id == 0 || !known_.records.contains(o.id)))
                rest << o;
        const Pairing p(open, guessed, rest);
        const int full = p.largest();
        const QList<int> loose = p.unaccounted(full);
        for (qsizetype i = 0; i < guessed.size(); ++i) {
            // The transactions some largest pairing gives the row.
            QStringList could;
            for (const int t : p.edges[i])
                if (1 + p.largest(i, t) == full)
                    could << p.transactions[t].id;
            // Its own for sure: every largest pairing pairs it, and with that
            // one, and no charge that took money is left without a row here.
            if (could.size() == 1 && p.largest(i) < full && loose.isEmpty()) {
                told_.insert(guessed[i].id, could[0]);
                continue;
            }
            // None yet: it can be paid by nothing there, and every charge that took money is another row's.
            if (p.edges[i].isEmpty() && loose.isEmpty()) {
                told_.insert(guessed[i].id, QString());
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
        return true;
    }

    // Each row's transaction, the values the service charged otherwise told.
    PaidChoice chosen()
    {
        QStringList ids;
        for (const BillRow& row : paid_) {
            const QString id = told_.value(row.id);
            if (id.isEmpty())
                continue;
            ids << id;
            out_.rowOf.insert(id, row.id);
            const Transaction* t = find(id);
            if (t && t->value && !sameValue(row, *t))
                out_.otherValues << QStringLiteral("Transação %1, parcela %2: %3 no GalaxPay, %4 no recebimento.")
                                        .arg(id, QString::number(t->instalment), t->value->format(QStringLiteral("###,##0.00")),
                                            row.value.rounded(2).format(QStringLiteral("###,##0.00")));
        }
        out_.transactions = ids;
        return out_;
    }

    const QList<BillRow>& paid_;
    const QList<BillRow>& others_;
    const BillKnown& known_;
    const QList<Transaction> all_;
    QStringList claimed_;
    QHash<qint64, QString> told_; // each decided row's transaction; "" for none yet
    PaidChoice out_;
};

} // namespace

PaidChoice paidTransactions(
    const QList<BillRow>& paid, const QList<BillRow>& others, const gp::Answer& billInfo, const BillKnown& known)
{
    return Choosing(paid, others, billInfo, known).run();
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
