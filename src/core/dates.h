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

} // namespace qv
