#pragma once

namespace qv::ui {
class FunctionWindows;
}

namespace qv::shell {

// The function windows of the shell itself.
void registerWindows(ui::FunctionWindows& windows);

} // namespace qv::shell
