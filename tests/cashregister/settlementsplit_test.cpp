/*
 * Exercises the arithmetic of a settlement's split in memory, without a database. A split starts
 * with the debt and the register's day, takes the received amount with the first tick, and is then
 * filled by cash, cheques or a card until the allocated sum reaches the total. A step that is
 * accepted returns std::nullopt, and a refused one returns the message with its detail, which the
 * tests compare together with the amounts left afterwards.
 */
#include "cashregister/settlementsplit.h"
#include "core/messages.h"

#include "cashnames.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace settlementsplit_test {

using namespace qv::test::cashdesk;

namespace {

// Counts as the register's day. It is also the default due date of `cheque`, so a cheque due on
// the day itself is accepted, while the day before is refused.
const QDate kDay(2026, 12, 10);

SupplySplit::Cheque cheque(const QString& value, const QString& due = QStringLiteral("10/12/2026"))
{
    return { due, QStringLiteral("341"), QStringLiteral("0123"), QStringLiteral("000777"), value };
}

// A split of the debt with the cheque box ticked over the received amount.
SettlementSplit chequesOf(double owed, const QString& received)
{
    // EXPECT is used because the function returns a split, and a fatal assertion could not return
    // one.
    SettlementSplit s;
    s.start(reais(owed), kDay);
    EXPECT_EQ(s.tick(Means::Cheque, received), std::nullopt);
    return s;
}

TEST(SettlementSplit, TheReceivedAmountGivesChangeOrSettlesPartOfTheDebt)
{
    // The total is the smaller of the received amount and the debt, and what exceeds the debt is
    // change. `1.000,5` is read as 1000.50, so the change is 1000.50 - 150 = 850.50. A refused
    // amount leaves the total at the whole debt of 150 and the change at 0.
    const struct {
        const char* received;
        double total, change;
        const char* refusal; // detail of "Dado INCORRETO !"
    } cases[] = {
        { "200", 150, 50, nullptr }, // change; the whole debt settled
        { "150", 150, 0, nullptr },
        { "100", 100, 0, nullptr }, // a partial settlement of what was handed over
        { "1.000,5", 150, 850.5, nullptr },
        { "", 150, 0, "Valor!" },
        { ",", 150, 0, "Valor!" },
        { "0", 150, 0, "Valor!" }, // nothing settles nothing
        { "0,00", 150, 0, "Valor!" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.received);
        SettlementSplit s;
        s.start(reais(150), kDay);
        const Outcome refused = s.takeReceived(QString::fromUtf8(c.received));
        if (c.refusal) {
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->text, MENSAGENS(12));
            EXPECT_EQ(refused->detail, QString::fromUtf8(c.refusal));
            EXPECT_EQ(refused->field, Field::Received);
        } else {
            EXPECT_EQ(refused, std::nullopt);
        }
        EXPECT_EQ(s.total(), reais(c.total));
        // Nothing is allocated yet, so what remains equals the total.
        EXPECT_EQ(s.remaining(), reais(c.total));
        EXPECT_EQ(s.change(), reais(c.change));
        // The debt itself stays at 150 even when the member hands over 100; the partial payment is
        // seen in the total alone.
        EXPECT_EQ(s.owed(), reais(150));
    }
    // The first tick takes the amount again, with the same outcome.
    SettlementSplit s;
    s.start(reais(150), kDay);
    ASSERT_EQ(s.takeReceived(QStringLiteral("100")), std::nullopt);
    // The same amount arrives first as `100` and then as `100,00`. The second reading must replace
    // the first and not add to it, or the confirmation of 100 would not complete the split.
    ASSERT_EQ(s.tick(Means::Cash, QStringLiteral("100,00")), std::nullopt);
    EXPECT_EQ(s.confirmCash(QStringLiteral("100")), std::nullopt);
    EXPECT_TRUE(s.complete());
    EXPECT_EQ(s.total(), reais(100));
}

TEST(SettlementSplit, CheckedChequesFillTheListUntilTheTotalIsReached)
{
    SettlementSplit s = chequesOf(150, QStringLiteral("150"));
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.addCheque(cheque(QStringLiteral("50"), QStringLiteral("%1/12/2026").arg(10 + i))), std::nullopt);
        EXPECT_EQ(s.cheques().size(), i);
        EXPECT_EQ(s.part(Means::Cheque), reais(50 * i));
        // Complete must become true with the third cheque, at 3 x 50 = 150, and not earlier.
        EXPECT_EQ(s.complete(), i == 3);
        // The panel stays open for the next cheque until the sum reaches the total.
        EXPECT_EQ(s.openMeans() == Means::Cheque, i < 3);
    }
    // Index 1 is the second cheque entered, due on 12 December, so the list keeps the order of
    // entry.
    EXPECT_EQ(s.cheques()[1].dueDate, QDate(2026, 12, 12));
    EXPECT_EQ(s.cheques()[1].bank, QStringLiteral("341"));
    EXPECT_EQ(s.cheques()[1].value, reais(50));

    // Each refusal names its field with the settlement's mark, and keeps the list as it was.
    s = chequesOf(150, QStringLiteral("150"));
    // This cheque of 40 leaves 110 to receive, which makes 110,01 in the table below too much by
    // one centavo. It also gives the refusals a list that they could damage.
    ASSERT_EQ(s.addCheque(cheque(QStringLiteral("40"))), std::nullopt);
    const struct {
        SupplySplit::Cheque cheque;
        const char* detail;
        // True for refusals that concern the value, where the field is to be set back to the
        // remaining amount. For the other fields the typed value is left alone.
        bool reset;
    } refusals[] = {
        { { QStringLiteral("  /  /    "), QStringLiteral("341"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("10") },
            "Data de Vencimento!", false },
        { cheque(QStringLiteral("10"), QStringLiteral("09/12/2026")), "Data de Vencimento inferior a Data do Caixa", false },
        { { QStringLiteral("10/12/2026"), QString(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("10") }, "Banco!",
            false },
        { { QStringLiteral("10/12/2026"), QStringLiteral("1"), QString(), QStringLiteral("1"), QStringLiteral("10") }, "Agência!",
            false },
        { { QStringLiteral("10/12/2026"), QStringLiteral("1"), QStringLiteral("1"), QString(), QStringLiteral("10") },
            "Nº do Cheque!", false },
        { cheque(QStringLiteral("110,01")), "Valor Cheque maior que a Receber!", true },
        // A cheque of nothing, typed or left empty, would count for less than it settles.
        { cheque(QStringLiteral("0")), "Valor Cheque NÃO pode ser Zero!", true },
        { cheque(QString()), "Valor Cheque NÃO pode ser Zero!", true },
    };
    // One split serves for the whole table, because a refusal must leave the list, the allocated
    // sum and the open means as they were.
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.detail);
        const Outcome refused = s.addCheque(r.cheque);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->detail, QString::fromUtf8(r.detail));
        EXPECT_EQ(refused->resetToRemaining, r.reset);
        EXPECT_EQ(s.cheques().size(), 1);
        EXPECT_EQ(s.allocated(), reais(40));
        EXPECT_EQ(s.openMeans(), Means::Cheque);
    }
}

