#pragma once
#include "platform/ui/forward.h"

namespace qv::ui {

// The keys of the desk, the same in every window and dialog of the program:
// Enter presses the focused button (a push or tool button; check boxes and
// radio buttons are fields, whose Enter their window handles), as Space does.
// A box (a message, a question, the progress box) takes only the keys pressed
// while it is on the screen: those typed before it came up, or in its first
// moment there (boxFirstMomentMs), and the repeats of a key held down since
// before, belong to the window they were typed at, which gets them once the
// box is gone (or drops them with one beep: see HeldKeys). A key the program
// sends itself (it has no time of its own) is meant for the box as it is.
// Installed once on the application, at start-up; installing again does nothing.
void installDeskKeys();

// How long a box takes no key after it is shown: nobody answers what he has
// not had the time to read.
constexpr int boxFirstMomentMs = 500;

// Type-ahead at a window while one of its actions runs (a posting, a save).
// The keys typed at the window from construction to destruction, and those
// still waiting in the queue then, reach none of its controls meanwhile: they
// are kept and given, in the order typed (presses and releases, text and all),
// to the control that has the focus once the action is over. The window holds
// it round the whole action, its clearing and its new focus included, so that
// the keys meet the window ready again.
// What the action came to decides their fate: gone through, they are given;
// not (cancelled, refused, failed: wentThrough(false)), they are dropped with
// one beep, so that the user types them again. Not said, those typed before a
// message was told are dropped so, and the others given.
// Of the keys kept, or typed once it is ready, only those that would repeat
// the action are dropped: an Enter, Return or Space pressed as the first key
// after the action's own Enter or Space and within the desktop's double-click
// interval of it (a double press, during the action or after it), and the
// repeats of a key held down since before the action until it is released.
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

    // What the action came to; not kept outweighs kept in nested holds.
    void wentThrough(bool kept) const;

private:
    QObject* queue_;
};

} // namespace qv::ui
