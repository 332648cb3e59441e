/*
 * Pins down the arithmetic of fee discounts, fines, pro-rata, tax and commission on fixed inputs.
 * The tests start from the settings of academy(), change their own copy where a rule needs it, and
 * compare what the fee functions return with amounts worked out by hand. Those amounts are texts
 * with a decimal comma that reais turns into Money, so a difference of one cent fails. The current
 * day is passed in as a value, which keeps the results independent of the machine's clock. Where a
 * test walks a table, the failing row is named in the message or the trace.
 */
#include "receipts/feerules.h"

#include "receiptnames.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace feerules_test {

using namespace qv::test::receiptdesk;

namespace {

// July 2019: Saturday the 6th, Sunday the 7th, Wednesday the 10th; Monday
// the 1st after Sunday 30 June. June 2019 has 30 days; 30 June 2018 was a
// Saturday.
FeeSettings academy()
{
    // What is not assigned here keeps the defaults of FeeSettings. A fresh object is returned on
    // each call, so a test can alter its copy without affecting the next one.
    FeeSettings s;
    s.onTimePercent = 10;
    s.finePercent = 2;
    s.memberDiscountIsPercent = true;
    s.proRata = true;
    return s;
}

} // namespace

TEST(FeeRules, OneMonthAsTheDeskValuesIt)
{
    // How a case departs from academy(); Plain changes nothing. NoAdjustments takes away the
    // on-time discount and the fine, so that pro-rata, member discount and rounding show on their
    // own.
    enum Rule { Plain, SaturdayRest, SixthHoliday, MemberAmount, NoAdjustments };
    struct Case {
        const char* what;
        Rule rule;
        QDate today;
        int month; // yyyymm valued
        int dueDay;
        const char* base;
        double memberDiscount;
        std::optional<double> agreement;
        QDate registered;
        const char* value;
        const char* memberDiscountAdded;
        double discountPercent, surchargePercent;
    };
    // Must differ from today in the cases that use it: pro-rata is on in academy() and applies
    // when the registration falls on the day of payment.
    const QDate long_ago(2010, 1, 1);
    // Discounts come off one after the other, each on what the last one left: 150 less 10 % is
    // 135, less 5 % is 128,25, less 10 % is 115,425, whose half cent goes to the even 115,42.
    // Pro-rata leaves 66,67 of 100, that is 20 days of 30. Rest days inside the month valued keep
    // the on-time discount (90), while a due date carried over the month's end only loses its fine
    // (100).
    const Case cases[] = {
        { "next year: on time", Plain, { 2019, 7, 20 }, 202001, 10, "100", 0, {}, long_ago, "90", "0", 10, 0 },
        { "two months back: fine", Plain, { 2019, 7, 8 }, 201905, 6, "100", 0, {}, long_ago, "102", "0", 0, 2 },
        { "due today: on time", Plain, { 2019, 7, 10 }, 201907, 10, "100", 0, {}, long_ago, "90", "0", 10, 0 },
        { "a Wednesday due day, paid the 11th", Plain, { 2019, 7, 11 }, 201907, 10, "100", 0, {}, long_ago, "102", "0", 0, 2 },
        { "grace over a Saturday rest day", SaturdayRest, { 2019, 7, 8 }, 201907, 6, "100", 0, {}, long_ago, "90", "0", 10, 0 },
        { "a working Saturday: no grace", Plain, { 2019, 7, 8 }, 201907, 6, "100", 0, {}, long_ago, "102", "0", 0, 2 },
        { "grace over a holiday", SixthHoliday, { 2019, 7, 8 }, 201907, 6, "100", 0, {}, long_ago, "90", "0", 10, 0 },
        { "grace ends at a working day", SaturdayRest, { 2019, 7, 9 }, 201907, 6, "100", 0, {}, long_ago, "102", "0", 0, 2 },
        { "fine waived: Monday 1st after a Sunday due date", Plain, { 2019, 7, 1 }, 201906, 30, "100", 0, {}, long_ago, "100",
            "0", 0, 2 },
        { "no waiver on Tuesday the 2nd", Plain, { 2019, 7, 2 }, 201906, 30, "100", 0, {}, long_ago, "102", "0", 0, 2 },
        { "no waiver for the same month a year earlier", SaturdayRest, { 2019, 7, 1 }, 201806, 30, "100", 0, {}, long_ago, "102",
            "0", 0, 2 },
        { "pro-rata: registered today, due day 10", NoAdjustments, { 2019, 6, 20 }, 201906, 10, "100", 0, {}, { 2019, 6, 20 },
            "66,67", "0", 0, 0 },
        { "no pro-rata before the due day", NoAdjustments, { 2019, 6, 20 }, 201906, 25, "100", 0, {}, { 2019, 6, 20 }, "100", "0",
            0, 0 },
        { "no pro-rata registered yesterday", NoAdjustments, { 2019, 6, 20 }, 201906, 10, "100", 0, {}, { 2019, 6, 19 }, "100",
            "0", 0, 0 },
        { "no pro-rata of a later month", NoAdjustments, { 2019, 6, 20 }, 201907, 10, "100", 0, {}, { 2019, 6, 20 }, "100", "0",
            0, 0 },
        { "half cent to even: 11,115", NoAdjustments, { 2019, 7, 1 }, 202001, 10, "12,35", 10, {}, long_ago, "11,12", "1,24", 0,
            0 },
        { "half cent to even: 11,025", NoAdjustments, { 2019, 7, 1 }, 202001, 10, "12,25", 10, {}, long_ago, "11,02", "1,22", 0,
            0 },
        { "member, agreement and on-time discounts", Plain, { 2019, 7, 1 }, 201908, 10, "150", 10, 5.0, long_ago, "115,42",
            "21,75", 10, 0 },
        { "member discount as an amount", MemberAmount, { 2019, 7, 1 }, 201908, 10, "100", 15, {}, long_ago, "76,50", "15", 10,
            0 },
        { "an amount not below the month is not applied", MemberAmount, { 2019, 7, 1 }, 201908, 10, "100", 120, {}, long_ago,
            "90", "0", 10, 0 },
    };
    for (const Case& c : cases) {
        FeeSettings s = academy();
        s.saturdayIsRestDay = c.rule == SaturdayRest;
        // The list is a run of five-character day/month entries with no separator: 25/12, 06/07
        // and 01/01. The middle one makes Saturday the 6th a holiday, and Sunday the 7th is a rest
        // day anyway, so Monday the 8th is still on time.
        if (c.rule == SixthHoliday)
            s.holidays = QStringLiteral("25/1206/0701/01");
        s.memberDiscountIsPercent = c.rule != MemberAmount;
        if (c.rule == NoAdjustments)
            s.onTimePercent = s.finePercent = 0;
        FeeMonthInput in;
        in.base = reais(c.base);
        in.memberDiscount = c.memberDiscount;
        in.agreementPercent = c.agreement;
        in.today = c.today;
        in.registered = c.registered;
        in.dueDay = c.dueDay;
        in.month = c.month;
        const FeeMonthValue v = DESCONTO_INI(s, in);
        EXPECT_EQ(v.charge.value, reais(c.value)) << c.what << ": " << v.charge.value.format().toStdString();
        // The agreement's share is counted in here too: 15 for the member and 6,75 for the
        // agreement make the 21,75 of the case with both.
        EXPECT_EQ(v.charge.memberDiscount, reais(c.memberDiscountAdded)) << c.what;
        EXPECT_EQ(v.charge.base, reais(c.base)) << c.what;
        EXPECT_EQ(v.charge.automatic.discountPercent, c.discountPercent) << c.what;
        EXPECT_EQ(v.charge.automatic.surchargePercent, c.surchargePercent) << c.what;
        EXPECT_EQ(v.charge.automatic.month, c.month) << c.what;
        // The 120 marks the one case whose amount exceeds its month. A new case with another
        // oversized amount needs this condition widened.
        EXPECT_EQ(v.memberDiscountTooLarge, c.memberDiscount == 120) << c.what;
    }
}

