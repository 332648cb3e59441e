#include "platform/ui/keyboard.h"

#include "platform/ui/entry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QWindow>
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

// The keys typed at one window while it is busy, kept in the order typed and
// given to it once it is ready; one queue a window, shared by nested holds.
class KeyQueue final : public QObject {
public:
    static KeyQueue* of(QWidget* window)
    {
        for (KeyQueue* q : queues())
            if (q->window_ == window)
                return q;
        auto* q = new KeyQueue(window);
        queues().append(q);
        qApp->installEventFilter(q);
        return q;
    }

    void hold()
    {
        ++holds_;
        // Whatever was typed before is behind: the window is about to change.
        leading_ = true;
    }

    void release()
    {
        // The keys typed meanwhile may still wait in the queue: taken in now.
        if (holds_ == 1)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        --holds_;
        if (holds_ == 0)
            giveWaiting();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::WindowUnblocked) {
            // Given from the event loop, once the dialog that blocked the window is gone.
            if (window_ && !waiting_.empty() && aimedAtWindow(watched))
                QMetaObject::invokeMethod(this, &KeyQueue::giveWaiting, Qt::QueuedConnection);
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        if ((holds_ == 0 && waiting_.empty()) || !window_ || !aimedAtWindow(watched))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Only what the user typed has a time of its own; a key the program
        // sends itself is meant for the window as it is now.
        if (key->timestamp() == 0 || beingGiven(*key))
            return false;
        // An override taken keeps a shortcut from acting on the key now; the
        // press that follows is kept, and tried on the shortcuts when given.
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        waiting_.emplace_back(key->clone());
        return true;
    }

private:
    explicit KeyQueue(QWidget* window)
        : QObject(qApp)
        , window_(window)
    {
    }
    static QList<KeyQueue*>& queues()
    {
        static QList<KeyQueue*> all;
        return all;
    }

    bool aimedAtWindow(QObject* watched) const
    {
        if (auto* widget = qobject_cast<QWidget*>(watched))
            return widget->window() == window_;
        return watched->isWindowType() && watched == window_->windowHandle();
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
    bool beingGiven(const QKeyEvent& key) const
    {
        for (const QKeyEvent* given : giving_)
            if (given == &key
                || (key.type() == QEvent::ShortcutOverride && key.key() == given->key() && key.timestamp() == given->timestamp()))
                return true;
        return false;
    }

    void giveWaiting()
    {
        ++depth_;
        while (holds_ == 0 && !waiting_.empty() && window_ && window_->isVisible() && !blocked()) {
            const std::unique_ptr<QKeyEvent> key = std::move(waiting_.front());
            waiting_.pop_front();
            if (keep(*key))
                give(*key);
        }
        --depth_;
        // A window closed meanwhile takes no keys, as none reach it when typed.
        if (!window_ || !window_->isVisible())
            waiting_.clear();
        if (holds_ == 0 && depth_ == 0 && waiting_.empty()) {
            queues().removeOne(this);
            qApp->removeEventFilter(this);
            deleteLater();
        }
    }

    bool keep(const QKeyEvent& key)
    {
        const int k = key.key();
        if (key.type() == QEvent::KeyRelease) {
            if (!down_.contains(k))
                return false;
            if (!key.isAutoRepeat())
                down_.remove(k);
            return true;
        }
        if (key.isAutoRepeat() && !down_.contains(k))
            return false;
        if (!key.isAutoRepeat()) {
            if (leading_ && actsAlone(k))
                return false;
            if (!isModifier(k))
                leading_ = false;
        }
        down_.insert(k);
        return true;
    }

    // As the platform gives a key, through the window to its control with
    // the focus (or the grab or popup that takes the keys). Sent by the
    // program, a press is tried on the shortcuts first, as a typed one is.
    void give(QKeyEvent& key)
    {
        QObject* to = window_->windowHandle();
        if (!to)
            to = window_->focusWidget() ? window_->focusWidget() : window_.data();
        giving_.append(&key);
        const auto given = qScopeGuard([this, &key] { giving_.removeOne(&key); });
        key.setAccepted(true);
        QCoreApplication::sendEvent(to, &key);
    }

    QPointer<QWidget> window_;
    int holds_ = 0;
    int depth_ = 0;
    bool leading_ = false;
    std::deque<std::unique_ptr<QKeyEvent>> waiting_;
    QList<const QKeyEvent*> giving_;
    // The keys whose press was given and that are not yet released.
    QSet<int> down_;
};

} // namespace

HeldKeys::HeldKeys(QWidget* widget)
    : queue_(KeyQueue::of(widget->window()))
{
    static_cast<KeyQueue*>(queue_)->hold();
}

HeldKeys::~HeldKeys()
{
    static_cast<KeyQueue*>(queue_)->release();
}

void installDeskKeys()
{
    static QPointer<DeskKeys> installed;
    if (installed || !qApp)
        return;
    installed = new DeskKeys(qApp);
    qApp->installEventFilter(installed);
}

} // namespace qv::ui
