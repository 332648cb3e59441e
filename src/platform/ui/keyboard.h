#pragma once

namespace qv::ui {

// The keys of the desk, the same in every window and dialog of the program:
// Enter presses the focused button (a push or tool button; check boxes and
// radio buttons are fields, whose Enter their window handles), as Space does.
// Installed once on the application, at start-up; installing again does nothing.
void installDeskKeys();

} // namespace qv::ui
