/*
 * Runs PaymentForms, which splits the amount due on one receipt over the means of payment. A split
 * begins with start(); ticking a means accepts the amount received and opens its panel, and
 * confirmed parts lower the rest until the receipt is complete. handOver() then copies the split
 * into a ReceiptInProgress, where the tests check what the posting would get. A refusal comes back
 * as a filled Outcome and an accepted step as an empty one, so the tests compare against
 * std::nullopt for success. Two free functions that decide what is offered, cardLines and
 * pendingOffered, are tested apart from the split.
 */
#include "receipts/paymentforms.h"
#include "receipts/receiptinprogress.h"

#include "receiptnames.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace paymentforms_test {

using namespace qv::test::receiptdesk;

namespace {

// The expected texts spell this day out as 10/03/2025, and the cheque dates count on from it
// (09/04 and 09/05 are 30 and 60 days later), so a change here must be carried into them.
const QDate kCashDay(2025, 3, 10);

// Keeps an accepted step (nullopt) apart from a refusal with an empty detail, and lets a test
// compare without dereferencing an empty Outcome.
std::optional<QString> detail(const Outcome& o)
{
    return o ? std::optional<QString>(o->detail) : std::nullopt;
}

// gtest builds a new fixture for each test, so no split carries over between tests; a test that
// needs another amount or limit calls start() again.
class Forms : public ::testing::Test {
protected:
    // Due 12,50, with at most 10 allowed as a pending debt. Tests that pass Money() as the last
    // argument set that limit to zero.
    void SetUp() override { forms.start(reais("12,50"), kCashDay, reais("10")); }
    // The amount received accepted and the means opened.
    void open(Means m, const char* received = "12,50") { ASSERT_EQ(forms.tick(m, QString::fromLatin1(received)), std::nullopt); }
    // The arguments are not in the order of ChequeEntry: bank comes last so that it can default,
    // and the agency is fixed.
    Outcome cheque(const char* due, const char* number, const char* value, const char* bank = "341")
    {
        return forms.confirmCheque({ QString::fromLatin1(due), QString::fromLatin1(bank), QStringLiteral("0123"),
            QString::fromLatin1(number), QString::fromLatin1(value) });
    }
    PaymentForms forms;
};

// 20,00 is received for 12,50 due. The split covers only the 12,50, first as 5 in cash and then as
// 7,50 on the card; the other 7,50 is change.
TEST_F(Forms, ChangeThenCashAndCreditCardCloseTheReceiptAndAnUntickGivesBack)
{
    EXPECT_EQ(forms.received(), reais("12,50")); // offered as the total
    ASSERT_EQ(forms.accept(QStringLiteral("20,00")), std::nullopt);
    EXPECT_EQ(forms.change(), reais("7,50"));
    open(Means::Cash, "20,00");
    EXPECT_EQ(forms.remaining(), reais("12,50")); // what the panel proposes
    ASSERT_EQ(forms.confirm(QStringLiteral("5")), std::nullopt);
    EXPECT_EQ(forms.allocated(), reais("5"));
    EXPECT_FALSE(forms.complete());

    // Takes back the 5 booked in cash, so the rest returns from 7,50 to 12,50. The means can then
    // be ticked and booked anew.
    forms.untick(Means::Cash);
    EXPECT_EQ(forms.remaining(), reais("12,50"));
    EXPECT_TRUE(forms.allocated().isZero());
    EXPECT_TRUE(forms.part(Means::Cash).isZero());

    open(Means::Cash, "20,00");
    ASSERT_EQ(forms.confirm(QStringLiteral("5")), std::nullopt);
    open(Means::Card, "20,00");
    ASSERT_EQ(forms.confirmCard(Means::Card,
                  { QStringLiteral("07 - VISA"), QStringLiteral("4111"), QStringLiteral("7,50"), QStringLiteral("3") }),
        std::nullopt);
    // 5 in cash and 7,50 by card make exactly the 12,50 due, so nothing remains.
    EXPECT_TRUE(forms.complete());
    // The code is the part of the operator line before the dash: "07 - VISA" gives "07".
    EXPECT_EQ(forms.cardCode(Means::Card), QStringLiteral("07"));
    EXPECT_EQ(forms.instalments(Means::Card), 3);
    EXPECT_EQ(forms.received(), reais("20"));

    ReceiptInProgress r;
    forms.handOver(r);
    EXPECT_EQ(r.VALOR_RECEBIDO, reais("20"));
    EXPECT_EQ(r.VALOR_DINHEIRO, reais("5"));
    EXPECT_EQ(r.VALOR_CARTAO_CREDITO, reais("7,50"));
    EXPECT_EQ(r.PARCELAS_CARTAO_CREDITO, 3);
    EXPECT_EQ(r.CODIGO_CARTAO_CREDITO, QStringLiteral("07"));
    // No due date was entered for the card; the cash day is handed over as text. The debit date
    // stays empty because no debit part was booked.
    EXPECT_EQ(r.VENCIMENTO_CARTAO_CREDITO, QStringLiteral("10/03/2025"));
    EXPECT_EQ(r.creditCardNumber, QStringLiteral("4111"));
    EXPECT_TRUE(r.VENCIMENTO_CARTAO_DEBITO.isEmpty());
    // The sum of the parts, 5 + 7,50, and not the 20,00 received, which still includes the change.
    EXPECT_EQ(r.SALDO_RECEBIDOS, reais("12,50"));
    // The flags are indexed by the number of the Means value, so the order of that enum matters to
    // whoever reads them.
    EXPECT_TRUE(r.meansTicked[int(Means::Cash)]);
    EXPECT_TRUE(r.meansTicked[int(Means::Card)]);
    EXPECT_FALSE(r.meansTicked[int(Means::Cheque)]);
}

TEST_F(Forms, NothingOpensBeforeTheAmountReceivedIsAcceptedAndItIsFixedOnceAccepted)
{
    // A lone comma holds no amount and gets its own message; 12,49 is an amount, but one cent
    // short of the 12,50 due.
    EXPECT_EQ(detail(forms.accept(QStringLiteral(","))), QStringLiteral("Valor"));
    EXPECT_EQ(detail(forms.accept(QStringLiteral("12,49"))), QStringLiteral("Valor Recebido menor que a Receber!"));
    // A box ticked with too little, or nothing, in the field opens no panel.
    for (const char* typed : { "12,49", "" }) {
        // Calls tick() directly because open() asserts success. Ticking also tries to accept the
        // typed amount, so a refusal must leave the amount unaccepted as well as the box unticked.
        const Outcome o = forms.tick(Means::Cheque, QString::fromLatin1(typed));
        ASSERT_TRUE(o);
        EXPECT_EQ(o->detail, QStringLiteral("Valor Recebido menor que a Receber!"));
        EXPECT_EQ(o->field, Field::Received);
        EXPECT_FALSE(forms.openMeans());
        EXPECT_FALSE(forms.ticked(Means::Cheque));
        EXPECT_FALSE(forms.accepted());
    }
    open(Means::Cash, "20");
    ASSERT_EQ(forms.confirm(QStringLiteral("5")), std::nullopt);
    // Enter again in the amount received changes nothing booked.
    EXPECT_EQ(forms.accept(QStringLiteral("100")), std::nullopt);
    EXPECT_EQ(forms.received(), reais("20"));
    EXPECT_EQ(forms.allocated(), reais("5"));
    // The rest counts from the 12,50 due, less the 5 in cash; neither the 20 received nor the
    // ignored 100 enters into it.
    EXPECT_EQ(forms.remaining(), reais("7,50"));
}

TEST_F(Forms, APendingDebtUpToTheLimit)
{
    // Two ceilings are tried: 10,01 fits the 12,50 due but passes the limit of 10, while 12,51
    // fits the limit of 100 but passes the amount due. Each has its own message.
    const struct {
        const char* limit;
        const char* value;
        const char* refused; // detail, or null when booked
    } cases[] = {
        { "10", "10", nullptr },
        { "10", "10,01", "Valor Pendência maior que o Limite!" },
        { "0", "0", nullptr }, // a limit never set lets only nothing through
        { "0", "0,01", "Valor Pendência maior que o Limite!" },
        { "100", "12,51", "Valor Pendênciaa maior que a Receber!" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.limit) + " / " + c.value);
        // Starts over for each case, since a part booked by the previous one would lower the rest
        // and change the outcome.
        forms.start(reais("12,50"), kCashDay, reais(c.limit));
        open(Means::Pending);
        const Outcome o = forms.confirmPending(QStringLiteral("MENSALIDADE"), QString::fromLatin1(c.value));
        // The expected messages hold accented letters, which take two bytes in UTF-8; fromLatin1
        // would turn each into two characters and the comparison would fail.
        EXPECT_EQ(detail(o), c.refused ? std::optional<QString>(QString::fromUtf8(c.refused)) : std::nullopt);
        if (o) {
            // A refusal books nothing and leaves the panel open, so the cashier can correct the
            // value.
            EXPECT_TRUE(o->resetToRemaining);
            EXPECT_EQ(forms.openMeans(), Means::Pending);
            EXPECT_TRUE(forms.allocated().isZero());
        } else {
            EXPECT_EQ(forms.part(Means::Pending), reais(c.value));
            EXPECT_EQ(forms.description(), QStringLiteral("MENSALIDADE"));
        }
    }
    // Enter in the value field words the amount above the rest its own way.
    forms.start(reais("12,50"), kCashDay, reais("100"));
    open(Means::Pending);
    Outcome typed;
    // The refusal comes back through the second argument, and the return value tells only whether
    // the amount was taken. 13 is above the 12,50 due.
    EXPECT_FALSE(forms.typedPart(QStringLiteral("13"), typed));
    EXPECT_EQ(detail(typed), QStringLiteral("Valor Pendência maior que a Receber!"));
    // The description is asked for first and kept as typed; 30 characters are kept.
    const Outcome noDescription = forms.confirmPending(QStringLiteral("  "), QStringLiteral("1"));
    // Spaces alone count as no description, though the value 1 would fit. The keep flag tells the
    // two cases apart: set for typed spaces, not set for an empty field.
    EXPECT_EQ(detail(noDescription), QStringLiteral("Descrição"));
    EXPECT_TRUE(noDescription->keep);
    EXPECT_FALSE(PaymentForms::pendingDescription(QStringLiteral(""))->keep);
    ASSERT_EQ(forms.confirmPending(QString(40, u'X'), QStringLiteral("12,50")), std::nullopt);
    // The 40 characters are cut, not refused.
    EXPECT_EQ(forms.description().size(), 30);
    forms.untick(Means::Pending);
    // The description belongs to the pending part and goes when that part is given back.
    EXPECT_TRUE(forms.description().isEmpty());
}

