/*
 * Keeps radio buttons in step with a list of strings, each button's group id being its item's
 * index. A change of items rebuilds the buttons through place() with the group's signals blocked,
 * then sets the choice again.
 */
#include "platform/ui/radiogroup.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QRadioButton>

namespace qv::ui {

RadioGroup::RadioGroup(
    QWidget* parent, const QString& name, const QString& title, const QStringList& items, int chosen, int columns)
    : QGroupBox(title, parent)
    , columns_(qMax(1, columns))
    , grid_(new QGridLayout(this))
    , group_(new QButtonGroup(this))
{
    setObjectName(name);
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            emit this->chosen(id);
    });
    setItems(items, chosen);
}

void RadioGroup::place()
{
    // Rounded up and filled column by column: 5 items in 2 columns give 3 rows, items 0 to 2 in
    // the first column, 3 and 4 in the second.
    const int rows = int((items_.size() + columns_ - 1) / columns_);
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(items_.at(i), this);
        group_->addButton(b, i);
        b->installEventFilter(this);
        grid_->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
    }
}

void RadioGroup::setItems(const QStringList& items, int chosen)
{
    items_ = items;
    {
        const QSignalBlocker quiet(group_);
        place();
    }
    // Outside the blocker, so chosen() is emitted even for the same index as before; an index out
    // of range leaves nothing chosen.
    setIndex(chosen);
}

void RadioGroup::addItem(const QString& item)
{
    // Read before place() deletes the buttons; restored silently, as the choice stays the same.
    const int at = index();
    items_ << item;
    {
        const QSignalBlocker quiet(group_);
        place();
        if (QAbstractButton* b = group_->button(at))
            b->setChecked(true);
    }
}

int RadioGroup::index() const
{
    return group_->checkedId();
}

void RadioGroup::setIndex(int index)
{
    if (QAbstractButton* b = group_->button(index))
        b->setChecked(true);
}

QString RadioGroup::text() const
{
    // Empty when nothing is chosen, index() being -1 then.
    return items_.value(index());
}

bool RadioGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        QAbstractButton* checked = group_->checkedButton();
        // Mouse focus stays where it was clicked; the focus passed on arrives with checked equal
        // to watched, which ends the redirect.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && checked && checked != watched) {
            checked->setFocus(reason);
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

QRadioButton* RadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton*>(group_->button(index));
}

} // namespace qv::ui
