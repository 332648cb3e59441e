#include "platform/db/connection.h"
#include "platform/db/lockwait.h"
#include "platform/db/schema.h"

#include "core/exceptionlog.h"

#include <QRegularExpression>

namespace qv::db {

std::optional<QString> Connection::lockWaitedFor(int backendPid, const QString& step, const QString& sql)
{
    if (engine() != Engine::PostgreSQL)
        return std::nullopt;
    // A row's lock is waited for on the transaction that holds it; the
    // table is the one of the row's own lock, which the waiter holds.
    const QString ask
        = QStringLiteral("SELECT (SELECT c.relname FROM pg_locks l JOIN pg_class c ON c.oid = l.relation"
                         " WHERE l.pid = %1 AND (NOT l.granted OR l.locktype = 'tuple') ORDER BY l.granted LIMIT 1) AS relname"
                         " FROM pg_locks w WHERE w.pid = %1 AND NOT w.granted LIMIT 1")
              .arg(backendPid);
    try {
        if (!lockWatch_)
            lockWatch_ = open(link_, QStringLiteral("lockwatch"));
        Query q(*lockWatch_, ask);
        if (!q.first())
            return std::nullopt;
        // The server names tables in lower case: told as the program names
        // them, in its schema or in the statement that waits.
        QString table = q.text(QStringLiteral("relname"));
        // The BEGIN's step names no table; a key's lock (another desk's row
        // not yet committed) names none either: the statement's table then.
        const QString stepTable = step == QLatin1String("Banco de Dados") ? QString() : step;
        if (table.isEmpty())
            table = stepTable.isEmpty() ? tableWritten(sql) : stepTable;
        if (!stepTable.isEmpty() && table.compare(stepTable, Qt::CaseInsensitive) == 0) {
            table = stepTable;
        } else if (const TableDef* known = SchemaRegistry::global().find(table)) {
            table = known->name();
        } else if (!table.isEmpty()) {
            const QRegularExpression named(
                QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)), QRegularExpression::CaseInsensitiveOption);
            if (const QRegularExpressionMatch m = named.match(sql); m.hasMatch())
                table = m.captured();
        }
        return waitedFor(table);
    } catch (const DbError& e) {
        exceptionlog::append(QStringLiteral("espera por bloqueio não identificada: ") + e.message());
        lockWatch_.reset();
        return std::nullopt;
    }
}

} // namespace qv::db
