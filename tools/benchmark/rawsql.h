#pragma once
#include "platform/db/connection.h"

#include <QHash>
#include <functional>

namespace qv::tools {

// A statement run straight through Qt SQL on the connection the program's
// code uses, every value of every row read: what the desk's statements cost
// without our layer.
class RawSql {
public:
    explicit RawSql(db::Connection& c)
        : c_(c)
    {
    }
    int rows(const QString& sql, const db::Params& params = {});
    db::Connection& connection() { return c_; }

private:
    db::Connection& c_;
};

// The raw counterpart of an action taken from the action itself: each run of
// our code is recorded once, statement by statement with its values, and
// then timed again as those statements alone, one by one as our code ran
// them: inside a transaction only where our code began one (its BEGIN,
// savepoints, COMMIT and ROLLBACK are recorded with the rest).
class Replay {
public:
    Replay(RawSql& raw, std::function<void(int)> project)
        : raw_(raw)
        , project_(std::move(project))
    {
    }
    void record(int iteration);
    void run(int iteration);

private:
    struct Statement {
        QString sql;
        db::Params params;
    };
    RawSql& raw_;
    std::function<void(int)> project_;
    QHash<int, QList<Statement>> runs_;
};

} // namespace qv::tools
