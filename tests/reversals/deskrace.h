#pragma once
// Two desks confirm the same reversal at one moment, each on its own
// connection: both have read what they reverse before either posts.
#include "reversals/samedayposting.h"
#include "support/messages.h"
#include "support/twodesks.h"

#include <array>
#include <functional>

namespace qv::test {

using DeskPosting = std::function<reversals::ReversalOutcome()>;
// What a desk does before it posts (its search, on its connection), giving
// the posting to run once both desks have read.
using DeskSearch = std::function<DeskPosting(int desk, db::Connection& c)>;

// Each desk's outcome, desk 1 first.
inline std::array<reversals::ReversalOutcome, 2> reverseOnTwoDesks(const db::DataLink& link, const DeskSearch& search)
{
    messages().clear();
    std::array<reversals::ReversalOutcome, 2> out;
    twoDesks(link, [&](int desk, db::Connection& c, const std::function<void()>& meet) {
        const DeskPosting post = search(desk, c);
        meet();
        out[desk - 1] = post();
    });
    return out;
}

// One desk reversed; the other was refused, told once that nothing is left,
// and went back to its search.
inline void expectOneReversed(const std::array<reversals::ReversalOutcome, 2>& out)
{
    EXPECT_EQ(int(out[0].kept()) + int(out[1].kept()), 1);
    for (const reversals::ReversalOutcome& o : out) {
        if (o.kept())
            continue;
        EXPECT_EQ(o.end, reversals::ReversalEnd::Refused);
        EXPECT_FALSE(o.closeWindow);
    }
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Nenhum valor a ser ESTORNADO !") });
}

} // namespace qv::test
