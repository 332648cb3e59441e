/*
 * Holds the one shared FunctionWindows object, built on first use.
 */
#include "shell/functionwindows.h"

namespace qv::shell {

FunctionWindows& FunctionWindows::global()
{
    static FunctionWindows windows;
    return windows;
}

} // namespace qv::shell
