/*
 * Checks how an amount is split among cash, cheque and card, and what a card payment leaves after
 * its fee. Typed texts are read into Money; card schedules turn a gross amount, an operator and a
 * cash day into instalments. SupplySplit and WithdrawalSplit hold state and share one order of
 * calls: start() sets the amounts, tick() opens a means, a confirm call allocates its part, and
 * untick() gives it back. An Outcome without a value means accepted; one with a value describes
 * the refusal.
 */
#include "cashregister/cardschedule.h"
#include "cashregister/paymentsplit.h"

#include "cashnames.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace paymentsplit_test {

using namespace qv::test::cashdesk;

namespace {

TEST(TypedAmount, ReadsTheCashWindowsTexts)
{
    // Either side of the decimal comma may be left out, but not both. A single full stop is
    // decimal in 12.5 yet groups thousands in 1.234, where three digits follow it. The two tiny
    // amounts are ties: 1.5 and 2.5 units of 1/10000 both go to the even 2.
    const struct {
        const char* typed;
        std::optional<double> amount;
    } cases[] = {
        { "1.234,56", 1234.56 }, { "1500,5", 1500.5 }, { "0", 0.0 }, { "0,00", 0.0 }, { ",5", 0.5 }, { "12,", 12.0 },
        { "", std::nullopt }, { ",", std::nullopt }, { "1,2,3", std::nullopt }, { "0,00015", 0.0002 },
        { "0,00025", 0.0002 }, // to 1/10000, halves to even
        { "12345678901234,99", std::nullopt }, // longer than 13 characters: refused, no digit dropped unseen
        { "12.5", 12.5 }, { "1.234", 1234.0 }, { "1.23.4", std::nullopt }, // the keypad's full stop, thousands
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<Money> read = typedAmount(QString::fromUtf8(c.typed));
        // ASSERT leaves the test on a mismatch, because dereferencing an empty optional below is
        // undefined behaviour.
        ASSERT_EQ(read.has_value(), c.amount.has_value());
        if (c.amount) {
            EXPECT_EQ(*read, reais(*c.amount));
        }
    }
}

// The fee is taken from the whole first: 100 less 2.5 % is 97.50, and a third of that is 32.50.
// Gross is divided separately, so its three parts of 33.3333 add up to 99.9999.
TEST(CardSchedule, TheFeeComesOffAndTheInstalmentsShareTheRest)
{
    const CardOperator visa { QStringLiteral("01"), QStringLiteral("VISA"), 30, 2.5, QStringLiteral("C") };
    const QList<CardInstalment> s = cardSchedule(reais(100), 3, visa, kThursday);
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(cardNet(reais(100), visa), reais(97.5));
    for (const CardInstalment& i : s) {
        EXPECT_EQ(i.gross, Money::fromRaw(333333)); // no remainder moved anywhere
        EXPECT_EQ(i.net, reais(32.5));
    }
    // 30 days after a Thursday is a Saturday: the Monday after, and the chain goes on from there.
    EXPECT_EQ(s[0].due, QDate(2027, 1, 11));
    // Each term counts from the previous due date after its weekend shift: 11 January plus 30 days
    // is 10 February. Counting from the unshifted Saturday would give 8 February.
    EXPECT_EQ(s[1].due, QDate(2027, 2, 10));
    EXPECT_EQ(s[2].due, QDate(2027, 3, 12));
    EXPECT_EQ(s[0].invoiceDate, kThursday);
    EXPECT_EQ(s[1].invoiceDate, QDate(2027, 1, 10));
    EXPECT_EQ(s[2].invoiceDate, QDate(2027, 2, 10));
}

// The cash windows round the net once; a receipt stores it to 1/10000 first,
// so 104,85 at 2,99 % (101,714985) is 101,71 there and 101,72 on a receipt.
TEST(CardSchedule, TheNetIsRoundedAsEachDeskSays)
{
    const CardOperator op { QStringLiteral("08"), QStringLiteral("MASTER"), 30, 2.99, QStringLiteral("C") };
    EXPECT_EQ(cardNet(reais(104.85), op), reais(101.71));
    EXPECT_EQ(cardNet(reais(104.85), op, CardNetRounding::UnitThenCent), reais(101.72));
    // Here the net is 101.72 and each half an exact 50.86. The default rounding below starts from
    // 101.71, whose half, 50.855, keeps its third decimal.
    const QList<CardInstalment> two = cardSchedule(reais(104.85), 2, op, kThursday, CardNetRounding::UnitThenCent);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].net, reais(50.86));
    EXPECT_EQ(two[1].net, reais(50.86));
    EXPECT_EQ(cardSchedule(reais(104.85), 2, op, kThursday)[0].net, Money::fromRaw(508550));
}