TEST_F(Forms, ThreeChequesDueThirtyDaysApartNumberedOnFromTheFirst)
{
    forms.start(reais("300"), kCashDay, Money());
    open(Means::Cheque, "300");
    ASSERT_EQ(cheque("10/03/2025", "000123", "100"), std::nullopt);
    EXPECT_EQ(forms.openMeans(), Means::Cheque); // the panel waits for the next cheque
    // The proposal is built from the cheque just listed: 30 days after 10/03 is 09/04, bank and
    // agency are repeated, 000123 becomes 124 without its leading zeros, and the value is the
    // whole rest, 300 - 100.
    const PaymentForms::ChequeEntry next = forms.nextCheque();
    EXPECT_EQ(next,
        (PaymentForms::ChequeEntry { QStringLiteral("09/04/2025"), QStringLiteral("341"), QStringLiteral("0123"),
            QStringLiteral("124"), QStringLiteral("200,00") }));
    // Books 100 instead of the 200,00 proposed: the proposal is only a default, and the rest stays
    // open for a third cheque.
    ASSERT_EQ(forms.confirmCheque({ next.dueDate, next.bank, next.agency, next.number, QStringLiteral("100") }), std::nullopt);
    ASSERT_EQ(cheque("09/05/2025", "125", "100"), std::nullopt);
    EXPECT_TRUE(forms.complete());
    // The panel closes by itself once the third cheque brings the rest to zero.
    EXPECT_FALSE(forms.openMeans());
    EXPECT_EQ(forms.part(Means::Cheque), reais("300"));
    ASSERT_EQ(forms.cheques().size(), 3);
    // The listed cheque keeps its number as typed, zeros included; only the proposed next number
    // loses them.
    EXPECT_EQ(forms.cheques()[0],
        (ListedCheque { kCashDay, QStringLiteral("341"), QStringLiteral("0123"), QStringLiteral("000123"), reais("100") }));
    EXPECT_EQ(forms.cheques()[1].dueDate, QDate(2025, 4, 9));
    EXPECT_EQ(forms.cheques()[1].number, QStringLiteral("124"));

    ReceiptInProgress r;
    forms.handOver(r);
    EXPECT_EQ(r.QUANTIDADE_CHEQUES, 3);
    EXPECT_EQ(r.VALOR_CHEQUE, reais("300"));
    EXPECT_EQ(r.CHEQUES[2].number, QStringLiteral("125"));
    EXPECT_EQ(r.VALOR_ULTIMO_CHEQUE, reais("100"));
    // The due date handed over is that of the last cheque, not the first.
    EXPECT_EQ(r.VENCIMENTO_CHEQUE, QStringLiteral("09/05/2025"));
}

