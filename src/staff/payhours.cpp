/*
 * Turns typed times, weekday schedules and day lines into hours, and hours into pay, with no state
 * kept between calls. Times of a day travel as QTime or "hh:mm"; sums that can pass 24 hours
 * travel as HoursMinutes or H:MM text. The summing functions carry minutes into hours before they
 * return, so hoursText and hoursPay receive 0 to 59 minutes from them.
 */
#include "staff/payhours.h"

#include "core/numbers.h"
#include "core/routines.h"
#include "platform/ui/entry.h"

#include <cmath>

namespace qv::staff {

std::optional<QTime> typedTime(const QString& typed)
{
    return ui::timeOf(typed);
}

QString timeText(const QTime& time)
{
    return time.toString(QStringLiteral("hh:mm"));
}

std::optional<QString> dayHours(const QTime& entry, const QTime& exit)
{
    if (exit < entry)
        return std::nullopt;
    // Dividing and multiplying by 60 drops loose seconds: 3659 seconds become 3600, shown as
    // 01:00. Equal times give 00:00, not none.
    return timeText(QTime(0, 0).addSecs(entry.secsTo(exit) / 60 * 60));
}

QString hoursText(const HoursMinutes& hm)
{
    return QString::number(hm.hours) + u':' + QString::number(hm.minutes).rightJustified(2, u'0');
}

HoursMinutes hoursOf(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return { text.trimmed().toLongLong(), 0 };
    return { text.left(colon).trimmed().toLongLong(), text.mid(colon + 1, 2).toInt() };
}

QString totalHours(const QStringList& dayHours)
{
    HoursMinutes total;
    for (const QString& cell : dayHours) {
        // The cell is cut by position, so the hours need their leading zero; an empty cell adds
        // nothing.
        const QString hhmm = cell.left(5);
        total.hours += hhmm.left(2).toInt();
        total.minutes += hhmm.mid(3, 2).toInt();
        total.hours += total.minutes / 60;
        total.minutes %= 60;
    }
    return hoursText(total);
}

HoursMinutes weekHours(const WeekSchedule& week)
{
    HoursMinutes total;
    for (const std::optional<QTime>& day : week) {
        if (!day || *day == QTime(0, 0))
            continue;
        total.hours += day->hour();
        total.minutes += day->minute();
    }
    total.hours += total.minutes / 60;
    total.minutes %= 60;
    return total;
}

HoursMinutes weeksHours(const HoursMinutes& week, double weeks)
{
    // 22:30 is 1350 minutes; times 4.5 that makes 6075, hence 101:15.
    const double minutes = weeks * double(week.hours * 60 + week.minutes);
    // Written as a negation so that a NaN product also ends as 0:00.
    if (!(minutes > 0))
        return {};
    // Whole minutes; the nudge keeps 6074.9999999 (a product of binary
    // fractions) from losing a minute it has.
    const auto whole = qint64(std::floor(minutes + 1e-7));
    return { whole / 60, int(whole % 60) };
}

QList<FixedLine> fixedHourLines(int year, int month, const WeekSchedule& week, const QStringList& holidays, bool leaveOutHolidays)
{
    QList<FixedLine> lines;
    const int days = DIAS_DO_MES(year, month);
    for (int d = 1; d <= days; ++d) {
        const QDate date(year, month, d);
        if (!date.isValid())
            break;
        // Qt counts Monday as 1 and Sunday as 7, so the remainder by 7 puts Sunday at index 0.
        const std::optional<QTime>& hours = week[date.dayOfWeek() % 7];
        if (!hours)
            continue;
        if (leaveOutHolidays && holidays.contains(date.toString(QStringLiteral("dd/MM"))))
            continue;
        lines << FixedLine { DOIS_DIGITOS(d), timeText(*hours) };
    }
    return lines;
}

Money hoursPay(const Money& rate, const HoursMinutes& hm, bool roundedParts)
{
    // 128 bits keep the products from overflowing before the division.
    const __int128 r = rate.raw();
    const __int128 ofHours = r * hm.hours;
    // The two ways part only on a tie: at a raw rate of 100001 and 1:30, the parts give 100001 +
    // 50000 = 150001, while the single rounding takes 150001.5 to 150002.
    if (roundedParts)
        return Money::fromRaw(qint64(ofHours + divideRounded(r * hm.minutes, 60, Rounding::HalfEven)));
    return Money::fromRaw(qint64(divideRounded(ofHours * 60 + r * hm.minutes, 60, Rounding::HalfEven)));
}

std::optional<Money> creditDebitValue(const QString& text)
{
    const std::optional<Decimal> typed = parseTypedAmount(text);
    // An amount with more decimals than Money keeps is refused, not rounded.
    const std::optional<Money> value
        = typed && typed->scale <= Money::kDecimals ? Money::fromDecimalChecked(*typed) : std::nullopt;
    if (!value || !(*value > Money()))
        return std::nullopt;
    return value;
}

QString valueText(const Money& value)
{
    return value.format(QStringLiteral("###,###,##0.00"));
}

bool isDebit(const QString& type)
{
    return type == QLatin1String("D");
}

} // namespace qv::staff
