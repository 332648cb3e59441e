#pragma once
// Private to the db library: what the files of Connection, its sessions'
// limits and watches, the statement observer and Query share. Included by
// its own .cpp files only.
#include "platform/db/connection.h"
#include "platform/db/statementobserver.h"
#include "platform/db/timelimits.h"

#include <QSqlError>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace qv::db {

// SQLite's page cache of a connection, in KiB.
constexpr int kPageCacheKb = 16 * 1024;
constexpr int kDefaultLockMs = 15000;

// A failure as the driver tells it, never empty.
QString errorText(const QSqlError& e, const QSqlDatabase& db);

// What the layer keeps of each open connection besides the class's own.
struct Session {
    TimeLimits limits;
    int socket = -1; // PostgreSQL: the connection's socket, for the watchdog
    int shorterMs = -1; // a ShorterLimit's, -1 when none
    bool lost = false; // transactions cut off by a reconnection are still open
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

// The observer of c's statements; null when none watches them.
const StatementObserver* observerOf(const Connection& c);
// The values a statement was run with, by the names it holds; quoted texts
// are skipped, and "::" (a PostgreSQL cast) names nothing.
Params boundParams(const QString& sql, const std::function<QVariant(const QString&)>& valueOf);

} // namespace qv::db
