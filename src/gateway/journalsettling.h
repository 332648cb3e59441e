#pragma once
#include "platform/ui/forward.h"

namespace qv::gateway {

// At every login the workstation's calls to the payment service whose
// outcome was left open (a desk killed or closed while it waited) are asked
// for and settled; what cannot be settled is told with the bills' ids.
void installJournalSettling(ui::LoginHooks& services);

} // namespace qv::gateway
