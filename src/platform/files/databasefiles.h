#pragma once
#include <QString>

// The open database's own files. Closing any descriptor of a file gives up
// every POSIX lock the process holds on it, and writing one destroys the
// database: no file a person picks, names or types (a picture, an export,
// an attachment, a printer port, a backup's target or a restore's source)
// may be the embedded database or one of its companions, however it is
// spelt. Nothing is opened to compare: the kernel's identity of a file that
// exists (stat), and the name in its folder, links followed, of one that
// does not yet (a log or journal SQLite has not made).

namespace qv::files {

// The database connections call this with each SQLite file they open.
void guardDatabaseFile(const QString& file);

// Whether path is the open database, its -wal, -shm or -journal.
bool isDatabaseFile(const QString& path);
// The words that refuse it, naming the file.
QString databaseFileText();
// When path is one of them, tells so, naming the file, and returns true;
// nothing of it was opened.
bool refusedAsDatabase(const QString& path);

} // namespace qv::files
