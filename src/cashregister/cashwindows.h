#pragma once

namespace qv::shell {
class FunctionWindows;
}

namespace qv::cashregister {

// The cash day's windows in their menu entries.
void registerWindows(shell::FunctionWindows& windows);

} // namespace qv::cashregister
