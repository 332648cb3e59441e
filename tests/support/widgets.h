#pragma once
#include <QEvent>
#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <initializer_list>

class QDialog;
class QLabel;
class QMessageBox;
class QObject;
class QTimer;
class QWindow;

class QWidget;

namespace qv::report {
class Document;
}

namespace qv::test {

// The ways a test types, and which to choose:
//
// | way                       | the key's time      | delivered                        | for                           |
// |---------------------------|---------------------|----------------------------------|-------------------------------|
// | type, keys, press, enter, | none: the program's | at once to the focused control   | a form walked by keys, where  |
// | tabTo, walkByEnter        | own key             | (QTest)                          | no time matters               |
// | typeNow, typeInto         | now                 | at once, to the focus or control | a key whose time is now       |
// | typeAt                    | a time gone by      | at once, late                    | a key the desk took late      |
// | typeNowAt                 | a time to come      | from the event loop, at its time | a key while the program runs  |
// | typedAhead, typedAheadAt  | when typed          | posted for the window's queue    | type-ahead during an action   |
// | holdKey                   | press and repeats   | from the event loop              | a key held down               |
// | platformKey               | any                 | through Qt's window-system       | as the platform: override     |
// |                           |                     | interface                        | first, none to a blocked one  |
//
// Boxes: HandsAtTheBox puts the hands at a message box once it is up;
// boxShownAt and boxOnScreenAt give its times, waitForKeyTime waits for one.

// Keys typed into the edit of that object name (ASCII only, as QTest types
// them), then Enter.
void type(QWidget& root, const char* edit, const QString& text);
// A click on the button of that object name.
void click(QWidget& root, const char* button);
// The modal dialog the action opens is handed to work, then closed unless
// work closed it.
void onModal(const std::function<void()>& action, const std::function<void(QDialog&)>& work);
// The first modal dialog that waits for the person while the action runs
// (a payment call's box aside, which goes by itself) is handed to work, then
// put away, by a button of its own or not. Whether one came.
bool whenAModalWaits(const std::function<void()>& action, const std::function<void(QDialog&)>& work);
// Every text the label is shown with, from now on, appended to shown.
void watchShownTexts(QLabel* label, QStringList* shown);

// What a person would see cut in the window as it stands: controls lying
// outside their parent or drawn over a sibling, buttons and labels whose text
// does not fit, grid titles cut, a layout squeezed below its minimum. Each
// names the control ("QLabel LBLNOME text ... cut"); none when it is whole.
QStringList whatIsCut(QWidget& window);

// What a person sees, saved as name (a .png file name) into the folder that
// QV_SCREENS names; nothing when it names none.
void screenshot(QWidget& window, const char* name);
// A report's PDF saved the same way, to be turned into pages and looked at.
void savePdf(const report::Document& document, const char* name);

// The window manager's close of the window as the platform hands it to the
// program: queued for the interface thread, taken in with its other input
// (Qt drops it while a modal window blocks this one). From any thread.
void closeAsTheWindowManager(QWindow* window);
// A touchpad's pinch over the widget, as the platform sends it: queued, delivered
// when the event loop takes the platform's input in.
void pinchAsATouchpad(QWidget& widget);

// A user at the keyboard: the window shown and active, keys going to
// whatever control has the focus, as they do on the desk.
void activate(QWidget& window);
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Each key of the text (ASCII only), without Enter.
void keys(const QString& text);
// The time keys typed now carry, in ms, as the platform stamps what is typed.
unsigned long keyClock();
// A time ms before now, for a key the program gets late (the desk was busy),
// that lies past the double-click interval after the last key typed: the
// key's meaning must not hang on how long the test took to get here.
// Holds the program, as waitForKeyTime does, while that time is to come.
unsigned long lateKeyTime(int ms);
// Keys the user types ms after now, while the desk may be busy: each press
// and release queued for the window when it is typed, with that time, as the
// platform queues what is typed for the program to take when it gets to it
// ("\r" is Enter, "\t" Tab, " " Space, "\x1b" Esc). The time of its first key.
unsigned long typedAhead(QWidget& window, const QString& text, int ms = 0);
// The same typed at the time `at` of the key clock (a time to come, or one
// gone by: late, as after a stall), counted from a key already typed.
unsigned long typedAheadAt(QWidget& window, const QString& text, unsigned long at);
// Whether every key typed ahead has reached its window's queue (settle() waits for them).
bool typedAheadArrived();
// Keys typed now at the window that has the focus (a box when one is up),
// delivered at once as the platform does: each pressed now and let go a
// moment after, whatever the program does with the press meanwhile.
// The time of its first key.
unsigned long typeNow(const QString& text);
// The same typed at the time `at` of the key clock, from the event loop: the
// program runs until then, and the keys carry that time however late they
// come; at that window, or the one with the focus.
void typeNowAt(const QString& text, unsigned long at, QWidget* window = nullptr);
// The same typed into that control, as the platform gives it the keys.
unsigned long typeInto(QWidget* control, const QString& text);
// A key held down ms long: its press, the platform's repeats every 30 ms
// after a first 250 ms (each a release and a press of one time, marked as
// repeats but for the first when firstUnmarked, as some platforms leave it),
// and its release, each with its time, sent as they come from the event loop.
// Returns when it is released.
void holdKey(Qt::Key key, int ms, bool firstUnmarked = false);
// Keys pressed from the time `at` of the key clock on (a press and its
// release a ms apart), sent now to `to` (a window, or a control of it) as the
// platform delivers what it queued: `at` lies in the past, the keys are late.
void typeAt(QObject* to, const QString& text, unsigned long at);
// One press or release of the time `at`, delivered as the platform delivers
// what it took from the keyboard: through Qt's window-system interface, to
// the window that has the keyboard (a box once it is up; a control's or a
// window's own), its shortcut override first, nothing to a window a modal box
// blocks. Returns once it has been handled.
void platformKey(QObject* at, QEvent::Type type, Qt::Key key, unsigned long time);
// Holds the program, taking no event in, until the key clock reaches `at`:
// a key of that time may then be delivered.
void waitForKeyTime(unsigned long at);
// When the box in front came up (its Show), in the key clock: a key pressed
// before it is the window's.
unsigned long boxShownAt();
// When the box in front was first painted, in the key clock, waited for as
// long as only a hang takes: its first moment counts from then.
unsigned long boxOnScreenAt();
// A person's hands at the message box once it is on the screen: from the
// event loop (the box's own, while it is up), hands is given the box and
// the control its keys go to, once. Whether they have been there yet.
class HandsAtTheBox {
public:
    explicit HandsAtTheBox(std::function<void(QMessageBox& box, QObject* keys)> hands);
    ~HandsAtTheBox();
    HandsAtTheBox(const HandsAtTheBox&) = delete;
    HandsAtTheBox& operator=(const HandsAtTheBox&) = delete;
    bool done() const { return done_; }

private:
    QTimer* poll_;
    bool done_ = false;
};
// Runs the event loop until a timer of ms started now has fired: every timer
// of the program due no later (a window's one-second start) has come due
// first, however busy the machine, and done what it does.
void letTimersOf(int ms);
// Tab from where the focus stands until it reaches the control of that name.
void tabTo(const char* name);
// Keys typed into the focused field (ASCII only), then Enter.
void enter(const QString& text);
// The object name of the control with the focus, or of its nearest named
// parent (a radio button: its group; a list's edit: the list); "" for none.
QString focused();

// A step of a walk through a form by the keyboard: keys typed over what the
// focused edit holds (all of it selected first; none: it is kept), then
// Enter; the control the focus stands on after it, and what the step told
// (the message's detail, or its text when it has none; "" for nothing told).
struct EnterStep {
    const char* keys;
    const char* focus;
    const char* told = "";
};
// The steps in turn from where the focus stands, each checked and named by its number.
void walkByEnter(std::initializer_list<EnterStep> steps);

} // namespace qv::test
