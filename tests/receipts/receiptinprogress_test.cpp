/*
 * Checks the money and month bookkeeping of a receipt in progress, directly on the object and with
 * no shared fixture. Ticking a fee month adds its value to the running totals, adjustments then
 * move those totals, and unticking has to take everything back out. A plan instead charges its
 * price up front, and its ticked months are only counted when the grid is checked. Months are
 * addressed by a grid position starting at 1, while the tables behind them are indexed from 0, so
 * position p is read at p - 1.
 */
#include "receipts/receiptinprogress.h"

#include "receiptnames.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace receiptinprogress_test {

using namespace qv::test::receiptdesk;

namespace {

// Leaves the discounts of the charge at their defaults, for tests where only the month's value
// matters.
MonthCharge chargeOf(const char* value)
{
    MonthCharge c;
    c.value = reais(value);
    return c;
}

// The totals compared as one value through the defaulted equality. totalsOf fills them by
// position, so the order of the fields here must match the order of its initialiser; a swap of two
// Money fields would still compile.
struct Totals {
    Money total, fees, memberDiscount, discount, surcharge;
    int months;
    bool operator==(const Totals&) const = default;
};

Totals totalsOf(const ReceiptInProgress& r)
{
    return { r.VALOR_TOTAL_RECEBER, r.VALOR_MENSALIDADE, r.VALOR_DESCONTO_ALUNO, r.DESCONTO_MENSALIDADE, r.ACRESCIMO_MENSALIDADE,
        r.MESES_MARCADOS };
}

} // namespace

TEST(MonthGrid, PositionsAndKeysFollowTheTabs)
{
    // A register opened in 2020: the tabs read 2019 to 2022.
    EXPECT_EQ(tabYear(2020, 0), 2019);
    EXPECT_EQ(tabYear(2020, 3), 2022);
    // Twelve positions per tab, with tabs from 0 and months from 1: 3 * 12 + 11 = 47.
    EXPECT_EQ(gridPosition(3, 11), 47);
    // The key is month, year and grid position run together, 11 + 2022 + 47. The next case shows
    // that month and position are padded to two digits.
    EXPECT_EQ(monthKey(11, tabYear(2020, 3), 47), QStringLiteral("11202247"));
    EXPECT_EQ(monthKey(1, 2019, 1), QStringLiteral("01201901"));
    // tabOf and monthOf must undo gridPosition over the whole grid, including December, where a
    // plain division by 12 would land on the next tab.
    for (int p = 1; p <= kGridMonths; ++p)
        EXPECT_EQ(gridPosition(tabOf(p), monthOf(p)), p);
    EXPECT_EQ(monthCode(9) + tabCode(1), QStringLiteral("SETATUA"));
}

