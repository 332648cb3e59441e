/*
 * Checks how a member's year becomes twelve coloured and captioned month panels, with no database
 * involved. The member helper builds a year by hand, SITUACAOONLINE turns it into panels for a
 * shown year and a display mode, and colours folds the panels into a twelve-letter string that is
 * compared whole. Today's date is passed in as an argument, so the expected strings hold on
 * whatever day the tests run.
 */
#include "members/monthsituation.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace monthsituation_test {

using namespace qv;
using namespace qv::members;

namespace {

// One letter a month: G green, R red, B blue, S silver.
QString colours(const MonthPanels& panels)
{
    QString out;
    for (const MonthPanel& p : panels) {
        switch (p.colour) {
        // F is what a panel shows before anything is worked out for it, as in a default
        // MonthPanels.
        case MonthColour::ButtonFace:
            out += u'F';
            break;
        case MonthColour::Green:
            out += u'G';
            break;
        case MonthColour::Red:
            out += u'R';
            break;
        case MonthColour::Blue:
            out += u'B';
            break;
        case MonthColour::Silver:
            out += u'S';
            break;
        }
    }
    return out;
}

MemberYear member(
    QDate cadastrado, QDate inclusao, bool bolsista = false, QDate validade = {}, std::initializer_list<int> paid = {})
{
    MemberYear m;
    m.dataCadastrado = cadastrado;
    m.dataInclusao = inclusao;
    m.bolsista = bolsista;
    m.validadeBolsa = validade;
    for (int month : paid) {
        // Months count from 1 in the list and from 0 in the row: month 4 fills months[3] with the
        // label 10/04/2024 and R$ 85,50.
        m.row.months[month - 1].label = QStringLiteral("10/%1/2024").arg(month, 2, 10, QLatin1Char('0'));
        m.row.months[month - 1].value = Money::fromCents(8550);
    }
    return m;
}

// Day zero of OLE dates. The cases below expect it to act like a missing date, both as a
// scholarship's end and as a registration date.
const QDate kZero(1899, 12, 30);

TEST(MonthSituation, ClassificationOfTheTwelveMonths)
{
    const QDate june(2024, 6, 10);
    // Each string reads January to December. Joined on 15 March with today 10 June, January and
    // February are S, March to June R, and July onwards S again. A scholarship that ended on 31
    // March turns even January to March red, so its end isn't weighed month by month. Without a
    // registration date December stays S, paid or not.
    const struct {
        const char* name;
        MemberYear m;
        int shownYear;
        QDate today;
        const char* expected;
    } cases[] = {
        { "joined this March, nothing paid", member({ 2024, 3, 15 }, { 2024, 3, 15 }), 2024, june, "SSRRRRSSSSSS" },
        { "paid months are green whatever else", member({ 2024, 3, 15 }, { 2024, 3, 15 }, false, {}, { 1, 4, 8 }), 2024, june,
            "GSRGRRSGSSSS" },
        { "included after joining", member({ 2020, 1, 1 }, { 2024, 4, 1 }), 2024, june, "SSSRRRSSSSSS" },
        { "a past year follows today's month", member({ 2020, 1, 1 }, { 2020, 1, 1 }), 2023, june, "RRRRRRSSSSSS" },
        { "scholarship without an end", member({ 2020, 1, 10 }, { 2020, 1, 10 }, true), 2024, june, "BBBBBBSSSSSS" },
        { "scholarship ended before the month shown", member({ 2020, 1, 10 }, { 2020, 1, 10 }, true, { 2024, 3, 31 }), 2024, june,
            "RRRRRRSSSSSS" },
        { "scholarship stored with the zero date", member({ 2020, 1, 10 }, { 2020, 1, 10 }, true, kZero), 2024, june,
            "BBBBBBSSSSSS" },
        { "an end date without the scholarship", member({ 2020, 1, 10 }, { 2020, 1, 10 }, false, { 2024, 12, 31 }), 2024, june,
            "RRRRRRSSSSSS" },
        { "joining after the month shown", member({ 2024, 3, 15 }, { 2024, 3, 15 }), 2024, QDate(2024, 2, 10), "SSSSSSSSSSSS" },
        { "scholarship from joining on", member({ 2024, 3, 15 }, { 2024, 3, 15 }, true), 2024, QDate(2024, 2, 10),
            "SSBBBBBBBBBB" },
        { "scholarship, a year before joining", member({ 2024, 3, 15 }, { 2024, 3, 15 }, true), 2023, june, "SSSSSSSSSSSS" },
        { "no registration date: December silver", member({}, { 2020, 1, 1 }), 2024, QDate(2024, 12, 10), "RRRRRRRRRRRS" },
        { "no registration date, December paid", member(kZero, { 2020, 1, 1 }, false, {}, { 12 }), 2024, QDate(2024, 12, 10),
            "RRRRRRRRRRRS" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(colours(SITUACAOONLINE(c.m, c.shownYear, c.today, MonthDisplay::Valor)), QString::fromLatin1(c.expected))
            << c.name;
}

TEST(MonthSituation, CaptionsOfPaidMonths)
{
    MemberYear m = member({ 2020, 1, 1 }, { 2020, 1, 1 }, false, {}, { 1, 2, 3 });
    // Index 1 is February. The label makes the month paid, not the amount, so it stays green and
    // shows R$ 0,00 instead of an empty caption.
    m.row.months[1].value = Money::fromCents(0); // a courtesy month
    m.row.months[2].value = Money::fromCents(123450);
    const MonthPanels byValue = SITUACAOONLINE(m, 2024, QDate(2024, 6, 10), MonthDisplay::Valor);
    EXPECT_EQ(byValue[0].caption, QStringLiteral("R$ 85,50"));
    EXPECT_EQ(byValue[1].caption, QStringLiteral("R$ 0,00"));
    EXPECT_EQ(byValue[1].colour, MonthColour::Green);
    EXPECT_EQ(byValue[2].caption, QStringLiteral("R$ 1.234,50"));
    EXPECT_EQ(byValue[3].caption, QString()) << "unpaid";
    // In Data mode the caption is the paid month's label, here the one the helper wrote for
    // January.
    const MonthPanels byDate = SITUACAOONLINE(m, 2024, QDate(2024, 6, 10), MonthDisplay::Data);
    EXPECT_EQ(byDate[0].caption, QStringLiteral("10/01/2024"));
    EXPECT_EQ(byDate[3].caption, QString());
    // A year without a row.
    EXPECT_EQ(colours(MonthPanels {}), QStringLiteral("FFFFFFFFFFFF"));
}

} // namespace

} // namespace monthsituation_test