TEST(CardSchedule, TermsFeesAndOperatorsAsRegistered)
{
    const CardOperator debit { QStringLiteral("02"), QStringLiteral("ELO"), 1, 15, QStringLiteral("D") };
    // 0,085 is half a cent: to the even cent.
    EXPECT_EQ(cardNet(reais(0.10), debit), reais(0.08));
    // No operator means no fee, and a negative fee counts as none: with -1 the 50 comes back
    // whole, not as 50.50.
    EXPECT_EQ(cardNet(reais(50), std::nullopt), reais(50));
    EXPECT_EQ(cardNet(reais(50), CardOperator { QStringLiteral("03"), QString(), 30, -1, QString() }), reais(50));

    // A day's term from a Friday falls on Saturday: Monday, then Tuesday.
    const QList<CardInstalment> daily = cardSchedule(reais(10), 2, debit, QDate(2026, 12, 11));
    EXPECT_EQ(daily[0].due, QDate(2026, 12, 14));
    // The second term starts from the shifted Monday. Counted from Saturday the 12th it would end
    // on a Sunday and move to the same Monday as the first.
    EXPECT_EQ(daily[1].due, QDate(2026, 12, 15));
    // Terms under 28 days invoice every instalment on the cash day.
    EXPECT_EQ(daily[1].invoiceDate, QDate(2026, 12, 11));

    // An unknown operator: no fee, no term; a Sunday's due date goes to Monday.
    const QList<CardInstalment> unknown = cardSchedule(reais(10), 1, std::nullopt, QDate(2026, 12, 13));
    EXPECT_EQ(unknown[0].net, reais(10));
    EXPECT_EQ(unknown[0].due, QDate(2026, 12, 14));

    // Monthly invoice dates keep to the month's last day.
    const CardOperator monthly { QStringLiteral("04"), QString(), 31, 0, QString() };
    EXPECT_EQ(cardSchedule(reais(10), 2, monthly, QDate(2027, 1, 31))[1].invoiceDate, QDate(2027, 2, 28));

    // The operator's last field picks the word: D gives Débito, and an empty one falls back to
    // Crédito.
    EXPECT_EQ(cardLine(debit), QStringLiteral("02 - ELO - Débito"));
    EXPECT_EQ(cardLine(CardOperator { QStringLiteral("05"), QStringLiteral("AMEX"), 30, 0, QString() }),
        QStringLiteral("05 - AMEX - Crédito"));
}

class Split : public ::testing::Test {
protected:
    void SetUp() override { supply.start(reais(100), kThursday); }
    SupplySplit supply;
    // Keeps accepted apart from refused: an accepted Outcome gives nullopt, while a refusal
    // without detail gives an empty string.
    std::optional<QString> detail(const Outcome& o) { return o ? std::optional<QString>(o->detail) : std::nullopt; }
};

TEST_F(Split, TheWholeTotalInCashCompletesAtOnce)
{
    // Ticking only opens the means; the part counts once it is confirmed, which is why complete()
    // is still false below.
    EXPECT_EQ(supply.tick(Means::Cash, QStringLiteral("100,00")), std::nullopt);
    EXPECT_EQ(supply.openMeans(), Means::Cash);
    EXPECT_FALSE(supply.complete());
    EXPECT_EQ(supply.confirmCash(supply.remaining().toEditText()), std::nullopt);
    EXPECT_TRUE(supply.complete());
    EXPECT_EQ(supply.part(Means::Cash), reais(100));
    EXPECT_TRUE(supply.change().isZero());
}

TEST_F(Split, TheReceivedAmountMustCoverTheTotalAndShowsTheChange)
{
    // A lone comma is no amount, so the detail is just Valor. 99,99 can be read but falls one cent
    // short of the 100 to receive.
    EXPECT_EQ(detail(supply.takeReceived(QStringLiteral(","))), QStringLiteral("Valor"));
    EXPECT_EQ(detail(supply.takeReceived(QStringLiteral("99,99"))), QStringLiteral("Valor SUPRIMENTO menor que a Receber"));
    // A tick with too little received allocates nothing.
    EXPECT_EQ(detail(supply.tick(Means::Cash, QStringLiteral("50"))), QStringLiteral("Valor SUPRIMENTO menor que a Receber"));
    EXPECT_FALSE(supply.ticked(Means::Cash));
    EXPECT_EQ(detail(supply.tick(Means::Cash, QString())), QStringLiteral("Valor SUPRIMENTO menor que a Receber"));
    EXPECT_EQ(supply.takeReceived(QStringLiteral("120")), std::nullopt);
    EXPECT_EQ(supply.change(), reais(20));
    EXPECT_EQ(supply.tick(Means::Cash, QStringLiteral("120,00")), std::nullopt);
}

