/*
 * Looks for damage in an SQLite file at three depths and remembers it for the whole process. The
 * header is judged from its first 100 bytes, the schema and chosen tables through the caller's
 * connection, and the whole file through a separate read-only handle that another thread may
 * interrupt. The checks only return their findings as text; recording them is a separate call. The
 * record is one mutex-guarded map, with an atomic flag in front so that lookups take no lock while
 * nothing is noted.
 */
#include "platform/db/filecheck.h"

#include "platform/db/connection.h"
#include "platform/db/sqlitefile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <atomic>
#include <memory>
#include <mutex>

namespace qv::db {
namespace {

// any turns true once an entry is in byFile and false once the map is emptied, both under m;
// readers may test it without the lock.
struct Damage {
    std::mutex m;
    QHash<QString, QString> byFile; // absolute path: damageText
    std::atomic<bool> any { false };
};

Damage& damage()
{
    static Damage* d = new Damage; // never destroyed: a check's thread may outlive main
    return *d;
}

// Relative and absolute spellings of a path share one entry; symbolic links are not resolved.
QString key(const QString& file)
{
    return QFileInfo(file).absoluteFilePath();
}

} // namespace

QString headerProblem(const QString& file)
{
    // Read through SQLite's own file layer: it keeps the file open while
    // another connection of the program holds a lock on it, where a read of
    // ours, once closed, would give every one of those locks away.
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // A failed open may still hand back a handle: it carries the message and has to be closed.
        const QString why = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString();
        sqlite3_close(handle);
        return QStringLiteral("arquivo ilegível: ") + why;
    }
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closing(handle, sqlite3_close);
    sqlite3_file* f = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods
        || f->pMethods->xFileSize(f, &size) != SQLITE_OK)
        return QStringLiteral("arquivo ilegível: ") + file;
    // A new file gets its header with its first table.
    if (size == 0)
        return QString();
    uchar b[100] = {};
    // The magic text is 15 characters and a zero byte, hence the explicit 16: a length taken from
    // the text would leave the zero out.
    if (size < 100 || f->pMethods->xRead(f, b, sizeof b, 0) != SQLITE_OK
        || QByteArray(reinterpret_cast<const char*>(b), 16) != QByteArray("SQLite format 3\0", 16))
        return QStringLiteral("cabeçalho do arquivo inválido");
    // Big-endian; 65536 does not fit in two bytes and is stored as 1. Bytes 0x10 0x00 give 4096,
    // bytes 0x00 0x01 give 65536.
    const quint32 pageSize = quint32(b[16]) << 8 | b[17];
    const quint32 page = pageSize == 1 ? 65536 : pageSize;
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 1000 & 999 is
    // 992 and is refused.
    if (page < 512 || page > 65536 || (page & (page - 1)) != 0)
        return QStringLiteral("cabeçalho do arquivo inválido: página de %1 bytes").arg(page);
    if (b[18] < 1 || b[18] > 2 || b[19] < 1 || b[19] > 2 || b[21] != 64 || b[22] != 32 || b[23] != 32)
        return QStringLiteral("cabeçalho do arquivo inválido");
    return QString();
}

QString startCheck(Connection& c, const QStringList& tables)
{
    if (c.engine() != Engine::SQLite)
        return QString();
    QStringList problems;
    try {
        QStringList checked { QStringLiteral("sqlite_master") };
        for (const QString& table : tables) {
            // Matched without regard to ASCII case and kept as the schema spells it; a table that
            // does not exist is skipped.
            const QVariant name
                = c.scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(:T)"),
                    { { QStringLiteral(":T"), table } });
            if (name.isValid())
                checked << name.toString();
        }
        for (const QString& table : checked) {
            Query q(c, QStringLiteral("PRAGMA quick_check(\"%1\")").arg(table));
            q.exec();
            while (q.next())
                if (const QString line = q.value(0).toString(); line != QLatin1String("ok"))
                    problems << line;
        }
    } catch (const DbError& e) {
        // A query that fails ends the remaining checks and counts as a problem itself, after the
        // lines already found.
        problems << e.message();
    }
    return problems.join(u'\n');
}

QString WholeFileCheck::run(QString* notRun)
{
    QStringList problems;
    try {
        SqliteFile f(file_, SQLITE_OPEN_READONLY);
        {
            // Testing stopped_ and publishing the handle under one lock leaves no gap: a stop() is
            // either seen here or finds the handle.
            std::lock_guard lock(m_);
            if (stopped_) {
                if (notRun)
                    *notRun = QStringLiteral("verificação interrompida");
                return QString();
            }
            handle_ = f.get();
        }
        // stop() must not reach the handle once it is closed.
        struct Forget {
            // Declared after f and so destroyed before it, on an exception too.
            WholeFileCheck& check;
            ~Forget()
            {
                std::lock_guard lock(check.m_);
                check.handle_ = nullptr;
            }
        } forget { *this };
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(f.get(), "PRAGMA quick_check", -1, &st, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                if (const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                    line != QLatin1String("ok"))
                    problems << line;
        // Taken before the finalize, as a later SQLite call may replace the message.
        const QString why = f.error();
        sqlite3_finalize(st);
        // The file itself refused to be read: that is damage; a stop or a busy
        // file is no finding.
        if (corruptCode(rc))
            problems << why;
        else if (rc != SQLITE_DONE && rc != SQLITE_OK) {
            // Lines already gathered are dropped, so an empty result means sound only if notRun
            // was left untouched.
            if (notRun)
                *notRun = why;
            return QString();
        }
    } catch (const DbError& e) {
        if (notRun)
            *notRun = e.message();
        return QString();
    }
    return problems.join(u'\n');
}

void WholeFileCheck::stop()
{
    // Held across the interrupt, so that run() cannot close the handle meanwhile.
    std::lock_guard lock(m_);
    stopped_ = true;
    if (handle_)
        sqlite3_interrupt(static_cast<sqlite3*>(handle_));
}

QString damageText(const QString& file, const QString& problems)
{
    return QStringLiteral("banco de dados danificado: ") + file + QStringLiteral(": ") + problems;
}

void noteDamage(const QString& file, const QString& problems)
{
    Damage& d = damage();
    std::lock_guard lock(d.m);
    // A later note for the same file replaces the earlier one.
    d.byFile.insert(key(file), damageText(file, problems));
    d.any = true;
}

QString damageOf(const QString& file)
{
    Damage& d = damage();
    if (!d.any)
        return QString();
    std::lock_guard lock(d.m);
    return d.byFile.value(key(file));
}

bool anyDamage()
{
    return damage().any;
}

void forgetDamage()
{
    Damage& d = damage();
    std::lock_guard lock(d.m);
    d.byFile.clear();
    d.any = false;
}

} // namespace qv::db
