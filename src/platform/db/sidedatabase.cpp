/*
 * Turns a link file's name into an open connection by way of the file, the link read from it and
 * the database, with failures at each step worded by one lambda.
 */
#include "platform/db/sidedatabase.h"

#include "core/paths.h"

#include <QFileInfo>

namespace qv::db {

bool sideDatabaseLinked(const QString& linkFileName)
{
    return QFileInfo::exists(saPath(linkFileName));
}

std::unique_ptr<Connection> openSideDatabase(const QString& linkFileName, const QString& purpose, QString* why)
{
    const QString path = saPath(linkFileName);
    auto fail = [&](const QString& cause) -> std::unique_ptr<Connection> {
        if (why)
            *why = linkFileName + QStringLiteral(": ") + cause;
        return nullptr;
    };
    // Checked before the read so that a missing file is reported with its full path.
    if (!QFileInfo::exists(path))
        return fail(QStringLiteral("arquivo inexistente: ") + path);
    QString error;
    const std::optional<DataLink> link = DataLink::read(path, &error);
    if (!link)
        return fail(error);
    try {
        // Never created here: a link naming a missing file is a wrong path.
        return Connection::open(*link, purpose, CreateIfMissing::No);
    } catch (const DbError& e) {
        // Only a DbError becomes a null result; another exception reaches the caller.
        return fail(e.message());
    }
}

} // namespace qv::db
