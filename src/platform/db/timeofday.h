#pragma once
#include "platform/db/dialect.h"

namespace qv::db {

// The time of day of a date-time expression (or of a bound "hh:mm:ss" text),
// comparable with another such fragment. Beside the Dialect rather than in
// it, so that the few queries that compare hours do not rebuild every reader
// of the Dialect.
QString timeOfDayOf(const Dialect& dialect, const QString& expr);

} // namespace qv::db
