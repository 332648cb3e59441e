#pragma once
// How the door (filedoor.cpp, filereader.cpp) reaches a folder and opens a
// file in it: private to the files library.
#include "platform/files/filedoor.h"

#include <QByteArray>
#include <QString>
#include <sys/stat.h>

namespace qv::files {

// A descriptor closed on every way out.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& o) noexcept
        : fd_(o.release())
    {
    }
    Descriptor& operator=(Descriptor&& o) noexcept
    {
        if (this != &o) {
            reset();
            fd_ = o.release();
        }
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// Where a name lands: the folder as the system resolved it and the name in it.
struct Landing {
    QString file; // the whole path, as the system resolved it
    QString folder;
    QByteArray name;
};
// path as the system resolves it: its folder's links followed, and its last
// name's too when link is Followed. Empty file when its folder does not exist.
Landing landingOf(const QString& path, LinkAtName link);

// The folder, as resolved, reached again from the root one name at a time
// with no link followed (openat2 refusing every link where the system has
// it). Refused (OtherKind) when a name on the way became a link; Failed with
// the system's error otherwise.
Refusal reachFolder(const QString& folder, Descriptor& dir, int& error);

// What is at name in dir, known before it is opened, and then opened with
// flags (no O_CREAT): a plain file (or, when devices, a character device);
// not a database's file or companion by identity nor a plain file under a
// second name (Database); a folder (Folder); a link, a pipe or anything else
// (OtherKind), none of them opened. The descriptor opened is the file looked
// at, known by its identity. s: what it is.
Refusal openExisting(int dir, const QByteArray& name, int flags, bool devices, Descriptor& fd, struct stat& s, int& error);

// Every byte from one descriptor written to another, from where each stands.
// False with the system's error (ENOSPC for a write that took nothing).
bool copyBytes(int from, int to, int& error);

// A write that takes nothing is a full disk.
bool writeAll(int fd, const char* data, qsizetype size, int& error);

} // namespace qv::files
