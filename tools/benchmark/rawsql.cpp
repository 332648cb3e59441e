/*
 * Runs recorded statements with little around them, so their cost can be set beside the program's
 * own. Replay::record runs the action once with a statement observer set and an ExchangeLog
 * tracing the connection, and keeps both lists under the iteration's number. Replay::run and
 * Replay::runTogether look that entry up and pass its contents to RawSql::rows or
 * RawSql::together, so record has to come first for an iteration. Both ways of sending use the one
 * connection RawSql refers to.
 */
#include "rawsql.h"

#include "platform/db/alongside.h"
#include "platform/db/statementobserver.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <libpq-fe.h>
#include <stdexcept>

namespace qv::tools {
namespace {

// Null on another engine, or when the driver's handle is of another type. The driver keeps
// ownership of the handle, so callers must not finish it.
PGconn* pgHandle(db::Connection& c)
{
    if (c.engine() != db::Engine::PostgreSQL)
        return nullptr;
    const QVariant handle = c.database().driver()->handle();
    // The driver names the type by libpq's struct (pg_conn*), or by its typedef.
    if (handle.isValid() && (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0))
        return *static_cast<PGconn* const*>(handle.data());
    return nullptr;
}

} // namespace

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
        // Names are accepted with or without their colon: "D" and ":D" both become ":D", here and
        // in the prepared branch.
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
        // The values are fetched and dropped so that the cost of reading them out of the driver is
        // part of what is timed.
        for (int i = 0; i < columns; ++i)
            (void)q.value(i);
        ++n;
    }
    return n;
}

int RawSql::together(const QByteArray& sql)
{
    PGconn* pg = pgHandle(c_);
    if (!pg)
        throw std::runtime_error("replay: statements are sent together on PostgreSQL only");
    // This only sends the text. Errors in its statements come later, with the results read below.
    if (!PQsendQuery(pg, sql.constData()))
        throw db::DbError(QString::fromUtf8(PQerrorMessage(pg)).trimmed(), QString::fromUtf8(sql));
    // Every answer is read, a failed one too, so that the connection is left ready.
    QString failed;
    int n = 0;
    // There is one result per statement, then null: "BEGIN; SELECT 1" gives two results, and the
    // second adds 1 to n.
    while (PGresult* r = PQgetResult(pg)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_TUPLES_OK) {
            const int rows = PQntuples(r), columns = PQnfields(r);
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column)
                    (void)QString::fromUtf8(PQgetvalue(r, row, column), PQgetlength(r, row, column));
            n += rows;
        } else if (status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY && failed.isEmpty()) {
            // The first error is kept and thrown after the loop. Thrown here, it would skip
            // PQclear and leave later answers unread.
            failed = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        }
        PQclear(r);
    }
    if (!failed.isEmpty())
        throw db::DbError(failed, QString::fromUtf8(sql));
    return n;
}

// Where there is no libpq handle or no stream, file_ stays null: active() is then false,
// exchanges() is empty and the destructor has nothing to undo.
ExchangeLog::ExchangeLog(db::Connection& c)
{
    PGconn* pg = pgHandle(c);
    if (!pg)
        return;
    cookie_io_functions_t io {};
    io.write = &ExchangeLog::written;
    // The stream keeps this object's address and hands it to written(), so the object has to stay
    // where it is while the trace runs.
    file_ = fopencookie(this, "w", io);
    if (!file_)
        return;
    pg_ = pg;
    PQtrace(pg, file_);
    // With timestamps a line would not begin with "F\t", which parse() looks for.
    PQsetTraceFlags(pg, PQTRACE_SUPPRESS_TIMESTAMPS);
}

ExchangeLog::~ExchangeLog()
{
    if (!file_)
        return;
    // The connection outlives this log, so it must let go of the stream before the stream is
    // closed. Closing may still flush into written(), which is fine as the members are not yet
    // destroyed.
    PQuntrace(static_cast<PGconn*>(pg_));
    std::fclose(file_);
}

