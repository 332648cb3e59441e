#include "platform/ui/widgets.h"

#include <QApplication>
#include <QLineEdit>

namespace qv::ui {

void upperCaseAsTyped(QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper()) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        }
    });
}

WaitCursor::WaitCursor(bool on) : on_(on)
{
    if (on_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() { release(); }

void WaitCursor::release()
{
    if (on_)
        QApplication::restoreOverrideCursor();
    on_ = false;
}

} // namespace qv::ui
