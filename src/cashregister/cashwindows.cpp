#include "cashregister/cashwindows.h"

#include "shell/functionwindows.h"

namespace qv::cashregister {

void registerWindows(shell::FunctionWindows&) {}

} // namespace qv::cashregister
