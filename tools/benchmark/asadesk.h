#pragma once
#include "platform/db/datalink.h"

#include <QStringList>

namespace qv::tools {

// The SA folder a started program uses: the benchmark's data link, and a
// workstation number of its own that is not 1 (workstation 1 may take the
// daily backup at login).
bool writeSaFolder(const QString& folder, const db::DataLink& link);

// Notes whether the benchmark was started where a display is: its own
// windows are drawn offscreen whatever, the program as a desk runs it on the
// display.
void noteDisplay();

// Where a desk opens a window: the items it picks one after the other from
// the main window as the login leaves it (the front desk's bar in front),
// the last one opening the window; the back office's bar is brought first
// for an entry of its own and for a shortcut that works only there. Empty
// when no entry of the menus or the shortcut bar opens the window.
QStringList deskPicks(const QString& windowClass);

// The program itself as a desk runs it, beside the benchmark's own figures
// (its probes draw offscreen, at the priority and on the cores the benchmark
// was given, and never log in): the built program, started at normal
// priority on every core, on the display where there is one, its login
// typed, then one window picked from its menu. For each window a start of
// its own, so that each opening is the first after the login: the splash's
// coming, the main window after the login, the resident memory then, and
// the window's first paint from the pick, by the program's own clock.
// The first `count` of the windows a menu entry opens are timed, each picked
// where a desk picks it (deskPicks); one that no entry opens, or whose item
// this academy leaves off (the program says it cannot be picked), is named
// and passed over. False when a window's first paint
// misses its 50 ms.
bool measureAsADesk(const QString& program, const db::DataLink& link, const QStringList& windowClasses, int count);

} // namespace qv::tools
