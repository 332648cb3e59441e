/*
 * Posts cash supplies and withdrawals to an open till and compares the rows of the cash tables
 * with worked amounts, dates and document numbers. The helpers build a split of the amount among
 * the means of payment, the posting call writes it in one go, and the tests read the result back
 * through SQL and currentRegister. The till was opened on Thursday with 100,00 in cash while the
 * clock stands at Friday, so the dates show which day a row takes. The later tests make a database
 * write or the voucher fail and expect the tables to be exactly as before.
 */
#include "cashfixture.h"

#include "cashregister/cashmovement.h"
#include "platform/printer/fiscalprinter.h"
#include "platform/printer/virtualfiscalprinter.h"

#include <QTemporaryDir>
#include <optional>

// Its own namespace: the folder's test files are compiled together.
namespace cashmovement_dbtest {

using namespace qv::test::cashdesk;

namespace {

// Starts from Ana's open till, whose opening took document number 1, so the first posting of a
// test gets number 2 when no fiscal printer is in use.
class CashMovements : public qv::test::OpenDeskTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function. The wrapper stops
        // this one too, so that no movement is prepared for a till that didn't open.
        ASSERT_NO_FATAL_FAILURE(OpenDeskTest::SetUp());
        movement.operatorText = QStringLiteral("01 - ANA");
        movement.description = QStringLiteral("TROCO");
    }
    // Cash 10, a cheque of 20 due in a week and 100 by card in 3 instalments.
    SupplySplit threeWays()
    {
        // The checks in this helper are EXPECT and not ASSERT, because ASSERT returns without a
        // value and can't stand in a function that returns a split.
        SupplySplit s;
        s.start(reais(130), kThursday);
        // A means is ticked first and then confirmed with its own part. nullopt from either step
        // stands for no complaint. The text passed to tick stays at the full 130 for all three
        // means.
        EXPECT_EQ(s.tick(Means::Cash, QStringLiteral("130")), std::nullopt);
        EXPECT_EQ(s.confirmCash(QStringLiteral("10")), std::nullopt);
        EXPECT_EQ(s.tick(Means::Cheque, QStringLiteral("130")), std::nullopt);
        // Bank, branch and cheque number are texts with leading zeros, which the first test
        // expects to find unchanged in the row.
        EXPECT_EQ(s.confirmCheque({ QStringLiteral("17/12/2026"), QStringLiteral("341"), QStringLiteral("0123"),
                      QStringLiteral("000777"), QStringLiteral("20") }),
            std::nullopt);
        EXPECT_EQ(s.tick(Means::Card, QStringLiteral("130")), std::nullopt);
        EXPECT_EQ(s.confirmCard({ QStringLiteral("07 - VISA - Crédito"), QStringLiteral("4111111111111111"),
                      QStringLiteral("100"), QStringLiteral("3") }),
            std::nullopt);
        // The split is complete because 10 + 20 + 100 makes up the 130 given to start.
        EXPECT_TRUE(s.complete());
        return s;
    }
    // Takes the total out as a cash and a card part, which must add up to it or the final check
    // fails. A part of 0 leaves that means unticked, so withdrawal(10, 10, 0) is cash alone.
    WithdrawalSplit withdrawal(double total, double cash, double card)
    {
        // The balances are read from the database at this moment, so a test that wants card money
        // to withdraw must update Caixa before calling this. The dereference needs an open
        // register at workstation 1.
        const CashRow reg = *currentRegister(db(), 1);
        WithdrawalSplit w;
        w.start(reais(total), reg.dinheiro, reg.cheque, reg.cartao);
        if (cash > 0) {
            EXPECT_EQ(w.tick(Means::Cash), std::nullopt);
            EXPECT_EQ(w.confirm(reais(cash).toEditText()), std::nullopt);
        }
        if (card > 0) {
            EXPECT_EQ(w.tick(Means::Card), std::nullopt);
            EXPECT_EQ(w.confirm(reais(card).toEditText()), std::nullopt);
        }
        EXPECT_TRUE(w.complete());
        return w;
    }
    // The argument is everything after FROM: the table name first, then an optional WHERE.
    int count(const QString& where) { return value(QStringLiteral("SELECT COUNT(*) FROM ") + where).toInt(); }

