#pragma once
#include "platform/db/schema.h"

namespace qv::followup {

// The follow-up tables: the delays after which each telephone list is due.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::followup
