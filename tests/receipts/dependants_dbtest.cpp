/*
 * Takes a holder's receipt with his dependants from the first tick to the posted rows, the printed
 * text and the window. The set-up writes members, plans and settings, and fresh() builds a desk on
 * them. A test then ticks the fee or plan and the months, lets CalculaTotalDepentes(true) add the
 * dependants' share to the receipt, enters a payment and posts. That order matters, since the
 * totals read the ticked months and the payment is entered from the total. Refusals are checked by
 * their message and by the receipt or database being left as it was.
 */
#include "postingfixture.h"
#include "support/told.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace dependants_dbtest {

namespace {

// The SQL texts and expected strings below spell these two numbers out, so they have to be changed
// together.
const QString kJoao = QStringLiteral("0000000124");
const QString kAna = QStringLiteral("0000000125");

// Maria (fee 95,00, due day 10) holds Joao (10,00 off, due day 10) and Ana
// (agreement 5 %, due day 5). The register is open on Tuesday 10/03/2020;
// 10 % on time, 2 % late.
class DependantsTest : public ReceiptPostingTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it provides the database and the holder that the rows below
        // refer to.
        ReceiptPostingTest::SetUp();
        addMember(kJoao, QStringLiteral("JOÃO DA SILVA"));
        addMember(kAna, QStringLiteral("ANA DA SILVA"));
        // Joao's own discount is an amount, 10,00 off the fee of 95,00. Ana's comes through an
        // agreement as a percentage, so the two go through different sums in the tests.
        db().exec(QStringLiteral("UPDATE AlunosAtivos SET DESCONTO = 10 WHERE MATRICULA = '0000000124'"));
        db().exec(QStringLiteral("UPDATE AlunosAtivos SET CONVENIO = '05', DIA_VENCIMENTO = 5 WHERE MATRICULA = '0000000125'"));
        for (const QString& d : { kJoao, kAna })
            insert(QStringLiteral("AlunosDependentes"), { { "MATRICULA", kMember }, { "DEPENDENTE", d } });
        // Two plans of 12 months with different codes and prices, and one of 6 months: what has to
        // agree between holder and dependant is the number of months, not the code.
        insert(QStringLiteral("Planos"),
            { { "CODIGO", "012" }, { "DESCRICAO", "ANUAL" }, { "MESES", 12 }, { "NUMERO", 1 }, { "VALOR", 1000.0 } });
        insert(QStringLiteral("Planos"),
            { { "CODIGO", "112" }, { "DESCRICAO", "ANUAL B" }, { "MESES", 12 }, { "NUMERO", 1 }, { "VALOR", 900.0 } });
        insert(QStringLiteral("Planos"),
            { { "CODIGO", "006" }, { "DESCRICAO", "SEMESTRAL" }, { "MESES", 6 }, { "NUMERO", 1 }, { "VALOR", 500.0 } });
        set("Sacvar", "RECEBE_DEPENDENTE", QStringLiteral("Sim"));
        set("Sacvar", "PERCENTUAL_DESCONTO", 10);
        set("Sacvar", "PERCENTUAL_MULTA", 2);
        set("Sacvar", "DESCONTOCADASTRO", QStringLiteral("Não"));
        // Comes last, so that the desk is built when the members, plans and settings are already
        // written.
        fresh();
    }
    // The desk re-read, the holder served with his dependants.
    ReceiptDesk& fresh()
    {
        // Puts a new desk in the place of the old one. References taken earlier from d() or r()
        // belong to the former desk and must be fetched again after this call.
        desk = newDesk(db());
        // Includes the dependants directly, without the question that the window tests answer with
        // IDYES.
        ReceiptDeskSeam::withDependants(desk->desk);
        return desk->desk;
    }
    ReceiptDesk& d() { return desk->desk; }
    void plan(const QString& matricula, const char* code)
    {
        // An empty code puts the member back on the monthly fee.
        db().exec(QStringLiteral("UPDATE AlunosAtivos SET PLANOS = :P WHERE MATRICULA = :M"),
            { { QStringLiteral(":P"), QString::fromLatin1(code) }, { QStringLiteral(":M"), matricula } });
    }
    // March, April and May of the cash year ticked on the fee, dependants totalled.
    void threeMonths()
    {
        // A failing ASSERT leaves this helper but not the test that called it; the caller goes on
        // with whatever had been ticked so far.
        ASSERT_TRUE(d().tickFee());
        for (int m : { 3, 4, 5 })
            ASSERT_TRUE(d().tickMonth(gridPosition(1, m)));
        ASSERT_TRUE(d().CalculaTotalDepentes(true));
    }
    QStringList lines() const
    {
        // One text per dependant and month, in the order of the list: number, month key, amount to
        // pay, amount before the on-time discount or fine, discount, surcharge.
        QStringList out;
        for (const DependantMonth& l : desk->desk.receipt().DEPENDENTES_MESES)
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(l.matricula, l.monthKey, l.value.toEditText(), l.listValue.toEditText(), l.discount.toEditText(),
                           l.surcharge.toEditText());
        return out;
    }
    void recurringOperator()
    {
        // Any operator with this code goes first, so that the insert cannot leave two. Tests that
        // pay by recurring card name the same code 99 in the receipt.
        db().exec(QStringLiteral("DELETE FROM Cartao WHERE CODIGO = '99'"));
        insert(QStringLiteral("Cartao"),
            { { "CODIGO", "99" }, { "DESCRICAO", "RECORRENTE" }, { "DIAS_PRAZO", 30 }, { "TAXA_ADM", 0.0 },
                { "CREDITO_DEBITO", "C" } });
    }
    // The detail says which member a message is about, so it is compared along with the text.
    QStringList shownWithDetail() const
    {
        QStringList out;
        for (const MessageRequest& m : messages().shown())
            out << m.text + u'|' + m.detail;
        return out;
    }
};

