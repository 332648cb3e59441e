#pragma once
// The database's files as the door (filedoor.cpp) knows them: private to the
// files library.
#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace qv::files {

// The path with every link of it followed, its last name too; empty when its
// folder does not exist. Nothing is opened.
QString followedPath(const QString& path);

// The path as a refusal names it: as the system resolves it, with the
// platform's separators.
QString shownPath(const QString& path);

// Whether a file's identity is the open database's or a companion's.
bool isDatabaseIdentity(dev_t dev, ino_t ino);

// Whether name in the folder dir holds is the open database or a companion
// (the folder known by its identity, the name without regard to letter
// case), is one by identity, has a companion beside it (some desk has it
// open), or is itself a companion of a file there. Looked at with fstatat on
// dir alone: nothing is opened, and a folder swapped for another since dir was
// opened is not looked at.
bool databaseAt(int dir, const QByteArray& name);

} // namespace qv::files
