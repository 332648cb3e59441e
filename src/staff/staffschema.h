#pragma once
#include "platform/db/schema.h"

namespace qv::staff {

// The employee tables and the pay months.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::staff
