#include "receipts/daygrid.h"
#include "receipts/itemlists.h"
#include "receipts/receiptinprogress.h"

#include "receiptnames.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace daygrid_test {

using namespace qv::test::receiptdesk;

namespace {

// Hours 08:00 to 10:00; the evaluator of 09:00 is missing on Tuesdays.
QList<TimetableRow> timetable()
{
    return { { QStringLiteral("08:00"), { "ANA", "ANA", "ANA", "ANA", "ANA", "ANA" } },
        { QStringLiteral("09:00"), { "BIA", "   ", "BIA", "BIA", "BIA", "" } },
        { QStringLiteral("10:00"), { "CAIO", "CAIO", "CAIO", "CAIO", "CAIO", "CAIO" } } };
}

const QDate kMonday(2020, 3, 9);

} // namespace

TEST(DayGrid, EachWeekdayShowsItsEvaluatorsAndTheBookingsOfTheDay)
{
    struct Case {
        QDate day;
        QList<Booking> bookings;
        const char* weekday;
        QStringList cells;
    } cases[] = {
        { kMonday, {}, "Segunda", { "ANA", "BIA", "CAIO" } },
        // A blank evaluator offers no hour that day.
        { kMonday.addDays(1), {}, "Terça", { "ANA", "", "CAIO" } },
        { kMonday.addDays(5), {}, "Sábado", { "ANA", "", "CAIO" } },
        // Two bookings of one hour: the later shows; an hour not in the timetable shows nowhere.
        { kMonday.addDays(2), { { "08:00", "0000000001" }, { "08:00", "0000000002" }, { "11:00", "0000000003" } }, "Quarta",
            { " MT 0000000002", "BIA", "CAIO" } },
    };
    for (const Case& c : cases) {
        const DayGrid g = VERIFICA_DIA(c.day, timetable(), c.bookings);
        EXPECT_EQ(g.weekday, QString::fromUtf8(c.weekday));
        EXPECT_EQ(g.hours, (QStringList { "08:00", "09:00", "10:00" }));
        EXPECT_EQ(g.cells, c.cells) << c.weekday;
        EXPECT_EQ(g.cell(0, 0), QStringLiteral("Hora"));
        EXPECT_EQ(g.cell(1, 0), QString::fromUtf8(c.weekday));
    }
}

TEST(DayGrid, ASundayHasNoEvaluatorsAndMarksOnlyTheHoursShownBefore)
{
    const DayGrid fresh = VERIFICA_DIA(kMonday.addDays(6), timetable(), { { "08:00", "0000000001" } });
    EXPECT_EQ(fresh.weekday, QStringLiteral("Domingo"));
    EXPECT_EQ(fresh.cells, (QStringList { "", "", "" }));
    EXPECT_EQ(fresh.hours, (QStringList { "", "", "" }));

    const DayGrid monday = VERIFICA_DIA(kMonday, timetable(), {});
    const DayGrid sunday = VERIFICA_DIA(kMonday.addDays(6), timetable(), { { "09:00", "0000000001" } }, monday);
    EXPECT_EQ(sunday.hours, monday.hours);
    EXPECT_EQ(sunday.cells, (QStringList { "", " MT 0000000001", "" }));
}

TEST(DayGrid, OnlyAFreeHourWithAnEvaluatorCanBeChosen)
{
    DayGrid g = VERIFICA_DIA(kMonday.addDays(1), timetable(), { { "10:00", "0000000009" } });
    struct Case {
        int column, row, marked;
        bool rebuild, choose;
    } cases[] = {
        { 1, 1, 0, false, true }, // a free hour
        { 1, 2, 0, false, false }, // no evaluator on Tuesday
        { 1, 3, 0, false, false }, // booked
        { 0, 1, 0, false, false }, // the hour column
        { 1, 0, 0, false, false }, // the header
        { 0, 2, 1, true, false }, // another row's hour: the old mark goes, the hour stays
        { 1, 3, 1, false, false }, // a booked row keeps the old mark
    };
    g.cells[0] = kChosenHour; // as after a first choice of 08:00
    for (const Case& c : cases) {
        DayGrid shown = c.marked ? g : VERIFICA_DIA(kMonday.addDays(1), timetable(), { { "10:00", "0000000009" } });
        const HourClick click = chooseHour(shown, c.column, c.row, c.marked);
        EXPECT_EQ(click.rebuild, c.rebuild) << c.column << "," << c.row;
        EXPECT_EQ(click.choose, c.choose) << c.column << "," << c.row;
    }
    EXPECT_FALSE(chooseHour(g, 1, 1, 1).choose) << "the hour already chosen";
}

