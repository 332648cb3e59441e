/*
 * Builds one paid receipt in the test database and checks how it is found again, how the
 * dependants paid on it are gathered, and how their months are removed. The fixture writes the
 * holder's payment and March before each test, and a test then adds dependants or alters rows.
 * Data runs from search(), which fills a SameDayReversal, through VERIFICA_DEPENDENTES, which
 * takes its key, receipt number and monthly value and fills a ReceiptDependants, to the removal
 * steps run inside one db::post. That order matters, since each stage works on what the one before
 * it filled in. The last tests compare the tables after a committed posting and after a refused
 * one.
 */
#include "../cashregister/cashfixture.h"
#include "core/globals.h"
#include "members/alunoscopy.h"
#include "members/paidmonths.h"
#include "platform/db/rows.h"
#include "reversals/sameday.h"
#include "support/dbfixture.h"
#include "support/messages.h"

// Its own namespace: the folder's test files are compiled together.
namespace sameday_dbtest {

using namespace qv;
using namespace qv::reversals;
using qv::test::messages;

namespace {

// month() writes the year 2020 and defaults to month 3 on its own account, so moving this day to
// another month or year means changing those too.
const QDate kDay(2020, 3, 10);
// The same text member(1) would give, which is why the dependants are numbered from 2.
const QString kHolder = QStringLiteral("0000000001");
const int kReceipt = 7;

// The text has to be an amount Money::parse accepts, because the result is dereferenced without a
// check.
Money reais(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}
QString member(int n)
{
    // Pads to ten digits with zeros, the form of kHolder: 2 becomes 0000000002.
    return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

// A holder who paid his March on receipt 7 of operator 01 on 10/03/2020.
class SameDayTest : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        insert(QStringLiteral("Mensalidades"), { { "CODIGO", "001" }, { "DESCRICAO", "MENSAL" }, { "VALOR", 100.0 } });
        insert(
            QStringLiteral("Planos"), { { "CODIGO", "003" }, { "DESCRICAO", "TRIMESTRAL" }, { "MESES", 3 }, { "VALOR", 270.0 } });
        addMember(kHolder, QStringLiteral("TITULAR"));
        payment(kHolder, "MENSAL", "100");
        month(kHolder, "100");
    }

    // Column names are given as plain literals and keep their order in the db::Values handed to
    // insertRow.
    void insert(const QString& table, const QList<QPair<const char*, QVariant>>& values)
    {
        db::Values v;
        for (const auto& [column, value] : values)
            v.append({ QString::fromLatin1(column), value });
        db::insertRow(db(), table, v);
    }
    void addMember(const QString& number, const QString& name, double discount = 0)
    {
        insert(QStringLiteral("AlunosAtivos"),
            { { "MATRICULA", number }, { "NOME", name }, { "MODALIDADE", "001" }, { "PLANOS", "" }, { "DESCONTO", discount } });
        // Copied once the AlunosAtivos row is there. The discount tests read both tables, so a
        // member needs his row in each.
        members::copyToAlunos(db(), number);
    }
    // Writes only the payment row, always on kDay and of kind D. The months it pays for are
    // separate rows made by month(), so a test can change one side and leave the other. The bill
    // id is null unless given.
    void payment(const QString& number, const char* operacao, const char* value, const char* op = "01", int receipt = kReceipt,
        const QVariant& idGalax = QVariant())
    {
        insert(QStringLiteral("Formarecebe"),
            { { "MATRICULA", number }, { "DATA_PAGTO", kDay }, { "OPERADOR", op }, { "OPERACAO", operacao },
                { "TIPO_RECEBIMENTO", "D" }, { "VALOR", reais(value).toVariant() }, { "NumeroSequencial", receipt },
                { "IdGalax", idGalax } });
    }
    // A paid March: its RECEBE month, its RECEB row and one activity row.
    void month(const QString& number, const char* value, const QDate& day = kDay, int m = 3)
    {
        // The year row comes before the month written into it. A second month of the same year
        // adds no further row: a member with February and March still counts once in RECEBE.
        members::ensureYearRow(db(), number, 2020, QStringLiteral("01"));
        // The receipt number is kReceipt whatever day is passed, so an earlier day gives a row
        // with the same number that belongs to another receipt.
        members::writeMonth(db(), number, 2020, m,
            { day.toString(QStringLiteral("dd/MM/yyyy")), reais(value), kReceipt, QStringLiteral("01"), QStringLiteral("01"),
                QStringLiteral("99") });
        insert(QStringLiteral("RECEB"),
            { { "MATRICULA", number }, { "ANO", "2020" }, { "MES", members::monthText(m) }, { "DATA", day },
                { "VALOR", reais(value).toVariant() }, { "VALOR_CADASTRO", reais(value).toVariant() }, { "DESCONTO", 0.0 },
                { "ACRESCIMO", 0.0 }, { "OPERADOR", "01" }, { "NumeroSequencial", kReceipt }, { "MODALIDADE", "001" },
                { "DESCRICAO", "MENSAL" } });
        insert(QStringLiteral("RecebAtividade"),
            { { "MATRICULA", number }, { "ANO", "2020" }, { "MES", members::monthText(m) }, { "DATA", day },
                { "VALOR", reais(value).toVariant() }, { "OPERADOR", "01" }, { "NumeroSequencial", kReceipt } });
    }
    // A dependant of the holder whose March the holder paid on the receipt.
    void dependant(int n, const char* value, double registeredDiscount = 10)
    {
        // The member himself starts with discount 0 while his AlunosDependentes row holds 10 by
        // default. A 10 found in AlunosAtivos afterwards therefore shows that the registered
        // discount was brought over.
        addMember(member(n), QStringLiteral("DEPENDENTE %1").arg(n), 0);
        insert(QStringLiteral("AlunosDependentes"),
            { { "MATRICULA", kHolder }, { "DEPENDENTE", member(n) }, { "DESCONTO", registeredDiscount } });
        month(member(n), value);
    }

