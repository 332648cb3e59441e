/*
 * Checks the current-account statement, the account balance and the window that prints both
 * against one fixed set of movements in a test database. The fixture writes deposits, paid bills,
 * transfers, a returned cheque and a card credit, spread over May and June 2025. The tests compute
 * a statement and compare its opening and lines with the balance functions, or turn it into a
 * report document and compare the printed text. Expected amounts are worked out from the fixture
 * rows, so changing one row moves the figures in several tests.
 */
#include "finance/statement.h"
#include "finance/statementwindow.h"

#include "core/clock.h"
#include "core/dates.h"
#include "financefixture.h"
#include "platform/report/output.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "support/widgets.h"

#include <QComboBox>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace statement_dbtest {
namespace {

// Every movement of the fixture touches account a, while b has only the transfers. Before June b
// therefore stands at -300 + 100 = -200.
class StatementTest : public FinanceTest {
protected:
    const QString a = QStringLiteral("11111-1"), b = QStringLiteral("22222-2");
    // The May rows give a its June opening: 500 - 180 + 300 - 100 - 50 + 97 = 567. The June rows
    // then lead to 817, 697 and 497.
    void SetUp() override
    {
        FinanceTest::SetUp();
        db::insertRow(db(), QStringLiteral("Conta"),
            { { QStringLiteral("CONTACORRENTE"), a }, { QStringLiteral("NUMEROBANCO"), QStringLiteral("001") },
                { QStringLiteral("NOMEBANCO"), QStringLiteral("BANCO DO BRASIL") },
                { QStringLiteral("AGENCIA"), QStringLiteral("1234") } });
        db::insertRow(db(), QStringLiteral("Conta"), { { QStringLiteral("CONTACORRENTE"), b } });
        // The card credit below names only its card, so this row is what brings that credit into
        // a's statement.
        db::insertRow(db(), QStringLiteral("Cartao"),
            { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("DESCRICAO"), QStringLiteral("VISA") },
                { QStringLiteral("CONTA_CORRENTE"), a } });
        // Before June.
        deposit(QDate(2025, 5, 1), 500);
        // The bill was for 200 but 180 was paid. The statement and the balances count the 180, on
        // the day of payment.
        db::insertRow(db(), QStringLiteral("Apagar"),
            { { QStringLiteral("HISTORICO"), QStringLiteral("ALUGUEL") }, { QStringLiteral("VALOR"), 200.0 },
                { QStringLiteral("VALOR_PAGO"), 180.0 }, { QStringLiteral("DATA_PAGO"), QDate(2025, 5, 10) },
                { QStringLiteral("NCONTA"), a } });
        transfer(QDate(2025, 5, 15), b, a, 300);
        transfer(QDate(2025, 5, 20), a, b, 100);
        // A returned cheque lowers the balance by its 50. Unlike the card credit, it names its
        // account itself.
        db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("C") }, { QStringLiteral("VALOR"), 50.0 },
                { QStringLiteral("DATA_VENCIMENTO"), QDate(2025, 5, 25) }, { QStringLiteral("BAIXACHEQUE"), QStringLiteral("X") },
                { QStringLiteral("CONTA_CORRENTE"), a }, { QStringLiteral("NCHEQUE"), QStringLiteral("000777") } });
        db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("A") }, { QStringLiteral("VALOR"), 97.0 },
                { QStringLiteral("DATA_VENCIMENTO"), QDate(2025, 5, 28) }, { QStringLiteral("CARTAO"), QStringLiteral("01") },
                { QStringLiteral("NCHEQUE"), QStringLiteral("4111111111111111") } });
        // June.
        deposit(QDate(2025, 6, 5), 250);
        db::insertRow(db(), QStringLiteral("Apagar"),
            { { QStringLiteral("HISTORICO"), QStringLiteral("LUZ") }, { QStringLiteral("VALOR"), 120.0 },
                { QStringLiteral("VALOR_PAGO"), 120.0 }, { QStringLiteral("DATA_PAGO"), QDate(2025, 6, 12) },
                { QStringLiteral("NCONTA"), a } });
        // This falls after the 15th, where the clock stands: it is in the June statement (497) but
        // not in today's balance (697).
        transfer(QDate(2025, 6, 18), a, b, 200);
    }
    void deposit(const QDate& day, double value)
    {
        db::insertRow(db(), QStringLiteral("Deposito"),
            { { QStringLiteral("DATA"), day }, { QStringLiteral("HISTORICO"), QStringLiteral("DEPOSITO") },
                { QStringLiteral("NCONTA"), a }, { QStringLiteral("VALOR_D"), value }, { QStringLiteral("VALOR_C"), 0.0 } });
    }
    // One row serves both accounts, as a debit for from and a credit for to.
    void transfer(const QDate& day, const QString& from, const QString& to, double value)
    {
        db::insertRow(db(), QStringLiteral("TransfCC"),
            { { QStringLiteral("Data"), day }, { QStringLiteral("Conta_Origem"), from }, { QStringLiteral("Conta_Destino"), to },
                { QStringLiteral("Valor"), value } });
    }
    // Gives the printed form of a statement. Tests that need the figures instead of the text call
    // RELATORIO_CONTA_CORRENTE directly.
    report::Document statement(const QString& account, const QDate& first, const QDate& last)
    {
        using finance::TFRMREIMPSALDOEXTRATOCONTACORRENTE::statementDocument;
        return statementDocument(finance::RELATORIO_CONTA_CORRENTE(db(), account, first, last),
            finance::accountHeading(db(), account), formatDate(first), formatDate(last));
    }
};

