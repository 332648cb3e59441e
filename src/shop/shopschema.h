#pragma once
#include "platform/db/schema.h"

namespace qv::shop {

// The shop's sale and stock-count tables.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::shop