TEST(SettlementSplit, TheThirtyFirstChequeCancelsTheChequePartAndCancelTakesEveryChequeOff)
{
    SettlementSplit s;
    // The amounts are chosen so that the number of cheques is the obstacle: cash 50 and thirty
    // cheques of 10 make 350, and the 50 still open would have room for another 10.
    s.start(reais(400), kDay);
    ASSERT_EQ(s.tick(Means::Cash, QStringLiteral("400")), std::nullopt);
    ASSERT_EQ(s.confirmCash(QStringLiteral("50")), std::nullopt);
    ASSERT_EQ(s.tick(Means::Cheque, QStringLiteral("400")), std::nullopt);
    for (int i = 0; i < kMaxCheques; ++i)
        ASSERT_EQ(s.addCheque(cheque(QStringLiteral("10"))), std::nullopt);
    EXPECT_EQ(s.allocated(), reais(350));
    // Unlike the other refusals of a cheque, this one takes the whole cheque part off, and the
    // thirty cheques already listed go with it.
    const Outcome refused = s.addCheque(cheque(QStringLiteral("10")));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->detail, QStringLiteral("Número MÁXIMO de 30 Cheques!"));
    // Back to what the cash had allocated.
    EXPECT_FALSE(s.ticked(Means::Cheque));
    EXPECT_TRUE(s.cheques().isEmpty());
    EXPECT_EQ(s.part(Means::Cheque), Money());
    EXPECT_EQ(s.allocated(), reais(50));
    EXPECT_EQ(s.remaining(), reais(350));

    // The panel's cancel (an untick of the open means) takes off every listed cheque.
    ASSERT_EQ(s.tick(Means::Cheque, QStringLiteral("400")), std::nullopt);
    ASSERT_EQ(s.addCheque(cheque(QStringLiteral("30"))), std::nullopt);
    ASSERT_EQ(s.addCheque(cheque(QStringLiteral("20"))), std::nullopt);
    // The call goes through a PaymentSplit reference, so it shows that unticking by way of the
    // base type drops the cheques as well. The allocated sum falls from 50 + 30 + 20 = 100 to the
    // cash of 50.
    static_cast<PaymentSplit&>(s).untick(Means::Cheque);
    EXPECT_TRUE(s.cheques().isEmpty());
    EXPECT_EQ(s.allocated(), reais(50));
    EXPECT_FALSE(s.complete());
}

TEST(SettlementSplit, TheCardPartTakesOneToTwentyFourInstalmentsOfTheChosenOperator)
{
    SettlementSplit s;
    s.start(reais(90), kDay);
    ASSERT_EQ(s.tick(Means::Card, QStringLiteral("90")), std::nullopt);
    // The three refused attempts are an empty card number, 25 instalments, and 91 against the 90
    // to receive. The means stays open after each of them, so the next confirmation needs no new
    // tick.
    Outcome refused = s.confirmCard({ QStringLiteral("07"), QString(), QStringLiteral("90"), QStringLiteral("3") });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->detail, QStringLiteral("Nº do Cartão!"));
    refused = s.confirmCard({ QStringLiteral("07"), QStringLiteral("4111"), QStringLiteral("90"), QStringLiteral("25") });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text, MENSAGENS(62));
    refused = s.confirmCard({ QStringLiteral("07"), QStringLiteral("4111"), QStringLiteral("91"), QStringLiteral("3") });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->detail, QStringLiteral("Valor Cartão maior que a Receber!"));
    // The value covers the whole debt, so this one confirmation completes the split. The
    // operator's code and the number of instalments are then kept for the posting.
    ASSERT_EQ(
        s.confirmCard({ QStringLiteral("07"), QStringLiteral("4111"), QStringLiteral("90"), QStringLiteral("3") }), std::nullopt);
    EXPECT_TRUE(s.complete());
    EXPECT_EQ(s.cardCode(), QStringLiteral("07"));
    EXPECT_EQ(s.instalments(), 3);
}

} // namespace

} // namespace settlementsplit_test
