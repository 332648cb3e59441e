#include "platform/db/backup.h"

#include "core/exceptionlog.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/filecheck.h"
#include "platform/db/sqlitefile.h"
#include "platform/files/databasefiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <QTemporaryFile>
#include <cstdio>
#include <sqlite3.h>
#include <sys/stat.h>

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

namespace {

QByteArray backupKind(Engine engine)
{
    return engine == Engine::SQLite ? files::sqliteHeader() : QByteArrayLiteral("PGDMP");
}

// What a backup written at file would replace, refused unless it is nothing
// or an earlier backup. Throws DbError with the words and the file.
// Returns whether there is an earlier backup to replace.
bool replacesEarlierBackup(Engine engine, const QString& file)
{
    const files::Existing there = files::whatIsAt(file, backupKind(engine));
    switch (there) {
    case files::Existing::Nothing:
        return false;
    case files::Existing::OwnDatabase:
    case files::Existing::LiveDatabase:
        throw DbError(files::targetRefusal(file));
    case files::Existing::Database:
    case files::Existing::OfKind:
        break;
    case files::Existing::Folder:
    case files::Existing::Other:
        throw DbError(QStringLiteral("arquivo já existe: ") + file);
    }
    // An earlier backup: a plain file of the engine's kind by this name alone
    // (no link to it, none from it), named as backups are. Any other database,
    // a closed academy's among them, is never written over.
    struct stat s { };
    // An empty file is no backup of either engine.
    const bool single
        = ::lstat(QFile::encodeName(file).constData(), &s) == 0 && S_ISREG(s.st_mode) && s.st_nlink == 1 && s.st_size > 0;
    const bool own = (engine == Engine::SQLite) == (there == files::Existing::Database);
    if (!single || !own || !file.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive))
        throw DbError(
            there == files::Existing::Database ? files::targetRefusal(file) : QStringLiteral("arquivo já existe: ") + file);
    return true;
}

// A file beside target that takes the new copy until it is whole.
QString scratchBeside(const QString& target)
{
    QTemporaryFile scratch(target + QStringLiteral(".XXXXXX"));
    scratch.setAutoRemove(false);
    if (!scratch.open())
        throw DbError(scratch.errorString() + QStringLiteral(": ") + target);
    return scratch.fileName();
}

// The scratch put in the place of target in one step.
void putInPlace(const QString& scratch, const QString& target)
{
    if (std::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(scratch);
        throw DbError(QStringLiteral("não foi possível substituir ") + target);
    }
}

} // namespace

void backupDatabase(Connection& connection, const QString& file, int timeLimitMs)
{
    if (files::isDatabaseFile(file))
        throw DbError(files::databaseFileText() + u' ' + file);
    const QString target = files::resolvedPath(file);
    if (target.isEmpty())
        throw DbError(QStringLiteral("pasta inexistente: ") + file);
    // An earlier backup stays whole until the new one is: written beside it
    // and put in its place.
    const bool replacing = replacesEarlierBackup(connection.engine(), target);
    const QString written = replacing ? scratchBeside(target) : target;
    if (connection.engine() == Engine::SQLite)
        sqliteBackup(connection, written);
    else
        pgBackup(connection, written, timeLimitMs);
    if (replacing)
        putInPlace(written, target);
}

void copyBackup(Engine engine, const QString& from, const QString& to)
{
    if (files::isDatabaseFile(to))
        throw DbError(files::databaseFileText() + u' ' + to);
    const QString target = files::resolvedPath(to);
    if (target.isEmpty())
        throw DbError(QStringLiteral("pasta inexistente: ") + to);
    const bool replacing = replacesEarlierBackup(engine, target);
    const QString written = replacing ? scratchBeside(target) : target;
    if (replacing)
        QFile::remove(written);
    if (!QFile::copy(from, written)) {
        QFile::remove(written);
        throw DbError(QStringLiteral("não foi possível copiar para ") + to);
    }
    if (replacing)
        putInPlace(written, target);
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
    // Not the database itself, nor one some desk has open (a backup has no
    // log beside it): nothing of it is opened.
    if (const files::Existing there = files::whatIsAt(file);
        there == files::Existing::OwnDatabase || there == files::Existing::LiveDatabase)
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
