#pragma once
#include "platform/db/connection.h"
#include "platform/db/schema.h"

#include <memory>

namespace qv::app {

// The program's first step, before anything touches the database: every
// folder's function declarations read and checked, then every schema and
// window registered. A mistake in a declaration file comes back as its text,
// the file and the mistake, and nothing else is registered.
QString registerProgram();

// Every subsystem's tables, in the order they are created.
void registerAllSchemas(db::SchemaRegistry& registry = db::SchemaRegistry::global());

// Every subsystem's function windows, plugged into their menu entries.
void registerAllWindows();

} // namespace qv::app
