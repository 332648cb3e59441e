#include "platform/db/connection.h"
#include "platform/db/filecheck.h"
#include "platform/db/heldwrites_p.h"
#include "platform/db/lockwait.h"
#include "platform/db/schema.h"
#include "platform/db/sqlitefile.h"
#include "platform/db/statementobserver.h"

#include "platform/db/timelimits.h"

#include "core/exceptionlog.h"
#include "core/routines.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <libpq-fe.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <map>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/socket.h>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv::db {
namespace {

QAtomicInt g_serial;

constexpr int kDefaultStatementMs = 5 * 60 * 1000;
// SQLite's page cache of a connection, in KiB.
constexpr int kPageCacheKb = 16 * 1024;
constexpr int kDefaultLockMs = 15000;
// The server's own limit is given this long to end a statement cleanly before
// the client cuts the connection.
constexpr int kClientGraceMs = 2000;

QString errorText(const QSqlError& e, const QSqlDatabase& db)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    if (!e.driverText().isEmpty() && !t.contains(e.driverText()))
        t = e.driverText() + QStringLiteral(": ") + t;
    // Qt refuses a statement on a closed connection without saying why.
    if (t.isEmpty())
        t = db.isOpen() ? QStringLiteral("erro desconhecido do banco de dados")
                        : QStringLiteral("conexão com o banco de dados fechada");
    return t;
}

QString notAnswered(int limitMs)
{
    return QStringLiteral("o banco de dados não respondeu em %1 s; conexão encerrada").arg((limitMs + 999) / 1000);
}

// Cuts the sockets of statements that have run past their deadline. One
// thread for the process, alive until it ends.
class Watchdog {
public:
    static Watchdog& instance()
    {
        static Watchdog* w = new Watchdog; // never destroyed: its thread runs to the end
        return *w;
    }
    quint64 arm(int fd, int ms) { return arm(fd, ms, nullptr); }
    // A streaming read: calls is odd while one of its fetches waits, and
    // only a fetch that has waited the whole limit is cut. Looked at every
    // quarter of the limit.
    quint64 arm(int fd, int ms, std::shared_ptr<const std::atomic<quint64>> calls)
    {
        std::lock_guard lock(m_);
        const quint64 token = ++serial_;
        const auto now = std::chrono::steady_clock::now();
        const std::chrono::milliseconds limit(ms);
        Entry e { fd, now + limit, false, limit, std::move(calls), 0, now };
        if (e.calls) {
            e.seen = e.calls->load(std::memory_order_relaxed);
            e.deadline = now + look(limit);
        }
        const auto deadline = e.deadline;
        armed_.emplace(token, std::move(e));
        // The thread is woken only when it would otherwise sleep past the new deadline.
        if (deadline < wakeAt_)
            cv_.notify_all();
        return token;
    }
    void disarm(quint64 token)
    {
        std::lock_guard lock(m_);
        armed_.erase(token);
    }
    bool fired(quint64 token)
    {
        std::lock_guard lock(m_);
        const auto it = armed_.find(token);
        return it != armed_.end() && it->second.fired;
    }

private:
    struct Entry {
        int fd;
        std::chrono::steady_clock::time_point deadline;
        bool fired;
        std::chrono::milliseconds limit;
        std::shared_ptr<const std::atomic<quint64>> calls; // a streaming read's, or none
        quint64 seen; // calls when last looked at
        std::chrono::steady_clock::time_point since; // when seen was first seen
    };
    static std::chrono::milliseconds look(std::chrono::milliseconds limit)
    {
        return std::max(limit / 4, std::chrono::milliseconds(1));
    }
    // Whether a streaming read's fetch has waited its whole limit; otherwise
    // its next look is set.
    static bool stalled(Entry& e, std::chrono::steady_clock::time_point now)
    {
        const quint64 calls = e.calls->load(std::memory_order_relaxed);
        if (calls % 2 == 0 || calls != e.seen) {
            // Between fetches, or another fetch since the last look.
            e.seen = calls;
            e.since = now;
        } else if (now - e.since >= e.limit) {
            return true;
        }
        e.deadline = std::min(now + look(e.limit), e.since + e.limit);
        return false;
    }
    Watchdog()
    {
        std::thread([this] { run(); }).detach();
    }
    void run()
    {
        std::unique_lock lock(m_);
        for (;;) {
            std::optional<std::chrono::steady_clock::time_point> next;
            const auto now = std::chrono::steady_clock::now();
            for (auto& [token, e] : armed_) {
                if (e.fired)
                    continue;
                if (e.deadline <= now && (!e.calls || stalled(e, now))) {
                    // The blocked call sees the connection end and returns.
                    ::shutdown(e.fd, SHUT_RDWR);
                    e.fired = true;
                } else if (!next || e.deadline < *next) {
                    next = e.deadline;
                }
            }
            wakeAt_ = next ? *next : std::chrono::steady_clock::time_point::max();
            if (next)
                cv_.wait_until(lock, *next);
            else
                cv_.wait(lock);
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::map<quint64, Entry> armed_;
    quint64 serial_ = 0;
    std::chrono::steady_clock::time_point wakeAt_ = std::chrono::steady_clock::time_point::max();
};

// Upper case for every letter, accented ones included, so that searches by
// name ignore case on SQLite as they do on PostgreSQL.
QString upperOf(const QString& t)
{
    return t.toUpper();
}
// Upper case without accents, as the name searches compare names.
QString plainOf(const QString& t)
{
    return plainKey(t);
}

// A text function of SQL over one of those; NULL stays NULL.
template <QString (*transform)(const QString&)> void sqliteText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    const QString result = transform(QString::fromUtf16(text, bytes / 2));
    sqlite3_result_text16(ctx, result.utf16(), int(result.size() * 2), SQLITE_TRANSIENT);
}

QString driverFor(Engine engine)
{
    return engine == Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

// What the layer keeps of each open connection besides the class's own.
struct Session {
    TimeLimits limits;
    int socket = -1; // PostgreSQL: the connection's socket, for the watchdog
    int shorterMs = -1; // a ShorterLimit's, -1 when none
    bool lost = false; // transactions cut off by a reconnection are still open
};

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
template <typename F> auto withSession(const Connection& c, F&& f)
{
    std::lock_guard lock(sessionsMutex());
    return f(sessions()[&c]);
}

} // namespace

// The thread and connection of Connection::ping, shared with that thread: a
// round trip the server never answers keeps only them waiting.
struct Prober {
    explicit Prober(const DataLink& l)
        : link(l)
    {
    }
    DataLink link;
    std::mutex m;
    std::condition_variable cv;
    bool wanted = false;
    bool running = false;
    bool stop = false;
    bool answered = false;
    bool opening = false; // setting up its connection: no answer is due yet
    quint64 done = 0;
    std::thread thread;

