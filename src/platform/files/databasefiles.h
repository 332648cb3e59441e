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
// The words that refuse it, naming the file.
QString databaseFileText();
// When path is one of them, tells so, naming the file, and returns true;
// nothing of it was opened.
bool refusedAsDatabase(const QString& path);

// The path as the system reaches it: its folder with every link and ".."
// followed, its last name as given (a link there is the writer's to
// follow). A write goes to this path, so that what was checked is what is
// written. Empty when its folder does not exist.
QString resolvedPath(const QString& path);

// What a write by path would replace.
enum class Existing {
    Nothing, // no file there yet
    OwnDatabase, // the open database or a companion, present or not
    Folder,
    LiveDatabase, // a -wal, -shm or -journal beside it: some desk has it open
    Database, // an SQLite database no desk has open (a backup among them)
    OfKind, // a file that begins with the bytes asked for
    Other, // a file of another kind, or something not a plain file (a device)
};
// kind: the first bytes of a file of the writer's own kind. The file's
// first bytes are read only once it is known to be none of ours, and only
// from a plain file.
Existing whatIsAt(const QString& path, const QByteArray& kind = QByteArray());

// A write by a name a person gave or a setting holds: refused, told naming
// the file, when path is a database's (ours, another academy's, a backup)
// or a folder, or, when kind is given, a file that is not of that kind
// (told with otherKind). Returns true when refused; nothing was written.
bool refusedAsTarget(const QString& path, const QByteArray& kind = QByteArray(), const QString& otherKind = QString());
// The same without telling: the words and the file, or empty when the
// write may go on.
QString targetRefusal(const QString& path, const QByteArray& kind = QByteArray(), const QString& otherKind = QString());

// Tells and returns true when path is a database's file, ours or another's,
// live or not: no write may truncate it (a printer's port a person named).
bool refusedAsAnyDatabase(const QString& path);

// The same for a database some desk has open, ours or another academy's
// (a restore's source: a backup has no log beside it).
bool refusedAsLiveDatabase(const QString& path);

// For the file door (filedoor.h): the path with every link of it followed,
// its last name too (empty when its folder does not exist); whether a
// database's companion is beside that name (some desk has it open), or the
// name is itself a companion of a file there; whether a file's identity is
// the open database's or a companion's. Nothing is opened.
QString followedPath(const QString& path);
bool databaseBeside(const QString& followed);
bool isDatabaseIdentity(dev_t dev, ino_t ino);

// The first bytes of an SQLite database and of a PDF.
QByteArray sqliteHeader();
QByteArray pdfHeader();

} // namespace qv::files
