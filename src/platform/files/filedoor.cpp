#include "platform/files/filedoor.h"

#include "core/messages.h"
#include "platform/files/databasefiles.h"
#include "platform/files/databasefiles_p.h"
#include "platform/files/door_p.h"

#include <QDir>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
        return kind.overEmpty ? Refusal::None : Refusal::OtherKind;
    QByteArray head(kHeadBytes, '\0');
    const ssize_t n = ::pread(fd, head.data(), size_t(head.size()), 0);
    if (n < 0)
        return Refusal::OtherKind; // cannot be read: cannot be known
    head.truncate(int(n));
    if (beginsAsSqliteFile(head))
        return kind.header == sqliteHeader() && beginsAsRollbackDatabase(head) ? Refusal::None : Refusal::Database;
    if (port)
        return Refusal::None;
    if (!kind.header.isEmpty())
        return head.startsWith(kind.header) ? Refusal::None : Refusal::OtherKind;
    return head.contains('\0') ? Refusal::OtherKind : Refusal::None;
}

// A file there opened to be written: read and write when it may, for its
// first bytes (a printer's device opens as it always did, refusing while the
// printer is not ready); write alone otherwise.
Refusal openToWrite(int dir, const QByteArray& name, bool devices, Descriptor& fd, struct stat& s, int& error)
{
    Refusal r = openExisting(dir, name, O_RDWR | O_NOCTTY, devices, fd, s, error);
    if (r == Refusal::Failed && error == EACCES) {
        r = openExisting(dir, name, O_WRONLY | O_NONBLOCK | O_NOCTTY, devices, fd, s, error);
        if (r == Refusal::None)
            ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    }
    return r;
}

int createIn(int dir, const QByteArray& name, mode_t mode = 0666)
{
    return ::openat(dir, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
}

QByteArray randomName(const QByteArray& stem)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = stem;
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

// ---------------------------------------------------------------- reaching a folder

void Descriptor::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

Landing landingOf(const QString& path, LinkAtName link)
{
    Landing l;
    const QString file = link == LinkAtName::Followed ? followedPath(path) : resolvedPath(path);
    if (file.isEmpty())
        return l;
    const qsizetype slash = file.lastIndexOf(u'/');
    l.file = file;
    l.folder = slash <= 0 ? QStringLiteral("/") : file.left(slash);
    l.name = QFile::encodeName(file.mid(slash + 1));
    return l;
}

namespace {
std::function<void(const QString&)>& resolvedHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}
} // namespace

void setAfterResolving(std::function<void(const QString& folder)> hook)
{
    resolvedHook() = std::move(hook);
}

Refusal reachFolder(const QString& folder, Descriptor& dir, int& error)
{
    if (resolvedHook())
        resolvedHook()(folder);
    const QByteArray path = QFile::encodeName(folder);
#ifdef SYS_openat2
    open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.constData(), &how, sizeof how);
    if (fd >= 0) {
        dir.reset(int(fd));
        return Refusal::None;
    }
    error = errno;
    // Where the system (or its filter) has no openat2, one name at a time.
    if (error != ENOSYS && error != EPERM && error != E2BIG && error != EINVAL)
        return error == ELOOP ? Refusal::OtherKind : Refusal::Failed;
