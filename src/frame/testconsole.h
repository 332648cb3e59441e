#pragma once

namespace qv::frame {

class TFRMSAPRINCIPAL;

// For tests of the whole program as a process. When QUORVALE_TEST_CONSOLE is
// set, each line of the standard input is one thing a person at the desk
// does, and the program tells on its standard output what a person sees:
//   menu NAME    picks the menu item or shortcut NAME of the main window
//   pickable NAME  writes "pickable: NAME yes" when a person could pick it
//                now (shown and enabled in the bar in front, or an enabled
//                shortcut), else "pickable: NAME no"
//   timed NAME   picks it too, then writes "painted: " and the window it
//                opened and the milliseconds from the pick to the end of
//                that window's first paint, by the program's own clock
//   type TEXT    types TEXT into the focused control
//   enter        presses Enter there (a message box takes it as its answer)
//   key NAME     presses the key NAME there (Escape, Tab, Space, Return, F4,
//                Down, Up)
//   close        the window manager's close of the main window, through
//                the platform (it comes at once, whatever work holds the
//                desk; Qt drops it while a modal window blocks the main one)
//   listed       writes "listed: " once the file dialog in front knows every
//                file of its folder as it lists it (icon and kind), with
//                how many of how many, and the folder
//   click NAME   clicks the button NAME of the window in front, or the one
//                whose caption is NAME (Qt's own boxes name none)
//   focus NAME   puts the focus in the control NAME of the window in front,
//                as a click into it does ("no control: NAME" when it is
//                hidden, disabled or missing)
//   windows      writes "windows: " and the open function windows' names
//   front        writes "front: " and the name of the window in front
//   popup        writes "popup: " and the title of the menu open, or "none"
//   text NAME    writes "text: " and the text of the label or line edit
//                NAME of the window in front (empty when it is hidden or
//                missing)
//   user         writes "user: " and the code of the user logged in
//   quit         ends the program in order, once the whole-file check a
//                start after an unclean end began is over: the next start
//                finds the file as this one left it
// While work holds the desk (a run, a wait) only a line for its box (a
// click, key or answer while it is in front, or a question of what is
// shown) acts; the others wait, in order, for the work's end, as a person's
// actions do.
// Every message box is written as "box: " and its text on one line, every
// beep as "beep", and
// the splash, once on screen, as "shown: TFRMVERSAO" (it shows before the
// console starts taking lines). A start that ends before the main window is
// made starts the console without it, to tell why: lines then reach only
// the box in front.
// QUORVALE_TEST_DECLARATIONS names a folder of function declarations read
// after the program's own (app::registerProgram), only with the console.
// Without the variable nothing changes.
bool testConsoleWanted();
void startTestConsole(TFRMSAPRINCIPAL* main);
// Writes "shown: " and the window's name.
void tellShown(const QString& window);

} // namespace qv::frame
