#include "platform/db/connection_p.h"
#include "platform/db/filecheck.h"
#include "platform/db/heldwrites_p.h"
#include "platform/db/sqlitefile.h"
#include "platform/files/databasefiles.h"

#include "core/routines.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSet>
#include <QSqlDriver>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <libpq-fe.h>
#include <mutex>
#include <poll.h>
#include <sqlite3.h>
#include <thread>
#include <utility>

namespace qv::db {
namespace {

QAtomicInt g_serial;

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

// How often the server looks whether a session's client is still there
// while its statement runs, in ms.
constexpr int kClientCheckMs = 1000;

// A silent peer over TCP is probed after this many seconds, every so many
// seconds, and given up after so many probes unanswered: both ends alike,
// the desk of its server and the server of its desk.
constexpr int kKeepaliveIdleS = 30;
constexpr int kKeepaliveIntervalS = 10;
constexpr int kKeepaliveCount = 3;
// How long a connection to a server is given to open, in s.
constexpr int kConnectTimeoutS = 10;

// SQLite's steps between two looks at a run's box: a look costs less than a
// microsecond, and a long statement makes millions of steps a second.
constexpr int kBreathSteps = 20000;

// Before the connection closes: nobody stops a statement on it any more.
void forgetHandles(const Connection& c)
{
    withSession(c, [](Session& s) {
        s.socket = -1;
        s.sqlite = nullptr;
        s.cancel.reset();
    });
}

QString driverFor(Engine engine)
{
    return engine == Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}
} // namespace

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
        // From now on no file a person picks may be this one or its companions.
        files::guardDatabaseFile(link.file);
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
        db.setConnectOptions(
            QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=%2;keepalives_interval=%3;keepalives_count=%4;"
                           "tcp_user_timeout=30000;application_name=")
                .arg(kConnectTimeoutS)
                .arg(kKeepaliveIdleS)
                .arg(kKeepaliveIntervalS)
                .arg(kKeepaliveCount)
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
        if (sqlite3* handle = sqliteHandle(*this)) {
            addTextFunctions(handle);
            // A long statement of a run lets its box breathe, and stops at its "Cancela".
            sqlite3_progress_handler(handle, kBreathSteps, &Connection::breathe, this);
            withSession(*this, [handle](Session& s) { s.sqlite = handle; });
        }
    } else {
        int socket = -1;
        std::shared_ptr<pg_cancel> cancel;
        PGconn* pg = pgHandle(db);
        if (pg) {
            socket = PQsocket(pg);
            if (PGcancel* made = PQgetCancel(pg))
                cancel.reset(made, PQfreeCancel);
        }
        withSession(*this, [socket, cancel](Session& s) {
            s.socket = socket;
            s.cancel = cancel;
            s.givenUp = false;
            s.backendStartUs = 0;
        });
        QStringList settings { QStringLiteral("SET datestyle TO ISO, DMY"),
            QStringLiteral("SET client_min_messages TO warning") };
        // Compiling a report's statements took longer than running them
        // (0.4 to 0.7 s of a month range's defaulters); servers before 11
        // have no such compiler.
        if (pg && PQserverVersion(pg) >= 110000)
            settings << QStringLiteral("SET jit = off");
        // A session the desk gave up on (a cancel the server never took) is
        // noticed while its statement waits for a lock, and undone.
        if (pg && PQserverVersion(pg) >= 140000)
            settings << QStringLiteral("SET client_connection_check_interval = %1").arg(kClientCheckMs);
        // A desk whose machine vanished without a word (a claim of the
        // payment journal names its session) is found gone by the server
        // within a minute of silence, as the desk finds a silent server; on
        // a local socket the server ignores them.
        settings << QStringLiteral("SET tcp_keepalives_idle = %1").arg(kKeepaliveIdleS)
                 << QStringLiteral("SET tcp_keepalives_interval = %1").arg(kKeepaliveIntervalS)
                 << QStringLiteral("SET tcp_keepalives_count = %1").arg(kKeepaliveCount);
        // One exchange with the server, the start of the session's process
        // (what tells it from a later one given its id) and the postings'
        // keys' table read with it.
        settings << QStringLiteral("SELECT %1 FROM pg_stat_activity WHERE pid = pg_backend_pid()").arg(backendStartUs())
                 << postingKeysProbe();
        std::vector<std::unique_ptr<Query>> queries;
        QList<Query*> together;
        for (const QString& sql : settings) {
            queries.push_back(std::make_unique<Query>(*this, sql));
            together << queries.back().get();
        }
        execTogether(together);
        Query& start = *queries[queries.size() - 2];
        Query& keys = *queries.back();
        const qint64 startUs = start.next() ? start.value(0).toLongLong() : 0;
        const bool keysTable = keys.next() && keys.value(0).toBool();
        withSession(*this, [startUs, keysTable](Session& s) {
            s.backendStartUs = startUs;
            s.keysTable = keysTable ? 1 : 0;
        });
    }
    setTimeLimits(*this, timeLimits(*this));
    configured_ = true;
    if (anyDamage())
        refuseWritesWhenDamaged();
}

