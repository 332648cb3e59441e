/*
 * Names the backup files, finds those past their retention and maps a drive letter to the folder
 * that takes the copies. The two naming functions and the checks rest on one fixed name layout, so
 * a change to it must reach all of them together. Deletion goes through backupExpired, and DriveOk
 * tests the folder that driveFolder gives.
 */
#include "shell/backupfiles.h"

#include "core/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <stdexcept>

namespace qv::shell {

QString backupFileName(const QDateTime& when)
{
    return QStringLiteral("Quorvale") + when.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".bak");
}

QString purgeBackupFileName(const QDateTime& when, int year)
{
    // Taking off ".bak" leaves 22 characters, and "-2019.bak" brings the name to 31.
    return backupFileName(when).chopped(4) + QStringLiteral("-%1.bak").arg(year, 4, 10, QLatin1Char('0'));
}

bool restorableBackupName(const QString& path)
{
    // A purge name fails here, as its last 26 characters start at "ale".
    return path.size() >= 26 && path.endsWith(QLatin1String("bak")) && QStringView(path).right(26).startsWith(u"Quorvale");
}

bool backupExpired(const QString& fileName, const QDate& today)
{
    if (fileName.size() != 26 || !fileName.startsWith(QLatin1String("Quorvale")) || !fileName.endsWith(QLatin1String(".bak")))
        return false;
    bool number = false;
    const int date = fileName.mid(8, 8).toInt(&number);
    // A name whose date is not a number is somebody else's file: left alone.
    if (!number)
        return false;
    // YYYYMMDD numbers compare like dates. On 20 March the limit is 5 March: a backup of the 5th
    // is deleted, one of the 6th stays.
    return date <= today.addDays(-15).toString(QStringLiteral("yyyyMMdd")).toInt();
}

QStringList deleteExpiredBackups(const QString& folder, const QDate& today)
{
    QStringList deleted;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({ QStringLiteral("Quorvale*.bak") }, QDir::Files))
        if (backupExpired(name, today) && QFile::remove(dir.filePath(name)))
            deleted << name;
    return deleted;
}

QString backupFolder()
{
    return QDir(saFolder()).filePath(QStringLiteral("Backup"));
}

QString driveFolder(QChar drive)
{
    const QChar d = drive.toUpper();
    if (d == u'C')
        return saFolder();
    return QDir(saFolder()).filePath(QStringLiteral("Unidades/") + d);
}

bool DriveOk(QChar drive)
{
    const QChar d = drive.toUpper();
    if (d < u'A' || d > u'Z')
        throw std::invalid_argument("Unidade incorreta");
    const QString folder = driveFolder(d);
    if (!QFileInfo(folder).isDir())
        return false;
    const QStorageInfo disk(folder);
    return disk.isValid() && disk.isReady() && disk.bytesTotal() > 0;
}

} // namespace qv::shell