TEST_F(StatementTest, TheJuneStatementRunsFromThePreviousBalance)
{
    const finance::Statement june = finance::RELATORIO_CONTA_CORRENTE(db(), a, QDate(2025, 6, 1), QDate(2025, 6, 30));
    EXPECT_EQ(june.opening, Money::fromReais(567));
    // The opening balance is not one of the lines, so three June movements give three lines.
    ASSERT_EQ(june.lines.size(), 3);
    const report::Document d = statement(a, QDate(2025, 6, 1), QDate(2025, 6, 30));
    EXPECT_EQ(lineOf(d, QStringLiteral("Saldo Anterior")), QStringList { QStringLiteral("R$ 567,00") });
    // Each printed line ends with the running balance: 567 + 250 = 817, then 817 - 120 = 697, then
    // 697 - 200 = 497.
    EXPECT_EQ(lineOf(d, QStringLiteral("05/06/2025")), QStringList { QStringLiteral("DEPOSITO R$ 250,00 R$ 817,00") });
    EXPECT_EQ(lineOf(d, QStringLiteral("12/06/2025")), QStringList { QStringLiteral("LUZ R$ 120,00 R$ 697,00") });
    EXPECT_EQ(lineOf(d, QStringLiteral("18/06/2025")), QStringList { QStringLiteral("Transf. C/C 22222-2 R$ 200,00 R$ 497,00") });
    EXPECT_TRUE(d.texts().contains(QStringLiteral("001 - BANCO DO BRASIL")));
    savePdf(d, "89-extrato.pdf");
    {
        // On the 30th the transfer of the 18th counts too, so the balance equals the statement's
        // last one. The block ends the override, because the next check needs the 15th back.
        ClockOverride end(QDate(2025, 6, 30));
        EXPECT_EQ(finance::accountBalance(db(), a), Money::fromReais(497));
    }
    // Today's movements count in the balance: the clock stands on the 15th.
    EXPECT_EQ(finance::accountBalance(db(), a), Money::fromReais(697));
    // A deposit on the initial day is a line, not part of the opening.
    const finance::Statement fromFifth = finance::RELATORIO_CONTA_CORRENTE(db(), a, QDate(2025, 6, 5), QDate(2025, 6, 30));
    // Nothing moves from 1 to 4 June, so the opening stays 567. With the deposit of the 5th in it,
    // it would be 817.
    EXPECT_EQ(fromFifth.opening, Money::fromReais(567));
    EXPECT_EQ(fromFifth.lines.first().descricao, QStringLiteral("DEPOSITO"));
}