#endif
    Descriptor at(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at.valid()) {
        error = errno;
        return Refusal::Failed;
    }
    for (const QByteArray& name : path.split('/')) {
        if (name.isEmpty() || name == ".")
            continue;
        Descriptor next(::openat(at.get(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            error = errno;
            // A link on the way: not the folder that was resolved.
            struct stat s { };
            if (::fstatat(at.get(), name.constData(), &s, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(s.st_mode))
                return error = ELOOP, Refusal::OtherKind;
            return Refusal::Failed;
        }
        at = std::move(next);
    }
    dir = std::move(at);
    return Refusal::None;
}

Refusal openExisting(int dir, const QByteArray& name, int flags, bool devices, Descriptor& fd, struct stat& s, int& error)
{
    // Known by a descriptor that opens nothing first: closing it gives up no
    // lock, and a pipe does not wait for a writer.
    Descriptor looked(::openat(dir, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    error = 0;
    if (!looked.valid() || ::fstat(looked.get(), &s) != 0) {
        error = errno;
        return Refusal::Failed;
    }
    if (S_ISLNK(s.st_mode))
        return error = ELOOP, Refusal::OtherKind;
    if (S_ISDIR(s.st_mode))
        return error = EISDIR, Refusal::Folder;
    if (isDatabaseIdentity(s.st_dev, s.st_ino))
        return Refusal::Database;
    if (!S_ISREG(s.st_mode) && !(devices && S_ISCHR(s.st_mode)))
        return Refusal::OtherKind;
    // The very file looked at, reopened through its descriptor; without
    // /proc, by its name again, and then it must be the same file.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(looked.get());
    int opened = ::open(self.constData(), (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_CLOEXEC);
    if (opened < 0 && errno == ENOENT)
        opened = ::openat(dir, name.constData(), (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0) {
        error = errno;
        return error == ELOOP ? Refusal::OtherKind : Refusal::Failed;
    }
    Descriptor at(opened);
    struct stat now { };
    if (::fstat(at.get(), &now) != 0 || !sameFile(now, s))
        return Refusal::OtherKind;
    s = now;
    fd = std::move(at);
    return Refusal::None;
}

bool writeAll(int fd, const char* data, qsizetype size, int& error)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

bool copyBytes(int from, int to, int& error)
{
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(from, chunk.data(), size_t(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            return false;
        }
        if (n == 0)
            return true;
        if (!writeAll(to, chunk.constData(), n, error))
            return false;
    }
}

// ---------------------------------------------------------------- kinds and words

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

bool beginsAsRollbackDatabase(const QByteArray& b)
{
    // Its format's write and read versions: 1 in rollback mode, 2 in write-ahead mode.
    return b.startsWith(sqliteHeader()) && b.size() >= 20 && b[18] == 1 && b[19] == 1;
}

bool Written::missing() const
{
    return refusal == Refusal::Failed && error == ENOENT;
}

bool Written::driveFull() const
{
    return refusal == Refusal::Failed && (error == ENOSPC || error == EDQUOT);
}

QString driveFullText()
{
    return QStringLiteral("Unidade de Gravação cheia !!!");
}

QString refusalWords(const Written& written, const QString& otherKind, const QString& failed)
{
    switch (written.refusal) {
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
    if (written.driveFull())
        return driveFullText();
    if (!failed.isEmpty())
        return failed;
    return written.error ? QString::fromLocal8Bit(std::strerror(written.error)) : MENSAGENS(12);
}

void tellRefusal(const Written& written, const QString& otherKind, const QString& failed)
{
    if (written)
        return;
    MENSAGEM(QStringLiteral("!"), refusalWords(written, otherKind, failed), written.file);
}

// ---------------------------------------------------------------- the writer

struct FileWriter::Open {
    Descriptor dir;
    Descriptor fd;
    QByteArray name; // in dir
    QByteArray scratch; // Replace: the scratch's name in dir
    mode_t mode = 0;
    bool keepMode = false;
    bool portsOwn = false; // a port's file it writes over: its own again once written
    bool madeNew = false; // New: made by this writer, gone again unless written whole
    QFile device;
    ~Open()
    {
        device.close();
        struct stat held {
        }, named {};
        if (madeNew && fd.valid() && ::fstat(fd.get(), &held) == 0
            && ::fstatat(dir.get(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, named))
            ::unlinkat(dir.get(), name.constData(), 0);
        fd.reset();
        if (!scratch.isEmpty())
            ::unlinkat(dir.get(), scratch.constData(), 0);
    }
};

FileWriter::FileWriter(const QString& path, WriteWay way, FileKind kind, LinkAtName link)
    : path_(path)
    , way_(way)
    , kind_(std::move(kind))
    , link_(link)
{
}

FileWriter::~FileWriter() = default;

bool FileWriter::isOpen() const
{
    return open_ && open_->fd.valid();
}

QFile& FileWriter::device()
{
    static QFile closed;
    return open_ ? open_->device : closed;
}

int FileWriter::descriptor() const
{
    return open_ ? open_->fd.get() : -1;
}

QString FileWriter::scratch() const
{
    if (!open_ || open_->scratch.isEmpty())
        return QString();
    return file_.left(file_.lastIndexOf(QDir::separator()) + 1) + QFile::decodeName(open_->scratch);
}

QString FileWriter::errorString() const
{
    return error_ ? QString::fromLocal8Bit(std::strerror(error_)) : QString();
}

Refusal FileWriter::refuse(Refusal refusal, int error)
{
    open_.reset();
    error_ = error;
    return refusal_ = refusal;
}

void FileWriter::failed(int error)
{
    if (refusal_ == Refusal::None) {
        refusal_ = Refusal::Failed;
        error_ = error ? error : EIO;
    }
}

Refusal FileWriter::open(bool mayCreate)
{
    open_.reset();
    error_ = 0;
    refusal_ = Refusal::None;
    const Landing at = landingOf(path_, link_);
    if (at.file.isEmpty()) {
        struct stat s { };
        file_ = QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(path_)));
        if (!path_.trimmed().isEmpty() && ::stat(QFile::encodeName(path_).constData(), &s) == 0 && S_ISDIR(s.st_mode))
            return refuse(Refusal::Folder);
        return refuse(Refusal::Failed, ENOENT);
    }
    file_ = QDir::toNativeSeparators(at.file);
    // By names and identities first: nothing of the open database is opened.
    if (isDatabaseFile(path_) || isDatabaseFile(at.file))
        return refuse(Refusal::Database);
    auto o = std::make_unique<Open>();
    int error = 0;
    if (const Refusal r = reachFolder(at.folder, o->dir, error); r != Refusal::None)
        return refuse(r, error);
    o->name = at.name;
    // Beside the name, in the folder held: what was looked at is where it is written.
    if (databaseAt(o->dir.get(), o->name))
        return refuse(Refusal::Database);
    Refusal r = Refusal::None;
    switch (way_) {
    case WriteWay::Replace:
        r = openReplacing(*o);
        break;
    case WriteWay::New:
        r = openNew(*o);
        break;
    case WriteWay::Append:
        r = openAtEnd(*o, mayCreate);
        break;
    case WriteWay::Port:
        r = openPort(*o, mayCreate);
        break;
    }
    if (r != Refusal::None)
        return r;
    if (!o->device.open(o->fd.get(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return refuse(Refusal::Failed, EBADF);
    open_ = std::move(o);
    return refusal_ = Refusal::None;
}

Refusal FileWriter::openReplacing(Open& o)
{
    // The file there now checked as it would be written; the scratch beside.
    Descriptor there;
    struct stat s { };
    int error = 0;
    const Refusal found = openExisting(o.dir.get(), o.name, O_RDONLY | O_NONBLOCK | O_NOCTTY, false, there, s, error);
    if (found == Refusal::None) {
        if (const Refusal r = inspect(there.get(), kind_, false, s); r != Refusal::None)
            return refuse(r);
        o.mode = s.st_mode & 07777;
        o.keepMode = true;
    } else if (found != Refusal::Failed || error != ENOENT) {
        return refuse(found, error);
    }
    for (int tries = 0; tries < 100 && !o.fd.valid(); ++tries) {
        const QByteArray scratch = randomName(o.name + ".qvtmp-");
        o.fd.reset(createIn(o.dir.get(), scratch));
        if (o.fd.valid())
            o.scratch = scratch;
        else if (errno != EEXIST)
            return refuse(Refusal::Failed, errno);
    }
    if (!o.fd.valid())
        return refuse(Refusal::Failed, EEXIST);
    // Held while it is written: whoever clears scratches a kill left knows it.
    ::flock(o.fd.get(), LOCK_EX | LOCK_NB);
    if (o.keepMode)
        ::fchmod(o.fd.get(), o.mode);
    return Refusal::None;
}

Refusal FileWriter::openNew(Open& o)
{
    o.fd.reset(createIn(o.dir.get(), o.name));
    if (!o.fd.valid())
        return refuse(Refusal::Failed, errno);
    o.madeNew = true;
    return Refusal::None;
}

Refusal FileWriter::openOrMake(Open& o, bool mayCreate, bool port, struct stat& s, bool& made)
{
    made = false;
    if (mayCreate) {
        o.fd.reset(createIn(o.dir.get(), o.name));
        made = o.fd.valid();
    }
    int error = mayCreate ? errno : 0;
    if (made)
        return ::fstat(o.fd.get(), &s) == 0 ? Refusal::None : refuse(Refusal::Failed, errno);
    if (mayCreate && error != EEXIST)
        return refuse(Refusal::Failed, error);
    if (const Refusal r = openToWrite(o.dir.get(), o.name, port, o.fd, s, error); r != Refusal::None)
        return refuse(r, error);
    if (const Refusal r = inspect(o.fd.get(), kind_, port, s); r != Refusal::None)
        return refuse(r);
    return Refusal::None;
}

Refusal FileWriter::openAtEnd(Open& o, bool mayCreate)
{
    struct stat s { };
    bool made = false;
    if (const Refusal r = openOrMake(o, mayCreate, false, s, made); r != Refusal::None)
        return r;
    ::fcntl(o.fd.get(), F_SETFL, ::fcntl(o.fd.get(), F_GETFL) | O_APPEND);
    return Refusal::None;
}

Refusal FileWriter::openPort(Open& o, bool mayCreate)
{
    struct stat s { };
    bool made = false;
    if (const Refusal r = openOrMake(o, mayCreate, true, s, made); r != Refusal::None)
        return r;
    if (!S_ISREG(s.st_mode))
        return Refusal::None; // a device
    bool overwrite = false;
    {
        std::lock_guard hold(gPortLock);
        overwrite = made || s.st_size == 0 || portFiles().count(portFile(s));
    }
    o.portsOwn = overwrite;
    if (overwrite && ::ftruncate(o.fd.get(), 0) != 0)
        return refuse(Refusal::Failed, errno);
    if (!overwrite)
        ::fcntl(o.fd.get(), F_SETFL, ::fcntl(o.fd.get(), F_GETFL) | O_APPEND);
    return Refusal::None;
}

bool FileWriter::write(const QByteArray& bytes)
{
    if (!isOpen() || refusal_ != Refusal::None)
        return false;
    const int fd = open_->fd.get();
    int error = 0;
    if (way_ != WriteWay::Append) {
        if (writeAll(fd, bytes.constData(), bytes.size(), error))
            return true;
        failed(error);
        return false;
    }
    // What is added at the end goes whole or not at all (a line of the log
    // on a drive that fills up). Writers of the same file hold it meanwhile,
    // when they can at once: nothing waits for another.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    struct stat s { };
    const bool known = ::fstat(fd, &s) == 0;
    const bool whole = writeAll(fd, bytes.constData(), bytes.size(), error);
    if (!whole && known && S_ISREG(s.st_mode))
        (void)::ftruncate(fd, s.st_size);
    if (held)
        ::flock(fd, LOCK_UN);
    if (!whole)
        failed(error);
    return whole;
}

bool FileWriter::copyFrom(FileReader& reader)
{
    if (!isOpen() || refusal_ != Refusal::None)
        return false;
    int error = 0;
    if (reader.descriptor() < 0 || ::lseek(reader.descriptor(), 0, SEEK_SET) != 0) {
        failed(reader.descriptor() < 0 ? EBADF : errno);
        return false;
    }
    struct stat after { };
    if (!copyBytes(reader.descriptor(), open_->fd.get(), error)) {
        failed(error);
        return false;
    }
    // A source that changed its size meanwhile was not copied whole.
    if (::fstat(reader.descriptor(), &after) != 0 || after.st_size != reader.size()
        || ::lseek(open_->fd.get(), 0, SEEK_CUR) < reader.size()) {
        failed(EIO);
        return false;
    }
    return true;
}

Refusal FileWriter::commit()
{
    if (!isOpen())
        return refusal_ == Refusal::None ? refuse(Refusal::Failed, EBADF) : refusal_;
    if (refusal_ != Refusal::None)
        return refuse(refusal_, error_);
    if (open_->device.error() != QFileDevice::NoError || !open_->device.flush())
        return refuse(Refusal::Failed, EIO);
    struct stat s { };
    if (::fstat(open_->fd.get(), &s) == 0 && S_ISREG(s.st_mode) && ::fsync(open_->fd.get()) != 0)
        return refuse(Refusal::Failed, errno);
    if (open_->portsOwn && S_ISREG(s.st_mode)) {
        std::lock_guard hold(gPortLock);
        portFiles().insert(portFile(s));
    }
    if (way_ == WriteWay::Replace)
        if (const Refusal r = putInPlace(); r != Refusal::None)
            return r;
    open_->device.close();
    open_->madeNew = false;
    const int closed = ::close(open_->fd.release());
    const int error = errno;
    open_.reset();
    if (closed != 0)
        return refuse(Refusal::Failed, error);
    return refusal_ = Refusal::None;
}

Refusal FileWriter::putInPlace()
{
    Open& o = *open_;
    // Checked again: only a file of its kind, or none, is renamed over.
    if (databaseAt(o.dir.get(), o.name))
        return refuse(Refusal::Database);
    Descriptor there;
    struct stat s { };
    int error = 0;
    const Refusal found = openExisting(o.dir.get(), o.name, O_RDONLY | O_NONBLOCK | O_NOCTTY, false, there, s, error);
    if (found == Refusal::None) {
        if (const Refusal r = inspect(there.get(), kind_, false, s); r != Refusal::None)
            return refuse(r);
    } else if (found != Refusal::Failed || error != ENOENT) {
        return refuse(found, error);
    }
    there.reset();
    // What is at the scratch's name is what was written, and then at the file's.
    struct stat held {
    }, named {};
    if (::fstat(o.fd.get(), &held) != 0)
        return refuse(Refusal::Failed, errno);
    if (::fstatat(o.dir.get(), o.scratch.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(named, held))
        return refuse(Refusal::OtherKind, ELOOP);
    if (::renameat(o.dir.get(), o.scratch.constData(), o.dir.get(), o.name.constData()) != 0)
        return refuse(Refusal::Failed, errno);
    o.scratch.clear();
    if (::fstatat(o.dir.get(), o.name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(named, held))
        return refuse(Refusal::OtherKind, ELOOP);
    Descriptor folder(::openat(o.dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid())
        ::fsync(folder.get());
    return Refusal::None;
}

Written writeFile(const QString& path, const QByteArray& bytes, WriteWay way, FileKind kind, LinkAtName link)
{
    FileWriter writer(path, way, std::move(kind), link);
    if (writer.open() == Refusal::None && writer.write(bytes))
        (void)writer.commit();
    return writer.result();
}

} // namespace qv::files
