#pragma once
#include "platform/db/schema.h"

namespace qv::receipts {

// What a receipt posts: paid months, other items, activities and the payment
// forms.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::receipts