    SameDayReversal search(const QString& op = QStringLiteral("01"))
    {
        // Starts from an empty reversal and cleared messages, so values and texts checked
        // afterwards come from this search alone.
        SameDayReversal r;
        r.MATRICULA_ESTORNO = kHolder;
        r.DATA_CAIXA = kDay;
        r.OPERADOR_ATUAL = op;
        messages().clear();
        found = PROCURA_RECEBIMENTOS(db(), r);
        return r;
    }
    // The text columns of a query, row by row.
    QStringList rows(const QString& sql) { return test::driverRows(db(), sql); }
    QVariant value(const QString& sql) { return db().scalar(sql); }

    // Result of the latest search(), kept here because search() returns the reversal itself.
    bool found = false;
};

// The holder's own 100 and the dependants' 2 x 80 = 160 are held apart and only added up in the
// shown totals, 260.
TEST_F(SameDayTest, TheHoldersMonthAndHisDependantsMonthsMakeTheReceipt)
{
    dependant(2, "80");
    dependant(3, "80");
    const SameDayReversal r = search();
    ASSERT_TRUE(found);
    EXPECT_EQ(r.SEQUENCIAL_ESTORNADO, kReceipt);
    EXPECT_EQ(r.VALOR_MENSAL, reais("100"));
    EXPECT_EQ(r.MESES_ESTORNO, 1);
    EXPECT_EQ(r.MES_ANO, QStringLiteral("03/2020"));
    EXPECT_EQ(r.VALOR_DEPENDENTES_RECEB, reais("160"));
    EXPECT_EQ(r.monthsShown(), reais("260"));
    EXPECT_EQ(r.totalShown(), reais("260"));
    EXPECT_EQ(r.DESCRICAO_PLANO, QStringLiteral("001-MENSAL"));
    EXPECT_FALSE(r.plan);

    ReceiptDependants d;
    ASSERT_TRUE(VERIFICA_DEPENDENTES(db(), r.key(), r.SEQUENCIAL_ESTORNADO, r.VALOR_MENSAL, d));
    EXPECT_EQ(d.PIntTotalDep(), 2);
    EXPECT_TRUE(d.PBOO_PAGDEPEND);
    // The holder's 100 is not in this total, though it was passed in as the monthly value.
    EXPECT_EQ(d.PCurTotalMensal, reais("160"));
    EXPECT_TRUE(d.PCurTotalPlanos.isZero());
    EXPECT_EQ(IMPRIMEDEPENDENTE(db(), d),
        (QStringList { member(2) + QStringLiteral(" DEPENDENTE 2"), member(3) + QStringLiteral(" DEPENDENTE 3") }));
}

// The holder's RECEB row of operator 01 stays in place throughout and only the payment row
// changes, so months alone do not make a receipt.
TEST_F(SameDayTest, OnlyThisOperatorsReceiptOfTheDayIsFoundAndNoSaleOrSettlement)
{
    db().exec(QStringLiteral("DELETE FROM Formarecebe"));
    const struct {
        const char* operacao;
        const char* op;
    } cases[] = { { "SHOP", "01" }, { "BAIXA PENDENC", "01" }, { "MENSAL", "02" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operacao);
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        payment(kHolder, c.operacao, "100", c.op);
        const SameDayReversal r = search();
        EXPECT_FALSE(found);
        EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Nenhum valor a ser ESTORNADO !") });
        EXPECT_TRUE(r.VALOR_TOTAL.isZero());
        EXPECT_EQ(r.SEQUENCIAL_ESTORNADO, 0);
    }
    // The holder's months on another operator's receipt are no receipt of his.
    db().exec(QStringLiteral("DELETE FROM Formarecebe"));
    // The reverse mismatch: payment and search are both operator 02's, but the RECEB row is still
    // operator 01's, so nothing is found.
    payment(kHolder, "MENSAL", "100", "02");
    search(QStringLiteral("02"));
    EXPECT_FALSE(found);
}

TEST_F(SameDayTest, APlanMembersMonthsAreThePlan)
{
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET PLANOS = '003'"));
    // With the modality emptied and a plan set, the same 100 has to move from VALOR_MENSAL to
    // VALOR_PLANO. It stays the amount paid, not the plan's listed 270.
    db().exec(QStringLiteral("UPDATE RECEB SET MODALIDADE = NULL, PLANO = '003', DESCRICAO = 'TRIMESTRAL'"));
    const SameDayReversal r = search();
    ASSERT_TRUE(found);
    EXPECT_TRUE(r.plan);
    EXPECT_TRUE(r.VALOR_MENSAL.isZero());
    EXPECT_EQ(r.VALOR_PLANO, reais("100"));
    EXPECT_EQ(r.DESCRICAO_PLANO, QStringLiteral("003-TRIMESTRAL"));
    ReceiptDependants d;
    d.PBOO_PAGDEPEND = true; // left by an earlier receipt
    // A receipt without dependants is still a success; false is for a receipt that may not be
    // handled from this member.
    ASSERT_TRUE(VERIFICA_DEPENDENTES(db(), r.key(), r.SEQUENCIAL_ESTORNADO, r.VALOR_MENSAL, d));
    EXPECT_FALSE(d.PBOO_PAGDEPEND);
    EXPECT_EQ(d.PIntTotalDep(), 0);
}

TEST_F(SameDayTest, AReceiptTakenThroughTheHolderIsNotHandledFromTheDependant)
{
    dependant(2, "80");
    ReceiptDependants d;
    messages().clear();
    // The key is built by hand for the dependant, without a search: his March is on receipt 7, but
    // the payment row is the holder's.
    EXPECT_FALSE(VERIFICA_DEPENDENTES(db(), { member(2), kDay, QStringLiteral("01") }, kReceipt, reais("80"), d));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Recebido pelo Titular "));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Reemissão ou Estorno  somente pelo Titular"));
}

