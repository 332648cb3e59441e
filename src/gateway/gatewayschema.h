#pragma once
#include "platform/db/schema.h"

namespace qv::gateway {

// The payment gateway's tables: the dependants charged with a holder's
// recurring card.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::gateway