// Each line's amount is taken as its source stores it, as the balances add
// it: the statement's last balance is the account's "Saldo" of today.
TEST_F(StatementTest, AnAmountStoredNegativeLeavesTheLastBalanceAtTheSaldo)
{
    // Today's balance is 697 without the extra row. A credit of -50 leaves 647; a returned cheque
    // is a debit, so taking away -30 leaves 727. Dropping the sign in the statement or in the
    // balance alone would part the two figures.
    const struct {
        const char* what;
        db::Values row;
    } cases[] = {
        { "card credit of -50,00",
            { { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("A") }, { QStringLiteral("VALOR"), -50.0 },
                { QStringLiteral("DATA_VENCIMENTO"), QDate(2025, 6, 10) }, { QStringLiteral("CARTAO"), QStringLiteral("01") },
                { QStringLiteral("NCHEQUE"), QStringLiteral("4111111111111111") } } },
        { "returned cheque of -30,00",
            { { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("C") }, { QStringLiteral("VALOR"), -30.0 },
                { QStringLiteral("DATA_VENCIMENTO"), QDate(2025, 6, 11) }, { QStringLiteral("BAIXACHEQUE"), QStringLiteral("X") },
                { QStringLiteral("CONTA_CORRENTE"), a }, { QStringLiteral("NCHEQUE"), QStringLiteral("000778") } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The returned ID lets the end of the loop delete this row, so that the next case starts
        // again from the plain fixture.
        const QVariant id = db::insertRow(db(), QStringLiteral("Formarecebe"), c.row, QStringLiteral("ID"));
        // The period ends on the clock's today because accountBalance stops there as well. Ending
        // on the 30th would bring in the 200 transferred on the 18th.
        const finance::Statement st = finance::RELATORIO_CONTA_CORRENTE(db(), a, QDate(2025, 6, 1), Clock::today());
        Money last = st.opening;
        // tipo gives the direction and valor keeps its stored sign, so a negative credit lowers
        // the sum and a negative debit raises it.
        for (const finance::StatementLine& l : st.lines)
            last += l.tipo == u'C' ? l.valor : -l.valor;
        EXPECT_EQ(last, finance::accountBalance(db(), a));
        const report::Document d = statement(a, QDate(2025, 6, 1), Clock::today());
        EXPECT_TRUE(d.texts().contains(finance::accountBalance(db(), a).format(QStringLiteral("R$ ###,###,##0.00"))));
        db().exec(QStringLiteral("DELETE FROM Formarecebe WHERE ID = :ID"), { { QStringLiteral(":ID"), id } });
    }
}

TEST_F(StatementTest, EveryCardOfTheAccountAndNoOtherCountsInTheOpening)
{
    db::insertRow(db(), QStringLiteral("Cartao"),
        { { QStringLiteral("CODIGO"), QStringLiteral("02") }, { QStringLiteral("CONTA_CORRENTE"), a } });
    db::insertRow(db(), QStringLiteral("Cartao"),
        { { QStringLiteral("CODIGO"), QStringLiteral("03") }, { QStringLiteral("CONTA_CORRENTE"), b } });
    // The credit carries a card code and no account, so the Cartao rows above decide whose balance
    // it enters.
    const auto credit = [&](const char* card, const QDate& day, double value) {
        db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("A") }, { QStringLiteral("VALOR"), value },
                { QStringLiteral("DATA_VENCIMENTO"), day }, { QStringLiteral("CARTAO"), QString::fromLatin1(card) } });
    };
    credit("02", QDate(2025, 5, 2), 10.25);
    credit("02", QDate(2025, 6, 1), 5); // the first day itself is a line
    credit("03", QDate(2025, 5, 3), 7);
    // 567 + 10.25 = 577.25. The 5 is dated on the first day, not before it, and the 7 is on card
    // 03, which belongs to b.
    EXPECT_EQ(finance::RELATORIO_CONTA_CORRENTE(db(), a, QDate(2025, 6, 1), QDate(2025, 6, 30)).opening, Money::fromCents(57725));
    EXPECT_EQ(finance::accountBalanceBefore(db(), b, QDate(2025, 6, 1)), Money::fromReais(-200 + 7));
}

