#include "platform/db/backup.h"

#include "core/exceptionlog.h"
#include "core/paths.h"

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
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace qv::db {
namespace {

// Enough of a file to know what SQLite's or pg_dump's first bytes say it is.
constexpr int kHeadBytes = 100;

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
bool sqliteSound(int fd, const QString& shown, QString* why, bool* damaged = nullptr)
{
    try {
        SqliteFile f(fd, shown, SQLITE_OPEN_READONLY);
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

// What a tool writes to its standard output, left unread.
constexpr int kDiscarded = -2;

// Runs one of the client tools to its end, or stops it at the time limit.
// input and output, when given, are descriptors the program holds, handed to
// the tool as its standard input and output: it opens no file by a name.
// Throws with the tool's own complaint.
void runTool(
    const QString& program, const QStringList& args, const QString& password, int timeLimitMs, int input = -1, int output = -1)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), password);
    // A server that does not take the connection is given up soon, with its cause.
    if (!env.contains(QStringLiteral("PGCONNECT_TIMEOUT")))
        env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    if (output >= 0 || output == kDiscarded)
        p.setStandardOutputFile(QProcess::nullDevice());
    // In the child, once Qt has set its channels: the held descriptors in their place.
    p.setChildProcessModifier([input, output] {
        if (input >= 0)
            ::dup2(input, STDIN_FILENO);
        if (output >= 0)
            ::dup2(output, STDOUT_FILENO);
    });
    p.start(program, args);
    if (!p.waitForStarted())
        throw DbError(program + QStringLiteral(": ") + p.errorString());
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

// pg_restore's reading of the whole dump fd holds, every block of it, as a
// restore would read it (the script it makes is left unread): a copy cut
// short is found before anything is restored.
bool dumpSound(int fd, QString* why)
{
    try {
        if (::lseek(fd, 0, SEEK_SET) != 0)
            throw DbError(QString::fromLocal8Bit(std::strerror(errno)));
        runTool(QStringLiteral("pg_restore"), { QStringLiteral("--file=-") }, QString(), kToolTimeLimitMs, fd, kDiscarded);
    } catch (const DbError& e) {
        if (why)
            *why = e.message();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the files

QString shown(const QString& file)
{
    return QDir::toNativeSeparators(file);
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

BackupError refusal(const files::Written& written, const QString& words, const QString& given)
{
    return BackupError(written, words + u' ' + (given.isEmpty() ? written.file : given));
}

// A refusal of the door in a backup's words, built as every refusal's are:
// the database's own, a folder's or another kind's as the caller says them,
// a full drive's, or the system's error on what was done.
BackupError doorRefusal(
    const files::Written& w, const QString& given, const QString& folder, const QString& other, const QString& doing)
{
    const QString failed = QStringLiteral("não foi possível %1 (%2):").arg(doing, systemText(w.error ? w.error : EIO));
    return refusal(w, files::refusalWords(w, w.refusal == files::Refusal::Folder ? folder : other, failed), given);
}

// A backup's file not written.
BackupError writeRefusal(const files::Written& w, const QString& given)
{
    return doorRefusal(
        w, given, QStringLiteral("pasta já existe:"), QStringLiteral("arquivo já existe:"), QStringLiteral("gravar"));
}

files::FileKind backupKind(Engine engine)
{
    // No empty file is a backup of either engine.
    return { engine == Engine::SQLite ? files::sqliteHeader() : QByteArrayLiteral("PGDMP"), false };
}

// What is at a backup's name, looked at through a link there, refused in
// its own words unless it is nothing or an earlier backup of this engine: a
// plain file of its kind under this name alone, named as backups are, in
// rollback mode (a database in write-ahead mode is a desk's).
void refuseUnlessEarlierBackup(Engine engine, const QString& file)
{
    files::FileReader look(file, files::LinkAtName::Followed);
    const files::Refusal r = look.open();
    const files::Written w = look.result();
    switch (r) {
    case files::Refusal::None:
        break;
    case files::Refusal::Failed:
        if (w.missing())
            return;
        [[fallthrough]];
    case files::Refusal::Database:
    case files::Refusal::Folder:
    case files::Refusal::OtherKind:
        throw writeRefusal(w, file);
    }
    const QByteArray head = look.head(kHeadBytes);
    const bool named = file.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive);
    if (files::beginsAsSqliteFile(head) && (engine != Engine::SQLite || !files::beginsAsRollbackDatabase(head) || !named))
        throw writeRefusal({ files::Refusal::Database, w.file }, file);
    if (look.reachedByLink() || look.names() > 1 || look.size() == 0 || !named || !head.startsWith(backupKind(engine).header))
        throw writeRefusal({ files::Refusal::OtherKind, w.file }, file);
}

// The door's writer of a backup at file, open on its scratch.
std::unique_ptr<files::FileWriter> openTarget(Engine engine, const QString& file)
{
    if (files::resolvedPath(file).isEmpty())
        throw refusal({ files::Refusal::Failed, shown(file), ENOENT }, QStringLiteral("pasta inexistente:"), file);
    refuseUnlessEarlierBackup(engine, file);
    auto writer
        = std::make_unique<files::FileWriter>(file, files::WriteWay::Replace, backupKind(engine), files::LinkAtName::Refused);
    if (writer->open() != files::Refusal::None)
        throw writeRefusal(writer->result(), file);
    return writer;
}

std::function<void(const QString&)>& beforeNaming()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// Given its name in one step, over nothing or an earlier backup only, asked
// again now; then the name holds what was written.
void putInPlace(files::FileWriter& writer, const QString& file)
{
    if (beforeNaming())
        beforeNaming()(writer.scratch());
    if (writer.commit() != files::Refusal::None)
        throw writeRefusal(writer.result(), file);
}

// The drive the descriptor's file lies on has no room left.
bool driveFull(int fd)
{
    struct statvfs v { };
    return ::fstatvfs(fd, &v) == 0 && v.f_bavail == 0;
}

void sqliteBackup(Connection& c, files::FileWriter& writer, const QString& file)
{
    const int fd = writer.descriptor();
    {
        SqliteFile target(fd, writer.file(), SQLITE_OPEN_READWRITE);
        try {
            copyPages(handleOf(c), target.get(), writer.file());
        } catch (const DbError&) {
            if (const int error = target.systemError()) {
                writer.failed(error);
                throw writeRefusal(writer.result(), file);
            }
            throw;
        }
    }
    // One self-contained file in rollback mode: a file in write-ahead mode is
    // a desk's database, no backup. Its format's versions, as leaving that
    // mode writes them.
    static const char rollback[2] = { 1, 1 };
    if (::pwrite(fd, rollback, sizeof rollback, 18) != qsizetype(sizeof rollback)) {
        writer.failed(errno);
        throw writeRefusal(writer.result(), file);
    }
    QString why;
    bool damaged = false;
    if (!sqliteSound(fd, writer.file(), &why, &damaged)) {
        // The copy holds the database's own pages: its damage is the database's.
        if (damaged) {
            noteDamage(c.dataLink().file, why);
            exceptionlog::append(damageText(c.dataLink().file, why));
        }
        throw DbError(QStringLiteral("cópia com defeito: ") + why);
    }
    QByteArray head(kHeadBytes, '\0');
    head.truncate(int(std::max<ssize_t>(::pread(fd, head.data(), size_t(head.size()), 0), 0)));
    if (!files::beginsAsRollbackDatabase(head))
        throw refusal({ files::Refusal::Failed, writer.file(), EIO }, QStringLiteral("cópia ainda no modo de log:"), file);
}

void pgBackup(Connection& c, files::FileWriter& writer, const QString& file, int timeLimitMs)
{
    const DataLink& link = c.dataLink();
    QStringList args = connectionArguments(link);
    args << QStringLiteral("--format=custom") << QStringLiteral("--dbname=") + link.database;
    try {
        runTool(QStringLiteral("pg_dump"), args, link.password, timeLimitMs, -1, writer.descriptor());
    } catch (const DbError&) {
        if (driveFull(writer.descriptor())) {
            writer.failed(ENOSPC);
            throw writeRefusal(writer.result(), file);
        }
        throw;
    }
    QString why;
    if (!dumpSound(writer.descriptor(), &why))
        throw DbError(QStringLiteral("cópia com defeito: ") + why);
}

// Whether what fd holds from its start is a backup of the engine: its
// first bytes; the refusal otherwise, in the restore's words.
void refuseUnlessBackupBytes(Engine engine, const QByteArray& head, const files::Written& w, const QString& given)
{
    // A database's file or log, known by its first bytes however it is named
    // (another academy's by a second name): never a backup.
    if (files::beginsAsSqliteFile(head) && !files::beginsAsRollbackDatabase(head))
        throw refusal({ files::Refusal::Database, w.file }, files::databaseFileText(), given);
    // (Another engine's backup is only of another kind.)
    if (engine == Engine::SQLite ? !files::beginsAsRollbackDatabase(head) : !head.startsWith(backupKind(engine).header))
        throw refusal({ files::Refusal::OtherKind, w.file }, QStringLiteral("não é um backup:"), given);
}

// A restore's source not read.
BackupError readRefusal(const files::Written& w, const QString& given)
{
    if (w.missing())
        return refusal(w, QStringLiteral("arquivo inexistente:"), given);
    return doorRefusal(
        w, given, QStringLiteral("é uma pasta:"), QStringLiteral("não é um arquivo comum:"), QStringLiteral("ler"));
}

} // namespace

void backupDatabase(Connection& connection, const QString& file, int timeLimitMs)
{
    const std::unique_ptr<files::FileWriter> writer = openTarget(connection.engine(), file);
    if (connection.engine() == Engine::SQLite)
        sqliteBackup(connection, *writer, file);
    else
        pgBackup(connection, *writer, file, timeLimitMs);
    putInPlace(*writer, file);
}

void copyBackup(Engine engine, const QString& from, const QString& to)
{
    files::FileReader source(from);
    if (source.open() != files::Refusal::None)
        throw readRefusal(source.result(), from);
    refuseUnlessBackupBytes(engine, source.head(kHeadBytes), source.result(), from);
    const std::unique_ptr<files::FileWriter> writer = openTarget(engine, to);
    if (!writer->copyFrom(source))
        throw writeRefusal(writer->result(), to);
    putInPlace(*writer, to);
}

void setBeforeNaming(std::function<void(const QString& scratch)> hook)
{
    beforeNaming() = std::move(hook);
}

QStringList removeLeftScratches(const QString& folder)
{
    // The door's scratch ("qvtmp-" and six letters), and an earlier version's
    // (six letters) with the journal SQLite kept beside it.
    static const QRegularExpression scratchName(
        QStringLiteral("^(Quorvale.*\\.bak\\.(?:qvtmp-[a-z0-9]{6}|[A-Za-z0-9]{6}))(-journal|-wal|-shm)?$"));
    static const char* const companions[] = { "-journal", "-wal", "-shm" };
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
            for (const char* companion : companions)
                if (QFile::remove(scratch + QLatin1String(companion)))
                    removed << name + QLatin1String(companion);
        }
        ::close(fd);
    }
    return removed;
}

bool backupIsSound(Engine engine, const QString& file, QString* why)
{
    files::FileReader source(file);
    if (source.open() != files::Refusal::None) {
        if (why)
            *why = readRefusal(source.result(), file).message();
        return false;
    }
    if (engine == Engine::SQLite)
        return sqliteSound(source.descriptor(), shown(file), why);
    return dumpSound(source.descriptor(), why);
}

namespace {

// A link at a source's name is never followed to be read; what it leads to
// only chooses the words (a database's, however reached), naming the link.
BackupError linkRefusal(Engine engine, const files::Written& w, const QString& given)
{
    files::FileReader look(given, files::LinkAtName::Followed);
    bool database = look.open() == files::Refusal::Database;
    if (look.result()) {
        try {
            refuseUnlessBackupBytes(engine, look.head(kHeadBytes), look.result(), given);
        } catch (const BackupError& e) {
            database = e.refusal() == files::Refusal::Database;
        }
    }
    if (database)
        return refusal({ files::Refusal::Database, w.file }, files::databaseFileText(), given);
    return readRefusal(w, given);
}

} // namespace

RestoreSource::RestoreSource(Engine engine, const QString& file)
    : engine_(engine)
    , file_(file)
{
    files::FileReader source(file);
    if (source.open() != files::Refusal::None) {
        const files::Written w = source.result();
        throw w.refusal == files::Refusal::OtherKind && w.error == ELOOP ? linkRefusal(engine, w, file) : readRefusal(w, file);
    }
    // Known by its bytes before anything opens it as a database.
    refuseUnlessBackupBytes(engine, source.head(kHeadBytes), source.result(), file);
    copy_ = std::make_unique<files::PrivateFile>(saFolder());
    if (copy_->open() != files::Refusal::None || !copy_->copyFrom(source)) {
        const files::Written w { copy_->result().refusal, source.result().file, copy_->result().error };
        throw refusal(w, QStringLiteral("não foi possível copiar (%1):").arg(systemText(w.error ? w.error : EIO)), file);
    }
    // The copy is what is checked and restored.
    refuseUnlessBackupBytes(
        engine,
        [&] {
            QByteArray head(kHeadBytes, '\0');
            head.truncate(int(std::max<ssize_t>(::pread(copy_->descriptor(), head.data(), size_t(head.size()), 0), 0)));
            return head;
        }(),
        source.result(), file);
    QString why;
    const bool sound
        = engine == Engine::SQLite ? sqliteSound(copy_->descriptor(), shown(file), &why) : dumpSound(copy_->descriptor(), &why);
    if (!sound)
        throw DbError(QStringLiteral("cópia com defeito: %1: %2").arg(shown(file), why));
}

RestoreSource::~RestoreSource() = default;

int RestoreSource::descriptor() const
{
    return copy_ ? copy_->descriptor() : -1;
}

void restoreDatabase(const DataLink& link, const RestoreSource& source, int timeLimitMs)
{
    if (source.engine() != link.engine)
        throw DbError(QStringLiteral("backup de outro banco: ") + source.file());
    if (link.engine == Engine::SQLite) {
        SqliteFile from(source.descriptor(), shown(source.file()), SQLITE_OPEN_READONLY);
        SqliteFile target(link.file, SQLITE_OPEN_READWRITE);
        copyPages(from.get(), target.get(), link.file);
        return;
    }
    if (::lseek(source.descriptor(), 0, SEEK_SET) != 0)
        throw DbError(systemText(errno) + QStringLiteral(": ") + source.file());
    QStringList args = connectionArguments(link);
    // One transaction: a restore that fails half-way leaves the database as it was.
    args << QStringLiteral("--clean") << QStringLiteral("--if-exists") << QStringLiteral("--no-owner")
         << QStringLiteral("--no-privileges") << QStringLiteral("--single-transaction") << QStringLiteral("--exit-on-error")
         << QStringLiteral("--dbname=") + link.database;
    runTool(QStringLiteral("pg_restore"), args, link.password, timeLimitMs, source.descriptor());
}

void restoreDatabase(const DataLink& link, const QString& file, int timeLimitMs)
{
    const RestoreSource source(link.engine, file);
    restoreDatabase(link, source, timeLimitMs);
}

void refreshStatistics(Connection& connection, bool sampled)
{
    if (connection.engine() != Engine::SQLite)
        return;
    connection.exec(QStringLiteral("PRAGMA analysis_limit = %1").arg(sampled ? 1000 : 0));
    connection.exec(QStringLiteral("ANALYZE"));
}

} // namespace qv::db
