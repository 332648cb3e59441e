/*
 * Drives the posting of a cash desk receipt against a real database and compares the rows it
 * leaves, table by table. A test fills the receipt in progress with amounts and ticked means of
 * payment, calls the posting and reads back the ledger, the payments, the register and the
 * member's rows. Several tests make the database refuse chosen writes one after another and
 * require that neither the tables nor the receipt in memory have changed. Others cover refusals,
 * printing hooks, the window itself and two workstations at once. Settings are written before the
 * desk is built, and printing on a receipt printer is a second call after the commit.
 */
#include "cashregister/receiptnumbers.h"
#include "postingfixture.h"
#include "support/told.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace posting_dbtest {

namespace {

// The smallest receipt: one charge of 80 paid in cash. It shows the row format the other tests
// rely on: columns joined by a bar, dates in ISO form, whole amounts without decimals and other
// amounts with two, such as 33.33.
TEST_F(ReceiptPostingTest, AnEnrolmentOf80WritesItsRowTheLedgerThePaymentAndTheRegister)
{
    r().VALOR_MATRICULA = reais("80");
    cash(reais("80"));
    ASSERT_EQ(post(), db::PostingResult::Committed);
    // The number is kept in memory as six digits with leading zeros, while the tables store the
    // plain number, here 000001 against 1.
    EXPECT_EQ(globals().NUMERO_CUPOM_ATUAL, QStringLiteral("000001"));
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT MATRICULA, DATA_PAGTO, VALOR_MATRICULA, OPERADOR, USUARIO, PDR, NumeroSequencial, RECEPCIONISTA "
                  "FROM Matricula")),
        QStringList { QStringLiteral("0000000123|2020-03-10|80|01|99|1|1|01") });
    EXPECT_EQ(rows(QStringLiteral("SELECT MATRICULA, OPERACAO, VALOR, NumeroSequencial FROM LancamentoDiario")),
        QStringList { QStringLiteral("0000000123|MATRICULA|80|1") });
    // A single charge names itself in OPERACAO. When several charges share the receipt the same
    // column reads RECEBIMENTOS, as the next test shows.
    EXPECT_EQ(rows(QStringLiteral("SELECT MATRICULA, TIPO_RECEBIMENTO, OPERACAO, VALOR, VALOR_RPS, DATA_RPS FROM Formarecebe")),
        QStringList { QStringLiteral("0000000123|D|MATRICULA|80|80|2020-03-10") });
    EXPECT_EQ(rows(QStringLiteral("SELECT TipoRecebimento, Valor, NumeroSequencial FROM RecebimentoDiario")),
        QStringList { QStringLiteral("DINHEIRO|80|1") });
    EXPECT_EQ(rows(QStringLiteral("SELECT MATRICULA, DINHEIRO, DINHEIRO_OP, MENSAL FROM Caixa")),
        QStringList { QStringLiteral("80|80|80|0") });
    // Posting fills this field on the receipt itself. The fault checks of the next test expect it
    // empty again after a refused write, so a rollback has to cover memory as well as the tables.
    EXPECT_EQ(r().OPERACAO_RECEBIMENTO, QStringLiteral("MATRICULA"));
}

