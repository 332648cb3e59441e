#include "workingcopy.h"

#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace qv::tools {
namespace {

const QString kSqliteParts[] = { QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-clean") };

// The server's own database, from which another is made or dropped.
std::unique_ptr<db::Connection> serverConnection(const db::DataLink& link)
{
    db::DataLink admin = link;
    admin.database = QStringLiteral("postgres");
    return db::Connection::open(admin, QStringLiteral("copier"), db::CreateIfMissing::No);
}

QString quoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString sqlitePrefix()
{
    return QStringLiteral("qv-benchmark_bench_");
}

// Our own copy goes even while a session of ours is still on it: the process
// that had it may have just been killed, and the server not yet have noticed.
// One left behind goes only when nobody is on it.
void dropDatabase(db::Connection& server, const QString& name, bool ours)
{
    const bool force = ours && server.scalar(QStringLiteral("SHOW server_version_num")).toInt() >= 130000;
    for (int attempt = 0;; ++attempt) {
        try {
            server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1%2")
                            .arg(quoted(name), force ? QStringLiteral(" WITH (FORCE)") : QString()));
            return;
        } catch (const db::DbError&) {
            if (!ours || attempt >= 20)
                throw;
            QThread::msleep(500);
        }
    }
}

// Whether the process that named a copy still runs here (this one has made none yet).
bool stillRunning(qint64 pid)
{
    return pid != QCoreApplication::applicationPid() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// A file just written put on the disk, and with dropCache out of the
// system's file cache too. Only for a file no connection of this process
// has open: closing another descriptor of it would let go of its locks.
void writeOut(const QString& file, bool dropCache)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    if (dropCache)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

bool localServer(const db::DataLink& link)
{
    return link.host.isEmpty() || link.host.startsWith(u'/') || link.host == QLatin1String("127.0.0.1")
        || link.host == QLatin1String("::1") || link.host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

} // namespace

WorkingCopy::WorkingCopy(const db::DataLink& original, const QString& kind)
    : original_(original)
    , copy_(original)
{
    const QString suffix = QStringLiteral("_bench_%1%2").arg(QCoreApplication::applicationPid()).arg(kind);
    if (original.engine == db::Engine::SQLite) {
        // In the temporary folder: the database's own folder may be one not to write in.
        copy_.file = QDir::temp().filePath(QStringLiteral("qv-benchmark%1-%2").arg(suffix, QFileInfo(original.file).fileName()));
        // The log too: what it holds is not yet in the file.
        for (const QString& part : { QString(), QStringLiteral("-wal") }) {
            QFile::remove(copy_.file + part);
            if (!QFile::exists(original.file + part))
                continue;
            if (QProcess::execute(
                    QStringLiteral("cp"), { QStringLiteral("--reflink=auto"), original.file + part, copy_.file + part })
                != 0)
                error_ = QStringLiteral("could not copy %1").arg(original.file + part);
            // Else the copy waits in the system's cache, to be written by the
            // first flush of the file: a posting's checkpoint of the log, as
            // the log's own emptying flushes the file only when it has pages
            // to write back (none in a copy of an academy the program has
            // already brought up to date).
            writeOut(copy_.file + part, false);
        }
        return;
    }
    copy_.database = original.database + suffix;
    try {
        auto server = serverConnection(original);
        // Another session on the academy (a copy being made of it) holds the template a moment.
        for (int attempt = 0;; ++attempt) {
            try {
                server->exec(
                    QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(quoted(copy_.database), quoted(original.database)));
                break;
            } catch (const db::DbError&) {
                if (attempt >= 30)
                    throw;
                QThread::msleep(1000);
            }
        }
    } catch (const db::DbError& e) {
        error_ = e.message();
    }
}

WorkingCopy::~WorkingCopy()
{
    if (original_.engine == db::Engine::SQLite) {
        for (const QString& part : kSqliteParts)
            QFile::remove(copy_.file + part);
        return;
    }
    if (!made())
        return;
    try {
        dropDatabase(*serverConnection(original_), copy_.database, true);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "qv-benchmark: the working copy %s could not be dropped: %s\n", qPrintable(copy_.database),
            qPrintable(e.message()));
    }
}

QString WorkingCopy::leaveUncached() const
{
    // Written pages are let go only once they are on the disk.
    if (original_.engine == db::Engine::SQLite) {
        for (const QString& part : kSqliteParts)
            writeOut(copy_.file + part, true);
        return {};
    }
    if (!localServer(original_))
        return QStringLiteral("the server is not on this machine");
    QString folder;
    try {
        auto server = serverConnection(original_);
        // A new database's pages go through the server's buffers.
        server->exec(QStringLiteral("CHECKPOINT"));
        const QString data
            = server->scalar(QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'data_directory'")).toString();
        const QString oid = server
                                ->scalar(QStringLiteral("SELECT oid FROM pg_database WHERE datname = :N"),
                                    { { QStringLiteral(":N"), copy_.database } })
                                .toString();
        if (data.isEmpty() || oid.isEmpty())
            return QStringLiteral("the server does not say where the copy's files are (a superuser's session is needed)");
        folder = QDir(data).filePath(QStringLiteral("base/") + oid);
    } catch (const db::DbError& e) {
        return e.message();
    }
    const QStringList files = QDir(folder).entryList(QDir::Files);
    if (files.isEmpty())
        return QStringLiteral("the copy's files in %1 cannot be read by this process").arg(folder);
    for (const QString& file : files)
        writeOut(QDir(folder).filePath(file), true);
    return {};
}

void WorkingCopy::removeLeftBehind(const db::DataLink& original)
{
    // The process's number follows the prefix.
    static const QRegularExpression pidOf(QStringLiteral("_bench_(\\d+)"));
    if (original.engine == db::Engine::SQLite) {
        QDir temp = QDir::temp();
        for (const QString& name : temp.entryList({ sqlitePrefix() + u'*' }, QDir::Files)) {
            const QRegularExpressionMatch m = pidOf.match(name);
            if (m.hasMatch() && !stillRunning(m.captured(1).toLongLong()) && temp.remove(name))
                std::printf("removed %s, left behind by a benchmark that was killed\n", qPrintable(temp.filePath(name)));
        }
        return;
    }
    if (!localServer(original))
        return;
    try {
        auto server = serverConnection(original);
        db::Query q(*server, QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE :P ORDER BY datname"));
        q.bind(QStringLiteral(":P"),
            QString(original.database).replace(u'_', QStringLiteral("\\_")) + QStringLiteral("\\_bench\\_%"));
        q.exec();
        QStringList left;
        while (q.next()) {
            const QString name = q.text(QStringLiteral("datname"));
            const QRegularExpressionMatch m = pidOf.match(name.mid(original.database.size()));
            if (m.hasMatch() && m.capturedStart() == 0 && !stillRunning(m.captured(1).toLongLong()))
                left << name;
        }
        for (const QString& name : left) {
            try {
                dropDatabase(*server, name, false);
                std::printf("dropped the database %s, left behind by a benchmark that was killed\n", qPrintable(name));
            } catch (const db::DbError&) {
                // in use after all: not ours to take
            }
        }
    } catch (const db::DbError&) {
        // the copy about to be made says what is wrong with the server
    }
}

void flushCopy(db::Connection& c)
{
    if (c.engine() == db::Engine::SQLite) {
        c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return;
    }
    try {
        c.exec(QStringLiteral("CHECKPOINT"));
    } catch (const db::DbError&) {
        // not a superuser's session
    }
}

QStringList databaseArgs(const db::DataLink& link, const QTemporaryDir& dir, QString* error)
{
    if (link.engine == db::Engine::SQLite)
        return { QStringLiteral("--sqlite"), link.file };
    const QString file = dir.filePath(QStringLiteral("copy%1.udl").arg(QDir(dir.path()).entryList(QDir::Files).size()));
    if (!link.write(file, error))
        return {};
    return { QStringLiteral("--link"), file };
}

} // namespace qv::tools
