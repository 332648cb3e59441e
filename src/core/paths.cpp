/*
 * Builds the paths of two folders, ending each in a slash so that a file name can follow directly.
 */
#include "core/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace qv {

QString saFolder()
{
    // Read again at each call; an empty variable counts as unset.
    QString dir = qEnvironmentVariable("QUORVALE_SA");
    if (dir.isEmpty()) {
#ifdef Q_OS_WIN
        dir = QStringLiteral("C:/SA");
#else
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quorvale/SA");
#endif
    }
    return QDir::cleanPath(dir) + u'/';
}

QString saPath(const QString& fileName)
{
    return saFolder() + fileName;
}

} // namespace qv

#include <QCoreApplication>

namespace qv {
namespace {
QString g_programFolder;
}

QString programFolder()
{
    // Without a folder set, this needs the QCoreApplication to exist already.
    const QString dir = g_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_programFolder;
    return QDir::cleanPath(dir) + u'/';
}

void setProgramFolder(const QString& folder)
{
    g_programFolder = folder;
}

} // namespace qv
