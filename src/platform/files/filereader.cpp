/*
 * Reads files through a descriptor held from opening to the end, so every later step concerns the
 * file that was checked, whatever its name leads to by then. FileReader::open resolves the name,
 * refuses database files before anything is opened, reaches the folder and opens the file in it.
 * head and readAll then read by position and leave the descriptor's offset alone.
 * PrivateFile::copyFrom takes an open FileReader and fills a file without a name from it. Failures
 * are kept in the object and given by result().
 */
#include "platform/files/filedoor.h"

#include "platform/files/databasefiles.h"
#include "platform/files/databasefiles_p.h"
#include "platform/files/door_p.h"

#include <QDir>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::files {

// ---------------------------------------------------------------- the reader

FileReader::FileReader(const QString& path, LinkAtName link)
    : path_(path)
    , link_(link)
{
}

FileReader::~FileReader()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int FileReader::descriptor() const
{
    return fd_;
}

qint64 FileReader::size() const
{
    return size_;
}

// Closes the descriptor too, so a refused reader has none: head and readAll then give nothing.
// open calls it with None first, which lets the same reader be opened again.
Refusal FileReader::refuse(Refusal refusal, int error)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    error_ = error;
    return refusal_ = refusal;
}

Refusal FileReader::open()
{
    (void)refuse(Refusal::None);
    const Landing at = landingOf(path_, link_);
    if (at.file.isEmpty()) {
        // Nothing was resolved, so the path is only made absolute and cleaned: the result still
        // names a file to show.
        file_ = QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(path_)));
        return refuse(Refusal::Failed, ENOENT);
    }
    file_ = QDir::toNativeSeparators(at.file);
    // By names and identities first: nothing of the open database is opened.
    if (isDatabaseFile(path_) || isDatabaseFile(at.file))
        return refuse(Refusal::Database);
    Descriptor dir;
    int error = 0;
    if (const Refusal r = reachFolder(at.folder, dir, error); r != Refusal::None)
        return refuse(r, error);
    if (databaseAt(dir.get(), at.name))
        return refuse(Refusal::Database);
    Descriptor fd;
    struct stat s { };
    // O_NONBLOCK keeps the open from waiting for a pipe's other end, and O_NOCTTY keeps a terminal
    // from becoming the program's own.
    if (const Refusal r = openExisting(dir.get(), at.name, O_RDONLY | O_NONBLOCK | O_NOCTTY, false, fd, s, error);
        r != Refusal::None)
        return refuse(r, error);
    // The size at opening: readAll checks it against its bound, and PrivateFile::copyFrom compares
    // its copy with it.
    size_ = s.st_size;
    names_ = int(s.st_nlink);
    linked_ = link_ == LinkAtName::Followed && at.file != resolvedPath(path_);
    fd_ = fd.release();
    return Refusal::None;
}

QByteArray FileReader::head(int count)
{
    if (fd_ < 0 || count <= 0)
        return QByteArray();
    QByteArray bytes(count, '\0');
    const ssize_t n = ::pread(fd_, bytes.data(), size_t(count), 0);
    // A file shorter than count gives what it has; a failed read gives an empty array and sets no
    // refusal.
    bytes.truncate(n > 0 ? int(n) : 0);
    return bytes;
}

QByteArray FileReader::readAll(qint64 bound)
{
    if (fd_ < 0)
        return QByteArray();
    if (size_ > bound) {
        (void)refuse(Refusal::OtherKind, EFBIG);
        return QByteArray();
    }
    // One more than the bound tells a file that grew past it since.
    QByteArray bytes(qsizetype(size_) + 1, Qt::Uninitialized);
    // With 10 bytes and a bound of 100 the buffer is 11: one read gives 10, the next gives 0 and
    // ends the loop. Had the file grown, the full buffer would become 101, min(101, 11 * 2 +
    // 4096), and a 101st byte would refuse it.
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (done > bound) {
                (void)refuse(Refusal::OtherKind, EFBIG);
                return QByteArray();
            }
            bytes.resize(qsizetype(std::min<qint64>(bound + 1, qint64(done) * 2 + 4096)));
        }
        const ssize_t n = ::pread(fd_, bytes.data() + done, size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            (void)refuse(Refusal::Failed, errno);
            return QByteArray();
        }
        if (n == 0)
            break;
        done += n;
    }
    if (done > bound) {
        (void)refuse(Refusal::OtherKind, EFBIG);
        return QByteArray();
    }
    bytes.truncate(done);
    return bytes;
}

ReadFile readFile(const QString& path, qint64 bound)
{
    FileReader reader(path);
    ReadFile read;
    if (reader.open() == Refusal::None)
        read.bytes = reader.readAll(bound);
    // Taken after readAll, which can refuse as well; the cast assigns the Written part alone and
    // leaves bytes as they are.
    static_cast<Written&>(read) = reader.result();
    if (!read)
        read.bytes.clear();
    return read;
}

// ---------------------------------------------------------------- a file of no name

PrivateFile::PrivateFile(const QString& folder)
    : folder_(QDir::toNativeSeparators(folder))
{
}

PrivateFile::~PrivateFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Refusal PrivateFile::open()
{
    const QString resolved = QDir(folder_).canonicalPath();
    if (resolved.isEmpty()) {
        error_ = ENOENT;
        return refusal_ = Refusal::Failed;
    }
    Descriptor dir;
    if (const Refusal r = reachFolder(resolved, dir, error_); r != Refusal::None)
        return refusal_ = r;
    fd_ = ::openat(dir.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // A file system without unnamed files: one made of a name no other takes,
    // and unnamed at once.
    for (int tries = 0; fd_ < 0 && tries < 100; ++tries) {
        const QByteArray name = ".qvprivate-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        // O_EXCL fails with EEXIST when the name is taken, even by a link, and another name is
        // tried; a different error ends the attempts.
        fd_ = ::openat(dir.get(), name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            ::unlinkat(dir.get(), name.constData(), 0);
        } else if (errno != EEXIST) {
            error_ = errno;
            return refusal_ = Refusal::Failed;
        }
    }
    if (fd_ < 0) {
        error_ = EEXIST;
        return refusal_ = Refusal::Failed;
    }
    return refusal_ = Refusal::None;
}

bool PrivateFile::copyFrom(FileReader& reader)
{
    const auto fail = [this](int error) {
        error_ = error;
        refusal_ = Refusal::Failed;
        return false;
    };
    if (fd_ < 0 || reader.descriptor() < 0)
        return fail(EBADF);
    if (::lseek(reader.descriptor(), 0, SEEK_SET) != 0)
        return fail(errno);
    int error = 0;
    if (!copyBytes(reader.descriptor(), fd_, error))
        return fail(error);
    // A source that changed its size meanwhile was not copied whole.
    struct stat after { };
    // The offset of fd_ stands for the bytes written, so both the source's size now and the copy's
    // length must match the size at opening.
    if (::fstat(reader.descriptor(), &after) != 0 || after.st_size != reader.size() || ::lseek(fd_, 0, SEEK_CUR) != reader.size())
        return fail(EIO);
    // Whoever reads the descriptor next starts at the first byte.
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        return fail(errno);
    return true;
}

} // namespace qv::files