    static void run(const std::shared_ptr<Prober>& p)
    {
        std::unique_ptr<Connection> c;
        for (;;) {
            {
                std::unique_lock lock(p->m);
                p->cv.wait(lock, [&] { return p->stop || p->wanted; });
                if (p->stop)
                    break;
                p->wanted = false;
                p->running = true;
            }
            bool ok = false;
            try {
                if (!c) {
                    {
                        std::lock_guard lock(p->m);
                        p->opening = true;
                    }
                    struct Opened {
                        Prober& p;
                        ~Opened()
                        {
                            std::lock_guard lock(p.m);
                            p.opening = false;
                        }
                    } opened { *p };
                    c = Connection::open(p->link, QStringLiteral("probe"));
                }
                // Reads the file's first page on SQLite; a round trip to the server on PostgreSQL.
                ok = c->scalar(c->engine() == Engine::SQLite ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master")
                                                             : QStringLiteral("SELECT 1"))
                         .isValid();
            } catch (const DbError&) {
            }
            if (!ok)
                c.reset();
            std::lock_guard lock(p->m);
            p->running = false;
            p->answered = ok;
            ++p->done;
            p->cv.notify_all();
        }
        c.reset();
    }
};

PGconn* pgHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // The driver names the type by libpq's struct (pg_conn*), or by its typedef.
    if (handle.isValid() && (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0))
        return *static_cast<PGconn* const*>(handle.data());
    return nullptr;
}

