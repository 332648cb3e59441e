#pragma once
#include "platform/db/connection.h"

namespace qv::db {

// A statement and the values it binds, built without a widget so that tests
// read what a run would ask the database.
struct BuiltQuery {
    QString sql;
    Params params;
    Query query(Connection& c) const
    {
        Query q(c, sql);
        q.bind(params);
        return q;
    }
};

} // namespace qv::db
