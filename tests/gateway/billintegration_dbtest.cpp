/*
 * Tests of integrateBill, which takes a bill paid at the gateway into the local receipts, and of
 * the history window that offers it. The fixture empties the receipt tables and sets a plan, two
 * activities and a card fee, so the expected amounts can be worked out by hand; integrate() then
 * posts a built bill from November 2020 on. One posting writes to several tables that must agree
 * on amounts, months and a single sequence number. It is kept whole or not at all: after a refusal
 * or a failed write the tables must be as before. The last test goes the whole way by keyboard,
 * with the bill coming from the fake gateway.
 */
#include "changefixture.h"

#include "gateway/billhistorywindow.h"
#include "gateway/billintegration.h"
#include "memberstatus/statusvalues.h"
#include "support/widgets.h"

#include <QLineEdit>
#include <QToolButton>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace billintegration_dbtest {

using Reply = net::FakeGateway::Reply;
namespace gp = net::galaxpay;

namespace {

// This id ties the receipts to the bill: it is written to Formarecebe.IdGalax, and a row there
// that already has it makes the integration refuse.
const QString kBillId = QStringLiteral("1202011051000");

// A member on a yearly plan with two activities, the recurring card's
// operator taking 2,5 % and paying 30 days on, and a bill of twelve
// transactions of 99,99 paid at the gateway from 05/11/2020.
class BillIntegration : public PaymentChangeTest {
protected:
    void SetUp() override
    {
        PaymentChangeTest::SetUp();
        // The tests count and take minimums over whole tables, so receipts left by the base set-up
        // would spoil the figures.
        db().exec(QStringLiteral("DELETE FROM RECEB"));
        db().exec(QStringLiteral("DELETE FROM RecebAtividade"));
        db().exec(QStringLiteral("DELETE FROM RECEBE"));
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        // Set to 0 so that the totals read after a posting are the bill's own.
        db().exec(QStringLiteral("UPDATE Caixa SET Recorrente = 0, Recorrente_OP = 0"));
        db().exec(QStringLiteral("UPDATE Cartao SET TAXA_ADM = 2.5, DIAS_PRAZO = 30 WHERE CODIGO = '99'"));
        db().exec(QStringLiteral(
            "UPDATE AlunosAtivos SET MODALIDADE = '001', PLANOS = 'P01', TURMA_A = 'T1', DESCONTO = 0, CONVENIO = '99'"));
        // 1199.88 over 12 months is 99.99, the value of the default bill, so neither surcharge nor
        // discount arises until a test changes one of the two.
        db::insertRow(db(), QStringLiteral("Planos"),
            { { QStringLiteral("CODIGO"), QStringLiteral("P01") }, { QStringLiteral("DESCRICAO"), QStringLiteral("ANUAL") },
                { QStringLiteral("VALOR"), 1199.88 }, { QStringLiteral("MESES"), 12 }, { QStringLiteral("NUMERO"), 1 } });
        db::insertRow(db(), QStringLiteral("Mensalidades"),
            { { QStringLiteral("CODIGO"), QStringLiteral("001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MENSAL") },
                { QStringLiteral("VALOR"), 99.99 }, { QStringLiteral("NUMERO"), 2 }, { QStringLiteral("DESCONTO"), 0.0 } });
        // Two activities make two RecebAtividade rows for each month, hence the 24 rows expected
        // for a year.
        for (const auto& [code, name, value] :
            { std::tuple { "01", "MUSCULACAO", 60.0 }, std::tuple { "02", "NATACAO", 40.0 } }) {
            db::insertRow(db(), QStringLiteral("Atividades"),
                { { QStringLiteral("CODIGO"), QString::fromLatin1(code) },
                    { QStringLiteral("DESCRICAO"), QString::fromLatin1(name) }, { QStringLiteral("VALOR"), value } });
            db::insertRow(db(), QStringLiteral("AlunosAtividades"),
                { { QStringLiteral("MATRICULA"), kPayer }, { QStringLiteral("ATIVIDADE"), QString::fromLatin1(code) } });
        }
    }
    static gp::Row row(QHash<QString, QString> values) { return gp::Row(std::move(values)); }
    // Builds a bill without asking the gateway; quantity sets the number of monthly transactions.
    // With the defaults, installment 1 falls on 2020-11-05 and installment 12 on 2021-10-05.
    static GatewayBill bill(const QString& value = QStringLiteral("99.99"), const QString& quantity = QStringLiteral("12"),
        const QString& status = QStringLiteral("Ativa"))
    {
        GatewayBill b;
        b.bill = row({ { QStringLiteral("integrationId"), kBillId }, { QStringLiteral("statusDescription"), status },
            { QStringLiteral("value"), value }, { QStringLiteral("quantity"), quantity },
            { QStringLiteral("dateFirst"), QStringLiteral("2020-11-05 08:00:00") },
            { QStringLiteral("cardTruncate"), QStringLiteral("4111********1111") } });
        // An empty quantity converts to 0, so the open-ended bill gets no transactions.
        const int n = quantity.toInt();
        for (int i = 0; i < n; ++i)
            b.transactions << row({ { QStringLiteral("payday"), QDate(2020, 11, 5).addMonths(i).toString(Qt::ISODate) },
                { QStringLiteral("installmentNumber"), QString::number(i + 1) } });
        return b;
    }
    // The date gives the month the first receipt counts for, here November 2020, the month of the
    // first payday as well.
    db::PostingResult integrate(const GatewayBill& b = bill()) { return integrateBill(db(), kPayer, b, QDate(2020, 11, 1)); }
};

TEST_F(BillIntegration, TwelveTransactionsPostTwelveMonthsUnderOneNumber)
{
    ASSERT_EQ(integrate(), db::PostingResult::Committed);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
    const QStringList cards = rows(QStringLiteral(
        "SELECT NumeroSequencial, VALOR, VALOR_CARTAO, VALOR_RPS, BaixaCartao, NumParcelasGalax, DATA_PAGTO, "
        "DATA_RPS, DATA_VENCIMENTO, CARTAO, OPERACAO, NCHEQUE, IdGalax FROM Formarecebe ORDER BY NumParcelasGalax"));
    ASSERT_EQ(cards.size(), 12);
    // 05/12/2020 is a Saturday: settled on Monday.
    EXPECT_EQ(cards[0],
        QStringLiteral("1|97.49|99.99|99.99|1|1|2020-11-05|2020-11-05|2020-12-07|99|PLANO|4111********1111|1202011051000"));
    // The net value is 99.99 less 2.5 %: 99.99 × 0.975 = 97.49. Settlement is the payday plus 30
    // days: 2020-12-05 gives 2021-01-04, a Monday, so nothing is shifted. DATA_PAGTO is the first
    // payday in both rows, while DATA_RPS is the row's own.
    EXPECT_EQ(cards[1],
        QStringLiteral("1|97.49|99.99|99.99|0|2|2020-11-05|2020-12-05|2021-01-04|99|PLANO|4111********1111|1202011051000"));
    // Twelve months from 202011 end at 202110. Equal MIN and MAX of the sequence number show that
    // the rows share it.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT COUNT(*), MIN(ANO || MES), MAX(ANO || MES), MIN(NumeroSequencial), MAX(NumeroSequencial), "
                            "MIN(DESCRICAO), MIN(VALOR) FROM RECEB")),
        QStringList { QStringLiteral("12|202011|202110|1|1|ANUAL|99.99") });
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), MIN(NumeroSequencial), MAX(NumeroSequencial) FROM RecebAtividade")),
        QStringList { QStringLiteral("24|1|1") });
    // RECEBE has a row for each year and columns for each month, so the twelve months are split
    // over two rows. November is filled in 2020 and not in 2021, October the other way round, as
    // the run starts in the one and ends in the other.
    EXPECT_EQ(rows(QStringLiteral("SELECT ANO, COALESCE(NOV, ''), COALESCE(NOV_NumeroSequencial, 0), "
                                  "COALESCE(OUT_NumeroSequencial, 0) FROM RECEBE ORDER BY ANO")),
        (QStringList { QStringLiteral("2020|04/03/2024|1|0"), QStringLiteral("2021||0|1") }));
    // The day's entries and the till carry the whole bill, 12 × 99.99 = 1199.88, not the first
    // month alone.
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO, VALOR, NumeroSequencial, OPERADOR FROM LancamentoDiario")),
        QStringList { QStringLiteral("Integração GalaxPay -> Keldra|1199.88|1|01") });
    EXPECT_EQ(rows(QStringLiteral("SELECT TipoRecebimento, Valor, NumeroSequencial FROM RecebimentoDiario")),
        QStringList { QStringLiteral("CARTAO R|1199.88|1") });
    EXPECT_EQ(rows(QStringLiteral("SELECT PLANO, Recorrente, Recorrente_OP FROM Caixa")),
        QStringList { QStringLiteral("1199.88|1199.88|1199.88") });
}

