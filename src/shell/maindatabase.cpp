#include "shell/maindatabase.h"

#include "platform/db/datalink.h"
#include "platform/db/schema.h"
#include "shell/application.h"
#include "core/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <filesystem>

namespace qv::shell {
namespace {

// The embedded file this run opened and found sound; empty otherwise.
QString g_checkedFile;

QString cleanEndNote(const QString& file) { return file + QStringLiteral("-clean"); }

// Size and modification time of the file and of its write-ahead log.
QByteArray fileState(const QString& file)
{
    QByteArray state;
    for (const QString& f : {file, file + QStringLiteral("-wal")}) {
        const std::filesystem::path path(QFile::encodeName(f).toStdString());
        std::error_code e;
        const auto size = std::filesystem::file_size(path, e);
        const auto time = e ? std::filesystem::file_time_type() : std::filesystem::last_write_time(path, e);
        state += e ? QByteArray("-") : QByteArray::number(qulonglong(size)) + ':' + QByteArray::number(qlonglong(time.time_since_epoch().count()));
        state += '\n';
    }
    return state;
}

// True when the last run ended in order and nothing touched the file since.
// The note goes either way, so that a run that does not end in order leaves none.
bool takeCleanEnd(const QString& file)
{
    QFile note(cleanEndNote(file));
    if (!note.open(QIODevice::ReadOnly))
        return false;
    const QByteArray noted = note.readAll();
    note.close();
    return note.remove() && noted == fileState(file);
}

} // namespace

upgrade::Result prepareSchema(db::Connection& c, const std::function<void()>& upgrading)
{
    db::SchemaLock lock(c);
    upgrade::Result result;
    if (c.dialect().tableExists(c, QStringLiteral("Sacvar2")) && !upgrade::isCurrent(c)) {
        if (upgrading)
            upgrading();
        result = upgrade::run(c);
    }
    QStringList indexesLeftOut;
    db::ensureSchema(c, db::SchemaRegistry::global(), &indexesLeftOut);
    for (const QString& index : indexesLeftOut)
        exceptionlog::append(QStringLiteral("índice não criado: ") + index);
    return result;
}

std::unique_ptr<db::Connection> openMainDatabase(QString* error, const std::function<void()>& upgrading)
{
    QString why;
    std::unique_ptr<db::Connection> c;
    if (const auto link = db::mainDataLink(&why)) {
        try {
            g_checkedFile.clear();
            const bool embedded = link->engine == db::Engine::SQLite;
            // Read before the connection puts its write-ahead log beside the file.
            const bool untouched = embedded && takeCleanEnd(link->file);
            c = db::Connection::open(*link, QStringLiteral("main"), db::createIfMissingFor(*link));
            // A damaged file only gets worse with every write: nothing is written to it.
            if (const QString problems = untouched ? QString() : c->quickCheck(); !problems.isEmpty()) {
                why = QStringLiteral("banco de dados danificado: ") + link->describe() + QStringLiteral(": ") + problems;
                c.reset();
            } else {
                if (embedded)
                    g_checkedFile = link->file;
                prepareSchema(*c, upgrading);
            }
        } catch (const db::DbError& e) {
            why = e.message();
            c.reset();
        }
    }
    if (!c) {
        exceptionlog::append(why);
        if (error)
            *error = why;
    }
    return c;
}

QString saFolderProblem()
{
    const QString folder = saFolder();
    QDir().mkpath(folder);
    QTemporaryFile probe(folder + QStringLiteral("gravacao_XXXXXX"));
    // A byte written and flushed: a full disk may still let the file be made.
    if (probe.open() && probe.write("x", 1) == 1 && probe.flush())
        return QString();
    return QStringLiteral("A pasta %1 não aceita gravação: %2").arg(QDir::toNativeSeparators(folder), probe.errorString());
}

void markCleanEnd()
{
    if (g_checkedFile.isEmpty())
        return;
    QFile note(cleanEndNote(g_checkedFile));
    if (note.open(QIODevice::WriteOnly))
        note.write(fileState(g_checkedFile));
    g_checkedFile.clear();
}

} // namespace qv::shell