TEST_F(Forms, AChequeIsRefusedFieldByFieldAndNothingIsListed)
{
    forms.start(reais("300"), kCashDay, Money());
    open(Means::Cheque, "300");
    // Each row has one wrong entry and names the field it is reported on. 31/02 is no real date,
    // 09/03 is the day before the cash day, 300,01 is one cent above the rest, and an empty value
    // is treated as zero.
    const struct {
        const char* due;
        const char* bank;
        const char* number;
        const char* value;
        const char* detail;
        Field field;
    } refused[] = {
        { "31/02/2025", "341", "1", "10", "Data de Vencimento!", Field::DueDate },
        { "09/03/2025", "341", "1", "10", "Data de Vencimento inferior a Data do Caixa", Field::DueDate },
        { "10/03/2025", "", "1", "10", "Banco!", Field::Bank },
        { "10/03/2025", "341", "", "10", "Nº do Cheque!", Field::ChequeNumber },
        { "10/03/2025", "341", "1", "300,01", "Valor Cheque maior que a Receber!", Field::Value },
        { "10/03/2025", "341", "1", "0", "Valor Cheque NÃO pode ser Zero!", Field::Value },
        { "10/03/2025", "341", "1", "", "Valor Cheque NÃO pode ser Zero!", Field::Value },
    };
    // No new start() is needed between rows: a refused cheque lists nothing, so the panel still
    // has the full 300 open for the next one.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.detail);
        const Outcome o = cheque(c.due, c.number, c.value, c.bank);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(o->field, c.field);
        EXPECT_TRUE(forms.cheques().isEmpty());
        EXPECT_TRUE(forms.allocated().isZero());
    }
    // Due on the cash day passes; more than four decimals are kept to four.
    ASSERT_EQ(cheque("10/03/2025", "1", "1,23456"), std::nullopt);
    // The raw value counts ten-thousandths: 1,23456 is rounded to 1,2346, which is 12346.
    EXPECT_EQ(forms.part(Means::Cheque), Money::fromRaw(12346));
}

