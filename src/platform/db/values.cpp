#include "platform/db/connection.h"

#include <optional>
#include <utility>

namespace qv::db {

QVariant toDatabaseValue(const QVariant& v)
{
    if (!v.isValid())
        return v;
    switch (v.typeId()) {
    case QMetaType::QString:
        if (v.toString().isNull())
            return QVariant(QMetaType::fromType<QString>());
        return v;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(QMetaType::fromType<QString>());
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return QVariant(QMetaType::fromType<QString>());
        // A cash day is kept as midnight of the day: store it exactly as a date
        // is stored, so that either kind of value finds it.
        if (dt.time() == QTime(0, 0))
            return QVariant(dt.date().toString(QStringLiteral("yyyy-MM-dd")));
        return QVariant(dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        if (v.typeId() == qMetaTypeId<qv::Money>())
            return v.value<qv::Money>().toVariant();
        return v;
    }
}

namespace {

// The number written by count digits from position from; -1 when one is no digit.
int digitsAt(const QString& s, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t ch = s.at(i).unicode();
        if (ch < u'0' || ch > u'9')
            return -1;
        n = n * 10 + (ch - u'0');
    }
    return n;
}

} // namespace

QDate isoDate(const QString& text)
{
    // Stored dates are read by the thousand in listings: the common shape is
    // taken apart by hand, the format parser costing some 20,000 instructions.
    const QString s = text.left(10);
    if (s.size() == 10 && s.at(4) == u'-' && s.at(7) == u'-') {
        const int year = digitsAt(s, 0, 4), month = digitsAt(s, 5, 2), day = digitsAt(s, 8, 2);
        if (year > 0 && month >= 0 && day >= 0)
            return QDate(year, month, day);
    }
    return QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
}

QDate dateFromDatabase(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QDate();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return isoDate(v.toString());
}

namespace {

// The common stored shape "yyyy-MM-dd hh:mm:ss", taken apart by hand as dates
// are: a day's access list reads thousands of them. Nothing for another shape.
std::optional<std::pair<QDate, QTime>> storedDateTime(const QString& s)
{
    if (s.size() != 19 || s.at(13) != u':' || s.at(16) != u':')
        return std::nullopt;
    const QDate date = isoDate(s);
    const int hour = digitsAt(s, 11, 2), minute = digitsAt(s, 14, 2), second = digitsAt(s, 17, 2);
    if (!date.isValid() || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return std::pair { date, QTime(hour, minute, second) };
}

} // namespace

QDateTime dateTimeFromDatabase(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    QString s = v.toString().left(19);
    if (s.size() == 10)
        return isoDate(s).startOfDay();
    if (const auto parts = storedDateTime(s))
        return QDateTime(parts->first, parts->second);
    if (s.size() > 10)
        s[10] = u' ';
    return QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QTime timeFromDatabase(const QVariant& v)
{
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        // "hh:mm:ss" alone, as timeOfDayRead selects it.
        if (s.size() == 8 && s.at(2) == u':' && s.at(5) == u':') {
            const int hour = digitsAt(s, 0, 2), minute = digitsAt(s, 3, 2), second = digitsAt(s, 6, 2);
            return QTime::isValid(hour, minute, second) ? QTime(hour, minute, second) : QTime();
        }
        if (const auto parts = storedDateTime(s.left(19)))
            return parts->second;
    }
    return dateTimeFromDatabase(v).time();
}

} // namespace qv::db
