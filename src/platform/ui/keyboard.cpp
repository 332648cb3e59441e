#include "platform/ui/keyboard.h"

#include "core/messages.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QStyleHints>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <array>
#include <deque>
#include <memory>

namespace qv::ui {
namespace {

class DeskKeys final : public QObject {
public:
    using QObject::QObject;

private:
    // At the keyboard, the user sees which control has the focus, also where
    // Enter (not Tab) put it there.
    static void showFocus(QObject* watched)
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window()->testAttribute(Qt::WA_KeyboardFocusChange))
            return;
        widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        if (QWidget* focus = QApplication::focusWidget())
            focus->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        showFocus(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isEnter(*key) || key->isAutoRepeat() || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
            return false;
        if (!button->isEnabled() || !button->isVisible() || !button->hasFocus())
            return false;
        button->click();
        return true;
    }
};

bool isModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// The keys that act on a control with nothing typed into it.
bool actsAlone(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

bool isKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

// Only what the user typed has a time of its own; a key the program sends
// itself is meant for the window as it is now.
bool typed(const QKeyEvent& key)
{
    return key.timestamp() != 0;
}

qint64 nowMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// A file dialog, made only in src/platform/files, is known by its class.
bool isFileDialog(const QWidget* w)
{
    return w->inherits("QFileDialog");
}

// A window that takes only the keys pressed while it is on the screen: a
// message box, the progress box, a file dialog.
bool isBox(const QWidget* w)
{
    return w && w->isWindow() && (qobject_cast<const QMessageBox*>(w) || w->property("qvBox").toBool() || isFileDialog(w));
}

// The top-level widget a key is aimed at, by its window or any control in it.
QWidget* windowOf(QObject* watched)
{
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return widget->window();
    if (watched->isWindowType())
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == watched)
                return w;
    return nullptr;
}

class KeyQueue;

// A key's time is the platform's, of its own clock: the time it was
// pressed, however late the program handles it. That clock is learnt from
// the input as it comes: the least delay seen between an event's time and
// its handling stands for none. A clock that jumps (wraps round, another
// source) is learnt anew.
class PlatformClock {
public:
    void learn(ulong at)
    {
        const qint64 sample = nowMs() - qint64(at);
        if (!known_ || sample < offset_ || sample > offset_ + kJumpMs) {
            offset_ = sample;
            known_ = true;
        }
    }
    // The platform's time in ours; the handling time while nothing is known.
    qint64 ours(ulong at) const { return known_ ? qint64(at) + offset_ : nowMs(); }
    // One of ours in the platform's; 0 while nothing is known.
    ulong platforms(qint64 ours) const { return known_ ? ulong(ours - offset_) : 0; }

private:
    static constexpr qint64 kJumpMs = 10 * 60 * 1000;
    bool known_ = false;
    qint64 offset_ = 0;
};

// What the whole keyboard has done lately, and the boxes on the screen.
struct Keyboard {
    PlatformClock clock;
    // The last key pressed (not repeated, not a modifier), its time and the
    // window it was pressed at; a click since makes it no action's key.
    int lastKey = 0;
    ulong lastKeyAt = 0;
    bool lastValid = false;
    QPointer<QWidget> lastKeyWindow;
    // The last key released and its time: a press of it at that very time
    // is the platform's repeat of a key held down, whether marked so or not.
    int lastReleased = 0;
    ulong lastReleasedAt = 0;
    // The last such repeat the platform did not mark.
    int unmarkedRepeat = 0;
    ulong unmarkedRepeatAt = 0;
    // The keys pressed and not yet released.
    QSet<int> down;
    // Presses dropped (a double press at a dialog), whose releases go with them.
    QSet<int> dropped;
    struct Box {
        qint64 shownAt = 0; // in the program's clock
        qint64 paintedAt = 0; // first painted on the screen; 0 while not yet
        QPointer<QWidget> typedAt;
        bool told = false; // a message, not a question or a wait
        QSet<int> heldBefore; // down when it came up: their repeats are not for it
        QSet<int> taken; // presses taken from it for the window, whose releases go with them
        QSet<int> dropped; // presses dropped in its first moment, whose releases go with them
    };
    QHash<const QWidget*, Box> boxes;
    // While the keys typed so far are taken in ahead of a box: the box is a message.
    int flushing = 0;
    bool flushingTold = false;
    QList<KeyQueue*> queues;
    QList<const QKeyEvent*> giving;
    // Every key is judged once, by its identity (the platform's time of it,
    // the key and whether it is a press, a release or a shortcut's override),
    // however many stops it makes on its way to the control (its window, the
    // control, the parents it is passed on to, once a box it raised is
    // answered) and whoever hands it on later: what it came to then, it comes
    // to again. Kept for the last keys typed, far more than a box takes.
    // Two keys the platform gives of one time, key and kind (typed within a
    // millisecond) are two: told apart by how many came before (nth).
    struct Identity {
        ulong at = 0;
        int key = 0;
        int type = 0;
        int nth = 0;
        bool operator==(const Identity&) const = default;
    };
    enum class Verdict { Passed, Eaten };
    struct Judged {
        Verdict verdict = Verdict::Passed;
        // The box it was pressed at: once that is gone, the key is no
        // other window's.
        bool atBox = false;
        QPointer<QWidget> box;
    };
    QHash<Identity, Judged> judged;
    std::deque<Identity> judgedOrder;
    // The last of the keys of one time, key and kind given by the platform,
    // by their identity with nth 0: the one on its way now.
    QHash<Identity, int> lastOfItsTime;
    void remember(const Identity& id, Verdict v, QWidget* box = nullptr)
    {
        if (!judged.contains(id)) {
            judgedOrder.push_back(id);
            if (judgedOrder.size() > kJudgedKept) {
                const Identity old = judgedOrder.front();
                judged.remove(old);
                if (const Identity first { old.at, old.key, old.type, 0 }; lastOfItsTime.value(first, -1) == old.nth)
                    lastOfItsTime.remove(first);
                judgedOrder.pop_front();
            }
        }
        judged.insert(id, { v, box != nullptr, box });
    }
    static constexpr std::size_t kJudgedKept = 512;
};

size_t qHash(const Keyboard::Identity& id, size_t seed = 0)
{
    return qHashMulti(seed, id.at, id.key, id.type, id.nth);
}

Keyboard& keyboard()
{
    static Keyboard k;
    return k;
}

// The identity of the key on its way now, of its time, key and kind.
Keyboard::Identity identityOf(const QKeyEvent& key)
{
    Keyboard::Identity id { key.timestamp(), key.key(), int(key.type()), 0 };
    id.nth = keyboard().lastOfItsTime.value(id, 0);
    return id;
}

// A key the platform gives a window is a new one, whatever its time: at
// its first stop, another of a time, key and kind already seen (typed within
// one millisecond) is the next of them, judged on its own.
Keyboard::Identity arrived(QObject* watched, const QKeyEvent& key)
{
    Keyboard& k = keyboard();
    Keyboard::Identity id = identityOf(key);
    if (watched->isWindowType() && key.spontaneous() && k.judged.contains(id)) {
        ++id.nth;
        k.lastOfItsTime.insert({ id.at, id.key, id.type, 0 }, id.nth);
    }
    return id;
}

// A key held down and repeated by the platform, marked so or not.
bool repeated(const QKeyEvent& key)
{
    const Keyboard& k = keyboard();
    return key.isAutoRepeat()
        || (key.type() != QEvent::KeyRelease && key.key() == k.unmarkedRepeat && key.timestamp() == k.unmarkedRepeatAt);
}

bool beingGiven(const QKeyEvent& key)
{
    for (const QKeyEvent* given : keyboard().giving)
        if (given == &key
            || (key.type() == QEvent::ShortcutOverride && key.key() == given->key() && key.timestamp() == given->timestamp()))
            return true;
    return false;
}

// The keys typed at one window while it is busy, or ahead of a box over it,
// kept in the order typed and given to it once it is ready; one queue a
// window, shared by nested holds. It also keeps, once the action is over, a
// double press and the repeats of a key held since before from acting again.
class KeyQueue final : public QObject {
public:
    enum class Outcome { Unknown, Kept, NotKept };