// Enrolment, medical and nutritional evaluations with a booking, a lock,
// an other item in three months, a locker month, a pending debt, two
// cheques, a credit card in three, cash, a plan change and a new discount.
TEST_F(ReceiptPostingTest, AFaultAtEachWriteLeavesEverythingAsItWasAndTheRetryPostsTheSame)
{
    // The status X marks the item as chosen. Parc_Meses of 3 makes the posting spread the 100 over
    // three OutrosReceb rows instead of writing one.
    db().exec(
        QStringLiteral("INSERT INTO TempOutrosReceb (STATUS, CODIGO, DESCRICAO, VALOR, VALOR_PAGO, VALORDESCONTO, Parc_Meses) "
                       "VALUES ('X', '001', 'AGUA', 100, 100, 0, 3)"));
    db().exec(QStringLiteral("INSERT INTO TempRecebArmario (STATUS, MES, ANO, VALOR, VALOR_PAGO, VALORDESCONTO, VALORACRESCIMO) "
                             "VALUES ('X', '03', '2020', 24, 24, 0, 0)"));
    ReceiptInProgress& x = r();
    x.VALOR_MATRICULA = reais("80");
    x.VALOR_MEDICA = reais("30");
    x.DATA_AVALIACAO_MEDICA = QStringLiteral("20/03/2020");
    x.AGENDA_MEDICA = QStringLiteral("Médica");
    x.TAG_MEDICA = confirmedTag(ItemMedica);
    x.HORA_MEDICA = QStringLiteral("08:00");
    x.AVALIADOR_MEDICA = QStringLiteral("0000000001");
    x.VALOR_NUTRICIONISTA = reais("40");
    x.DATA_AVALIACAO_NUTRICIONISTA = QStringLiteral("21/03/2020");
    x.VALOR_MENSALIDADE = reais("25");
    // With the lock tag set, the 25 in VALOR_MENSALIDADE is posted as a lock: it shows up as
    // TRANCAMENTO in the ledger and in Trancamento, and the March column of the year row takes the
    // same amount.
    x.TAG_TRANCAMENTO = 1;
    x.TOTAL_OUTROS = reais("100");
    x.TOTAL_ARMARIO = reais("24");
    x.DESCONTO_CADASTRO_ALUNO = 10;
    desk->desk.choose(true, QStringLiteral("003"));
    // Both sides must come to 299. The charges are 80 + 30 + 40 + 25 + 100 + 24, and the means set
    // below are 20 pending, 79 in cheques, 100 by card and 100 in cash. Change one amount and the
    // other side has to follow.
    x.VALOR_TOTAL_RECEBER = x.VALOR_RECEBIDO = reais("299");
    x.VALOR_PENDENCIA = reais("20");
    x.DESCRICAO_PENDENCIA = QStringLiteral("FALTOU TROCO");
    x.VALOR_CHEQUE = reais("79");
    x.CHEQUES[0] = ListedCheque { QDate(2020, 4, 10), QStringLiteral("341"), QStringLiteral("0123"), QStringLiteral("000777"),
        reais("50") };
    // A cheque without value sits between two real ones, so the test can see that it is skipped
    // and that the cheque after it is still written. The two real ones, 50 and 29, make up the 79
    // of VALOR_CHEQUE.
    x.CHEQUES[1]
        = ListedCheque { QDate(2020, 4, 12), QStringLiteral("341"), QStringLiteral("0123"), QStringLiteral("000778"), Money() };
    x.CHEQUES[2] = ListedCheque { QDate(2020, 5, 10), QStringLiteral("341"), QStringLiteral("0123"), QStringLiteral("000779"),
        reais("29") };
    x.QUANTIDADE_CHEQUES = 3;
    x.VALOR_CARTAO_CREDITO = reais("100");
    x.CODIGO_CARTAO_CREDITO = QStringLiteral("07");
    x.PARCELAS_CARTAO_CREDITO = 3;
    x.VALOR_DINHEIRO = reais("100");
    for (Means m : { Means::Pending, Means::Cheque, Means::Card, Means::Cash })
        x.meansTicked[std::size_t(m)] = true;

    // The lock month of March 2020.
    x.grid[gridPosition(1, 3) - 1].ticked = true;
    // The count of marked months is kept beside the grid, so a test that ticks a grid cell by hand
    // has to set it as well. The grid position counts from 1 and the array from 0, hence the
    // subtraction above.
    x.MESES_MARCADOS = 1;
    // The number table starts empty. With a row at 0 in place, drawing the first number is an
    // UPDATE, which the first fault in the list below can refuse.
    db().exec(QStringLiteral("INSERT INTO Sequencial1 (NumeroSequencial) VALUES (0)"));
    // Each entry names a table and the kind of statement to refuse there. Tables written in two
    // ways, such as RECEBE with its INSERT and then its UPDATE, appear once for each. A write
    // added to the posting needs an entry here, or a fault at that point goes untested.
    expectEachFaultKeepsNothing(
        { { "Sequencial1", "UPDATE", "Sequencial1" }, { "LancamentoDiario", "INSERT", "LancamentoDiario" },
            { "Formarecebe", "INSERT", "Formarecebe" }, { "RecebimentoDiario", "INSERT", "RecebimentoDiario" },
            { "Matricula", "INSERT", "Matricula" }, { "Medica", "INSERT", "Medica" },
            { "AlunosAtivos", "UPDATE", "Alunos Ativos" }, { "Alunos", "UPDATE", "Alunos" },
            { "Nutricionista", "INSERT", "Nutricionista" }, { "AgendadoMedica", "INSERT", "AgendadoMedica" },
            { "Trancamento", "INSERT", "Trancamento" }, { "HistoricoTrancamento", "INSERT", "HistoricoTrancamento" },
            { "OutrosReceb", "INSERT", "OutrosReceb" }, { "RecebArmario", "INSERT", "RecebArmario" },
            { "Pendencia", "INSERT", "Pendencia" }, { "Caixa", "UPDATE", "Caixa" },
            { "PLANOMENSALIDADE", "INSERT", "PlanoMensalidade" }, { "RECEBE", "INSERT", "Recebe" },
            { "RECEBE", "UPDATE", "Recebe" } },
        PlanChange::Plan, [&] {
            // The receipt in progress is the one the cashier confirmed.
            EXPECT_EQ(r().TAG_TRANCAMENTO, 1);
            // These three are filled in by the posting as it goes along. If a refused write left
            // them set, the retry would start from a receipt that differs from the one confirmed.
            EXPECT_TRUE(r().OPERACAO_RECEBIMENTO.isEmpty());
            EXPECT_TRUE(r().VALOR_MENSALIDADE_PLANO.isZero());
            EXPECT_TRUE(r().MES_ANO_PAGO.isEmpty());
        });

    messages().clear();
    ASSERT_EQ(post(PlanChange::Plan), db::PostingResult::Committed);
    EXPECT_TRUE(messages().shown().isEmpty());
    // The number is 1 although many refused attempts came before: a posting that is rolled back
    // gives its number back, so the receipts stay without gaps.
    EXPECT_EQ(value(QStringLiteral("SELECT NumeroSequencial FROM Sequencial1")).toInt(), 1);
    // Each charge and each means adds to its own column of the register. The means are kept a
    // second time in the columns ending in _OP, which receive the same amounts here.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT MATRICULA, MEDICA, NUTRICIONISTA, MENSAL, OUTROS, ARMARIO, DINHEIRO, CHEQUE, CARTAO, PENDENCIA, "
                  "DINHEIRO_OP, CHEQUE_OP, CARTAO_OP, PENDENCIA_OP FROM Caixa")),
        QStringList { QStringLiteral("80|30|40|25|100|24|100|79|100|20|100|79|100|20") });
    // The order by ID is the order of writing. The lock comes first, before the enrolment, and
    // other items and locker months go under their own description, the locker with its month and
    // year.
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO, VALOR FROM LancamentoDiario ORDER BY ID")),
        (QStringList { QStringLiteral("TRANCAMENTO|25"), QStringLiteral("MATRICULA|80"), QStringLiteral("AVALIACAO MEDICA|30"),
            QStringLiteral("AVALIACAO NUTRICIONAL|40"), QStringLiteral("AGUA|100"), QStringLiteral("ARMARIO - 03/2020|24") }));
    // 100 over three months: 33,3333 each, due a month apart.
    EXPECT_EQ(rows(QStringLiteral("SELECT VALOR, VALOR_PAGO, DataVencimento FROM OutrosReceb ORDER BY ID")),
        (QStringList { QStringLiteral("33.33|33.33|2020-03-10"), QStringLiteral("33.33|33.33|2020-04-10"),
            QStringLiteral("33.33|33.33|2020-05-10") }));
    // The raw value counts ten-thousandths, so 999999 is 99,9999: three times 33,3333. The last
    // ten-thousandth of the 100 is not added to any instalment, and the sum is checked against
    // that and not against 100.
    EXPECT_EQ(money(QStringLiteral("SELECT SUM(VALOR) FROM OutrosReceb")), Money::fromRaw(999999));
    // The cheques of value one and two seconds after the start; the zero cheque is not written.
    EXPECT_EQ(rows(QStringLiteral("SELECT TIPO_RECEBIMENTO, VALOR, HORA, NCHEQUE, DATA_VENCIMENTO, OPERACAO FROM Formarecebe "
                                  "WHERE TIPO_RECEBIMENTO IN ('P', 'C', 'D') ORDER BY ID")),
        (QStringList { QStringLiteral("P|20|10:00:00||2020-03-10|RECEBIMENTOS"),
            QStringLiteral("C|50|10:00:01|000777|2020-04-10|RECEBIMENTOS"),
            QStringLiteral("C|29|10:00:02|000779|2020-05-10|RECEBIMENTOS"),
            QStringLiteral("D|100|10:00:00||2020-03-10|RECEBIMENTOS") }));
    // This table gets one row per means, not per payment: the two cheques of 50 and 29 appear as a
    // single 79, and the three card instalments as a single 100. The rows follow the same order as
    // the payments.
    EXPECT_EQ(rows(QStringLiteral("SELECT TipoRecebimento, Valor FROM RecebimentoDiario ORDER BY ID")),
        (QStringList { QStringLiteral("PENDENCIA|20"), QStringLiteral("CHEQUE|79"), QStringLiteral("CARTAO C|100"),
            QStringLiteral("DINHEIRO|100") }));
    // The card rows are left out of the list above because they are stored under the type A, one
    // for each of the three instalments.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'A'")).toInt(), 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT ARMARIO, MES, ANO, VALOR_PAGO, NUMEROSEQUENCIAL FROM RecebArmario")),
        QStringList { QStringLiteral("007|03|2020|24|1") });
    // The booking takes the value of the evaluation and the number of this receipt. Both matter
    // later, because moving the booking to another day has to carry them over.
    EXPECT_EQ(rows(QStringLiteral("SELECT DATA, HORA, AVALIADOR, VALOR, NumeroSequencial FROM AgendadoMedica")),
        QStringList { QStringLiteral("2020-03-20|08:00|0000000001|30|1") });
    EXPECT_EQ(rows(QStringLiteral("SELECT VALOR_TRANCAMENTO FROM Trancamento")), QStringList { QStringLiteral("25") });
    EXPECT_EQ(rows(QStringLiteral("SELECT TRANCAMENTO, PRAZO, DIAS FROM HistoricoTrancamento")),
        QStringList { QStringLiteral("2020-03-10|2020-03-10|0") });
    EXPECT_EQ(rows(QStringLiteral("SELECT PLANO FROM PLANOMENSALIDADE")), QStringList { QStringLiteral("003") });
    // The member is kept in two tables and the posting has to update both alike. The table name
    // goes to the failure output, since the same query runs for each.
    for (const char* t : { "AlunosAtivos", "Alunos" })
        EXPECT_EQ(
            rows(QStringLiteral("SELECT DESCONTO, DATA_MEDICA, DATA_NUTRI, DATA_TRANCAMENTO, PENDENCIA, DATA_PENDENCIA FROM %1")
                     .arg(QString::fromLatin1(t))),
            QStringList { QStringLiteral("10|2020-03-20|2020-03-21|2020-03-10|20|2020-03-10") })
            << t;
    // Only a posting that commits clears the lock tag. The check after each fault expected it
    // still at 1, because a retry without it would charge the 25 as something other than a lock.
    EXPECT_EQ(r().TAG_TRANCAMENTO, 0);
    // A lock month is paid in the year row and has no month row.
    EXPECT_EQ(rows(QStringLiteral("SELECT ANO, MAR, VALOR_MAR, MAR_NumeroSequencial, MAR_OPE, MAR_USU, FILIAL, PDR FROM RECEBE")),
        QStringList { QStringLiteral("2020|10/03/2020|25|1|01|99|01|1") });
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEB")).toInt(), 0);
}

