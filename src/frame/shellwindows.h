#pragma once
#include "platform/ui/forward.h"

namespace qv::frame {

// The function windows of the shell itself.
void registerWindows(ui::FunctionWindows& windows);

} // namespace qv::frame