    static KeyQueue* find(const QWidget* window)
    {
        for (KeyQueue* q : keyboard().queues)
            if (q->window_ == window)
                return q;
        return nullptr;
    }
    static KeyQueue* of(QWidget* window)
    {
        if (KeyQueue* q = find(window))
            return q;
        auto* q = new KeyQueue(window);
        keyboard().queues.append(q);
        return q;
    }

    void hold(QWidget* owner)
    {
        if (holds_++ > 0)
            return;
        owner_ = owner;
        owned_ = true;
        const Keyboard& k = keyboard();
        // A key held down since before is no key for what comes after.
        stale_ = k.down;
        doubleArmed_ = k.lastValid && actsAlone(k.lastKey);
        doubleAt_ = k.lastKeyAt;
    }

    void release()
    {
        // The keys typed meanwhile may still wait in the queue: taken in now.
        if (holds_ == 1)
            progress::takeInEvents();
        if (--holds_ > 0)
            return;
        giveWaiting();
        // Watched for until the next key, which its own time judges: a
        // press later than the interval is no double press, however soon the
        // program gets to it, and one within it is, however late (a stall).
        removeIfIdle();
    }

    // A key pressed at another window while the action runs (the Enter of
    // its payment dialog): the last of them is the action's own.
    void pressedElsewhere(const QKeyEvent& key)
    {
        if (key.type() != QEvent::KeyPress || repeated(key) || isModifier(key.key()))
            return;
        doubleArmed_ = actsAlone(key.key());
        doubleAt_ = key.timestamp();
    }

