#include "platform/db/connection_p.h"

namespace qv::db {
namespace {

constexpr int kDefaultStatementMs = 5 * 60 * 1000;
// The server's own limit is given this long to end a statement cleanly before
// the client cuts the connection.
constexpr int kClientGraceMs = 2000;

} // namespace

TimeLimits defaultTimeLimits()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("QUORVALE_DB_TIMEOUT_MS", &ok);
    if (ok && ms > 0)
        return { ms, ms };
    return { kDefaultStatementMs, kDefaultLockMs };
}

TimeLimits timeLimits(const Connection& c)
{
    return withSession(c, [](Session& s) { return s.limits; });
}

void setTimeLimits(Connection& c, const TimeLimits& limits)
{
    withSession(c, [&](Session& s) { s.limits = limits; });
    if (c.engine() == Engine::SQLite) {
        // SQLite has no statement limit; waiting for another desk's write lock is bounded.
        if (limits.lockMs > 0)
            c.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(limits.lockMs));
        return;
    }
    c.exec(QStringLiteral("SET statement_timeout = %1").arg(qMax(0, limits.statementMs)));
    c.exec(QStringLiteral("SET lock_timeout = %1").arg(qMax(0, limits.lockMs)));
}

int clientLimitOf(const Session& s)
{
    if (s.shorterMs >= 0)
        return s.shorterMs;
    return s.limits.statementMs > 0 ? s.limits.statementMs + kClientGraceMs : 0;
}

int clientLimitMs(const Connection& c)
{
    return withSession(c, [](Session& s) { return clientLimitOf(s); });
}

ShorterLimit::ShorterLimit(Connection& c, int limitMs)
    : c_(c)
    , before_(withSession(c, [](Session& s) { return s.shorterMs; }))
{
    const int now = clientLimitMs(c);
    withSession(c_, [&](Session& s) { s.shorterMs = now > 0 ? qMin(now, limitMs) : limitMs; });
}

ShorterLimit::~ShorterLimit()
{
    withSession(c_, [this](Session& s) { s.shorterMs = before_; });
}

UnlimitedTime::UnlimitedTime(Connection& c)
    : c_(c)
    , before_(timeLimits(c))
{
    if (c_.engine() == Engine::PostgreSQL)
        setTimeLimits(c_, {});
}

UnlimitedTime::~UnlimitedTime()
{
    if (c_.engine() != Engine::PostgreSQL)
        return;
    try {
        setTimeLimits(c_, before_);
    } catch (const DbError&) {
        // A lost connection gets its limits back when it is made again.
    }
}

} // namespace qv::db
