#pragma once
#include "platform/db/connection.h"

#include <QStringList>

namespace qv::tools {

// Every function window of the menus (those of ui::FunctionWindows whose
// class holds `only`), each opened first in a process of its own started
// for it, as after the program's start, then again warm: both figures per
// window, the first judged against a window's 50 ms, the slowest listed.
// databaseArgs name the working copy. With traced, each window's statements
// of one more opening. atOnce processes run together: more than one only
// where the figures do not matter (each loads the machine for the others),
// as are perProcess windows opened one after the other in each process.
// False when a window misses its target or its process failed. *slowest
// gets the windows from the slowest first opening down.
bool openEveryWindow(const QStringList& databaseArgs, const QString& only, bool traced, int atOnce = 1, int perProcess = 1,
    QStringList* slowest = nullptr);

// In the process started for its windows (--window-probe A,B): the program's
// start (schema step, login state, main window), then each window opened,
// shown, painted and closed, first and then three times warm; prints for
// each "@window CLASS" and "first MS", "warm MS" (their median) or
// "refused", and with traced the statements of one more opening.
int windowProbe(db::Connection& c, const QStringList& windowClasses, bool traced);

} // namespace qv::tools
