/*
 * Drives the model of the earlier-day reversal with no window and checks the amounts it keeps. A
 * receipt is chosen after INICIALIZAR and tickAll; choosing marks its plan months and fills the
 * panels and r.VALOR_TOTAL. Opening the plan panel takes the plan out of that total, toggling
 * months or setting a difference changes planTotal, and BBRETORNAClick adds the result back.
 * Unticking or ticking a kind likewise moves its amount out of the total or into it.
 */
#include "earlierfixture.h"
#include "reversals/earlierdaymodel.h"

// Its own namespace: the folder's test files are compiled together.
namespace earlierdaymodel_dbtest {

using namespace qv;
using namespace qv::reversals;
using namespace qv::test;
using qv::test::messages;

namespace {

// The newest register is workstation 2's of 11/12/2026, still open.
class EarlierDayModelTest : public EarlierDayDeskTest {
protected:
    void SetUp() override
    {
        EarlierDayDeskTest::SetUp();
        rows().member("ANA");
    }
    // The member's receipt chosen.
    bool choose(int number = kEarlierReceipt)
    {
        const QList<EarlierReceipt> list = FILTRA_RECEBIMENTOS(db(), kEarlierMember, *cashregister::newestRegister(db()));
        model().INICIALIZAR(kBackOfficeDay);
        // The boxes are all ticked before the choice; choosing then clears those the receipt has
        // no amount for, as Medica in the first test.
        model().tickAll();
        messages().clear();
        for (const EarlierReceipt& e : list)
            if (e.number == number)
                return model().choose(e);
        // ADD_FAILURE does not end the test, so false is returned for the caller's ASSERT_TRUE to
        // stop it.
        ADD_FAILURE() << "receipt " << number << " not listed";
        return false;
    }
    QString panel(ReceiptKind k) { return model().panels[int(k)]; }
    QString total() { return model().panels[kTotalPanel]; }
    int marked()
    {
        int n = 0;
        for (const PlanMonth& m : model().months)
            n += m.marked();
        return n;
    }
};

// Enrolment 50,00 and a plan of 600,00 in 12 months of 50,00, paid in one cash row due that day.
TEST_F(EarlierDayModelTest, ThePlanMonthsDifferenceAndBoxesKeepTheTotal)
{
    rows().enrolment(50);
    rows().months(12, 50);
    rows().payment("D", 650);
    ASSERT_TRUE(choose());
    // Choosing marks the whole plan: 12 x 50,00 = 600,00, and 650,00 with the enrolment.
    EXPECT_EQ(marked(), 12);
    EXPECT_EQ(model().planTotal, QStringLiteral("R$ 600,00"));
    EXPECT_EQ(model().r.VALOR_TOTAL, Money::fromReais(650));
    EXPECT_EQ(panel(ReceiptKind::MensalPlano), QStringLiteral("600,00  "));
    EXPECT_TRUE(model().plansButton);
    EXPECT_FALSE(model().enabled[int(ReceiptKind::Medica)]);
    EXPECT_FALSE(model().ticked[int(ReceiptKind::Medica)]);

    // The panel opened: the one payment row is due on the receipt's day, so nothing is marked.
    model().BTNPLANOSClick();
    EXPECT_TRUE(model().planPanel);
    EXPECT_EQ(marked(), 0);
    EXPECT_EQ(model().planTotal, QStringLiteral("R$ 0,00"));
    EXPECT_EQ(model().r.VALOR_TOTAL, Money::fromReais(50));
    // Nine of the 12 months: 9 x 50,00 = 450,00, which is also the limit for the difference tried
    // below.
    for (int i = 0; i < 9; ++i)
        model().toggle(i);
    EXPECT_EQ(model().planTotal, QStringLiteral("R$ 450,00"));
    model().toggle(0);
    EXPECT_EQ(model().planTotal, QStringLiteral("R$ 400,00"));
    model().toggle(0);
    EXPECT_EQ(model().planTotal, QStringLiteral("R$ 450,00"));

    // A difference above the plan is refused.
    messages().clear();
    EXPECT_FALSE(model().setDifference(QStringLiteral("451,00")));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Dado INCORRETO !"));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Valor não pode ser maior que Total Plano"));
    EXPECT_TRUE(model().DIFERENCA_PLANO.isZero());
    // The difference comes off the marked months: 450,00 - 30,00 = 420,00, and closing the panel
    // adds that to the enrolment's 50,00.
    EXPECT_TRUE(model().setDifference(differenceEntered(QStringLiteral("30"))));
    EXPECT_EQ(model().planTotal, QStringLiteral("R$ 420,00"));
    model().BBRETORNAClick();
    EXPECT_FALSE(model().planPanel);
    EXPECT_EQ(model().r.VALOR_TOTAL, Money::fromReais(470));
    EXPECT_EQ(total(), QStringLiteral("470,00  "));
    // The plan starts in January 2027, so the nine marked months end in September.
    EXPECT_TRUE(model().ESTONO_MES(QStringLiteral("09"), QStringLiteral("2027")));
    EXPECT_FALSE(model().ESTONO_MES(QStringLiteral("10"), QStringLiteral("2027")));