sqlite3* sqliteHandle(Connection& c)
{
    if (c.engine() != Engine::SQLite)
        return nullptr;
    const QVariant handle = c.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

void reserveFirstListsMemory()
{
#if defined(__GLIBC__)
    static bool reserved = false;
    if (reserved)
        return;
    reserved = true;
    // A cache and a half, kept once freed: the allocator keeps up to twice
    // that free before giving any back, and serves blocks under 32 MB from
    // it (the ceiling its own threshold reaches as large blocks come and go).
    constexpr std::size_t kReserve = std::size_t(kPageCacheKb) * 1024 * 3 / 2;
    mallopt(M_TRIM_THRESHOLD, int(2 * kReserve));
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // In pieces the size of a cached page: one block, touched and freed, did
    // not spare the first opening its fresh pages.
    constexpr std::size_t kPiece = 4200;
    // Called through a volatile pointer: the compiler may not drop a write to memory freed unread.
    static void* (*volatile const touch)(void*, int, std::size_t) = std::memset;
    std::vector<void*> pieces(kReserve / kPiece);
    for (void*& p : pieces) {
        p = std::malloc(kPiece);
        if (p)
            touch(p, 0, kPiece);
    }
    for (void* p : pieces)
        std::free(p);
#endif
}

void giveBackMemory(Connection& c)
{
    if (sqlite3* h = sqliteHandle(c))
        sqlite3_db_release_memory(h);
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

QStringList openReads(Connection& c)
{
    QStringList open;
    sqlite3* h = sqliteHandle(c);
    if (!h)
        return open;
    for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
        if (sqlite3_stmt_busy(s))
            open << QString::fromUtf8(sqlite3_sql(s));
    return open;
}

void addTextFunctions(sqlite3* handle)
{
    if (!handle)
        return;
    // Older databases had indexes made of QV_PLAIN until their start-up
    // turned them into stored key columns.
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(handle, "QV_UPPER", 1, flags, nullptr, sqliteText<upperOf>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "QV_PLAIN", 1, flags, nullptr, sqliteText<plainOf>, nullptr, nullptr, nullptr);
}

Connection::Connection(const DataLink& link, const QString& name)
    : link_(link)
    , name_(name)
    , dialect_(link.engine)
    , held_(std::make_unique<HeldWrites>(*this))
{
    withSession(*this, [](Session& s) { s.limits = defaultTimeLimits(); });
}

std::unique_ptr<Connection> Connection::open(const DataLink& link, const QString& purpose, CreateIfMissing create)
{
    const QString cannot = QStringLiteral("não foi possível abrir ") + link.describe() + QStringLiteral(": ");
    if (link.engine == Engine::SQLite && create == CreateIfMissing::No && !QFileInfo::exists(link.file))
        throw DbError(cannot + QStringLiteral("arquivo inexistente"));
    const QString name = QStringLiteral("qv_%1_%2").arg(purpose).arg(g_serial.fetchAndAddRelaxed(1));
    std::unique_ptr<Connection> c(new Connection(link, name));
    QSqlDatabase db = QSqlDatabase::addDatabase(driverFor(link.engine), name);
    if (link.engine == Engine::SQLite) {
        db.setDatabaseName(link.file);
        // Another workstation may hold the write lock for a moment.
        db.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeLimits(*c).lockMs > 0 ? timeLimits(*c).lockMs : kDefaultLockMs));
    } else {
        db.setHostName(link.host);
        db.setPort(link.port);
        db.setDatabaseName(link.database);
        db.setUserName(link.user);
        db.setPassword(link.password);
        // A network that drops without a word is noticed: idle connections are
        // probed, and data the server does not acknowledge ends the connection.
        // The purpose names the session on the server (pg_stat_activity).
        QString application = QStringLiteral("quorvale_");
        for (const QChar ch : purpose)
            if (ch.isLetterOrNumber() && ch.unicode() < 128)
                application += ch;
        db.setConnectOptions(QStringLiteral("connect_timeout=10;keepalives=1;keepalives_idle=30;keepalives_interval=10;"
                                            "keepalives_count=3;tcp_user_timeout=30000;application_name=")
            + application);
    }
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open())
        throw DbError(cannot + errorText(db.lastError(), db));
    try {
        c->configure();
    } catch (const DbError& e) {
        throw DbError(cannot + e.message(), e.sql());
    }
    return c;
}

void Connection::configure()
{
    configured_ = false;
    writesRefused_ = false;
    QSqlDatabase db = database();
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (engine() == Engine::SQLite) {
        // WAL lets readers go on while one workstation writes; FULL makes a
        // committed receipt survive a power cut.
        // Switching a new file to WAL needs it alone for an instant, and SQLite
        // refuses at once, without its busy wait, while another desk does the same.
        for (int attempt = 1;; ++attempt) {
            try {
                exec(QStringLiteral("PRAGMA journal_mode = WAL"));
                break;
            } catch (const DbError& e) {
                // Only another desk's hold is waited for; a folder that cannot
                // be written to is told at once.
                const bool held = e.message().contains(QStringLiteral("locked"), Qt::CaseInsensitive)
                    || e.message().contains(QStringLiteral("busy"), Qt::CaseInsensitive);
                if (!held || attempt == 150)
                    throw;
                QThread::msleep(100);
            }
        }
        exec(QStringLiteral("PRAGMA synchronous = FULL"));
        // Pages kept in memory between statements: SQLite's 2 MB are a small
        // part of a large academy's lists and totals. 16 MB read the debtors
        // and an account's statement from disk as seldom as 32 MB did, and
        // leave the desk under its memory target.
        exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kPageCacheKb));
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            addTextFunctions(*static_cast<sqlite3* const*>(handle.data()));
    } else {
        int socket = -1;
        PGconn* pg = pgHandle(db);
        if (pg)
            socket = PQsocket(pg);
        withSession(*this, [socket](Session& s) { s.socket = socket; });
        exec(QStringLiteral("SET datestyle TO ISO, DMY"));
        exec(QStringLiteral("SET client_min_messages TO warning"));
        // Compiling a report's statements took longer than running them
        // (0.4 to 0.7 s of a month range's defaulters); servers before 11
        // have no such compiler.
        if (pg && PQserverVersion(pg) >= 110000)
            exec(QStringLiteral("SET jit = off"));
    }
    setTimeLimits(*this, timeLimits(*this));
    configured_ = true;
    if (anyDamage())
        refuseWritesWhenDamaged();
}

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

namespace {

int clientLimitOf(const Session& s)
{
    if (s.shorterMs >= 0)
        return s.shorterMs;
    return s.limits.statementMs > 0 ? s.limits.statementMs + kClientGraceMs : 0;
}

} // namespace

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

namespace {

// The socket and client limit a watch of c arms the watchdog with; none on
// SQLite or without a limit.
std::optional<std::pair<int, int>> watchedSocket(const Connection& c)
{
    if (c.engine() != Engine::PostgreSQL)
        return std::nullopt;
    const auto [socket, limitMs] = withSession(c, [](Session& s) { return std::pair(s.socket, clientLimitOf(s)); });
    if (socket < 0 || limitMs <= 0)
        return std::nullopt;
    return std::pair(socket, limitMs);
}

} // namespace

