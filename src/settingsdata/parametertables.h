#pragma once
#include "platform/db/schema.h"

namespace qv::settingsdata {

// The two parameter tables Sacvar and Sacvar2 (the screens' "Controle" and
// "Controle2"): one row each with the academy's data and every setting.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::settingsdata