    CashMovement movement;
};

TEST_F(CashMovements, ASupplyByCardWritesOneRowPerInstalmentAndTheGrossCardPart)
{
    // The split adds up to the 130 that is passed again as the amount of the posting.
    const SupplySplit split = threeWays();
    ASSERT_EQ(postSupply(db(), movement, reais(130), &split), db::PostingResult::Committed);
    const int number = globals().NUMERO_CUPOM_ATUAL.toInt();
    EXPECT_EQ(number, 2);

    const CashRow reg = *currentRegister(db(), 1);
    EXPECT_EQ(reg.suprimento, reais(130));
    // 100 from the opening plus the 10 in cash. The supply total above counts all 130, whatever
    // the means.
    EXPECT_EQ(reg.dinheiro, reais(110));
    EXPECT_EQ(reg.dinheiroOp, reais(110));
    EXPECT_EQ(reg.cheque, reais(20));
    EXPECT_EQ(reg.chequeOp, reais(20));
    EXPECT_EQ(reg.cartao, reais(100)); // gross
    EXPECT_EQ(reg.cartaoOp, reais(100));

    db::Query cards(db(), QStringLiteral("SELECT * FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'A' ORDER BY ID"));
    cards.exec();
    // The dates fit steps of the card's 30 days, each from the due date before it. 10 December +
    // 30 is Saturday 9 January, moved to Monday the 11th; + 30 is 10 February; + 30 is 12 March.
    const QDate due[] = { QDate(2027, 1, 11), QDate(2027, 2, 10), QDate(2027, 3, 12) };
    // These go by calendar month from the Thursday and aren't moved off a weekend: 10 January 2027
    // is a Sunday and stays.
    const QDate invoice[] = { kThursday, QDate(2027, 1, 10), QDate(2027, 2, 10) };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(cards.next());
        // The net instalment: 100 / 3 = 33,3333, less 2,5 % is 32,49997, which rounds to 32,50.
        // The gross instalment is kept beside it with four decimals, raw 333333.
        EXPECT_EQ(cards.money(QStringLiteral("VALOR")), reais(32.5));
        EXPECT_EQ(cards.money(QStringLiteral("VALOR_CARTAO")), Money::fromRaw(333333));
        EXPECT_EQ(cards.money(QStringLiteral("VALOR_RPS")), Money::fromRaw(333333));
        EXPECT_EQ(cards.date(QStringLiteral("DATA_VENCIMENTO")), due[i]);
        EXPECT_EQ(cards.date(QStringLiteral("DATA_TROCA")), due[i]);
        EXPECT_EQ(cards.date(QStringLiteral("DATA_RPS")), invoice[i]);
        EXPECT_EQ(cards.date(QStringLiteral("DATA_PAGTO")), kThursday);
        // Only the code in front of "07 - VISA - Crédito" is stored.
        EXPECT_EQ(cards.text(QStringLiteral("CARTAO")), QStringLiteral("07"));
        EXPECT_EQ(cards.text(QStringLiteral("NCHEQUE")), QStringLiteral("************1111")); // never the whole number
        EXPECT_DOUBLE_EQ(cards.value(QStringLiteral("TAXA_ADM")).toDouble(), 2.5);
        EXPECT_EQ(cards.integer(QStringLiteral("BaixaCartao")), 1);
        EXPECT_EQ(cards.text(QStringLiteral("OPERACAO")), QStringLiteral("SUPRIMENTO"));
        EXPECT_EQ(cards.integer(QStringLiteral("NumeroSequencial")), number);
        EXPECT_TRUE(cards.value(QStringLiteral("MATRICULA")).isNull());
    }
    EXPECT_FALSE(cards.next());

    db::Query cheque(db(), QStringLiteral("SELECT * FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'C'"));
    ASSERT_TRUE(cheque.first());
    EXPECT_EQ(cheque.money(QStringLiteral("VALOR")), reais(20));
    EXPECT_EQ(cheque.date(QStringLiteral("DATA_VENCIMENTO")), QDate(2026, 12, 17));
    // For a cheque this date follows the due date the user typed, not the day of the supply.
    EXPECT_EQ(cheque.date(QStringLiteral("DATA_RPS")), QDate(2026, 12, 17));
    EXPECT_EQ(
        cheque.text(QStringLiteral("BANCO")) + cheque.text(QStringLiteral("AGENCIA")) + cheque.text(QStringLiteral("NCHEQUE")),
        QStringLiteral("3410123000777"));
    EXPECT_EQ(
        count(QStringLiteral("Formarecebe WHERE TIPO_RECEBIMENTO = 'D' AND VALOR = 10 AND DATA_VENCIMENTO = '2026-12-10'")), 1);

    // Here the card is one row with the gross 100, although Formarecebe has three rows for it. The
    // ID order shows that the means are written as cash, cheque, card.
    db::Query daily(db(), QStringLiteral("SELECT TipoRecebimento, Valor, NumeroSequencial FROM RecebimentoDiario ORDER BY ID"));
    daily.exec();
    const std::pair<const char*, double> expected[] = { { "DINHEIRO", 10 }, { "CHEQUE", 20 }, { "CARTAO", 100 } };
    for (const auto& [kind, amount] : expected) {
        ASSERT_TRUE(daily.next());
        EXPECT_EQ(daily.text(QStringLiteral("TipoRecebimento")), QString::fromLatin1(kind));
        EXPECT_EQ(daily.money(QStringLiteral("Valor")), reais(amount));
        EXPECT_EQ(daily.integer(QStringLiteral("NumeroSequencial")), number);
    }
    EXPECT_FALSE(daily.next());
    // The supply is dated 10 December, the day the till was opened, although the clock says the
    // 11th.
    EXPECT_EQ(count(QStringLiteral("Suprimento WHERE VALOR = 130 AND DESCRICAO = 'TROCO' AND DATASUPRIMENTO = '2026-12-10' "
                                   "AND NumeroSequencial = 2")),
        1);
    EXPECT_EQ(
        count(QStringLiteral("LancamentoDiario WHERE OPERACAO = 'SUPRIMENTO' AND VALOR = 130 AND NumeroSequencial = 2")), 1);
}