StatementWatch::StatementWatch(const Connection& c)
{
    if (const auto watched = watchedSocket(c)) {
        limitMs_ = watched->second;
        token_ = Watchdog::instance().arm(watched->first, limitMs_);
    }
}

StatementWatch::~StatementWatch()
{
    if (token_)
        Watchdog::instance().disarm(token_);
}

bool StatementWatch::fired() const
{
    return token_ && Watchdog::instance().fired(token_);
}

QString StatementWatch::why() const
{
    return notAnswered(limitMs_);
}

StreamWatch::StreamWatch(const Connection& c)
{
    if (const auto watched = watchedSocket(c)) {
        limitMs_ = watched->second;
        calls_ = std::make_shared<std::atomic<quint64>>(0);
        token_ = Watchdog::instance().arm(watched->first, limitMs_, calls_);
    }
}

StreamWatch::~StreamWatch()
{
    if (token_)
        Watchdog::instance().disarm(token_);
}

bool StreamWatch::fired() const
{
    return token_ && Watchdog::instance().fired(token_);
}

QString StreamWatch::why() const
{
    return notAnswered(limitMs_);
}

bool watched(const Connection& c, const std::function<bool()>& call, QString* cut)
{
    StatementWatch watch(c);
    if (call())
        return true;
    if (watch.fired() && cut)
        *cut = watch.why();
    return false;
}

Connection::~Connection()
{
    if (prober_) {
        std::unique_lock lock(prober_->m);
        prober_->stop = true;
        prober_->cv.notify_all();
        const bool stuck = prober_->running;
        lock.unlock();
        // A round trip the server never answers is left to end on its own.
        if (stuck)
            prober_->thread.detach();
        else
            prober_->thread.join();
    }
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) {
            if (txDepth_ > 0)
                QSqlQuery(QStringLiteral("ROLLBACK"), db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name_);
    std::lock_guard lock(sessionsMutex());
    sessions().erase(this);
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(name_, false);
}

bool Connection::ping(int deadlineMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    if (!prober_) {
        prober_ = std::make_shared<Prober>(link_);
        prober_->thread = std::thread(&Prober::run, prober_);
    }
    Prober& p = *prober_;
    std::unique_lock lock(p.m);
    if (!p.running)
        p.wanted = true;
    p.cv.notify_all();
    const quint64 awaited = p.done + 1;
    if (!p.cv.wait_until(lock, deadline, [&] { return p.done >= awaited; }))
        // Opening its own connection on a slow link is no sign of a server
        // gone: the deadline counts once it is open (a refused or timed-out
        // opening answers false).
        return p.opening;
    return p.answered;
}

QString Connection::quickCheck()
{
    if (engine() != Engine::SQLite)
        return QString();
    QStringList problems;
    try {
        Query q(*this, QStringLiteral("PRAGMA quick_check"));
        q.exec();
        while (q.next())
            problems << q.value(0).toString();
    } catch (const DbError& e) {
        problems << e.message();
    }
    if (problems == QStringList { QStringLiteral("ok") })
        return QString();
    return problems.join(u'\n');
}

bool Connection::hasColumn(const QString& table, const QString& column)
{
    const QString key = table.toLower();
    auto it = columns_.constFind(key);
    if (it == columns_.constEnd())
        it = columns_.insert(key, dialect_.columnNames(*this, table));
    return it->contains(column.toLower());
}

void Connection::refuseWritesWhenDamaged()
{
    if (engine() != Engine::SQLite || damageOf(link_.file).isEmpty())
        return;
    // SQLite itself then refuses every change to the file on this session.
    QSqlQuery q(database());
    writesRefused_ = q.exec(QStringLiteral("PRAGMA query_only = 1"));
}