TEST(FeeRules, TheAutomaticRecordKeepsTheAmountsTaken)
{
    FeeMonthInput in;
    in.base = reais("150");
    in.memberDiscount = 10;
    in.agreementPercent = 5.0;
    in.today = QDate(2019, 7, 1);
    in.month = 201908;
    in.dueDay = 10;
    const MonthCharge early = DESCONTO_INI(academy(), in).charge;
    // The record holds the difference between the rounded values. Ten percent of 128,25 would be
    // 12,825, which would not add back to the month.
    EXPECT_EQ(Money::fromDouble(early.automatic.discountAmount), reais("12,83")); // 128,25 - 115,42
    EXPECT_EQ(early.automatic.surchargeAmount, 0);

    // A waived fine records its percentage and no amount.
    in.month = 201906;
    // The 30th is a Sunday and today is Monday the 1st, which meets the waiver. Base and member
    // discount carry over from the first valuation.
    in.dueDay = 30;
    in.agreementPercent.reset();
    const MonthCharge waived = DESCONTO_INI(academy(), in).charge;
    EXPECT_EQ(waived.automatic.surchargePercent, 2);
    EXPECT_EQ(waived.automatic.surchargeAmount, 0);
    EXPECT_EQ(waived.automatic.discountAmount, 0);

    // A zero base with a zero amount discount is refused too.
    FeeSettings amounts = academy();
    amounts.memberDiscountIsPercent = false;
    // An amount is applied only when it is below the month, and 0 is not below 0.
    in.base = Money();
    in.memberDiscount = 0;
    EXPECT_TRUE(DESCONTO_INI(amounts, in).memberDiscountTooLarge);
}

