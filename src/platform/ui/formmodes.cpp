/*
 * Moves a record form between idle and its working modes: entering one stores the mode, retitles
 * the window and enables either the toolbar or the action buttons. Widgets are held through
 * guarded pointers, so one that is deleted is skipped. Fields stay as they are until the form
 * switches them with their own call.
 */
#include "platform/ui/formmodes.h"

#include <QWidget>

namespace qv::ui {
namespace {

QList<QPointer<QWidget>> guarded(const QList<QWidget*>& widgets)
{
    QList<QPointer<QWidget>> out;
    for (QWidget* w : widgets)
        if (w)
            out.append(w);
    return out;
}

void enable(const QList<QPointer<QWidget>>& widgets, bool enabled)
{
    for (const QPointer<QWidget>& w : widgets)
        if (w)
            w->setEnabled(enabled);
}

} // namespace

void FormModes::setToolbar(const QList<QWidget*>& buttons)
{
    toolbar_ = guarded(buttons);
}

void FormModes::setActions(const QList<QWidget*>& buttons)
{
    actions_ = guarded(buttons);
}

void FormModes::addField(QWidget* field)
{
    QPointer<QWidget> w(field);
    // The lambda keeps its own guarded pointer, so a null or deleted widget makes the call do
    // nothing.
    fields_.append([w](bool enabled) {
        if (w)
            w->setEnabled(enabled);
    });
}

void FormModes::addField(std::function<void(bool)> enable)
{
    fields_.append(std::move(enable));
}

QString FormModes::caption(Mode mode) const
{
    switch (mode) {
    case Mode::Insert:
        return captions_.insert;
    case Mode::Edit:
        return captions_.edit;
    case Mode::Delete:
        return captions_.remove;
    case Mode::Browse:
        break;
    }
    return captions_.browse;
}

void FormModes::enter(Mode mode)
{
    enter(mode, caption(mode));
}

void FormModes::enter(Mode mode, const QString& caption)
{
    mode_ = mode;
    window_.setWindowTitle(caption);
    // Both calls read mode_ through active(), so it is assigned first: Insert gives actions on,
    // toolbar off.
    setActionsEnabled(active());
    setToolbarEnabled(!active());
}

void FormModes::setToolbarEnabled(bool enabled)
{
    enable(toolbar_, enabled);
}

void FormModes::setActionsEnabled(bool enabled)
{
    enable(actions_, enabled);
}

void FormModes::setFieldsEnabled(bool enabled)
{
    for (const auto& f : fields_)
        f(enabled);
}

} // namespace qv::ui
