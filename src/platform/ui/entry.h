#pragma once
#include "platform/ui/forward.h"

#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>
#include <optional>

namespace qv::ui {

// How the edits of the register and query windows take keys, read what was
// typed and show stored values.

bool isEnter(const QKeyEvent& key);
// A key that types a character; Tab, Shift+Tab, Backspace, Enter, Esc and the
// arrows do not, and no key filter may take them from a control.
bool typesText(const QKeyEvent& key);
// Coming into an edit other than by the mouse selects its text, so that what
// is typed replaces it.
void selectOnEntry(QLineEdit& edit, const QEvent& event);
// Backspace, Enter, space and digits: the key filter of every code edit.
bool codeKeyAllowed(const QKeyEvent& key);
// A key pressed on a code edit: Enter runs `enter`, and a key that a code
// cannot hold is dropped; true when the key was taken either way.
bool codeEditKey(const QKeyEvent& key, const std::function<void()>& enter);
// A code with zeros in front up to the width ("7" to "07").
QString padLeft(const QString& code, int width);

// The money keys: digits, full stops and one comma, nothing after the comma
// but digits; true when the key is dropped.
bool moneyKey(QLineEdit& edit, QKeyEvent& key);
// What the key allows is read by cashregister::typedAmount.
// Enter on a money edit: "" or "," alone is refused with "Dado INCORRETO !".
bool moneyEnter(QLineEdit& edit, const QString& detail);
// A money or decimal text as a number ("R$ 1.234,50" included; "" is 0); none when it is not one.
std::optional<double> numberOf(const QString& text);
// A typed time of day: "14:3" is 14:30, "9" is 09:00; none when it is no time.
std::optional<QTime> timeOf(const QString& text);

// A stored value as a grid shows it: numbers through their mask, times through
// "hh:mm", days through "dd/mm/yyyy".
QString shownValue(const QVariant& value, const QString& mask);

} // namespace qv::ui
