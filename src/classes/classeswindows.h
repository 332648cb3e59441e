#pragma once

namespace qv::ui {
class FunctionWindows;
}

namespace qv::classes {

// The windows of the classes subsystem, by the window class their menu entries name.
void registerWindows(ui::FunctionWindows& windows);

} // namespace qv::classes