// With a fiscal printer the coupon prints inside the posting: only once
// every write before it is in.
TEST_F(ReceiptPostingTest, TheCouponPrintsOnlyOnceEveryWriteIsIn)
{
    // The fiscal printer must be in place before the desk is built again, together with the tax
    // settings below. It is also the witness of the test: its journal shows whether anything was
    // printed.
    const FiscalDesk fiscal(globals());
    set("Sacvar", "ISS", QStringLiteral("Sim"));
    set("Sacvar", "VALOR_ISS", 5.0); // a rate the printer has
    desk = newDesk(db());
    r().VALOR_MATRICULA = reais("80");
    cash(reais("80"));
    db().exec(QStringLiteral("INSERT INTO Sequencial1 (NumeroSequencial) VALUES (0)"));
    // The journal is copied before the faults start. Comparing it byte for byte after each refused
    // write shows a coupon that went out too early, something no rollback of the database could
    // take back.
    const QByteArray printed = fiscal.journal();
    // The fiscal printer numbers the receipt: no Sequencial1 to write.
    expectEachFaultKeepsNothing(
        { { "LancamentoDiario", "INSERT", "LancamentoDiario" }, { "Formarecebe", "INSERT", "Formarecebe" },
            { "RecebimentoDiario", "INSERT", "RecebimentoDiario" }, { "Matricula", "INSERT", "Matricula" },
            { "Caixa", "UPDATE", "Caixa" } },
        PlanChange::None, [&] { EXPECT_EQ(fiscal.journal(), printed) << "printed before a write was in"; });
    messages().clear();
    // The posting reports its errors through messages, so the first one is added to the failure
    // output. The lookup by value gives an empty message when there is none.
    ASSERT_EQ(post(), db::PostingResult::Committed)
        << messages().shown().value(0).text.toStdString() << " / " << messages().shown().value(0).detail.toStdString();
    // The counterpart of the check made during the faults: once the posting commits, the journal
    // must have grown. Without this line a printer that never prints would pass the test.
    EXPECT_NE(fiscal.journal(), printed);
}

// The first debt of 50 sets the amount and the date on the member. The second, of 20 two days
// later, raises the amount to 70 but leaves the date at 10/03/2020, so the member's row tells
// since when something is owed.
TEST_F(ReceiptPostingTest, AFurtherPendingDebtAddsUpAndKeepsTheFirstDate)
{
    const struct {
        QDate day;
        const char* debt;
        const char* total;
    } steps[] = { { kDay, "50", "50" }, { QDate(2020, 3, 12), "20", "70" } };
    for (const auto& s : steps) {
        // The business day of the posting follows the opening date of the register, so moving that
        // date and building the desk again is how the test gets to 12 March.
        db().exec(QStringLiteral("UPDATE Caixa SET DATAABERTURA = :D"), { { QStringLiteral(":D"), s.day } });
        desk = newDesk(db());
        // The whole receipt stays pending: what is to be received, what counts as received and the
        // debt are the same amount, and no other means is ticked.
        r().VALOR_TOTAL_RECEBER = r().VALOR_RECEBIDO = r().VALOR_PENDENCIA = reais(s.debt);
        r().meansTicked[std::size_t(Means::Pending)] = true;
        ASSERT_EQ(post(), db::PostingResult::Committed);
        for (const char* t : { "AlunosAtivos", "Alunos" })
            EXPECT_EQ(rows(QStringLiteral("SELECT PENDENCIA, DATA_PENDENCIA FROM %1").arg(QString::fromLatin1(t))),
                QStringList { QStringLiteral("%1|2020-03-10").arg(QString::fromLatin1(s.total)) })
                << t;
    }
    // The table of debts keeps one row for each posting with its own day and amount. The running
    // total and the first date exist only in the two member tables.
    EXPECT_EQ(rows(QStringLiteral("SELECT DATA, VALOR FROM Pendencia ORDER BY ID")),
        (QStringList { QStringLiteral("2020-03-10|50"), QStringLiteral("2020-03-12|20") }));
}

// A booking moved to another day keeps what was paid for it and its receipt;
// one that had no number gets none, never the last receipt's.
TEST_F(ReceiptPostingTest, ARescheduledBookingKeepsItsValueAndNumberAndDrawsNoNumber)
{
    // The first case carries the number 17 over to the new day. The second has 0 and must stay at
    // 0, which a posting that fills in missing numbers would fail.
    const struct {
        int oldNumber;
        const char* expected;
    } cases[] = { { 17, "2020-03-20|30|17" }, { 0, "2020-03-20|30|0" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oldNumber);
        db().exec(QStringLiteral("DELETE FROM AgendadoMedica"));
        insert(QStringLiteral("AgendadoMedica"),
            { { "MATRICULA", kMember }, { "DATA", QDate(2020, 3, 15) }, { "HORA", "09:00" }, { "VALOR", 30.0 },
                { "NumeroSequencial", c.oldNumber } });
        // A number left from an earlier receipt. It differs from both cases, so a posting that
        // wrote the current number into the booking would show a 5, and one that drew a new number
        // would change it.
        globals().NUMERO_CUPOM_ATUAL = QStringLiteral("000005");
        desk = newDesk(db());
        ReceiptInProgress& x = r();
        // The member and the old day identify the booking to be moved. The evaluation has no
        // amount on this receipt, which makes it a move and not a sale. The single row expected
        // below shows that the old day does not stay behind.
        x.MATRICULA_AGENDADO_MEDICA = kMember;
        x.DATA_AGENDADO_MEDICA = QDate(2020, 3, 15);
        x.AGENDA_MEDICA = QStringLiteral("Médica");
        x.TAG_MEDICA = confirmedTag(ItemMedica);
        x.DATA_AVALIACAO_MEDICA = QStringLiteral("20/03/2020");
        x.HORA_MEDICA = QStringLiteral("10:00");
        messages().clear();
        // The answer is queued before the posting because the question comes up while the posting
        // runs.
        messages().answer(IDNO); // no rescheduling ticket
        ASSERT_EQ(post(), db::PostingResult::Committed);
        EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Deseja imprimir recibo de remarcação ?") });
        EXPECT_EQ(rows(QStringLiteral("SELECT DATA, VALOR, NumeroSequencial FROM AgendadoMedica")),
            QStringList { QString::fromLatin1(c.expected) });
        // A move without a ticket takes no money, so it draws no number and leaves no evaluation
        // and no ledger row. What does change, besides the booking, is the evaluation date on the
        // member.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Sequencial1")).toInt(), 0);
        EXPECT_EQ(globals().NUMERO_CUPOM_ATUAL, QStringLiteral("000005"));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Medica")).toInt(), 0);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM LancamentoDiario")).toInt(), 0);
        EXPECT_EQ(value(QStringLiteral("SELECT DATA_MEDICA FROM AlunosAtivos")).toDate(), QDate(2020, 3, 20));
    }
}

// 300 by credit card in three on Friday 03/01/2020, term 30 days, fee 2,5 %.
TEST_F(ReceiptPostingTest, CreditCardInstalmentsFallOnWorkingDaysAndEnterTheInvoiceBatchAsTheMeansSay)
{
    // Each instalment is a third less the fee: 100 gives 97,50 and 66,67 gives 65. The 30 days run
    // from the previous due date after it was moved: 3 January leads to Sunday 2 February, moved
    // to Monday 3, then to 4 March and 3 April. With the card alone the first DATA_RPS is the
    // business day and the next ones lie 30 days before the due date. With cash in the receipt
    // DATA_RPS equals the due date.
    const struct {
        const char* cash;
        const char* card;
        QStringList expected; // VALOR, VALOR_CARTAO, DATA_VENCIMENTO, DATA_RPS
    } cases[] = {
        { "0", "300",
            { QStringLiteral("97.50|100|2020-02-03|2020-01-03"), QStringLiteral("97.50|100|2020-03-04|2020-02-03"),
                QStringLiteral("97.50|100|2020-04-03|2020-03-04") } },
        { "100", "200",
            { QStringLiteral("65|66.67|2020-02-03|2020-02-03"), QStringLiteral("65|66.67|2020-03-04|2020-03-04"),
                QStringLiteral("65|66.67|2020-04-03|2020-04-03") } },
    };
    // One change of the opening date serves both cases, since each builds its desk after it.
    db().exec(QStringLiteral("UPDATE Caixa SET DATAABERTURA = :D"), { { QStringLiteral(":D"), QDate(2020, 1, 3) } });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cash);
        // Both cases post the same kind of rows, so the payments of the first have to go before
        // the second is compared.
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        db().exec(QStringLiteral("DELETE FROM RecebimentoDiario"));
        desk = newDesk(db());
        ReceiptInProgress& x = r();
        x.VALOR_MATRICULA = reais("300");
        x.VALOR_TOTAL_RECEBER = x.VALOR_RECEBIDO = reais("300");
        x.VALOR_DINHEIRO = reais(c.cash);
        // Cash is ticked only when there is some. The first case is therefore a pure card receipt,
        // which is what makes its DATA_RPS differ from the second.
        x.meansTicked[std::size_t(Means::Cash)] = !x.VALOR_DINHEIRO.isZero();
        x.VALOR_CARTAO_CREDITO = reais(c.card);
        x.meansTicked[std::size_t(Means::Card)] = true;
        x.CODIGO_CARTAO_CREDITO = QStringLiteral("07");
        x.PARCELAS_CARTAO_CREDITO = 3;
        ASSERT_EQ(post(), db::PostingResult::Committed);
        EXPECT_EQ(rows(QStringLiteral(
                      "SELECT VALOR, VALOR_CARTAO, DATA_VENCIMENTO, DATA_RPS FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'A' "
                      "ORDER BY ID")),
            c.expected);
        EXPECT_EQ(rows(QStringLiteral("SELECT CARTAO, TAXA_ADM FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'A'")).value(0),
            QStringLiteral("07|2.50"));
        // All three instalments of a plain credit card carry this flag as true. The recurring card
        // further down is the opposite case and has none.
        EXPECT_EQ(
            value(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'A' AND BaixaCartao = :T"), true)
                .toInt(),
            3);
        // The daily receipts take the full card amount, 300 or 200, without the fee. The fee
        // lowers only VALOR in the single payment rows.
        EXPECT_EQ(rows(QStringLiteral("SELECT Valor FROM RecebimentoDiario WHERE TipoRecebimento = 'CARTAO C'")),
            QStringList { QString::fromLatin1(c.card) });
    }
}