TEST(ReceiptInProgress, TickingAndUntickingFeeMonthsGivesEveryTotalBack)
{
    ReceiptInProgress r;
    r.VALOR_TOTAL_RECEBER = reais("60"); // an enrolment already on the receipt
    // The fee line is opened before the totals are captured, so the comparison at the end covers
    // just what the months added and removed.
    r.chargeFee();
    const Totals before = totalsOf(r);

    struct Case {
        int position;
        const char* value;
        const char* memberDiscount;
    };
    // Positions 13 and 14 are January and February of the register's year, 47 is November on the
    // last tab and 2 is February on the first.
    const Case cases[] = { { 13, "85,50", "9,50" }, { 14, "85,50", "9,50" }, { 47, "100", "0" }, { 2, "103,33", "0" } };
    for (const Case& c : cases) {
        MonthCharge charge;
        charge.value = reais(c.value);
        charge.memberDiscount = reais(c.memberDiscount);
        // Recorded for the month but not taken off again: the totals below add up from the values
        // alone.
        charge.automatic.discountAmount = 4.5;
        ASSERT_TRUE(r.tickFeeMonth(c.position, charge, QStringLiteral("x")));
    }
    EXPECT_EQ(r.MESES_MARCADOS, 4);
    // 60 + 85,50 + 85,50 + 100 + 103,33 = 434,33. The value of a month is already net of its
    // member discount of 9,50.
    EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais("434,33"));
    EXPECT_EQ(r.DESCONTO_PROMOCIONAL_MES.at(46).discountAmount, 4.5); // the fourth year has its own entry

    // A manual discount on one month and a surcharge on another, through the
    // discount panel; a third month's discount leaves fractions of a cent
    // that the totals round away.
    ASSERT_EQ(r.adjustMonth(14, Adjustment::Discount, reais("5"), false), Adjusted::Applied);
    EXPECT_EQ(r.DESCONTO_ACRESCIMO_MES.at(13).discountAmount, 5);
    ASSERT_EQ(r.adjustMonth(47, Adjustment::Surcharge, reais("2,25"), false), Adjusted::Applied);
    EXPECT_EQ(r.DESCONTO_ACRESCIMO_MES.at(46).surchargeAmount, 2.25);
    ASSERT_EQ(r.adjustMonth(2, Adjustment::Discount, reais("10"), true), Adjusted::Applied);
    // Ten percent of 103,33, kept in the month's record with its third decimal.
    EXPECT_EQ(r.DESCONTO_ACRESCIMO_MES.at(1).discountAmount, 10.333);
    // 434,33 - 5 + 2,25 - 10,333 = 421,247, which is 421,25 in cents.
    EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais("421,25"));

    // Unticked in another order than ticked.
    for (int p : { 47, 13, 2, 14 })
        ASSERT_TRUE(r.DESCONTO_FIM(p));
    // Even the month with a fraction of a cent must leave no residue: the total is 60,00 again and
    // no month is counted.
    EXPECT_EQ(totalsOf(r), before);
    // Unticking also empties the month's entry in both discount tables and its panel text, not
    // just the totals.
    for (int p : { 2, 13, 14, 47 }) {
        EXPECT_EQ(r.DESCONTO_PROMOCIONAL_MES.at(p - 1).discountAmount, 0);
        EXPECT_EQ(r.DESCONTO_ACRESCIMO_MES.at(p - 1).discountAmount, 0);
        EXPECT_TRUE(r.grid.at(p - 1).panel.isEmpty());
    }
}

TEST(ReceiptInProgress, PaidMonthsNeitherCountNorCharge)
{
    ReceiptInProgress r;
    r.chargePlan(reais("300"), 3);
    // Position 14 is February of the register's year. Once paid, the month refuses ticking and
    // unticking alike, for a plan and for a fee, and says so by returning false.
    r.markPaid(14, QStringLiteral("10/02/2020"));
    EXPECT_FALSE(r.tickPlanMonth(14));
    EXPECT_FALSE(r.untickPlanMonth(14));
    EXPECT_FALSE(r.tickFeeMonth(14, chargeOf("10"), QString()));
    EXPECT_FALSE(r.DESCONTO_FIM(14));
    EXPECT_EQ(r.MESES_MARCADOS, 0);
    // The 300 comes from chargePlan itself; the refused calls above changed nothing.
    EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais("300"));
    // A month cannot be counted twice.
    EXPECT_TRUE(r.tickPlanMonth(15));
    EXPECT_FALSE(r.tickPlanMonth(15));
    EXPECT_EQ(r.MESES_MARCADOS, 1);
}

TEST(ReceiptInProgress, APlanConfirmsOnlyWithItsMonths)
{
    ReceiptInProgress r;
    r.chargePlan(reais("300"), 3);
    // January of next year, March of this year, December of the year after next.
    for (int p : { 25, 15 })
        r.tickPlanMonth(p);
    // Two months ticked for a plan of three. The months need not be consecutive or in the same
    // year, but their number must match exactly: the third makes it Ok and a fourth breaks it
    // again.
    EXPECT_EQ(r.checkPlanGrid(), ReceiptInProgress::GridCheck::WrongMonthCount);
    r.tickPlanMonth(48);
    EXPECT_EQ(r.checkPlanGrid(), ReceiptInProgress::GridCheck::Ok);
    r.tickPlanMonth(16);
    EXPECT_EQ(r.checkPlanGrid(), ReceiptInProgress::GridCheck::WrongMonthCount);

    // Takes back the price and the ticks together, including the one on the last position.
    r.unchargePlan();
    EXPECT_TRUE(r.VALOR_TOTAL_RECEBER.isZero());
    EXPECT_EQ(r.MESES_MARCADOS, 0);
    EXPECT_EQ(r.OPCOES_MARCADAS, 0);
    EXPECT_FALSE(r.grid.at(47).ticked);
}

