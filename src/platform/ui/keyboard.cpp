#include "platform/ui/keyboard.h"

#include "platform/ui/entry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <QWindow>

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

// Swallows the keys aimed at one window, whether still at the window or
// already at one of its controls, until some time after it is let go.
class KeyDrop final : public QObject {
public:
    KeyDrop(QWidget* window, QObject* parent)
        : QObject(parent)
        , window_(window)
    {
    }

    // A second Enter of a double press, or a key bouncing, comes a moment
    // after the action is over: it is for the window that was, not for the
    // one left at rest. A key still held down keeps being dropped until it
    // is released, whatever its repeats.
    void letGo(std::chrono::milliseconds grace)
    {
        letGo_.start();
        grace_ = grace;
        QTimer::singleShot(grace + std::chrono::milliseconds(1), Qt::PreciseTimer, this, [this] { endIfDone(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        if (!window_ || !aimedAtWindow(watched))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!dropping(*key))
            return false;
        if (type == QEvent::KeyPress) {
            down_.insert(key->key());
        } else if (type == QEvent::KeyRelease && !key->isAutoRepeat()) {
            down_.remove(key->key());
            endIfDone();
        }
        // An override taken keeps a shortcut from acting on the key too.
        event->accept();
        return true;
    }

private:
    bool dropping(const QKeyEvent& key) const
    {
        if (!letGo_.isValid())
            return true;
        // Only what the user typed has a time of its own; a key the program
        // sends itself is meant for the window as it is now.
        if (!letGo_.hasExpired(grace_.count()))
            return key.timestamp() != 0;
        return down_.contains(key.key()) && (key.isAutoRepeat() || key.type() == QEvent::KeyRelease);
    }
    void endIfDone()
    {
        if (letGo_.isValid() && letGo_.hasExpired(grace_.count()) && down_.isEmpty())
            deleteLater();
    }
    bool aimedAtWindow(QObject* watched) const
    {
        if (auto* widget = qobject_cast<QWidget*>(watched))
            return widget->window() == window_;
        return watched->isWindowType() && watched == window_->windowHandle();
    }
    QPointer<QWidget> window_;
    QElapsedTimer letGo_;
    std::chrono::milliseconds grace_ { 0 };
    QSet<int> down_;
};

} // namespace

HeldKeys::HeldKeys(QWidget* widget)
    : drop_(new KeyDrop(widget->window(), qApp))
{
    qApp->installEventFilter(drop_);
}

HeldKeys::~HeldKeys()
{
    // The keys typed meanwhile wait in the queue: handled now, they are dropped.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    static_cast<KeyDrop*>(drop_)->letGo(kGrace);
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
