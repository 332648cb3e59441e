#include "platform/progress/progress.h"

#include "core/messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>
// The window manager's close reaches the program here first: Qt drops it
// without a word while a modal box blocks the window it was sent to.
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace qv::progress {
namespace {

int gShowDelayMs = 1000;
// The runs and waits under way on this thread: only the interface thread's
// hold the desk.
thread_local int gUnderWay = 0;
std::function<void(QDialog&)> gWatcher;
// How often a run lets the windows repaint: often enough to look alive,
// seldom enough to cost the run nothing.
constexpr int kPumpMs = 50;
// Inside a statement the box shows no sooner than at a run's usual delay:
// tests that set none see it at the steps they make.
constexpr int kShowInStatementMs = 1000;

// Only the interface thread of a program with windows shows a box; work on
// another thread (a second desk of a test) just runs.
bool hasWindows()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<const QApplication*>(app) && QThread::currentThread() == app->thread();
}

QString duration(qint64 ms)
{
    const qint64 s = ms / 1000;
    if (s < 60)
        return QString::number(s) + QStringLiteral(" s");
    const qint64 m = s / 60;
    if (m < 60)
        return QStringLiteral("%1 min %2 s").arg(m).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 h %2 min").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0'));
}

// The boxes of the work under way: what is theirs acts meanwhile.
std::vector<const QDialog*> gBoxes;
// A close of the window manager was refused during the work under way.
bool gCloseRefused = false;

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

// A copy of the person's input, to be put back; none for a kind a desk
// never sends.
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

Closes gCloses;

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

Gate* gate()
{
    static QPointer<Gate> g;
    if (!g)
        g = new Gate(qApp);
    return g;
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

} // namespace

// The box. It cannot be closed by its title bar or Escape: only the end of
// the work, or "Cancela" where the work can stop, ends it.
class Box : public QDialog {
public:
    Box(const QString& what, bool cancellable)
        : QDialog(QApplication::activeWindow(),
            Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    {
        setObjectName(QStringLiteral("progressBox"));
        // A box: it takes only the keys pressed while it is on the screen.
        setProperty("qvBox", true);
        setWindowTitle(what);
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        what_ = new QLabel(what, this);
        what_->setObjectName(QStringLiteral("progressWhat"));
        detail_ = new QLabel(this);
        detail_->setObjectName(QStringLiteral("progressDetail"));
        bar_ = new QProgressBar(this);
        bar_->setObjectName(QStringLiteral("progressBar"));
        bar_->setRange(0, 0);
        bar_->setTextVisible(false);
        // Inside one long statement nothing else moves: the time does.
        clock_ = new QLabel(this);
        clock_->setObjectName(QStringLiteral("progressClock"));
        clock_->hide();
        // Why the window manager's close did nothing.
        refused_ = new QLabel(this);
        refused_->setObjectName(QStringLiteral("progressRefused"));
        refused_->setWordWrap(true);
        refused_->hide();
        layout->addWidget(what_);
        layout->addWidget(detail_);
        layout->addWidget(bar_);
        layout->addWidget(clock_);
        layout->addWidget(refused_);
        if (cancellable) {
            cancel_ = new QPushButton(QStringLiteral("Cancela"), this);
            cancel_->setObjectName(QStringLiteral("progressCancel"));
            cancel_->setAutoDefault(false);
            connect(cancel_, &QPushButton::clicked, this, [this] {
                cancelled_ = true;
                // What was typed for the work it stops goes with it.
                setProperty("qvCancelled", true);
                cancel_->setEnabled(false);
                detail_->setText(QStringLiteral("Cancelando..."));
            });
            layout->addWidget(cancel_, 0, Qt::AlignHCenter);
        }
        setMinimumWidth(360);
    }

    void setStep(const QString& what, const QString& detail, qint64 done, qint64 total)
    {
        if (what_->text() != what)
            what_->setText(what);
        if (!cancelled_)
            detail_->setText(detail);
        if (total > 0 && done <= total) {
            // The bar counts in thousandths, whatever the size of the run.
            bar_->setRange(0, 1000);
            bar_->setValue(int(done * 1000 / total));
        } else {
            bar_->setRange(0, 0);
        }
    }
    void setClock(qint64 ms)
    {
        const QString text = QStringLiteral("Em andamento há %1").arg(duration(ms));
        if (clock_->text() != text)
            clock_->setText(text);
        clock_->show();
    }
    void closeRefused()
    {
        if (refused_->isVisible())
            return;
        refused_->setText(closeRefusedText());
        refused_->show();
        adjustSize();
    }
    bool cancelled() const { return cancelled_; }
    void end()
    {
        ending_ = true;
        close();
    }

protected:
    void reject() override { }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape)
            return;
        QDialog::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (ending_)
            e->accept();
        else
            e->ignore();
    }

private:
    QLabel* what_ = nullptr;
    QLabel* detail_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* clock_ = nullptr;
    QLabel* refused_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool cancelled_ = false;
    bool ending_ = false;
};