    // Another key came: a press after it is no double press.
    void anotherKey() { doubleArmed_ = false; }

    void setOutcome(Outcome o)
    {
        if (outcome_ != Outcome::NotKept)
            outcome_ = o;
    }

    // A key typed before a box came up, or taken from it.
    void take(const QKeyEvent& key, bool beforeTold)
    {
        if (key.type() == QEvent::ShortcutOverride)
            return;
        waiting_.push_back({ std::unique_ptr<QKeyEvent>(key.clone()), beforeTold, identityOf(key) });
    }

    // The keys typed so far are behind a message told now.
    void told()
    {
        for (Waiting& w : waiting_)
            w.beforeTold = true;
    }

    // A key typed at the window; true when it is kept or dropped here.
    bool filter(QKeyEvent& key)
    {
        if (holds_ > 0 || !waiting_.empty() || blocked()) {
            // An override taken keeps a shortcut from acting on the key now;
            // the press that follows is kept, and tried on the shortcuts when given.
            if (key.type() == QEvent::ShortcutOverride) {
                key.accept();
                return true;
            }
            take(key, false);
            return true;
        }
        if (key.type() == QEvent::ShortcutOverride) {
            if (!wouldDrop(key))
                return false;
            key.accept();
            return true;
        }
        const bool kept = keep(key);
        removeIfIdle();
        return !kept;
    }

    void giveWaiting()
    {
        // A key starts what it starts only once the work that holds the desk is over.
        if (progress::underWay()) {
            if (!waiting_.empty())
                progress::later(this, [this] { giveWaiting(); });
            return;
        }
        ++depth_;
        bool dropped = false;
        while (holds_ == 0 && !waiting_.empty() && window_ && window_->isVisible() && (!owned_ || (owner_ && owner_->isVisible()))
            && !blocked()) {
            const Waiting w = std::move(waiting_.front());
            waiting_.pop_front();
            const bool notKept = outcome_ == Outcome::NotKept || (outcome_ == Outcome::Unknown && w.beforeTold);
            if (notKept && w.key->type() == QEvent::KeyPress) {
                if (!isModifier(w.key->key()))
                    dropped = true;
                continue;
            }
            // A press that has acted already (passed on again after its box)
            // acts no more.
            if (const auto it = keyboard().judged.constFind(w.id);
                it != keyboard().judged.cend() && it->verdict == Keyboard::Verdict::Passed)
                continue;
            if (keep(*w.key))
                give(*w.key, w.id);
        }
        --depth_;
        // A window closed meanwhile takes no keys, as none reach it when typed.
        if (!window_ || !window_->isVisible() || (owned_ && (!owner_ || !owner_->isVisible())))
            dropped = dropWaiting() || dropped;
        if (holds_ == 0 && waiting_.empty()) {
            outcome_ = Outcome::Unknown;
            owned_ = false;
        }
        // Once, so that the user knows to type again.
        if (dropped)
            qv::beep();
        removeIfIdle();
    }

