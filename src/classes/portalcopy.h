#pragma once
#include "platform/db/connection.h"

#include <QDate>
#include <functional>

namespace qv::classes {

struct PortalCopyResult {
    int copied = 0; // portal member rows written (updated or added)
    int skipped = 0; // members without a valid CPF
};

// Copies the active members registered between from and to (both days
// included) into the portal database, in one transaction there: the
// academy's client row (added when missing) gets the academy's name, and
// each member with a valid CPF updates the portal row of this client with
// the same 11 digits, or adds one. A CPF under another client is another
// row. Throws db::DbError with nothing kept in the portal. progress is told
// each member done and how many there are.
PortalCopyResult copyMembersToPortal(db::Connection& main, db::Connection& portal, qint64 client, const QString& academy,
    const QDate& from, const QDate& to, const std::function<void(int done, int total)>& progress = {});

} // namespace qv::classes
