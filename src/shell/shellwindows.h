#pragma once

namespace qv::shell {

class FunctionWindows;

// The function windows of the shell itself.
void registerWindows(FunctionWindows& windows);

} // namespace qv::shell