// Which dependants a plan or fee receipt takes, and what it says of the others.
TEST_F(DependantsTest, TheDependantsMustPayOnTheHoldersTerms)
{
    // holderPlan decides the kind of receipt: a code ticks the plan, an empty text ticks the fee.
    // setUp then changes the dependants, and shown lists the messages in the order they must
    // appear.
    const struct {
        const char* name;
        const char* holderPlan;
        std::function<void()> setUp;
        bool accepted;
        QStringList shown;
    } cases[] = {
        { "equal plan months on another code", "012", [this] { plan(kJoao, "112"), plan(kAna, "012"); }, true, {} },
        { "6 months against 12", "012", [this] { plan(kJoao, "006"), plan(kAna, "012"); }, false,
            { QStringLiteral("Aluno não faz o PLANO com mesmo número de meses do TITULAR !|Matrícula : 0000000124") } },
        { "a dependant without a plan on a plan", "012", [this] { plan(kJoao, "012"); }, false,
            { QStringLiteral("Aluno não faz o PLANO com mesmo número de meses do TITULAR !|Matrícula : 0000000125") } },
        { "both on the fee", "", [] {}, true, {} },
        { "a plan on a fee receipt stops at the first", "", [this] { plan(kJoao, "003"), plan(kAna, "003"); }, false,
            { QStringLiteral("Aluno não faz a mesma MENSALIDADE do TITULAR !|Matrícula : 0000000124") } },
        { "an exit date, then the class test", "",
            [this] {
                // Joao has left and also has no class, while the update that follows gives the
                // others one. Both messages are therefore his: the exit date is told, the class
                // test still runs, and the check stops before Ana.
                db().exec(QStringLiteral("UPDATE AlunosAtivos SET SAIDA = :D WHERE MATRICULA = '0000000124'"),
                    { { QStringLiteral(":D"), QDate(2020, 3, 1) } });
                set("Sacvar", "OBRIGATORIO_TURMA", QStringLiteral("Sim"));
                db().exec(QStringLiteral("UPDATE AlunosAtivos SET TURMA_A = 'T1' WHERE MATRICULA <> '0000000124'"));
            },
            false,
            { QStringLiteral("Aluno Dependente Inativo !|Matrícula : 0000000124"),
                QStringLiteral("Aluno sem TURMA !|Matrícula : 0000000124") } },
        { "no longer an active member", "",
            [this] { db().exec(QStringLiteral("DELETE FROM AlunosAtivos WHERE MATRICULA = '0000000125'")); }, false,
            { QStringLiteral("Aluno Dependente Inativo ou Excluído !|Matrícula : 0000000125") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ana is removed and inserted anew on each pass, so a case that deleted or changed her has
        // no effect on another one. The update below resets plan, exit date and class for the
        // members that stay.
        db().exec(QStringLiteral("DELETE FROM AlunosAtivos WHERE MATRICULA = '0000000125'"));
        db().exec(QStringLiteral("UPDATE AlunosAtivos SET PLANOS = '', SAIDA = NULL, TURMA_A = NULL"));
        insert(QStringLiteral("AlunosAtivos"),
            { { "MATRICULA", kAna }, { "NOME", "ANA DA SILVA" }, { "MODALIDADE", "001" }, { "PLANOS", "" }, { "CONVENIO", "05" },
                { "DIA_VENCIMENTO", 5 } });
        set("Sacvar", "OBRIGATORIO_TURMA", QStringLiteral("Não"));
        plan(kMember, c.holderPlan);
        // Runs after the reset, which would otherwise undo it, and before fresh(), so that the new
        // desk starts from the rows of this case.
        c.setUp();
        ReceiptDesk& desk = fresh();
        messages().clear();
        // Tests the first character: an empty code means a receipt for the monthly fee.
        const bool planReceipt = *c.holderPlan != 0;
        EXPECT_EQ(planReceipt ? desk.tickPlan() : desk.tickFee(), c.accepted);
        EXPECT_EQ(shownWithDetail(), c.shown);
        EXPECT_EQ(desk.takeClear(), !c.accepted); // the receipt is cleared
    }
}

// A month a dependant already paid clears the receipt, once for both; another month is free.
TEST_F(DependantsTest, AMonthAlreadyPaidByADependantClearsTheReceipt)
{
    // Just one of the two dependants has paid March, and that is enough to block the month for the
    // whole receipt.
    insert(QStringLiteral("RECEB"), { { "MATRICULA", kAna }, { "MES", "03" }, { "ANO", "2020" }, { "VALOR", 95.0 } });
    ASSERT_TRUE(d().tickFee());
    // Drops anything said while the fee was ticked, so the comparison below sees the messages of
    // the months alone.
    messages().clear();
    EXPECT_TRUE(d().tickMonth(gridPosition(1, 4)));
    EXPECT_FALSE(d().takeClear());
    EXPECT_FALSE(d().tickMonth(gridPosition(1, 3)));
    // The message carries the holder's number 0000000123, not that of the dependant who paid, and
    // it appears once.
    EXPECT_EQ(shownWithDetail(),
        QStringList {
            QStringLiteral("Mês já pago pelo Dependente! Não é possivel fazer recebimento automático.|Matrícula : 0000000123") });
    EXPECT_TRUE(d().takeClear());
    // Without the dependants the holder may pay it.
    r().INCLUI_DEPENDENTES = false;
    // Ana's payment row is still in the table; the month passes because the flag alone decides
    // whether dependants are looked at.
    EXPECT_TRUE(d().tickMonth(gridPosition(1, 3)));
}

// Two dependants and three months: six lines, dependant by dependant, each
// month valued with his own discount, agreement and due day.
TEST_F(DependantsTest, TwoDependantsWithThreeMonthsEachGiveSixLinesInOrder)
{
    threeMonths();
    const ReceiptInProgress& x = r();
    // Joao: 95,00 - 10,00 = 85,00, and 10 % on time takes 8,50, leaving 76,50; paying on the due
    // day itself counts as on time. Ana: 95,00 less 5 % is 90,25. Her March was due on the 5th, so
    // 2 % is added: 1,805 becomes 1,81 and the month 92,06. April and May lose 9,025, rounded to
    // 9,03, which gives 81,22.
    EXPECT_EQ(lines(),
        (QStringList { QStringLiteral("0000000124|03202015|76,50|85,00|8,50|0,00"),
            QStringLiteral("0000000124|04202016|76,50|85,00|8,50|0,00"),
            QStringLiteral("0000000124|05202017|76,50|85,00|8,50|0,00"),
            QStringLiteral("0000000125|03202015|92,06|90,25|0,00|1,81"),
            QStringLiteral("0000000125|04202016|81,22|90,25|9,03|0,00"),
            QStringLiteral("0000000125|05202017|81,22|90,25|9,03|0,00") }));
    const Money holder = x.VALOR_MENSALIDADE;
    EXPECT_EQ(x.PAGANTES, (QStringList { kMember, kJoao, kAna }));
    // Runs parallel to PAGANTES, with the holder first. 3 x 76,50 = 229,50 and 92,06 + 2 x 81,22 =
    // 254,50; together they are the 484,00 of TOTAL_DEPENDENTES, which leaves the holder's share
    // out.
    EXPECT_EQ(x.VALOR_PAGANTE, (QList<Money> { holder, reais("229,50"), reais("254,50") }));
    EXPECT_EQ(x.TOTAL_DEPENDENTES, reais("484"));
    EXPECT_EQ(x.VALOR_TOTAL_RECEBER, holder + reais("484"));
    // The payment dialog's Cancela takes them out again.
    ASSERT_TRUE(d().CalculaTotalDepentes(false));
    // Passing false must take out exactly what true added, and empty the lists as well, or a
    // second confirmation would count the dependants twice.
    EXPECT_EQ(r().VALOR_TOTAL_RECEBER, holder);
    EXPECT_TRUE(r().DEPENDENTES_MESES.isEmpty());
    EXPECT_TRUE(r().VALOR_PAGANTE.isEmpty());
    EXPECT_TRUE(r().TOTAL_DEPENDENTES.isZero());
}

// A plan's price less the dependant's discount and agreement; a scholarship
// holder or a locked dependant clears the receipt at the confirmation.
TEST_F(DependantsTest, PlansAreTotalledAndScholarsOrLockedDependantsRefused)
{
    for (const QString& m : { kMember, kJoao, kAna })
        plan(m, "012");
    // The plans were changed after the set-up had built its desk, so the desk is built again.
    ReceiptDesk& desk = fresh();
    ASSERT_TRUE(desk.tickPlan());
    const Money holder = r().VALOR_TOTAL_RECEBER;
    ASSERT_TRUE(desk.CalculaTotalDepentes(true));
    // 1000,00 - 10,00 = 990,00 for Joao and 1000,00 less 5 % = 950,00 for Ana. Neither the on-time
    // discount nor the fine touches a plan price, and a plan leaves DEPENDENTES_MESES empty.
    EXPECT_EQ(r().VALOR_PLANO_PAGANTE, (QList<Money> { holder, reais("990"), reais("950") }));
    EXPECT_TRUE(r().DEPENDENTES_MESES.isEmpty());
    EXPECT_EQ(r().VALOR_TOTAL_RECEBER, holder + reais("1940"));
    for (const bool scholar : { true, false }) {
        SCOPED_TRACE(scholar ? "scholar" : "locked");
        // Sets one condition and clears the other in the same statement, so that each pass is
        // refused for its own reason.
        db().exec(QStringLiteral("UPDATE AlunosAtivos SET BOLSISTA = :B, DATA_TRANCAMENTO = :D WHERE MATRICULA = '0000000125'"),
            { { QStringLiteral(":B"), scholar }, { QStringLiteral(":D"), scholar ? QVariant() : QVariant(QDate(2020, 3, 1)) } });
        messages().clear();
        EXPECT_FALSE(desk.CalculaTotalDepentes(true));
        EXPECT_TRUE(desk.takeClear());
        EXPECT_EQ(messages().texts().size(), 1);
        // The first totalling had already added 1940,00. A refused call must remove that again and
        // leave the holder's own amount.
        EXPECT_EQ(r().VALOR_TOTAL_RECEBER, holder);
    }
}

// The fee receipt posts each dependant's month rows, year rows and activity
// rows under the holder's number; a month row of his is written over.
TEST_F(DependantsTest, TheDependantsMonthsArePostedUnderTheHoldersReceipt)
{
    threeMonths();
    // Written between the totals and the posting (at another desk, say).
    insert(QStringLiteral("RECEB"),
        { { "MATRICULA", kJoao }, { "MES", "04" }, { "ANO", "2020" }, { "VALOR", 1.0 }, { "NumeroSequencial", 77 } });
    ReceiptInProgress& x = r();
    const Money holder = x.VALOR_MENSALIDADE;
    cash(x.VALOR_TOTAL_RECEBER);
    ASSERT_EQ(post(), db::PostingResult::Committed);
    // April of Joao shows 76.50 and receipt number 1 in place of 1.0 and 77, and there is still
    // one row for it: the posting updates an existing month. VALOR_CADASTRO holds the amount
    // before the on-time discount or fine, 85 and 90.25.
    EXPECT_EQ(rows(QStringLiteral("SELECT MATRICULA, MES, VALOR, DESCONTO, ACRESCIMO, VALOR_CADASTRO, MODALIDADE, DESCRICAO, "
                                  "NumeroSequencial FROM RECEB WHERE MATRICULA <> '0000000123' ORDER BY MATRICULA, MES")),
        (QStringList { QStringLiteral("0000000124|03|76.50|8.50|0|85|001|MENSAL|1"),
            QStringLiteral("0000000124|04|76.50|8.50|0|85|001|MENSAL|1"),
            QStringLiteral("0000000124|05|76.50|8.50|0|85|001|MENSAL|1"),
            QStringLiteral("0000000125|03|92.06|0|1.81|90.25|001|MENSAL|1"),
            QStringLiteral("0000000125|04|81.22|9.03|0|90.25|001|MENSAL|1"),
            QStringLiteral("0000000125|05|81.22|9.03|0|90.25|001|MENSAL|1") }));
    // One row per member and year, with a date and a value column for each month, so three months
    // fill three pairs of columns in a single row.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT MATRICULA, ANO, MAR, VALOR_MAR, ABR, VALOR_ABR, MAI, VALOR_MAI, MAI_NumeroSequencial, PDR "
                            "FROM RECEBE WHERE MATRICULA <> '0000000123' ORDER BY MATRICULA")),
        (QStringList { QStringLiteral("0000000124|2020|10/03/2020|76.50|10/03/2020|76.50|10/03/2020|76.50|1|1"),
            QStringLiteral("0000000125|2020|10/03/2020|92.06|10/03/2020|81.22|10/03/2020|81.22|1|1") }));
    // Each activity carries his whole month, with his own on-time discount or fine.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT MATRICULA, MES, ATIVIDADE, VALOR_ATIVIDADE, VALOR, DESCONTO, ACRESCIMO FROM RecebAtividade "
                            "WHERE MATRICULA <> '0000000123' ORDER BY MATRICULA, MES")),
        (QStringList { QStringLiteral("0000000124|03|01|76.50|76.50|8.50|0"),
            QStringLiteral("0000000124|04|01|76.50|76.50|8.50|0"), QStringLiteral("0000000124|05|01|76.50|76.50|8.50|0"),
            QStringLiteral("0000000125|03|01|92.06|92.06|0|1.81"), QStringLiteral("0000000125|04|01|81.22|81.22|9.03|0"),
            QStringLiteral("0000000125|05|01|81.22|81.22|9.03|0") }));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEB WHERE MATRICULA = '0000000123'")).toInt(), 3);
    // Paid in cash: the table for recurring charges must stay empty.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RecorrenteDependentes")).toInt(), 0);
    const Money all = holder + reais("484");
    // The day's ledger gets a single line for holder and dependants together, and the cash
    // register below takes the same sum.
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO, VALOR FROM LancamentoDiario")),
        QStringList { QStringLiteral("MENSALIDADE + DEPENDENTE|") + cell(all.toVariant()) });
    EXPECT_EQ(money(QStringLiteral("SELECT MENSAL FROM Caixa")), all);
    EXPECT_EQ(money(QStringLiteral("SELECT DINHEIRO FROM Caixa")), all);
}

