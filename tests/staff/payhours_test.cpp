/*
 * Checks the hour and money arithmetic behind the employees' pay with tables of inputs and
 * expected texts, without a database or a window. Lines of hours add up to a month total, a weekly
 * schedule is multiplied by a number of weeks, and either result is turned into pay at an hourly
 * rate. Typed times and values are checked for what they are completed to and when they are
 * refused.
 */
#include "staff/payhours.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace payhours_test {

using namespace qv;
using namespace qv::staff;

namespace {

QTime t(int h, int m)
{
    return QTime(h, m);
}

// Minutes carry into hours and hours do not wrap at 24. 08:45 + 07:30 is 16:15, and 04:50 more
// makes 21:05; eight times 23:59 is 11512 minutes, or 191:52. The total's hours are not padded,
// unlike those of a line.
TEST(PayHours, MonthTotalCarriesMinutesAfterEachLine)
{
    struct Case {
        QStringList lines;
        const char* total;
    };
    const Case cases[] = {
        { { "08:45", "07:30", "04:50" }, "21:05" },
        { { "00:30", "00:30" }, "1:00" },
        { {}, "0:00" },
        { { "08:00" }, "8:00" },
        { { "00:00", "07:05" }, "7:05" },
        { { "23:59", "23:59", "23:59", "23:59", "23:59", "23:59", "23:59", "23:59" }, "191:52" },
        // A loaded marker line counts as nothing.
        { { "00:00" }, "0:00" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(totalHours(c.lines), QString::fromLatin1(c.total)) << c.lines.join(u' ').toStdString();
}

// Equal times give 00:00, which is a valid line, while an exit before the entry gives no value at
// all. 07:50 to 12:10 borrows an hour: 04:20.
TEST(PayHours, DayLineIsExitMinusEntry)
{
    struct Case {
        QTime entry, exit;
        std::optional<QString> hours;
    };
    const Case cases[] = {
        { t(8, 0), t(16, 45), QStringLiteral("08:45") },
        { t(8, 0), t(8, 0), QStringLiteral("00:00") },
        { t(7, 50), t(12, 10), QStringLiteral("04:20") },
        { t(0, 0), t(23, 59), QStringLiteral("23:59") },
        { t(13, 0), t(9, 0), std::nullopt }, // across midnight: refused
        { t(9, 1), t(9, 0), std::nullopt },
    };
    // Both sides fall back to the same word, so a refusal compares equal to a refusal and a
    // failure prints readable text.
    for (const Case& c : cases)
        EXPECT_EQ(dayHours(c.entry, c.exit).value_or(QStringLiteral("recusado")), c.hours.value_or(QStringLiteral("recusado")))
            << c.entry.toString().toStdString() << "-" << c.exit.toString().toStdString();
}

// A single minute digit counts as tens, so "8:3" is 08:30 and not 08:03. Missing minutes become
// 00, and a dot works as the colon.
TEST(PayHours, TypedTimesAreCompletedOrRefused)
{
    struct Case {
        const char* typed;
        const char* shown; // "" refused
    };
    const Case cases[] = {
        { "08:45", "08:45" },
        { "8:3", "08:30" },
        { "8", "08:00" },
        { "8.15", "08:15" },
        { "08:", "08:00" },
        { "24:00", "" },
        { "12:60", "" },
        { "", "" },
        { "ab:cd", "" },
        { "123:00", "" },
    };
    for (const Case& c : cases) {
        const auto time = typedTime(QString::fromLatin1(c.typed));
        EXPECT_EQ(time ? timeText(*time) : QString(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST(PayHours, HoursTextAndBack)
{
    EXPECT_EQ(hoursText({ 168, 30 }), QStringLiteral("168:30"));
    EXPECT_EQ(hoursText({ 0, 0 }), QStringLiteral("0:00"));
    EXPECT_EQ(hoursText({ 7, 5 }), QStringLiteral("7:05"));
    EXPECT_EQ(hoursOf(QStringLiteral("168:30")), (HoursMinutes { 168, 30 }));
    EXPECT_EQ(hoursOf(QStringLiteral("00:00")), (HoursMinutes { 0, 0 }));
    EXPECT_EQ(hoursOf(QStringLiteral("8:05")), (HoursMinutes { 8, 5 }));
}

TEST(PayHours, WeeklyScheduleTimesWeeks)
{
    WeekSchedule week; // Sunday first
    for (int d = 1; d <= 5; ++d)
        week[d] = t(4, 0);
    // Five days of 4:00 and one of 2:30 make 22:30 a week.
    week[6] = t(2, 30);
    week[0] = t(0, 0); // a stored 00:00 adds nothing
    EXPECT_EQ(weekHours(week), (HoursMinutes { 22, 30 }));

    struct Case {
        double weeks;
        HoursMinutes result;
    };
    // The week is 1350 minutes, multiplied as a whole and split afterwards: 4.5 weeks are 6075
    // minutes, or 101:15, and 0.1 week is 135 minutes, or 2:15.
    const Case cases[] = { { 4.5, { 101, 15 } }, { 5, { 112, 30 } }, { 0, { 0, 0 } }, { 1, { 22, 30 } }, { 4.3, { 96, 45 } },
        { 0.1, { 2, 15 } } };
    for (const Case& c : cases)
        EXPECT_EQ(weeksHours(weekHours(week), c.weeks), c.result) << c.weeks;

    WeekSchedule minutes;
    minutes[1] = t(0, 45);
    minutes[2] = t(0, 45);
    EXPECT_EQ(weekHours(minutes), (HoursMinutes { 1, 30 }));
}

TEST(PayHours, PayOfHoursAtAnHourlyRate)
{
    struct Case {
        const char* rate;
        HoursMinutes hm;
        bool roundedParts;
        const char* pay; // as printed
    };
    // 168:30 at 12,50 is 168.5 x 12.5 = 2106.25. With rounded parts, the pay for the full hours
    // and for the minutes are each rounded to four decimals before they are added.
    const Case cases[] = {
        { "12,50", { 168, 30 }, true, "R$ 2.106,25" },
        { "10,00", { 8, 5 }, true, "R$ 80,83" }, // 80,0000 + 0,8333
        { "10,00", { 112, 30 }, false, "R$ 1.125,00" },
        { "10,00", { 101, 15 }, false, "R$ 1.012,50" },
        { "0,0001", { 0, 30 }, true, "R$ 0,00" }, // 0,00005 rounds to even: 0,0000
        { "0,0003", { 0, 30 }, true, "R$ 0,00" },
        { "7,77", { 0, 0 }, true, "R$ 0,00" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            hoursPay(*Money::parse(QString::fromLatin1(c.rate)), c.hm, c.roundedParts).format(QStringLiteral("R$ #,##0.00")),
            QString::fromUtf8(c.pay))
            << c.rate << " " << c.hm.hours << ":" << c.hm.minutes;
    // Rounded parts and one rounding differ in the fourth decimal only.
    const Money rate = *Money::parse(QStringLiteral("0,0001"));
    // raw() counts ten-thousandths, so this rate is 1 and an hour and a half is exactly 1.5.
    // Halves go to the even neighbour, which is why the two ways differ.
    EXPECT_EQ(hoursPay(rate, { 1, 30 }, true).raw(), 1); // 1 + round(0,5) = 1 + 0
    EXPECT_EQ(hoursPay(rate, { 1, 30 }, false).raw(), 2); // round(1,5) = 2
}

TEST(PayHours, FixedHoursFollowTheWeekdays)
{
    WeekSchedule week;
    week[1] = t(8, 0); // Monday
    week[3] = t(4, 30); // Wednesday
    // July 2024 has 31 days and starts on a Monday.
    const QList<FixedLine> lines = fixedHourLines(2024, 7, week, {}, true);
    QStringList days, hours;
    for (const FixedLine& l : lines) {
        days << l.day;
        hours << l.hours;
    }
    // Five Mondays of 8:00 and five Wednesdays of 4:30 give 40:00 + 22:30 = 62:30.
    EXPECT_EQ(days, QStringList({ "01", "03", "08", "10", "15", "17", "22", "24", "29", "31" }));
    EXPECT_EQ(totalHours(hours), QStringLiteral("62:30"));

    // Holidays are left out only when asked.
    const QStringList holidays { QStringLiteral("  /  "), QStringLiteral("15/07"), QStringLiteral("15/07") };
    // 15/07/2024 is a Monday. Listed twice it still removes one line, and the blank date removes
    // none: 10 becomes 9.
    EXPECT_EQ(fixedHourLines(2024, 7, week, holidays, true).size(), 9);
    EXPECT_EQ(fixedHourLines(2024, 7, week, holidays, false).size(), 10);

    // February of a leap year is walked to the 29th; no schedule, no line.
    WeekSchedule thursday;
    // A day set to 00:00 still produces lines, unlike a day left unset: the Thursdays 1, 8, 15, 22
    // and 29.
    thursday[4] = t(0, 0);
    const QList<FixedLine> feb = fixedHourLines(2024, 2, thursday, {}, false);
    ASSERT_EQ(feb.size(), 5);
    EXPECT_EQ(feb.last(), (FixedLine { QStringLiteral("29"), QStringLiteral("00:00") }));
    EXPECT_TRUE(fixedHourLines(2024, 2, WeekSchedule {}, {}, false).isEmpty());
    // December 25th on a Wednesday (2024).
    EXPECT_EQ(fixedHourLines(2024, 12, week, { QStringLiteral("25/12") }, true).size(),
        fixedHourLines(2024, 12, week, { QStringLiteral("25/12") }, false).size() - 1);
}

TEST(PayHours, CreditDebitValuesReadWithoutTheLocale)
{
    struct Case {
        const char* typed;
        const char* stored; // "" refused
        const char* shown;
    };
    const Case cases[] = {
        { "1234,5", "1234.5", "1.234,50" },
        { "1.234,75", "1234.75", "1.234,75" },
        { "0,01", "0.01", "0,01" },
        { "12", "12", "12,00" },
        { "0,00", "", "" },
        { ",", "", "" },
        { "", "", "" },
        { "1,2,3", "", "" },
        { "abc", "", "" },
        { "1234567890,12", "1234567890.12", "1.234.567.890,12" },
    };
    for (const Case& c : cases) {
        const auto value = creditDebitValue(QString::fromLatin1(c.typed));
        if (!*c.stored) {
            EXPECT_FALSE(value) << c.typed;
            continue;
        }
        ASSERT_TRUE(value) << c.typed;
        // The stored text has a decimal point, which QByteArray reads in the C locale on any
        // machine. Scaled by 10000 it matches raw(): 1234.5 is 12345000.
        EXPECT_EQ(value->raw(), qint64(std::llround(QByteArray(c.stored).toDouble() * 10000))) << c.typed;
        EXPECT_EQ(valueText(*value), QString::fromLatin1(c.shown)) << c.typed;
    }
    EXPECT_TRUE(isDebit(QStringLiteral("D")));
    EXPECT_FALSE(isDebit(QStringLiteral("C")));
    EXPECT_FALSE(isDebit(QStringLiteral(" ")));
    EXPECT_FALSE(isDebit(QString()));
}

} // namespace

} // namespace payhours_test