namespace {

void refuseClose()
{
    beep();
    gCloseRefused = true;
    for (const QDialog* box : gBoxes)
        static_cast<Box*>(const_cast<QDialog*>(box))->closeRefused();
}

void showNow(QDialog* box)
{
    gBoxes.push_back(box);
    QObject::connect(
        box, &QObject::destroyed, [box] { gBoxes.erase(std::remove(gBoxes.begin(), gBoxes.end(), box), gBoxes.end()); });
    box->adjustSize();
    box->show();
    // The box is drawn before the work goes on.
    QCoreApplication::processEvents(taken(false));
}

} // namespace

struct Run::State {
    QElapsedTimer started, pumped;
    QPointer<Box> box;
    bool cancelled = false;
    bool told = false; // Cancelled thrown, or a statement stopped, for it
    QString title, what, detail; // the box's, as the last step left them
    qint64 done = 0, total = 0;

    // Shows the box once the delay is over (or now) and lets the windows
    // repaint.
    void pump(bool now, int delayMs)
    {
        // A refused close is told at once: the box shows to tell it.
        refuseQueuedCloses();
        if (!box && (now || gCloseRefused || started.elapsed() >= delayMs)) {
            box = new Box(title, true);
            if (gCloseRefused)
                box->closeRefused();
            box->setStep(what, detail, done, total);
            box->setClock(started.elapsed());
            // The hourglass of the work would hide that "Cancela" can be pressed.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            showNow(box);
        } else if (box) {
            box->setStep(what, detail, done, total);
            box->setClock(started.elapsed());
        }
        // Until the box stands, a click or a key would start other work in
        // the middle of this one; once it stands, it holds the input itself.
        if (box)
            QCoreApplication::processEvents(taken(true));
        else
            takeInHoldingInput();
        if (box && gWatcher)
            gWatcher(*box);
        if (box && box->cancelled())
            cancelled = true;
    }
};

namespace {
thread_local Run* gCurrent = nullptr;
}

Run::Run(const QString& what, const QString& unit)
    : state_(nullptr)
    , outer_(gCurrent)
    , what_(what)
    , unit_(unit)
{
    if (outer_) {
        if (hasWindows()) {
            const State& s = *outer_->state_;
            saved_ = { s.what, s.detail, s.done, s.total };
        }
    } else {
        state_ = new State;
        state_->title = what;
        state_->what = what;
        state_->started.start();
        state_->pumped.start();
        gCurrent = this;
    }
    holdDesk();
}

Run::~Run()
{
    if (outer_) {
        // The box says again what the run around this one last said.
        if (hasWindows()) {
            State& s = *outer_->state_;
            std::tie(s.what, s.detail, s.done, s.total) = saved_;
        }
        releaseDesk();
        return;
    }
    gCurrent = nullptr;
    // A close sent in the run's last moment is refused too, never left to
    // come back over what the work opens next.
    bool untold = false;
    if (hasWindows()) {
        takeInHoldingInput();
        refuseQueuedCloses();
        untold = gCloseRefused && !state_->box;
    }
    if (state_->box) {
        state_->box->end();
        delete state_->box.data();
        QApplication::restoreOverrideCursor();
    }
    delete state_;
    releaseDesk();
    if (untold && std::uncaught_exceptions() == 0)
        MENSAGEM(QStringLiteral("!"), closeRefusedText());
}

