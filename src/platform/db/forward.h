#pragma once
// The database classes most headers name only by reference.

namespace qv::db {
class Connection;
class KeptInSession;
class Query;
class TableDef;
} // namespace qv::db
