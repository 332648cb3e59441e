#pragma once
#include "platform/ui/forward.h"

#include <chrono>

namespace qv::ui {

// The keys of the desk, the same in every window and dialog of the program:
// Enter presses the focused button (a push or tool button; check boxes and
// radio buttons are fields, whose Enter their window handles), as Space does.
// Installed once on the application, at start-up; installing again does nothing.
void installDeskKeys();

// Keys typed at a window while one of its actions runs (a posting, a save)
// are dropped, not left to reach whatever control the action leaves the
// focus on: from construction until the events waiting when it is destroyed
// have been handled, and the keys typed in a short grace after, in which a
// second press of the key that started the action would land on the window
// at rest. A key held down meanwhile stays dropped until released. Its
// dialogs and message boxes, windows of their own, keep their keys.
class HeldKeys {
public:
    static constexpr std::chrono::milliseconds kGrace { 400 };

    explicit HeldKeys(QWidget* widget);
    ~HeldKeys();
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    QObject* drop_;
};

} // namespace qv::ui
