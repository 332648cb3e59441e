#pragma once
#include "platform/db/posting.h"

// What a window does with what a posting returns: tells it, in order, and
// goes on with what happened. A test that drives the logic without its
// window tells through these, so that the boxes it scripts are shown.

namespace qv::test {

inline db::PostingResult told(const db::Posted& posted)
{
    db::tell(posted.told);
    return posted.result;
}

inline db::PostingResult told(const db::PostingEnd& end)
{
    db::tell(end);
    return end.result;
}

// After the commit: true when there was nothing to tell (the document printed).
inline bool told(const db::Told& told)
{
    db::tell(told);
    return told.isEmpty();
}

// Any outcome that carries its own list of what is to be told.
template <class Outcome>
requires requires(const Outcome& o)
{
    db::tell(o.told);
}
Outcome told(const Outcome& outcome)
{
    db::tell(outcome.told);
    return outcome;
}

} // namespace qv::test
