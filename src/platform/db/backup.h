#pragma once
#include "platform/db/datalink.h"
#include "platform/db/dberror.h"
#include "platform/files/filedoor.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qv::db {

class Connection;

// A backup's file not written, or a restore's source not taken: the file
// door's refusal (a database's file or companion, a file of another kind, a
// folder, the system's error such as a full drive) and its words.
class BackupError : public DbError {
public:
    // message: the words and the file as it was given.
    BackupError(const files::Written& written, const QString& message)
        : DbError(message)
        , written_(written)
    {
    }
    files::Refusal refusal() const { return written_.refusal; }
    // The file refused, as the system reaches it.
    const QString& file() const { return written_.file; }
    const files::Written& written() const { return written_; }

private:
    files::Written written_;
};

// A full copy of the database in one file, and the way back. SQLite copies
// the live database page by page through its online backup API (other
// desks go on working) and checks the copy; PostgreSQL writes pg_dump's
// custom format. The backup and restore windows and the login's daily
// backup all come through here. Failures throw DbError (BackupError when the
// target is refused or the copy's own write fails). A backup is written
// through the file door: into a scratch beside its name that the program
// made and holds (SQLite's pages through that descriptor, pg_dump's output
// to it as its standard output), given its name only once it is whole and
// still what is at the scratch's name, so that a kill leaves no part of one
// under a backup's name. A file that exists is replaced only when it is an
// earlier backup of the same name, a plain file under no other name that no
// desk has open; any other file, a database's above all (ours, another
// academy's, open or not, or its log), is never written over.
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
// name, "." and its scratch's mark, and a "-journal" of an earlier version's);
// one a backup is being written to now stays. Returns their names.
QStringList removeLeftScratches(const QString& folder);

// True when the file is a backup of this engine that can be restored; the
// reason otherwise. It is read without following a link at its name.
bool backupIsSound(Engine engine, const QString& file, QString* why = nullptr);

// A restore's source as it was taken: the file opened once (no link followed
// at its name, a plain file), copied by its descriptor into a file of no name
// of the program's own, and that copy checked whole. Whatever happens to the
// file afterwards, the copy is what is restored. Throws BackupError when the
// file is refused (never a database's file or log, ours or another
// academy's however it is named, a hard link among them, nor a file of
// another kind), DbError when the copy is not a sound backup. Nothing of it
// is opened as a database but the copy.
class RestoreSource {
public:
    RestoreSource(Engine engine, const QString& file);
    ~RestoreSource();
    RestoreSource(const RestoreSource&) = delete;
    RestoreSource& operator=(const RestoreSource&) = delete;
    Engine engine() const { return engine_; }
    const QString& file() const { return file_; }
    int descriptor() const;

private:
    Engine engine_;
    QString file_;
    std::unique_ptr<files::PrivateFile> copy_;
};

// Replaces the database the link names by the source, all or nothing. Every
// other connection to it should be closed first. Throws DbError.
void restoreDatabase(const DataLink& link, const RestoreSource& source, int timeLimitMs = kToolTimeLimitMs);
// The source taken and restored at once.
void restoreDatabase(const DataLink& link, const QString& file, int timeLimitMs = kToolTimeLimitMs);

// Gathers the planner's statistics where the engine does not keep them
// itself (SQLite; PostgreSQL's autovacuum does). `sampled` reads a sample of
// each index, quick on a large file; otherwise every row is read.
void refreshStatistics(Connection& connection, bool sampled = true);

} // namespace qv::db
