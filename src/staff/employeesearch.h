#pragma once
#include <QFrame>
#include <QList>
#include <QStyle>
#include <QVariantHash>
#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QValidator;

namespace qv::staff {

// A button of a staff window's tool bar, what it does (none: nothing yet) and
// the window's member it lands in (none: the window keeps it nowhere).
template <class Window> struct Tool {
    const char* name;
    const char* hint;
    QStyle::StandardPixmap glyph;
    void (Window::*slot)();
    QToolButton* Window::*button = nullptr;
};

// How a tool's caption comes from its hint.
enum class ToolCaption { FirstWord, Whole };

// The tool bar, one button a tool in the table's order; the buttons in that order.
struct BoundTool {
    const char* name;
    const char* hint;
    QStyle::StandardPixmap glyph;
    std::function<void()> action;
};
QHBoxLayout* toolBar(QWidget* owner, const QList<BoundTool>& tools, QList<QToolButton*>& buttons, ToolCaption caption);

// The same, each button set into the window's member its tool names.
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

// The employee search over a staff window's list: a "Matrícula" and a "Nome"
// mode, the chosen one green, an edit for the typing and a button that gives
// up. The owner looks the typing up in its own list, takes Enter on edit()
// through its event filter, and answers chosen() and returned().
class EmployeeSearchPanel : public QFrame {
    Q_OBJECT
public:
    EmployeeSearchPanel(QWidget* parent, const QString& backHint);

    QLineEdit* edit() const { return edit_; }
    bool numberMode() const { return numberMode_; }
    // As a click on the mode's button.
    void choose(bool numberMode);
    // The edit takes only digits in number mode and only letters in name mode.
    void restrictKeys() { restrictKeys_ = true; }
    // An empty Enter is refused with the mode's message (true).
    bool refuseEmpty() const;
    // The employee Enter found, shown in the edit before the panel hides.
    void found(const QString& matricula, const QString& name);

signals:
    void chosen(bool numberMode);
    void returned();

private:
    bool numberMode_ = false;
    bool restrictKeys_ = false;
    QToolButton* byNumber_;
    QToolButton* byName_;
    QLineEdit* edit_;
    QValidator* digits_;
    QValidator* letters_;
};

// The row of rows whose MATRICULA is number; -1 for none or an empty number.
int rowOfNumber(const QList<QVariantHash>& rows, const QString& number);

} // namespace qv::staff