// Each row is the transaction listed for it: a refused attempt's row has no
// record, as it took no money; the row of its retry, which did, is the
// retry's. No charge is two rows' record.
TEST_F(BillIntegration, EachRowRecordsItsListedChargeAndARefusedAttemptNone)
{
    GatewayBill b = bill();
    // Each transaction keeps its payday and gains an id, a status and a value. The ids run from
    // 101, so installment 3 has 103.
    for (int i = 0; i < b.transactions.size(); ++i)
        b.transactions[i] = row({ { QStringLiteral("payday"), b.transactions[i][QStringLiteral("payday")] },
            { QStringLiteral("installmentNumber"), QString::number(i + 1) },
            { QStringLiteral("internalId"), QString::number(101 + i) }, { QStringLiteral("status"), QStringLiteral("captured") },
            { QStringLiteral("value"), QStringLiteral("99.99") } });
    // December's first attempt denied, its retry captured the next day.
    b.transactions[1] = row({ { QStringLiteral("payday"), QStringLiteral("2020-12-05") },
        { QStringLiteral("installmentNumber"), QStringLiteral("2") }, { QStringLiteral("internalId"), QStringLiteral("201") },
        { QStringLiteral("status"), QStringLiteral("denied") }, { QStringLiteral("value"), QStringLiteral("99.99") } });
    // Goes in straight after the denied attempt, with the same installment number 2. The list
    // grows to 13 and what follows moves up by one: installment 3, id 103, is now at index 3.
    b.transactions.insert(2,
        row({ { QStringLiteral("payday"), QStringLiteral("2020-12-06") },
            { QStringLiteral("installmentNumber"), QStringLiteral("2") }, { QStringLiteral("internalId"), QStringLiteral("202") },
            { QStringLiteral("status"), QStringLiteral("captured") }, { QStringLiteral("value"), QStringLiteral("99.99") } }));
    ASSERT_EQ(integrate(b), db::PostingResult::Committed) << messages().texts().join(u';').toStdString();
    // The left join keeps receipts without a recorded charge and shows them as '-'. In ID order
    // the rows stand as the transactions were listed, so the two can be compared place by place.
    // Matching by installment number alone could not tell the two rows numbered 2 apart.
    const QStringList recorded
        = rows(QStringLiteral("SELECT f.NumParcelasGalax, f.DataCapturaGalax, COALESCE(c.Transacao, '-') FROM Formarecebe f "
                              "LEFT JOIN CobrancaGalax c ON c.IdFormarecebe = f.ID ORDER BY f.ID"));
    ASSERT_EQ(recorded.size(), 13);
    EXPECT_EQ(recorded[0], QStringLiteral("1|2020-11-05|101"));
    EXPECT_EQ(recorded[1], QStringLiteral("2|2020-12-05|-"));
    EXPECT_EQ(recorded[2], QStringLiteral("2|2020-12-06|202"));
    EXPECT_EQ(recorded[3], QStringLiteral("3|2021-01-05|103"));
}

