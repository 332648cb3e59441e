#include "platform/db/backup.h"

#include "core/exceptionlog.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/filecheck.h"
#include "platform/db/sqlitefile.h"
#include "platform/files/databasefiles.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <sqlite3.h>

namespace qv::db {
namespace {

// ---------------------------------------------------------------- SQLite

sqlite3* handleOf(Connection& c)
{
    sqlite3* h = sqliteHandle(c);
    if (!h)
        throw DbError(QStringLiteral("conexão SQLite indisponível"));
    return h;
}

// Copies every page of one open database into another in a single step, so
// that the target is either the whole copy or untouched.
void copyPages(sqlite3* from, sqlite3* to, const QString& what)
{
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(to)) + QStringLiteral(": ") + what);
    int rc;
    int waits = 0;
    // Another desk writing holds the lock for a moment; wait for it.
    while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (++waits > 150)
            break;
        sqlite3_sleep(100);
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(": ") + what);
}

// damaged: the check read the file and found it damaged (not merely unreadable).
bool sqliteSound(const QString& file, QString* why, bool* damaged = nullptr)
{
    try {
        SqliteFile f(file, SQLITE_OPEN_READONLY);
        sqlite3_stmt* st = nullptr;
        if (const int rc = sqlite3_prepare_v2(f.get(), "PRAGMA integrity_check", -1, &st, nullptr); rc != SQLITE_OK) {
            if (why)
                *why = f.error();
            if (damaged)
                *damaged = corruptCode(rc);
            return false;
        }
        QString result;
        if (const int rc = sqlite3_step(st); rc == SQLITE_ROW) {
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        } else {
            if (why)
                *why = f.error();
            if (damaged)
                *damaged = corruptCode(rc);
        }
        sqlite3_finalize(st);
        if (result == QLatin1String("ok"))
            return true;
        if (!result.isEmpty()) {
            if (why)
                *why = result;
            if (damaged)
                *damaged = true;
        }
        return false;
    } catch (const DbError& e) {
        if (why)
            *why = e.message();
        return false;
    }
}

void sqliteBackup(Connection& c, const QString& file)
{
    QString why;
    bool copied = false;
    {
        SqliteFile target(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        try {
            copyPages(handleOf(c), target.get(), file);
            // The copy is one self-contained file, without a write-ahead log beside it.
            sqlite3_exec(target.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
            copied = true;
        } catch (const DbError& e) {
            why = e.message();
        }
    }
    if (!copied) {
        QFile::remove(file);
        throw DbError(why);
    }
    bool damaged = false;
    if (!sqliteSound(file, &why, &damaged)) {
        QFile::remove(file);
        // The copy holds the database's own pages: its damage is the database's.
        if (damaged) {
            noteDamage(c.dataLink().file, why);
            exceptionlog::append(damageText(c.dataLink().file, why));
        }
        throw DbError(QStringLiteral("cópia com defeito: ") + why);
    }
}

void sqliteRestore(const DataLink& link, const QString& file)
{
    SqliteFile source(file, SQLITE_OPEN_READONLY);
    SqliteFile target(link.file, SQLITE_OPEN_READWRITE);
    copyPages(source.get(), target.get(), link.file);
}

// ---------------------------------------------------------------- PostgreSQL

QStringList connectionArguments(const DataLink& link)
{
    QStringList args;
    if (!link.host.isEmpty())
        args << QStringLiteral("--host=") + link.host;
    args << QStringLiteral("--port=%1").arg(link.port);
    if (!link.user.isEmpty())
        args << QStringLiteral("--username=") + link.user;
    args << QStringLiteral("--no-password");
    return args;
}

// Runs one of the client tools to its end, or stops it at the time limit.
// Throws with the tool's own complaint.
void runTool(const QString& program, const QStringList& args, const QString& password, int timeLimitMs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), password);
    // A server that does not take the connection is given up soon, with its cause.
    if (!env.contains(QStringLiteral("PGCONNECT_TIMEOUT")))
        env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted())
        throw DbError(program + QStringLiteral(": ") + p.errorString());
    p.closeWriteChannel();
    if (!p.waitForFinished(timeLimitMs) && p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(-1);
        QString why = QStringLiteral("interrompido por não terminar em %1 s").arg((timeLimitMs + 999) / 1000);
        const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (!said.isEmpty())
            why += QStringLiteral(" (") + said + u')';
        throw DbError(program + QStringLiteral(": ") + why);
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QString why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (why.isEmpty())
            why = p.errorString();
        throw DbError(program + QStringLiteral(": ") + why);
    }
}

void pgBackup(Connection& c, const QString& file, int timeLimitMs)
{
    const DataLink& link = c.dataLink();
    QStringList args = connectionArguments(link);
    args << QStringLiteral("--format=custom") << QStringLiteral("--file=") + file << QStringLiteral("--dbname=") + link.database;
    try {
        runTool(QStringLiteral("pg_dump"), args, link.password, timeLimitMs);
    } catch (...) {
        QFile::remove(file);
        throw;
    }
    QString why;
    if (!backupIsSound(Engine::PostgreSQL, file, &why)) {
        QFile::remove(file);
        throw DbError(QStringLiteral("cópia com defeito: ") + why);
    }
}

void pgRestore(const DataLink& link, const QString& file, int timeLimitMs)
{
    QStringList args = connectionArguments(link);
    // One transaction: a restore that fails half-way leaves the database as it was.
    args << QStringLiteral("--clean") << QStringLiteral("--if-exists") << QStringLiteral("--no-owner")
         << QStringLiteral("--no-privileges") << QStringLiteral("--single-transaction") << QStringLiteral("--exit-on-error")
         << QStringLiteral("--dbname=") + link.database << file;
    runTool(QStringLiteral("pg_restore"), args, link.password, timeLimitMs);
}

} // namespace

void backupDatabase(Connection& connection, const QString& file, int timeLimitMs)
{
    if (files::isDatabaseFile(file))
        throw DbError(files::databaseFileText() + u' ' + file);
    if (QFileInfo::exists(file))
        throw DbError(QStringLiteral("arquivo já existe: ") + file);
    if (connection.engine() == Engine::SQLite)
        sqliteBackup(connection, file);
    else
        pgBackup(connection, file, timeLimitMs);
}

bool backupIsSound(Engine engine, const QString& file, QString* why)
{
    if (!QFileInfo(file).isFile()) {
        if (why)
            *why = QStringLiteral("arquivo inexistente: ") + file;
        return false;
    }
    if (engine == Engine::SQLite)
        return sqliteSound(file, why);
    try {
        runTool(QStringLiteral("pg_restore"), { QStringLiteral("--list"), file }, QString(), kToolTimeLimitMs);
    } catch (const DbError& e) {
        if (why)
            *why = e.message();
        return false;
    }
    return true;
}

void restoreDatabase(const DataLink& link, const QString& file, int timeLimitMs)
{
    if (files::isDatabaseFile(file))
        throw DbError(files::databaseFileText() + u' ' + file);
    QString why;
    if (!backupIsSound(link.engine, file, &why))
        throw DbError(QStringLiteral("cópia com defeito: ") + why);
    if (link.engine == Engine::SQLite)
        sqliteRestore(link, file);
    else
        pgRestore(link, file, timeLimitMs);
}

void refreshStatistics(Connection& connection, bool sampled)
{
    if (connection.engine() != Engine::SQLite)
        return;
    connection.exec(QStringLiteral("PRAGMA analysis_limit = %1").arg(sampled ? 1000 : 0));
    connection.exec(QStringLiteral("ANALYZE"));
}

} // namespace qv::db
