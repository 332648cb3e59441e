#pragma once
#include "platform/db/connection.h"
#include "platform/db/dberror.h"

#include <QByteArray>
#include <QFile>
#include <sqlite3.h>

namespace qv::db {

// The SQLite handle Qt keeps for c; null on PostgreSQL or when it is closed.
sqlite3* sqliteHandle(Connection& c);

// An sqlite3 handle of our own on a file, outside Qt's connections (a check
// on a thread of its own, a restore's target), closed on every way out.
// Throws DbError when the file cannot be opened.
class SqliteFile {
public:
    SqliteFile(const QString& file, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &h_, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = h_ ? QString::fromUtf8(sqlite3_errmsg(h_)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(h_);
            h_ = nullptr;
            throw DbError(why + QStringLiteral(": ") + file);
        }
        sqlite3_busy_timeout(h_, 15000);
        addTextFunctions(h_);
    }
    // A file the program holds open (a backup's scratch, a restore's copy):
    // every page read and written through that descriptor, no journal nor
    // log beside it, nothing opened by a name. shown names it in a failure.
    SqliteFile(int descriptor, const QString& shown, int flags);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;
    sqlite3* get() const { return h_; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(h_)); }
    // The system's error of the last read or write through a held descriptor
    // that failed; 0 when none did.
    int systemError() const;

private:
    sqlite3* h_ = nullptr;
    QByteArray held_; // the name the held descriptor goes by in its file system
};

// The file itself refused to be read (damaged, or not a database at all), as
// opposed to a busy file or an interrupted statement.
inline bool corruptCode(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

} // namespace qv::db
