#include "workingcopy.h"

#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace qv::tools {
namespace {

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

} // namespace

WorkingCopy::WorkingCopy(const db::DataLink& original)
    : original_(original)
    , copy_(original)
{
    const QString suffix = QStringLiteral("_bench_%1").arg(QCoreApplication::applicationPid());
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
        for (const QString& part : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-clean") })
            QFile::remove(copy_.file + part);
        return;
    }
    if (!made())
        return;
    try {
        serverConnection(original_)->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(copy_.database)));
    } catch (const db::DbError&) {
    }
}

} // namespace qv::tools