// Paid partly by recurring card: one row per dependant month names the charge.
TEST_F(DependantsTest, ARecurringChargeNamesEachDependantMonth)
{
    gateway();
    // Without this operator the code 99 entered in the receipt below would have no matching row of
    // its own from this test.
    recurringOperator();
    ASSERT_TRUE(d().tickFee());
    for (int m : { 3, 4 })
        ASSERT_TRUE(d().tickMonth(gridPosition(1, m)));
    // Taken away after the ticks but before the totals: CalculaTotalDepentes() reads the link
    // table itself, so the receipt covers Joao alone.
    db().exec(QStringLiteral("DELETE FROM AlunosDependentes WHERE DEPENDENTE = '0000000125'"));
    ASSERT_TRUE(d().CalculaTotalDepentes(true));
    ReceiptInProgress& x = r();
    // The whole amount goes on the recurring card, with no cash part.
    x.VALOR_RECEBIDO = x.VALOR_RECORRENTE = x.VALOR_TOTAL_RECEBER;
    x.ID_GALAX = QStringLiteral("1020200310100000");
    x.CODIGO_CARTAO_RECORRENTE = QStringLiteral("99");
    x.PARCELAS_RECORRENTE = 1;
    x.VENCIMENTO_CARTAO_RECORRENTE = QStringLiteral("10/03/2020");
    x.TIPO_COBRANCA_RECORRENTE = QStringLiteral("Venda");
    ASSERT_EQ(post(), db::PostingResult::Committed);
    // Two months of one dependant give two rows with the same charge and the same number.
    EXPECT_EQ(rows(QStringLiteral("SELECT IdGalax, MATRICULA FROM RecorrenteDependentes ORDER BY ID")),
        (QStringList { QStringLiteral("1020200310100000|0000000124"), QStringLiteral("1020200310100000|0000000124") }));
}

