#pragma once
#include "platform/db/schema.h"

namespace qv::receipts {

// What a receipt posts besides the paid months (members/paidmonths.h): other
// items, activities and the payment forms.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::receipts