TEST(FeeRules, RestDaysAndHolidays)
{
    // Only the month and year of this date matter; the day tested is the first argument.
    const QDate july(2019, 7, 1);
    EXPECT_TRUE(DOMINGO_SABADO(7, july, false));
    EXPECT_FALSE(DOMINGO_SABADO(6, july, false));
    EXPECT_TRUE(DOMINGO_SABADO(6, july, true));
    // A day past the month's end is its last day: 31 June is Sunday the 30th.
    EXPECT_TRUE(DOMINGO_SABADO(31, QDate(2019, 6, 1), false));
    EXPECT_FALSE(Acha_Feriado(6, 7, QString()));
    EXPECT_TRUE(Acha_Feriado(6, 7, QStringLiteral("01/0106/07")));
    // Day and month are not interchangeable: 7 June must not match the entry for 6 July.
    EXPECT_FALSE(Acha_Feriado(7, 6, QStringLiteral("01/0106/07")));
    EXPECT_FALSE(Acha_Feriado(6, 7, QStringLiteral("01/0106/0"))); // an entry cut short
}

TEST(FeeRules, ActivitiesIssAndCommission)
{
    FeeSettings s = academy();
    // The fee type's discount on 150,00 of activities: an amount, a percentage.
    ActivitiesValue a = CALCULA_ATIVIDADES(s, reais("150"), 10);
    EXPECT_EQ(a.value, reais("140"));
    // The amount as a share of the activities: 10 of 150.
    EXPECT_NEAR(a.percent, 6.6667, 0.0001);
    s.activityDiscountIsPercent = true;
    a = CALCULA_ATIVIDADES(s, reais("150"), 10);
    EXPECT_EQ(a.value, reais("135"));
    // A discount that is already a percentage is not reported back here, only taken off the value.
    EXPECT_EQ(a.percent, 0);
    // No activities priced: nothing to take a share of.
    s.activityDiscountIsPercent = false;
    // A zero value must neither be divided by nor fall to minus 10.
    a = CALCULA_ATIVIDADES(s, Money(), 10);
    EXPECT_TRUE(a.value.isZero());
    EXPECT_EQ(a.percent, 0);
    EXPECT_EQ(CALCULA_ATIVIDADES(s, reais("150"), std::nullopt).value, reais("150"));

    s.issPercent = 5;
    // Mode 1 gives the tax itself, kept to four decimals; mode 2 gives the value less the tax,
    // 117,2775, rounded to the cent.
    EXPECT_EQ(DESCONTO_ISS(s, reais("123,45"), 1), reais("6,1725"));
    EXPECT_EQ(DESCONTO_ISS(s, reais("123,45"), 2), reais("117,28"));
    s.commissionIsPercent = true;
    EXPECT_EQ(Comissao(s, reais("150"), 10), reais("15"));
    // 1,16655 is kept to four decimals, not cut to cents.
    EXPECT_EQ(Comissao(s, reais("33,33"), 3.5), reais("1,1666"));
    s.commissionIsPercent = false;
    // As an amount the commission does not depend on the value it is earned on.
    EXPECT_EQ(Comissao(s, reais("150"), 10), reais("10"));
}

