#pragma once
#include "platform/db/forward.h"
#include "platform/net/paymentjournal.h"

namespace qv::gateway {

// How long a login may spend settling with the payment service, all calls
// together: past it the desk starts work and the rows left wait for the next
// settle (the member's bill history, the member's next bill, the next login).
constexpr int kLoginSettleMs = 5000;

// The workstation's calls to the payment service whose outcome was left open
// (a desk killed or closed while it waited) asked for and settled within
// limitMs. Tells nothing: what could not be settled comes back, with the
// bills' ids; clean when nothing was open. Throws db::DbError.
net::galaxpay::Settlement settleWorkstation(db::Connection& c, int limitMs = kLoginSettleMs);

} // namespace qv::gateway
