#include "platform/db/connection_p.h"
#include "platform/db/lockwait.h"
#include "platform/db/schema.h"

#include "core/exceptionlog.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv::db {

namespace {

// How long an answer about a wait is waited for: past it the box shows as
// for a lock, so that "Cancela" is there even when the server is slow to
// take the probe's connection.
constexpr int kProbeLimitMs = 800;

} // namespace

// The thread and connection that ask the server what a session waits for,
// shared with that thread: a server slow to take a connection or to answer
// keeps only them waiting.
struct LockProbe {
    explicit LockProbe(const DataLink& l)
        : link(l)
    {
    }
    DataLink link;
    std::mutex m;
    std::condition_variable cv;
    int pid = 0;
    quint64 wanted = 0, answered = 0; // serials of the asks
    bool stop = false, running = false;
    // The last answer: the waited-for relation's name (empty for a key's
    // lock), none when the session waits for nothing; or why it failed.
    std::optional<QString> relname;
    QString failure;
    std::thread thread;
    // The caller's: the ask under way, 0 when none.
    quint64 asking = 0;
    QElapsedTimer since;

    static void run(const std::shared_ptr<LockProbe>& p)
    {
        std::unique_ptr<Connection> c;
        std::unique_lock lock(p->m);
        for (;;) {
            p->cv.wait(lock, [&] { return p->stop || p->wanted > p->answered; });
            if (p->stop)
                break;
            const quint64 serial = p->wanted;
            const int pid = p->pid;
            p->running = true;
            lock.unlock();
            // A row's lock is waited for on the transaction that holds it;
            // the table is the one of the row's own lock, which the waiter holds.
            const QString ask
                = QStringLiteral("SELECT (SELECT c.relname FROM pg_locks l JOIN pg_class c ON c.oid = l.relation"
                                 " WHERE l.pid = %1 AND (NOT l.granted OR l.locktype = 'tuple') ORDER BY l.granted LIMIT 1)"
                                 " AS relname FROM pg_locks w WHERE w.pid = %1 AND NOT w.granted LIMIT 1")
                      .arg(pid);
            std::optional<QString> relname;
            QString failure;
            try {
                if (!c)
                    c = Connection::open(p->link, QStringLiteral("lockwatch"));
                Query q(*c, ask);
                if (q.first())
                    relname = q.text(QStringLiteral("relname"));
            } catch (const DbError& e) {
                failure = e.message();
                c.reset();
            }
            lock.lock();
            p->running = false;
            p->answered = serial;
            p->relname = relname;
            p->failure = failure;
        }
        lock.unlock();
        c.reset();
    }
};

void endLockProbe(const std::shared_ptr<LockProbe>& p)
{
    endHelper(*p);
}

namespace {

// What a wait names, the server's relation told as the program names it, in
// its schema or in the statement that waits; for none, the statement's own.
QString named(QString table, const QString& step, const QString& sql)
{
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
        const QRegularExpression name(
            QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)), QRegularExpression::CaseInsensitiveOption);
        if (const QRegularExpressionMatch m = name.match(sql); m.hasMatch())
            table = m.captured();
    }
    return waitedFor(table);
}

} // namespace

Connection::LockWait Connection::lockWaitedFor(int backendPid, const QString& step, const QString& sql)
{
    using Is = LockWait::Is;
    if (engine() != Engine::PostgreSQL)
        return { Is::No, QString() };
    if (!lockProbe_) {
        lockProbe_ = std::make_shared<LockProbe>(link_);
        lockProbe_->thread = std::thread(&LockProbe::run, lockProbe_);
    }
    LockProbe& p = *lockProbe_;
    std::unique_lock lock(p.m);
    if (!p.asking) {
        p.pid = backendPid;
        p.asking = ++p.wanted;
        p.since.start();
        p.cv.notify_all();
        return { Is::Asking, QString() };
    }
    if (p.answered >= p.asking) {
        p.asking = 0;
        const std::optional<QString> relname = p.relname;
        const QString failure = p.failure;
        lock.unlock();
        if (!failure.isEmpty()) {
            exceptionlog::append(QStringLiteral("espera por bloqueio não identificada: ") + failure);
            return { Is::Unknown, QString() };
        }
        if (!relname)
            return { Is::No, QString() };
        return { Is::Yes, named(*relname, step, sql) };
    }
    if (p.since.elapsed() < kProbeLimitMs)
        return { Is::Asking, QString() };
    // Left to answer on its own; the next ask is a new one.
    p.asking = 0;
    return { Is::Unknown, QString() };
}

} // namespace qv::db