TEST(FeeRules, AnActivitysShareOfAPaidMonth)
{
    MonthAdjustment automatic, manual;
    automatic.discountPercent = 10;
    manual.surchargePercent = 5;
    // Passed twice below, so that registration and payment fall on one day and pro-rata can apply.
    const QDate today(2019, 6, 20);
    // 80,00 less 10 % is 72,00; plus 5 % is 75,60.
    ActivityShare a = DESCONTO_ACRESIMO_POR_ATIVIDADE_EXTRA(academy(), reais("80"), automatic, manual, today, today, 10, 201907);
    EXPECT_EQ(a.value, reais("75,60"));
    EXPECT_EQ(a.discount, reais("8"));
    // The surcharge is taken on the discounted 72,00; on the full 80,00 it would be 4,00.
    EXPECT_EQ(a.surcharge, reais("3,60"));
    // The pro-rata goes by the month of the row, not the month last ticked.
    a = DESCONTO_ACRESIMO_POR_ATIVIDADE_EXTRA(academy(), reais("80"), automatic, manual, today, today, 10, 201906);
    // June's due day, the 10th, has passed by the 20th, so 20/30 of 75,60 remains. July is a later
    // month and was left whole.
    EXPECT_EQ(a.value, reais("50,40"));
}

TEST(FeeRules, AnActivitysValueOnItsRow)
{
    struct Case {
        const char* what;
        bool dynamic;
        bool memberPercent;
        // Without a plan this is a percentage. In the dynamic plan cases it multiplies the
        // activities before they are compared with the plan.
        double discount;
        const char* plan;
        const char* planReceived;
        const char* activities;
        double memberDiscount;
        // A member amount is spread over this many activities: 16 over two takes 8 off the row.
        int feeTypeActivities;
        std::optional<double> agreement;
        const char* value;
    };
    // A fixed fee with a plan turns the member's amount into a share of the activities: 15 of 150
    // is 10 %, so 80 becomes 72. In the dynamic cases 3 times 100 is 300. A plan of 270 is 30
    // short, 10 % of 300, which gives 72. A plan of 330 is 30 over, and that is measured against
    // the plan: 30/330 of 80 is 7,27, which gives 87,27. With activities at zero there is no share
    // to work out and the row keeps its 80.
    const Case cases[] = {
        { "fixed fee, member percentage", false, true, 0, "0", "0", "0", 10, 1, {}, "72" },
        { "fixed fee, member percentage and agreement", false, true, 0, "0", "0", "0", 10, 1, 5.0, "68,40" },
        { "fixed fee, member amount over two activities", false, false, 0, "0", "0", "0", 16, 2, {}, "72" },
        { "fixed fee, plan: the member's amount off the activities", false, false, 3, "270", "270", "150", 15, 1, {}, "72" },
        { "fixed fee, plan, activities at zero", false, false, 3, "270", "270", "0", 15, 1, {}, "80" },
        { "dynamic, no plan", true, true, 10, "0", "0", "150", 0, 1, {}, "72" },
        { "dynamic, plan below the activities", true, true, 3, "270", "270", "100", 0, 1, {}, "72" },
        { "dynamic, plan above the activities", true, true, 3, "330", "330", "100", 0, 1, {}, "87,27" },
        { "dynamic, plan, nothing priced", true, true, 3, "270", "0", "0", 0, 1, {}, "80" },
    };
    for (const Case& c : cases) {
        FeeSettings s = academy();
        s.dynamicFees = c.dynamic;
        s.memberDiscountIsPercent = c.memberPercent;
        ActivityDiscountInput in;
        in.value = reais("80");
        in.discount = c.discount;
        in.planValue = reais(c.plan);
        in.planReceived = reais(c.planReceived);
        in.activitiesValue = reais(c.activities);
        in.memberDiscount = c.memberDiscount;
        in.feeTypeActivities = c.feeTypeActivities;
        in.agreementPercent = c.agreement;
        EXPECT_EQ(CALCULA_DESCONTO_ATIVIDADE(s, in), reais(c.value))
            << c.what << ": " << CALCULA_DESCONTO_ATIVIDADE(s, in).format().toStdString();
    }
}