// With RECEBIMENTO_DINHEIRO on, the split is ignored as a whole. The receipt below holds a ticked
// cheque of 80 beside the cash of 80, and a posting that followed the ticks would record 160 for a
// charge of 80.
TEST_F(ReceiptPostingTest, CashOnlyModeWritesOneCashRowWhateverTheSplitSays)
{
    set("Sacvar", "RECEBIMENTO_DINHEIRO", QStringLiteral("Sim"));
    desk = newDesk(db());
    r().VALOR_MATRICULA = reais("80");
    cash(reais("80"));
    r().meansTicked[std::size_t(Means::Cheque)] = true;
    r().VALOR_CHEQUE = reais("80"); // left over from a split the dialog never showed
    ASSERT_EQ(post(), db::PostingResult::Committed);
    EXPECT_EQ(rows(QStringLiteral("SELECT TIPO_RECEBIMENTO, VALOR FROM Formarecebe")), QStringList { QStringLiteral("D|80") });
    EXPECT_EQ(rows(QStringLiteral("SELECT TipoRecebimento, Valor FROM RecebimentoDiario")),
        QStringList { QStringLiteral("DINHEIRO|80") });
}

// Two plain functions, tested without a database. A receptionist code loses its outer blanks and
// is filled up to two digits, so 7 becomes 07. A blank inside, a letter or an empty text gives no
// code at all.
TEST(ReceiptChecks, TheReceptionistCodeAndTheInstalmentsAreRefusedBeforeAnythingIsWritten)
{
    const struct {
        const char* typed;
        std::optional<QString> code;
    } codes[] = { { "7", QStringLiteral("07") }, { " 12", QStringLiteral("12") }, { "1 2", std::nullopt }, { "A", std::nullopt },
        { "", std::nullopt } };
    for (const auto& c : codes)
        EXPECT_EQ(receptionistCode(QString::fromLatin1(c.typed)), c.code) << c.typed;
    // The card amount is divided by the number of instalments, so a ticked card with 0 of them has
    // to be refused. One instalment is the lowest number accepted.
    ReceiptInProgress r;
    r.VALOR_CARTAO_CREDITO = reais("30");
    r.meansTicked[std::size_t(Means::Card)] = true;
    r.PARCELAS_CARTAO_CREDITO = 0;
    EXPECT_TRUE(instalmentsRefusal(r));
    r.PARCELAS_CARTAO_CREDITO = 1;
    EXPECT_FALSE(instalmentsRefusal(r));
}

// Two cash desks confirm at the same moment, each on its own register and number table.
TEST_F(ReceiptPostingTest, TwoWorkstationsPostAtOnceEachWithItsOwnNumbers)
{
    if (engine() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "two servers' sessions are a PostgreSQL matter";
    // Workstation 2 needs its own number table, an open register and a member before the threads
    // start, because both of them begin posting straight away.
    cashregister::ensureSequencialTable(db(), 2);
    openRegister(db(), 2, kDay);
    addMember(QStringLiteral("0000000456"), QStringLiteral("JOSE"));
    const db::DataLink link = this->link();
    constexpr int kReceipts = 5;
    // A starting gate. Each thread raises it once its connection and settings are open and then
    // waits for 2, so that the ten postings really overlap and one desk does not finish while the
    // other is still connecting.
    std::atomic<int> ready { 0 };
    auto workstation = [&](int pdr, const QString& matricula, int* committed) {
        // The two threads set different workstation numbers at the same time, so each needs its
        // own set of globals. The override stands first because the assignments after it, and
        // every posting in the thread, depend on it.
        GlobalsOverride state;
        globals().NUMERO_PDR = pdr;
        globals().USUARIO_ATUAL = "99";
        globals().FILIAL_ATUAL = QStringLiteral("01");
        globals().OPERADOR_ATUAL = "01";
        // Each thread opens its own connection and reads the settings through it. A shared
        // connection would put both desks into one session and the test would no longer show two
        // transactions side by side.
        auto c = db::Connection::open(link, QStringLiteral("desk%1").arg(pdr));
        scratchTables(*c);
        settingsdata::ParameterRow sacvar(*c, settingsdata::ParameterTable::Sacvar),
            sacvar2(*c, settingsdata::ParameterTable::Sacvar2);
        sacvar.open();
        sacvar2.open();
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        for (int i = 0; i < kReceipts; ++i) {
            // A new desk for each receipt, as after Confirma. The day and the member must be set
            // before the receipt is filled, and the receipt is reached through the test seam.
            ReceiptDesk d(*c, sacvar, sacvar2);
            d.setBusinessDay(kDay);
            d.setMember(*findDeskMember(*c, matricula));
            ReceiptInProgress& r = ReceiptDeskSeam::receipt(d);
            r.VALOR_MATRICULA = r.VALOR_TOTAL_RECEBER = r.VALOR_RECEBIDO = r.VALOR_DINHEIRO = Money::fromReais(80);
            r.meansTicked[std::size_t(Means::Cash)] = true;
            // The thread only counts its commits; the checks wait until both have ended. Each
            // thread writes its own counter, and it is read after the join, so a plain int is
            // enough.
            if (test::told(ReceiptPosting(d).post()) == db::PostingResult::Committed)
                ++*committed;
        }
    };
    int one = 0, two = 0;
    std::thread a(workstation, 1, kMember, &one);
    std::thread b(workstation, 2, QStringLiteral("0000000456"), &two);
    a.join();
    b.join();
    EXPECT_EQ(one, kReceipts);
    EXPECT_EQ(two, kReceipts);
    for (int pdr : { 1, 2 }) {
        SCOPED_TRACE(pdr);
        // Five receipts on each desk leave both number tables at 5. If the desks shared one table,
        // the two together would have drawn ten numbers from it.
        EXPECT_EQ(value(QStringLiteral("SELECT NumeroSequencial FROM Sequencial%1").arg(pdr)).toInt(), kReceipts);
        // The numbers must read 1 to 5 in the order of writing: no gap, no duplicate and none
        // taken by the other desk.
        EXPECT_EQ(rows(QStringLiteral("SELECT NumeroSequencial FROM Matricula WHERE PDR = %1 ORDER BY ID").arg(pdr)),
            (QStringList { "1", "2", "3", "4", "5" }));
        // Five enrolments of 80 make 400 on each register. An update lost between the two
        // sessions, or booked on the wrong workstation, would change one of the sums.
        EXPECT_EQ(rows(QStringLiteral("SELECT MATRICULA, DINHEIRO FROM Caixa WHERE PDR = %1").arg(pdr)),
            QStringList { QStringLiteral("400|400") });
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE PDR = %1").arg(pdr)).toInt(), kReceipts);
    }
}

} // namespace

