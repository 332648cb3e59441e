/*
 * Reads stored photos from the database, turns picture files into photo bytes and names the
 * capture scratch file. The two database readers share one query helper and differ only in table
 * and column.
 */
#include "members/photostore.h"

#include "core/paths.h"
#include "platform/files/filedoor.h"
#include "platform/media/camera.h"

#include <QFile>
#include <QImage>

namespace qv::members {
namespace {

QByteArray photoOf(db::Connection& c, const char* table, const char* column, const QString& matricula)
{
    // Table and column names cannot be bound as SQL parameters, so they are put into the text;
    // matricula is bound.
    const QVariant v
        = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE MATRICULA = :M").arg(QLatin1String(column), QLatin1String(table))
                + c.dialect().limit(1),
            { { QStringLiteral(":M"), matricula } });
    return v.isNull() ? QByteArray() : v.toByteArray();
}

} // namespace

QByteArray memberPhoto(db::Connection& c, const QString& matricula)
{
    return photoOf(c, "FotosAlunos", "FOTO1", matricula);
}
QByteArray visitorPhoto(db::Connection& c, const QString& matricula)
{
    return photoOf(c, "FotosVisitantes", "FOTO", matricula);
}

std::optional<QByteArray> photoFromFile(const QString& path, files::Written* refused)
{
    const files::ReadFile read = files::readFile(path, files::kPictureBytes);
    if (!read) {
        // Filled only when reading fails; a file that is read but does not decode leaves it
        // untouched.
        if (refused)
            *refused = read;
        return std::nullopt;
    }
    const QImage picture = media::decodeJpeg(read.bytes);
    if (picture.isNull())
        return std::nullopt;
    QByteArray bytes = media::encodeJpeg(picture);
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QString captureScratchFile(const QString& code)
{
    return saPath(code.left(10) + QStringLiteral(".jpg"));
}

} // namespace qv::members
