#pragma once
#include "platform/db/schema.h"

namespace qv::finance {

// The back office's charts of account types, payables, receivables,
// current-account transfers and month closings.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::finance
