#pragma once
#include "platform/db/connection.h"

#include <functional>

namespace qv::db {

// Sees every statement the queries of one connection run, with the values
// bound to it, and the statements that begin and end its transactions: the
// benchmark replays them as raw SQL beside our code. One connection at a
// time; an empty observer stops it.
using StatementObserver = std::function<void(const QString& sql, const Params& params)>;
void setStatementObserver(const Connection& c, StatementObserver observer);
// Tells the observer of c, if any, of a statement run outside a Query.
void observeStatement(const Connection& c, const QString& sql);

} // namespace qv::db
