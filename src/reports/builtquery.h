#pragma once
#include "platform/db/builtquery.h"

namespace qv::reports {

using BuiltQuery = db::BuiltQuery;

} // namespace qv::reports