// A dependant's registration discount: a percentage, or an amount turned
// into the percentage it is of the value.
TEST(FeeRules, TheDependantsDiscountAsAPercentageOrAnAmount)
{
    // Rounding tells the two forms apart: 7,5 % off 95 leaves 87,875, rounded to 87,88, while an
    // amount of 7,50 leaves 87,50. A discount equal to or above the value stops at zero, and a
    // zero value stays zero in both forms.
    const struct {
        bool percent;
        const char* value;
        double discount;
        const char* expected;
    } cases[] = {
        { true, "100", 10, "90" },
        { false, "100", 10, "90" },
        { true, "95", 7.5, "87,88" },
        { false, "95", 7.5, "87,5" },
        { false, "95", 0, "95" },
        { true, "0", 10, "0" },
        { false, "0", 10, "0" },
        { false, "95", 95, "0" },
        { false, "95", 120, "0" },
        { false, "33,33", 3.33, "30" },
        { true, "150", 0, "150" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + std::to_string(c.discount) + (c.percent ? " %" : " R$"));
        FeeSettings s = academy();
        s.memberDiscountIsPercent = c.percent;
        EXPECT_EQ(DESCONTO_DEPENDENTE(s, reais(c.value), c.discount), reais(c.expected));
    }
}

// Each month is valued as itself: on Monday 02/03/2020 the February due day
// (Saturday the 29th) waives February's fine only, January is late.
TEST(FeeRules, TheWaiverLooksAtTheMonthValued)
{
    FeeSettings s = academy();
    // Without this the 29th would be a working day, and February would be fined like January.
    s.saturdayIsRestDay = true;
    const QDate monday(2020, 3, 2);
    const PunctualMonth january = DescontoAcrescimoPromocionalConvenio(s, reais("100"), std::nullopt, monday, 29, 202001);
    const PunctualMonth february = DescontoAcrescimoPromocionalConvenio(s, reais("100"), std::nullopt, monday, 29, 202002);
    const PunctualMonth march = DescontoAcrescimoPromocionalConvenio(s, reais("100"), 5.0, monday, 29, 202003);
    EXPECT_EQ(january.value, reais("102"));
    EXPECT_EQ(february.value, reais("100"));
    EXPECT_EQ(march.listValue, reais("95"));
    EXPECT_EQ(march.agreementDiscount, reais("5"));
    // The on-time 10 % is taken on the 95 left by the agreement, so 9,50 comes off and not 10.
    EXPECT_EQ(march.value, reais("85,5"));
}

} // namespace feerules_test