// A plan receipt posts each dependant's plan months at his own price; the
// holder's manual discount stays his.
TEST_F(DependantsTest, APlanReceiptPostsEachDependantsPlanWithoutTheHoldersDiscount)
{
    for (const QString& m : { kMember, kJoao })
        plan(m, "003");
    db().exec(QStringLiteral("DELETE FROM AlunosDependentes WHERE DEPENDENTE = '0000000125'"));
    ReceiptDesk& desk = fresh();
    ASSERT_TRUE(desk.tickPlan());
    for (int m : { 3, 4, 5 })
        ASSERT_TRUE(desk.tickMonth(gridPosition(1, m)));
    // The last argument marks an amount, not a percentage. 30,00 over three months takes 10,00 off
    // each, so the holder's rows show 40 out of 50.
    ASSERT_EQ(r().adjustPlan(Adjustment::Discount, reais("30"), false), Adjusted::Applied);
    ASSERT_TRUE(desk.CalculaTotalDepentes(true));
    cash(r().VALOR_TOTAL_RECEBER);
    ASSERT_EQ(post(), db::PostingResult::Committed);
    // Joao's plan comes to 140,00 after his own discount; a third of it, rounded to the cent, is
    // 46.67. None of the holder's 30,00 appears in his rows.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT MATRICULA, MES, VALOR, DESCONTO, VALOR_CADASTRO, PLANO FROM RECEB ORDER BY MATRICULA, MES")),
        (QStringList { QStringLiteral("0000000123|03|40|10|50|003"), QStringLiteral("0000000123|04|40|10|50|003"),
            QStringLiteral("0000000123|05|40|10|50|003"), QStringLiteral("0000000124|03|46.67|0|46.67|003"),
            QStringLiteral("0000000124|04|46.67|0|46.67|003"), QStringLiteral("0000000124|05|46.67|0|46.67|003") }));
    // Posting the dependants must not leave their figures in the receipt: the discount and the
    // current member are still the holder's.
    EXPECT_EQ(r().DESCONTO_MENSALIDADE, reais("30"));
    EXPECT_EQ(r().MATRICULA_ATUAL, kMember);
    // 120,00 from the holder, which is 150,00 less 30,00, plus 140,00 from Joao.
    EXPECT_EQ(money(QStringLiteral("SELECT PLANO FROM Caixa")), reais("260"));
}

