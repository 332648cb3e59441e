#include "platform/progress/gate_p.h"

#include "core/messages.h"
#include "platform/progress/progress.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QWindow>
// The window manager's close reaches the program here first: Qt drops it
// without a word while a modal box blocks the window it was sent to.
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// The gate: what holds the desk while a run or a wait is under way, so that
// nothing but its box acts. Each kind of event it meets, and what becomes of it:
//
// | event                                 | while work holds the desk                    | how                                 |
// |---------------------------------------|----------------------------------------------|-------------------------------------|
// | the window manager's close, of any    | refused at once: a beep, and the word in     | Closes, Qt's window-system handler, |
// | window or of the box itself           | the box, which shows now if it had not yet   | before Qt; Gate's Close otherwise   |
// | the person's input before the box     | waits, in its order, for the box or the      | taken in with the close (X11 sends  |
// | stands (keys, clicks, wheel, ...)     | work's end                                   | it among the input) and put back    |
// | keys and clicks once the box stands   | reach only the box and a question the work   | Qt's modality; the keys' own rules  |
// |                                       | asks                                         | (platform/ui/keyboard.cpp)          |
// | a touchpad's gesture once it stands   | reaches only the box and the question        | Gate: eaten unless theirs           |
// | a timer's event                       | waits for its next interval                  | Gate: eaten unless a box's          |
// | a call posted through later()         | kept, posted again at the work's end         | later()                             |
// | an object's deleteLater()             | kept, asked again at the work's end          | Gate: DeferredDelete                |
// | a socket notifier's event             | waits                                        | every take-in excludes them         |
// | Qt's own posted calls                 | run in a breath: cannot be held              | none: the program posts none but    |
// |                                       |                                              | through later()                     |

namespace qv::progress {
namespace {

// The runs and waits under way on this thread: only the interface thread's
// hold the desk.
thread_local int gUnderWay = 0;

// The boxes of the work under way: what is theirs acts meanwhile.
std::vector<const QDialog*> gBoxes;
// A close of the window manager was refused during the work under way.
bool gCloseRefused = false;
// How each box tells that a close was refused.
std::vector<std::pair<const QDialog*, std::function<void()>>> gTells;

bool isBox(const QObject* o)
{
    return std::find(gBoxes.cbegin(), gBoxes.cend(), o) != gBoxes.cend();
}

// The modal window the work began under (a dialog whose button started
// it): not a question the work asks.
QPointer<QWidget> gHost;

// Whether an object belongs to a box of the work, or to a question the work
// asks (a modal window it opened over it): its events are the person's answer.
bool answering(const QObject* watched)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == gHost)
        modal = nullptr;
    for (const QObject* o = watched; o; o = o->parent()) {
        if (o->isWindowType()) {
            // A window of the platform's: that of a box or of the question.
            for (const QDialog* box : gBoxes)
                if (box->windowHandle() == o)
                    return true;
            if (modal && modal->windowHandle() == o)
                return true;
            continue;
        }
        if (isBox(o) || (modal && o == modal))
            return true;
    }
    return false;
}

// What waits for the end of the work that holds the desk.
struct Waiting {
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> calls;
    QList<QPointer<QObject>> deletes; // deleteLater() asked meanwhile
};

Waiting& waiting()
{
    static Waiting w;
    return w;
}

// The window manager's close of a window while work holds the desk: refused
// at once, the box telling why (it shows now if it had not yet).
void refuseClose();
bool ofABox(const QObject* window);