TEST_F(Forms, TheThirtyFirstChequeAndThePanelsCancelGiveEveryChequeBack)
{
    // The 10 booked in cash is there to show that giving the cheques back leaves other parts
    // alone.
    forms.start(reais("100"), kCashDay, Money());
    open(Means::Cash, "100");
    ASSERT_EQ(forms.confirm(QStringLiteral("10")), std::nullopt);
    open(Means::Cheque, "100");
    // The same cheque number is accepted 30 times; a repeated number is not refused. With the
    // cash, 30 cheques of 1 make 40 allocated.
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(cheque("10/03/2025", "1", "1"), std::nullopt) << i;
    EXPECT_EQ(forms.allocated(), reais("40"));
    // One cheque too many does more than get refused: it unticks the means and gives back the 30
    // already listed, so allocated falls from 40 to 10.
    const Outcome o = cheque("10/03/2025", "1", "1");
    EXPECT_EQ(detail(o), QStringLiteral("Número MÁXIMO de 30 Cheques!"));
    EXPECT_FALSE(forms.ticked(Means::Cheque));
    EXPECT_FALSE(forms.openMeans());
    EXPECT_TRUE(forms.cheques().isEmpty());
    EXPECT_EQ(forms.allocated(), reais("10"));
    EXPECT_EQ(forms.remaining(), reais("90"));

    // Cancelling the panel after some cheques: all of them go back.
    open(Means::Cheque, "100");
    ASSERT_EQ(cheque("10/03/2025", "1", "20"), std::nullopt);
    ASSERT_EQ(cheque("10/03/2025", "2", "30"), std::nullopt);
    forms.untick(Means::Cheque);
    EXPECT_EQ(forms.allocated(), reais("10"));
    EXPECT_EQ(forms.remaining(), reais("90"));
    EXPECT_TRUE(forms.cheques().isEmpty());

    // A new opening starts a new list.
    open(Means::Cheque, "100");
    // 90 is all that is left beside the 10 in cash. A list of one shows that the cheques of the
    // cancelled openings are gone.
    ASSERT_EQ(cheque("10/03/2025", "1", "90"), std::nullopt);
    EXPECT_EQ(forms.cheques().size(), 1);
    EXPECT_TRUE(forms.complete());
}