TEST_F(BillIntegration, ABillAboveThePlansMonthIsASurchargeOnTheActivities)
{
    // 1080 over 12 months is 90, while the bill takes 100: 10 a month above the plan.
    db().exec(QStringLiteral("UPDATE Planos SET VALOR = 1080"));
    ASSERT_EQ(integrate(bill(QStringLiteral("100.00"))), db::PostingResult::Committed);
    // The surcharge of 0.8333 is that 10 divided by 12, and 100 − 0.8333 = 99.1667; both
    // activities carry the same figures. Scaling by 10000 and casting to an integer compares four
    // decimals without depending on how an engine prints fractions.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT CAST(ROUND(ACRESCIMO * 10000) AS INTEGER), CAST(ROUND(DESCONTO * 10000) AS INTEGER), "
                  "CAST(ROUND(VALOR_ATIVIDADE * 10000) AS INTEGER), CAST(ROUND(VALOR * 10000) AS INTEGER) FROM RecebAtividade "
                  "WHERE MES = '11' ORDER BY ATIVIDADE")),
        (QStringList { QStringLiteral("8333|0|991667|1000000"), QStringLiteral("8333|0|991667|1000000") }));
    // The month's receipt keeps the plan's 90 as its registered value and shows no surcharge of
    // its own; that stands in the activity rows.
    EXPECT_EQ(rows(QStringLiteral("SELECT VALOR_CADASTRO, ACRESCIMO, DESCONTO FROM RECEB WHERE MES = '11'")),
        QStringList { QStringLiteral("90|0|0") });
}