TEST_F(CashMovements, AnAllCashSupplyAfterASplitAddsOnlyCash)
{
    const SupplySplit split = threeWays();
    ASSERT_EQ(postSupply(db(), movement, reais(130), &split), db::PostingResult::Committed);
    // A null split means that the whole amount is cash. Nothing of the earlier split may come
    // back: cash goes from 110 to 115, while cheque and card stay at 20 and 100.
    ASSERT_EQ(postSupply(db(), movement, reais(5), nullptr), db::PostingResult::Committed);
    const CashRow reg = *currentRegister(db(), 1);
    EXPECT_EQ(reg.suprimento, reais(135));
    EXPECT_EQ(reg.dinheiro, reais(115));
    EXPECT_EQ(reg.cheque, reais(20));
    EXPECT_EQ(reg.cartao, reais(100));
    EXPECT_EQ(count(QStringLiteral("Formarecebe WHERE NumeroSequencial = 3 AND TIPO_RECEBIMENTO = 'D' AND VALOR = 5")), 1);
    EXPECT_EQ(count(QStringLiteral("Formarecebe WHERE NumeroSequencial = 3")), 1);
}

TEST_F(CashMovements, TheReceptionistStampsThePaymentFormsAndTheOperatorTheRegisterRows)
{
    movement.perReceptionist = true;
    movement.receptionist = QStringLiteral("03");
    movement.receptionistName = QStringLiteral("CÉLIA");
    // The supply below is all cash, so the card part of the withdrawal needs a balance put in by
    // hand, before withdrawal() reads the register.
    db().exec(QStringLiteral("UPDATE Caixa SET CARTAO = 50"));
    ASSERT_EQ(postSupply(db(), movement, reais(10), nullptr), db::PostingResult::Committed);
    const WithdrawalSplit w = withdrawal(10, 5, 5);
    ASSERT_EQ(postWithdrawal(db(), movement, w), db::PostingResult::Committed);
    // One row from the cash supply and two from the withdrawal, which has a cash and a card part.
    EXPECT_EQ(count(QStringLiteral("Formarecebe")), 3);
    EXPECT_EQ(count(QStringLiteral("Formarecebe WHERE RECEPCIONISTA = '03' AND OPERADOR = '01' AND USUARIO = '99'")), 3);
    EXPECT_EQ(count(QStringLiteral("Suprimento WHERE RECEPCIONISTA = '03' AND OPERADOR = '01'")), 1);
    EXPECT_EQ(count(QStringLiteral("Sangria WHERE RECEPCIONISTA = '03' AND OPERADOR = '01'")), 1);
    // This table has the receptionist in OPERADOR itself, unlike Formarecebe, Suprimento and
    // Sangria, which keep both codes in columns of their own.
    EXPECT_EQ(count(QStringLiteral("RecebimentoDiario WHERE OPERADOR = '03' AND USUARIO = '99'")), 3);
    // Number 1 is the opening of the till, which was posted before any receptionist was set, so it
    // is left out.
    EXPECT_EQ(count(QStringLiteral("LancamentoDiario WHERE OPERADOR = '03' AND NumeroSequencial > 1")), 2);

    // Without receptionists the register's operator stamps everything.
    movement.perReceptionist = false;
    // The receptionist's code 03 is still in the movement; the flag alone decides that it isn't
    // used.
    ASSERT_EQ(postSupply(db(), movement, reais(10), nullptr), db::PostingResult::Committed);
    EXPECT_EQ(count(QStringLiteral("Formarecebe WHERE RECEPCIONISTA = '01' AND OPERADOR = '01'")), 1);
    EXPECT_EQ(count(QStringLiteral("RecebimentoDiario WHERE OPERADOR = '01'")), 1);
}

