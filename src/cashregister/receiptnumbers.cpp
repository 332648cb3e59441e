/*
 * Draws receipt numbers, either from a counter table kept per workstation or, under fiscal
 * numbering, from the printer's last number plus one. A table draw has two steps: an UPDATE that
 * advances the counter and returns it, then a read of that result which inserts the first row if
 * there was none. Keeping the steps apart lets takeNumberAndRegister send the UPDATE together with
 * the register query. Posting draws leave the number in the global NUMERO_CUPOM_ATUAL, while
 * NUMERO_SEQUENCIAL only returns it.
 */
#include "cashregister/receiptnumbers.h"

#include "cashregister/cashdesk.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/transaction.h"
#include "printing/defineimpressora.h"

#include <algorithm>
#include <optional>

namespace qv::cashregister {

QString sequencialTable(int workstation)
{
    return QStringLiteral("Sequencial%1").arg(workstation);
}

// The table is created empty; its single row comes with the first draw, in nextTableNumber.
void ensureSequencialTable(db::Connection& c, int workstation)
{
    if (!c.dialect().tableExists(c, sequencialTable(workstation)))
        c.exec(QStringLiteral("CREATE TABLE %1 (NumeroSequencial INT)").arg(sequencialTable(workstation)));
}

// Only prepares the statement, which the caller must execute. Without a WHERE it advances every
// row of the table; a NULL counter becomes 1 and 41 becomes 42.
db::Query nextNumberQuery(db::Connection& c, int workstation)
{
    // The new number comes back with the write: one round trip, not two.
    return db::Query(c,
        QStringLiteral("UPDATE %1 SET NumeroSequencial = CASE WHEN NumeroSequencial IS NULL THEN 1 "
                       "WHEN NumeroSequencial <= 999999 THEN NumeroSequencial + 1 ELSE 1 END RETURNING NumeroSequencial")
            .arg(sequencialTable(workstation)));
}

// `ran` must already have been executed, and its rows are consumed here, so call this once per
// draw. Should the table hold several rows, the highest counts: 8 and 10 give 10. No row at all
// means an empty table, which is started at 1.
qint64 nextTableNumber(db::Connection& c, db::Query& ran, int workstation)
{
    std::optional<qint64> number;
    while (ran.next())
        number = std::max(number.value_or(0), ran.value(0).toLongLong());
    if (number)
        return *number;
    c.exec(QStringLiteral("INSERT INTO %1 (NumeroSequencial) VALUES (1)").arg(sequencialTable(workstation)));
    return 1;
}

qint64 nextTableNumber(db::Connection& c, int workstation)
{
    db::Query q = nextNumberQuery(c, workstation);
    q.exec();
    return nextTableNumber(c, q, workstation);
}

// Pads with zeros to six digits, so 42 gives "000042"; a longer number keeps all its digits.
QString formatReceiptNumber(qint64 number)
{
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

std::optional<QString> NUMERO_SEQUENCIAL(db::Connection& c)
{
    const int pdr = globals().NUMERO_PDR;
    QString number;
    if (!db::attempt(c, [&] { number = formatReceiptNumber(nextTableNumber(c, pdr)); })) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(65), sequencialTable(pdr));
        return std::nullopt;
    }
    return number;
}

bool fiscalNumbering()
{
    return globals().CONTROLE_TIPO_IMPRESSORA == 1;
}

std::optional<QString> drawNumber(db::Posting& p)
{
    const LoginGlobals& g = globals();
    if (fiscalNumbering()) {
        QString last = g.NUMERO_CUPOM_ATUAL;
        if (!p.printed(NUMERO_CUPOM(last, g.CONTROLE_TIPO_IMPRESSORA)))
            return std::nullopt;
        // A last number of "000041" gives "000042". Text that is not a number reads as 0 and gives
        // "000001".
        return formatReceiptNumber(last.trimmed().toLongLong() + 1);
    }
    try {
        return formatReceiptNumber(nextTableNumber(p.db(), g.NUMERO_PDR));
    } catch (const db::LockWaitCancelled&) {
        throw; // the cashier stopped the wait: nothing to tell
    } catch (const db::DbError&) {
        p.refuse(MENSAGENS(65), sequencialTable(g.NUMERO_PDR));
        return std::nullopt;
    }
}

// The global changes only when a number was drawn; after a refusal it still holds the previous
// one.
bool takeReceiptNumber(db::Posting& p)
{
    const std::optional<QString> number = drawNumber(p);
    if (number)
        globals().NUMERO_CUPOM_ATUAL = *number;
    return number.has_value();
}

// Reads the open register into `reg` and, when `numbered`, takes a receipt number too. The table's
// UPDATE, the register query and the caller's `alongside` queries are executed in one call; the
// list holds pointers, so those queries must outlive it. With `numbered` false the global number
// is left alone.
bool takeNumberAndRegister(db::Posting& p, CashRow& reg, bool numbered, const QList<db::Query*>& alongside)
{
    db::Connection& c = p.db();
    const int pdr = globals().NUMERO_PDR;
    // The printer's counter is read where it is: before the server is asked.
    const bool fromTable = numbered && !fiscalNumbering();
    if (numbered && !fromTable && !takeReceiptNumber(p))
        return false;
    db::Query caixa = currentRegisterQuery(c, pdr);
    db::Query number = nextNumberQuery(c, pdr);
    QList<db::Query*> together { &caixa };
    if (fromTable)
        together << &number;
    together += alongside;
    bool numberRefused = false;
    p.step(QStringLiteral("Caixa"), [&] {
        try {
            db::execTogether(together);
        } catch (const db::LockWaitCancelled&) {
            throw; // the cashier stopped the wait: nothing to tell
        } catch (const db::DbError& e) {
            // The number's own failure is told as its table's, as when drawn alone.
            if (!fromTable || e.sql() != number.sql())
                throw;
            exceptionlog::append(sequencialTable(pdr) + QStringLiteral(": ") + e.message());
            // The flag carries this failure out of the step, which ends normally, so that the
            // refusal below can name the number's table instead of Caixa.
            numberRefused = true;
            return;
        }
        const std::optional<CashRow> row = currentRegister(caixa);
        if (!row)
            throw db::DbError(QStringLiteral("Caixa: nenhum caixa desta estação"));
        reg = *row;
    });
    if (numberRefused)
        return p.refuse(MENSAGENS(65), sequencialTable(pdr));
    if (!fromTable)
        return true;
    try {
        // The UPDATE has already run, so this only reads its result. It can still fail because an
        // empty table needs its first row inserted; by then `reg` is already filled.
        globals().NUMERO_CUPOM_ATUAL = formatReceiptNumber(nextTableNumber(c, number, pdr));
    } catch (const db::LockWaitCancelled&) {
        throw;
    } catch (const db::DbError&) {
        return p.refuse(MENSAGENS(65), sequencialTable(pdr));
    }
    return true;
}

} // namespace qv::cashregister
