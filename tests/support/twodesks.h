#pragma once
#include "platform/db/connection.h"
#include "platform/db/transaction.h"

#include <functional>
#include <memory>
#include <optional>

namespace qv::test {

// Two workstations at one moment: desk(n, c, meet) runs for n = 1 and 2, each
// on a thread of its own with its own connection to link and a copy of the
// caller's login globals. A desk calls meet() once it has read what it will
// post (its search done, its window filled); neither goes past meet() until
// both have reached it, so both post on what they read before either
// committed. A desk that never calls meet() lets the other go when it ends.
void twoDesks(
    const db::DataLink& link, const std::function<void(int desk, db::Connection& c, const std::function<void()>& meet)>& desk);

// Another workstation in the middle of a posting on a table, on a
// connection of its own: it holds the table's lock until letGo().
class AnotherDeskHolds {
public:
    AnotherDeskHolds(std::unique_ptr<db::Connection> c, const QString& table)
        : c_(std::move(c))
    {
        tx_.emplace(*c_, table);
        db::lockTable(*c_, table);
    }
    void letGo() { tx_.reset(); }
    bool holding() const { return tx_.has_value(); }

private:
    std::unique_ptr<db::Connection> c_;
    std::optional<db::Transaction> tx_;
};

} // namespace qv::test
