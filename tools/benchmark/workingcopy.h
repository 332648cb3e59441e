#pragma once
#include "platform/db/datalink.h"

#include <QString>
#include <QStringList>

class QTemporaryDir;

namespace qv::tools {

// The benchmark times a copy of the academy, made when it starts and thrown
// away when it ends: its committed postings, its reports' kept rows and the
// dead rows of its rolled-back runs never reach the database it was given,
// and every run starts from the same database. SQLite: a copy of the file
// in the temporary folder, on the disk before anything is timed; PostgreSQL:
// a database made from it as template.
// A copy is named after the benchmark's process, and `kind` tells two of one
// process apart.
class WorkingCopy {
public:
    explicit WorkingCopy(const db::DataLink& original, const QString& kind = QString());
    ~WorkingCopy();
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    // Empty when the copy could not be made, with why in error().
    bool made() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    const db::DataLink& link() const { return copy_; }

    // The copy's pages, just written, put out of the system's file cache, so
    // that its first reader reads them from the disk. PostgreSQL: the server's
    // changed pages written first (a checkpoint), then the copy's files under
    // its data folder let go; only for a server of this machine whose folder
    // this process may read. What kept it from doing so, or empty.
    QString leaveUncached() const;

    // Copies of the original that a benchmark left behind when it was
    // killed outright (nothing else leaves one): those named after a process
    // that no longer runs on this machine are removed, each told on stdout;
    // a PostgreSQL one only when no session is on it. A server elsewhere is
    // left alone.
    static void removeLeftBehind(const db::DataLink& original);

private:
    db::DataLink original_, copy_;
    QString error_;
};

// What the copy's making and the program's start wrote, put in the database
// files before anything is timed: SQLite's log written into the file and
// emptied, the server's changed pages to its disk. Else the first posting
// that fills the log pays for the copy's first checkpoint (0.6 to 1.5 s).
// The SQLite copy itself was put on the disk as it was made: a log with
// nothing to write back leaves the file unflushed.
// A server that refuses a checkpoint to this user is left to its own.
void flushCopy(db::Connection& c);

// The options that name a database to another process of the benchmark:
// the SQLite file, or a data-link file written in dir.
QStringList databaseArgs(const db::DataLink& link, const QTemporaryDir& dir, QString* error);

} // namespace qv::tools