TEST_F(BillIntegration, WhatCannotBeIntegratedWritesNothing)
{
    // The cases share one database. From the plan of no months on, each arrange first undoes the
    // obstacle of the case before it and then sets its own, so the order matters and a case put in
    // between has to be undone by the one after it.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        GatewayBill bill;
        QString text, detail;
    };
    // The texts are compared whole, so the spaces at their ends count.
    const QString incorrect = QStringLiteral("Dado INCORRETO !");
    const QString refused = QStringLiteral("Conta não pode ser Integrada!!! ");
    const Case cases[] = {
        { "a cancelled bill", [] {}, bill(QStringLiteral("99.99"), QStringLiteral("12"), QStringLiteral("Cancelada")), incorrect,
            refused },
        { "an open-ended bill", [] {}, bill(QStringLiteral("99.99"), QStringLiteral("")), incorrect, refused },
        { "a dependant",
            [this] {
                db::insertRow(db(), QStringLiteral("AlunosDependentes"),
                    { { QStringLiteral("MATRICULA"), kPayer }, { QStringLiteral("DEPENDENTE"), QStringLiteral("0000000201") } });
            },
            bill(), QStringLiteral("Recebimento com dependentes!!!"),
            QStringLiteral("Por favor Cancelar e fazer uma nova Transação.") },
        { "a plan of no months",
            [this] {
                db().exec(QStringLiteral("DELETE FROM AlunosDependentes"));
                db().exec(QStringLiteral("UPDATE Planos SET MESES = 0"));
            },
            bill(), incorrect, QStringLiteral("Plano: meses ou atividades") },
        { "no open register",
            [this] {
                db().exec(QStringLiteral("UPDATE Planos SET MESES = 12"));
                db().exec(QStringLiteral("UPDATE Caixa SET ATIVO = 0"));
            },
            bill(), QStringLiteral("Por favor abrir o CAIXA !"), QString() },
        { "an inactive member",
            [this] {
                db().exec(QStringLiteral("UPDATE Caixa SET ATIVO = 1"));
                db().exec(QStringLiteral("UPDATE AlunosAtivos SET MATRICULA = 'X' WHERE MATRICULA = '0000000123'"));
            },
            bill(), incorrect, QStringLiteral("Aluno não está Ativo!!! ") },
        { "already integrated by another desk",
            [this] {
                db().exec(QStringLiteral("UPDATE AlunosAtivos SET MATRICULA = :M WHERE MATRICULA = 'X'"),
                    { { QStringLiteral(":M"), kPayer } });
                // The bill's id alone, without member or amount, is enough for the refusal.
                db::insertRow(db(), QStringLiteral("Formarecebe"), { { QStringLiteral("IdGalax"), kBillId } });
            },
            bill(), incorrect, refused },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages().clear();
        c.arrange();
        // Taken after arrange, whose own changes would otherwise look like writes of the
        // integration.
        const QStringList arranged = everything();
        EXPECT_EQ(integrate(c.bill), db::PostingResult::Refused);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, c.text);
        EXPECT_EQ(messages().shown()[0].detail, c.detail);
        EXPECT_EQ(everything(), arranged);
    }
}

TEST_F(BillIntegration, TheNumberAfterAMillionIsOne)
{
    // With 1000000 as the last number given out, the next one starts again at 1 instead of going
    // on to 1000001. One DISTINCT row shows that the twelve months all took it.
    db().exec(QStringLiteral("INSERT INTO Sequencial1 (NumeroSequencial) VALUES (1000000)"));
    ASSERT_EQ(integrate(), db::PostingResult::Committed);
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT NumeroSequencial FROM RECEB")), QStringList { QStringLiteral("1") });
}