// While work holds the desk nothing but its box acts: a close from the
// window manager is refused with a word, a timer's work (which could use the
// connection whose statement runs, or end a window the work stands on)
// waits, its timer firing again after its interval, and an object whose
// deletion was asked meanwhile (deleteLater) goes at the work's end.
class Gate final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (gUnderWay == 0)
            return false;
        switch (event->type()) {
        case QEvent::Close: {
            auto* window = qobject_cast<QWidget*>(watched);
            if (!window || !window->isWindow() || !event->spontaneous() || (answering(window) && !ofABox(window)))
                return false;
            event->ignore();
            refuseClose();
            return true;
        }
        case QEvent::Timer:
            return !answering(watched);
        case QEvent::NativeGesture:
            // Qt's modality holds back clicks and keys, not a touchpad's gesture.
            return !answering(watched);
        case QEvent::DeferredDelete:
            if (answering(watched))
                return false;
            waiting().deletes.append(watched);
            return true;
        default:
            return false;
        }
    }
};

using Platform = QWindowSystemInterfacePrivate;

// Whether the platform's window is that of a box of the work.
bool ofABox(const QObject* window)
{
    for (const QDialog* box : gBoxes)
        if (box == window || box->windowHandle() == window)
            return true;
    return false;
}

// Whether the window manager's close of this window is refused now: any
// window's, the box's own too; a question the work asks is answered by it.
bool closeRefused(QWindow* window)
{
    if (gUnderWay == 0 || !window || (answering(window) && !ofABox(window)))
        return false;
    refuseClose();
    return true;
}

// Before its box stands the work takes in what the platform sends but the
// person's input, which waits, in its order, for the box or the work's end.
// The window manager's close comes among that input on X11 (Qt holds it
// with the keys): taken in with it, it is refused at once, the rest put
// back in front of the queue as it came.
bool gHoldingInput = false;
std::vector<Platform::WindowSystemEvent*> gHeldInput;

// A copy of the person's input, to be put back: every kind there is (a
// tablet or a touchpad's gesture would act inside the statement as surely
// as a key).
Platform::WindowSystemEvent* copyOf(const Platform::WindowSystemEvent* e)
{
    switch (e->type) {
    case Platform::Key:
        return new Platform::KeyEvent(*static_cast<const Platform::KeyEvent*>(e));
    case Platform::Mouse:
        return new Platform::MouseEvent(*static_cast<const Platform::MouseEvent*>(e));
    case Platform::Wheel:
        return new Platform::WheelEvent(*static_cast<const Platform::WheelEvent*>(e));
    case Platform::Enter:
        return new Platform::EnterEvent(*static_cast<const Platform::EnterEvent*>(e));
    case Platform::Leave:
        return new Platform::LeaveEvent(*static_cast<const Platform::LeaveEvent*>(e));
    case Platform::Touch:
        return new Platform::TouchEvent(*static_cast<const Platform::TouchEvent*>(e));
    case Platform::ContextMenu:
        return new Platform::ContextMenuEvent(*static_cast<const Platform::ContextMenuEvent*>(e));
    case Platform::Tablet:
        return new Platform::TabletEvent(*static_cast<const Platform::TabletEvent*>(e));
    case Platform::TabletEnterProximity:
        return new Platform::TabletEnterProximityEvent(*static_cast<const Platform::TabletEnterProximityEvent*>(e));
    case Platform::TabletLeaveProximity:
        return new Platform::TabletLeaveProximityEvent(*static_cast<const Platform::TabletLeaveProximityEvent*>(e));
    case Platform::Gesture:
        return new Platform::GestureEvent(*static_cast<const Platform::GestureEvent*>(e));
    case Platform::FileOpen:
        return new Platform::FileOpenEvent(*static_cast<const Platform::FileOpenEvent*>(e));
    case Platform::PlatformPanel:
        return new Platform::PlatformPanelEvent(*static_cast<const Platform::PlatformPanelEvent*>(e));
    case Platform::EnterWhatsThisMode:
        return new Platform::WindowSystemEvent(*e); // no data of its own
    default:
        return nullptr;
    }
}

// Sees the window system's events before Qt does, while work holds the desk.
class Closes final : public QWindowSystemEventHandler {
public:
    bool sendEvent(Platform::WindowSystemEvent* e) override
    {
        if (e->type == Platform::Close && closeRefused(static_cast<Platform::CloseEvent*>(e)->window)) {
            e->eventAccepted = false;
            return true;
        }
        if (gHoldingInput && (e->type & Platform::UserInputEvent) && e->type != Platform::Close)
            if (Platform::WindowSystemEvent* copy = copyOf(e)) {
                gHeldInput.push_back(copy);
                return true;
            }
        return QWindowSystemEventHandler::sendEvent(e);
    }
};

