/*
 * Mounts a small tmpfs over a folder and fills it, so that tests can meet a full drive. The first
 * disk moves the process into private mounts, and the outcome is kept for later disks. Each step
 * that fails leaves its reason behind and the disk unmounted. The full folder builds on this: it
 * makes the disk, writes one file, then fills what is left.
 */
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qv::test {

namespace {

// The process's own mount namespace, made once: what it mounts no other sees.
QString ownMounts()
{
    static const QString why = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace of its own here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        // A new namespace starts with copies of the old mounts, which may still be shared; without
        // this the tmpfs could spread back to the rest of the system.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("its mounts cannot be kept its own (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }();
    return why;
}

} // namespace

SmallDisk::SmallDisk(const QString& folder, qint64 bytes)
    : folder_(folder)
{
    why_ = ownMounts();
    if (!why_.isEmpty())
        return;
    const QByteArray size = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, size.constData()) != 0) {
        why_ = QStringLiteral("no disk of its own can be mounted here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk()
{
    // Detaching works even while a file on the disk is still open.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool SmallDisk::fill()
{
    QFile filler(QDir(folder_).filePath(QStringLiteral(".enche")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    // Unbuffered, so a full disk shows at the write itself. Whole blocks go first for speed;
    // single bytes then take what is smaller than 4096.
    while (filler.write(block) > 0 && filler.flush()) { }
    // What the last block left.
    while (filler.write(block.left(1)) > 0 && filler.flush()) { }
    return true;
}

FullFolder::FullFolder(const QString& name, const QByteArray& bytes)
    : folder_(QDir(dir_.path()).filePath(QStringLiteral("SA")))
    , file_(QDir(folder_).filePath(name))
{
    QDir().mkpath(folder_);
    // The mount point must exist by now. disk_ is declared after dir_, so it unmounts before the
    // temporary folder is removed.
    disk_ = std::make_unique<SmallDisk>(folder_, 64 * 1024);
    if (!disk_->mounted())
        return;
    QFile f(file_);
    // The order matters: the bytes must be flushed to the disk before fill() takes the remaining
    // room.
    ready_ = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush() && disk_->fill();
}

} // namespace qv::test
