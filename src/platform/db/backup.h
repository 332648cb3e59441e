#pragma once
#include "platform/db/datalink.h"
#include "platform/db/dberror.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qv::db {

class Connection;

// Why a backup's file was not written, or a restore's source not taken.
enum class BackupFault {
    DatabaseFile, // a database's file or its log, ours or another academy's
    NotABackup, // a folder, a file of another kind, a backup under a second name
    WriteFailed, // the write itself (a full disk, a drive gone)
};
class BackupError : public DbError {
public:
    // message: the words and the file as it was given.
    BackupError(BackupFault fault, const QString& message, const QString& file)
        : DbError(message)
        , fault_(fault)
        , file_(file)
    {
    }
    BackupFault fault() const { return fault_; }
    // The file refused, as the system reaches it.
    const QString& file() const { return file_; }

private:
    BackupFault fault_;
    QString file_;
};

// A full copy of the database in one file, and the way back. SQLite copies
// the live database page by page through its online backup API (other
// desks go on working) and checks the copy; PostgreSQL writes pg_dump's
// custom format. The backup and restore windows and the login's daily
// backup all come through here. Failures throw DbError (BackupError when the
// target is refused or the copy's own write fails). A backup is written
// beside its name under a scratch name of its own and given its name only
// once it is whole, so that a kill leaves no part of one under a backup's
// name. A file that exists is replaced only when it is an earlier backup of
// the same name, a plain file under no other name that no desk has open;
// any other file, a database's above all (ours, another academy's, open or
// not, or its log), is never written over.
// PostgreSQL's client tools get timeLimitMs to finish: a server that stops
// answering must not hold the login for ever. The tool is then stopped and
// the failure says so.
constexpr int kToolTimeLimitMs = 30 * 60 * 1000;
void backupDatabase(Connection& connection, const QString& file, int timeLimitMs = kToolTimeLimitMs);

// The backup copied to another place (a drive), on the same terms; it
// returns only once the whole copy is at its name.
void copyBackup(Engine engine, const QString& from, const QString& to);

// For tests: called with a backup's scratch file once it is whole, just
// before it takes its name (where a kill leaves the most of it).
void setBeforeNaming(std::function<void(const QString& scratch)> hook);

// Removes the scratch files of backups a kill left in folder (a backup's
// name, "." and six letters, and its "-journal"); one a backup is being
// written to now stays. Returns their names.
QStringList removeLeftScratches(const QString& folder);

// Throws BackupError unless file may be restored by this engine: never a
// database's file or log (ours, or another academy's however it is named,
// a hard link among them) nor a file of another kind. Nothing of it is
// opened as a database before.
void checkRestoreSource(Engine engine, const QString& file);

// True when the file is a backup of this engine that can be restored; the
// reason otherwise.
bool backupIsSound(Engine engine, const QString& file, QString* why = nullptr);

// Replaces the database the link names by the backup, all or nothing, once
// checkRestoreSource took it. Every other connection to it should be closed
// first. Throws DbError.
void restoreDatabase(const DataLink& link, const QString& file, int timeLimitMs = kToolTimeLimitMs);

// Gathers the planner's statistics where the engine does not keep them
// itself (SQLite; PostgreSQL's autovacuum does). `sampled` reads a sample of
// each index, quick on a large file; otherwise every row is read.
void refreshStatistics(Connection& connection, bool sampled = true);

} // namespace qv::db