Closes gCloses;

Gate* gate()
{
    static QPointer<Gate> g;
    if (!g)
        g = new Gate(qApp);
    return g;
}

} // namespace

// Takes in what the platform sent, the person's input held back (see above).
void takeInHoldingInput()
{
    gHoldingInput = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    gHoldingInput = false;
    for (auto it = gHeldInput.rbegin(); it != gHeldInput.rend(); ++it)
        Platform::windowSystemEventQueue.prepend(*it);
    gHeldInput.clear();
}

// The closes the platform has queued and the work has not taken in (before
// its box stands it takes no input): refused as they come.
void refuseQueuedCloses()
{
    while (Platform::WindowSystemEvent* e = Platform::peekWindowSystemEvent(Platform::Close)) {
        if (!closeRefused(static_cast<Platform::CloseEvent*>(e)->window))
            return;
        Platform::removeWindowSystemEvent(e);
    }
}

// The events a run or a wait takes in: its box's paint and input, once the
// box stands; never a socket's (a request from another program).
QEventLoop::ProcessEventsFlags taken(bool input)
{
    return QEventLoop::ExcludeSocketNotifiers | (input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

// A run or a wait begins or ends on this thread.
void holdDesk()
{
    if (gUnderWay++ == 0 && hasWindows()) {
        gHost = QApplication::activeModalWidget();
        // Installed last, the gate sees each event first.
        qApp->installEventFilter(gate());
        Platform::installWindowSystemEventHandler(&gCloses);
    }
}

void releaseDesk()
{
    if (--gUnderWay > 0 || !hasWindows())
        return;
    Platform::removeWindowSystemEventhandler(&gCloses);
    qApp->removeEventFilter(gate());
    gHost = nullptr;
    gCloseRefused = false;
    Waiting w = std::exchange(waiting(), Waiting());
    for (const QPointer<QObject>& doomed : std::as_const(w.deletes))
        if (doomed)
            doomed->deleteLater();
    for (auto& [context, call] : w.calls)
        if (context)
            later(context, std::move(call));
}

// Only the interface thread of a program with windows shows a box; work on
// another thread (a second desk of a test) just runs.
bool hasWindows()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<const QApplication*>(app) && QThread::currentThread() == app->thread();
}

void admitBox(QDialog* box, std::function<void()> tellRefused)
{
    gBoxes.push_back(box);
    gTells.emplace_back(box, std::move(tellRefused));
    QObject::connect(box, &QObject::destroyed, [box] {
        gBoxes.erase(std::remove(gBoxes.begin(), gBoxes.end(), box), gBoxes.end());
        gTells.erase(std::remove_if(gTells.begin(), gTells.end(), [box](const auto& t) { return t.first == box; }), gTells.end());
    });
}

bool closeWasRefused()
{
    return gCloseRefused;
}

namespace {

void refuseClose()
{
    beep();
    gCloseRefused = true;
    for (const auto& [box, tell] : gTells)
        tell();
}

} // namespace

bool underWay()
{
    return gUnderWay > 0;
}

void later(QObject* context, std::function<void()> call)
{
    QPointer<QObject> owner(context);
    QMetaObject::invokeMethod(
        context,
        [owner, call = std::move(call)]() mutable {
            if (!owner)
                return;
            if (underWay()) {
                waiting().calls.emplace_back(owner, std::move(call));
                return;
            }
            call();
        },
        Qt::QueuedConnection);
}

void takeInEvents()
{
    QCoreApplication::processEvents(underWay() ? taken(true) : QEventLoop::ProcessEventsFlags(QEventLoop::AllEvents));
}

} // namespace qv::progress
