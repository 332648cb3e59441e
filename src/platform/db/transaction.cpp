#include "platform/db/transaction.h"

#include <QSqlError>

namespace qv::db {
namespace {

void control(Connection& c, const QString& sql)
{
    QSqlQuery q(c.database());
    if (!q.exec(sql))
        throw DbError(q.lastError().text(), sql);
}

} // namespace

Transaction::Transaction(Connection& connection) : c_(connection)
{
    if (c_.txDepth_ == 0) {
        control(c_, c_.engine() == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    } else {
        savepoint_ = QStringLiteral("qv_sp_%1").arg(++c_.savepointSerial_);
        control(c_, QStringLiteral("SAVEPOINT ") + savepoint_);
    }
    ++c_.txDepth_;
    active_ = true;
}

Transaction::~Transaction() { rollback(); }

void Transaction::commit()
{
    if (!active_)
        throw DbError(QStringLiteral("transação já encerrada"));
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
    QSqlQuery q(c_.database());
    if (savepoint_.isEmpty()) {
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint_);
        q.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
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
