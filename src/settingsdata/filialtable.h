#pragma once
#include "platform/db/schema.h"

namespace qv::settingsdata {

// Filial: the units of the academy network, one row per unit.
void registerFilialSchema(db::SchemaRegistry& registry);

} // namespace qv::settingsdata