    // Opening the panel again first takes the plan's 420,00 out.
    model().BTNPLANOSClick();
    EXPECT_EQ(model().r.VALOR_TOTAL, Money::fromReais(50));
    for (int i = 0; i < 9; ++i)
        model().toggle(i);
    model().BBRETORNAClick();
    // The reopened panel has dropped the difference too: 50,00 + 450,00, not 470,00.
    EXPECT_EQ(model().r.VALOR_TOTAL, Money::fromReais(500));

    model().click(ReceiptKind::MensalPlano, false);
    EXPECT_EQ(model().r.VALOR_TOTAL, Money::fromReais(50));
    EXPECT_EQ(panel(ReceiptKind::MensalPlano), QStringLiteral("0,00  "));
    EXPECT_FALSE(model().plansButton);
    model().click(ReceiptKind::MensalPlano, true);
    // Ticking the box again marks the whole plan, not the nine months chosen before.
    EXPECT_EQ(marked(), 12);
    EXPECT_EQ(model().r.VALOR_TOTAL, Money::fromReais(650));
    EXPECT_EQ(panel(ReceiptKind::MensalPlano), QStringLiteral("600,00  "));

    // The enrolment out and back; a box set to its own state runs nothing.
    model().click(ReceiptKind::Matricula, false);
    EXPECT_EQ(panel(ReceiptKind::Matricula), QStringLiteral("0,00  "));
    EXPECT_EQ(model().r.VALOR_TOTAL, Money::fromReais(600));
    // Taking the enrolment out twice would leave 550,00.
    model().setTicked(ReceiptKind::Matricula, false);
    EXPECT_EQ(model().r.VALOR_TOTAL, Money::fromReais(600));
    model().click(ReceiptKind::Matricula, true);
    EXPECT_EQ(model().r.VALOR_TOTAL, Money::fromReais(650));
    // A box disabled at loading cannot be ticked; Cancela's ticking changes nothing.
    model().click(ReceiptKind::Medica, true);
    EXPECT_FALSE(model().ticked[int(ReceiptKind::Medica)]);
    // Unlike click, tickAll ticks a disabled box as well, and the total stays as it was.
    model().tickAll();
    EXPECT_TRUE(model().ticked[int(ReceiptKind::Medica)]);
    EXPECT_EQ(model().r.VALOR_TOTAL, Money::fromReais(650));
    // Medica is ticked here with no amount behind it; unticking it must not take the total below
    // zero.
    for (int i = 0; i < kReceiptKinds; ++i)
        model().click(ReceiptKind(i), false);
    EXPECT_TRUE(model().r.VALOR_TOTAL.isZero());
    EXPECT_EQ(total(), QStringLiteral("0,00  "));
}

