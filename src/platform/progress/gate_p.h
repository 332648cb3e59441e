#pragma once
// The gate (gate.cpp): what holds the desk while a run or a wait is under
// way. Private to the progress library.
#include <QEventLoop>
#include <functional>

class QDialog;

namespace qv::progress {

// Only the interface thread of a program with windows shows a box; work on
// another thread (a second desk of a test) just runs.
bool hasWindows();

// A run or a wait begins or ends on this thread: the first holds the desk,
// the last lets it go, posting what waited for it.
void holdDesk();
void releaseDesk();

// A box of the work under way: it acts meanwhile, and tellRefused shows the
// word of a refused close in it.
void admitBox(QDialog* box, std::function<void()> tellRefused);
// Whether a close was refused during the work under way.
bool closeWasRefused();

// The events a run or a wait takes in: its box's paint and input once the
// box stands; never a socket's.
QEventLoop::ProcessEventsFlags taken(bool input);
// Takes in what the platform sent, the person's input held back in its
// order: a close among it is refused at once.
void takeInHoldingInput();
// The closes the platform has queued and the work has not taken in: refused.
void refuseQueuedCloses();

} // namespace qv::progress
