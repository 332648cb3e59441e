#pragma once
#include "platform/db/schema.h"

namespace qv::catalogue {

// The catalogue tables: activities, fee types, plans, products, events...
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::catalogue