TEST_F(StatementTest, AQuietPeriodAndTheOtherSideOfATransfer)
{
    const report::Document july = statement(a, QDate(2025, 7, 1), QDate(2025, 7, 31));
    // A period without movements prints one line dated with the clock's day, not with a day in
    // July. Its balance of 497 takes in everything before 1 July, even the transfer dated after
    // the clock's today.
    EXPECT_EQ(lineOf(july, QStringLiteral("15/06/2025")), QStringList { QStringLiteral("Período sem movimento R$ 497,00") });
    const finance::Statement may = finance::RELATORIO_CONTA_CORRENTE(db(), b, QDate(2025, 5, 1), QDate(2025, 5, 31));
    ASSERT_EQ(may.lines.size(), 2);
    // The text names the opposite account. b sent 300 on the 15th, a debit, and received 100 on
    // the 20th, a credit.
    EXPECT_EQ(may.lines.at(0).descricao, QStringLiteral("Transf. C/C 11111-1"));
    EXPECT_EQ(may.lines.at(0).tipo, u'D');
    EXPECT_EQ(may.lines.at(1).tipo, u'C');
    const report::Document mayA = statement(a, QDate(2025, 5, 1), QDate(2025, 5, 31));
    // Only the last four digits of the card number are printed.
    EXPECT_EQ(lineOf(mayA, QStringLiteral("28/05/2025")),
        QStringList { QStringLiteral("CREDITO CARTAO ************1111 R$ 97,00 R$ 567,00") });
    EXPECT_EQ(lineOf(mayA, QStringLiteral("10/05/2025")), QStringList { QStringLiteral("ALUGUEL R$ 180,00 R$ 320,00") });
    // The transfers bring 320 to 620 and then 520; the cheque takes 50 and leaves 470.
    EXPECT_EQ(
        lineOf(mayA, QStringLiteral("25/05/2025")), QStringList { QStringLiteral("DEVOLUCAO CHEQUE 000777 R$ 50,00 R$ 470,00") });
}

TEST_F(StatementTest, TheWindowByKeyboard)
{
    finance::TFRMRESALDOEXTRATOCONTACORRENTE w(db());
    activate(w);
    // Collects the reports the window sends, so it has to exist before the key that prints the
    // first one.
    report::OutputOverride out;
    ASSERT_EQ(focused(), QStringLiteral("CBCONTA"));
    EXPECT_EQ(w.conta()->currentText(), a);
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("EDTDATAINICIAL"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("BBNVIDEO"));
    press(Qt::Key_Return);
    ASSERT_EQ(out->jobs.size(), 1u);
    EXPECT_TRUE(out->last().texts().contains(QStringLiteral("Extrato Conta Corrente")));
    EXPECT_EQ(lineOf(out->last(), QStringLiteral("12/06/2025")), QStringList { QStringLiteral("LUZ R$ 120,00 R$ 697,00") });
    screenshot(w, "89-extrato.png");
    // The second choice prints the balance alone: 697, as of the clock's day, without the transfer
    // of the 18th.
    w.tipo()->setIndex(1);
    click(w, "BBNVIDEO");
    EXPECT_TRUE(out->last().texts().contains(QStringLiteral("Saldo Conta Corrente")));
    EXPECT_TRUE(out->last().texts().contains(QStringLiteral("R$ 697,00")));
    savePdf(out->last(), "89-saldo.pdf");
    EXPECT_TRUE(messages().shown().isEmpty());
}

} // namespace
} // namespace statement_dbtest
} // namespace qv::test
