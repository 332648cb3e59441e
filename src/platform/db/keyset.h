#pragma once
#include "platform/db/dialect.h"

#include <QString>

namespace qv::db {

// One page of a walk over a large table in the order of a unique key, read on
// the key's index: a grid reads such a table a page at a time as it is
// scrolled, never the whole of it. The statement selects columns from source
// (a table with its alias, or a statement in parentheses with one) for up to
// count rows (every row for 0) whose key comes after (forward) or before the
// value bound to mark, nearest first; inclusive takes that value's own row
// too. Without a mark the walk starts at the first (forward) or the last row.
// condition: what the rows must meet besides, or empty.
struct KeysetPage {
    QString columns;
    QString source;
    QString key;
    QString condition;
    QString sql(const Dialect& d, int count, bool forward, const QString& mark = QString(), bool inclusive = false) const;
};

} // namespace qv::db
