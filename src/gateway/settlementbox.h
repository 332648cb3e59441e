#pragma once
#include "gateway/journalsettling.h"
#include "platform/ui/forward.h"

namespace qv::gateway {

// "Rider Urar" with every bill a settle left; nothing when it is clean.
void tellSettlement(const net::galaxpay::Settlement& settled);

// At every login the workstation's open calls are settled within limitMs
// (settleWorkstation) and what is left is told.
void installJournalSettling(ui::LoginHooks& services, int limitMs = kLoginSettleMs);

} // namespace qv::gateway
