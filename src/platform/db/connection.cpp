#include "platform/db/connection.h"

#include "core/routines.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace qv::db {
namespace {

QAtomicInt g_serial;

QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    if (!e.driverText().isEmpty() && !t.contains(e.driverText()))
        t = e.driverText() + QStringLiteral(": ") + t;
    return t;
}

// Upper case for every letter, accented ones included, so that searches by
// name ignore case on SQLite as they do on PostgreSQL.
QString upperOf(const QString& t) { return t.toUpper(); }
// Upper case without accents, as the name searches compare names.
QString plainOf(const QString& t) { return plainKey(t); }

// A text function of SQL over one of those; NULL stays NULL.
template <QString (*transform)(const QString&)>
void sqliteText(sqlite3_context* ctx, int, sqlite3_value** argv)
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

QString driverFor(Engine engine) { return engine == Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"); }

} // namespace

// The thread and connection of Connection::ping, shared with that thread: a
// round trip the server never answers keeps only them waiting.
struct Prober {
    explicit Prober(const DataLink& l) : link(l) {}
    DataLink link;
    std::mutex m;
    std::condition_variable cv;
    bool wanted = false;
    bool running = false;
    bool stop = false;
    bool answered = false;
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
                if (!c)
                    c = Connection::open(p->link, QStringLiteral("probe"));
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

Connection::Connection(const DataLink& link, const QString& name) : link_(link), name_(name), dialect_(link.engine) {}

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
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    } else {
        db.setHostName(link.host);
        db.setPort(link.port);
        db.setDatabaseName(link.database);
        db.setUserName(link.user);
        db.setPassword(link.password);
        // A network that drops without a word is noticed: idle connections are
        // probed, and data the server does not acknowledge ends the connection.
        db.setConnectOptions(QStringLiteral("connect_timeout=10;keepalives=1;keepalives_idle=30;keepalives_interval=10;"
                                            "keepalives_count=3;tcp_user_timeout=30000"));
    }
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open())
        throw DbError(cannot + errorText(db.lastError()));
    try {
        c->configure();
    } catch (const DbError& e) {
        throw DbError(cannot + e.message(), e.sql());
    }
    return c;
}

void Connection::configure()
{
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
            } catch (const DbError&) {
                if (attempt == 150)
                    throw;
                QThread::msleep(100);
            }
        }
        exec(QStringLiteral("PRAGMA synchronous = FULL"));
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            addTextFunctions(*static_cast<sqlite3* const*>(handle.data()));
    } else {
        exec(QStringLiteral("SET datestyle TO ISO, DMY"));
        exec(QStringLiteral("SET client_min_messages TO warning"));
    }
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
}

QSqlDatabase Connection::database() const { return QSqlDatabase::database(name_, false); }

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
        return false;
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
    if (problems == QStringList{QStringLiteral("ok")})
        return QString();
    return problems.join(u'\n');
}

bool Connection::reconnect(QString* error)
{
    QSqlDatabase db = database();
    db.close();
    txDepth_ = 0;
    if (!db.open()) {
        if (error)
            *error = errorText(db.lastError());
        return false;
    }
    try {
        configure();
    } catch (const DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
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

QDate isoDate(const QString& text)
{
    // Stored dates are read by the thousand in listings: the common shape is
    // taken apart by hand, the format parser costing some 20,000 instructions.
    const QString s = text.left(10);
    auto digits = [&s](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t ch = s.at(i).unicode();
            if (ch < u'0' || ch > u'9')
                return -1;
            n = n * 10 + (ch - u'0');
        }
        return n;
    };
    if (s.size() == 10 && s.at(4) == u'-' && s.at(7) == u'-') {
        const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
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
    s[10] = u' ';
    return QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// ---------------------------------------------------------------------------

Query::Query(Connection& connection, const QString& sql) : c_(connection), sql_(sql), q_(connection.database()) {}

Query& Query::bind(const QString& name, const QVariant& value)
{
    // Statements are prepared only when they carry parameters: PostgreSQL
    // cannot prepare SET, DDL or PRAGMA-like statements.
    if (!prepared_) {
        if (!q_.prepare(sql_))
            throw DbError(errorText(q_.lastError()), sql_);
        prepared_ = true;
    }
    q_.bindValue(name.startsWith(u':') ? name : u':' + name, toDatabaseValue(value));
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
    q_.setForwardOnly(on);
    return *this;
}

Query& Query::exec()
{
    if (!(prepared_ ? q_.exec() : q_.exec(sql_)))
        throw DbError(errorText(q_.lastError()), sql_);
    record_ = q_.record();
    names_.clear();
    names_.reserve(record_.count());
    for (int i = 0; i < record_.count(); ++i)
        names_.append(record_.fieldName(i));
    return *this;
}

bool Query::next()
{
    if (q_.next())
        return true;
    if (q_.lastError().type() != QSqlError::NoError)
        throw DbError(errorText(q_.lastError()), sql_);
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
        for (int i = 0; i < names_.size(); ++i) {
            const QString& name = names_.at(i);
            if (name.size() == column.size() && (name == column || name.compare(column, Qt::CaseInsensitive) == 0))
                return q_.value(i);
        }
    }
    const int i = record_.indexOf(column);
    if (i < 0)
        throw DbError(QStringLiteral("coluna inexistente: ") + column, sql_);
    return q_.value(i);
}

QVariant Query::value(int index) const { return q_.value(index); }

bool Query::isNull(const QString& column) const { return value(column).isNull(); }

QString Query::text(const QString& column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QStringLiteral("") : v.toString();
}

int Query::integer(const QString& column) const { return value(column).toInt(); }

double Query::real(const QString& column) const { return value(column).toDouble(); }

Money Query::money(const QString& column) const { return Money::fromVariant(value(column)); }

QDate Query::date(const QString& column) const { return dateFromDatabase(value(column)); }

QDateTime Query::dateTime(const QString& column) const { return dateTimeFromDatabase(value(column)); }

QByteArray Query::blob(const QString& column) const { return value(column).toByteArray(); }

} // namespace qv::db