Connection::~Connection()
{
    if (lockProbe_)
        endLockProbe(lockProbe_);
    forgetHandles(*this);
    if (prober_)
        endHelper(*prober_);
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
    const QScopedValueRollback making(reopening_, true);
    ++sessionSerial_;
    columns_.clear();
    // What is held belongs to the old session's transaction: sent on the new
    // one it would be kept on its own.
    held_->forget();
    forgetHandles(*this);
    QSqlDatabase db = database();
    db.close();
    if (!db.open()) {
        if (error)
            *error = errorText(db.lastError(), db);
        return false;
    }
    try {
        // Setting the new session up is no statement of the old transactions.
        setLostTransaction(*this, false);
        configure();
        for (const auto& [id, makeAgain] : std::vector(kept_))
            makeAgain(*this);
        endLeftBackend();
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

int connectTimeoutMs()
{
    return kConnectTimeoutS * 1000;
}

bool serverTakesConnections(const DataLink& link, const std::atomic<bool>& stop, QString* why)
{
    if (link.engine != Engine::PostgreSQL)
        return true;
    const QByteArray host = link.host.toUtf8(), port = QByteArray::number(link.port), database = link.database.toUtf8(),
                     user = link.user.toUtf8(), password = link.password.toUtf8();
    const char* const keys[] = { "host", "port", "dbname", "user", "password", "application_name", nullptr };
    const char* const values[] = { host.constData(), port.constData(), database.constData(), user.constData(),
        password.constData(), "quorvale_probe", nullptr };
    const std::unique_ptr<PGconn, void (*)(PGconn*)> pg(PQconnectStartParams(keys, values, 0), PQfinish);
    const auto failed = [&](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    const auto refused = [&] { return failed(QString::fromUtf8(PQerrorMessage(pg.get())).trimmed()); };
    if (!pg || PQstatus(pg.get()) == CONNECTION_BAD)
        return refused();
    QDeadlineTimer deadline(connectTimeoutMs());
    // libpq's steps of an opening, each once the socket is ready for it.
    PostgresPollingStatusType step = PGRES_POLLING_WRITING;
    while (step != PGRES_POLLING_OK) {
        if (step == PGRES_POLLING_FAILED)
            return refused();
        if (stop)
            return failed(QStringLiteral("cancelado"));
        if (deadline.hasExpired())
            return failed(QStringLiteral("o banco de dados não respondeu em %1 s").arg(kConnectTimeoutS));
        pollfd socket { PQsocket(pg.get()), short(step == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0 };
        if (::poll(&socket, 1, 100) > 0)
            step = PQconnectPoll(pg.get());
    }
    return true;
}

std::future<void> cancelAtServer(std::shared_ptr<pg_cancel> cancel)
{
    std::promise<void> taken;
    std::future<void> asked = taken.get_future();
    if (!cancel) {
        taken.set_value();
        return asked;
    }
    // libpq returns once the server has closed the request's connection,
    // which it does after signalling the session.
    std::thread([cancel, taken = std::move(taken)]() mutable {
        char why[256];
        PQcancel(cancel.get(), why, sizeof why);
        taken.set_value();
    }).detach();
    return asked;
}

void Connection::cancelStatement() const
{
    std::shared_ptr<pg_cancel> cancel;
    {
        std::lock_guard lock(sessionsMutex());
        const auto it = sessions().find(this);
        if (it == sessions().end())
            return;
        if (it->second.sqlite)
            sqlite3_interrupt(it->second.sqlite);
        cancel = it->second.cancel;
    }
    cancelAtServer(cancel);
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

} // namespace qv::db