TEST_F(Split, AGivenBackPartIsOfferedAgainAndNothingLeftRefusesATick)
{
    ASSERT_EQ(supply.tick(Means::Cash, QStringLiteral("100")), std::nullopt);
    ASSERT_EQ(supply.confirmCash(QStringLiteral("30")), std::nullopt);
    ASSERT_EQ(supply.tick(Means::Cheque, QStringLiteral("100")), std::nullopt);
    EXPECT_EQ(supply.remaining(), reais(70)); // the panel proposes it
    ASSERT_EQ(supply.confirmCheque({ QStringLiteral("10/12/2026"), QStringLiteral("001"), QStringLiteral("1234"),
                  QStringLiteral("555"), QStringLiteral("70") }),
        std::nullopt);
    EXPECT_TRUE(supply.complete());
    EXPECT_EQ(detail(supply.tick(Means::Card, QStringLiteral("100"))), QStringLiteral("Não há mais valor a Receber"));
    EXPECT_FALSE(supply.ticked(Means::Card));

    // Only the cash part comes back: 100 less the cheque's 70 leaves 30 open, so the split is no
    // longer complete.
    supply.untick(Means::Cash);
    EXPECT_EQ(supply.remaining(), reais(30));
    EXPECT_EQ(supply.allocated(), reais(70));
    EXPECT_FALSE(supply.complete());
    ASSERT_EQ(supply.tick(Means::Cash, QStringLiteral("100")), std::nullopt);
    EXPECT_EQ(supply.remaining(), reais(30));
    // The panel's own cancel leaves the rest as it was.
    supply.untick(Means::Cash);
    EXPECT_EQ(supply.remaining(), reais(30));
    EXPECT_EQ(supply.part(Means::Cheque), reais(70));
    // A cheque given back forgets its details.
    supply.untick(Means::Cheque);
    EXPECT_TRUE(supply.cheque().bank.isEmpty());
    EXPECT_EQ(supply.remaining(), reais(100));
}

TEST_F(Split, TheChequeIsCheckedFieldByField)
{
    ASSERT_EQ(supply.tick(Means::Cheque, QStringLiteral("100")), std::nullopt);
    EXPECT_EQ(supply.chequeDue(), kThursday);
    // Each row spoils one field of a cheque that would otherwise pass. 31/02 is no date, 09/12 is
    // the day before the cash day, and 100,01 is one cent over the 100 open. The cash day itself,
    // 10/12, is accepted as a due date.
    const struct {
        SupplySplit::Cheque cheque;
        const char* detail;
        Field field;
    } refused[] = {
        { { QStringLiteral("31/02/2026"), "1", "2", "3", "50" }, "Data de Vencimento", Field::DueDate },
        { { QStringLiteral("09/12/2026"), "1", "2", "3", "50" }, "Data de Vencimento inferior a Data do Caixa", Field::DueDate },
        { { QStringLiteral("10/12/2026"), "", "2", "3", "50" }, "Banco", Field::Bank },
        { { QStringLiteral("10/12/2026"), "1", "", "3", "50" }, "Agência", Field::Agency },
        { { QStringLiteral("10/12/2026"), "1", "2", "", "50" }, "Nº do Cheque", Field::ChequeNumber },
        { { QStringLiteral("10/12/2026"), "1", "2", "3", "100,01" }, "Valor Cheque maior que a Receber", Field::Value },
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.detail);
        const Outcome o = supply.confirmCheque(r.cheque);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->detail, QString::fromUtf8(r.detail));
        EXPECT_EQ(o->field, r.field);
        // A refusal leaves the cheque open, which also lets the next row confirm without a new
        // tick.
        EXPECT_EQ(supply.openMeans(), Means::Cheque);
    }
    // Enter in the value field checks the typed part, then confirms it.
    Outcome typed;
    // The part is read twice, here and by the confirm, but comes off the total once: 100 less 50
    // leaves 50.
    ASSERT_EQ(supply.typedPart(QStringLiteral("50,00"), typed), reais(50));
    ASSERT_EQ(supply.confirmCheque({ QStringLiteral("10/12/2026"), "1", "2", "3", QStringLiteral("50,00") }), std::nullopt);
    EXPECT_EQ(supply.remaining(), reais(50));
    EXPECT_EQ(supply.chequeDue(), kThursday);
}

