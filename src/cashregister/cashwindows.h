#pragma once
#include "platform/ui/forward.h"

namespace qv::cashregister {

// The cash day's windows in their menu entries.
void registerWindows(ui::FunctionWindows& windows);

} // namespace qv::cashregister
