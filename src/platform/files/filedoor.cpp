#include "platform/files/filedoor.h"

#include "core/messages.h"
#include "platform/files/databasefiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace qv::files {
namespace {

// Enough of a file to know every SQLite header and whether it is text.
constexpr int kHeadBytes = 512;

// The files a port of this run made or wrote over, each as it left them: its
// own to write over again while nobody else has written them since (a file
// it only added to is not). Its size and the time
// of its last write tell it from a file made later on a reused inode.
struct PortFile {
    dev_t dev;
    ino_t ino;
    off_t size;
    time_t sec;
    long nsec;
    auto key() const { return std::tie(dev, ino, size, sec, nsec); }
    bool operator<(const PortFile& o) const { return key() < o.key(); }
};
PortFile portFile(const struct stat& s)
{
    return { s.st_dev, s.st_ino, s.st_size, s.st_mtim.tv_sec, s.st_mtim.tv_nsec };
}
std::mutex gPortLock;
std::set<PortFile>& portFiles()
{
    static std::set<PortFile> files;
    return files;
}

QByteArray bytesOf(const QString& s)
{
    return QFile::encodeName(s);
}

// What is behind an open descriptor, judged before anything is written
// through it. A second name is refused unread: it may be a database's
// companion under a name of ours.
Refusal inspect(int fd, const FileKind& kind, bool port, struct stat& s)
{
    if (::fstat(fd, &s) != 0)
        return Refusal::Failed;
    if (S_ISDIR(s.st_mode))
        return Refusal::Folder;
    if (!S_ISREG(s.st_mode))
        return port && S_ISCHR(s.st_mode) ? Refusal::None : Refusal::OtherKind;
    if (isDatabaseIdentity(s.st_dev, s.st_ino) || s.st_nlink > 1)
        return Refusal::Database;
    if (s.st_size == 0)
        return Refusal::None;
    QByteArray head(kHeadBytes, '\0');
    const ssize_t n = ::pread(fd, head.data(), size_t(head.size()), 0);
    if (n < 0)
        return Refusal::OtherKind; // cannot be read: cannot be known
    head.truncate(int(n));
    if (beginsAsSqliteFile(head))
        return Refusal::Database;
    if (port)
        return Refusal::None;
    if (!kind.header.isEmpty())
        return head.startsWith(kind.header) ? Refusal::None : Refusal::OtherKind;
    return head.contains('\0') ? Refusal::OtherKind : Refusal::None;
}

// Opens name in the folder without following a link there; read and write
// when it may, for its first bytes (a printer's device opens as it always
// did, refusing while the printer is not ready). Write alone never waits: a
// pipe with no reader would hold the desk.
int openIn(int dir, const QByteArray& name, int flags, mode_t mode = 0666)
{
    const int common = O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    int fd = ::openat(dir, name.constData(), O_RDWR | common | flags, mode);
    if (fd < 0 && errno == EACCES) {
        fd = ::openat(dir, name.constData(), O_WRONLY | O_NONBLOCK | common | flags, mode);
        if (fd >= 0)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

QString nameOf(const QString& file)
{
    return file.mid(file.lastIndexOf(u'/') + 1);
}

} // namespace

FileKind textKind()
{
    return {};
}
FileKind pdfKind()
{
    return { pdfHeader() };
}
FileKind jpegKind()
{
    return { QByteArray("\xFF\xD8\xFF", 3) };
}

bool beginsAsSqliteFile(const QByteArray& b)
{
    static const QByteArray wal1 = QByteArray::fromHex("377f0682"), wal2 = QByteArray::fromHex("377f0683"),
                            journal = QByteArray::fromHex("d9d505f920a163d7"),
                            // The shared memory's version, in either byte order.
        shmLittle = QByteArray::fromHex("18e22d00"), shmBig = QByteArray::fromHex("002de218");
    return b.startsWith(sqliteHeader()) || b.startsWith(wal1) || b.startsWith(wal2) || b.startsWith(journal)
        || b.startsWith(shmLittle) || b.startsWith(shmBig);
}

struct FileWriter::Open {
    int dir = -1;
    int fd = -1;
    QByteArray name; // in dir
    QByteArray scratch; // Replace: the scratch's name in dir
    mode_t mode = 0;
    bool keepMode = false;
    bool portsOwn = false; // a port's file it writes over: its own again once written
    QFile device;
    ~Open()
    {
        device.close();
        if (fd >= 0)
            ::close(fd);
        if (!scratch.isEmpty())
            ::unlinkat(dir, scratch.constData(), 0);
        if (dir >= 0)
            ::close(dir);
    }
};

FileWriter::FileWriter(const QString& path, WriteWay way, FileKind kind)
    : path_(path)
    , way_(way)
    , kind_(std::move(kind))
{
}

FileWriter::~FileWriter() = default;

bool FileWriter::isOpen() const
{
    return open_ && open_->fd >= 0;
}

QFile& FileWriter::device()
{
    static QFile closed;
    return open_ ? open_->device : closed;
}

QString FileWriter::errorString() const
{
    return error_ ? QString::fromLocal8Bit(std::strerror(error_)) : QString();
}

Refusal FileWriter::open(bool mayCreate)
{
    open_.reset();
    error_ = 0;
    auto refuse = [&](Refusal r, int error = 0) {
        open_.reset();
        error_ = error;
        return refusal_ = r;
    };
    file_ = followedPath(path_);
    if (file_.isEmpty()) {
        struct stat s { };
        file_ = QDir::cleanPath(QDir::current().absoluteFilePath(path_));
        if (!path_.trimmed().isEmpty() && ::stat(bytesOf(path_).constData(), &s) == 0 && S_ISDIR(s.st_mode))
            return refuse(Refusal::Folder);
        return refuse(Refusal::Failed, ENOENT);
    }
    file_ = QDir::toNativeSeparators(file_);
    // By names and identities first: nothing of the open database is opened.
    if (isDatabaseFile(path_) || isDatabaseFile(file_) || databaseBeside(file_))
        return refuse(Refusal::Database);

    auto o = std::make_unique<Open>();
    const QString folder = file_.left(std::max<qsizetype>(file_.lastIndexOf(u'/'), 1));
    o->dir = ::open(bytesOf(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (o->dir < 0)
        return refuse(Refusal::Failed, errno);
    o->name = bytesOf(nameOf(file_));
    struct stat s { };
    int fd = -1;
    bool made = false;
    switch (way_) {
    case WriteWay::Replace: {
        // The file there now checked as it would be written; the scratch beside.
        fd = ::openat(o->dir, o->name.constData(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            const Refusal r = inspect(fd, kind_, false, s);
            ::close(fd);
            if (r != Refusal::None)
                return refuse(r);
            o->mode = s.st_mode & 07777;
            o->keepMode = true;
        } else if (errno == ELOOP) {
            return refuse(Refusal::OtherKind); // a link put there since it was resolved
        } else if (errno != ENOENT) {
            return refuse(errno == EISDIR ? Refusal::Folder : Refusal::Failed, errno);
        }
        for (int tries = 0; tries < 100 && o->fd < 0; ++tries) {
            const QByteArray scratch
                = o->name + ".qvtmp-" + QByteArray::number(QRandomGenerator::global()->generate() % 1000000, 36);
            o->fd = ::openat(o->dir, scratch.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (o->fd >= 0)
                o->scratch = scratch;
            else if (errno != EEXIST)
                return refuse(Refusal::Failed, errno);
        }
        if (o->fd < 0)
            return refuse(Refusal::Failed, EEXIST);
        if (o->keepMode)
            ::fchmod(o->fd, o->mode);
        break;
    }
    case WriteWay::New:
        fd = openIn(o->dir, o->name, O_CREAT | O_EXCL);
        if (fd < 0)
            return refuse(errno == ELOOP ? Refusal::OtherKind : Refusal::Failed, errno);
        o->fd = fd;
        break;
    case WriteWay::Append:
    case WriteWay::Port: {
        if (mayCreate) {
            fd = openIn(o->dir, o->name, O_CREAT | O_EXCL);
            made = fd >= 0;
        }
        if (fd < 0 && (!mayCreate || errno == EEXIST))
            fd = openIn(o->dir, o->name, 0);
        if (fd < 0)
            return refuse(errno == ELOOP ? Refusal::OtherKind : errno == EISDIR ? Refusal::Folder : Refusal::Failed, errno);
        o->fd = fd;
        const bool port = way_ == WriteWay::Port;
        if (const Refusal r = inspect(fd, kind_, port, s); r != Refusal::None) {
            if (made)
                ::unlinkat(o->dir, o->name.constData(), 0);
            return refuse(r);
        }
        bool overwrite = false;
        if (port && S_ISREG(s.st_mode)) {
            std::lock_guard hold(gPortLock);
            overwrite = made || s.st_size == 0 || portFiles().count(portFile(s));
        }
        o->portsOwn = overwrite;
        if (overwrite && ::ftruncate(fd, 0) != 0)
            return refuse(Refusal::Failed, errno);
        if (S_ISREG(s.st_mode) && !overwrite)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_APPEND);
        break;
    }
    }
    if (!o->device.open(o->fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return refuse(Refusal::Failed, EBADF);
    open_ = std::move(o);
    return refusal_ = Refusal::None;
}

bool FileWriter::write(const QByteArray& bytes)
{
    if (!isOpen())
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(open_->fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

Refusal FileWriter::commit()
{
    if (!isOpen())
        return refusal_ == Refusal::None ? refusal_ = Refusal::Failed : refusal_;
    auto fail = [&](Refusal r, int error) {
        open_.reset();
        error_ = error;
        return refusal_ = r;
    };
    if (error_ || open_->device.error() != QFileDevice::NoError || !open_->device.flush())
        return fail(Refusal::Failed, error_ ? error_ : EIO);
    struct stat s { };
    if (::fstat(open_->fd, &s) == 0 && S_ISREG(s.st_mode) && ::fsync(open_->fd) != 0)
        return fail(Refusal::Failed, errno);
    if (open_->portsOwn && S_ISREG(s.st_mode)) {
        std::lock_guard hold(gPortLock);
        portFiles().insert(portFile(s));
    }
    if (way_ == WriteWay::Replace) {
        // Checked again: only a file of its kind, or none, is renamed over.
        if (isDatabaseFile(file_) || databaseBeside(file_))
            return fail(Refusal::Database, 0);
        const int there
            = ::openat(open_->dir, open_->name.constData(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (there >= 0) {
            const Refusal r = inspect(there, kind_, false, s);
            ::close(there);
            if (r != Refusal::None)
                return fail(r, 0);
        } else if (errno != ENOENT) {
            return fail(errno == ELOOP ? Refusal::OtherKind : errno == EISDIR ? Refusal::Folder : Refusal::Failed, errno);
        }
        if (::renameat(open_->dir, open_->scratch.constData(), open_->dir, open_->name.constData()) != 0)
            return fail(Refusal::Failed, errno);
        open_->scratch.clear();
        ::fsync(open_->dir);
    }
    open_->device.close();
    const int closed = ::close(std::exchange(open_->fd, -1));
    open_.reset();
    if (closed != 0)
        return fail(Refusal::Failed, errno);
    return refusal_ = Refusal::None;
}

Written writeFile(const QString& path, const QByteArray& bytes, WriteWay way, FileKind kind)
{
    FileWriter writer(path, way, std::move(kind));
    if (writer.open() == Refusal::None && writer.write(bytes))
        writer.commit();
    else if (writer.isOpen())
        return { Refusal::Failed, writer.file() }; // the scratch goes with the writer
    return writer.result();
}

QString refusalWords(Refusal refusal, const QString& otherKind, const QString& failed)
{
    switch (refusal) {
    case Refusal::None:
        return QString();
    case Refusal::Database:
        return databaseFileText();
    case Refusal::OtherKind:
    case Refusal::Folder:
        return otherKind.isEmpty() ? MENSAGENS(12) : otherKind;
    case Refusal::Failed:
        break;
    }
    return failed.isEmpty() ? MENSAGENS(12) : failed;
}

void tellRefusal(const Written& written, const QString& otherKind, const QString& failed)
{
    if (written)
        return;
    MENSAGEM(QStringLiteral("!"), refusalWords(written.refusal, otherKind, failed), written.file);
}

} // namespace qv::files
