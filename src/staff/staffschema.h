#pragma once
#include "platform/db/schema.h"

namespace qv::staff {

// The employee table.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::staff
