#pragma once
#include "platform/db/connection.h"

namespace qv::reports {

// A report's statement and the values it binds, built without a widget so
// that tests read what a run would ask the database.
struct BuiltQuery {
    QString sql;
    db::Params params;
    db::Query query(db::Connection& c) const
    {
        db::Query q(c, sql);
        q.bind(params);
        return q;
    }
};

} // namespace qv::reports