TEST_F(CashMovements, AWithdrawalLowersEachMeansAndMarksMoneySentToTheOffice)
{
    db().exec(QStringLiteral("UPDATE Caixa SET CARTAO = 50, CARTAO_OP = 50"));
    // Only the accented ESCRITÓRIO is marked as such in Formarecebe.OPERACAO. Without the accent
    // it is an ordinary SANGRIA, like any other description.
    const struct {
        const char* description;
        const char* operacao;
    } cases[] = { { "ESCRITÓRIO", "ESCRITÓRIO" }, { "ESCRITORIO", "SANGRIA" }, { "XEROX", "SANGRIA" } };
    int taken = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        movement.description = QString::fromUtf8(c.description);
        // Read afresh in each round, because the operator's own balances keep falling from one
        // case to the next and the checks compare differences.
        const CashRow before = *currentRegister(db(), 1);
        const WithdrawalSplit w = withdrawal(50, 30, 20);
        ASSERT_EQ(postWithdrawal(db(), movement, w), db::PostingResult::Committed);
        ++taken;
        const CashRow after = *currentRegister(db(), 1);
        EXPECT_EQ(after.dinheiro, before.dinheiro - reais(30));
        EXPECT_EQ(after.dinheiroOp, before.dinheiroOp - reais(30));
        EXPECT_EQ(after.cartao, before.cartao - reais(20));
        EXPECT_EQ(after.cartaoOp, before.cartaoOp - reais(20));
        EXPECT_EQ(after.cheque, before.cheque);
        EXPECT_EQ(after.sangria, before.sangria + reais(50));
        // The posting leaves its document number in the globals, and that picks out the rows of
        // this round from those of earlier ones.
        const QString number = globals().NUMERO_CUPOM_ATUAL;
        db::Query forms(db(), QStringLiteral("SELECT * FROM Formarecebe WHERE NumeroSequencial = :N ORDER BY ID"));
        forms.bind(QStringLiteral(":N"), number.toInt()).exec();
        ASSERT_TRUE(forms.next());
        EXPECT_EQ(forms.text(QStringLiteral("TIPO_RECEBIMENTO")), QStringLiteral("D"));
        // The amounts of a withdrawal are stored as positive numbers; it is the register's
        // balances that go down.
        EXPECT_EQ(forms.money(QStringLiteral("VALOR")), reais(30));
        EXPECT_EQ(forms.text(QStringLiteral("OPERACAO")), QString::fromUtf8(c.operacao));
        ASSERT_TRUE(forms.next());
        EXPECT_EQ(forms.text(QStringLiteral("TIPO_RECEBIMENTO")), QStringLiteral("A"));
        EXPECT_EQ(forms.money(QStringLiteral("VALOR")), reais(20));
        EXPECT_EQ(forms.integer(QStringLiteral("BaixaCartao")), 1);
        // Card money taken out has no 30 days to wait and names no card, so it falls due on the
        // till's day and the card code and VALOR_RPS stay null.
        EXPECT_EQ(forms.date(QStringLiteral("DATA_VENCIMENTO")), kThursday);
        EXPECT_TRUE(forms.value(QStringLiteral("CARTAO")).isNull());
        EXPECT_TRUE(forms.value(QStringLiteral("VALOR_RPS")).isNull());
        EXPECT_FALSE(forms.next());
        EXPECT_EQ(count(QStringLiteral("RecebimentoDiario WHERE NumeroSequencial = %1 AND Valor > 0").arg(number.toInt())), 2);
        db::Query row(db(), QStringLiteral("SELECT DESCRICAO, VALOR FROM Sangria WHERE NumeroSequencial = :N"));
        ASSERT_TRUE(row.bind(QStringLiteral(":N"), number.toInt()).first());
        EXPECT_EQ(row.text(QStringLiteral("DESCRICAO")), QString::fromUtf8(c.description));
        EXPECT_EQ(row.money(QStringLiteral("VALOR")), reais(50));
        // The day's journal says SANGRIA even for money sent to the office, so the count grows by
        // one in every round.
        EXPECT_EQ(count(QStringLiteral("LancamentoDiario WHERE OPERACAO = 'SANGRIA' AND VALOR = 50")), taken);
        // Puts back what the round took, so that each one starts with 100 in cash and 50 by card.
        // Otherwise the card balance would go 50, 30, 10 and the third round couldn't take its 20.
        db().exec(QStringLiteral("UPDATE Caixa SET DINHEIRO = DINHEIRO + 30, CARTAO = CARTAO + 20"));
    }
}