// A dependant who left between the totals and the posting is not charged
// for nothing: the receipt is refused before anything is written.
TEST_F(DependantsTest, ADependantWhoLeftBeforeThePostingRefusesTheReceipt)
{
    threeMonths();
    cash(r().VALOR_TOTAL_RECEBER);
    // The totals have accepted Ana by now, so the refusal below can come from nothing but a second
    // check made by the posting itself.
    db().exec(
        QStringLiteral("UPDATE AlunosAtivos SET SAIDA = :D WHERE MATRICULA = '0000000125'"), { { QStringLiteral(":D"), kDay } });
    // Taken after the update above; taken earlier, the comparison would report the test's own
    // change as a difference.
    const QStringList before = snapshot();
    messages().clear();
    EXPECT_EQ(post(), db::PostingResult::Refused);
    EXPECT_EQ(shownWithDetail(), QStringList { QStringLiteral("Aluno Dependente Inativo !|Matrícula : 0000000125") });
    EXPECT_EQ(snapshot(), before);
}

// With one coupon per dependant: each draws one number for all his months
// and leaves its ledger row; the receipt lists the dependants and the
// coupons follow it with each one's totals.
TEST_F(DependantsTest, EachDependantGetsOneCouponNumberForAllHisMonths)
{
    set("Sacvar", "CUPOM_POR_DEPENDENTE", QStringLiteral("Sim"));
    set("Sacvar", "IMPRIMEDEPENDENTE", QStringLiteral("Sim"));
    // The counter starts at 0, so the receipt gets number 1 and the two coupons 2 and 3.
    db().exec(QStringLiteral("INSERT INTO Sequencial1 (NumeroSequencial) VALUES (0)"));
    // The settings above were written after the set-up had built its desk, and the coupons depend
    // on them.
    fresh();
    threeMonths();
    cash(r().VALOR_TOTAL_RECEBER);
    // Built by hand instead of through post(), so that the two print functions can be replaced and
    // what they receive recorded.
    ReceiptPosting p(desk->desk);
    QStringList printed;
    QStringList listed;
    // Kept before posting, for comparison with the document that the print callback receives
    // later.
    const Money holder = r().VALOR_MENSALIDADE, total = r().VALOR_TOTAL_RECEBER;
    p.print = [&](const printing::FeeReceipt& d) {
        // The holder's months and the dependants' apart, each counted once.
        EXPECT_EQ(d.monthsOrPlanTotal, holder);
        EXPECT_EQ(d.dependantsTotal, reais("484"));
        EXPECT_EQ(d.total, total);
        // The comma operators run from left to right: keep the names, record the receipt, then
        // return true to report a successful print.
        return listed = d.dependants, printed << QStringLiteral("recibo ") + d.sequence, true;
    };
    p.printDependant = [&](const printing::DependantReceipt& d) {
        return printed << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                              .arg(d.sequence, d.dependantNumber, d.dependantName, QString::number(d.months),
                                  d.value.toEditText(), d.discount.toEditText(), d.surcharge.toEditText(), d.total.toEditText()),
               true;
    };
    ASSERT_EQ(test::told(p.post()), db::PostingResult::Committed);
    // The coupon rows have the value 0, so they record a number without adding to the day's total.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT OPERACAO, VALOR, NumeroSequencial, MATRICULA FROM LancamentoDiario WHERE VALOR = 0 ORDER BY ID")),
        (QStringList {
            QStringLiteral("DEPENDENTE - MENSAL|0|2|0000000124"), QStringLiteral("DEPENDENTE - MENSAL|0|3|0000000125") }));
    // Three payers with three months each. These rows all keep the number of the receipt; the
    // coupon numbers show up in the ledger and on the coupons.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEB WHERE NumeroSequencial = 1")).toInt(), 9);
    ASSERT_TRUE(test::told(p.printAfterCommit()));
    // The receipt comes first, then the coupons. Joao: 3 x 85,00 = 255,00 less 3 x 8,50. Ana: 3 x
    // 90,25 = 270,75, less 2 x 9,03 = 18,06 for April and May, plus 1,81 for March, gives 254,50.
    EXPECT_EQ(printed,
        (QStringList { QStringLiteral("recibo 000001"),
            QStringLiteral("000002 0000000124 JOAO DA SILVA 3 255,00 25,50 0,00 229,50"),
            QStringLiteral("000003 0000000125 ANA DA SILVA 3 270,75 18,06 1,81 254,50") }));
    EXPECT_EQ(listed, (QStringList { QStringLiteral("0000000124 JOAO DA SILVA"), QStringLiteral("0000000125 ANA DA SILVA") }));
}

