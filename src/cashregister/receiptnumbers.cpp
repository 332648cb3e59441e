#include "cashregister/receiptnumbers.h"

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

void ensureSequencialTable(db::Connection& c, int workstation)
{
    if (!c.dialect().tableExists(c, sequencialTable(workstation)))
        c.exec(QStringLiteral("CREATE TABLE %1 (NumeroSequencial INT)").arg(sequencialTable(workstation)));
}

qint64 nextTableNumber(db::Connection& c, int workstation)
{
    const QString table = sequencialTable(workstation);
    // The new number comes back with the write: one round trip, not two.
    db::Query q(c,
        QStringLiteral("UPDATE %1 SET NumeroSequencial = CASE WHEN NumeroSequencial IS NULL THEN 1 "
                       "WHEN NumeroSequencial <= 999999 THEN NumeroSequencial + 1 ELSE 1 END RETURNING NumeroSequencial")
            .arg(table));
    q.exec();
    std::optional<qint64> number;
    while (q.next())
        number = std::max(number.value_or(0), q.value(0).toLongLong());
    if (number)
        return *number;
    c.exec(QStringLiteral("INSERT INTO %1 (NumeroSequencial) VALUES (1)").arg(table));
    return 1;
}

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

bool takeReceiptNumber(db::Posting& p)
{
    const std::optional<QString> number = drawNumber(p);
    if (number)
        globals().NUMERO_CUPOM_ATUAL = *number;
    return number.has_value();
}

} // namespace qv::cashregister
