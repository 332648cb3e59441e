#pragma once
#include "platform/db/connection.h"
#include "platform/db/schema.h"

#include <memory>

namespace qv::app {

// Every subsystem's tables, in the order they are created.
void registerAllSchemas(db::SchemaRegistry& registry = db::SchemaRegistry::global());

// Every subsystem's function windows, plugged into their menu entries.
void registerAllWindows();

// Finds or writes the data link of the SA folder, connects, and creates the
// tables (and first rows) the database lacks. Throws db::DbError, or returns
// null with the reason when the data link itself is unusable.
std::unique_ptr<db::Connection> openMainDatabase(QString* error);

} // namespace qv::app