bool Connection::reconnect(QString* error)
{
    columns_.clear();
    // What is held belongs to the old session's transaction: sent on the new
    // one it would be kept on its own.
    held_->forget();
    QSqlDatabase db = database();
    db.close();
    withSession(*this, [](Session& s) { s.socket = -1; });
    if (!db.open()) {
        if (error)
            *error = errorText(db.lastError(), db);
        return false;
    }
    try {
        // Setting the new session up is no statement of the old transactions.
        setLostTransaction(*this, false);
        configure();
    } catch (const DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    // Open transactions went with the old session; they still have to end
    // in the code, and until they have, nothing runs (see lostTransaction).
    if (txDepth_ > 0)
        setLostTransaction(*this, true);
    return true;
}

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

int Connection::exec(const QString& sql, const Params& params)
{
    Query q(*this, sql);
    q.bind(params).exec();
    return q.rowsAffected();
}

QVariant Connection::scalar(const QString& sql, const Params& params)
{
    Query q(*this, sql);
    q.bind(params);
    return q.first() ? q.value(0) : QVariant();
}

void probeTable(Connection& c, const QString& table)
{
    Query q(c, QStringLiteral("SELECT * FROM %1").arg(table) + c.dialect().limit(1));
    q.exec();
}

bool tablesFound(Connection& c, const QStringList& tables)
{
    if (tables.isEmpty())
        return true;
    // The names as a statement's FROM would take them: a table or a view, a
    // scratch table of this session first, an unquoted name in any case.
    QStringList markers, lowered;
    Params params;
    QSet<QString> wanted;
    for (const QString& t : tables) {
        markers << QStringLiteral(":T%1").arg(markers.size());
        lowered << QStringLiteral("lower(%1)").arg(markers.last());
        params.append({ markers.last(), t });
        wanted.insert(t.toLower());
    }
    if (c.engine() == Engine::PostgreSQL) {
        // to_regclass resolves a name through the search path without opening
        // the table: a fresh session reads no table's columns, indexes or
        // triggers to say that it is there. An index or a sequence of the
        // name is no table to read rows from.
        const QString sql
            = QStringLiteral("SELECT COUNT(*) FROM (VALUES (%1)) AS t(n) WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class r "
                             "WHERE r.oid = to_regclass(t.n) AND r.relkind IN ('r', 'p', 'v', 'm', 'f'))")
                  .arg(markers.join(QStringLiteral("), (")));
        return c.scalar(sql, params).toLongLong() == 0;
    }
    const QString sql = QStringLiteral(
        "SELECT COUNT(DISTINCT lower(name)) FROM (SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
        "UNION ALL SELECT name FROM sqlite_temp_master WHERE type IN ('table', 'view')) WHERE lower(name) IN (%1)")
                            .arg(lowered.join(QStringLiteral(", ")));
    return c.scalar(sql, params).toLongLong() == wanted.size();
}

// ---------------------------------------------------------------------------

QVariant toDatabaseValue(const QVariant& v)
{
    if (!v.isValid())
        return v;
    switch (v.typeId()) {
    case QMetaType::QString:
        if (v.toString().isNull())
            return QVariant(QMetaType::fromType<QString>());
        return v;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(QMetaType::fromType<QString>());
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return QVariant(QMetaType::fromType<QString>());
        // A cash day is kept as midnight of the day: store it exactly as a date
        // is stored, so that either kind of value finds it.
        if (dt.time() == QTime(0, 0))
            return QVariant(dt.date().toString(QStringLiteral("yyyy-MM-dd")));
        return QVariant(dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        if (v.typeId() == qMetaTypeId<qv::Money>())
            return v.value<qv::Money>().toVariant();
        return v;
    }
}

namespace {

// The number written by count digits from position from; -1 when one is no digit.
int digitsAt(const QString& s, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t ch = s.at(i).unicode();
        if (ch < u'0' || ch > u'9')
            return -1;
        n = n * 10 + (ch - u'0');
    }
    return n;
}

} // namespace

QDate isoDate(const QString& text)
{
    // Stored dates are read by the thousand in listings: the common shape is
    // taken apart by hand, the format parser costing some 20,000 instructions.
    const QString s = text.left(10);
    if (s.size() == 10 && s.at(4) == u'-' && s.at(7) == u'-') {
        const int year = digitsAt(s, 0, 4), month = digitsAt(s, 5, 2), day = digitsAt(s, 8, 2);
        if (year > 0 && month >= 0 && day >= 0)
            return QDate(year, month, day);
    }
    return QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
}

QDate dateFromDatabase(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QDate();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return isoDate(v.toString());
}

namespace {

// The common stored shape "yyyy-MM-dd hh:mm:ss", taken apart by hand as dates
// are: a day's access list reads thousands of them. Nothing for another shape.
std::optional<std::pair<QDate, QTime>> storedDateTime(const QString& s)
{
    if (s.size() != 19 || s.at(13) != u':' || s.at(16) != u':')
        return std::nullopt;
    const QDate date = isoDate(s);
    const int hour = digitsAt(s, 11, 2), minute = digitsAt(s, 14, 2), second = digitsAt(s, 17, 2);
    if (!date.isValid() || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return std::pair { date, QTime(hour, minute, second) };
}

} // namespace

QDateTime dateTimeFromDatabase(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    QString s = v.toString().left(19);
    if (s.size() == 10)
        return isoDate(s).startOfDay();
    if (const auto parts = storedDateTime(s))
        return QDateTime(parts->first, parts->second);
    if (s.size() > 10)
        s[10] = u' ';
    return QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QTime timeFromDatabase(const QVariant& v)
{
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        // "hh:mm:ss" alone, as timeOfDayRead selects it.
        if (s.size() == 8 && s.at(2) == u':' && s.at(5) == u':') {
            const int hour = digitsAt(s, 0, 2), minute = digitsAt(s, 3, 2), second = digitsAt(s, 6, 2);
            return QTime::isValid(hour, minute, second) ? QTime(hour, minute, second) : QTime();
        }
        if (const auto parts = storedDateTime(s.left(19)))
            return parts->second;
    }
    return dateTimeFromDatabase(v).time();
}

// ---------------------------------------------------------------------------

namespace {

// Placeholders are found as Qt's drivers find them: a name of ASCII letters,
// digits and '_' after a ':' that follows no ':'.
bool nameChar(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

void appendQuoted(QString& out, QStringView text)
{
    // An escape string reads the same whatever standard_conforming_strings
    // says: only the quote and the backslash need doubling.
    out += QLatin1StringView("E'");
    for (const QChar ch : text) {
        if (ch == u'\'' || ch == u'\\')
            out += ch;
        out += ch;
    }
    out += u'\'';
}

void appendLiteral(QString& out, const QVariant& v, const QString& sql)
{
    // A null text or byte array is NULL, as SQLite's driver binds it.
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QByteArray && v.toByteArray().isNull())
        || (v.typeId() == QMetaType::QString && v.toString().isNull())) {
        out += QLatin1StringView("NULL");
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        out += v.toBool() ? QLatin1StringView("'1'") : QLatin1StringView("'0'");
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Quoted, so that the place decides its type as it does for a
        // parameter: a number for a number, a text for a text column.
        out += u'\'' + v.toString() + u'\'';
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            out += QLatin1StringView("'NaN'");
        else if (std::isinf(d))
            out += d > 0 ? QLatin1StringView("'Infinity'") : QLatin1StringView("'-Infinity'");
        else
            out += u'\'' + QString::number(d, 'g', QLocale::FloatingPointShortest) + u'\'';
        return;
    }
    case QMetaType::QByteArray:
        out += QLatin1StringView("E'\\\\x") + QString::fromLatin1(v.toByteArray().toHex()) + u'\'';
        return;
    case QMetaType::QTime:
        out += u'\'' + v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")) + u'\'';
        return;
    default: {
        const QString text = v.toString();
        if (text.contains(QChar(0)))
            throw DbError(QStringLiteral("texto com caractere nulo não pode ser gravado"), sql);
        appendQuoted(out, text);
        return;
    }
    }
}

} // namespace

