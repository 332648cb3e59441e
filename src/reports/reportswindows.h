#pragma once
#include "platform/ui/forward.h"

namespace qv::reports {

// The management report windows, plugged into their menu entries.
void registerWindows(ui::FunctionWindows& windows);

} // namespace qv::reports