namespace {

// The cashier's way: the receptionist, the member, the enrolment, Confirma.
TEST_F(ReceiptPostingTest, ConfirmaPostsTheReceiptAndClearsTheWindowForTheNextMember)
{
    set("Sacvar", "VALORMATRICULA", 80.0);
    set("Sacvar", "RECEBIMENTO_DINHEIRO", QStringLiteral("Sim"));
    set("Sacvar2", "CONTROLEPORRECEPCIONISTA", QStringLiteral("Sim"));
    // The operator 00 exists on purpose. If blanks were filled up to 00, the code would be found
    // and accepted, and the message expected below would not appear.
    db::insertRow(db(), QStringLiteral("Operadores"),
        { { QStringLiteral("CODIGO"), QStringLiteral("00") }, { QStringLiteral("NOME"), QStringLiteral("NINGUEM") } });
    db::insertRow(db(), QStringLiteral("Operadores"),
        { { QStringLiteral("CODIGO"), QStringLiteral("05") }, { QStringLiteral("NOME"), QStringLiteral("BIA") } });
    auto w = open();
    auto* receptionist = child<QLineEdit>(*w, QStringLiteral("EDTRECEPCIONISTA"));
    // Blanks are no code, not the code 00.
    messages().clear();
    receptionist->setText(QStringLiteral("  "));
    // Key 13 is Enter. The window looks the code up at this point, so setting the text alone would
    // not choose a receptionist.
    EXPECT_TRUE(w->EDTRECEPCIONISTAKeyPress(13));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Código não cadastrado !"));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Operador - Recepcionista"));
    EXPECT_TRUE(w->receipt().CODIGO_RECEPCIONISTA.isEmpty());
    receptionist->setText(QStringLiteral("5"));
    w->EDTRECEPCIONISTAKeyPress(13);
    EXPECT_EQ(receptionist->text(), QStringLiteral("05"));

    // The member comes first and the enrolment second, as at the desk. Ticking the box takes the
    // fee of 80 from VALORMATRICULA, so the test types no amount.
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    box(*w, "CBMATRICULA")->setChecked(true);
    screenshot(*w, "35-before-confirma.png");
    messages().clear();
    button(*w, "BBNCONFIRMA")->click();
    EXPECT_TRUE(messages().shown().isEmpty());
    // The enrolment keeps both people apart, the operator 01 and the receptionist 05. The ledger,
    // with the control by receptionist switched on, is written under 05 in its OPERADOR column.
    EXPECT_EQ(rows(QStringLiteral("SELECT VALOR_MATRICULA, OPERADOR, RECEPCIONISTA, NumeroSequencial FROM Matricula")),
        QStringList { QStringLiteral("80|01|05|1") });
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERADOR, OPERACAO, VALOR FROM LancamentoDiario")),
        QStringList { QStringLiteral("05|MATRICULA|80") });
    EXPECT_EQ(rows(QStringLiteral("SELECT MATRICULA, DINHEIRO FROM Caixa")), QStringList { QStringLiteral("80|80") });
    expectCleared(*w);
    // The cleared window has nothing left to confirm. With the button disabled, a second click
    // cannot post the same receipt again.
    EXPECT_FALSE(button(*w, "BBNCONFIRMA")->isEnabled());
    EXPECT_TRUE(w->isVisible());
    screenshot(*w, "35-after-confirma.png");
    // A failed write is told, nothing kept, and the receipt stays on the desk
    // for Confirma.
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    box(*w, "CBMATRICULA")->setChecked(true);
    receptionist->setText(QStringLiteral("05"));
    // Taken after the first receipt was posted, so the comparison below shows both that the
    // refused receipt left nothing and that the earlier one is untouched.
    const QStringList before = snapshot();
    DbTest::schemaChanged();
    qv::test::LoggedErrors logged;
    {
        // The refusal is bound to this block. It ends before the snapshot is compared, and the
        // window is then checked in the state in which the cashier would try again.
        RefusedWrites refused(db(), QStringLiteral("Matricula"), QStringLiteral("INSERT"));
        messages().clear();
        button(*w, "BBNCONFIRMA")->click();
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Matricula"));
    EXPECT_TRUE(w->isVisible());
    // Here the window must not be cleared: the enrolment is still ticked and Confirma still
    // enabled, so the cashier can repeat the posting without typing the receipt again.
    EXPECT_TRUE(box(*w, "CBMATRICULA")->isChecked());
    EXPECT_TRUE(button(*w, "BBNCONFIRMA")->isEnabled());
}

// After the commit a receipt printer that fails is told, and the receipt stays.
TEST_F(ReceiptPostingTest, APrintFailureAfterTheCommitKeepsThePosting)
{
    r().VALOR_MATRICULA = reais("80");
    cash(reais("80"));
    ReceiptPosting p(desk->desk);
    int printed = 0;
    // The hook stands in for the printer and reports failure by returning false. It also checks
    // that the receipt arrives with the number drawn during the posting.
    p.print = [&printed](const printing::FeeReceipt& d) {
        ++printed;
        EXPECT_EQ(d.sequence, QStringLiteral("000001"));
        return false;
    };
    ASSERT_EQ(test::told(p.post()), db::PostingResult::Committed);
    EXPECT_EQ(printed, 0); // nothing printed inside the transaction
    messages().clear();
    // By now the transaction is closed, so a failing printer can only be reported. The enrolment
    // counted at the end is still there.
    EXPECT_FALSE(test::told(p.printAfterCommit()));
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Impressora com problema !") });
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Matricula")).toInt(), 1);
}

// The marked other items print one line each, in their order, without
// accents; the unmarked one does not.
TEST_F(ReceiptPostingTest, TheReceiptListsItsMarkedOtherItems)
{
    // Two marked items around an unmarked one. The first costs 10, has 2 off and is paid with 8,
    // which with the 40 of the third makes the 48 of the receipt. The 5 of the unmarked item is
    // not part of it.
    db().exec(QStringLiteral(
        "INSERT INTO TempOutrosReceb (STATUS, CODIGO, DESCRICAO, VALOR, VALOR_PAGO, VALORDESCONTO, Parc_Meses) VALUES "
        "('X', '001', 'ÁGUA MINERAL C/ GÁS', 10, 8, 2, 1), ('', '002', 'TOALHA', 5, 5, 0, 1), "
        "('X', '003', 'CAMISETA', 40, 40, 0, 1)"));
    r().TOTAL_OUTROS = reais("48");
    cash(reais("48"));
    ReceiptPosting p(desk->desk);
    QList<printing::OtherReceiptItem> items;
    // The comma expression stores the items and then returns true, which tells the posting that
    // the receipt was printed.
    p.print = [&items](const printing::FeeReceipt& d) { return items = d.otherItems, true; };
    ASSERT_EQ(test::told(p.post()), db::PostingResult::Committed);
    ASSERT_TRUE(test::told(p.printAfterCommit()));
    ASSERT_EQ(items.size(), 2);
    // The name is filled up with blanks to 20 characters, so that the columns after it line up.
    // The amount is the price before the discount and the total what was paid: 10, 2 and 8.
    EXPECT_EQ(items[0].name, QStringLiteral("AGUA MINERAL C/ GAS "));
    EXPECT_EQ(items[0].amount, reais("10"));
    EXPECT_EQ(items[0].discount, reais("2"));
    EXPECT_EQ(items[0].total, reais("8"));
    EXPECT_EQ(items[1].name, QStringLiteral("CAMISETA            "));
    EXPECT_EQ(items[1].total, reais("40"));
}

} // namespace

namespace {

// A contract charged monthly from the 31st; the id of workstation 10 on has 16 characters.
TEST_F(ReceiptPostingTest, RecurringCardRowsCarryTheWholeIdAndTheMonthlyChargeDates)
{
    gateway();
    // Card 99 is replaced by one with known terms, 30 days and no fee, so that the due dates and
    // the full 30 of each charge can be worked out by hand.
    db().exec(QStringLiteral("DELETE FROM Cartao WHERE CODIGO = '99'"));
    insert(QStringLiteral("Cartao"),
        { { "CODIGO", "99" }, { "DESCRICAO", "RECORRENTE" }, { "DIAS_PRAZO", 30 }, { "TAXA_ADM", 0.0 },
            { "CREDITO_DEBITO", "C" } });
    ReceiptInProgress& x = r();
    x.VALOR_MENSALIDADE = x.VALOR_TOTAL_RECEBER = x.VALOR_RECEBIDO = x.VALOR_RECORRENTE = reais("90");
    // Sixteen digits do not fit a 32-bit integer. The id must come back from each row exactly as
    // it was set here, without being cut or rounded.
    x.ID_GALAX = QStringLiteral("1020200310100000");
    recurringCard(x, 3, "31/03/2020", "4111111111111111", "Contrato");
    ASSERT_EQ(post(), db::PostingResult::Committed);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT IdGalax, NumParcelasGalax, VALOR, DataCapturaGalax, DATA_VENCIMENTO, DATA_RPS, Total_Parc, "
                            "TransacaoGalax, CARTAO FROM Formarecebe ORDER BY ID")),
        (QStringList { QStringLiteral("1020200310100000|1|30|2020-03-31|2020-04-30|2020-03-10|1|Parcelada|99"),
            QStringLiteral("1020200310100000|2|30|2020-04-30|2020-06-01|2020-05-02|1|Parcelada|99"),
            QStringLiteral("1020200310100000|3|30|2020-05-31|2020-06-30|2020-05-31|1|Parcelada|99") }));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE BaixaCartao = :T"), true).toInt(), 0);
    // A recurring card is counted apart from the ordinary one: it has its own kind in the daily
    // receipts and its own columns in the register, where CARTAO stays at 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT TipoRecebimento, Valor FROM RecebimentoDiario")),
        QStringList { QStringLiteral("CARTAO R|90") });
    EXPECT_EQ(
        rows(QStringLiteral("SELECT Recorrente, Recorrente_OP, CARTAO FROM Caixa")), QStringList { QStringLiteral("90|90|0") });
}

} // namespace

