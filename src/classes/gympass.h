#pragma once
#include "platform/db/connection.h"

#include <QDate>

namespace qv::classes {

// The partner-network members the desk releases: active and marked.
inline const QString kGympassMembers = QStringLiteral("GYMPASS = 1");

// Whether the member has a release on the day. Throws db::DbError.
bool releasedOn(db::Connection& c, const QString& matricula, const QDate& day);

// Kept: the removal of an existing release declined. AlreadyReleased:
// another desk released him after the look-up; nothing written.
enum class Release { Released, Removed, Declined, Kept, AlreadyReleased, Failed };

// The day's release of the member, or, when he has one, its removal, each
// asked first; a failed write is told and keeps nothing. operador stamps the
// row. Throws db::DbError when the look-up fails.
Release releaseOrTakeBack(
    db::Connection& c, const QString& matricula, const QString& name, const QDate& day, const QString& operador);

} // namespace qv::classes
