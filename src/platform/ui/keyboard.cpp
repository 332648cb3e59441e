#include "platform/ui/keyboard.h"

#include "platform/ui/entry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>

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

} // namespace

void installDeskKeys()
{
    static QPointer<DeskKeys> installed;
    if (installed || !qApp)
        return;
    installed = new DeskKeys(qApp);
    qApp->installEventFilter(installed);
}

} // namespace qv::ui
