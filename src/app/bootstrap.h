#pragma once
#include "platform/db/connection.h"
#include "platform/db/schema.h"

#include <memory>

namespace qv::app {

// Every subsystem's tables, in the order they are created.
void registerAllSchemas(db::SchemaRegistry& registry = db::SchemaRegistry::global());

// Every subsystem's function windows, plugged into their menu entries.
void registerAllWindows();

} // namespace qv::app
