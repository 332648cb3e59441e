#pragma once
#include "platform/db/connection.h"

#include <QByteArray>
#include <QHash>
#include <cstdio>
#include <functional>
#include <sys/types.h>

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
    // PostgreSQL: one exchange as the program sent it (its statements, their
    // values written in, in one text), straight through libpq, every value
    // of every answer's rows read as its text.
    int together(const QByteArray& sql);
    db::Connection& connection() { return c_; }

private:
    db::Connection& c_;
};

// The raw counterpart of an action taken from the action itself: each run of
// our code is recorded once, statement by statement with its values, and
// then timed again as those statements alone. run() sends them one by one as
// our code ran them: inside a transaction only where our code began one (its
// BEGIN, savepoints, COMMIT and ROLLBACK are recorded with the rest). On
// PostgreSQL the exchanges our code had with the server are recorded too, as
// libpq sent them, and runTogether() sends each of them again at once: the
// same round trips as our code, so that the two compare like with like.
class Replay {
public:
    Replay(RawSql& raw, std::function<void(int)> project)
        : raw_(raw)
        , project_(std::move(project))
    {
    }
    void record(int iteration);
    void run(int iteration);
    void runTogether(int iteration);
    // Whether runTogether has anything to send: the exchanges were seen (PostgreSQL).
    bool sendsTogether() const { return together_; }

private:
    struct Statement {
        QString sql;
        db::Params params;
    };
    struct Run {
        QList<Statement> statements;
        QList<QByteArray> exchanges;
    };
    RawSql& raw_;
    std::function<void(int)> project_;
    QHash<int, Run> runs_;
    bool together_ = false;
};

// PostgreSQL: the texts a connection sends the server while it lives, one
// per exchange (a simple query: one or more statements, one round trip), as
// libpq's trace of the connection shows them. Empty on SQLite.
class ExchangeLog {
public:
    explicit ExchangeLog(db::Connection& c);
    ~ExchangeLog();
    ExchangeLog(const ExchangeLog&) = delete;
    ExchangeLog& operator=(const ExchangeLog&) = delete;
    // What was sent so far; the trace is read up to here.
    QList<QByteArray> exchanges();
    bool active() const { return file_ != nullptr; }

private:
    static ssize_t written(void* self, const char* data, size_t size);
    void parse();
    void* pg_ = nullptr;
    FILE* file_ = nullptr;
    QByteArray pending_;
    QList<QByteArray> exchanges_;
};

} // namespace qv::tools
