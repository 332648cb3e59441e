#pragma once
#include "platform/db/dialect.h"

namespace qv::db {

// The time of day of a date-time expression (or of a bound "hh:mm:ss" text),
// comparable with another such fragment. Beside the Dialect rather than in
// it, so that the few queries that compare hours do not rebuild every reader
// of the Dialect.
QString timeOfDayOf(const Dialect& dialect, const QString& expr);
// A date-time column selected for its time of day alone, as a text that
// timeFromDatabase reads by hand: a listing of thousands of rows would
// otherwise have the PostgreSQL driver parse a whole date-time for each.
// SQLite's stored text is read as it is.
QString timeOfDayRead(const Dialect& dialect, const QString& column);

} // namespace qv::db
