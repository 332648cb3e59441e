#include "platform/db/transaction.h"

#include "core/exceptionlog.h"
#include "platform/db/filecheck.h"
#include "platform/db/statementobserver.h"
#include "platform/db/timelimits.h"

#include <QSqlError>

namespace qv::db {
namespace {

void control(Connection& c, const QString& sql)
{
    if (lostTransaction(c))
        throw DbError(lostTransactionText(), sql);
    observeStatement(c, sql);
    QSqlQuery q(c.database());
    QString cut;
    if (!watched(
            c, [&] { return q.exec(sql); }, &cut)) {
        QString why = q.lastError().text().trimmed();
        if (!cut.isEmpty())
            why = cut;
        else if (why.isEmpty())
            why = QStringLiteral("conexão com o banco de dados fechada");
        throw DbError(why, sql);
    }
}

} // namespace

Transaction::Transaction(Connection& connection)
    : c_(connection)
{
    if (c_.txDepth_ == 0) {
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
        control(c_, c_.engine() == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    } else {
        savepoint_ = QStringLiteral("qv_sp_%1").arg(++c_.savepointSerial_);
        control(c_, QStringLiteral("SAVEPOINT ") + savepoint_);
    }
    ++c_.txDepth_;
    active_ = true;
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
    try {
        control(c_, savepoint_.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
    } catch (...) {
        rollback();
        throw;
    }
    active_ = false;
    --c_.txDepth_;
}

void Transaction::rollback()
{
    if (!active_)
        return;
    active_ = false;
    --c_.txDepth_;
    if (lostTransaction(c_)) {
        // Its session is gone, and the server has undone its work with it;
        // once the outermost has ended, the connection is for use again.
        if (c_.txDepth_ == 0)
            setLostTransaction(c_, false);
        return;
    }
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
    if (connection.engine() == Engine::PostgreSQL)
        connection.exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table));
}

bool attempt(Connection& connection, const std::function<void()>& work, QString* error)
{
    Transaction sp(connection);
    try {
        work();
        sp.commit();
        return true;
    } catch (const DbError& e) {
        if (error)
            *error = e.message();
        sp.rollback();
        return false;
    }
}

} // namespace qv::db
