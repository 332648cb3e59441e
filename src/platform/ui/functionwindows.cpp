#include "platform/ui/functionwindows.h"

namespace qv::ui {

FunctionWindows& FunctionWindows::global()
{
    static FunctionWindows windows;
    return windows;
}

} // namespace qv::ui