ssize_t ExchangeLog::written(void* self, const char* data, size_t size)
{
    auto* log = static_cast<ExchangeLog*>(self);
    // Stdio passes on its buffer wherever it happens to be cut, even inside a message, so the
    // unfinished end waits here for the next call.
    log->pending_.append(data, qsizetype(size));
    log->parse();
    return ssize_t(size);
}

QList<QByteArray> ExchangeLog::exchanges()
{
    // Trace text still in stdio's buffer has not reached parse() yet.
    if (file_)
        std::fflush(file_);
    return exchanges_;
}

// A line per message, "F\t<length>\tQuery\t \"<text>\"" for a query the
// program sent. The text is written as it is, line breaks and all, so it is
// taken by the message's length (its own four bytes and the closing zero).
void ExchangeLog::parse()
{
    static const QByteArray query("Query\t \"");
    for (;;) {
        if (pending_.startsWith("F\t")) {
            const qsizetype tab = pending_.indexOf('\t', 2);
            if (tab < 0)
                return;
            const qsizetype head = tab + 1 + query.size();
            if (pending_.size() < head)
                return;
            if (pending_.mid(tab + 1, query.size()) == query) {
                bool ok = false;
                // For SELECT 1 the trace gives length 13: 4 bytes of length, 8 of text, 1 closing
                // zero, so 13 - 5 = 8. The tab is at 4, the text begins at head = 4 + 1 + 8 = 13,
                // and 13 + 8 + 2 = 23 bytes are removed, the 2 being the closing quote and the
                // line break.
                const qsizetype length = pending_.mid(2, tab - 2).toLongLong(&ok) - 5;
                if (ok && length >= 0) {
                    if (pending_.size() < head + length + 2)
                        return;
                    exchanges_.append(pending_.mid(head, length));
                    pending_.remove(0, head + length + 2);
                    continue;
                }
            }
        }
        // Other messages, the server's among them, are dropped a line at a time.
        const qsizetype end = pending_.indexOf('\n');
        if (end < 0)
            return;
        pending_.remove(0, end + 1);
    }
}

// An iteration already recorded is left as it is. If the action throws, nothing is stored and the
// iteration can be recorded again.
void Replay::record(int iteration)
{
    if (runs_.contains(iteration))
        return;
    Run run;
    db::Connection& c = raw_.connection();
    {
        // Lives in this block so that tracing has ended before the replays are timed on the same
        // connection.
        ExchangeLog sent(c);
        db::setStatementObserver(c, [&run](const QString& sql, const db::Params& params) {
            run.statements.append({ sql, params });
        });
        // Every statement, those the program runs on connections of their own too, replayed one after another.
        const db::Alongside::OnTheCaller onTheCaller;
        try {
            project_(iteration);
        } catch (...) {
            // The observer holds a reference to the local run, so it has to be removed on this way
            // out as well.
            db::setStatementObserver(c, nullptr);
            throw;
        }
        db::setStatementObserver(c, nullptr);
        run.exchanges = sent.exchanges();
        together_ = sent.active();
    }
    runs_.insert(iteration, run);
}

// A failing statement throws out of the loop, and those after it are not sent.
void Replay::run(int iteration)
{
    const auto it = runs_.constFind(iteration);
    if (it == runs_.cend())
        throw std::runtime_error("replay: a run was not recorded before it was timed");
    for (const Statement& s : it->statements)
        raw_.rows(s.sql, s.params);
}

// Sends nothing for a run recorded without a trace, as its exchanges are empty.
void Replay::runTogether(int iteration)
{
    const auto it = runs_.constFind(iteration);
    if (it == runs_.cend())
        throw std::runtime_error("replay: a run was not recorded before it was timed");
    for (const QByteArray& sql : it->exchanges)
        raw_.together(sql);
}

} // namespace qv::tools