// Twenty-one dependants, one of them also on the same number of an earlier
// day, and a registered dependant who is not on the receipt.
TEST_F(SameDayTest, EveryDependantIsCountedAndHisMonthsGoWithTheReceipt)
{
    for (int n = 2; n <= 22; ++n)
        dependant(n, "80");
    // Thirty days before 10/03/2020 is 09/02/2020. The receipt number is the same, so only the day
    // tells this February from the month to be removed.
    month(member(2), "55", kDay.addDays(-30), 2);
    addMember(member(30), QStringLiteral("FORA DO RECIBO"), 0);
    insert(QStringLiteral("AlunosDependentes"), { { "MATRICULA", kHolder }, { "DEPENDENTE", member(30) }, { "DESCONTO", 15.0 } });
    // A RECEB row only: member 40 has no member record, no link to the holder and no activity row.
    insert(QStringLiteral("RECEB"),
        { { "MATRICULA", member(40) }, { "ANO", "2020" }, { "MES", "01" }, { "DATA", kDay.addDays(-40) }, { "VALOR", 70.0 },
            { "OPERADOR", "01" }, { "NumeroSequencial", kReceipt } });
    const SameDayReversal r = search();
    ASSERT_TRUE(found);
    ReceiptDependants d;
    ASSERT_TRUE(VERIFICA_DEPENDENTES(db(), r.key(), r.SEQUENCIAL_ESTORNADO, r.VALOR_MENSAL, d));
    EXPECT_EQ(d.PIntTotalDep(), 22); // the earlier day's member listed too
    EXPECT_EQ(d.TABELA_DEPENDENTES.size(), 21);
    // 21 x 80 = 1680. Neither the 55 of February nor the 70 of member 40 may be counted in.
    EXPECT_EQ(d.PCurTotalMensal, reais("80") * 21);

    const auto kept = [&] { return rows(QStringLiteral("SELECT MATRICULA, MES FROM RECEB ORDER BY MATRICULA, MES")); };
    ASSERT_EQ(db::post(db(),
                  [&](db::Posting& p) {
                      // The holder's months and the dependants' are emptied by separate calls, and
                      // the discounts are put back last, all in one posting so they are kept or
                      // dropped together.
                      emptyReceiptMonths(p, kHolder, r.key(), r.SEQUENCIAL_ESTORNADO);
                      Exclusao_Pendentes(p, d, r.key(), r.SEQUENCIAL_ESTORNADO);
                      RETORNADEPENDENTES(p, kHolder);
                      return true;
                  }),
        db::PostingResult::Committed);
    // Both rows left carry receipt number 7 but an earlier day, so a removal going by number alone
    // would fail here.
    EXPECT_EQ(kept(), (QStringList { member(2) + QStringLiteral("|02"), member(40) + QStringLiteral("|01") }));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RecebAtividade WHERE MES = '03'")).toInt(), 0);
    // The one left is member 2's February.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RecebAtividade")).toInt(), 1);
    // Every month of the receipt emptied, the rows kept, February untouched.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEBE")).toInt(), 22);
    // Counts a row if even one of March's four checked columns still holds something.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEBE WHERE MAR <> '' OR VALOR_MAR <> 0 OR MAR_NumeroSequencial <> 0 "
                                   "OR MAR_OPE <> ''"))
                  .toInt(),
        0);
    EXPECT_EQ(rows(QStringLiteral("SELECT FEV FROM RECEBE WHERE MATRICULA = '%1'").arg(member(2))),
        QStringList { kDay.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")) });
    // Each registered dependant has his registered discount back.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM AlunosAtivos WHERE DESCONTO = 10")).toInt(), 21);
    // Member 30 has no month on the receipt and still gets his 15: the discount follows the
    // registration, not the receipt.
    EXPECT_EQ(value(QStringLiteral("SELECT DESCONTO FROM AlunosAtivos WHERE MATRICULA = '%1'").arg(member(30))).toDouble(), 15.0);
    EXPECT_EQ(value(QStringLiteral("SELECT DESCONTO FROM Alunos WHERE MATRICULA = '%1'").arg(member(30))).toDouble(), 15.0);
    EXPECT_EQ(value(QStringLiteral("SELECT DESCONTO FROM AlunosAtivos WHERE MATRICULA = '%1'").arg(kHolder)).toDouble(), 0.0);
}

// A fault at each step of the dependants' removal keeps everything as it was.
TEST_F(SameDayTest, AFaultInTheDependantsRemovalKeepsEverything)
{
    dependant(2, "80");
    const SameDayReversal r = search();
    ReceiptDependants d;
    ASSERT_TRUE(VERIFICA_DEPENDENTES(db(), r.key(), r.SEQUENCIAL_ESTORNADO, r.VALOR_MENSAL, d));
    const QStringList tables { QStringLiteral("RECEBE"), QStringLiteral("RECEB"), QStringLiteral("RecebAtividade"),
        QStringLiteral("AlunosAtivos"), QStringLiteral("Alunos") };
    // RECEBE and RECEB are both reported as "Recebe", so the trace, not the message, tells which
    // round failed.
    const struct {
        const char *table, *event, *detail;
    } faults[] = { { "RECEBE", "UPDATE", "Recebe" }, { "RECEB", "DELETE", "Recebe" },
        { "RecebAtividade", "DELETE", "RecebAtividade" }, { "Alunos", "UPDATE", "Alunos" } };
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    for (const auto& f : faults) {
        SCOPED_TRACE(f.table);
        // Each refused round must leave the tables unchanged, which is what lets the same r and d
        // serve the next one.
        const QStringList before = qv::test::tableRows(db(), tables);
        messages().clear();
        {
            // The inner scope ends this refusal before the next round sets up its own, so one
            // write is refused at a time.
            qv::test::RefusedWrites refused(db(), QString::fromLatin1(f.table), QString::fromLatin1(f.event));
            EXPECT_EQ(db::post(db(),
                          [&](db::Posting& p) {
                              Exclusao_Pendentes(p, d, r.key(), r.SEQUENCIAL_ESTORNADO);
                              RETORNADEPENDENTES(p, kHolder);
                              // The body checks none of its steps and would end in true, so Failed
                              // has to come from the refused write itself.
                              return true;
                          }),
                db::PostingResult::Failed);
        }
        EXPECT_EQ(qv::test::tableRows(db(), tables), before);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Gravando na tabela !"));
        EXPECT_EQ(messages().shown()[0].detail, QString::fromLatin1(f.detail));
    }
}

} // namespace

} // namespace sameday_dbtest