TEST_F(CashMovements, AFailedWriteAtAnyStepLeavesTheDatabaseAsItWas)
{
    db().exec(QStringLiteral("UPDATE Caixa SET CARTAO = 50"));
    enum class Kind { AllCash, Split, Withdrawal };
    // The detail is the table name as the message shows it, compared with case: the all-cash
    // supply says FormaRecebe where the split supply and the withdrawal say Formarecebe.
    const struct {
        Kind kind;
        const char* table;
        const char* event;
        const char* detail;
    } cases[] = {
        { Kind::AllCash, "Sequencial1", "UPDATE", "Sequencial1" },
        { Kind::AllCash, "Caixa", "UPDATE", "Caixa" },
        { Kind::AllCash, "Formarecebe", "INSERT", "FormaRecebe" },
        { Kind::AllCash, "RecebimentoDiario", "INSERT", "RecebimentoDiario" },
        { Kind::AllCash, "Suprimento", "INSERT", "Suprimento" },
        { Kind::AllCash, "LancamentoDiario", "INSERT", "LancamentoDiario" },
        { Kind::Split, "Sequencial1", "UPDATE", "Sequencial1" },
        { Kind::Split, "Caixa", "UPDATE", "Caixa" },
        { Kind::Split, "Formarecebe", "INSERT", "Formarecebe" },
        { Kind::Split, "RecebimentoDiario", "INSERT", "RecebimentoDiario" },
        { Kind::Split, "Suprimento", "INSERT", "Suprimento" },
        { Kind::Split, "LancamentoDiario", "INSERT", "LancamentoDiario" },
        { Kind::Withdrawal, "Sequencial1", "UPDATE", "Sequencial1" },
        { Kind::Withdrawal, "Caixa", "UPDATE", "Caixa" },
        { Kind::Withdrawal, "Formarecebe", "INSERT", "Formarecebe" },
        { Kind::Withdrawal, "RecebimentoDiario", "INSERT", "RecebimentoDiario" },
        { Kind::Withdrawal, "Sangria", "INSERT", "Sangria" },
        { Kind::Withdrawal, "LancamentoDiario", "INSERT", "LancamentoDiario" },
    };
    // Both splits are built once and posted in many rounds. That works because a refused posting
    // leaves the register at the balances the withdrawal was built on.
    const SupplySplit split = threeWays();
    const WithdrawalSplit w = withdrawal(50, 30, 20);
    qv::test::LoggedErrors logged;
    // Has to come before the first RefusedWrites, which creates triggers in the test database.
    DbTest::schemaChanged();
    // With a fiscal printer the vouchers print inside the posting: only once
    // every write before them is in.
    for (const bool fiscal : { false, true })
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.table) + " " + c.event + " " + std::to_string(int(c.kind)) + (fiscal ? " fiscal" : ""));
            if (fiscal && QLatin1String(c.table) == QLatin1String("Sequencial1"))
                continue; // the fiscal printer numbers the documents
            std::optional<qv::test::FiscalDesk> desk;
            if (fiscal)
                desk.emplace(globals());
            const QStringList before = snapshot();
            const QByteArray printed = desk ? desk->journal() : QByteArray();
            // expectRefusedWrite wants exactly one message, so those of earlier rounds have to go.
            messages().clear();
            db::PostingResult result;
            {
                // The block drops the trigger as soon as the posting returns, so that each round
                // refuses one kind of write to one table. The result is declared outside to
                // outlive it.
                RefusedWrites refused(db(), QString::fromLatin1(c.table), QString::fromLatin1(c.event));
                result = c.kind == Kind::AllCash ? postSupply(db(), movement, reais(10), nullptr)
                    : c.kind == Kind::Split      ? postSupply(db(), movement, reais(130), &split)
                                                 : postWithdrawal(db(), movement, w);
            }
            // The helper can fail fatally, which ends only the helper; the wrapper ends the test
            // with it.
            ASSERT_NO_FATAL_FAILURE(expectRefusedWrite(result, snapshot(), before, c.detail));
            if (desk) {
                EXPECT_EQ(desk->journal(), printed) << "printed before a write was in";
            }
        }
    // A register whose operator closed meanwhile takes nothing.
    db().exec(QStringLiteral("UPDATE Caixa SET ATIVO = 0"));
    const QStringList before = snapshot();
    messages().clear();
    EXPECT_EQ(postSupply(db(), movement, reais(10), nullptr), db::PostingResult::Failed);
    EXPECT_EQ(snapshot(), before);
    // value(0) yields an empty entry when no message was shown, so a missing message fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Caixa"));
}

