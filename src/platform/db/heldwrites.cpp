#include "platform/db/connection_p.h"
#include "platform/db/exchange_p.h"
#include "platform/db/heldwrites_p.h"
#include "platform/db/lockwait.h"
#include "platform/db/outside.h"
#include "platform/db/statementobserver.h"
#include "platform/db/timelimits.h"

#include "core/exceptionlog.h"

#include <algorithm>
#include <functional>
#include <libpq-fe.h>
#include <utility>

namespace qv::db {

QSqlError sendTogether(Connection& c, const QString& sql)
{
    observeStatement(c, sql);
    const HeldWrites::Answer a = HeldWrites::of(c).sendWith(sql);
    if (a.error.isEmpty())
        return {};
    if (a.code.isEmpty())
        throw DbError(a.error, sql);
    return QSqlError(QStringLiteral("QPSQL"), a.error, QSqlError::StatementError, a.code);
}

void HeldWrites::hold(bool on)
{
    if (c_.engine() != Engine::PostgreSQL)
        return;
    depth_ += on ? 1 : -1;
    if (depth_ == 0) {
        writes_.clear(); // a posting ends by its commit or rollback, which sent or dropped them
        beginHeld_ = false;
    }
}

bool HeldWrites::send(const QString& then)
{
    if (writes_.empty())
        return false;
    // A transaction that sent nothing has nothing to end either.
    if (beginHeld_ && writes_.size() == 1 && then == QLatin1String("COMMIT")) {
        writes_.clear();
        beginHeld_ = false;
        return true;
    }
    // A write whose row count is still to be checked goes with a COMMIT or
    // a savepoint's RELEASE guarded, so that the server itself refuses it
    // when it changes no row: what ends the transaction or savepoint is then
    // not run, and a savepoint can still be rolled back.
    const bool withThen = !then.isEmpty();
    if (withThen)
        observeStatement(c_, then);
    const Answer a = sendWith(then, then == QLatin1String("COMMIT") || then.startsWith(QLatin1String("RELEASE SAVEPOINT ")));
    if (!withThen)
        return false;
    if (!a.error.isEmpty())
        throw DbError(a.error, then);
    // A transaction the server had already undone answers its COMMIT with a ROLLBACK.
    const QString tag = QString::fromLatin1(PQcmdStatus(a.results.back().get()));
    if (then == QLatin1String("COMMIT") && tag != then)
        throw DbError(QStringLiteral("transação desfeita pelo servidor: ") + tag, then);
    return true;
}

HeldWrites::Answer HeldWrites::sendWith(const QString& then, bool guardChanges)
{
    const Running running(c_);
    const std::vector<Write> writes = std::exchange(writes_, {});
    beginHeld_ = false;
    const auto guarded = [&](const Write& w) { return guardChanges && w.mustChange; };
    QString sql;
    for (const Write& w : writes)
        sql += (guarded(w) ? QStringLiteral("WITH qv_changed AS (%1 RETURNING 1) SELECT 1 / COUNT(*) FROM qv_changed").arg(w.sql)
                           : w.sql)
            + QStringLiteral(";\n");
    sql += then;
    const auto failed = [&](const QString& why, std::size_t at) {
        const Write& w = writes[std::min(at, writes.size() - 1)];
        exceptionlog::append(w.step + QStringLiteral(": ") + why + QStringLiteral(" (") + w.sql + u')');
        failed_.emplace(why, w.step, w.stepText);
        return *failed_;
    };
    const auto broken = [&](const QString& why) -> Answer {
        if (!writes.empty())
            throw failed(why, 0);
        throw DbError(why, then);
    };
    if (lostTransaction(c_))
        return broken(lostTransactionText());
    PGconn* pg = pgHandle(c_.database());
    if (!pg)
        return broken(QStringLiteral("conexão com o banco de dados fechada"));
    // Asked now: a connection that breaks on the way no longer tells it.
    const Backend backend = backendOf(c_);
    Exchange e = exchange(c_, pg, sql, [&](std::size_t at) { return at < writes.size() ? writes[at].step : QString(); });
    // A COMMIT whose answer never came, the connection cut at its limit or
    // broken with nothing refused by the server (libpq's own word for the
    // broken connection carries no SQLSTATE): the server may have kept it.
    // The session is given up as at a cancel never taken, so that the next
    // one ends it and waits until it has gone before anything is posted.
    const auto refusedByServer = [](const std::shared_ptr<pg_result>& r) {
        return !ran(r.get()) && PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) != nullptr;
    };
    if (then == QLatin1String("COMMIT") && (!e.cut.isEmpty() || PQstatus(pg) != CONNECTION_OK)
        && std::size_t(std::count_if(e.results.cbegin(), e.results.cend(), [](const auto& r) { return ran(r.get()); }))
            <= writes.size()
        && std::none_of(e.results.cbegin(), e.results.cend(), refusedByServer))
        giveUpSession(c_, backend, false, true, waitedFor(QString()));
    const auto why = [&](std::size_t at) {
        if (!e.cut.isEmpty())
            return e.cut;
        const QString text = at < e.results.size() ? failureOf(e.results[at].get()) : QString();
        return text.isEmpty() ? QString::fromUtf8(PQerrorMessage(pg)).trimmed() : text;
    };
    const std::size_t n = writes.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i < e.results.size() && ran(e.results[i].get()))
            continue;
        const char* state = i < e.results.size() ? PQresultErrorField(e.results[i].get(), PG_DIAG_SQLSTATE) : nullptr;
        if (guarded(writes[i]) && state && qstrcmp(state, "22012") == 0) // its guard's division by no row
            throw failed(QStringLiteral("nenhuma linha alterada"), i);
        throw failed(why(i), i);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (writes[i].mustChange && !guarded(writes[i]) && QByteArray(PQcmdTuples(e.results[i].get())).toLongLong() == 0)
            throw failed(QStringLiteral("nenhuma linha alterada"), i);
    Answer a;
    a.results.assign(e.results.begin() + qsizetype(n), e.results.end());
    if (then.isEmpty())
        return a;
    if (a.results.empty() || !ran(a.results.back().get()) || !e.cut.isEmpty()) {
        a.error = why(a.results.empty() ? e.results.size() : e.results.size() - 1);
        if (e.cut.isEmpty() && !a.results.empty())
            if (const char* state = PQresultErrorField(a.results.back().get(), PG_DIAG_SQLSTATE))
                a.code = QString::fromLatin1(state);
    }
    return a;
}

void HeldWrites::add(const QString& sql, const QString& step, const QString& stepText, bool mustChange)
{
    writes_.push_back({ sql, step, stepText, mustChange });
}

void HeldWrites::addBegin(const QString& step)
{
    writes_.push_back({ QStringLiteral("BEGIN"), step, QString(), false });
    beginHeld_ = true;
}

bool HeldWrites::drop(const std::optional<HeldWriteFailed>& before)
{
    writes_.clear();
    failed_ = before;
    return std::exchange(beginHeld_, false);
}

void HeldWrites::forget()
{
    writes_.clear();
    beginHeld_ = false;
}

namespace {

// The connections whose postings hold writes on this thread, innermost last.
thread_local std::vector<Connection*> g_holding;

} // namespace

HoldingWrites::HoldingWrites(Connection& c)
    : c_(c)
{
    HeldWrites::of(c_).hold(true);
    g_holding.push_back(&c_);
}

HoldingWrites::~HoldingWrites()
{
    g_holding.pop_back();
    HeldWrites::of(c_).hold(false);
}

void beforeActingOutside()
{
    for (Connection* c : g_holding)
        if (HeldWrites::of(*c).changes())
            HeldWrites::of(*c).send();
}

} // namespace qv::db
