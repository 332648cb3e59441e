#pragma once

namespace qv::shell {
class FunctionWindows;
}

namespace qv::reports {

// The management report windows, plugged into their menu entries.
void registerWindows(shell::FunctionWindows& windows);

} // namespace qv::reports
