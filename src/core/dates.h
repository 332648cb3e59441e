#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

namespace qv {

// "dd/mm/yyyy" as typed in the masked edits; a null date for anything that is
// not a real day (also the empty mask "  /  /    ").
QDate parseDate(const QString& text);
// "dd/mm/yyyy"; empty for a null date.
QString formatDate(const QDate& date);
// "dd/mm/yyyy hh:mm:ss"; empty for an invalid value.
QString formatDateTime(const QDateTime& value);
// "yyyymmdd", the form dates are compared in as texts.
QString dateKey(const QDate& date);
// A time of day as a date-time column holds it: to the second, on the empty
// date 30/12/1899.
QDateTime timeOfDay(const QTime& time);
// The times of n rows stamped one second apart from a start (the cheques of a
// receipt): the start, unless the last would pass midnight and sort before
// the first; then the latest start that keeps them all on the same day.
QTime secondsApartFrom(const QTime& start, int n);
// A day as the date-time columns hold it.
inline QDateTime midnight(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}
// The date edits' and printed dates' format.
inline const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

} // namespace qv
