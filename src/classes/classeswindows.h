#pragma once
#include "platform/ui/forward.h"

namespace qv::classes {

// The windows of the classes subsystem, by the window class their menu entries name.
void registerWindows(ui::FunctionWindows& windows);

} // namespace qv::classes