TEST_F(BillIntegration, AFailureAtEachWriteKeepsNothing)
{
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    // Writes a posting makes, refused one at a time. RECEBE stands twice because a posting both
    // inserts and updates there, even when the table starts empty.
    const struct {
        const char* table;
        const char* event;
    } cases[] = { { "Sequencial1", "INSERT" }, { "LancamentoDiario", "INSERT" }, { "Formarecebe", "INSERT" },
        { "RECEB", "INSERT" }, { "RecebAtividade", "INSERT" }, { "RECEBE", "INSERT" }, { "RECEBE", "UPDATE" },
        { "Caixa", "UPDATE" }, { "RecebimentoDiario", "INSERT" }, { "CobrancaGalax", "INSERT" } };
    const QStringList before = everything();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.event);
        messages().clear();
        {
            // The refusal ends with the inner block, before the tables are compared and the next
            // write is tried.
            qv::test::RefusedWrites refused(db(), QString::fromLatin1(c.table), QString::fromLatin1(c.event));
            EXPECT_EQ(integrate(), db::PostingResult::Failed);
        }
        // The whole snapshot is compared and not just the refused table, so rows written elsewhere
        // before the failure would show.
        EXPECT_EQ(everything(), before);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Rider Urar"));
        EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Falha na Conexão!"));
    }
    // After ten failures the same bill still goes in. A Formarecebe row left behind by one of them
    // would have it refused as already integrated.
    EXPECT_EQ(integrate(), db::PostingResult::Committed);
}

// At the history window: a bill chosen, its competence typed, integrated.
TEST_F(BillIntegration, ByKeyboardTheHistoryWindowIntegratesTheChosenBill)
{
    // The window takes its member from here, so this has to come before open().
    memberstatus::statusValues().MATRICULA_SELECIONADA = kPayer;
    fake_.setDefault(QStringLiteral("getPaymentBillsByCustomer"),
        Reply::json(QStringLiteral(
            R"({"type":"True","paymentBills":[{"internalId":"9","integrationId":"%1","dateFirst":"2020-11-05 08:00:00",)"
            R"("statusDescription":"Ativa","periodicity":"Mensal","quantity":"2","value":"99.99","cardTruncate":"4111********1111"}]})")
                        .arg(kBillId)
                        .toUtf8()));
    // Two transactions to match the quantity of 2 in the list, with paydays in November and
    // December.
    fake_.setDefault(QStringLiteral("getPaymentBillInfo"),
        Reply::json(
            R"({"type":"True","paymentBill":{"transactions":[{"internalId":"1","payday":"2020-11-05","installmentNumber":"1"},)"
            R"({"internalId":"2","payday":"2020-12-05","installmentNumber":"2"}]}})"));
    std::unique_ptr<TFRMHISTORICOGALAXPAY> w(TFRMHISTORICOGALAXPAY::open(db()));
    ASSERT_TRUE(w);
    qv::test::activate(*w);
    EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTMESANO"));
    // The field opens with the bill's own month in it. Home puts the cursor at the start so that
    // the digits replace it; the separator is not typed, and 122020 is read as 12/2020.
    qv::test::press(Qt::Key_Home);
    qv::test::keys(QStringLiteral("122020"));
    qv::test::press(Qt::Key_Return);
    EXPECT_TRUE(messages().shown().isEmpty());
    qv::test::tabTo("BBNINTEGRACAO");
    // Laid ready before the key, as the question comes up while the key press is still being
    // handled.
    messages().answer(IDYES);
    qv::test::press(Qt::Key_Space);
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Realmente deseja Integrar?"));
    // The typed month decides, not the paydays: those are in November and December 2020, while the
    // receipts count for December 2020 and January 2021.
    EXPECT_EQ(rows(QStringLiteral("SELECT MES, ANO FROM RECEB ORDER BY ANO, MES")),
        (QStringList { QStringLiteral("12|2020"), QStringLiteral("01|2021") }));
    // The same window shows the bill as integrated without being opened again, and takes away the
    // competence box, so the bill is not offered a second time.
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("SBINTGRIDADE_OK"))->isVisible());
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("GBCOMPETENCIA"))->isVisible());
    if (engine() == db::Engine::SQLite)
        qv::test::screenshot(*w, "71-historico-integrado.png");
}

} // namespace

} // namespace billintegration_dbtest

} // namespace qv::test
