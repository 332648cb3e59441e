#pragma once
#include "platform/ui/forward.h"

namespace qv::ui {

// The keys of the desk, the same in every window and dialog of the program:
// Enter presses the focused button (a push or tool button; check boxes and
// radio buttons are fields, whose Enter their window handles), as Space does.
// A key is judged by its own time, the platform's time of the press, never
// by when the program gets to it. A box (a message, a question, the progress
// box, a file dialog) takes the keys pressed while it is on the screen: those pressed
// before it came up belong to the window they were typed at, which gets
// them once the box is gone (or drops them with one beep: see HeldKeys);
// those pressed before it was first painted, or in its first moment after
// that (boxFirstMomentMs), go to nobody, with one beep, never to the window
// beneath. A key held down acts once: the platform's repeats of Enter,
// Return or Space, marked so or not, act on nothing, and a key held since
// before a box came up acts not on it. A double press is one press across
// its action: the second Enter, Return or Space within the double-click
// interval of the first, landing on another window (a dialog or a box the
// first one's action raised), or typed at the window before such a box came
// up, goes to nobody, with one beep. A key is judged once, by its identity
// (its time, the key, press or release; two the platform gives within one
// millisecond are two), however many stops it makes on its way and whoever
// passes it on later: a press acts once, where it was first given, or is
// dropped once, and a press taken at a box is no key of the window beneath
// once the box is gone. A key the program sends itself (it has no time of its
// own) is meant for the box or window as it is. Installed once on the
// application, at start-up; installing again does nothing.
void installDeskKeys();

// How long a box takes no key once it is first painted: about what a person
// takes to see that a box has come, and no longer.
constexpr int boxFirstMomentMs = 250;

// When a box on the screen came up (its Show), in the platform's time of
// keys: a key pressed before it is not the box's. 0 for no such box, or
// while no key has told the platform's clock yet.
ulong boxShownAt(const QWidget* box);
// When that box was first painted on the screen, in the same time: its first
// moment counts from then. 0 also while it is not yet painted.
ulong boxPaintedAt(const QWidget* box);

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
// takes none: they are dropped with one beep. Holds on one window nest, their
// keys kept in one queue.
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
