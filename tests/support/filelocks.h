#pragma once
#include <QSet>
#include <QString>

namespace qv::test {

// The POSIX locks a process holds on a file, as the kernel lists them for
// the process's descriptors of it; with at, only those that cover that byte;
// -1 when the file or the process's descriptors cannot be read.
int locksHeldOn(const QString& file, qint64 pid, qint64 at = -1);
// The byte of an SQLite database's shared memory (-shm) that every desk
// holding the database open keeps locked for as long as it does: a desk
// that lost it by a descriptor closed no longer counts as one.
constexpr qint64 kShmHeldByte = 128;

// The files of a folder that anyone opened since the watch began, as the
// kernel tells it (inotify); the folder itself, opened to be listed, not.
class FileOpens {
public:
    explicit FileOpens(const QString& folder);
    ~FileOpens();
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;
    bool watching() const { return fd_ >= 0 && watch_ >= 0; }
    QSet<QString> files();

private:
    int fd_;
    int watch_ = -1;
    QSet<QString> opened_;
};

} // namespace qv::test
