#pragma once
#include "platform/ui/forward.h"

namespace qv::gateway {

// How long a login may spend settling with the payment service, all calls
// together: past it the desk starts work and the rows left wait for the next
// settle (the member's bill history, the member's next bill, the next login).
constexpr int kLoginSettleMs = 5000;

// At every login the workstation's calls to the payment service whose
// outcome was left open (a desk killed or closed while it waited) are asked
// for and settled within limitMs; what cannot be settled is told with the
// bills' ids.
void installJournalSettling(ui::LoginHooks& services, int limitMs = kLoginSettleMs);

} // namespace qv::gateway
