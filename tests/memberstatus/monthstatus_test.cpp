/*
 * Checks the rule that gives each month of a year its panel colour and caption, with today held at
 * 15 June 2026 so that the results do not depend on the clock. The tests build a RuleMember and a
 * year row from paidIn, pass both to SITUACAOONLINE with the selected year and a callback asked
 * about single months, and compare the panels that come back. For colours, the panels are folded
 * into a string of twelve letters, January first, so that a whole year can be read at once.
 */
#include "memberstatus/monthstatus.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace monthstatus_test {

using namespace qv;
using namespace qv::memberstatus;

namespace {

const QDate kToday(2026, 6, 15);

// A year row with the months given paid, each on the 10th, for 95,50.
members::YearRow paidIn(std::initializer_list<int> months, int year = 2026)
{
    members::YearRow r;
    r.year = QString::number(year);
    // Months are given as 1 to 12 but stored from index 0, so March lands in months[2].
    for (int m : months)
        r.months[m - 1] = { QDate(year, m, 10).toString(QStringLiteral("dd/MM/yyyy")), Money::fromCents(9550), 1, {}, {}, {} };
    return r;
}

// The colours as one letter a month: N neutral, G paid, Y overdue, R unpaid, B scholarship.
QString colours(const YearPanels& panels)
{
    QString out;
    // The letter is picked by the numeric value of the colour, so the five letters must stay in
    // the order of the enum's values.
    for (const MonthPanel& p : panels)
        out += QStringLiteral("NGYRB").at(int(p.colour));
    return out;
}

// Stands for a member without overdue instalments: paid months stay green.
const auto settled = [](int) { return true; };

TEST(MonthRule, EachCaseOfTheYear)
{
    RuleMember march;
    march.DATA_CADASTRADO = QDate(2026, 3, 2);
    RuleMember open;
    open.DATA_CADASTRADO = QDate(2025, 1, 5);
    open.BOLSISTA = true;
    // A copy of open, so only the end date differs. It lies before kToday, and January to June all
    // turn from B to R, even the months the scholarship had covered.
    RuleMember ended = open;
    ended.VALIDADE_BOLSA = QDate(2026, 5, 31);
    RuleMember inactive;
    inactive.DATA_CADASTRADO = QDate(2024, 1, 5);
    inactive.inactive = true;
    RuleMember active = inactive;
    active.inactive = false;
    RuleMember newHolder;
    newHolder.DATA_CADASTRADO = QDate(2026, 6, 1);
    newHolder.BOLSISTA = true;
    newHolder.VALIDADE_BOLSA = QDate(2026, 12, 31);
    RuleMember newcomer;
    newcomer.DATA_CADASTRADO = QDate(2026, 6, 1);
    // Without a registration date December comes out neutral, paid or not.
    const RuleMember unregistered;

    // Payment wins over the calendar: a paid month is green before registration and in a future
    // year too. Unpaid months are red from registration up to June, so March paid gives NNG, then
    // RRR, then six N.
    const struct {
        const char* what;
        RuleMember member;
        members::YearRow year;
        int selected;
        const char* expected;
    } cases[] = {
        { "registered in March, March paid", march, paidIn({ 3 }), 2026, "NNGRRRNNNNNN" },
        { "every month paid", march, paidIn({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }), 2026, "GGGGGGGGGGGG" },
        { "open-ended scholarship", open, paidIn({}), 2026, "BBBBBBNNNNNN" },
        { "scholarship ended in May", ended, paidIn({}), 2026, "RRRRRRNNNNNN" },
        { "inactive, past year", inactive, paidIn({}, 2025), 2025, "NNNNNNNNNNNN" },
        { "active, past year", active, paidIn({}, 2025), 2025, "RRRRRRRRRRRR" },
        { "future year", march, paidIn({ 3 }, 2027), 2027, "NNGNNNNNNNNN" },
        { "holder registered this month", newHolder, paidIn({}), 2026, "NNNNNBBBBBBB" },
        { "newcomer of this month", newcomer, paidIn({}), 2026, "NNNNNNNNNNNN" },
        { "no registration date, December paid", unregistered, paidIn({ 12 }), 2026, "RRRRRRNNNNNN" },
        { "no registration date, December unpaid, past year", unregistered, paidIn({}, 2025), 2025, "RRRRRRRRRRRN" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(colours(SITUACAOONLINE(c.member, c.year, c.selected, kToday, false, settled)), QString::fromLatin1(c.expected));
    }
}

TEST(MonthRule, CaptionsShowTheAmountOrThePaidDate)
{
    RuleMember m;
    m.DATA_CADASTRADO = QDate(2026, 3, 2);
    const members::YearRow year = paidIn({ 3 });
    const YearPanels byValue = SITUACAOONLINE(m, year, 2026, kToday, false, settled);
    EXPECT_EQ(byValue[2].caption, QStringLiteral("R$ 95,50"));
    EXPECT_EQ(byValue[3].caption, QString()) << "unpaid panels stay empty";
    EXPECT_EQ(SITUACAOONLINE(m, year, 2026, kToday, true, settled)[2].caption, QStringLiteral("10/03/2026"));
    // A paid December keeps its amount when an empty registration date makes it neutral.
    const YearPanels december = SITUACAOONLINE(RuleMember(), paidIn({ 12 }), 2026, kToday, false, settled);
    EXPECT_EQ(december[11], (MonthPanel { MonthColour::Neutral, QStringLiteral("R$ 95,50") }));
}

TEST(MonthRule, AnOverdueGatewayInstalmentTurnsItsPaidMonthYellow)
{
    RuleMember m;
    m.DATA_CADASTRADO = QDate(2026, 1, 2);
    // The callback receives months from 1, so false for 4 alters only the fourth letter; April
    // must also be paid to turn yellow.
    const YearPanels p
        = SITUACAOONLINE(m, paidIn({ 1, 2, 3, 4, 5, 6 }), 2026, kToday, false, [](int month) { return month != 4; });
    EXPECT_EQ(colours(p), QStringLiteral("GGGYGGNNNNNN"));
}

} // namespace

} // namespace monthstatus_test