namespace {

// January and February of the cash year and November of the next: two year
// rows, three month rows in that order; the year row the member register
// made is filled in, not doubled.
TEST_F(ReceiptPostingTest, FeeMonthsOfTwoYearsFillTheirYearRowsAndOneMonthRowEach)
{
    // The row for 2020 is there before the posting, the one for 2021 is not. The test thus covers
    // both the update of an existing year row and the insert of a new one.
    insert(QStringLiteral("RECEBE"), { { "MATRICULA", kMember }, { "ANO", "2020" }, { "FILIAL", "01" } });
    desk->desk.choose(false, QStringLiteral("001"));
    ReceiptInProgress& x = r();
    // The first number is the year of the grid, 1 for 2020 and 2 for 2021, and the second the
    // month. Amounts are typed with a decimal comma. The last argument is a discount in percent:
    // 90 is what remains of 100 after 10 %.
    tickFee(x, 1, 1, "95");
    tickFee(x, 1, 2, "1234,56");
    tickFee(x, 2, 11, "90", 10);
    ASSERT_EQ(post(), db::PostingResult::Committed);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT ANO, COALESCE(JAN, ''), COALESCE(VALOR_JAN, 0), COALESCE(FEV, ''), COALESCE(VALOR_FEV, 0), "
                            "COALESCE(NOV, ''), COALESCE(VALOR_NOV, 0), COALESCE(NOV_NumeroSequencial, 0), "
                            "COALESCE(NOV_RECEPC, ''), PDR FROM RECEBE ORDER BY ANO")),
        (QStringList { QStringLiteral("2020|10/03/2020|95|10/03/2020|1234.56||0|0||1"),
            QStringLiteral("2021||0||0|10/03/2020|90|1|01|1") }));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT MES, ANO, DATA, VALOR, DESCONTO, ACRESCIMO, VALOR_CADASTRO, MODALIDADE, PLANO, DESCRICAO, "
                            "NumeroSequencial, OPERADOR, RECEPCIONISTA, USUARIO FROM RECEB ORDER BY ID")),
        (QStringList { QStringLiteral("01|2020|2020-03-10|95|0|0|95|001||MENSAL|1|01|01|99"),
            QStringLiteral("02|2020|2020-03-10|1234.56|0|0|1234.56|001||MENSAL|1|01|01|99"),
            QStringLiteral("11|2021|2020-03-10|90|10|0|100|001||MENSAL|1|01|01|99") }));
    // After the posting the receipt holds the last month paid, here the one in the second year.
    EXPECT_EQ(r().MES_ANO_PAGO, QStringLiteral("11/2021"));
}

// A lock fee of 1.000,00 or more is posted as the lock charged, not read back from a caption.
TEST_F(ReceiptPostingTest, ALockMonthOfAThousandIsPaidInTheYearRowWithoutAMonthRow)
{
    desk->desk.choose(false, QStringLiteral("001"));
    ReceiptInProgress& x = r();
    tickFee(x, 1, 4, "2400");
    // The lock replaces the 2400 ticked for April with 1200, which changes the total. That is why
    // the received amount and the cash are copied from the total after this call and not before
    // it.
    x.chargeLock(true, reais("1200"));
    x.VALOR_RECEBIDO = x.VALOR_DINHEIRO = x.VALOR_TOTAL_RECEBER;
    ASSERT_EQ(post(), db::PostingResult::Committed);
    EXPECT_EQ(rows(QStringLiteral("SELECT ABR, VALOR_ABR FROM RECEBE")), QStringList { QStringLiteral("10/03/2020|1200") });
    // A lock month lives only in the year row. No month row also means nothing to share out, so
    // the activities stay empty as well.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEB")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RecebAtividade")).toInt(), 0);
}

// What each activity of a paid month receives.
TEST_F(ReceiptPostingTest, EachPaidMonthIsSharedOverTheMembersActivities)
{
    // VALOR_ATIVIDADE is the share before the discount. Fee: 120 / 3 = 40, less 12 / 3 = 4, leaves
    // 36. Plan: 300 over 3 months and 2 activities is 50, less 30 / 6 = 5, leaves 45. With the
    // teacher's amount on, Pilates receives 90 / 3 = 30 instead of 45, while its share and
    // discount stay as they were and the other activity gains nothing.
    const struct {
        const char* name;
        bool plan;
        bool pilates;
        QStringList expected; // MES, ATIVIDADE, DESCRICAO, VALOR_ATIVIDADE, VALOR, DESCONTO, ACRESCIMO
    } cases[] = {
        { "fee of 120 over three activities, 10 % on time", false, false,
            { QStringLiteral("03|01|MUSCULACAO|40|36|4|0"), QStringLiteral("03|02|Pilates Solo|40|36|4|0"),
                QStringLiteral("03|03|ATIVIDADE EXCLUIDA|40|36|4|0") } },
        { "plan of 300 in three months, two activities, 30 off", true, false,
            { QStringLiteral("03|01|MUSCULACAO|50|45|5|0"), QStringLiteral("03|02|Pilates Solo|50|45|5|0"),
                QStringLiteral("04|01|MUSCULACAO|50|45|5|0"), QStringLiteral("04|02|Pilates Solo|50|45|5|0"),
                QStringLiteral("05|01|MUSCULACAO|50|45|5|0"), QStringLiteral("05|02|Pilates Solo|50|45|5|0") } },
        { "the same plan with the Pilates teacher paid 90 over three months", true, true,
            { QStringLiteral("03|01|MUSCULACAO|50|45|5|0"), QStringLiteral("03|02|Pilates Solo|50|30|5|0"),
                QStringLiteral("04|01|MUSCULACAO|50|45|5|0"), QStringLiteral("04|02|Pilates Solo|50|30|5|0"),
                QStringLiteral("05|01|MUSCULACAO|50|45|5|0"), QStringLiteral("05|02|Pilates Solo|50|30|5|0") } },
    };
    insert(QStringLiteral("Atividades"), { { "CODIGO", "02" }, { "DESCRICAO", "Pilates Solo" }, { "VALOR", 60.0 } });
    insert(QStringLiteral("Mensalidades"), { { "CODIGO", "004" }, { "DESCRICAO", "TRES" }, { "NUMERO", 3 }, { "VALOR", 120.0 } });
    // The number of months and of activities are the divisors of the plan's shares. VALOR_PILATES
    // is for the whole plan, and so is divided by the months alone.
    insert(QStringLiteral("Planos"),
        { { "CODIGO", "006" }, { "DESCRICAO", "TRI DUO" }, { "MESES", 3 }, { "NUMERO", 2 }, { "VALOR", 300.0 },
            { "VALOR_PILATES", 90.0 } });
    insert(QStringLiteral("AlunosAtividades"), { { "MATRICULA", kMember }, { "ATIVIDADE", "02" } });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last entry carries its own condition. Put into the same DELETE, it removes just the
        // activity 03 that the fee case adds, and the member's other activities stay for the next
        // case.
        for (const char* t : { "RECEB", "RECEBE", "RecebAtividade", "AlunosAtividades WHERE ATIVIDADE = '03'" })
            db().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        // Activity 03 has no row in Atividades. It still counts as one of the three and receives a
        // full share, under the description ATIVIDADE EXCLUIDA.
        if (!c.plan) // an activity the catalogue no longer holds
            insert(QStringLiteral("AlunosAtividades"), { { "MATRICULA", kMember }, { "ATIVIDADE", "03" } });
        set("Sacvar2", "VALOR_PILATES", c.pilates ? QStringLiteral("Sim") : QStringLiteral("Não"));
        desk = newDesk(db());
        ReceiptInProgress& x = r();
        if (c.plan) {
            desk->desk.choose(true, QStringLiteral("006"));
            // The order matters: the plan is chosen, then charged, then discounted, and only then
            // are its months ticked. The received amount and the cash are copied last, when the
            // total already stands at 270.
            x.chargePlan(reais("300"), 3);
            ASSERT_EQ(x.adjustPlan(Adjustment::Discount, reais("30"), false), Adjusted::Applied);
            for (int m : { 3, 4, 5 })
                ASSERT_TRUE(x.tickPlanMonth(gridPosition(1, m)));
            x.VALOR_RECEBIDO = x.VALOR_DINHEIRO = x.VALOR_TOTAL_RECEBER;
            x.meansTicked[std::size_t(Means::Cash)] = true;
        } else {
            desk->desk.choose(false, QStringLiteral("004"));
            // The 108 is what is paid after 10 % off, so the posting has to get back to 120 before
            // it divides by the activities.
            tickFee(x, 1, 3, "108", 10);
        }
        ASSERT_EQ(post(), db::PostingResult::Committed);
        EXPECT_EQ(rows(QStringLiteral(
                      "SELECT MES, ATIVIDADE, DESCRICAO, VALOR_ATIVIDADE, VALOR, DESCONTO, ACRESCIMO FROM RecebAtividade "
                      "ORDER BY MES, ATIVIDADE")),
            c.expected);
        // Every share must carry the number of the receipt just posted. It is read from the
        // globals because it grows from case to case; without a marked month the query looks for 0
        // and the count cannot match.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RecebAtividade WHERE NumeroSequencial = :T AND ANO = '2020' "
                                       "AND DATA IS NOT NULL"),
                      r().MESES_MARCADOS > 0 ? globals().NUMERO_CUPOM_ATUAL.toInt() : 0)
                      .toInt(),
            c.expected.size());
    }
    // The plan's months: a third each, the plan's discount shared, its code and name.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT MES, VALOR, DESCONTO, VALOR_CADASTRO, PLANO, MODALIDADE, DESCRICAO FROM RECEB ORDER BY MES")),
        (QStringList { QStringLiteral("03|90|10|100|006||TRI DUO"), QStringLiteral("04|90|10|100|006||TRI DUO"),
            QStringLiteral("05|90|10|100|006||TRI DUO") }));
}