TEST(ReceiptInProgress, AFeeLineNeedsAMonth)
{
    ReceiptInProgress r;
    r.chargeFee();
    EXPECT_EQ(r.checkFeeGrid(), ReceiptInProgress::GridCheck::NoMonth);
    r.tickFeeMonth(20, chargeOf("10"), QString());
    EXPECT_EQ(r.checkFeeGrid(), ReceiptInProgress::GridCheck::Ok);
}

TEST(ReceiptInProgress, InicializarClearsTheReceiptButKeepsTheDesk)
{
    ReceiptInProgress r;
    r.CODIGO_RECEPCIONISTA = QStringLiteral("03");
    r.TITULO_RECIBO = QStringLiteral("RECIBO");
    r.CHEQUES[0].value = reais("10");
    r.QUANTIDADE_CHEQUES = 1;
    r.MATRICULA_ATUAL = QStringLiteral("0000000123");
    r.VALOR_TOTAL_RECEBER = reais("128,25");
    r.VALOR_PLANO = reais("128,25");
    r.PAGANTES = { QStringLiteral("0000000123"), QStringLiteral("0000000124") };
    r.VALOR_PAGANTE = { reais("128,25"), reais("1") };
    r.ID_GALAX = QStringLiteral("1202001011200");
    r.VERIFICA_AGENDADO = false;
    r.OPCOES_MARCADAS = 2;
    // A paid month is the harder case to reset, since its cell has to become enabled again as well
    // as unticked.
    r.markPaid(1, QStringLiteral("x"));
    r.DESCONTO_ACRESCIMO_MES[3].discountAmount = 1;

    const QDate today(2026, 12, 12);
    // The day is passed in, and becomes the default date of the medical booking checked below.
    r.INICIALIZAR(today);
    EXPECT_TRUE(r.MATRICULA_ATUAL.isEmpty());
    EXPECT_TRUE(r.VALOR_TOTAL_RECEBER.isZero());
    EXPECT_TRUE(r.VALOR_PLANO.isZero());
    EXPECT_TRUE(r.VALOR_PAGANTE.isEmpty());
    EXPECT_TRUE(r.PAGANTES.isEmpty());
    EXPECT_TRUE(r.ID_GALAX.isEmpty());
    EXPECT_EQ(r.OPCOES_MARCADAS, 0);
    EXPECT_TRUE(r.grid.at(0).enabled);
    EXPECT_FALSE(r.grid.at(0).ticked);
    EXPECT_TRUE(r.VERIFICA_AGENDADO);
    EXPECT_EQ(r.DATA_AGENDADO_MEDICA, today);
    // Kept: the receptionist, the title, the cheque list and the month tables
    // are reset where they are used.
    EXPECT_EQ(r.CODIGO_RECEPCIONISTA, QStringLiteral("03"));
    EXPECT_EQ(r.TITULO_RECIBO, QStringLiteral("RECIBO"));
    EXPECT_EQ(r.QUANTIDADE_CHEQUES, 1);
    EXPECT_EQ(r.DESCONTO_ACRESCIMO_MES[3].discountAmount, 1);
}

