#pragma once
#include "platform/db/schema.h"

namespace qv::shop {

// The shop's stock-count tables.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::shop
