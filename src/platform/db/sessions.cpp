#include "platform/db/connection_p.h"
#include "platform/db/heldwrites_p.h"
#include "platform/db/lockwait.h"

#include "core/exceptionlog.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>
#include <utility>

// What the layer keeps of each open connection besides the class's own
// (connection_p.h's Session), and the state of its session it answers for:
// a session given up, found dead or lost to a reconnection, made again with
// what is kept in it.

namespace qv::db {

std::mutex& sessionsMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<const Connection*, Session>& sessions()
{
    static std::unordered_map<const Connection*, Session> s;
    return s;
}

bool lostTransaction(const Connection& c)
{
    return withSession(c, [](Session& s) { return s.lost; });
}

void setLostTransaction(const Connection& c, bool lost)
{
    withSession(c, [lost](Session& s) { s.lost = lost; });
}

QString lostTransactionText()
{
    return QStringLiteral("a conexão com o banco de dados foi refeita durante a transação; nada foi gravado");
}

QString backendStartUs()
{
    return QStringLiteral("CAST(EXTRACT(EPOCH FROM backend_start) * 1000000 AS BIGINT)");
}

QString Backend::where()
{
    return QStringLiteral("pid = :P AND ") + backendStartUs() + QStringLiteral(" = :S");
}

Params Backend::params() const
{
    return { { QStringLiteral(":P"), pid }, { QStringLiteral(":S"), startUs } };
}

Backend backendOf(const Connection& c)
{
    PGconn* pg = pgHandle(c.database());
    return { pg ? PQbackendPID(pg) : 0, withSession(c, [](Session& s) { return s.backendStartUs; }) };
}

void giveUpSession(Connection& c, bool ended, bool outcomeUnknown, const QString& what)
{
    giveUpSession(c, backendOf(c), ended, outcomeUnknown, what);
}

void giveUpSession(Connection& c, const Backend& backend, bool ended, bool outcomeUnknown, const QString& what)
{
    const int socket = withSession(c, [&](Session& s) {
        s.givenUp = true;
        s.cancel.reset();
        s.leftBackend = backend;
        if (outcomeUnknown) {
            s.unsettledBackend = backend;
            s.unsettledWhat = what.isEmpty() ? waitedFor(QString()) : what;
        }
        return std::exchange(s.socket, -1);
    });
    // Shut both ways, not drained: nothing the server or the path does
    // afterwards holds the desk, and the server sees its client gone.
    if (socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
    if (!ended && c.transactionDepth() > 0)
        setLostTransaction(c, true);
}

bool Connection::foundDead() const
{
    if (engine() != Engine::PostgreSQL || running_ > 0 || streaming_ > 0)
        return false;
    // A connection closed here says so (a reconnection that failed tries again: given up).
    PGconn* pg = pgHandle(database());
    if (!pg)
        return false;
    if (PQstatus(pg) == CONNECTION_BAD)
        return true;
    // Between statements nothing is due from the server: what has come is its
    // end of the session (a server stopped, the session terminated), its
    // words first and the connection's end a moment after.
    pollfd socket { PQsocket(pg), POLLIN | POLLRDHUP, 0 };
    return ::poll(&socket, 1, 0) > 0 && socket.revents != 0;
}

bool connectionBroken(const Connection& c)
{
    if (c.engine() != Engine::PostgreSQL)
        return false;
    PGconn* pg = pgHandle(c.database());
    return pg && PQstatus(pg) == CONNECTION_BAD;
}

bool freshSessionIfNeeded(Connection& c)
{
    if (c.transactionDepth() > 0 || c.reopening_)
        return false;
    const bool givenUp = withSession(c, [](Session& s) { return std::exchange(s.givenUp, false); });
    if (!givenUp && !c.foundDead())
        return false;
    QString why;
    if (!c.reconnect(&why)) {
        // Tried again at the next statement.
        withSession(c, [](Session& s) { s.givenUp = true; });
        throw DbError(QStringLiteral("não foi possível reconectar ") + c.dataLink().describe() + QStringLiteral(": ") + why);
    }
    return true;
}

// The server process of the session given up is ended, so that nothing it
// still holds (a COMMIT on its way, a row's lock) outlives it, also where
// the server does not look at its clients while a statement waits. Its id
// alone may be another desk's process by now.
void Connection::endLeftBackend()
{
    const Backend left = withSession(*this, [](Session& s) { return std::exchange(s.leftBackend, Backend()); });
    if (left.pid == 0 || engine() != Engine::PostgreSQL)
        return;
    try {
        scalar(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE ") + Backend::where(), left.params());
    } catch (const DbError& e) {
        // Gone already, or not ours to end: the server ends it when it sees its client gone.
        exceptionlog::append(e.message());
    }
}

void Connection::setUpEverySession(std::function<void(Connection&)> setUp)
{
    setUp(*this);
    kept_.emplace_back(++keptSerial_, std::move(setUp));
}

KeptInSession::KeptInSession(Connection& c, std::function<void(Connection&)> makeAgain)
    : c_(c)
    , id_(++c.keptSerial_)
{
    c_.kept_.emplace_back(id_, std::move(makeAgain));
}

KeptInSession::~KeptInSession()
{
    std::erase_if(c_.kept_, [this](const auto& k) { return k.first == id_; });
}

} // namespace qv::db
