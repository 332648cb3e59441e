#pragma once
#include "platform/db/schema.h"

namespace qv::members {

// The member tables (active, inactive and the copy of all) and the member-side
// tables of pending plan changes, suspensions, membership periods and plan
// changes.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::members
