#pragma once
#include "platform/ui/forward.h"

namespace qv::ui {

// The keys of the desk, the same in every window and dialog of the program:
// Enter presses the focused button (a push or tool button; check boxes and
// radio buttons are fields, whose Enter their window handles), as Space does.
// Installed once on the application, at start-up; installing again does nothing.
void installDeskKeys();

// Type-ahead at a window while one of its actions runs (a posting, a save).
// The keys typed at the window from construction to destruction, and those
// still waiting in the queue then, reach none of its controls meanwhile: they
// are kept and given, in the order typed (presses and releases, text and all),
// to the control that has the focus once the action is over. The window holds
// it round the whole action, its clearing and its new focus included, so that
// the keys meet the window ready again.
// Of the keys kept only those that would act on the cleared window with
// nothing typed before them are dropped: an Enter, Return or Space before any
// other key (the second of a double press of the key that started the action),
// the repeats of a key held down since before the action, and the releases of
// the keys dropped. Once the window is ready no key is dropped.
// Its dialogs and message boxes, windows of their own, keep their keys; a key
// the program sends itself (it has no time of its own) is meant for the
// window as it is, and reaches it at once. A modal dialog left over the
// window keeps the keys waiting until it is gone; a window closed meanwhile
// takes none. Holds on one window nest, their keys kept in one queue.
class HeldKeys {
public:
    explicit HeldKeys(QWidget* widget);
    ~HeldKeys();
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    QObject* queue_;
};

} // namespace qv::ui