QString withValues(const QString& sql, const QHash<QString, QVariant>& values)
{
    QString out;
    out.reserve(sql.size() + 16 * values.size());
    const qsizetype n = sql.size();
    QChar quote;
    for (qsizetype i = 0; i < n;) {
        const QChar ch = sql.at(i);
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            out += ch;
            ++i;
            continue;
        }
        if (ch == u':' && (i == 0 || sql.at(i - 1) != u':') && i + 1 < n && nameChar(sql.at(i + 1))) {
            qsizetype end = i + 2;
            while (end < n && nameChar(sql.at(end)))
                ++end;
            appendLiteral(out, values.value(sql.mid(i, end - i)), sql);
            i = end;
            continue;
        }
        if (ch == u'\'' || ch == u'"' || ch == u'`')
            quote = ch;
        out += ch;
        ++i;
    }
    return out;
}

// ---------------------------------------------------------------------------

namespace {

const Connection* observedConnection = nullptr;
StatementObserver& statementObserver()
{
    static StatementObserver observer;
    return observer;
}

// The values a statement was run with, by the names it holds; quoted texts
// are skipped, and "::" (a PostgreSQL cast) names nothing.
Params boundParams(const QString& sql, const std::function<QVariant(const QString&)>& valueOf)
{
    Params params;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == u'\'' || ch == u'"') {
            quote = ch;
            continue;
        }
        if (ch != u':' || i + 1 >= sql.size() || sql.at(i + 1) == u':' || (i > 0 && sql.at(i - 1) == u':'))
            continue;
        qsizetype end = i + 1;
        while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == u'_'))
            ++end;
        if (end == i + 1)
            continue;
        const QString name = sql.mid(i, end - i);
        if (std::none_of(params.cbegin(), params.cend(), [&name](const Param& p) { return p.name == name; }))
            params.append({ name, valueOf(name) });
        i = end - 1;
    }
    return params;
}

} // namespace

void setStatementObserver(const Connection& c, StatementObserver observer)
{
    statementObserver() = std::move(observer);
    observedConnection = statementObserver() ? &c : nullptr;
}

void observeStatement(const Connection& c, const QString& sql)
{
    if (observedConnection == &c)
        statementObserver()(sql, {});
}

Query::Query(Connection& connection, const QString& sql)
    : c_(connection)
    , sql_(sql)
    , q_(connection.database())
{
    // No caller walks back, and otherwise SQLite's driver sets aside room for
    // 128 rows of every column at each run. On PostgreSQL forward-only means
    // rows fetched one by one from the server: only a streaming query asks it.
    if (connection.engine() == Engine::SQLite)
        q_.setForwardOnly(true);
}

Query& Query::bind(const QString& name, const QVariant& value)
{
    const QString key = name.startsWith(u':') ? name : u':' + name;
    if (c_.engine() == Engine::PostgreSQL) {
        values_.insert(key, toDatabaseValue(value));
        bound_ = true;
        return *this;
    }
    // Statements are prepared only when they carry parameters.
    if (!prepared_) {
        QString cut;
        if (!watched(
                c_, [this] { return q_.prepare(sql_); }, &cut))
            throw DbError(cut.isEmpty() ? errorText(q_.lastError(), c_.database()) : cut, sql_);
        prepared_ = true;
    }
    q_.bindValue(key, toDatabaseValue(value));
    return *this;
}

Query& Query::bind(const Params& params)
{
    for (const Param& p : params)
        bind(p.name, p.value);
    return *this;
}

Query& Query::setStreaming(bool on)
{
    streaming_ = on;
    if (c_.engine() != Engine::SQLite)
        q_.setForwardOnly(on);
    return *this;
}

