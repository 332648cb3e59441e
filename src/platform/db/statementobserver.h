#pragma once
#include "platform/db/connection.h"

#include <functional>

namespace qv::db {

// Sees every statement the queries of one connection run, with the values
// bound to it: the benchmark replays them as raw SQL beside our code. One
// connection at a time; an empty observer stops it.
using StatementObserver = std::function<void(const QString& sql, const Params& params)>;
void setStatementObserver(const Connection& c, StatementObserver observer);

} // namespace qv::db
