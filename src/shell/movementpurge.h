#pragma once
#include "platform/db/forward.h"

#include <QDate>
#include <QList>

namespace qv::shell {

// A table of movement rows and the date column by which a year of them is
// deleted.
struct MovementTable {
    const char* table;
    const char* dateColumn;
};

// Every movement table, in the order the purge deletes from them.
const QList<MovementTable>& movementTables();
// Those and the class, follow-up and transfer logs the yearly purge also
// empties, in the order of its boxes.
const QList<MovementTable>& yearlyPurgeTables();

// Deletes the table's rows dated before `before`, and not before `from` when
// that is a date (membership periods only when closed). Nothing when the
// database has no such table. Runs in the caller's transaction; throws
// db::DbError.
void purgeMovementRows(db::Connection& c, const MovementTable& m, const QDate& from, const QDate& before);

// Deletes the given year's rows from every movement table the database has
// (membership periods only when closed). Runs in the caller's transaction;
// throws db::DbError.
void purgeMovementYear(db::Connection& c, int year);

// The year of the oldest cash-register opening; 0 when there is none.
int oldestOpeningYear(db::Connection& c);

} // namespace qv::shell