TEST_F(CashMovements, AVoucherThatFailsToPrintWritesNothing)
{
    const qv::test::FiscalDesk desk(globals());
    // The printer belongs to the desk's override, so this pointer is good only while desk lives.
    auto* fiscal = desk.fiscal;
    // Built before the supply case adds its 10 in cash. The withdrawal still fits then, because
    // the balance has only grown.
    const WithdrawalSplit w = withdrawal(10, 10, 0);
    const struct {
        printer::VirtualFiscalPrinter::Call call;
        std::function<db::PostingResult()> post;
    } cases[] = {
        { printer::VirtualFiscalPrinter::Call::Suprimento, [&] { return postSupply(db(), movement, reais(10), nullptr); } },
        { printer::VirtualFiscalPrinter::Call::Sangria, [&] { return postWithdrawal(db(), movement, w); } },
    };
    // Each case posts the same thing twice: first with the voucher made to fail, then with no new
    // failure set, which must go through.
    for (const auto& c : cases) {
        const QStringList before = snapshot();
        messages().clear();
        fiscal->failCall(c.call, -1, 1);
        // A printing failure gives Refused, whereas the closed register in the test above gives
        // Failed.
        EXPECT_EQ(c.post(), db::PostingResult::Refused);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(messages().texts().last(), QStringLiteral("Impressora com problema !"));
        // Printed, it is kept.
        EXPECT_EQ(c.post(), db::PostingResult::Committed);
        EXPECT_NE(snapshot(), before);
    }
}

} // namespace

} // namespace cashmovement_dbtest
