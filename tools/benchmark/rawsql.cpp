#include "rawsql.h"

#include "platform/db/statementobserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

namespace qv::tools {

int RawSql::rows(const QString& sql, const db::Params& params)
{
    QSqlQuery q(c_.database());
    q.setForwardOnly(true);
    // As our layer runs it: on SQLite prepared only when it carries values; on
    // PostgreSQL its values written into the one statement sent.
    bool ran = false;
    if (params.isEmpty()) {
        ran = q.exec(sql);
    } else if (c_.engine() == db::Engine::PostgreSQL) {
        QHash<QString, QVariant> values;
        for (const db::Param& p : params)
            values.insert(p.name.startsWith(u':') ? p.name : u':' + p.name, db::toDatabaseValue(p.value));
        ran = q.exec(db::withValues(sql, values));
    } else {
        if (!q.prepare(sql))
            throw db::DbError(q.lastError().text(), sql);
        for (const db::Param& p : params)
            q.bindValue(p.name.startsWith(u':') ? p.name : u':' + p.name, db::toDatabaseValue(p.value));
        ran = q.exec();
    }
    if (!ran)
        throw db::DbError(q.lastError().text(), sql);
    const int columns = q.record().count();
    int n = 0;
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            (void)q.value(i);
        ++n;
    }
    return n;
}

void Replay::record(int iteration)
{
    if (runs_.contains(iteration))
        return;
    QList<Statement> run;
    db::Connection& c = raw_.connection();
    db::setStatementObserver(c, [&run](const QString& sql, const db::Params& params) { run.append({ sql, params }); });
    try {
        project_(iteration);
    } catch (...) {
        db::setStatementObserver(c, nullptr);
        throw;
    }
    db::setStatementObserver(c, nullptr);
    runs_.insert(iteration, run);
}

void Replay::run(int iteration)
{
    const auto it = runs_.constFind(iteration);
    if (it == runs_.cend())
        throw std::runtime_error("replay: a run was not recorded before it was timed");
    for (const Statement& s : *it)
        raw_.rows(s.sql, s.params);
}

} // namespace qv::tools
