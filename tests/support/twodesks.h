#pragma once
#include "platform/db/connection.h"

#include <functional>

namespace qv::test {

// Two workstations at one moment: desk(n, c, meet) runs for n = 1 and 2, each
// on a thread of its own with its own connection to link and a copy of the
// caller's login globals. A desk calls meet() once it has read what it will
// post (its search done, its window filled); neither goes past meet() until
// both have reached it, so both post on what they read before either
// committed. A desk that never calls meet() lets the other go when it ends.
void twoDesks(
    const db::DataLink& link, const std::function<void(int desk, db::Connection& c, const std::function<void()>& meet)>& desk);

} // namespace qv::test
