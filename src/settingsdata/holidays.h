#pragma once
#include <QString>
#include <QStringList>

namespace qv::settingsdata {

// Sacvar.FERIADOS: up to 21 yearly holidays of 5 characters ("dd/mm") each,
// joined without separators; holiday n lies in characters 5n-4 to 5n.
constexpr int kHolidaySlots = 21;
constexpr int kHolidayWidth = 5;

// The 21 holidays of the column, each trimmed; an empty slot (blanks, or
// the "  /  " the staff-pay window writes) gives "".
QStringList holidaysOf(const QString& feriados);

// The column for the holidays typed, in order. A day and month typed short
// ("1/5") get their zeros, anything else short is padded with blanks, and an
// empty holiday before a filled one keeps its slot as "  /  ", so that no
// holiday moves to another slot; nothing follows the last holiday.
QString feriadosOf(const QStringList& holidays);

} // namespace qv::settingsdata
