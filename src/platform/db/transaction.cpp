#include "platform/db/transaction.h"

#include "core/exceptionlog.h"
#include "platform/db/connection_p.h"
#include "platform/db/filecheck.h"
#include "platform/db/heldwrites_p.h"
#include "platform/db/lockwait.h"
#include "platform/db/sqlitefile.h"
#include "platform/db/statementobserver.h"
#include "platform/db/timelimits.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

namespace qv::db {
namespace {

// How long one try waits for another desk's lock between two looks at the box.
constexpr int kTryMs = 200;

// The error of a statement that gave up waiting for a lock another desk holds.
bool heldByAnother(const Connection& c, const QString& nativeCode)
{
    bool ok = false;
    const int code = nativeCode.toInt(&ok);
    if (c.engine() == Engine::SQLite)
        return ok && (code & 0xff) == SQLITE_BUSY;
    return nativeCode == QLatin1String("55P03"); // lock_not_available
}

// Runs a statement that begins or ends a transaction. Another desk's lock
// waited for in vain is returned, so that the wait can go on; any other
// failure throws.
std::optional<DbError> tryControl(Connection& c, const QString& sql)
{
    // The writes held so far go first, in the same exchange.
    if (HeldWrites::of(c).send(sql))
        return std::nullopt;
    if (lostTransaction(c))
        throw DbError(lostTransactionText(), sql);
    observeStatement(c, sql);
    QSqlQuery q(c.database());
    QString cut;
    if (watched(
            c, [&] { return q.exec(sql); }, &cut))
        return std::nullopt;
    QString why = q.lastError().text().trimmed();
    if (!cut.isEmpty())
        why = cut;
    else if (why.isEmpty())
        why = QStringLiteral("conexão com o banco de dados fechada");
    DbError error(why, sql);
    if (cut.isEmpty() && heldByAnother(c, q.lastError().nativeErrorCode()))
        return error;
    throw error;
}

void control(Connection& c, const QString& sql)
{
    if (std::optional<DbError> busy = tryControl(c, sql))
        throw *busy;
}

// Another desk's lock is waited for in short tries, so that past about a
// second the box of the wait shows and its "Cancela" ends it; the
// connection's lock limit stays the bound of the whole wait, and the
// refusal at that limit is the database's own. take(ms) waits at most ms
// and returns the refusal while the other desk still holds the lock.
void waitForLock(Connection& c, const QString& what, const std::function<std::optional<DbError>(int waitMs)>& take)
{
    std::optional<DbError> busy = take(0);
    if (!busy)
        return;
    const int limit = timeLimits(c).lockMs;
    QElapsedTimer waited;
    waited.start();
    LockWaitBox box(what, limit);
    for (;;) {
        box.step(waited.elapsed());
        const qint64 left = limit > 0 ? limit - waited.elapsed() : kTryMs;
        if (left <= 0)
            throw LockWaitLimit(*busy, what);
        busy = take(int(std::min<qint64>(left, kTryMs)));
        if (!busy)
            return;
    }
}

} // namespace

LockWaitCancelled::LockWaitCancelled(const QString& what, bool outcomeUnknown)
    : DbError(outcomeUnknown ? QStringLiteral("espera por %1 cancelada; sessão abandonada com a gravação a caminho").arg(what)
                             : QStringLiteral("espera por %1 cancelada; nada foi gravado").arg(what))
    , waitedFor_(what)
    , outcomeUnknown_(outcomeUnknown)
{
}

void settleGivenUp(Connection& c)
{
    const auto unsettled = withSession(c, [](Session& s) { return std::pair(s.unsettledBackend, s.unsettledWhat); });
    const Backend& backend = unsettled.first;
    const QString& what = unsettled.second;
    if (backend.pid == 0)
        return;
    // The fresh session ends the old one as it is made.
    freshSessionIfNeeded(c);
    const QString there = QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE ") + Backend::where();
    waitForLock(c, what, [&](int waitMs) -> std::optional<DbError> {
        if (waitMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        if (!c.scalar(there, backend.params()).isValid())
            return std::nullopt;
        return DbError(QStringLiteral("a sessão abandonada (processo %1) ainda está no servidor").arg(backend.pid), there);
    });
    withSession(c, [&backend](Session& s) {
        if (s.unsettledBackend == backend) {
            s.unsettledBackend = Backend();
            s.unsettledWhat.clear();
        }
    });
}

namespace {
// The table a wait named, as a failed write names it ("Banco de Dados" for none).
QString tableOf(const QString& waitedFor)
{
    const QString table = tableWaitedFor(waitedFor);
    return table.isEmpty() ? QStringLiteral("Banco de Dados") : table;
}
} // namespace

QString LockWaitCancelled::table() const
{
    return tableOf(waitedFor_);
}

LockWaitLimit::LockWaitLimit(const DbError& refusal, const QString& what)
    : DbError(refusal.message(), refusal.sql(), refusal.code())
    , waitedFor_(what)
{
}

QString LockWaitLimit::table() const
{
    return tableOf(waitedFor_);
}

Transaction::Transaction(Connection& connection, const QString& waitingFor)
    : c_(connection)
{
    if (c_.txDepth_ == 0) {
        // Nothing of the transaction is at the server yet: a session found
        // dead, or given up, is made again for it.
        freshSessionIfNeeded(c_);
        settleGivenUp(c_);
        // Nothing is written to a damaged file: it only gets worse with every write.
        if (anyDamage() && c_.engine() == Engine::SQLite)
            if (const QString damage = damageOf(c_.dataLink().file); !damage.isEmpty())
                throw DbError(damage);
        // A read still open here would have the posting work on an old view
        // of the database, or be refused when another desk writes: a fault
        // of the caller, told in the log where support finds it.
        const QStringList open = openReads(c_);
        if (!open.isEmpty())
            exceptionlog::append(QStringLiteral("transação iniciada com leitura aberta: ") + open.join(QStringLiteral(" | ")));
        // Under an open read, another desk's commit leaves the lock out of
        // reach for good: no tries there, waited for as before.
        if (c_.engine() == Engine::SQLite && open.isEmpty())
            beginImmediate(waitingFor);
        else if (c_.engine() == Engine::SQLite)
            control(c_, QStringLiteral("BEGIN IMMEDIATE"));
        else if (HeldWrites::of(c_).holding())
            holdBegin(waitingFor);
        else
            control(c_, QStringLiteral("BEGIN"));
    } else {
        savepoint_ = QStringLiteral("qv_sp_%1").arg(++c_.savepointSerial_);
        control(c_, QStringLiteral("SAVEPOINT ") + savepoint_);
        outerFailure_ = HeldWrites::of(c_).failure();
    }
    ++c_.txDepth_;
    active_ = true;
}

void Transaction::beginImmediate(const QString& waitingFor)
{
    sqlite3* handle = sqliteHandle(c_);
    if (!handle) {
        control(c_, QStringLiteral("BEGIN IMMEDIATE"));
        return;
    }
    const int limit = timeLimits(c_).lockMs;
    struct Restore {
        sqlite3* h;
        int ms;
        // Qt's own default when no limit was set.
        ~Restore() { sqlite3_busy_timeout(h, ms > 0 ? ms : 5000); }
    } restore { handle, limit };
    waitForLock(c_, waitedFor(waitingFor), [&](int waitMs) {
        sqlite3_busy_timeout(handle, waitMs);
        return tryControl(c_, QStringLiteral("BEGIN IMMEDIATE"));
    });
}

// A posting's BEGIN goes to the server with its first statement: across a
// network it would be a round trip of its own.
void Transaction::holdBegin(const QString& waitingFor)
{
    const QString sql = QStringLiteral("BEGIN");
    if (lostTransaction(c_))
        throw DbError(lostTransactionText(), sql);
    observeStatement(c_, sql);
    HeldWrites::of(c_).addBegin(waitingFor.isEmpty() ? QStringLiteral("Banco de Dados") : waitingFor);
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::commit()
{
    if (!active_)
        throw DbError(QStringLiteral("transação já encerrada"));
    if (lostTransaction(c_)) {
        rollback();
        throw DbError(lostTransactionText());
    }
    // A held write that failed, even one its caller let pass, leaves nothing to commit.
    if (const std::optional<HeldWriteFailed> failed = HeldWrites::of(c_).failure()) {
        keepFailure();
        rollback();
        throw *failed;
    }
    try {
        control(c_, savepoint_.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
    } catch (const HeldWriteFailed&) {
        keepFailure();
        rollback();
        throw;
    } catch (...) {
        rollback();
        throw;
    }
    active_ = false;
    --c_.txDepth_;
}

// A savepoint's body has ended and took its writes as made: a failure among
// them that its commit meets is the outer transaction's, which is then not
// committed even when the caller lets the failure pass, as on SQLite the
// write itself would have failed in the body.
void Transaction::keepFailure()
{
    if (!savepoint_.isEmpty())
        outerFailure_ = HeldWrites::of(c_).failure();
}

void Transaction::rollback()
{
    if (!active_)
        return;
    active_ = false;
    --c_.txDepth_;
    // Writes held since the last exchange came after this transaction or
    // savepoint began (beginning one sends what is held): undone with it,
    // they need not be sent, and a failure among them is undone too. A
    // failure from before a savepoint is the outer transaction's, and stays.
    const bool begun = !HeldWrites::of(c_).drop(outerFailure_);
    if (lostTransaction(c_)) {
        // Its session is gone, and the server has undone its work with it;
        // once the outermost has ended, the connection is for use again.
        if (c_.txDepth_ == 0)
            setLostTransaction(c_, false);
        return;
    }
    // Nothing reached the server: there is nothing there to undo.
    if (!begun)
        return;
    StatementWatch watch(c_);
    QSqlQuery q(c_.database());
    const QStringList undo = savepoint_.isEmpty() ? QStringList { QStringLiteral("ROLLBACK") }
                                                  : QStringList { QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint_,
                                                        QStringLiteral("RELEASE SAVEPOINT ") + savepoint_ };
    for (const QString& sql : undo) {
        observeStatement(c_, sql);
        q.exec(sql);
    }
}

void lockTable(Connection& connection, const QString& table)
{
    if (connection.engine() != Engine::PostgreSQL)
        return;
    const QString sql = QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table);
    if (connection.transactionDepth() == 0) {
        connection.exec(sql); // refused: a lock lives only in a transaction
        return;
    }
    const int limit = timeLimits(connection).lockMs;
    waitForLock(connection, waitedFor(table), [&](int waitMs) -> std::optional<DbError> {
        if (waitMs == 0) {
            // The first try, almost always the only one, in one exchange with
            // the server: across a network each statement is a round trip.
            const QString mark = QStringLiteral("qv_lock");
            const QSqlError refused
                = sendTogether(connection, QStringLiteral("SAVEPOINT %1; %2 NOWAIT; RELEASE SAVEPOINT %1").arg(mark, sql));
            if (!refused.isValid())
                return std::nullopt;
            control(connection, QStringLiteral("ROLLBACK TO SAVEPOINT ") + mark);
            control(connection, QStringLiteral("RELEASE SAVEPOINT ") + mark);
            const DbError error(refused.databaseText(), sql);
            if (!heldByAnother(connection, refused.nativeErrorCode()))
                throw error;
            return error;
        }
        // A try given up would otherwise end the whole transaction; rolled
        // back to its savepoint, the lock limit is the usual one again.
        Transaction one(connection);
        Query q(connection, sql);
        connection.exec(QStringLiteral("SET lock_timeout = %1").arg(waitMs));
        try {
            q.exec();
        } catch (const DbError& e) {
            if (heldByAnother(connection, e.code()))
                return e;
            throw;
        }
        connection.exec(QStringLiteral("SET lock_timeout = %1").arg(qMax(0, limit)));
        one.commit();
        return std::nullopt;
    });
}

bool attempt(Connection& connection, const std::function<void()>& work, QString* error)
{
    Transaction sp(connection);
    try {
        work();
        sp.commit();
        return true;
    } catch (const LockWaitCancelled&) {
        throw; // the user stopped the wait: the whole transaction ends
    } catch (const DbError& e) {
        if (error)
            *error = e.message();
        sp.rollback();
        return false;
    }
}

} // namespace qv::db
