#pragma once
#include "platform/db/schema.h"

namespace qv::catalogue {

// The catalogue registers: operators, activities, fee types, plans, current
// accounts, products, stock events, product groups, card operators,
// suppliers, classes, agreements and other-receipt items.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::catalogue
