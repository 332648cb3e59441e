#pragma once
#include "platform/db/connection.h"
#include "platform/files/filedoor.h"
#include "platform/ui/forward.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace qv::members {

// The stored photo of a member (FotosAlunos.FOTO1) or of a visitor
// (FotosVisitantes.FOTO); empty when there is no row or no picture. Throw
// db::DbError.
QByteArray memberPhoto(db::Connection& c, const QString& matricula);
QByteArray visitorPhoto(db::Connection& c, const QString& matricula);

// A picture file as a photo is stored: decoded as JPEG and encoded again.
// None when the file is not a JPEG picture, or is refused by the door (a
// database's file, no plain file, too large: refused says so).
std::optional<QByteArray> photoFromFile(const QString& path, files::Written* refused = nullptr);

// The file a capture passes the photo through on its way to the record: the
// person's code of 10 characters with ".jpg", in the SA folder.
QString captureScratchFile(const QString& code);

} // namespace qv::members
