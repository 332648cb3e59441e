#include "platform/files/databasefiles.h"

#include "core/messages.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qv::files {
namespace {

const char* const kCompanions[] = { "", "-wal", "-shm", "-journal" };

// A name in a folder, the folder known by the kernel's identity. The inode
// of a folder removed is given to the next one made: its birth, where the
// system keeps one, tells them apart.
struct Place {
    dev_t dev = 0;
    ino_t ino = 0;
    qint64 bornSec = 0;
    quint32 bornNsec = 0;
    QString folder; // as the system resolved it
    QString name;
    bool sameFolder(const Place& o) const
    {
        return dev == o.dev && ino == o.ino && bornSec == o.bornSec && bornNsec == o.bornNsec;
    }
};

std::mutex gLock;
std::vector<Place>& guarded()
{
    static std::vector<Place> files;
    return files;
}

bool identity(const QString& path, struct stat& s)
{
    return ::stat(QFile::encodeName(path).constData(), &s) == 0;
}

// The path made absolute by letters alone: "..", "." and links are left for
// the system to follow.
QString absoluteAsGiven(const QString& path)
{
    QString at = path;
    if (!at.startsWith(u'/'))
        at = QDir::currentPath() + u'/' + at;
    while (at.size() > 1 && at.endsWith(u'/'))
        at.chop(1);
    return at;
}

// The folder as the system reaches it: links and ".." followed in the order
// they come. Empty when it does not exist.
QString systemFolder(const QString& folder)
{
    char* real = ::realpath(QFile::encodeName(folder).constData(), nullptr);
    if (!real)
        return QString();
    const QString resolved = QFile::decodeName(real);
    std::free(real);
    return resolved;
}

// Where a write by path lands: its folder as the system resolves it and its
// name, every link of the name itself followed too, whether or not what it
// ends at exists. Nothing when the folder does not exist or the path is a
// folder's.
std::optional<Place> placeOf(const QString& path, bool followLast = true)
{
    QString at = absoluteAsGiven(path);
    for (int hops = 0; hops < 40; ++hops) {
        const qsizetype slash = at.lastIndexOf(u'/');
        const QString name = at.mid(slash + 1);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            return std::nullopt;
        const QString folder = systemFolder(slash == 0 ? QStringLiteral("/") : at.left(slash));
        if (folder.isEmpty())
            return std::nullopt;
        const QString file = folder == QLatin1String("/") ? u'/' + name : folder + u'/' + name;
        struct stat link { };
        if (followLast && ::lstat(QFile::encodeName(file).constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
            char target[PATH_MAX];
            const ssize_t n = ::readlink(QFile::encodeName(file).constData(), target, sizeof target - 1);
            if (n > 0) {
                const QString to = QFile::decodeName(QByteArray(target, int(n)));
                at = to.startsWith(u'/') ? to : folder + u'/' + to;
                while (at.size() > 1 && at.endsWith(u'/'))
                    at.chop(1);
                continue;
            }
        }
        struct statx f { };
        if (::statx(AT_FDCWD, QFile::encodeName(folder).constData(), 0, STATX_INO | STATX_BTIME, &f) != 0)
            return std::nullopt;
        const bool born = f.stx_mask & STATX_BTIME;
        return Place { makedev(f.stx_dev_major, f.stx_dev_minor), f.stx_ino, born ? qint64(f.stx_btime.tv_sec) : 0,
            born ? f.stx_btime.tv_nsec : 0, folder, name };
    }
    return std::nullopt;
}

QString companionOf(const QString& name, const char* companion)
{
    return name + QLatin1String(companion);
}

// Some desk has the database at place open: SQLite keeps a companion beside
// it while it does (a rollback journal, the log and its shared memory). A
// name that is itself a companion of a file beside it counts too.
bool liveBeside(const Place& place)
{
    const QDir folder(place.folder);
    for (const char* companion : kCompanions) {
        if (!*companion)
            continue;
        struct stat s { };
        if (::lstat(QFile::encodeName(folder.filePath(companionOf(place.name, companion))).constData(), &s) == 0)
            return true;
        const QLatin1String suffix(companion);
        if (place.name.endsWith(suffix, Qt::CaseInsensitive) && place.name.size() > suffix.size()
            && ::lstat(QFile::encodeName(folder.filePath(place.name.chopped(suffix.size()))).constData(), &s) == 0)
            return true;
    }
    return false;
}

// The first bytes of a plain file; opened without becoming its terminal and
// without waiting.
QByteArray firstBytes(const QString& path, int count)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes(count, '\0');
    const ssize_t n = ::read(fd, bytes.data(), size_t(count));
    ::close(fd);
    bytes.truncate(n > 0 ? int(n) : 0);
    return bytes;
}

QString named(const QString& path)
{
    const QString resolved = resolvedPath(path);
    return QDir::toNativeSeparators(resolved.isEmpty() ? QDir::cleanPath(absoluteAsGiven(path)) : resolved);
}

} // namespace

void guardDatabaseFile(const QString& file)
{
    std::vector<Place> places;
    // As it was named, and through its links: SQLite keeps its companions
    // beside the file it opened.
    if (const auto given = placeOf(file, false))
        places.push_back(*given);
    if (const auto followed = placeOf(file))
        places.push_back(*followed);
    std::lock_guard hold(gLock);
    for (const Place& p : places)
        if (std::none_of(guarded().begin(), guarded().end(),
                [&](const Place& g) { return g.sameFolder(p) && g.name.compare(p.name, Qt::CaseInsensitive) == 0; }))
            guarded().push_back(p);
}

