/*
 * Decides which keys an edit accepts, reads typed numbers and times, and formats stored values for
 * display. The key filters build on typesText, so that editing and movement keys pass through and
 * only typed characters are judged. codeEditKey and moneyKey return true for a key the control
 * must not get, while codeKeyAllowed returns true for one it may have.
 */
#include "platform/ui/entry.h"

#include "core/dates.h"
#include "core/messages.h"
#include "core/money.h"
#include "core/numbers.h"
#include "platform/db/connection.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace qv::ui {

bool isEnter(const QKeyEvent& k)
{
    return k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter;
}

bool typesText(const QKeyEvent& k)
{
    const QString t = k.text();
    // Backspace, Tab and Esc can carry text too, but a control character, which is not printable.
    return !t.isEmpty() && t[0].isPrint();
}

void selectOnEntry(QLineEdit& edit, const QEvent& event)
{
    // A click places the cursor itself, so the selection is left alone then.
    if (event.type() == QEvent::FocusIn && static_cast<const QFocusEvent&>(event).reason() != Qt::MouseFocusReason)
        edit.selectAll();
}

bool codeKeyAllowed(const QKeyEvent& k)
{
    if (!typesText(k))
        return true;
    const QString t = k.text();
    return t == QLatin1String(" ") || (t.size() == 1 && t[0].isDigit());
}

bool codeEditKey(const QKeyEvent& key, const std::function<void()>& enter)
{
    if (isEnter(key)) {
        enter();
        return true;
    }
    return !codeKeyAllowed(key);
}

QString padLeft(const QString& code, int width)
{
    // Nothing is cut: "123" with width 2 stays "123".
    return code.rightJustified(width, u'0');
}

bool moneyKey(QLineEdit& edit, QKeyEvent& key)
{
    if (!typesText(key))
        return false;
    const QString t = key.text();
    if (t == QLatin1String(".") || t == QLatin1String(",")) {
        // What stays of the text once the key replaces the selection.
        QString kept = edit.text();
        // With "1,5" and nothing selected the comma stays, so another comma or full stop is
        // dropped. With all of it selected nothing is kept and the key passes.
        if (edit.hasSelectedText())
            kept.remove(edit.selectionStart(), edit.selectedText().size());
        // The full stop stays as typed: whether it groups thousands or is the
        // keypad's decimal comma is told when the amount is read. Nothing
        // comes after the comma but digits.
        return kept.contains(u',');
    }
    return !(t.size() == 1 && t[0].isDigit());
}

bool moneyEnter(QLineEdit& edit, const QString& detail)
{
    if (edit.text().isEmpty() || edit.text() == QLatin1String(",")) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(12), detail);
        edit.clear();
        return false;
    }
    return true;
}

std::optional<double> numberOf(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    return parseNumber(t);
}

std::optional<QTime> timeOf(const QString& text)
{
    QString t = text.trimmed();
    // "14.30" is read like "14:30".
    t.replace(u'.', u':');
    if (t.isEmpty())
        return std::nullopt;
    QString hours = t;
    QString minutes = QStringLiteral("00");
    const int colon = t.indexOf(u':');
    // Without a colon the text is all hours, so "9" becomes 09:00. "14:" leaves empty minutes,
    // which become "0" below and give 14:00; ":30" has no hours and is refused.
    if (colon >= 0) {
        hours = t.left(colon);
        minutes = t.mid(colon + 1);
        // One minute digit stands for tens: 14:3 is 14:30.
        if (minutes.size() < 2)
            minutes += u'0';
    }
    bool hoursOk = false;
    bool minutesOk = false;
    const int h = hours.toInt(&hoursOk);
    const int m = minutes.toInt(&minutesOk);
    // toInt accepts a sign, so "+9" would pass as 9 without these tests.
    if (!hoursOk || !minutesOk || hours.size() > 2 || minutes.size() > 2 || hours.contains(u'+') || hours.contains(u'-')
        || minutes.contains(u'+') || minutes.contains(u'-'))
        return std::nullopt;
    // Range is left to QTime: 24:00 or 12:60 makes an invalid time and gives none.
    const QTime time(h, m);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString shownValue(const QVariant& v, const QString& mask)
{
    if (v.isNull())
        return QString();
    // The start of the mask tells the kind of value, so times and days must be picked out before
    // the rest is treated as numbers. A "dd" mask only selects formatDate; its remaining letters
    // are not used.
    if (mask.startsWith(QLatin1String("hh")))
        return db::timeFromDatabase(v).toString(mask);
    if (mask.startsWith(QLatin1String("dd")))
        return formatDate(db::dateFromDatabase(v));
    if (!mask.isEmpty())
        return formatFloat(mask, Money::fromVariant(v).toDecimal());
    return v.toString();
}

} // namespace qv::ui
