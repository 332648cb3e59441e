#pragma once
#include "platform/db/connection.h"


namespace qv::tools {

// A statement run straight through Qt SQL on the connection the program's
// code uses, every value of every row read: what the desk's statements cost
// without our layer.
class RawSql {
public:
    explicit RawSql(db::Connection& c) : c_(c) {}
    int rows(const QString& sql, const db::Params& params = {});
    db::Connection& connection() { return c_; }

private:
    db::Connection& c_;
};

} // namespace qv::tools