Run* Run::current()
{
    return gCurrent;
}

bool Run::cancelled() const
{
    const State* s = (outer_ ? outer_ : this)->state_;
    return s->cancelled || (s->box && s->box->cancelled());
}

void Run::step(qint64 done, qint64 total)
{
    show(done, total, false);
}

void Run::stepBeforeLongWork(qint64 done, qint64 total)
{
    show(done, total, true);
}

void Run::show(qint64 done, qint64 total, bool now)
{
    State& s = *(outer_ ? outer_ : this)->state_;
    if (!now && s.pumped.elapsed() < std::min(kPumpMs, gShowDelayMs) && !s.cancelled)
        return;
    s.pumped.restart();
    if (hasWindows()) {
        s.what = what_;
        s.detail = total > 0 ? QStringLiteral("%1 de %2 %3").arg(done).arg(total).arg(unit_).trimmed()
                             : QStringLiteral("%1 %2").arg(done).arg(unit_).trimmed();
        s.done = done;
        s.total = total;
        s.pump(now, gShowDelayMs);
    }
    if (s.box && s.box->cancelled())
        s.cancelled = true;
    if (s.cancelled) {
        s.told = true;
        throw Cancelled();
    }
}

bool breathing()
{
    // The thread first: a side connection's statement asks too.
    return hasWindows() && gCurrent;
}

bool breathe()
{
    if (!breathing())
        return false;
    Run::State& s = *gCurrent->state_;
    if (s.pumped.elapsed() >= kPumpMs) {
        s.pumped.restart();
        s.pump(false, std::max(gShowDelayMs, kShowInStatementMs));
    }
    if (!s.cancelled || s.told)
        return false;
    s.told = true;
    return true;
}

Part::Part(const QString& what, const QString& unit)
{
    if (Run::current())
        run_.emplace(what, unit);
}

bool run(const QString& what, const QString& unit, const std::function<void()>& work)
{
    try {
        Run run(what, unit);
        work();
    } catch (const Cancelled&) {
        return false;
    }
    return true;
}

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

bool waitFor(const QString& what, int limitMs, const std::function<void(const std::atomic<bool>& stop)>& work)
{
    std::atomic<bool> stop { false };
    if (!hasWindows()) {
        work(stop);
        return true;
    }
    holdDesk();
    struct Release {
        ~Release() { releaseDesk(); }
    } release;
    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::exception_ptr failure;
    } shared;
    std::thread worker([&] {
        std::exception_ptr failure;
        try {
            work(stop);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(shared.m);
        shared.failure = failure;
        shared.done = true;
        shared.cv.notify_all();
    });
    {
        Box box(what, true);
        QElapsedTimer waited;
        waited.start();
        const auto tick = [&] {
            box.setStep(
                what, QStringLiteral("Aguardando há %1 (no máximo %2)").arg(duration(waited.elapsed()), duration(limitMs)), 0, 0);
        };
        tick();
        showNow(&box);
        // The box repaints and takes its keys between short waits for the
        // work; nothing else of the desk acts meanwhile.
        for (;;) {
            {
                std::unique_lock lock(shared.m);
                if (shared.cv.wait_for(lock, std::chrono::milliseconds(kPumpMs), [&] { return shared.done; }))
                    break;
            }
            tick();
            QCoreApplication::processEvents(taken(true));
            if (gWatcher)
                gWatcher(box);
            // The work ends as soon as it can; the box stays until it has.
            if (box.cancelled())
                stop = true;
        }
        takeInHoldingInput();
        refuseQueuedCloses();
        box.end();
    }
    worker.join();
    if (shared.failure)
        std::rethrow_exception(shared.failure);
    return !stop;
}

QString closeRefusedText()
{
    return QStringLiteral("Processamento em andamento ! Aguarde o término ou clique em Cancela.");
}

void setShowDelayMs(int ms)
{
    gShowDelayMs = ms;
}

int showDelayMs()
{
    return gShowDelayMs;
}

void setBoxWatcher(std::function<void(QDialog& box)> watcher)
{
    gWatcher = std::move(watcher);
}

} // namespace qv::progress
