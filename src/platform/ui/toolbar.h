#pragma once
// A window's tool bar from a table of tools: each a button named as the
// window's code names it, its hint, its glyph and what a click does.
#include "platform/ui/forward.h"

#include <QList>
#include <QStyle>
#include <functional>
#include <initializer_list>

namespace qv::ui {

// How a tool's caption comes from its hint.
enum class ToolCaption {
    FirstWord,
    Whole,
    // A long hint in two lines, so that rows of buttons keep a desk's screen width.
    TwoLines,
};

// A tool and what a click does (none: nothing yet).
struct BoundTool {
    const char* name;
    const char* hint;
    QStyle::StandardPixmap glyph;
    std::function<void()> action;
};

// The buttons, one a tool in the table's order, for the window to lay out.
QList<QToolButton*> toolButtons(QWidget* owner, const QList<BoundTool>& tools, ToolCaption caption);
// The buttons in one row, the rest of the width left empty.
QHBoxLayout* toolBar(QWidget* owner, const QList<BoundTool>& tools, QList<QToolButton*>& buttons, ToolCaption caption);

// A tool of a window's table: its click a member function, and the window's
// member the button lands in (none: the window keeps it nowhere).
template <class Window> struct Tool {
    const char* name;
    const char* hint;
    QStyle::StandardPixmap glyph;
    void (Window::*slot)();
    QToolButton* Window::*button = nullptr;
};

template <class Window> QHBoxLayout* toolBar(Window* owner, std::initializer_list<Tool<Window>> tools, ToolCaption caption)
{
    QList<BoundTool> bound;
    for (const Tool<Window>& t : tools)
        bound.append(
            { t.name, t.hint, t.glyph, t.slot ? std::function<void()>([owner, slot = t.slot] { (owner->*slot)(); }) : nullptr });
    QList<QToolButton*> made;
    QHBoxLayout* bar = toolBar(static_cast<QWidget*>(owner), bound, made, caption);
    qsizetype i = 0;
    for (const Tool<Window>& t : tools) {
        if (t.button)
            owner->*t.button = made.at(i);
        ++i;
    }
    return bar;
}

} // namespace qv::ui