    // Its window closed (hidden or deleted).
    void closed() { removeIfIdle(); }

    const QWidget* window() const { return window_; }
    bool waiting() const { return !waiting_.empty(); }
    int holds() const { return holds_; }

private:
    struct Waiting {
        std::unique_ptr<QKeyEvent> key;
        bool beforeTold = false;
        Keyboard::Identity id;
    };

    explicit KeyQueue(QWidget* window)
        : QObject(qApp)
        , window_(window)
    {
        QObject::connect(window, &QObject::destroyed, this, [this] {
            window_ = nullptr;
            removeIfIdle();
        });
    }

    // The keys still waiting go to nobody; true when a press was among them.
    bool dropWaiting()
    {
        const bool press = std::any_of(waiting_.cbegin(), waiting_.cend(),
            [](const Waiting& w) { return w.key->type() == QEvent::KeyPress && !isModifier(w.key->key()); });
        waiting_.clear();
        return press;
    }

    // Watched while its window may still take a key: a closed one takes
    // none, so nothing of it is kept for one to come (a double press, a
    // repeat, a key waiting), and the queue goes with it.
    void removeIfIdle()
    {
        if (holds_ > 0 || depth_ > 0)
            return;
        const bool open = window_ && window_->isVisible();
        if (open && (!waiting_.empty() || doubleArmed_ || !stale_.isEmpty()))
            return;
        if (dropWaiting())
            qv::beep();
        keyboard().queues.removeOne(this);
        deleteLater();
    }

    // A modal dialog over the window takes its keys away until it is gone.
    bool blocked() const
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == window_)
            return false;
        if (modal->windowModality() == Qt::ApplicationModal)
            return true;
        for (QWidget* over = modal->parentWidget(); over; over = over->parentWidget())
            if (over->window() == window_)
                return true;
        return false;
    }

    bool isDoublePress(const QKeyEvent& key) const
    {
        if (!doubleArmed_ || !actsAlone(key.key()) || repeated(key))
            return false;
        // A time before the action's own key is of another clock: no double press.
        const ulong at = key.timestamp();
        const auto interval = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        return at >= doubleAt_ && at - doubleAt_ <= interval;
    }

    bool wouldDrop(const QKeyEvent& key) const
    {
        const int k = key.key();
        if (repeated(key))
            return stale_.contains(k) || !down_.contains(k);
        return isDoublePress(key);
    }

    bool keep(const QKeyEvent& key)
    {
        const int k = key.key();
        if (key.type() == QEvent::KeyRelease) {
            if (!repeated(key))
                stale_.remove(k);
            if (!down_.contains(k))
                return false;
            if (!repeated(key))
                down_.remove(k);
            return true;
        }
        if (repeated(key))
            return !stale_.contains(k) && down_.contains(k);
        // Pressed again: released meanwhile, whatever was missed.
        stale_.remove(k);
        if (!isModifier(k)) {
            const bool again = isDoublePress(key);
            doubleArmed_ = false;
            if (again) {
                // Dropped as every key is: heard.
                qv::beep();
                return false;
            }
        }
        down_.insert(k);
        return true;
    }

    // As the platform gives a key, through the window to its control with
    // the focus (or the grab or popup that takes the keys). Sent by the
    // program, a press is tried on the shortcuts first, as a typed one is.
    void give(QKeyEvent& key, const Keyboard::Identity& id)
    {
        QObject* to = window_->windowHandle();
        if (!to)
            to = window_->focusWidget() ? window_->focusWidget() : window_.data();
        // Given, it has reached its control: once.
        keyboard().remember(id, Keyboard::Verdict::Passed);
        keyboard().giving.append(&key);
        const auto given = qScopeGuard([&key] { keyboard().giving.removeOne(&key); });
        key.setAccepted(true);
        QCoreApplication::sendEvent(to, &key);
    }

    QPointer<QWidget> window_;
    // The window of the action (a window inside the frame): keys typed at it
    // go nowhere else once it is closed.
    QPointer<QWidget> owner_;
    bool owned_ = false;
    int holds_ = 0;
    int depth_ = 0;
    std::deque<Waiting> waiting_;
    Outcome outcome_ = Outcome::Unknown;
    // The keys whose press was given and that are not yet released.
    QSet<int> down_;
    // The keys held down since before the action, until released.
    QSet<int> stale_;
    // The action's own Enter or Space, and when it was pressed.
    bool doubleArmed_ = false;
    ulong doubleAt_ = 0;
};

