#pragma once
#include "platform/ui/forward.h"

namespace qv::frame {

// The function windows of the frame itself.
void registerWindows(ui::FunctionWindows& windows);

} // namespace qv::frame
