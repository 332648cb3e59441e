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
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSysInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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
            // The copy is one self-contained file, without a write-ahead log
            // beside it: a file in that mode is a desk's database, no backup.
            if (sqlite3_exec(target.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
                throw DbError(QString::fromUtf8(sqlite3_errmsg(target.get())) + QStringLiteral(": ") + file);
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

QString strerrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The first bytes of a plain file, through its links; empty for anything else.
QByteArray headOf(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes;
    struct stat s { };
    if (::fstat(fd, &s) == 0 && S_ISREG(s.st_mode)) {
        bytes.resize(100);
        const ssize_t n = ::read(fd, bytes.data(), size_t(bytes.size()));
        bytes.truncate(n > 0 ? int(n) : 0);
    }
    ::close(fd);
    return bytes;
}

// What SQLite's own first bytes say a file is.
enum class SqliteHead {
    None,
    Database, // in rollback mode, as every backup is
    LoggedDatabase, // in write-ahead mode, as every desk's database is
    Companion, // a write-ahead log, a rollback journal or the log's shared memory
};

SqliteHead sqliteHeadOf(const QByteArray& b)
{
    if (b.startsWith(files::sqliteHeader()))
        return b.size() > 19 && (b[18] == 2 || b[19] == 2) ? SqliteHead::LoggedDatabase : SqliteHead::Database;
    const auto u32At = [&](int at, bool bigEndian) {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= quint32(uchar(b[at + i])) << (bigEndian ? 8 * (3 - i) : 8 * i);
        return v;
    };
    if (b.size() >= 8) {
        const quint32 magic = u32At(0, true);
        if (magic == 0x377f0682 || magic == 0x377f0683)
            return SqliteHead::Companion;
        if (b.startsWith(QByteArray::fromHex("d9d505f920a163d7")))
            return SqliteHead::Companion;
    }
    // The shared memory's header, twice, in the machine's own order.
    constexpr quint32 kIndexVersion = 3007000;
    const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (b.size() >= 52 && u32At(0, !little) == kIndexVersion && u32At(48, !little) == kIndexVersion)
        return SqliteHead::Companion;
    return SqliteHead::None;
}

// A database's file or log, known by its first bytes however it is named
// (another academy's by a second name): never a backup of this engine.
bool databaseByItsBytes(Engine engine, SqliteHead head)
{
    return head == SqliteHead::LoggedDatabase || head == SqliteHead::Companion
        || (head == SqliteHead::Database && engine != Engine::SQLite);
}

QString shown(const QString& file)
{
    return QDir::toNativeSeparators(file);
}

BackupError refusal(BackupFault fault, const QString& words, const QString& file, const QString& given = QString())
{
    return BackupError(fault, words + u' ' + (given.isEmpty() ? file : given), file);
}

// What a backup written at file would replace, refused unless it is nothing
// or an earlier backup. Returns whether there is an earlier backup to replace.
bool replacesEarlierBackup(Engine engine, const QString& file)
{
    const files::Existing there = files::whatIsAt(file, backupKind(engine));
    switch (there) {
    case files::Existing::Nothing:
        return false;
    case files::Existing::OwnDatabase:
    case files::Existing::LiveDatabase:
        throw refusal(BackupFault::DatabaseFile, files::databaseFileText(), shown(file));
    case files::Existing::Folder:
        throw refusal(BackupFault::NotABackup, QStringLiteral("pasta já existe:"), shown(file));
    case files::Existing::Database:
    case files::Existing::OfKind:
    case files::Existing::Other:
        break;
    }
    const SqliteHead head = sqliteHeadOf(headOf(file));
    if (databaseByItsBytes(engine, head))
        throw refusal(BackupFault::DatabaseFile, files::databaseFileText(), shown(file));
    const bool named = file.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive);
    if (head == SqliteHead::Database && !named)
        throw refusal(BackupFault::DatabaseFile, files::databaseFileText(), shown(file));
    // An earlier backup: a plain file of the engine's kind by this name alone
    // (no link to it, none from it), named as backups are. An empty file is
    // no backup of either engine.
    struct stat s { };
    const bool single
        = ::lstat(QFile::encodeName(file).constData(), &s) == 0 && S_ISREG(s.st_mode) && s.st_nlink == 1 && s.st_size > 0;
    if (there == files::Existing::Other || !single || !named)
        throw refusal(BackupFault::NotABackup, QStringLiteral("arquivo já existe:"), shown(file));
    return true;
}

std::function<void(const QString&)>& beforeNaming()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

const char* const kScratchCompanions[] = { "-journal", "-wal", "-shm" };

void removeWithCompanions(const QString& file)
{
    QFile::remove(file);
    for (const char* companion : kScratchCompanions)
        QFile::remove(file + QLatin1String(companion));
}

// A file beside the target that takes the new backup until it is whole,
// named after it. It is held while it lives, so that the expiry removes only
// one a kill left.
class Scratch {
public:
    explicit Scratch(const QString& target)
        : file_(target + QStringLiteral(".XXXXXX"))
        , target_(target)
    {
        file_.setAutoRemove(false);
        if (!file_.open())
            throw refusal(BackupFault::WriteFailed, file_.errorString() + u':', shown(target));
        path_ = file_.fileName();
        ::flock(file_.handle(), LOCK_EX | LOCK_NB);
    }
    ~Scratch()
    {
        if (!placed_)
            removeWithCompanions(path_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const QString& path() const { return path_; }
    int fd() const { return file_.handle(); }

    // Given the target's name in one step, over nothing or an earlier backup
    // only, asked again now; then the name holds what was written.
    void putInPlace(Engine engine)
    {
        const auto failed = [&](const char* what) {
            const int error = errno;
            throw refusal(BackupFault::WriteFailed, QString::fromUtf8(what) + strerrorText(error) + u':', shown(target_));
        };
        if (::fsync(fd()) != 0)
            failed("não foi possível gravar: ");
        struct stat written { };
        if (::stat(QFile::encodeName(path_).constData(), &written) != 0)
            failed("cópia desaparecida: ");
        if (beforeNaming())
            beforeNaming()(path_);
        const QByteArray from = QFile::encodeName(path_), to = QFile::encodeName(target_);
        int rc = 0;
        if (replacesEarlierBackup(engine, target_)) {
            rc = std::rename(from.constData(), to.constData());
        } else {
            rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
            // A file system that cannot refuse to replace: nothing was there a moment ago.
            if (rc != 0 && (errno == EINVAL || errno == ENOSYS))
                rc = std::rename(from.constData(), to.constData());
        }
        if (rc != 0)
            failed("não foi possível dar o nome: ");
        placed_ = true;
        struct stat now { };
        if (::lstat(to.constData(), &now) != 0 || now.st_dev != written.st_dev || now.st_ino != written.st_ino)
            failed("o nome não tem a cópia: ");
        const int folder
            = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }

private:
    QTemporaryFile file_;
    QString target_, path_;
    bool placed_ = false;
};

QString checkedTarget(const QString& file)
{
    if (files::isDatabaseFile(file))
        throw refusal(BackupFault::DatabaseFile, files::databaseFileText(), file);
    const QString target = files::resolvedPath(file);
    if (target.isEmpty())
        throw refusal(BackupFault::WriteFailed, QStringLiteral("pasta inexistente:"), file);
    return target;
}

// Every byte of from written to fd, or the failure.
void copyInto(const QString& from, int fd, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw refusal(BackupFault::WriteFailed, source.errorString() + u':', shown(from));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = source.read(chunk.data(), chunk.size());
        if (n < 0)
            throw refusal(BackupFault::WriteFailed, source.errorString() + u':', shown(from));
        if (n == 0)
            break;
        for (qint64 done = 0; done < n;) {
            const ssize_t w = ::write(fd, chunk.constData() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                throw refusal(BackupFault::WriteFailed,
                    QStringLiteral("não foi possível copiar (%1):").arg(strerrorText(w < 0 ? errno : ENOSPC)), shown(to));
            done += w;
        }
        total += n;
    }
    if (total != source.size())
        throw refusal(BackupFault::WriteFailed, QStringLiteral("cópia incompleta:"), shown(to));
}

} // namespace

void backupDatabase(Connection& connection, const QString& file, int timeLimitMs)
{
    const QString target = checkedTarget(file);
    replacesEarlierBackup(connection.engine(), target);
    Scratch scratch(target);
    if (connection.engine() == Engine::SQLite) {
        sqliteBackup(connection, scratch.path());
        if (sqliteHeadOf(headOf(scratch.path())) != SqliteHead::Database)
            throw refusal(BackupFault::WriteFailed, QStringLiteral("cópia ainda no modo de log:"), shown(target));
    } else
        pgBackup(connection, scratch.path(), timeLimitMs);
    scratch.putInPlace(connection.engine());
}

void copyBackup(Engine engine, const QString& from, const QString& to)
{
    const QString target = checkedTarget(to);
    replacesEarlierBackup(engine, target);
    Scratch scratch(target);
    copyInto(from, scratch.fd(), target);
    scratch.putInPlace(engine);
}

void setBeforeNaming(std::function<void(const QString& scratch)> hook)
{
    beforeNaming() = std::move(hook);
}

QStringList removeLeftScratches(const QString& folder)
{
    static const QRegularExpression scratchName(QStringLiteral("^(Quorvale.*\\.bak\\.[A-Za-z0-9]{6})(-journal|-wal|-shm)?$"));
    QStringList removed;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({ QStringLiteral("Quorvale*.bak.*") }, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = scratchName.match(name);
        if (!m.hasMatch())
            continue;
        const QString scratch = dir.filePath(m.captured(1));
        const QByteArray path = QFile::encodeName(scratch);
        struct stat s { };
        if (m.hasCaptured(2)) {
            // Its scratch decides; one gone leaves nothing to keep it for.
            if (::lstat(path.constData(), &s) != 0 && QFile::remove(dir.filePath(name)))
                removed << name;
            continue;
        }
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::fstat(fd, &s) == 0 && S_ISREG(s.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && QFile::remove(scratch)) {
            removed << name;
            for (const char* companion : kScratchCompanions)
                if (QFile::remove(scratch + QLatin1String(companion)))
                    removed << name + QLatin1String(companion);
        }
        ::close(fd);
    }
    return removed;
}

void checkRestoreSource(Engine engine, const QString& file)
{
    const QString resolved = files::resolvedPath(file);
    const QString named
        = shown(resolved.isEmpty() ? QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(file)) : resolved);
    switch (files::whatIsAt(file)) {
    case files::Existing::OwnDatabase:
    case files::Existing::LiveDatabase:
        throw refusal(BackupFault::DatabaseFile, files::databaseFileText(), named, file);
    case files::Existing::Nothing:
        throw refusal(BackupFault::NotABackup, QStringLiteral("arquivo inexistente:"), named, file);
    case files::Existing::Folder:
        throw refusal(BackupFault::NotABackup, QStringLiteral("é uma pasta:"), named, file);
    case files::Existing::Database:
    case files::Existing::OfKind:
    case files::Existing::Other:
        break;
    }
    // Known by its bytes before SQLite opens it: a database in write-ahead
    // mode opened would have its log made beside the name.
    const QByteArray head = headOf(file);
    const SqliteHead sqlite = sqliteHeadOf(head);
    // (Another engine's backup is only of another kind.)
    if (sqlite == SqliteHead::LoggedDatabase || sqlite == SqliteHead::Companion)
        throw refusal(BackupFault::DatabaseFile, files::databaseFileText(), named, file);
    if (engine == Engine::SQLite ? sqlite != SqliteHead::Database : !head.startsWith(backupKind(engine)))
        throw refusal(BackupFault::NotABackup, QStringLiteral("não é um backup:"), named, file);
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
    checkRestoreSource(link.engine, file);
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
