#pragma once
#include "platform/db/schema.h"

namespace qv::cashregister {

// The cash tables every workstation's desk moves money through.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::cashregister
