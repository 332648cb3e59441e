#pragma once
#include "platform/ui/forward.h"
#include "platform/ui/registerwindow.h"

namespace qv::finance {

// Bank deposits and transfers between current accounts: configurations of
// the register window, numbered by the entry-number allocator.
ui::RegisterConfig depositsRegister();
ui::QueryConfig depositsQuery();
ui::RegisterConfig transfersRegister();
ui::QueryConfig transfersQuery();

void registerDepositWindows(ui::FunctionWindows& windows);

} // namespace qv::finance
