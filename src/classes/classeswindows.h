#pragma once

namespace qv::shell {
class FunctionWindows;
}

namespace qv::classes {

// The windows of the classes subsystem, by the window class their menu entries name.
void registerWindows(shell::FunctionWindows& windows);

} // namespace qv::classes