// The dependants' steps, their coupons included: a fault at each keeps nothing.
TEST_F(DependantsTest, AFaultAtEachDependantStepLeavesEverythingAsItWas)
{
    set("Sacvar", "CUPOM_POR_DEPENDENTE", QStringLiteral("Sim"));
    // Gives Ana a year row in advance, so that hers is updated while Joao's is inserted; both
    // kinds of fault in the list below then have a step to hit.
    insert(QStringLiteral("RECEBE"), { { "MATRICULA", kAna }, { "ANO", "2020" }, { "FILIAL", "01" } });
    gateway();
    recurringOperator();
    fresh();
    threeMonths();
    // Makes Joao's April an update instead of an insert, for the second fault. It is written after
    // the totals so that ticking the month is not refused.
    insert(QStringLiteral("RECEB"), { { "MATRICULA", kJoao }, { "MES", "04" }, { "ANO", "2020" }, { "VALOR", 1.0 } });
    ReceiptInProgress& x = r();
    cash(x.VALOR_TOTAL_RECEBER);
    // Moves 100,00 from cash to the recurring card. The sum stays the same, but the posting now
    // also writes the rows of the recurring charge.
    x.VALOR_DINHEIRO -= reais("100");
    x.VALOR_RECORRENTE = reais("100");
    x.ID_GALAX = QStringLiteral("1020200310100000");
    x.CODIGO_CARTAO_RECORRENTE = QStringLiteral("99");
    x.VENCIMENTO_CARTAO_RECORRENTE = QStringLiteral("10/03/2020");
    x.TIPO_COBRANCA_RECORRENTE = QStringLiteral("Venda");
    const QList<DependantMonth> lines = x.DEPENDENTES_MESES;
    // Each entry names a table, an operation and a condition on the new row. The conditions choose
    // a dependant's row, so the holder's part has been written when the fault strikes. The last
    // one, a number above 2, lets two numbers pass and fails at the third.
    expectEachFaultKeepsNothing({ { "RECEB", "INSERT", "Receb", "NEW.MATRICULA = '0000000125'" },
                                    { "RECEB", "UPDATE", "Receb", "NEW.MATRICULA = '0000000124'" },
                                    { "RecorrenteDependentes", "INSERT", "Receb", "NEW.MATRICULA = '0000000125'" },
                                    { "RECEBE", "INSERT", "Receb", "NEW.MATRICULA = '0000000124'" },
                                    { "RECEBE", "UPDATE", "Receb", "NEW.MATRICULA = '0000000125'" },
                                    { "RecebAtividade", "INSERT", "RecebAtividade", "NEW.MATRICULA = '0000000125'" },
                                    { "LancamentoDiario", "INSERT", "LancamentoDiario", "NEW.OPERACAO = 'DEPENDENTE - MENSAL'" },
                                    { "Sequencial1", "UPDATE", "Sequencial1", "NEW.NumeroSequencial > 2" } },
        PlanChange::None, [&] {
            // After a fault the receipt in memory must be intact as well: the same number of month
            // lines, and no receipt number left on the first by the failed attempt.
            EXPECT_EQ(r().DEPENDENTES_MESES.size(), lines.size());
            EXPECT_TRUE(r().DEPENDENTES_MESES.first().receipt.isEmpty());
        });
    // The same receipt is posted without a fault, which proves that the failed attempts left it
    // fit for another try.
    ASSERT_EQ(post(), db::PostingResult::Committed);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEB WHERE MATRICULA <> '0000000123'")).toInt(), 6);
    // Two dependants with three months each, though the card pays just 100,00 of the total.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RecorrenteDependentes")).toInt(), 6);
}