// A plan of no months or no activities would be divided by zero: refused before anything is written.
TEST_F(ReceiptPostingTest, APlanOrFeeTypeOfZeroMonthsOrActivitiesIsRefused)
{
    const struct {
        const char* table;
        const char* column;
        bool plan;
        const char* detail;
    } cases[]
        = { { "Planos", "MESES", true, "Plano: meses ou atividades" }, { "Planos", "NUMERO", true, "Plano: meses ou atividades" },
              { "Mensalidades", "NUMERO", false, "Mensalidade: atividades" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // Both divisors are put back to valid values first, so that each case has exactly one zero
        // and the message can be tied to that column.
        db().exec(QStringLiteral("UPDATE Planos SET MESES = 3, NUMERO = 1"));
        db().exec(QStringLiteral("UPDATE Mensalidades SET NUMERO = 1"));
        set(c.table, c.column, 0);
        desk = newDesk(db());
        ReceiptInProgress& x = r();
        if (c.plan) {
            desk->desk.choose(true, QStringLiteral("003"));
            x.chargePlan(reais("150"), 3);
            x.tickPlanMonth(gridPosition(1, 3));
            cash(reais("150"));
        } else {
            desk->desk.choose(false, QStringLiteral("001"));
            tickFee(x, 1, 3, "95");
        }
        const QStringList before = snapshot();
        messages().clear();
        // Refused is a different result from a failed write: the posting stops at its own check.
        // The snapshot shows that not even a number was drawn, and exactly one message names the
        // plan or the fee type.
        EXPECT_EQ(post(), db::PostingResult::Refused);
        EXPECT_EQ(snapshot(), before);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Dado INCORRETO !"));
        EXPECT_EQ(messages().shown()[0].detail, QString::fromLatin1(c.detail));
    }
}

// Enrolment and a medical evaluation with the letter, the certificate and the notice on.
class ReceiptDocumentsTest : public ReceiptPostingTest {
protected:
    // The settings and the letter's text must be in the database before the desk is built at the
    // end of the set-up. The number table starts with a row at 0, which gives the receipt the
    // number 1 and the documents the numbers from 2. The cash of 110 covers the 80 and the 30.
    void SetUp() override
    {
        ReceiptPostingTest::SetUp();
        set("Sacvar", "C_APRESENTACAO", QStringLiteral("Sim"));
        set("Sacvar", "C_ATESTADOMED", QStringLiteral("Sim"));
        set("Sacvar2", "IMP_COMUNICADO_AVALIACAO", QStringLiteral("Sim"));
        set("Sacvar", "C_MEMOAPRESENTA",
            QStringLiteral("Bem-vindo à #NOME_ACAD#\r\n#NOME_ALUNO# - #MAT_ALUNO#\r\nEm #DATA# e #DATA#\r\n"));
        set("Sacvar", "ACADEMIA", QStringLiteral("ACADEMIA FORTE"));
        set("Sacvar", "QUAL_AVALIACAO", QStringLiteral("Todas"));
        db().exec(QStringLiteral("INSERT INTO Sequencial1 (NumeroSequencial) VALUES (0)"));
        desk = newDesk(db());
        ReceiptInProgress& x = r();
        x.VALOR_MATRICULA = reais("80");
        x.VALOR_MEDICA = reais("30");
        x.DATA_AVALIACAO_MEDICA = QStringLiteral("20/03/2020");
        cash(reais("110"));
    }
    // The printed documents, as "kind number".
    QStringList printed;
    // Replaces every printing hook with one that notes the kind and the number and reports
    // success. In each return the plus binds first, then the append, and the comma yields true.
    // The shared list shows the order across all kinds of document, which separate lists would
    // not.
    void record(ReceiptPosting& p)
    {
        p.print = [this](const printing::FeeReceipt& d) { return printed << QStringLiteral("recibo ") + d.sequence, true; };
        p.printLetter = [this](const printing::FreeTextTicket& d) {
            letterLines = d.lines;
            return printed << QStringLiteral("carta ") + d.sequence, true;
        };
        p.printCertificate
            = [this](const printing::MedicalCertificate& d) { return printed << QStringLiteral("atestado ") + d.sequence, true; };
        // The line for the medical evaluation is kept as well, so that a test can check its text
        // and not just that a notice was printed.
        p.printNotice = [this](const printing::EvaluationNotice& d) {
            noticeLine = d.medical.line;
            return printed << QStringLiteral("comunicado ") + d.sequence, true;
        };
        p.printTicket = [this](const printing::AppointmentTicket& d) {
            return printed << QStringLiteral("remarcacao ") + d.description + u' ' + d.sequence, true;
        };
    }
    QStringList letterLines;
    QString noticeLine;
};

// The receipt takes number 1 and the letter, the certificate and the notice take 2, 3 and 4. All
// are drawn inside the posting, each with a ledger row of value 0, so the numbers are fixed before
// anything is printed.
TEST_F(ReceiptDocumentsTest, EachDocumentDrawsItsOwnNumberAndLedgerRowAndPrintsAfterTheReceipt)
{
    ReceiptPosting p(desk->desk);
    record(p);
    ASSERT_EQ(test::told(p.post()), db::PostingResult::Committed);
    EXPECT_TRUE(printed.isEmpty()); // a receipt printer prints after the commit
    // Four numbers were drawn, yet the current one is again that of the receipt, not that of the
    // last document.
    EXPECT_EQ(globals().NUMERO_CUPOM_ATUAL, QStringLiteral("000001"));
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO, VALOR, NumeroSequencial, MATRICULA FROM LancamentoDiario ORDER BY ID")),
        (QStringList { QStringLiteral("MATRICULA|80|1|0000000123"), QStringLiteral("AVALIACAO MEDICA|30|1|0000000123"),
            QStringLiteral("APRESENTACAO DO ALUNO|0|2|0000000123"), QStringLiteral("ATESTADO MEDICO|0|3|0000000123"),
            QStringLiteral("COMUNICADO AVALIACAO|0|4|0000000123") }));
    ASSERT_TRUE(test::told(p.printAfterCommit()));
    EXPECT_EQ(printed,
        (QStringList { QStringLiteral("recibo 000001"), QStringLiteral("carta 000002"), QStringLiteral("atestado 000003"),
            QStringLiteral("comunicado 000004") }));
    // The business day, only the first of two in a line.
    EXPECT_EQ(letterLines,
        (QStringList { QStringLiteral("Bem-vindo à ACADEMIA FORTE"), QStringLiteral("MARIA DA SILVA - 0000000123"),
            QStringLiteral("Em 10/03/2020 e #DATA#") }));
    EXPECT_EQ(noticeLine, QStringLiteral("Avaliacao Medica     : 20/03/2020"));
}