TEST_F(EarlierDayModelTest, FutureDueRowsMarkTheirMonthsAndRetornaWithoutAMonthUnticksThePlan)
{
    rows().months(3, 100);
    // Due on 10/12/2026: before the register's day but after the receipt's 09/12, and the
    // receipt's day is the one that counts.
    rows().payment("C", 100, kBackOfficeDay.addDays(-1));
    rows().payment("C", 100, kBackOfficeDay.addDays(30));
    rows().payment("C", 100, kBackOfficeDay.addDays(60));
    ASSERT_TRUE(choose());
    model().BTNPLANOSClick();
    // Every cheque falls due after the receipt's day.
    EXPECT_EQ(marked(), 3);
    // The first cheque now falls due on the receipt's own day, which is not after it, so the first
    // month loses its mark.
    db().exec(QStringLiteral("UPDATE Formarecebe SET DATA_VENCIMENTO = :D WHERE ID = (SELECT MIN(ID) FROM Formarecebe)"),
        { { QStringLiteral(":D"), kEarlierDay } });
    // Due dates are read when the panel opens, so it is closed and opened again to see the change.
    model().BBRETORNAClick();
    model().BTNPLANOSClick();
    EXPECT_EQ(marked(), 2);
    EXPECT_FALSE(model().months[0].marked());
    EXPECT_EQ(model().planTotal, QStringLiteral("R$ 200,00"));
    model().toggle(1);
    model().toggle(2);
    model().BBRETORNAClick();
    EXPECT_FALSE(model().ticked[int(ReceiptKind::MensalPlano)]);
    EXPECT_TRUE(model().r.VALOR_TOTAL.isZero());
}

TEST_F(EarlierDayModelTest, AGatewayReceiptsMonthsCarryTheLastInstalmentAndAnotherReceiptStartsEmpty)
{
    rows().months(3, 50, "003", QStringLiteral("900"));
    rows().payment("A", 50, kBackOfficeDay.addDays(10), QStringLiteral("900"), 1);
    rows().payment("A", 50, kBackOfficeDay.addDays(40), QStringLiteral("900"), 2);
    // This row has no instalment number: the third month takes 2, the last one known.
    rows().payment("A", 50, kBackOfficeDay.addDays(70), QStringLiteral("900"), QVariant());
    ASSERT_TRUE(choose());
    EXPECT_TRUE(model().gatewayMonths());
    ASSERT_EQ(model().months.size(), 3);
    EXPECT_EQ(model().months[0].PARCELA, 1);
    EXPECT_EQ(model().months[1].PARCELA, 2);
    EXPECT_EQ(model().months[2].PARCELA, 2);

    // A monthly-fee gateway receipt of another number inherits none of those months.
    EarlierReceiptRows other(db(), kEarlierMember, 5);
    // No plan code, so this is a monthly fee and has no plan months to mark.
    other.months(1, 80, nullptr, QStringLiteral("901"));
    other.payment("A", 80, kBackOfficeDay.addDays(10), QStringLiteral("901"), 1);
    // The same model is used again, so this choice has to clear the three months of the first
    // receipt.
    ASSERT_TRUE(choose(5));
    EXPECT_TRUE(model().months.isEmpty());
    EXPECT_FALSE(model().plansButton);
    EXPECT_EQ(model().r.VALOR_TOTAL, Money::fromReais(80));
    EXPECT_FALSE(model().ESTONO_MES(QStringLiteral("01"), QStringLiteral("2027")));
}

// The text is rewritten as the amount it was read as, with two decimals; a lone comma or an empty
// field reads as zero.
TEST(EarlierDayDifference, EnterWritesTheAmountRead)
{
    EXPECT_EQ(differenceEntered(QStringLiteral("1234")), QStringLiteral("1234,00"));
    EXPECT_EQ(differenceEntered(QStringLiteral(",")), QStringLiteral("0,00"));
    EXPECT_EQ(differenceEntered(QString()), QStringLiteral("0,00"));
    EXPECT_EQ(differenceEntered(QStringLiteral("12,5")), QStringLiteral("12,50"));
}

} // namespace

} // namespace earlierdaymodel_dbtest