// Gives the keys kept for windows no action holds, once nothing blocks them.
void giveIdleQueues()
{
    for (KeyQueue* q : QList<KeyQueue*>(keyboard().queues))
        if (q->holds() == 0 && q->waiting())
            progress::later(q, [q] { q->giveWaiting(); });
}

// Takes the keys typed so far in, ahead of a box: none of them is for it.
void takeTypedAhead(bool told)
{
    Keyboard& k = keyboard();
    if (QThread::currentThread() != qApp->thread())
        return;
    for (KeyQueue* q : k.queues)
        if (told)
            q->told();
    // Once the box is up, the window under it is blocked and the platform
    // drops what was typed at it: taken in now, while it is not.
    ++k.flushing;
    const bool wasTold = k.flushingTold;
    k.flushingTold = told;
    const auto done = qScopeGuard([&k, wasTold] {
        --k.flushing;
        k.flushingTold = wasTold;
    });
    progress::takeInEvents();
}

class Keys final : public QObject, public MessageWatch {
public:
    using QObject::QObject;

    // The keys typed so far are behind the message; those still on their
    // way are taken in as its box comes up.
    void showing(const MessageRequest& request) override
    {
        if (qApp && QThread::currentThread() == qApp->thread() && !request.isQuestion())
            for (KeyQueue* q : keyboard().queues)
                q->told();
    }
    void answered(const MessageRequest&) override
    {
        if (qApp && QThread::currentThread() == qApp->thread())
            giveIdleQueues();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (isKey(type))
            return key(watched, *static_cast<QKeyEvent*>(event));
        switch (type) {
        case QEvent::Show:
            if (auto* w = qobject_cast<QWidget*>(watched); isBox(w))
                boxShown(w);
            return false;
        case QEvent::Paint:
            if (!keyboard().boxes.isEmpty())
                if (auto* w = qobject_cast<QWidget*>(watched))
                    if (auto it = keyboard().boxes.find(w->window()); it != keyboard().boxes.end() && it->paintedAt == 0)
                        it->paintedAt = nowMs();
            return false;
        case QEvent::Hide:
            if (auto* w = qobject_cast<QWidget*>(watched); w && keyboard().boxes.contains(w)) {
                // Its "Cancela" stopped the work the keys typed ahead were for.
                if (QWidget* under = keyboard().boxes.value(w).typedAt; under && w->property("qvCancelled").toBool())
                    if (KeyQueue* q = KeyQueue::find(under))
                        q->setOutcome(KeyQueue::Outcome::NotKept);
                keyboard().boxes.remove(w);
                giveIdleQueues();
            }
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow())
                if (KeyQueue* q = KeyQueue::find(w))
                    q->closed();
            return false;
        case QEvent::WindowUnblocked:
            // Given from the event loop, once the dialog that blocked the window is gone.
            if (QWidget* w = windowOf(watched))
                if (KeyQueue* q = KeyQueue::find(w); q && q->waiting())
                    progress::later(q, [q] { q->giveWaiting(); });
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (!event->spontaneous())
                return false;
            if (type == QEvent::MouseButtonPress)
                keyboard().lastValid = false;
            // A click that comes while the keys are taken in ahead of a box
            // would act on the window under it.
            return keyboard().flushing > 0 && !isBox(windowOf(watched));
        default:
            return false;
        }
    }

