#pragma once
#include "platform/db/schema.h"

namespace qv::reversals {

// The reversal record.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::reversals
