#pragma once
// Private to the db library: what the files of Connection, its sessions'
// limits and watches, the statement observer and Query share. Included by
// its own .cpp files only, and by its tests where they stand in for the
// server (a process id given again).
#include "platform/db/connection.h"
#include "platform/db/statementobserver.h"
#include "platform/db/timelimits.h"

#include <QSqlError>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

struct pg_cancel;

namespace qv::db {

// SQLite's page cache of a connection, in KiB.
constexpr int kPageCacheKb = 16 * 1024;
constexpr int kDefaultLockMs = 15000;

// A failure as the driver tells it, never empty.
QString errorText(const QSqlError& e, const QSqlDatabase& db);

// A server process of PostgreSQL as the desk knows it: its id, which the
// server gives again once it has gone, and its start, which tells it from
// the process that takes its id then.
struct Backend {
    int pid = 0;
    qint64 startUs = 0; // backendStartUs()'s
    // The condition on pg_stat_activity that holds for this process alone, and its values.
    static QString where();
    Params params() const;
    bool operator==(const Backend&) const = default;
};
// The start of a row of pg_stat_activity in microseconds: one expression
// wherever a start is read or compared, so that rounding never tells a
// process from itself.
QString backendStartUs();

// What the layer keeps of each open connection besides the class's own.
struct Session {
    TimeLimits limits;
    int socket = -1; // PostgreSQL: the connection's socket, for the watchdog
    int shorterMs = -1; // a ShorterLimit's, -1 when none
    bool lost = false; // transactions cut off by a reconnection are still open
    bool givenUp = false; // closed at a cancel never taken: made again before its next statement
    qint64 backendStartUs = 0; // PostgreSQL: the start of the session's server process, 0 until read
    // The server process of a session given up, ended from the next session;
    // and, while its COMMIT may still go through, what its wait named.
    Backend leftBackend;
    Backend unsettledBackend;
    QString unsettledWhat;
    // The postings' keys (posting.cpp): whether this session's database has
    // their table (-1: not known since this connection changed it), the last
    // key this connection wrote, and the key of its posting told as not known
    // to be kept, with what is told when it is found kept, until looked up.
    int keysTable = -1;
    qint64 lastKey = 0;
    qint64 unknownKey = 0;
    QString keptText, keptDetail;
    // What stops its statement from another thread: SQLite's handle, libpq's cancel.
    sqlite3* sqlite = nullptr;
    std::shared_ptr<pg_cancel> cancel;
};

std::mutex& sessionsMutex();
std::unordered_map<const Connection*, Session>& sessions();
template <typename F> auto withSession(const Connection& c, F&& f)
{
    std::lock_guard lock(sessionsMutex());
    return f(sessions()[&c]);
}
// How long the client waits for a statement of the session before it cuts the connection.
int clientLimitOf(const Session& s);

// Asks the server to give up the statement under way, on a thread of its
// own: a server slow to take a connection holds nobody while it asks, and
// whoever stops waiting for it may go (the thread keeps what it uses). Ready
// once the server has taken the request; until then it may stop the
// session's next statement instead, if the one it was meant for has ended.
std::future<void> cancelAtServer(std::shared_ptr<pg_cancel> cancel);
// Closes c's session outright, as when the server could not be told of a
// cancel or nothing comes back from it: a transaction it had open (unless
// ended, its COMMIT through) is lost, and the connection gets a session
// again before its next statement, which ends the old one at the server.
// With outcomeUnknown its COMMIT may still go through there: what, the
// wait's words, names the wait for it to end (settleGivenUp).
void giveUpSession(Connection& c, bool ended, bool outcomeUnknown = false, const QString& what = QString());
// The same for the session of that server process, once the connection can
// no longer tell it (broken, or cut at its limit).
void giveUpSession(Connection& c, const Backend& backend, bool ended, bool outcomeUnknown, const QString& what);
// The server process of c's session (PostgreSQL; pid 0 when none).
Backend backendOf(const Connection& c);
// Makes the session again, once, when no transaction of c is open (nothing
// of the next statement is at the server yet) and it was given up, or is
// found dead, its server having ended it or a statement having met its end;
// true when it did. What is kept in the session comes with it
// (KeptInSession). Throws DbError when the server cannot be reached.
bool freshSessionIfNeeded(Connection& c);
// Whether c's connection to its server has broken (PostgreSQL).
bool connectionBroken(const Connection& c);
// PostgreSQL: the read that tells whether the database has the postings'
// keys' table (one boolean), made with every session's settings.
QString postingKeysProbe();
// Whether a statement that changes the schema touches that table.
bool touchesPostingKeys(const QString& sql);
// Ends the thread of a connection's helper (its m, cv, stop, running and
// thread: the ping's, the lock probe's), or leaves it to end on its own
// while a server that does not answer holds it.
template <typename Helper> void endHelper(Helper& h)
{
    std::unique_lock lock(h.m);
    h.stop = true;
    h.cv.notify_all();
    const bool stuck = h.running;
    lock.unlock();
    if (stuck)
        h.thread.detach();
    else
        h.thread.join();
}
// endHelper for the lock probe, whose type is lockwatch.cpp's own.
void endLockProbe(const std::shared_ptr<LockProbe>& probe);

// A call that waits on the engine, on c: while it runs, a run's box may
// breathe (repaint, take "Cancela"), and a statement begun on c meanwhile
// (from whatever acted in that breath) is refused at once with DbError, so
// that none runs inside another.
class Running {
public:
    explicit Running(Connection& c);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    // "outro comando em andamento nesta conexão", as the refusal says.
    static QString refusal();

private:
    Connection& c_;
};

// The observer of c's statements; null when none watches them.
const StatementObserver* observerOf(const Connection& c);
// The values a statement was run with, by the names it holds; quoted texts
// are skipped, and "::" (a PostgreSQL cast) names nothing.
Params boundParams(const QString& sql, const std::function<QVariant(const QString&)>& valueOf);

} // namespace qv::db
