#include "platform/files/databasefiles.h"
#include "platform/files/databasefiles_p.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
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

// The identity of the folder a descriptor holds, as a Place keeps it.
bool folderIdentity(int dir, Place& place)
{
    struct statx f { };
    if (::statx(dir, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &f) != 0)
        return false;
    const bool born = f.stx_mask & STATX_BTIME;
    place.dev = makedev(f.stx_dev_major, f.stx_dev_minor);
    place.ino = f.stx_ino;
    place.bornSec = born ? qint64(f.stx_btime.tv_sec) : 0;
    place.bornNsec = born ? f.stx_btime.tv_nsec : 0;
    return true;
}

bool presentIn(int dir, const QByteArray& name, struct stat& s)
{
    return !name.isEmpty() && ::fstatat(dir, name.constData(), &s, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

QString shownPath(const QString& path)
{
    const QString resolved = resolvedPath(path);
    return QDir::toNativeSeparators(resolved.isEmpty() ? QDir::cleanPath(absoluteAsGiven(path)) : resolved);
}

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

QString followedPath(const QString& path)
{
    if (path.trimmed().isEmpty())
        return QString();
    const std::optional<Place> place = placeOf(path);
    if (!place)
        return QString();
    return place->folder == QLatin1String("/") ? u'/' + place->name : place->folder + u'/' + place->name;
}

bool databaseAt(int dir, const QByteArray& name)
{
    Place here;
    if (!folderIdentity(dir, here))
        return true; // a folder that cannot be known is not written in
    const QString given = QFile::decodeName(name);
    {
        std::lock_guard hold(gLock);
        for (const Place& g : guarded())
            if (g.sameFolder(here))
                for (const char* companion : kCompanions)
                    if (given.compare(companionOf(g.name, companion), Qt::CaseInsensitive) == 0)
                        return true;
    }
    struct stat s { };
    if (presentIn(dir, name, s) && isDatabaseIdentity(s.st_dev, s.st_ino))
        return true;
    for (const char* companion : kCompanions) {
        if (!*companion)
            continue;
        if (presentIn(dir, name + companion, s))
            return true;
        const qsizetype suffix = qsizetype(std::strlen(companion));
        if (name.size() > suffix && given.endsWith(QLatin1String(companion), Qt::CaseInsensitive)
            && presentIn(dir, name.chopped(suffix), s))
            return true;
    }
    return false;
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
