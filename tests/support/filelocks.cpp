#include "support/filelocks.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::test {

int locksHeldOn(const QString& file, qint64 pid, qint64 at)
{
    struct stat st { };
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return -1;
    // Read from the process's own descriptors of the file, each listed whole at
    // once: /proc/locks comes in pieces while every other process's locks come
    // and go, and so shows a lock twice or not at all.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const QStringList names = QDir(fds).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    if (names.isEmpty())
        return -1;
    // One holder's locks never overlap: the same lock seen by two descriptors
    // of one open file is one lock.
    QSet<QString> held;
    for (const QString& fd : names) {
        struct stat target { };
        if (::stat(QFile::encodeName(fds + u'/' + fd).constData(), &target) != 0 || target.st_dev != st.st_dev
            || target.st_ino != st.st_ino)
            continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        // "lock:\t1: POSIX  ADVISORY  READ 1234 08:01:5678 128 128"
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (!line.startsWith("lock:"))
                continue;
            const QStringList f = QString::fromLatin1(line).split(u' ', Qt::SkipEmptyParts);
            if (f.size() < 8 || f.at(1) != QLatin1String("POSIX"))
                continue;
            const bool toTheEnd = f.at(7) == QLatin1String("EOF");
            if (at < 0 || (f.at(6).toLongLong() <= at && (toTheEnd || f.at(7).toLongLong() >= at)))
                held.insert(f.mid(3).join(u' '));
        }
    }
    return int(held.size());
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
