#pragma once
// Another desk takes a lock that a take-back's posting needs at the moment
// that posting begins for good, after the payment service has acted. The
// box of the wait is answered with Cancela, and the lock let go when the
// helper goes; a wait that shows no box ends at the connection's lock limit.
#include "platform/db/statementobserver.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"
#include "support/progressbox.h"

#include <functional>
#include <memory>
#include <optional>

namespace qv::test {

class LockAtFinalTry {
public:
    // lastCallHeard: the service has heard the take-back's last call.
    // rows: on PostgreSQL, the statement that holds what the posting needs.
    LockAtFinalTry(db::Connection& c, std::unique_ptr<db::Connection> other, std::function<bool()> lastCallHeard, QString rows)
        : c_(c)
        , other_(std::move(other))
        , lastCallHeard_(std::move(lastCallHeard))
        , rows_(std::move(rows))
        , limits_(db::timeLimits(c))
    {
        db::setTimeLimits(c_, { limits_.statementMs, 2000 });
        // Its outcome written down, the next transaction is the posting's.
        db::setStatementObserver(c_, [this](const QString& sql, const db::Params&) {
            if (held_ || taken_)
                return;
            if (!recorded_)
                recorded_ = sql.startsWith(QStringLiteral("UPDATE GalaxPayDiario")) && lastCallHeard_();
            else if (sql.startsWith(QStringLiteral("BEGIN")))
                take();
        });
    }
    ~LockAtFinalTry()
    {
        db::setStatementObserver(c_, {});
        held_.reset();
        db::setTimeLimits(c_, limits_);
    }
    LockAtFinalTry(const LockAtFinalTry&) = delete;
    LockAtFinalTry& operator=(const LockAtFinalTry&) = delete;

    bool taken() const { return taken_; }
    // Cancela was pressed in the box of the wait.
    bool cancelled() const { return cancelled_; }

private:
    void take()
    {
        taken_ = true;
        held_.emplace(*other_);
        if (other_->engine() == db::Engine::PostgreSQL)
            other_->exec(rows_);
    }

    db::Connection& c_;
    std::unique_ptr<db::Connection> other_;
    std::function<bool()> lastCallHeard_;
    QString rows_;
    db::TimeLimits limits_;
    bool recorded_ = false, taken_ = false, cancelled_ = false;
    std::optional<db::Transaction> held_;
    ProgressBoxWatch box_ { [this](const QString& line) {
        if (!held_ || !line.contains(QStringLiteral(", em uso em outra estação")))
            return false;
        cancelled_ = true;
        // SQLite's wait ends at Cancela whatever the lock, and what follows
        // the posting writes again; a row the server holds is let go only
        // when the helper goes, so that Cancela, not the other desk, ends it.
        if (other_->engine() == db::Engine::SQLite)
            held_.reset();
        return true;
    } };
};

} // namespace qv::test
