#pragma once
#include "platform/db/connection.h"
#include "platform/db/posting.h"

#include <functional>

// The ending every reversal and re-issue shares: the coupon number kept and
// given back when the posting does not commit, a fiscal printer's coupon
// cancelled as the posting's last step, the voucher printed after the commit
// and "Impressora com problema !" to be told when it does not print.

namespace qv::gateway {
class TakeBack;
}

namespace qv::reversals {

struct ReversalEnding {
    // The posting's own steps; false refuses it.
    std::function<bool(db::Posting&)> post;
    // With a fiscal printer: its coupon cancelled last, and no voucher printed.
    bool fiscalCoupon = false;
    // A recurring-card charge the posting takes back at the payment
    // service, between a rehearsal of the posting and the posting; what it
    // leaves to tell comes right after the posting's end, committed or not.
    gateway::TakeBack* takeBack = nullptr;
    // After the commit, before the voucher.
    std::function<void()> committed;
    // The voucher; false or an exception: not printed.
    std::function<bool()> print;
    // The posting's first table: a wait for another desk names it.
    QString table;
};

enum class EndingResult {
    NotPosted, // rolled back, the number given back
    Posted, // committed; a fiscal printer prints nothing more
    Printed, // committed and printed
    NotPrinted, // committed; "Impressora com problema !" to be told
};

struct Ended {
    EndingResult result = EndingResult::NotPosted;
    // The posting's end, what the take-back left, the printer's problem: in that order.
    db::Told told;
    // Not posted: "Cancela" in the box of a wait for another desk stopped it.
    bool waitGivenUp = false;
};

Ended endReversal(db::Connection& c, const ReversalEnding& e);

struct ReversalOutcome;
// A committed ending as the reversal windows take it; closeUnprinted: the
// window closes when the voucher did not print.
ReversalOutcome postedOutcome(const Ended& e, bool closeUnprinted);

} // namespace qv::reversals
