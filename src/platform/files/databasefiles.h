#pragma once
#include <QByteArray>
#include <QString>
#include <sys/types.h>

// The open database's own files, and every other database. Closing any
// descriptor of a file gives up every POSIX lock the process holds on it,
// and writing one destroys the database: no file a person picks, names or
// types (a picture, an export, an attachment, a printer port, a backup's
// target or a restore's source) may be the embedded database or one of its
// companions, however it is spelt. A name is known as the system resolves
// it: its folder by the kernel's identity (device and inode, and its birth
// where the file system keeps one) once every link and "..", in the order
// they come, is followed; its name without regard to letter case (a drive
// that ignores it holds one file for both).
// Nothing of ours is opened to compare. No write replaces or truncates any
// SQLite database (another academy's among them) nor a file some desk has
// open as one (its -wal, -shm or -journal beside it).

namespace qv::files {

// The database connections call this with each SQLite file they open.
void guardDatabaseFile(const QString& file);

// Whether path is the open database, its -wal, -shm or -journal.
bool isDatabaseFile(const QString& path);
// The words that refuse it.
QString databaseFileText();

// The path as the system reaches it: its folder with every link and ".."
// followed, its last name as given (a link there is the door's to follow or
// refuse). The door starts from it and reaches its folder again by
// descriptor. Empty when its folder does not exist.
QString resolvedPath(const QString& path);

// The first bytes of an SQLite database and of a PDF.
QByteArray sqliteHeader();
QByteArray pdfHeader();

} // namespace qv::files
