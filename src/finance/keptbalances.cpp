/*
 * Works out, stores and drops the running sums of each current account at the first day of a
 * month. keptSumsAt takes the latest row kept on or before that day and, when it is an earlier
 * one, adds the movements in between and inserts a new row. keepMonthBalances does this for the
 * accounts of Conta, one by one. The rows stay right through the delete hooks of
 * registerKeptBalances, so a new source of movements needs a hook there as well.
 */
#include "finance/keptbalances.h"

#include "core/clock.h"
#include "core/dates.h"
#include "finance/statement.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"

namespace qv::finance {

namespace {

// Position i here is position i of KeptSums: reading, inserting and the table's definition all go
// by it. A changed order must also be made in what accountSumsBetween returns.
const char* const kColumns[] = { "TRANSF_ENTRADA", "TRANSF_SAIDA", "DEPOSITOS", "PAGOS", "CHEQUES", "CARTOES" };

KeptSums sumsOf(const db::Query& q)
{
    KeptSums s;
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = q.money(QString::fromLatin1(kColumns[i]));
    return s;
}

// The kept start of the account on or before `month`, the latest one.
std::optional<KeptStart> latestKept(db::Connection& c, const QString& account, const QDate& month)
{
    // Newest first and limited to one row, so the row found is either the start asked for or the
    // nearest one before it.
    db::Query q(c,
        QStringLiteral("SELECT * FROM %1 WHERE CONTACORRENTE = :CONTA AND INICIO <= :INICIO ORDER BY INICIO DESC")
                .arg(kKeptBalancesTable)
            + c.dialect().limit(1));
    q.bind(QStringLiteral(":CONTA"), account);
    q.bind(QStringLiteral(":INICIO"), midnight(month));
    if (!q.first())
        return std::nullopt;
    return KeptStart { q.date(QStringLiteral("INICIO")), sumsOf(q) };
}

} // namespace

std::optional<KeptStart> keptSumsAt(db::Connection& c, const QString& account, const QDate& month)
{
    const QDate today = Clock::today();
    // Brought to the first of the month and held at the current one. With today 20 March 2024, a
    // date in June gives 1 March 2024 and 15 January gives 1 January, so callers must go by the
    // start returned.
    const QDate start = std::min(QDate(month.year(), month.month(), 1), QDate(today.year(), today.month(), 1));
    if (std::optional<KeptStart> kept = latestKept(c, account, start); kept && kept->start == start)
        return kept;
    std::optional<KeptStart> made;
    // Worked out and written under the table's lock: a movement written
    // meanwhile at another desk either is in the sums or drops them when
    // its hook runs after this commit.
    const bool ok = db::attempt(c, [&] {
        db::Transaction tx(c);
        db::lockTable(c, kKeptBalancesTable);
        // Looked up again now that the lock is held: another desk may have kept this start since
        // the first look, and a second insert would break the primary key.
        std::optional<KeptStart> before = latestKept(c, account, start);
        if (before && before->start == start) {
            made = before;
            return;
        }
        // Only the gap is summed: with 1 January kept and 1 March asked for, the movements of
        // January and February are added to the January sums.
        KeptSums sums = accountSumsBetween(c, account, before ? before->start : QDate(), start);
        if (before)
            for (size_t i = 0; i < sums.size(); ++i)
                sums[i] += before->sums[i];
        db::Values row { { QStringLiteral("CONTACORRENTE"), account }, { QStringLiteral("INICIO"), midnight(start) } };
        for (size_t i = 0; i < sums.size(); ++i)
            row.append({ QString::fromLatin1(kColumns[i]), sums[i].toVariant() });
        db::insertRow(c, kKeptBalancesTable, row);
        tx.commit();
        made = KeptStart { start, sums };
    });
    return ok ? made : std::nullopt;
}

void keepMonthBalances(db::Connection& c, const QDate& month)
{
    QStringList accounts;
    db::Query q(c, QStringLiteral("SELECT CONTACORRENTE FROM Conta WHERE CONTACORRENTE IS NOT NULL"));
    q.exec();
    // The names are all read before the first sum is written. Each account then has its own
    // transaction, and one that cannot be kept does not stop the next.
    while (q.next())
        accounts << q.text(QStringLiteral("CONTACORRENTE"));
    for (const QString& account : accounts)
        keptSumsAt(c, account, month);
}

void registerKeptBalances(db::SchemaRegistry& registry)
{
    db::TableDef t(kKeptBalancesTable);
    t.col(QStringLiteral("CONTACORRENTE"), QStringLiteral("nvarchar(15)"), true);
    t.col(QStringLiteral("INICIO"), QStringLiteral("datetime"), true);
    for (const char* column : kColumns)
        t.col(QString::fromLatin1(column), QStringLiteral("money"));
    t.primaryKey({ QStringLiteral("CONTACORRENTE"), QStringLiteral("INICIO") });
    // The hooks drop every start after a date.
    t.index(QStringLiteral("IX_SALDOCONTAMES_INICIO"), { QStringLiteral("INICIO") });
    registry.add(t);
    // The first arg fills in the table and leaves the second marker for the date column of each
    // hook. A movement dated 1 March drops the start of 1 April but not that of 1 March, whose
    // sums end before that day.
    const QString drop = QStringLiteral("DELETE FROM %1 WHERE INICIO > %2").arg(kKeptBalancesTable);
    auto hook = [&](const char* name, const char* table, const QString& action) {
        registry.addHook({ QString::fromLatin1(name), QString::fromLatin1(table), kKeptBalancesTable, action });
    };
    hook("HK_SALDOCONTA_TRANSFCC", "TransfCC", drop.arg(QStringLiteral("%1.Data")));
    hook("HK_SALDOCONTA_DEPOSITO", "Deposito", drop.arg(QStringLiteral("%1.DATA")));
    hook("HK_SALDOCONTA_APAGAR", "Apagar", drop.arg(QStringLiteral("%1.DATA_PAGO")));
    hook("HK_SALDOCONTA_FORMARECEBE", "Formarecebe", drop.arg(QStringLiteral("%1.DATA_VENCIMENTO")));
    // A card operator paying into another account moves all its credits.
    hook("HK_SALDOCONTA_CARTAO", "Cartao",
        QStringLiteral("DELETE FROM %1 WHERE %2.CODIGO IS NOT NULL OR INICIO IS NOT NULL")
            .arg(kKeptBalancesTable, QStringLiteral("%1")));
}

} // namespace qv::finance