private:
    static void boxShown(QWidget* box)
    {
        Keyboard& k = keyboard();
        Keyboard::Box b;
        b.shownAt = nowMs();
        QWidget* under = QApplication::activeWindow();
        if (!under || under == box) {
            QWidget* parent = box->parentWidget();
            under = parent ? parent->window() : nullptr;
        }
        if (isBox(under) && k.boxes.contains(under))
            under = k.boxes.value(under).typedAt;
        b.typedAt = under;
        if (auto* m = qobject_cast<QMessageBox*>(box))
            b.told = !(m->standardButtons() & QMessageBox::Yes);
        b.heldBefore = k.down;
        k.boxes.insert(box, b);
        QObject::connect(box, &QObject::destroyed, qApp, [box] { keyboard().boxes.remove(box); });
        // The progress box comes up amid work that lets the windows repaint
        // all along: taking the keys in there runs nothing the work does not.
        // A message box may come up where nothing has run for a while, and
        // what was scheduled meanwhile is for its own loop to run; only the
        // keys of an action under way, typed while it ran, are taken in first.
        const KeyQueue* holding = under ? KeyQueue::find(under) : nullptr;
        if (box->property("qvBox").toBool() || (holding && holding->holds() > 0))
            takeTypedAhead(b.told);
    }

    enum class Takes { Box, Window, Nobody };

    // Who takes a key that reaches a box, by the time it was pressed: the
    // window it was typed at, when that was before the box came up; nobody
    // before the box was first painted and in its first moment after that
    // (nobody answers what he has not read), with one beep for a press; the
    // box after it. A release goes where its press went; a key held since
    // before the box came up acts no more.
    static Takes takes(Keyboard::Box& b, const QKeyEvent& key, bool repeat)
    {
        const int k = key.key();
        if (key.type() == QEvent::KeyRelease) {
            if (b.dropped.contains(k)) {
                if (!repeat)
                    b.dropped.remove(k);
                return Takes::Nobody;
            }
            const bool before = b.taken.contains(k) || b.heldBefore.contains(k);
            if (!repeat) {
                b.taken.remove(k);
                b.heldBefore.remove(k);
            }
            return before ? Takes::Window : Takes::Box;
        }
        if (repeat && b.heldBefore.contains(k))
            return Takes::Nobody;
        const bool press = key.type() == QEvent::KeyPress;
        const qint64 at = keyboard().clock.ours(key.timestamp());
        if (at < b.shownAt) {
            if (press)
                b.taken.insert(k);
            return Takes::Window;
        }
        // Up but not yet drawn, the box cannot have been seen.
        if (b.paintedAt == 0 || at - b.paintedAt < boxFirstMomentMs) {
            if (press && !repeat && !b.dropped.contains(k)) {
                b.dropped.insert(k);
                qv::beep();
            }
            return Takes::Nobody;
        }
        return Takes::Box;
    }

    // A key no control gets.
    static bool eaten(QKeyEvent& key)
    {
        // An override taken keeps a shortcut from acting on the key.
        if (key.type() == QEvent::ShortcutOverride)
            key.accept();
        return true;
    }

    // The second Enter, Return or Space of a double press: within the
    // double-click interval of the last key, an Enter, Return or Space too.
    static bool doublePress(const QKeyEvent& key)
    {
        const Keyboard& k = keyboard();
        if (!actsAlone(key.key()) || !k.lastValid || !actsAlone(k.lastKey))
            return false;
        const ulong at = key.timestamp();
        const auto interval = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        return at >= k.lastKeyAt && at - k.lastKeyAt <= interval;
    }

    // A double press whose second press lands on another window than the
    // first: a dialog or a box (a message, a question, the progress box)
    // the first one's action raised. One press, the first: the box's first
    // moment is shorter than the interval.
    static bool doublePressElsewhere(const QWidget* window, const QKeyEvent& key)
    {
        const Keyboard& k = keyboard();
        return k.lastKeyWindow && k.lastKeyWindow != window && doublePress(key);
    }

    // A key event, at each stop of its way, goes through these rules in
    // this order; the first that decides it decides:
    //  1. sent by the program itself (no time): it reaches the control as it
    //     is, and breaks a double press;
    //  2. given now by a window's queue: it reaches the control, and is the
    //     last key (a double press counts from it);
    //  3. judged already (its identity: time, key, press or release): it
    //     comes to what it came to at its first stop;
    //  4. (judge) a repeat of Enter, Return or Space held down: nobody's;
    //  5. the second Enter, Return or Space of a double press landing on
    //     another window, or taken in ahead of a box: nobody's, one beep;
    //  6. the release of a press dropped so: nobody's;
    //  7. at a box: the window's it was typed at when pressed before the box
    //     came up, nobody's (one beep) before its first paint and in its
    //     first moment, else the box's;
    //  8. while the keys are taken in ahead of a box: kept for its window;
    //  9. at a window whose queue holds keys, or whose action runs: that
    //     queue's (kept, or dropped as a double press or a stale repeat);
    // 10. else it reaches the control.
    bool key(QObject* watched, QKeyEvent& key)
    {
        Keyboard& k = keyboard();
        if (!typed(key)) {
            // A key the program sends itself comes between two of the user's.
            if (key.type() == QEvent::KeyPress && !isModifier(key.key())) {
                k.lastValid = false;
                for (KeyQueue* q : k.queues)
                    q->anotherKey();
            }
            return false;
        }
        k.clock.learn(key.timestamp());
        if (beingGiven(key)) {
            // A key typed ahead, given now, starts what it starts as it would have.
            if (key.type() == QEvent::KeyPress && !repeated(key) && !isModifier(key.key())) {
                k.lastKey = key.key();
                k.lastKeyAt = key.timestamp();
                k.lastValid = true;
                k.lastKeyWindow = windowOf(watched);
            }
            return false;
        }
        // One key travels from its window to the control with the focus, and
        // may be passed on after a box its press raised is answered: judged
        // once, at the first stop, by its identity.
        const Keyboard::Identity id = arrived(watched, key);
        if (const auto it = k.judged.constFind(id); it != k.judged.cend()) {
            // Its box answered and gone, a press handed on goes to no window beneath.
            const bool boxGone = it->atBox && (!it->box || !it->box->isVisible());
            if (it->verdict == Keyboard::Verdict::Eaten || (boxGone && windowOf(watched) != it->box.data()))
                return eaten(key);
            return false;
        }
        QWidget* window = windowOf(watched);
        if (!window)
            return false;
        const bool eat = judge(window, key);
        k.remember(id, eat ? Keyboard::Verdict::Eaten : Keyboard::Verdict::Passed, isBox(window) ? window : nullptr);
        return eat;
    }

    // What becomes of a key at its first stop: true when no control gets it
    // now (dropped, or kept for its window).
    bool judge(QWidget* window, QKeyEvent& key)
    {
        Keyboard& k = keyboard();
        const bool press = key.type() == QEvent::KeyPress;
        const bool release = key.type() == QEvent::KeyRelease;
        // The platform repeats a key held down as a release and a press of
        // one time, and does not always mark the first of them.
        const bool unmarked
            = !release && !key.isAutoRepeat() && key.key() == k.lastReleased && key.timestamp() == k.lastReleasedAt;
        if (unmarked && press) {
            k.unmarkedRepeat = key.key();
            k.unmarkedRepeatAt = key.timestamp();
            k.down.insert(key.key());
        }
        const bool repeat = key.isAutoRepeat() || unmarked;
        if (release && !key.isAutoRepeat()) {
            k.lastReleased = key.key();
            k.lastReleasedAt = key.timestamp();
        }
        // A key held down acts once: Enter, Return or Space repeated would act again.
        if (repeat && actsAlone(key.key()))
            return eaten(key);
        // Taken in ahead of a box the first press's action raised, the
        // second of a double press is no key for the window either.
        if (!repeat && !release && (doublePressElsewhere(window, key) || (k.flushing > 0 && doublePress(key)))) {
            if (press) {
                k.dropped.insert(key.key());
                k.lastValid = false;
                qv::beep();
            }
            return eaten(key);
        }
        if (release && k.dropped.remove(key.key())) {
            k.down.remove(key.key());
            return true;
        }
        if (!repeat) {
            if (press) {
                k.down.insert(key.key());
                if (!isModifier(key.key())) {
                    k.lastKey = key.key();
                    k.lastKeyAt = key.timestamp();
                    k.lastValid = true;
                    k.lastKeyWindow = window;
                }
            } else if (release) {
                k.down.remove(key.key());
            }
        }
        if (isBox(window)) {
            auto it = k.boxes.find(window);
            if (it == k.boxes.end())
                return reachesOther(window, key);
            switch (takes(*it, key, repeat)) {
            case Takes::Box:
                return reachesOther(window, key);
            case Takes::Nobody:
                return eaten(key);
            case Takes::Window:
                if (key.type() == QEvent::ShortcutOverride)
                    return eaten(key);
                // Typed before the box was there to be read: the window's, or
                // nobody's once that window is gone.
                if (it->typedAt)
                    KeyQueue::of(it->typedAt)->take(key, it->told);
                return true;
            }
        }
        if (k.flushing > 0) {
            if (key.type() == QEvent::ShortcutOverride)
                return eaten(key);
            KeyQueue::of(window)->take(key, k.flushingTold);
            return true;
        }
        if (KeyQueue* q = KeyQueue::find(window))
            return q->filter(key);
        return reachesOther(window, key);
    }

    // A key that reaches a window while an action of another one runs (the
    // Enter of its payment dialog): the last of them is that action's own.
    static bool reachesOther(const QWidget* window, const QKeyEvent& key)
    {
        for (KeyQueue* q : keyboard().queues)
            if (q->holds() > 0 && q->window() != window)
                q->pressedElsewhere(key);
        return false;
    }
};

