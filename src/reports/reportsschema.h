#pragma once
#include "platform/db/schema.h"

namespace qv::reports {

// The figures the management reports keep between runs.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::reports
