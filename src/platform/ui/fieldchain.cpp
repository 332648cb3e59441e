/*
 * Moves the focus from field to field of a form on Enter. filter() offers each event to the links
 * in order, and the first that claims it decides: the event goes on, is dropped, or counts as
 * Enter. Enter runs the link's onEnter, which may refuse, and then goes to the link's own next
 * field or to the next usable one in the chain. The order of add() is therefore the order of
 * movement.
 */
#include "platform/ui/fieldchain.h"

#include "platform/ui/entry.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

namespace qv::ui {

std::function<FieldChain::Key(QObject*, QEvent*)> FieldChain::enterOr(QWidget* field, std::function<bool(QKeyEvent&)> drop)
{
    return enterThen(field, [drop = std::move(drop)](QKeyEvent& key) { return drop(key) ? Key::Drop : Key::Pass; });
}

std::function<FieldChain::Key(QObject*, QEvent*)> FieldChain::enterThen(QWidget* field, std::function<Key(QKeyEvent&)> other)
{
    return [field, other = std::move(other)](QObject* watched, QEvent* event) {
        // In an editable combo box the keys reach its inner line edit, a child of the combo, so
        // direct children count as the field too.
        const bool mine = watched == field || (watched && qobject_cast<QComboBox*>(field) && watched->parent() == field);
        if (!mine)
            return Key::NotMine;
        if (event->type() != QEvent::KeyPress)
            return Key::Pass;
        auto& key = *static_cast<QKeyEvent*>(event);
        // Enter is taken first, so the other function never sees it and cannot drop it.
        if (isEnter(key))
            return Key::Entered;
        return other(key);
    };
}

FieldChain::Link FieldChain::handled(QWidget* field, std::function<void()> enter, std::function<bool(QKeyEvent&)> drop)
{
    // The next function returning null is not the same as having none: enter() calls it and moves
    // no focus, leaving that to the given function. Without it, focusAfter would move on as well.
    Link link { field,
        [enter = std::move(enter)] {
            enter();
            return true;
        },
        [] { return static_cast<QWidget*>(nullptr); }, {}, {} };
    // With no drop function, keys stays empty and filter() does its plain test for Enter.
    if (drop)
        link.keys = enterOr(field, std::move(drop));
    return link;
}

int FieldChain::add(Link link)
{
    links_.append(std::move(link));
    return size() - 1;
}

int FieldChain::add(QWidget* field, std::function<bool()> onEnter, std::function<QWidget*()> next)
{
    return add(Link { field, std::move(onEnter), std::move(next), {}, {} });
}

int FieldChain::indexOf(const QObject* field) const
{
    for (int i = 0; i < size(); ++i)
        if (links_[i].field == field)
            return i;
    return -1;
}

bool FieldChain::enter(int index)
{
    if (index < 0 || index >= size())
        return false;
    // This reference is still used after onEnter returns, so onEnter must not add links to the
    // chain.
    const Link& link = links_[index];
    if (link.onEnter && !link.onEnter())
        return false;
    if (link.next) {
        // A null next leaves the focus where it is, and Enter still counts as accepted.
        if (QWidget* next = link.next())
            focus(next);
        return true;
    }
    focusAfter(index);
    return true;
}

bool FieldChain::enter(QWidget* field)
{
    return enter(indexOf(field));
}

void FieldChain::focus(QWidget* field)
{
    // A field in the chain gets the focus through its link, which may have its own way of taking
    // it; one outside gets it directly, and null is ignored.
    const int i = indexOf(field);
    if (i >= 0)
        focusAt(i);
    else if (field)
        field->setFocus();
}

void FieldChain::focusAt(int index)
{
    const Link& link = links_[index];
    if (link.focus)
        link.focus();
    else
        link.field->setFocus();
}

void FieldChain::focusAfter(int index)
{
    for (int i = index + 1; i < size(); ++i) {
        QWidget* c = links_[i].field;
        // Visibility is asked relative to the form, so the test also works while the form itself
        // is not yet shown.
        if (c->isVisibleTo(&form_) && c->isEnabled()) {
            focusAt(i);
            return;
        }
    }
    if (end_)
        end_->setFocus();
}

std::optional<bool> FieldChain::filter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < size(); ++i) {
        const Link& link = links_[i];
        Key key = Key::NotMine;
        if (link.keys) {
            key = link.keys(watched, event);
        } else if (watched == link.field) {
            key = event->type() == QEvent::KeyPress && isEnter(*static_cast<QKeyEvent*>(event)) ? Key::Entered : Key::Pass;
        }
        switch (key) {
        case Key::NotMine:
            // Goes on to the next link of the loop, not just out of the switch.
            continue;
        case Key::Pass:
            // False means the field is in the chain but the control should get the event; the
            // empty result at the end means no link claimed it.
            return false;
        case Key::Drop:
            return true;
        case Key::Entered:
            // The result is not used: Enter is consumed even when onEnter refuses and the focus
            // stays.
            enter(i);
            return true;
        }
    }
    return std::nullopt;
}

} // namespace qv::ui
