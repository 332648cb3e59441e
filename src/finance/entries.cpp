/*
 * Numbers, saves and deletes the payable and receivable entries. An EntrySide names the table and
 * columns, so one set of functions serves both sides. saveEntry and deleteEntry do their work
 * inside one db::post, where stillOpen locks the table and refuses an entry already gone or
 * settled before anything is written. New entries get their number from allocateEntryNumber within
 * that same posting.
 */
#include "finance/entries.h"

#include "cashregister/paymentsplit.h"
#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/dberror.h"
#include "platform/db/transaction.h"

namespace qv::finance {

namespace {

constexpr int kLastNumber = 99999;

// Pads with zeros on the left: 42 gives "00042".
QString fiveDigits(int n)
{
    return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
}

// Takes the number of the newest row by ID, not the highest number: once numbering has restarted,
// the newest may be "00003" while an older row still holds "99998". An empty table gives an empty
// text.
QString lastNumber(db::Connection& c, const QString& table)
{
    return c.scalar(QStringLiteral("SELECT LANCAMENTO FROM %1 ORDER BY ID DESC").arg(table) + c.dialect().limit(1)).toString();
}

} // namespace

// "00041" gives "00042". An empty text, one that is not a number, a negative one and "99999" all
// give "00001".
QString numberAfter(const QString& last)
{
    bool ok = false;
    const int n = last.trimmed().toInt(&ok);
    if (!ok || n < 0 || n >= kLastNumber)
        return fiveDigits(1);
    return fiveDigits(n + 1);
}

// Reads without a lock, so two stations may be offered the same number; use it for display only.
QString proposedEntryNumber(db::Connection& c, const QString& table)
{
    return numberAfter(lastNumber(c, table));
}

QString allocateEntryNumber(db::Connection& c, const QString& table)
{
    // The lock comes before the read, or two stations could start from the same last number. Call
    // this inside the posting that inserts the row, as saveEntry does.
    db::lockTable(c, table);
    QString number = numberAfter(lastNumber(c, table));
    // Numbers come round again after "99999": one still in use is passed over.
    for (int tries = 0; tries < kLastNumber; ++tries) {
        const bool inUse = c.scalar(QStringLiteral("SELECT ID FROM %1 WHERE LANCAMENTO = :N").arg(table) + c.dialect().limit(1),
                                { { QStringLiteral(":N"), number } })
                               .isValid();
        if (!inUse)
            return number;
        number = numberAfter(number);
    }
    // By now all 99999 numbers have been tried once, whatever the starting point.
    throw db::DbError(table + QStringLiteral(": todos os números de lançamento estão em uso"));
}

Money typedValue(const QString& text)
{
    return cashregister::typedAmount(text).value_or(Money());
}

db::Values backOfficePaymentForm(const QString& operacao, const QString& kind, const QDate& day, const Money& value,
    const QString& lancamento, const QTime& hora)
{
    return { { QStringLiteral("OPERADOR"), QStringLiteral("RE") }, { QStringLiteral("USUARIO"), globals().USUARIO_ATUAL.str() },
        { QStringLiteral("DATA_PAGTO"), day }, { QStringLiteral("DATA_VENCIMENTO"), day }, { QStringLiteral("DATA_TROCA"), day },
        { QStringLiteral("VALOR"), value.toVariant() }, { QStringLiteral("OPERACAO"), operacao },
        { QStringLiteral("TIPO_RECEBIMENTO"), kind }, { QStringLiteral("HORA"), hora.toString(QStringLiteral("hh:mm:ss")) },
        { QStringLiteral("LANCAMENTO"), lancamento } };
}

// ---------------------------------------------------------------- charts

const Chart& payableChart()
{
    static const Chart c { QStringLiteral("TipoApagar"), true };
    return c;
}

const Chart& receivableChart()
{
    static const Chart c { QStringLiteral("TipoAreceber"), false };
    return c;
}

bool chartHasCode(db::Connection& c, const Chart& chart, const QString& code)
{
    // The chart is small; its codes are compared as numbers here, where an
    // odd stored code cannot make the statement fail.
    bool ok = false;
    const int wanted = code.trimmed().toInt(&ok);
    db::Query q(c, QStringLiteral("SELECT TIPO FROM %1").arg(chart.table));
    q.exec();
    while (q.next()) {
        const QString stored = q.value(0).toString().trimmed();
        bool storedOk = false;
        const int n = stored.toInt(&storedOk);
        // Two numeric codes match by value, so "07" finds "7"; if either is not a number, the
        // trimmed texts must be equal.
        if (ok && storedOk ? n == wanted : stored == code.trimmed())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- entries

const EntrySide& payables()
{
    static const EntrySide s { QStringLiteral("Apagar"), QStringLiteral("TipoApagar"), QStringLiteral("APAGAR"),
        QStringLiteral("DATA_PAGO"), QStringLiteral("VALOR_PAGO") };
    return s;
}

const EntrySide& receivables()
{
    static const EntrySide s { QStringLiteral("Areceber"), QStringLiteral("TipoAreceber"), QStringLiteral("ARECEBER"),
        QStringLiteral("DATA_RECEBIDO"), QStringLiteral("VALOR_RECEBIDO") };
    return s;
}

// An amount paid above zero is what marks an entry as settled; the payment date is not consulted.
// The answer may be out of date by the time of a save, so the postings ask again through
// stillOpen.
bool entrySettled(db::Connection& c, const EntrySide& side, const QVariant& id)
{
    const QVariant paid = c.scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID").arg(side.paidValue, side.table), { { QStringLiteral(":ID"), id } });
    return Money::fromVariant(paid) > Money();
}

namespace {

// The entry as it stands in the transaction: gone, or settled, is refused.
bool stillOpen(db::Posting& p, const EntrySide& side, const QVariant& id, int refusal)
{
    // Locked before the read, so that the entry cannot be settled elsewhere between this test and
    // the write.
    db::lockTable(p.db(), side.table);
    const QVariant paid = p.db().scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID").arg(side.paidValue, side.table), { { QStringLiteral(":ID"), id } });
    if (!paid.isValid())
        return p.refuse(MENSAGENS(0), side.table);
    if (Money::fromVariant(paid) > Money())
        return p.refuse(MENSAGENS(refusal), QStringLiteral("Lançamento com Baixa Realizada"));
    return true;
}

} // namespace

db::PostingResult saveEntry(db::Connection& c, const EntrySide& side, Entry& entry)
{
    const bool isNew = !entry.id.isValid() || entry.id.isNull();
    // The work is done on a copy: a refused or failed posting leaves the caller's entry without a
    // number or ID that was never stored.
    Entry saved = entry;
    const db::PostingResult r = db::post(c, [&](db::Posting& p) {
        if (isNew) {
            p.step(side.table, [&] { saved.lancamento = allocateEntryNumber(c, side.table); });
        } else if (!stillOpen(p, side, saved.id, 26)) {
            return false;
        }
        const QDateTime day(saved.data, QTime(0, 0));
        db::Values v { { QStringLiteral("LANCAMENTO"), saved.lancamento }, { QStringLiteral("DATA"), day },
            { QStringLiteral("TIPO"), saved.tipo }, { QStringLiteral("HISTORICO"), saved.historico },
            { QStringLiteral("VALOR"), saved.valor.toVariant() } };
        if (saved.paid) {
            // The payment row carries the entry's number, so this has to follow the allocation
            // above. Both rows belong to the same posting and stand or fall together.
            p.insert(QStringLiteral("Formarecebe"),
                backOfficePaymentForm(
                    side.operacao, QStringLiteral("D"), saved.data, saved.valor, saved.lancamento, Clock::now().time()));
            v.append({ side.paidDate, day });
            v.append({ side.paidValue, saved.valor.toVariant() });
        } else {
            // The payment date stays as it was, as the window always kept it.
            v.append({ side.paidValue, Money().toVariant() });
        }
        v.append({ QStringLiteral("USUARIO"), globals().USUARIO_ATUAL.str() });
        v.append({ QStringLiteral("FILIAL"), globals().FILIAL_ATUAL });
        if (isNew)
            saved.id = p.insert(side.table, v, QStringLiteral("ID"));
        else
            p.update(side.table, v, QStringLiteral("ID = :ID"), { { QStringLiteral(":ID"), saved.id } });
        return true;
    });
    if (r == db::PostingResult::Committed)
        entry = saved;
    return r;
}

db::PostingResult deleteEntry(db::Connection& c, const EntrySide& side, const QVariant& id)
{
    return db::post(c, [&](db::Posting& p) {
        if (!stillOpen(p, side, id, 63))
            return false;
        p.step(side.table, [&] {
            // Zero rows deleted is turned into an error, so that the posting does not report
            // success for a row that was not there.
            if (c.exec(QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(side.table), { { QStringLiteral(":ID"), id } }) == 0)
                throw db::DbError(QStringLiteral("nenhuma linha excluída"));
        });
        return true;
    });
}

} // namespace qv::finance