// The registration discount comes off first and the agreement's percentage applies to what is
// left: 150 less 10 % is 135, less 5 % (6,75) is 128,25. The added discount holds a registration
// discount given as an amount and the agreement's share, but not a registration percentage. A
// discount equal to the whole price is refused and the value stays at 150.
TEST(PlanValue, RegistrationThenAgreementDiscount)
{
    struct Case {
        const char* discount;
        bool percent;
        std::optional<double> agreement;
        const char* value;
        const char* added;
        bool refused;
    } cases[] = {
        { "10", true, std::nullopt, "135", "0", false },
        { "20", false, std::nullopt, "130", "20", false },
        { "150", false, std::nullopt, "150", "0", true },
        { "10", true, 5.0, "128,25", "6,75", false },
        { "0", true, 5.0, "142,50", "7,50", false },
    };
    for (const Case& c : cases) {
        const PlanValue v = planValue(reais("150"), QString::fromLatin1(c.discount).toDouble(), c.percent, c.agreement);
        EXPECT_EQ(v.value, reais(c.value)) << c.discount;
        EXPECT_EQ(v.discountAdded, reais(c.added)) << c.discount;
        EXPECT_EQ(v.discountTooLarge, c.refused) << c.discount;
    }
    // Cents are rounded to the even neighbour: 10 % off 12,35 and 12,25.
    EXPECT_EQ(planValue(reais("12,35"), 10, true, std::nullopt).value, reais("11,12"));
    // 12,35 gives 11,115 and goes up to 11,12; 12,25 gives 11,025 and goes down to 11,02. Rounding
    // halves up would give 11,03 for the second.
    EXPECT_EQ(planValue(reais("12,25"), 10, true, std::nullopt).value, reais("11,02"));
}

TEST(ManualAdjustments, NothingIsDividedByAZeroMonthAndNothingLeftIsRefused)
{
    ReceiptInProgress r;
    r.chargeFee();
    ASSERT_TRUE(r.tickFeeMonth(13, chargeOf("0"), QStringLiteral("R$0,00"))); // a month valued at nothing
    ASSERT_TRUE(r.tickFeeMonth(14, chargeOf("95"), QStringLiteral("R$95,00")));
    // The typed figure is passed as Money even when it is a percentage; the flag decides how it is
    // read. On a month worth zero an amount has no percentage to record, so that stays 0, while a
    // typed percentage is recorded with an amount of 0.
    struct Case {
        Adjustment kind;
        const char* typed;
        bool percent;
        Adjusted outcome;
        double percentRecorded;
        double amountRecorded;
    } cases[] = {
        { Adjustment::Discount, "0", false, Adjusted::Applied, 0, 0 },
        { Adjustment::Discount, "5", false, Adjusted::TooLarge, 0, 0 },
        { Adjustment::Discount, "10", true, Adjusted::Applied, 10, 0 },
        { Adjustment::Surcharge, "5", false, Adjusted::Applied, 0, 5 },
    };
    for (const Case& c : cases) {
        // Clears the month's record so that each case reads what its own call wrote. The fee total
        // is not reset and carries over from case to case.
        r.DESCONTO_ACRESCIMO_MES.at(12) = MonthAdjustment();
        EXPECT_EQ(r.adjustMonth(13, c.kind, reais(c.typed), c.percent), c.outcome) << c.typed;
        const MonthAdjustment& m = r.DESCONTO_ACRESCIMO_MES.at(12);
        const bool discount = c.kind == Adjustment::Discount;
        EXPECT_EQ(discount ? m.discountPercent : m.surchargePercent, c.percentRecorded) << c.typed;
        EXPECT_EQ(discount ? m.discountAmount : m.surchargeAmount, c.amountRecorded) << c.typed;
    }
    // The 95 of month 14 plus the surcharge of 5, the one case that moved money.
    EXPECT_EQ(r.VALOR_MENSALIDADE, reais("100"));

    // A plan discount that leaves less than half a cent leaves nothing.
    ReceiptInProgress plan;
    plan.chargePlan(reais("10"), 1);
    // 10 less 99,99 % is 0,001, which rounds to zero. The refusal must leave both the plan's value
    // and the discount total untouched.
    EXPECT_EQ(plan.adjustPlan(Adjustment::Discount, reais("99,99"), true), Adjusted::WouldBeZero);
    EXPECT_EQ(plan.VALOR_PLANO, reais("10"));
    EXPECT_TRUE(plan.DESCONTO_MENSALIDADE.isZero());
    EXPECT_EQ(plan.adjustPlan(Adjustment::Discount, reais("10,01"), false), Adjusted::TooLarge);
    EXPECT_EQ(plan.adjustPlan(Adjustment::Discount, reais("12,5"), true), Adjusted::Applied);
    EXPECT_EQ(plan.VALOR_PLANO, reais("8,75"));
    EXPECT_EQ(plan.VALOR_TOTAL_RECEBER, reais("8,75"));
}

} // namespace receiptinprogress_test
