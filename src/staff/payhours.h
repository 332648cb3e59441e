#pragma once
#include "core/money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <optional>

// The arithmetic of the staff pay month: times of a day as "hh:mm", a month's
// hours as H:MM (hours unpadded), the weekly schedule, and the pay they earn.
// Nothing here depends on the machine's locale.

namespace qv::staff {

struct HoursMinutes {
    qint64 hours = 0;
    int minutes = 0; // 0 to 59
    bool operator==(const HoursMinutes&) const = default;
};

// A typed time of day: "8:3" is 08:30, "8" is 08:00; none when it is no time.
std::optional<QTime> typedTime(const QString& typed);
// "hh:mm".
QString timeText(const QTime& time);
// The hours of a day line, exit minus entry, "hh:mm"; none when the exit comes
// before the entry (a shift across midnight cannot be entered).
std::optional<QString> dayHours(const QTime& entry, const QTime& exit);

// H:MM: the hours without leading zeros, the minutes with two digits.
QString hoursText(const HoursMinutes& hm);
// The hours and minutes of an "hh:mm" or H:MM text: the number before ":"
// and the two characters after it (0 where they are no number).
HoursMinutes hoursOf(const QString& text);
// The month's total of the day lines' "hh:mm" hours, minutes carried into
// hours after each line (TOTAL_HORAS): 08:45 + 07:30 + 04:50 = 21:05.
QString totalHours(const QStringList& dayHours);

// The fixed hours of a weekday, Sunday first; none where the employee has none.
using WeekSchedule = std::array<std::optional<QTime>, 7>;
// The week's total of the scheduled days.
HoursMinutes weekHours(const WeekSchedule& week);
// The week's total times the number of weeks, whole minutes (HORA_SEMANA):
// 22:30 x 4,5 = 101:15.
HoursMinutes weeksHours(const HoursMinutes& week, double weeks);

// One line of "Gera Horas Fixas": the day as two digits and its hours "hh:mm".
struct FixedLine {
    QString day;
    QString hours;
    bool operator==(const FixedLine&) const = default;
};
// A line for every day of the month whose weekday has fixed hours; with
// leaveOutHolidays, none for a day whose "dd/mm" is among the holidays.
QList<FixedLine> fixedHourLines(
    int year, int month, const WeekSchedule& week, const QStringList& holidays, bool leaveOutHolidays);

// The pay of hours at an hourly rate. Rounded parts: hours x rate and
// minutes x rate / 60 each rounded to four decimals (half to even) before
// they are added; otherwise the sum is rounded once.
Money hoursPay(const Money& rate, const HoursMinutes& hm, bool roundedParts);

// A credit or debit value as typed or shown ("1.234,50", "1234,5"): the
// thousands points dropped, the comma the decimal point; none when it is no
// number or not above zero.
std::optional<Money> creditDebitValue(const QString& text);
// As the credits and debits grid shows a value: "1.234,50".
QString valueText(const Money& value);
// A line typed "D" is a debit; every other type counts as a credit.
bool isDebit(const QString& type);

} // namespace qv::staff