// The window: the panel after the grid, and the payment dialog's Cancela
// giving the total back to the holder's amount.
TEST_F(DependantsTest, ThePanelListsTheDependantsAndTheDialogsCancelaRestoresTheTotal)
{
    set("Sacvar", "RECEBIMENTO_DINHEIRO", QStringLiteral("Não"));
    auto w = open();
    messages().clear();
    // Queued before the number is typed, since typing it is what brings up the question about the
    // dependants.
    messages().answer(IDYES);
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    ASSERT_TRUE(w->receipt().INCLUI_DEPENDENTES);
    box(*w, "CBMENSAL")->setChecked(true);
    for (const char* m : { "CBMARATUA", "CBABRATUA", "CBMAIATUA" })
        tickMonth(*w, m);
    button(*w, "BBNCONFIRMAPM")->click();
    EXPECT_TRUE(child(*w, QStringLiteral("GBTITULARDEPENDENTES"))->isVisible());
    // The amount is the member's own discount. Ana shows 0,00 although she pays less, because her
    // reduction comes from the agreement. The window keeps the accents that the printed texts
    // drop.
    EXPECT_EQ(labelText(*w, "LBLDEPENDENTES1"), QStringLiteral("01 - 0000000124 JOÃO DA SILVA 10,00"));
    EXPECT_EQ(labelText(*w, "LBLDEPENDENTES2"), QStringLiteral("02 - 0000000125 ANA DA SILVA 0,00"));
    EXPECT_TRUE(labelText(*w, "LBLDEPENDENTES3").isEmpty());
    // The receipt cannot be confirmed while the panel is open; BBRETORNA has to close it first.
    EXPECT_FALSE(button(*w, "BBNCONFIRMA")->isEnabled());
    if (engine() == db::Engine::SQLite)
        screenshot(*w, "37-dependentes.png");
    button(*w, "BBRETORNA")->click();
    EXPECT_FALSE(child(*w, QStringLiteral("GBTITULARDEPENDENTES"))->isVisible());
    const Money holder = w->receipt().VALOR_TOTAL_RECEBER;
    Money offered;
    // Scheduled before the click on BBNCONFIRMA, because that click does not return until the
    // dialog is closed. The timer fires inside the dialog's event loop, notes the total shown to
    // the user and presses Cancela.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        offered = w->receipt().VALOR_TOTAL_RECEBER;
        button(*dialog, "BBNCANCELA")->click();
    });
    button(*w, "BBNCONFIRMA")->click();
    EXPECT_EQ(offered, holder + reais("484"));
    EXPECT_EQ(w->receipt().VALOR_TOTAL_RECEBER, holder);
    EXPECT_TRUE(w->receipt().DEPENDENTES_MESES.isEmpty());
    // Cancelling the payment removes the amounts but not the choice, so a new confirmation
    // includes the dependants again.
    EXPECT_TRUE(w->receipt().INCLUI_DEPENDENTES);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEB")).toInt(), 0);
}