bool isDatabaseFile(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    std::vector<Place> files;
    {
        std::lock_guard hold(gLock);
        files = guarded();
    }
    if (files.empty())
        return false;
    const QString given = absoluteAsGiven(path);
    struct stat chosen { };
    const bool exists = identity(given, chosen);
    const std::optional<Place> place = placeOf(given);
    for (const Place& g : files) {
        for (const char* companion : kCompanions) {
            const QString name = companionOf(g.name, companion);
            // The same file, by whatever name, link or mount it was reached.
            struct stat own { };
            if (exists && identity(QDir(g.folder).filePath(name), own) && own.st_dev == chosen.st_dev
                && own.st_ino == chosen.st_ino)
                return true;
            // A companion not made yet, or a name the database will take, in
            // its folder however that is reached.
            if (place && place->sameFolder(g) && place->name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QString databaseFileText()
{
    return QStringLiteral("Arquivo em uso pelo Banco de Dados !");
}

bool refusedAsDatabase(const QString& path)
{
    if (!isDatabaseFile(path))
        return false;
    MENSAGEM(QStringLiteral("!"), databaseFileText(), named(path));
    return true;
}

QString resolvedPath(const QString& path)
{
    if (path.trimmed().isEmpty())
        return QString();
    const QString given = absoluteAsGiven(path);
    const qsizetype slash = given.lastIndexOf(u'/');
    const QString name = given.mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return systemFolder(given);
    const QString folder = systemFolder(slash == 0 ? QStringLiteral("/") : given.left(slash));
    if (folder.isEmpty())
        return QString();
    return folder == QLatin1String("/") ? u'/' + name : folder + u'/' + name;
}

Existing whatIsAt(const QString& path, const QByteArray& kind)
{
    // Ours first, by names and identities alone: nothing of it is opened.
    if (isDatabaseFile(path))
        return Existing::OwnDatabase;
    const QString given = absoluteAsGiven(path);
    struct stat s { };
    if (::stat(QFile::encodeName(given).constData(), &s) == 0 && S_ISDIR(s.st_mode))
        return Existing::Folder;
    if (const std::optional<Place> place = placeOf(given); place && liveBeside(*place))
        return Existing::LiveDatabase;
    if (::stat(QFile::encodeName(given).constData(), &s) != 0)
        return Existing::Nothing;
    if (!S_ISREG(s.st_mode))
        return kind.isEmpty() ? Existing::OfKind : Existing::Other; // a port's device: nothing to read

    const QByteArray header = sqliteHeader();
    const QByteArray bytes = firstBytes(given, int(std::max(header.size(), kind.size())));
    if (bytes.startsWith(header))
        return Existing::Database;
    if (kind.isEmpty() || s.st_size == 0 || bytes.startsWith(kind))
        return Existing::OfKind;
    return Existing::Other;
}

namespace {

// The words that refuse a write by path and the file they name; empty words
// when it may go on.
std::pair<QString, QString> refusal(const QString& path, const QByteArray& kind, const QString& otherKind)
{
    switch (whatIsAt(path, kind)) {
    case Existing::Nothing:
    case Existing::OfKind:
        return {};
    case Existing::OwnDatabase:
    case Existing::LiveDatabase:
    case Existing::Database:
        return { databaseFileText(), named(path) };
    case Existing::Folder:
    case Existing::Other:
        break;
    }
    return { otherKind.isEmpty() ? MENSAGENS(12) : otherKind, named(path) };
}

} // namespace

QString targetRefusal(const QString& path, const QByteArray& kind, const QString& otherKind)
{
    const auto [words, file] = refusal(path, kind, otherKind);
    return words.isEmpty() ? QString() : words + u' ' + file;
}

bool refusedAsTarget(const QString& path, const QByteArray& kind, const QString& otherKind)
{
    const auto [words, file] = refusal(path, kind, otherKind);
    if (words.isEmpty())
        return false;
    MENSAGEM(QStringLiteral("!"), words, file);
    return true;
}

bool refusedAsAnyDatabase(const QString& path)
{
    const Existing there = whatIsAt(path);
    if (there != Existing::OwnDatabase && there != Existing::LiveDatabase && there != Existing::Database)
        return false;
    MENSAGEM(QStringLiteral("!"), databaseFileText(), named(path));
    return true;
}

bool refusedAsLiveDatabase(const QString& path)
{
    const Existing there = whatIsAt(path);
    if (there != Existing::OwnDatabase && there != Existing::LiveDatabase)
        return false;
    MENSAGEM(QStringLiteral("!"), databaseFileText(), named(path));
    return true;
}

QString followedPath(const QString& path)
{
    if (path.trimmed().isEmpty())
        return QString();
    const std::optional<Place> place = placeOf(path);
    if (!place)
        return QString();
    return place->folder == QLatin1String("/") ? u'/' + place->name : place->folder + u'/' + place->name;
}

bool databaseBeside(const QString& followed)
{
    const std::optional<Place> place = placeOf(followed, false);
    return place && liveBeside(*place);
}

bool isDatabaseIdentity(dev_t dev, ino_t ino)
{
    std::vector<Place> files;
    {
        std::lock_guard hold(gLock);
        files = guarded();
    }
    for (const Place& g : files)
        for (const char* companion : kCompanions) {
            struct stat own { };
            if (identity(QDir(g.folder).filePath(companionOf(g.name, companion)), own) && own.st_dev == dev && own.st_ino == ino)
                return true;
        }
    return false;
}

QByteArray sqliteHeader()
{
    return QByteArray("SQLite format 3\0", 16);
}

QByteArray pdfHeader()
{
    return QByteArrayLiteral("%PDF-");
}

} // namespace qv::files
