#include "platform/files/databasefiles.h"

#include "core/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace qv::files {
namespace {

const char* const kCompanions[] = { "", "-wal", "-shm", "-journal" };

// A database file as its folder (canonical) and its name.
struct Guarded {
    QString folder;
    QString name;
    bool operator==(const Guarded&) const = default;
};

std::mutex gLock;
std::vector<Guarded>& guarded()
{
    static std::vector<Guarded> files;
    return files;
}

// The path with every link of its last part followed, whether or not what
// it ends at exists.
QString linksFollowed(const QString& path)
{
    QString at = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(at);
        if (!info.isSymLink())
            break;
        at = info.symLinkTarget();
    }
    return at;
}

// Where a file is by its name: its folder, canonical, and its name. Empty
// when the folder does not exist (nothing there can be the database).
std::optional<Guarded> placeOf(const QString& path)
{
    const QFileInfo file(linksFollowed(path));
    const QString folder = QDir(file.absolutePath()).canonicalPath();
    if (folder.isEmpty() || file.fileName().isEmpty())
        return std::nullopt;
    return Guarded { folder, file.fileName() };
}

bool identity(const QString& path, struct stat& s)
{
    return ::stat(QFile::encodeName(path).constData(), &s) == 0;
}

} // namespace

void guardDatabaseFile(const QString& file)
{
    QList<Guarded> places;
    if (const auto given = placeOf(file))
        places << *given;
    // The file through its links too: SQLite keeps its companions beside it.
    const QString canonical = QFileInfo(file).canonicalFilePath();
    if (!canonical.isEmpty())
        places << Guarded { QFileInfo(canonical).absolutePath(), QFileInfo(canonical).fileName() };
    std::lock_guard hold(gLock);
    for (const Guarded& g : std::as_const(places))
        if (std::find(guarded().begin(), guarded().end(), g) == guarded().end())
            guarded().push_back(g);
}

bool isDatabaseFile(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    std::vector<Guarded> files;
    {
        std::lock_guard hold(gLock);
        files = guarded();
    }
    if (files.empty())
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    struct stat chosen { };
    const bool exists = identity(absolute, chosen);
    const std::optional<Guarded> place = placeOf(absolute);
    for (const Guarded& g : files) {
        for (const char* companion : kCompanions) {
            const QString name = g.name + QLatin1String(companion);
            // The same file, by whatever name or link it was reached.
            struct stat own { };
            if (exists && identity(QDir(g.folder).filePath(name), own) && own.st_dev == chosen.st_dev
                && own.st_ino == chosen.st_ino)
                return true;
            // A companion not made yet, or a name the database will take.
            if (place && place->folder == g.folder && place->name == name)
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
    MENSAGEM(QStringLiteral("!"), databaseFileText(), QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    return true;
}

} // namespace qv::files