TEST(ItemLists, DiscountsAndSurchargesToTheCent)
{
    struct Case {
        const char* value;
        double typed;
        bool percent;
        const char* expected; // nullptr: refused
    } cases[] = {
        { "25", 10, true, "22,50" },
        { "10,01", 12.5, true, "8,76" }, // 8,75875
        { "50", 100, true, "0" },
        { "50", 100.01, true, nullptr }, // would leave a negative amount
        { "50", -1, true, nullptr },
        { "50", 49.99, false, "0,01" },
        { "50", 50, false, nullptr }, // an amount must stay below the value
        { "50", -5, false, nullptr },
    };
    for (const Case& c : cases) {
        const std::optional<Money> got = CALCULA_DESCONTO(reais(c.value), c.typed, c.percent);
        if (!c.expected) {
            EXPECT_FALSE(got) << c.value << " " << c.typed;
            continue;
        }
        ASSERT_TRUE(got) << c.value << " " << c.typed;
        EXPECT_EQ(*got, reais(c.expected)) << c.value << " " << c.typed;
    }
    // A discount then a surcharge on what the month costs so far.
    const Applied off = *CALCULA_DESCONTO_Armario(reais("50"), 10, true);
    EXPECT_EQ(off.value, reais("45"));
    EXPECT_EQ(off.amount, reais("5"));
    const Applied up = CALCULA_Acrescimo_Armario(off.value, 10, true);
    EXPECT_EQ(up.value, reais("49,50"));
    EXPECT_EQ(up.amount, reais("4,50"));
    EXPECT_EQ(CALCULA_Acrescimo_Armario(reais("50"), 7.5, false).value, reais("57,50"));
    EXPECT_EQ(CALCULA_Acrescimo_Armario(reais("50"), 0, true).amount, Money());
}

TEST(ItemLists, LockerMonthsRunFromTheRentToTwentyFourAhead)
{
    const QDate today(2020, 3, 10);
    const auto months = lockerMonths(QDate(2019, 12, 20), today);
    ASSERT_EQ(months.size(), 3 + 1 + 24);
    EXPECT_EQ(months.first(), (QPair<int, int> { 2019, 12 }));
    EXPECT_EQ(months.at(3), (QPair<int, int> { 2020, 3 }));
    EXPECT_EQ(months.last(), (QPair<int, int> { 2022, 3 }));
    // A rent that starts later: 24 months from its start.
    const auto ahead = lockerMonths(QDate(2020, 6, 1), today);
    ASSERT_EQ(ahead.size(), 24);
    EXPECT_EQ(ahead.first(), (QPair<int, int> { 2020, 6 }));
    EXPECT_TRUE(lockerMonths(QDate(), today).isEmpty());
}

TEST(ReceiptItems, AnItemUntickedGivesBackExactlyWhatItAdds)
{
    ReceiptInProgress r;
    r.VALOR_TOTAL_RECEBER = reais("100");
    r.chargeItem(ItemMatricula, reais("33,33"));
    r.VALOR_TOTAL_RECEBER += r.VALOR_MATRICULA;
    // 15 % of 33,33 is 4,9995: the panels take a rounded cent off both.
    ASSERT_EQ(discountItem(r.VALOR_MATRICULA, r.DESCONTO_MATRICULA, r.VALOR_TOTAL_RECEBER, reais("15"), true), Adjusted::Applied);
    r.unchargeItem(ItemMatricula);
    EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais("100"));
    EXPECT_EQ(r.OPCOES_MARCADAS, 0);
}

TEST(ReceiptItems, ALockReplacesTheMonthByItsFee)
{
    EXPECT_EQ(lockFee(reais("120"), true, 15, reais("30")), reais("18"));
    EXPECT_EQ(lockFee(reais("120"), false, 15, reais("30")), reais("30"));
    EXPECT_EQ(lockFee(reais("0,50"), true, 5, Money()), reais("0,02")); // 0,025: half to the even cent

    ReceiptInProgress r;
    r.VALOR_PLANO = reais("120");
    r.VALOR_TOTAL_RECEBER = reais("150");
    r.MESES_PLANO = 3;
    r.chargeLock(false, reais("18"));
    EXPECT_EQ(r.VALOR_PLANO, reais("18"));
    EXPECT_EQ(r.DESCONTO_MENSALIDADE, reais("102"));
    EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais("48"));
    EXPECT_EQ(r.MESES_PLANO, 1);
    EXPECT_EQ(r.TAG_TRANCAMENTO, 1);
}

} // namespace daygrid_test