TEST_F(Forms, TheNextChequeNumberIsOneMoreWhileItFitsItsField)
{
    // Ten digits still fit, so 999999999 goes on to 1000000000. After 9999999999 the number would
    // need eleven, and the proposal is left empty.
    const struct {
        const char* typed;
        const char* next;
    } cases[] = { { "000123", "124" }, { "9", "10" }, { "999999999", "1000000000" }, { "9999999999", "" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        forms.start(reais("300"), kCashDay, Money());
        open(Means::Cheque, "300");
        ASSERT_EQ(cheque("10/03/2025", c.typed, "1"), std::nullopt);
        EXPECT_EQ(forms.nextCheque().number, QString::fromLatin1(c.next));
    }
}

TEST_F(Forms, CardsTakeOneToTwentyFourInstalmentsAndANumber)
{
    // 0 and 25 lie just outside the range, 1 and 24 are its ends, and an empty field is refused
    // like a wrong count.
    const struct {
        const char* count;
        bool taken;
    } cases[] = { { "0", false }, { "25", false }, { "", false }, { "1", true }, { "24", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        forms.start(reais("12,50"), kCashDay, Money());
        open(Means::DebitCard);
        const Outcome o = forms.confirmCard(Means::DebitCard,
            { QStringLiteral("08 - ELO"), QStringLiteral("5500"), QStringLiteral("12,50"), QString::fromLatin1(c.count) });
        EXPECT_EQ(!o, c.taken);
        if (o) {
            // This refusal carries its message in text and leaves detail empty, unlike the others
            // here, so the detail() helper would not show it.
            EXPECT_EQ(o->text, QStringLiteral("Nº de Parcelas INCORRETA (entre 1 a 24)!"));
            EXPECT_TRUE(o->detail.isEmpty());
            EXPECT_FALSE(o->keep);
            EXPECT_TRUE(forms.cardCode(Means::DebitCard).isEmpty());
        } else {
            EXPECT_EQ(forms.cardCode(Means::DebitCard), QStringLiteral("08"));
            EXPECT_EQ(forms.part(Means::DebitCard), reais("12,50"));
        }
    }
    forms.start(reais("12,50"), kCashDay, Money());
    open(Means::Card);
    EXPECT_EQ(detail(forms.confirmCard(
                  Means::Card, { QStringLiteral("07 - VISA"), QString(), QStringLiteral("1"), QStringLiteral("1") })),
        QStringLiteral("Nº do Cartão!"));
    // 13 is above the 12,50 due. Neither this refusal nor the one before closes the panel, which
    // is why the next confirmCard needs no new open().
    EXPECT_EQ(detail(forms.confirmCard(
                  Means::Card, { QStringLiteral("07 - VISA"), QStringLiteral("1"), QStringLiteral("13"), QStringLiteral("1") })),
        QStringLiteral("Valor Cartão maior que a Receber!"));
    // A card part given back forgets its operator and number.
    ASSERT_EQ(forms.confirmCard(
                  Means::Card, { QStringLiteral("07 - VISA"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2") }),
        std::nullopt);
    forms.untick(Means::Card);
    EXPECT_TRUE(forms.cardCode(Means::Card).isEmpty());
    EXPECT_TRUE(forms.cardNumber(Means::Card).isEmpty());
    EXPECT_EQ(forms.remaining(), reais("12,50"));
}

TEST_F(Forms, CancelaLeavesNothingReceivedAndTheNextOpeningStartsAtZero)
{
    open(Means::DebitCard);
    ASSERT_EQ(forms.confirmCard(Means::DebitCard,
                  { QStringLiteral("08 - ELO"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1") }),
        std::nullopt);
    // After Cancela the received amount is zero too, so a hand-over carries no money to the
    // posting.
    forms.abandon();
    ReceiptInProgress r;
    forms.handOver(r);
    EXPECT_TRUE(r.VALOR_RECEBIDO.isZero());
    EXPECT_FALSE(forms.complete());

    forms.start(reais("20"), kCashDay, Money());
    forms.handOver(r);
    // start() already offers the total as received, so 20 is handed over although nothing was
    // accepted yet.
    EXPECT_EQ(r.VALOR_RECEBIDO, reais("20"));
    EXPECT_TRUE(r.VALOR_CARTAO_DEBITO.isZero());
    EXPECT_TRUE(r.CODIGO_CARTAO_DEBITO.isEmpty());
    EXPECT_FALSE(r.meansTicked[int(Means::DebitCard)]);
}

TEST(PaymentOffer, OperatorsAndThePendingDebtAsOffered)
{
    using cashregister::CardOperator;
    // The kind is compared exactly, so the lower-case "c" of 09 is not offered as "C". Operator 99
    // is left out despite its "C"; that is the code the hand-over gives a recurring part.
    const QList<CardOperator> operators { { QStringLiteral("07"), QStringLiteral("VISA"), 30, 2, QStringLiteral("C") },
        { QStringLiteral("08"), QStringLiteral("ELO"), 1, 1, QStringLiteral("D") },
        { QStringLiteral("09"), QStringLiteral("OUTRO"), 1, 1, QStringLiteral("c") },
        { QStringLiteral("99"), QStringLiteral("RECORRENTE"), 30, 0, QStringLiteral("C") } };
    EXPECT_EQ(cardLines(operators, QStringLiteral("C")), QStringList { QStringLiteral("07 - VISA") });
    EXPECT_EQ(cardLines(operators, QStringLiteral("D")), QStringList { QStringLiteral("08 - ELO") });
    EXPECT_TRUE(cardLines(operators.mid(3), QStringLiteral("C")).isEmpty());

    // With printer 1 only "Não" offers the pending debt, and an empty right counts against it;
    // with printer 0 it is offered whether the right is "Sim" or "Não".
    const struct {
        const char* right;
        int printer;
        bool offered;
    } cases[] = { { "Sim", 1, false }, { "", 1, false }, { "Não", 1, true }, { "Sim", 0, true }, { "Não", 0, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.right) + " " + std::to_string(c.printer));
        EXPECT_EQ(pendingOffered(QString::fromUtf8(c.right), c.printer), c.offered);
    }
}

// The dialog hands no whole card number to the posting; a code is kept.
TEST_F(Forms, ACardNumberIsHandedOverMasked)
{
    open(Means::Card);
    ASSERT_EQ(forms.confirmCard(Means::Card,
                  { QStringLiteral("07 - VISA"), QStringLiteral("4111111111111111"), QStringLiteral("10"), QStringLiteral("1") }),
        std::nullopt);
    open(Means::DebitCard);
    ASSERT_EQ(forms.confirmCard(Means::DebitCard,
                  { QStringLiteral("08 - ELO"), QStringLiteral("A1B2C3"), QStringLiteral("2,50"), QStringLiteral("1") }),
        std::nullopt);
    ReceiptInProgress r;
    forms.handOver(r);
    // A 16-digit number keeps only its last four digits, behind twelve asterisks, while the short
    // code with letters passes unchanged.
    EXPECT_EQ(r.creditCardNumber, QStringLiteral("************1111"));
    EXPECT_EQ(r.debitCardNumber, QStringLiteral("A1B2C3"));
}

} // namespace

namespace {

// A booking as the recurring dialog would return it, with the card number already masked. Only the
// value varies between tests.
RecurringBooking recurringOf(const char* value)
{
    RecurringBooking b;
    b.value = reais(value);
    b.firstCharge = kCashDay;
    b.instalments = 3;
    b.cardNumber = QStringLiteral("************1111");
    b.billId = QStringLiteral("120250310140709");
    b.kind = QStringLiteral("Venda");
    b.instalmentKind = QStringLiteral("Parcelada");
    b.request = "{\"Auth\":{}}";
    return b;
}

TEST_F(Forms, RecurringPartIsAllocatedAndAnUntickDropsThePreparedBillWithIt)
{
    ASSERT_EQ(forms.tickRecurring(QStringLiteral("12,50")), std::nullopt);
    EXPECT_TRUE(forms.recurringOpen());
    EXPECT_TRUE(forms.allocated().isZero()); // nothing booked while its dialog is open
    forms.bookRecurring(recurringOf("10"));
    EXPECT_EQ(forms.allocated(), reais("10"));
    EXPECT_EQ(forms.remaining(), reais("2,50"));

    ReceiptInProgress r;
    forms.handOver(r);
    EXPECT_EQ(r.VALOR_RECORRENTE, reais("10"));
    EXPECT_EQ(r.ID_GALAX, QStringLiteral("120250310140709"));
    // The booking holds no operator code; the hand-over supplies 99 itself.
    EXPECT_EQ(r.CODIGO_CARTAO_RECORRENTE, QStringLiteral("99"));
    EXPECT_EQ(r.PARCELAS_RECORRENTE, 3);
    EXPECT_EQ(r.VENCIMENTO_CARTAO_RECORRENTE, QStringLiteral("10/03/2025"));
    EXPECT_EQ(r.NUMERO_CARTAO_RECORRENTE, QStringLiteral("************1111"));
    EXPECT_EQ(r.TIPO_COBRANCA_RECORRENTE, QStringLiteral("Venda"));
    EXPECT_FALSE(r.REQUISICAO_RECORRENTE.isEmpty());

    // Given back: the split as before, and no bill left for the posting to create.
    forms.untickRecurring();
    EXPECT_TRUE(forms.allocated().isZero());
    EXPECT_EQ(forms.remaining(), reais("12,50"));
    // Uses the same r that held the bill a moment ago, so the hand-over has to clear the recurring
    // fields and not merely skip them. A leftover id or request would reach the posting without a
    // part to pay for it.
    forms.handOver(r);
    EXPECT_TRUE(r.VALOR_RECORRENTE.isZero());
    EXPECT_TRUE(r.ID_GALAX.isEmpty());
    EXPECT_TRUE(r.REQUISICAO_RECORRENTE.isEmpty());
    EXPECT_TRUE(r.CODIGO_CARTAO_RECORRENTE.isEmpty());

    // Its dialog's Cancela leaves the split untouched; a booking never takes more than is left.
    ASSERT_EQ(forms.tickRecurring(QStringLiteral("12,50")), std::nullopt);
    forms.cancelRecurring();
    EXPECT_FALSE(forms.recurringOpen());
    EXPECT_EQ(forms.remaining(), reais("12,50"));
    open(Means::Cash);
    ASSERT_EQ(forms.confirm(QStringLiteral("5")), std::nullopt);
    ASSERT_EQ(forms.tickRecurring(QStringLiteral("12,50")), std::nullopt);
    // 100 is asked for with only 7,50 left after the cash, so the part is cut to 7,50 and
    // completes the receipt.
    forms.bookRecurring(recurringOf("100"));
    EXPECT_EQ(forms.recurringPart(), reais("7,50"));
    EXPECT_TRUE(forms.complete());
    // A new split forgets it.
    forms.start(reais("12,50"), kCashDay, reais("10"));
    EXPECT_FALSE(forms.recurring().has_value());
}

} // namespace

} // namespace paymentforms_test