TEST_F(Split, TheCardTakesOneToTwentyFourInstalments)
{
    // The flag cleared is the opposite of the refusal's keep. Counts of 0, 00 and 25 are out of
    // range and cleared, while an empty field is refused with nothing to clear.
    const struct {
        const char* count;
        bool taken;
        bool cleared;
    } cases[] = { { "0", false, true }, { "00", false, true }, { "25", false, true }, { "", false, false }, { "1", true, false },
        { "24", true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Needed for each row: the accepted count of 1 completes the split, and a tick after it
        // would be refused with nothing left.
        supply.start(reais(100), kThursday);
        ASSERT_EQ(supply.tick(Means::Card, QStringLiteral("100")), std::nullopt);
        const Outcome o = supply.confirmCard({ QStringLiteral("07 - VISA - Crédito"), QStringLiteral("4111"),
            QStringLiteral("100"), QString::fromLatin1(c.count) });
        EXPECT_EQ(!o, c.taken);
        if (o) {
            EXPECT_EQ(o->text, QStringLiteral("Nº de Parcelas INCORRETA (entre 1 a 24)!"));
            EXPECT_TRUE(o->detail.isEmpty());
            EXPECT_EQ(o->field, Field::Instalments);
            EXPECT_EQ(!o->keep, c.cleared);
            EXPECT_TRUE(supply.cardCode().isEmpty());
        } else {
            // The code is the start of the chosen line, up to the space before the first dash.
            EXPECT_EQ(supply.cardCode(), QStringLiteral("07"));
            EXPECT_EQ(supply.instalments(), QString::fromLatin1(c.count).toInt());
            EXPECT_TRUE(supply.complete());
        }
    }
    supply.start(reais(100), kThursday);
    ASSERT_EQ(supply.tick(Means::Card, QStringLiteral("100")), std::nullopt);
    EXPECT_EQ(detail(supply.confirmCard({ QStringLiteral("07 - VISA"), QString(), QStringLiteral("10"), QStringLiteral("1") })),
        QStringLiteral("Nº do Cartão"));
}

TEST_F(Split, CancellingTheDialogLeavesTheSplitIncomplete)
{
    ASSERT_EQ(supply.tick(Means::Cash, QStringLiteral("100")), std::nullopt);
    ASSERT_EQ(supply.confirmCash(QStringLiteral("100")), std::nullopt);
    // Cash covered all 100 just before, so the checks below show that abandoning undoes a complete
    // split and clears the received amount.
    supply.abandon();
    EXPECT_FALSE(supply.complete());
    EXPECT_TRUE(supply.received().isZero());
}

TEST(WithdrawalSplit, EachMeansGivesAtMostWhatTheRegisterHolds)
{
    WithdrawalSplit w;
    // The amount to take is 2000; the register holds 1600 in cash, nothing in cheques and 500 on
    // card. A part thus has two limits: what is still to take and what its means holds.
    w.start(reais(2000), reais(1600), reais(0), reais(500));
    EXPECT_EQ(w.availableTotal(), reais(2100));
    ASSERT_EQ(w.tick(Means::Cash), std::nullopt);
    Outcome o = w.confirm(QStringLiteral("1700"));
    ASSERT_TRUE(o); // fits what is left to take, not the drawer
    EXPECT_EQ(o->detail, QStringLiteral("Valor DINHEIRO maior que a Retirar!"));
    EXPECT_TRUE(o->resetToRemaining);
    ASSERT_EQ(w.typedPart(QStringLiteral("1500,5"), o), reais(1500.5));
    ASSERT_EQ(w.confirm(QStringLiteral("1500,5")), std::nullopt);
    EXPECT_EQ(w.available(Means::Cash), reais(99.5));
    EXPECT_EQ(w.availableTotal(), reais(599.5));
    ASSERT_EQ(w.tick(Means::Cheque), std::nullopt);
    // A means that holds nothing can still be ticked; the refusal comes at the confirm, even for
    // an amount of 1.
    EXPECT_EQ(w.confirm(QStringLiteral("1"))->detail, QStringLiteral("Valor CHEQUE maior que a Retirar!"));
    w.untick(Means::Cheque);
    ASSERT_EQ(w.tick(Means::Card), std::nullopt);
    // On refusal typedPart() returns no amount and puts the reason in its second argument. 600 is
    // over both the card's 500 and the 499.50 still to take.
    EXPECT_FALSE(w.typedPart(QStringLiteral("600"), o));
    EXPECT_EQ(o->detail, QStringLiteral("Valor CARTÃO maior que a Retirar!"));
    ASSERT_EQ(w.confirm(QStringLiteral("499,5")), std::nullopt);
    EXPECT_TRUE(w.complete());
    EXPECT_EQ(w.tick(Means::Cheque)->detail, QStringLiteral("Não há mais valor a Retirar!"));
    // Given back, the part returns to its means.
    w.untick(Means::Cash);
    EXPECT_EQ(w.available(Means::Cash), reais(1600));
    // The card's 499.50 stays allocated, so 2000 less that is open again.
    EXPECT_EQ(w.remaining(), reais(1500.5));
}

} // namespace

} // namespace paymentsplit_test
