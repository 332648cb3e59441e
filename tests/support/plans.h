#pragma once
#include "platform/db/connection.h"
#include "platform/db/statementobserver.h"

#include <QStringList>
#include <functional>

namespace qv::test {

// The statements a piece of work runs on c, with their values.
struct RanStatement {
    QString sql;
    db::Params params;
};
inline QList<RanStatement> statementsOf(db::Connection& c, const std::function<void()>& work)
{
    QList<RanStatement> ran;
    db::setStatementObserver(c, [&ran](const QString& sql, const db::Params& params) { ran.append({ sql, params }); });
    work();
    db::setStatementObserver(c, nullptr);
    return ran;
}

// Whether the engine's plan of a read passes over every row of the table
// (named as the statement names it: its alias, or the table itself). On
// PostgreSQL sequential scans are priced out, so that an empty table still
// shows whether an index could serve the read.
inline bool readsWholeTable(db::Connection& c, const RanStatement& s, const QString& table, const QString& alias)
{
    const bool sqlite = c.dialect().engine() == db::Engine::SQLite;
    if (!sqlite)
        c.exec(QStringLiteral("SET enable_seqscan = off"));
    db::Query q(c, (sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + s.sql);
    q.bind(s.params);
    q.exec();
    QStringList lines;
    while (q.next())
        lines << q.value(sqlite ? 3 : 0).toString();
    bool whole = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (sqlite) {
            // SCAN, through an index or not, walks it whole; SEARCH is keyed.
            const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            whole = whole
                || (words.size() >= 2 && words[0] == QLatin1String("SCAN")
                    && (words[1].compare(table, Qt::CaseInsensitive) == 0 || words[1].compare(alias, Qt::CaseInsensitive) == 0));
            continue;
        }
        if (!line.contains(QStringLiteral(" on ") + table.toLower() + u' '))
            continue;
        if (line.contains(QLatin1String("Seq Scan")))
            whole = true;
        // An index walked from end to end, with no condition on its key, reads the whole table too.
        if (line.contains(QLatin1String("Index Scan")) || line.contains(QLatin1String("Index Only Scan"))) {
            bool keyed = false;
            for (int j = i + 1; j < lines.size() && !lines[j].contains(QLatin1String("->")); ++j)
                keyed = keyed || lines[j].contains(QLatin1String("Index Cond:"));
            whole = whole || !keyed;
        }
    }
    if (!sqlite)
        c.exec(QStringLiteral("SET enable_seqscan = on"));
    return whole;
}

} // namespace qv::test
