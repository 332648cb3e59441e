#include "support/filelocks.h"

#include <QFile>
#include <QStringList>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace qv::test {

int locksHeldOn(const QString& file, qint64 pid, qint64 at)
{
    struct stat st { };
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return -1;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return -1;
    // "1: POSIX  ADVISORY  READ 1234 08:01:5678 128 128": the holder, then device and inode,
    // the device whole, so that a file of another drive with the same inode number is not counted.
    const QString inode
        = QString::asprintf("%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev), static_cast<unsigned long long>(st.st_ino));
    const QString holder = QString::number(pid);
    int held = 0;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QStringList f = QString::fromLatin1(line).split(u' ', Qt::SkipEmptyParts);
        if (f.size() < 8 || f.at(1) != QLatin1String("POSIX") || f.at(4) != holder || f.at(5) != inode)
            continue;
        const bool toTheEnd = f.at(7) == QLatin1String("EOF");
        if (at < 0 || (f.at(6).toLongLong() <= at && (toTheEnd || f.at(7).toLongLong() >= at)))
            ++held;
    }
    return held;
}

FileOpens::FileOpens(const QString& folder)
    : fd_(inotify_init1(IN_NONBLOCK))
{
    watch_ = inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN);
}

FileOpens::~FileOpens()
{
    ::close(fd_);
}

QSet<QString> FileOpens::files()
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0)
                opened_.insert(QFile::decodeName(e->name));
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    return opened_;
}

} // namespace qv::test
