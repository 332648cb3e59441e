#pragma once
#include "platform/db/datalink.h"

#include <QString>

namespace qv::db {

class Connection;

// A full copy of the database in one file, and the way back. SQLite copies
// the live database page by page through its online backup API (other
// desks go on working) and checks the copy; PostgreSQL writes pg_dump's
// custom format. The backup and restore windows and the login's daily
// backup all come through here. Failures throw DbError. A file that exists
// is replaced only when it is an earlier backup of the same name, a plain
// file no desk has open, and only once the new one is whole; any other
// file, a database's above all (ours, another academy's, open or not), is
// never written over.
// PostgreSQL's client tools get timeLimitMs to finish: a server that stops
// answering must not hold the login for ever. The tool is then stopped and
// the failure says so.
constexpr int kToolTimeLimitMs = 30 * 60 * 1000;
void backupDatabase(Connection& connection, const QString& file, int timeLimitMs = kToolTimeLimitMs);

// The backup copied to another place (a drive), on the same terms.
void copyBackup(Engine engine, const QString& from, const QString& to);

// True when the file is a backup of this engine that can be restored; the
// reason otherwise.
bool backupIsSound(Engine engine, const QString& file, QString* why = nullptr);

// Replaces the database the link names by the backup, all or nothing. Every
// other connection to it should be closed first. Throws DbError.
void restoreDatabase(const DataLink& link, const QString& file, int timeLimitMs = kToolTimeLimitMs);

// Gathers the planner's statistics where the engine does not keep them
// itself (SQLite; PostgreSQL's autovacuum does). `sampled` reads a sample of
// each index, quick on a large file; otherwise every row is read.
void refreshStatistics(Connection& connection, bool sampled = true);

} // namespace qv::db