// Fourteen dependants: the panel shows thirteen and all are charged; the
// printed receipt lists no more than its 21 lines.
TEST_F(DependantsTest, ManyDependantsAreAllChargedThePanelAndTheReceiptShowWhatFits)
{
    // These twenty come on top of Joao and Ana, so the holder has 22 dependants. They are numbered
    // 0000000200 to 0000000219, while their names count from 1 to 20.
    for (int i = 0; i < 20; ++i) {
        const QString number = QStringLiteral("00000002%1").arg(i, 2, 10, QLatin1Char('0'));
        addMember(number, QStringLiteral("DEPENDENTE %1").arg(i + 1));
        insert(QStringLiteral("AlunosDependentes"), { { "MATRICULA", kMember }, { "DEPENDENTE", number } });
    }
    set("Sacvar", "IMPRIMEDEPENDENTE", QStringLiteral("Sim"));
    auto w = open();
    messages().clear();
    messages().answer(IDYES);
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    box(*w, "CBMENSAL")->setChecked(true);
    tickMonth(*w, "CBMARATUA");
    button(*w, "BBNCONFIRMAPM")->click();
    // The thirteenth label is the last one the panel has; the line below makes sure that no
    // fourteenth exists.
    EXPECT_FALSE(labelText(*w, "LBLDEPENDENTES13").isEmpty());
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LBLDEPENDENTES14")), nullptr);
    button(*w, "BBRETORNA")->click();

    // The window was used just for the panel. Posting and printing are done on a desk of their
    // own.
    ReceiptDesk& desk = fresh();
    ASSERT_TRUE(desk.tickFee());
    ASSERT_TRUE(desk.tickMonth(gridPosition(1, 3)));
    ASSERT_TRUE(desk.CalculaTotalDepentes(true));
    // One line per dependant for the single ticked month: the size of the panel does not limit who
    // is charged.
    EXPECT_EQ(r().DEPENDENTES_MESES.size(), 22);
    cash(r().VALOR_TOTAL_RECEBER);
    globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    globals().ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0000");
    // One copy, so that exactly one page document is expected below.
    globals().CONTROLE_NUMEROVIAS = 1;
    QObject owner;
    printer::TextPagePrinter* page = printing::createVDOPrinter1(&owner);
    QTemporaryDir scratch;
    const QByteArray screens = qgetenv("QV_SCREENS");
    // The PDF is kept in the folder named by QV_SCREENS, and then for the SQLite run alone. In
    // other cases it goes to the temporary folder, which disappears with the test.
    const QDir folder(screens.isEmpty() || engine() != db::Engine::SQLite ? scratch.path() : QString::fromLocal8Bit(screens));
    page->OutputFileName = folder.filePath(QStringLiteral("37-recibo.pdf"));
    QList<QStringList> pages;
    // The watcher holds a reference to the local list, so it is taken off again as soon as
    // printing is done.
    printing::setPageDocumentWatcher([&pages](const QStringList& lines) { pages << lines; });
    ReceiptPosting p(desk);
    ASSERT_EQ(test::told(p.post()), db::PostingResult::Committed);
    ASSERT_TRUE(test::told(p.printAfterCommit()));
    printing::setPageDocumentWatcher({});
    ASSERT_EQ(pages.size(), 1);
    const QString text = pages[0].join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("0000000124 JOAO DA SILVA"))) << text.toStdString();
    // The list has 21 lines: Joao, Ana and nineteen of the added members. As those count from 200,
    // the last one printed is 0000000218, DEPENDENTE 19.
    EXPECT_TRUE(text.contains(QStringLiteral("0000000218 DEPENDENTE 19")));
    EXPECT_FALSE(text.contains(QStringLiteral("0000000219 DEPENDENTE 20")));
    // The dependant left off the paper still has his payment row.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEB WHERE MATRICULA <> '0000000123'")).toInt(), 22);
}

} // namespace

} // namespace dependants_dbtest

} // namespace qv::test