Keys* installKeys()
{
    static QPointer<Keys> installed;
    if (!installed && qApp) {
        installed = new Keys(qApp);
        qApp->installEventFilter(installed);
        setMessageWatch(installed);
        QObject::connect(installed, &QObject::destroyed, [] { setMessageWatch(nullptr); });
    }
    return installed;
}

} // namespace

HeldKeys::HeldKeys(QWidget* widget)
{
    installKeys();
    auto* q = KeyQueue::of(widget->window());
    q->hold(widget);
    queue_ = q;
}

HeldKeys::~HeldKeys()
{
    static_cast<KeyQueue*>(queue_)->release();
}

void HeldKeys::wentThrough(bool kept) const
{
    static_cast<KeyQueue*>(queue_)->setOutcome(kept ? KeyQueue::Outcome::Kept : KeyQueue::Outcome::NotKept);
}

ulong boxShownAt(const QWidget* box)
{
    const auto it = keyboard().boxes.constFind(box);
    return it == keyboard().boxes.cend() ? 0 : keyboard().clock.platforms(it->shownAt);
}

ulong boxPaintedAt(const QWidget* box)
{
    const auto it = keyboard().boxes.constFind(box);
    return it == keyboard().boxes.cend() || it->paintedAt == 0 ? 0 : keyboard().clock.platforms(it->paintedAt);
}

void installDeskKeys()
{
    static QPointer<DeskKeys> installed;
    if (installed || !qApp)
        return;
    installed = new DeskKeys(qApp);
    qApp->installEventFilter(installed);
    // Installed after, it sees a key first: a key a box does not take never
    // presses its button.
    installKeys();
}

} // namespace qv::ui
