#pragma once
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>

namespace qv::db {

class Connection;

// How long one statement may run and a lock may be waited for, in ms; 0 is
// no limit. The default lets a busy day's longest report run; a statement
// past it ends with an error and its transaction rolls back, so that a
// server that stops answering never freezes the desk for good.
struct TimeLimits {
    int statementMs = 0;
    int lockMs = 0;
};
// The defaults, or QUORVALE_DB_TIMEOUT_MS for both when it is set (tests
// choose short ones).
TimeLimits defaultTimeLimits();
TimeLimits timeLimits(const Connection& c);
// Sets a connection's limits, on the server as well; throws DbError.
void setTimeLimits(Connection& c, const TimeLimits& limits);
// How long the client waits for a statement before it cuts the connection:
// a while after the server's own limit, which ends a statement cleanly.
int clientLimitMs(const Connection& c);

// Lifts the time limits of a connection while it lives (the schema upgrade,
// which waits for another desk's and may take long on a large database).
class UnlimitedTime {
public:
    explicit UnlimitedTime(Connection& c);
    ~UnlimitedTime();
    UnlimitedTime(const UnlimitedTime&) = delete;
    UnlimitedTime& operator=(const UnlimitedTime&) = delete;

private:
    Connection& c_;
    TimeLimits before_;
};

// A shorter client-side limit for the statements of a connection while it
// lives (the heartbeat's probe, which must find a stalled session soon).
class ShorterLimit {
public:
    ShorterLimit(Connection& c, int limitMs);
    ~ShorterLimit();
    ShorterLimit(const ShorterLimit&) = delete;
    ShorterLimit& operator=(const ShorterLimit&) = delete;

private:
    Connection& c_;
    int before_;
};

// What both watches hold: the watchdog's token, disarmed at the end, and the
// limit the cut is told with.
class ArmedWatch {
public:
    ArmedWatch(const ArmedWatch&) = delete;
    ArmedWatch& operator=(const ArmedWatch&) = delete;

private:
    friend class StatementWatch;
    friend class StreamWatch;
    ArmedWatch() = default;
    ~ArmedWatch();
    // True when the deadline passed and the connection was cut.
    bool fired() const;
    QString why() const;
    quint64 token_ = 0;
    int limitMs_ = 0;
};

// Bounds one blocking call on a PostgreSQL connection from the client side:
// a server whose process has stopped cannot apply its own statement_timeout,
// so past the deadline the connection's socket is shut and the call returns
// with an error. Does nothing on SQLite or without a limit. The limit is
// the connection's own client limit.
class StatementWatch : private ArmedWatch {
public:
    explicit StatementWatch(const Connection& c);
    using ArmedWatch::fired;
    using ArmedWatch::why;
};

// Watches the rows of one streaming read on a PostgreSQL connection, armed
// once for the statement rather than at every row: the connection is cut
// when one fetch of a row has waited past the client limit (a quarter of it
// later at most), never for the time the caller takes between fetches.
// Does nothing on SQLite or without a limit.
class StreamWatch : private ArmedWatch {
public:
    explicit StreamWatch(const Connection& c);
    // One fetch under the watch; false when it failed, and then *cut says
    // why when the watch ended it.
    template <typename Fetch> bool fetch(Fetch&& call, QString* cut)
    {
        if (!token_)
            return call();
        // Odd while a fetch waits: the watchdog reads it, the fetch pays no lock.
        calls_->fetch_add(1, std::memory_order_relaxed);
        const bool ok = call();
        calls_->fetch_add(1, std::memory_order_relaxed);
        if (!ok && cut && fired())
            *cut = why();
        return ok;
    }

private:
    std::shared_ptr<std::atomic<quint64>> calls_;
};

// Runs one blocking call of a connection under a StatementWatch; false when
// it failed, and then *cut says why when the watch ended it.
bool watched(const Connection& c, const std::function<bool()>& call, QString* cut);

} // namespace qv::db
