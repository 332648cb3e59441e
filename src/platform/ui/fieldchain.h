#pragma once
// The fields of a form in the order Enter goes through them, each with the
// check its Enter makes and the field it goes to next, and one key filter
// for them all: a window's eventFilter hands its events to filter().
#include "platform/ui/forward.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

namespace qv::ui {

class FieldChain {
public:
    // What an event on a control comes to for a field.
    enum class Key {
        NotMine, // on a control of another field, or of none
        Pass, // the control handles it as usual
        Drop, // swallowed
        Entered, // Enter, accepted by the field's key rule: the chain runs the field's Enter
    };
    struct Link {
        QWidget* field = nullptr;
        // Enter's check; false keeps the focus on the field (the check told the user).
        std::function<bool()> onEnter;
        // Where Enter goes (null: the focus stays where the check left it); none: the
        // next field shown and enabled, then the end.
        std::function<QWidget*()> next;
        // The field's own key rule; none: Enter on the field enters, the rest passes.
        std::function<Key(QObject*, QEvent*)> keys;
        // How the field takes the focus; none: it is given the focus.
        std::function<void()> focus;
    };

    // The usual key rule of a field: Enter on it enters; another key press is
    // dropped when drop says so (true), else passes. A key on a combo box's
    // edit is a key on the box.
    static std::function<Key(QObject*, QEvent*)> enterOr(QWidget* field, std::function<bool(QKeyEvent&)> drop);
    // Enter on it enters; what another key press comes to, `other` tells.
    static std::function<Key(QObject*, QEvent*)> enterThen(QWidget* field, std::function<Key(QKeyEvent&)> other);
    // A field whose Enter runs a handler that tells and moves the focus itself;
    // its keys by enterOr when drop is given, else the usual rule.
    static Link handled(QWidget* field, std::function<void()> enter, std::function<bool(QKeyEvent&)> drop = {});

    explicit FieldChain(QWidget& form)
        : form_(form)
    {
    }

    // Where the chain ends: Confirma.
    void setEnd(QWidget* end) { end_ = end; }
    QWidget* end() const { return end_; }
    int add(Link link);
    int add(QWidget* field, std::function<bool()> onEnter = {}, std::function<QWidget*()> next = {});
    int size() const { return int(links_.size()); }
    const Link& at(int index) const { return links_[index]; }
    // The link of a field (or of the object an event is on); -1 for none.
    int indexOf(const QObject* field) const;

    // Enter on a field: its check, then the focus moves on. False when refused.
    bool enter(int index);
    bool enter(QWidget* field);
    // The focus to a field of the chain (its own way), or to any other widget.
    void focus(QWidget* field);
    void focusAt(int index);
    // The focus to the first field after index shown and enabled, else the end.
    void focusAfter(int index);

    // The key filter: none when no field owns the event, else whether it was eaten.
    std::optional<bool> filter(QObject* watched, QEvent* event);

private:
    QWidget& form_;
    QPointer<QWidget> end_;
    QList<Link> links_;
};

} // namespace qv::ui
