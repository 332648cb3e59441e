/*
 * Converts dates and times between typed texts, sortable keys and column values; the text
 * functions answer a date that is not valid with an empty text.
 */
#include "core/dates.h"

#include <QRegularExpression>
#include <algorithm>

namespace qv {

QDate parseDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return QDate();
    // QDate takes year, month, day, the reverse of the typed order. "31/02/2024" passes the
    // pattern but is no real day.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return d.isValid() ? d : QDate();
}

QString formatDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString formatDateTime(const QDateTime& value)
{
    return value.isValid() ? value.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

QString dateKey(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

} // namespace qv

namespace qv {

QDateTime timeOfDay(const QTime& time)
{
    return QDateTime(QDate(1899, 12, 30), QTime(time.hour(), time.minute(), time.second()));
}

QTime secondsApartFrom(const QTime& start, int n)
{
    const QTime whole(start.hour(), start.minute(), start.second());
    // With n = 3 this is 86396, or 23:59:56, so start plus 3 seconds is still 23:59:59.
    const int latest = 24 * 3600 - 1 - std::max(n, 0);
    return whole.msecsSinceStartOfDay() / 1000 > latest ? QTime(0, 0).addSecs(latest) : whole;
}

} // namespace qv