namespace {

// A statement that changes the schema: ALTER, CREATE or DROP first.
bool changesSchema(const QString& sql)
{
    const QStringView s = QStringView(sql).trimmed();
    for (const QLatin1StringView word : { QLatin1StringView("ALTER "), QLatin1StringView("CREATE "), QLatin1StringView("DROP ") })
        if (s.startsWith(word, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

void Query::runOrHold(const QString& step, const QString& stepText, bool mustChange)
{
    HeldWrites& held = HeldWrites::of(c_);
    if (!held.holding()) {
        exec();
        if (mustChange && rowsAffected() == 0)
            throw DbError(QStringLiteral("nenhuma linha alterada"), sql_);
        return;
    }
    if (lostTransaction(c_))
        throw DbError(lostTransactionText(), sql_);
    if (observedConnection == &c_)
        statementObserver()(
            sql_, bound_ ? boundParams(sql_, [this](const QString& name) { return values_.value(name); }) : Params {});
    held.add(bound_ ? withValues(sql_, values_) : sql_, step, stepText, mustChange);
}

namespace {

// The type Qt's PostgreSQL driver gives a column of the server's type.
QMetaType typeOfColumn(Oid oid)
{
    switch (oid) {
    case 16: // bool
        return QMetaType(QMetaType::Bool);
    case 20: // int8
        return QMetaType(QMetaType::LongLong);
    case 21: // int2
    case 23: // int4
    case 24: // regproc
    case 26: // oid
    case 28: // xid
    case 29: // cid
        return QMetaType(QMetaType::Int);
    case 700: // float4
    case 701: // float8
    case 1700: // numeric
        return QMetaType(QMetaType::Double);
    case 1082: // date
        return QMetaType(QMetaType::QDate);
    case 1083: // time
    case 1266: // timetz
        return QMetaType(QMetaType::QTime);
    case 1114: // timestamp
    case 1184: // timestamptz
        return QMetaType(QMetaType::QDateTime);
    case 17: // bytea
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

QSqlRecord recordOf(const PGresult* r)
{
    QSqlRecord record;
    for (int i = 0; i < PQnfields(r); ++i)
        record.append(QSqlField(QString::fromUtf8(PQfname(r, i)), typeOfColumn(PQftype(r, i))));
    return record;
}

// A value as the driver gives it, numerics as their text (the connection's
// high precision), so that a statement's rows read alike either way.
QVariant answerValue(const PGresult* r, int row, int column)
{
    if (row < 0 || row >= PQntuples(r) || column < 0 || column >= PQnfields(r))
        return QVariant();
    const Oid oid = PQftype(r, column);
    const QMetaType type = typeOfColumn(oid);
    if (PQgetisnull(r, row, column))
        return QVariant(type, nullptr);
    const char* value = PQgetvalue(r, row, column);
    const QByteArray raw = QByteArray::fromRawData(value, PQgetlength(r, row, column));
    switch (type.id()) {
    case QMetaType::Bool:
        return QVariant(value[0] == 't');
    case QMetaType::Int:
        return raw.toInt();
    case QMetaType::LongLong:
        // The driver's own: unsigned when not negative.
        return value[0] == '-' ? QVariant(raw.toLongLong()) : QVariant(raw.toULongLong());
    case QMetaType::Double:
        if (oid == 1700)
            return QString::fromLatin1(raw);
        return raw.toDouble();
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QDateTime:
        return QDateTime::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QByteArray: {
        std::size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &length);
        const QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    default:
        return QString::fromUtf8(raw);
    }
}

} // namespace

QString Query::begin()
{
    if (lostTransaction(c_))
        throw DbError(lostTransactionText(), sql_);
    if (!c_.columns_.isEmpty() && changesSchema(sql_))
        c_.columns_.clear();
    if (anyDamage() && c_.configured_ && !c_.writesRefused_)
        c_.refuseWritesWhenDamaged();
    if (observedConnection == &c_)
        statementObserver()(sql_,
            prepared_    ? boundParams(sql_, [this](const QString& name) { return q_.boundValue(name); })
                : bound_ ? boundParams(sql_, [this](const QString& name) { return values_.value(name); })
                         : Params {});
    stream_.reset();
    answer_.reset();
    row_ = -1;
    return bound_ ? withValues(sql_, values_) : sql_;
}

void Query::ran(std::shared_ptr<pg_result> answer)
{
    answer_ = std::move(answer);
    record_ = answer_ ? recordOf(answer_.get()) : q_.record();
    names_.clear();
    names_.reserve(record_.count());
    // Columns are asked for in upper case, and PostgreSQL names them in
    // lower case: kept in upper case, a name is found without folding case.
    for (int i = 0; i < record_.count(); ++i) {
        const QString name = record_.fieldName(i);
        const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar ch) { return ch.unicode() < 0x80; });
        names_.append(ascii ? name.toUpper() : name);
    }
}

Query& Query::exec()
{
    // After held writes, a statement goes in the same exchange as they do;
    // inside a transaction it goes through libpq too, whose answer is
    // awaited in looks that can show the box of a wait for another desk's
    // lock (a streaming read keeps Qt's driver, which fetches its rows as read).
    const bool throughLibpq = HeldWrites::of(c_).any() || (c_.engine() == Engine::PostgreSQL && c_.transactionDepth() > 0);
    if (throughLibpq && !streaming_ && !prepared_) {
        execTogether({ this });
        return *this;
    }
    HeldWrites::of(c_).send();
    const QString sent = begin();
    QString cut;
    if (!watched(
            c_, [&] { return prepared_ ? q_.exec() : q_.exec(sent); }, &cut))
        throw DbError(cut.isEmpty() ? errorText(q_.lastError(), c_.database()) : cut, sql_,
            cut.isEmpty() ? q_.lastError().nativeErrorCode() : QString());
    // Rows still coming from the server are watched from here to the last.
    if (streaming_ && c_.engine() == Engine::PostgreSQL)
        stream_ = std::make_shared<StreamWatch>(c_);
    ran(nullptr);
    return *this;
}

void execTogether(const QList<Query*>& queries)
{
    if (queries.isEmpty())
        return;
    Connection& c = queries.first()->c_;
    const bool together = c.engine() == Engine::PostgreSQL
        && std::none_of(queries.cbegin(), queries.cend(), [](const Query* q) { return q->streaming_ || q->prepared_; });
    if (!together) {
        for (Query* q : queries)
            q->exec();
        return;
    }
    QString sql;
    for (Query* q : queries)
        sql += (sql.isEmpty() ? QString() : QStringLiteral(";\n")) + q->begin();
    const HeldWrites::Answer a = HeldWrites::of(c).sendWith(sql);
    if (!a.error.isEmpty())
        throw DbError(a.error, queries.value(qMax(qsizetype(0), qsizetype(a.results.size()) - 1))->sql_, a.code);
    // One statement's text may hold several, as Qt's driver takes it: its last answers.
    if (queries.size() == 1) {
        queries.first()->ran(a.results.back());
        return;
    }
    if (a.results.size() != std::size_t(queries.size()))
        throw DbError(QStringLiteral("resposta incompleta do banco de dados"), queries.last()->sql_);
    for (qsizetype i = 0; i < queries.size(); ++i)
        queries[i]->ran(a.results[std::size_t(i)]);
}

bool Query::isActive() const
{
    return answer_ ? true : q_.isActive();
}

bool Query::isOnRow() const
{
    return answer_ ? row_ >= 0 && row_ < PQntuples(answer_.get()) : q_.isValid();
}

int Query::rowsAffected() const
{
    return answer_ ? QByteArray(PQcmdTuples(answer_.get())).toInt() : q_.numRowsAffected();
}

bool Query::next()
{
    if (answer_)
        return ++row_ < PQntuples(answer_.get());
    // Rows of a streaming query are still coming from the server.
    QString cut;
    if (stream_ ? stream_->fetch([this] { return q_.next(); }, &cut) : q_.next())
        return true;
    stream_.reset();
    if (!cut.isEmpty())
        throw DbError(cut, sql_);
    if (q_.lastError().type() != QSqlError::NoError)
        throw DbError(errorText(q_.lastError(), c_.database()), sql_);
    return false;
}

bool Query::first()
{
    exec();
    return next();
}

QVariant Query::value(const QString& column) const
{
    // The record's own search copies every field it passes, at every value
    // read; a name without a table part is matched here the same way.
    if (!column.contains(u'.')) {
        const qsizetype exact = names_.indexOf(column);
        if (exact >= 0)
            return value(int(exact));
        for (int i = 0; i < names_.size(); ++i) {
            const QString& name = names_.at(i);
            if (name.size() == column.size() && name.compare(column, Qt::CaseInsensitive) == 0)
                return value(i);
        }
    }
    const int i = record_.indexOf(column);
    if (i < 0)
        throw DbError(QStringLiteral("coluna inexistente: ") + column, sql_);
    return value(i);
}

QVariant Query::value(int index) const
{
    return answer_ ? answerValue(answer_.get(), row_, index) : q_.value(index);
}

bool Query::isNull(const QString& column) const
{
    return value(column).isNull();
}

namespace {

QString textOf(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("") : v.toString();
}

} // namespace

QString Query::text(const QString& column) const
{
    return textOf(value(column));
}

QString Query::text(int index) const
{
    return textOf(value(index));
}

int Query::integer(const QString& column) const
{
    return value(column).toInt();
}

double Query::real(const QString& column) const
{
    return value(column).toDouble();
}

Money Query::money(const QString& column) const
{
    return Money::fromVariant(value(column));
}

QDate Query::date(const QString& column) const
{
    return dateFromDatabase(value(column));
}

QDateTime Query::dateTime(const QString& column) const
{
    return dateTimeFromDatabase(value(column));
}

QTime Query::time(const QString& column) const
{
    return timeFromDatabase(value(column));
}

QTime Query::time(int index) const
{
    return timeFromDatabase(value(index));
}

QByteArray Query::blob(const QString& column) const
{
    return value(column).toByteArray();
}

QHash<QString, QVariant> Query::row() const
{
    QHash<QString, QVariant> row;
    for (int i = 0; i < record_.count(); ++i)
        row.insert(record_.fieldName(i).toUpper(), value(i));
    return row;
}

} // namespace qv::db
