#include "platform/ui/entry.h"

#include "core/messages.h"
#include "core/money.h"
#include "core/numbers.h"
#include "platform/db/connection.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace qv::ui {

bool isEnter(const QKeyEvent& k) { return k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter; }

bool codeKeyAllowed(const QKeyEvent& k)
{
    if (isEnter(k) || k.key() == Qt::Key_Backspace || k.key() == Qt::Key_Tab)
        return true;
    const QString t = k.text();
    return t.isEmpty() || t == QLatin1String(" ") || (t.size() == 1 && t[0].isDigit());
}

QString padLeft(const QString& code, int width) { return code.rightJustified(width, u'0'); }

bool moneyKey(QLineEdit& edit, QKeyEvent& key)
{
    const QString t = key.text();
    if (isEnter(key) || key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Tab || t.isEmpty())
        return false;
    if (t == QLatin1String(".") || t == QLatin1String(",")) {
        if (!edit.text().contains(u','))
            edit.insert(QStringLiteral(","));
        return true; // "." is typed as ","; a second comma is ignored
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
    t.replace(u'.', u':');
    if (t.isEmpty())
        return std::nullopt;
    QString hours = t;
    QString minutes = QStringLiteral("00");
    const int colon = t.indexOf(u':');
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
    if (!hoursOk || !minutesOk || hours.size() > 2 || minutes.size() > 2 || hours.contains(u'+') || hours.contains(u'-')
        || minutes.contains(u'+') || minutes.contains(u'-'))
        return std::nullopt;
    const QTime time(h, m);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString shownValue(const QVariant& v, const QString& mask)
{
    if (v.isNull())
        return QString();
    if (mask.startsWith(QLatin1String("hh")))
        return db::dateTimeFromDatabase(v).time().toString(mask);
    if (!mask.isEmpty())
        return formatFloat(mask, Money::fromVariant(v).toDecimal());
    return v.toString();
}

} // namespace qv::ui