// A moved booking the cashier wants a ticket for gets one; a nutritional evaluation alone gets no notice.
TEST_F(ReceiptDocumentsTest, AMovedBookingAskedForPrintsItsTicketAndOnlyANutritionalEvaluationIssuesNoNotice)
{
    // The set-up's enrolment and medical evaluation are taken off the receipt. The letter and the
    // certificate are still switched on, but nothing on the receipt calls for them any more, so
    // neither appears in the printed list.
    ReceiptInProgress& x = r();
    x.VALOR_MATRICULA = Money();
    x.VALOR_MEDICA = Money();
    x.VALOR_NUTRICIONISTA = reais("40");
    x.MATRICULA_AGENDADO_FUNCIONAL = kMember;
    x.DATA_AVALIACAO_FUNCIONAL = QStringLiteral("25/03/2020");
    x.HORA_FUNCIONAL = QStringLiteral("09:00");
    x.TAG_FUNCIONAL = confirmedTag(ItemFuncional);
    cash(reais("40"));
    ReceiptPosting p(desk->desk);
    record(p);
    // The posting is driven directly here, so the question about the ticket has to be connected by
    // hand. It is asked during the posting, because a yes means drawing a number and writing a
    // ledger row.
    p.askTicket = askRescheduleTicket;
    messages().clear();
    messages().answer(IDYES);
    ASSERT_EQ(test::told(p.post()), db::PostingResult::Committed);
    // The moved booking is not a charge. Its row exists for the ticket alone and takes the next
    // number after that of the receipt.
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO, NumeroSequencial FROM LancamentoDiario ORDER BY ID")),
        (QStringList { QStringLiteral("AVALIACAO NUTRICIONAL|1"), QStringLiteral("REMARCACAO DE AV. FUNCIONAL|2") }));
    ASSERT_TRUE(test::told(p.printAfterCommit()));
    EXPECT_EQ(
        printed, (QStringList { QStringLiteral("recibo 000001"), QStringLiteral("remarcacao Avaliacao Funcional 000002") }));
}

// Fee months, their activity rows and every document: a fault at each of their steps keeps nothing.
TEST_F(ReceiptDocumentsTest, AFaultAtEachStepOfTheMonthsAndDocumentsLeavesEverythingAsItWas)
{
    desk->desk.choose(false, QStringLiteral("001"));
    ReceiptInProgress& x = r();
    x.MATRICULA_AGENDADO_MEDICA = kMember;
    x.AGENDA_MEDICA = QStringLiteral("Médica");
    x.VALOR_MEDICA = Money(); // moved, not charged
    // The set-up's 110 included the 30 of the medical evaluation, which is now moved and not
    // charged. The total is corrected before the two months are ticked.
    x.VALOR_TOTAL_RECEBER = reais("80");
    tickFee(x, 1, 3, "95");
    tickFee(x, 2, 1, "95");
    // A fourth text narrows the fault to certain rows. The January condition lets the March
    // payment through and refuses the one of the second year. The condition on the number lets the
    // receipt draw its 1 and refuses the first document's 2. Faults thus also strike late, when
    // much has already been written.
    expectEachFaultKeepsNothing(
        { { "RECEB", "INSERT", "Receb" }, { "RecebAtividade", "INSERT", "RecebAtividade" },
            { "RECEBE", "UPDATE", "Recebe", "NEW.JAN IS NOT NULL" },
            { "LancamentoDiario", "INSERT", "LancamentoDiario", "NEW.OPERACAO = 'APRESENTACAO DO ALUNO'" },
            { "LancamentoDiario", "INSERT", "LancamentoDiario", "NEW.OPERACAO = 'REMARCACAO DE AV. MEDICA'" },
            { "Sequencial1", "UPDATE", "Sequencial1", "NEW.NumeroSequencial > 1" } },
        PlanChange::None, [&] { EXPECT_TRUE(r().MES_ANO_PAGO.isEmpty()); });
    messages().clear();
    messages().answer(IDYES);
    ASSERT_EQ(post(), db::PostingResult::Committed);
    // Two months and one activity give two rows in each table.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEB")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RecebAtividade")).toInt(), 2);
    // A value of 0 picks out the rows of the documents. The letter and the ticket take 2 and 3,
    // which also shows that no refused attempt used up a number. A moved evaluation without a
    // charge brings no certificate.
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO, NumeroSequencial FROM LancamentoDiario WHERE VALOR = 0 ORDER BY ID")),
        (QStringList { QStringLiteral("APRESENTACAO DO ALUNO|2"), QStringLiteral("REMARCACAO DE AV. MEDICA|3") }));
}

// The receipt and its documents through the real routines on the system
// printer, one page each, in order, each under its own number.
TEST_F(ReceiptDocumentsTest, TheSystemPrinterPrintsTheReceiptAndEachDocumentUnderItsNumber)
{
    // These settings send the routines below to the page printer, and a single copy keeps it at
    // one page for each document.
    globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    globals().ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0000");
    globals().CONTROLE_NUMEROVIAS = 1;
    QObject owner;
    printer::TextPagePrinter* page = printing::createVDOPrinter1(&owner);
    QTemporaryDir scratch;
    const QByteArray screens = qgetenv("QV_SCREENS");
    // The pages go to a temporary folder that disappears with the test, unless QV_SCREENS names
    // one where they are to be kept.
    const QDir folder(screens.isEmpty() ? scratch.path() : QString::fromLocal8Bit(screens));
    QList<QStringList> pages;
    // The watcher receives the lines of each page as text, so the test can read the content
    // without opening the PDF files. It writes into a local list and is removed again further
    // down, before that list goes away.
    printing::setPageDocumentWatcher([&pages](const QStringList& lines) { pages << lines; });
    ReceiptPosting p(desk->desk);
    // Sets the output file for the next document. The comma expressions below call it before the
    // routine prints; with one fixed name each document would overwrite the one before.
    const auto to
        = [&](const char* name) { page->OutputFileName = folder.filePath(QStringLiteral("36-%1.pdf").arg(QLatin1String(name))); };
    p.print = [&](const printing::FeeReceipt& d) { return to("recibo"), IMPRIME_RECIBO(d); };
    p.printLetter = [&](const printing::FreeTextTicket& d) { return to("carta"), IMPRIME_TEXTO_LIVRE(d); };
    p.printCertificate = [&](const printing::MedicalCertificate& d) { return to("atestado"), IMPRIME_ATESTADO(d); };
    p.printNotice = [&](const printing::EvaluationNotice& d) { return to("comunicado"), IMPRIME_COMUNICADO(d); };
    ASSERT_EQ(test::told(p.post()), db::PostingResult::Committed);
    ASSERT_TRUE(test::told(p.printAfterCommit()));
    printing::setPageDocumentWatcher({});
    ASSERT_EQ(pages.size(), 4);
    const char* numbers[] = { "000001", "000002", "000003", "000004" };
    // The position in the list is the order of printing, so this checks the order and the number
    // together. On failure the whole page is shown.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pages[i].join(u'\n').contains(QLatin1String(numbers[i]))) << pages[i].join(u'\n').toStdString();
    // The second page is the letter. The text is checked again here because it now went through
    // the real routine, not through a recording hook.
    EXPECT_TRUE(pages[1].join(u'\n').contains(QStringLiteral("Em 10/03/2020 e #DATA#")));
}

} // namespace

} // namespace posting_dbtest

} // namespace qv::test
