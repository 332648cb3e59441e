/*
 * Checks how a receipt of an earlier day is found, read and re-issued, working on database rows.
 * Each test writes payments, asks which of the member's receipts may be reversed under the newest
 * register, and hands one to the search that fills an EarlierDayReversal. The re-issue then takes
 * that reversal together with the dependants found for it, so these steps run in this order. The
 * recorded messages are shared state, cleared before each call whose texts are checked.
 */
#include "../cashregister/cashfixture.h"
#include "core/dates.h"
#include "members/paidmonths.h"
#include "reversals/earlierday.h"
#include "reversals/samedayreissue.h"
#include "support/told.h"

// Its own namespace: the folder's test files are compiled together.
namespace earlierday_dbtest {

using namespace qv;
using namespace qv::reversals;
using qv::test::messages;

namespace {

const QDate kToday(2026, 12, 11);
const QString kMember = QStringLiteral("0000000001");

// The newest register is workstation 2's of 11/12/2026; this workstation's
// last one is older.
class EarlierDayTest : public qv::test::CashDayTest {
protected:
    void SetUp() override
    {
        CashDayTest::SetUp();
        addRegister(1, kToday.addDays(-5), { { QStringLiteral("TERMINO"), 1 } });
        // Workstation 2's operator is 03 while payment() defaults to 02, so a test can tell the
        // register's operator from the receipt's.
        addRegister(2, kToday, { { QStringLiteral("ATIVO"), 1 }, { QStringLiteral("OPERADOR"), QStringLiteral("03") } });
    }
    // Writes one payment row from workstation 1, with the same amount in VALOR and VALOR_RPS; a
    // null QVariant leaves both empty. Rows sharing a number are parts of one receipt.
    void payment(
        const QDateTime& at, int number, const QVariant& rps, const char* operacao = "RECEBIMENTOS", const char* op = "02")
    {
        db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("MATRICULA"), kMember }, { QStringLiteral("DATA_PAGTO"), at },
                { QStringLiteral("OPERADOR"), QString::fromLatin1(op) },
                { QStringLiteral("OPERACAO"), QString::fromLatin1(operacao) },
                { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("D") }, { QStringLiteral("VALOR"), rps },
                { QStringLiteral("VALOR_RPS"), rps }, { QStringLiteral("NumeroSequencial"), number },
                { QStringLiteral("PDR"), 1 } });
    }
    // SetUp's registers guarantee a value to dereference. The register is read anew at each call,
    // so a change to Caixa shows in the next listing.
    cashregister::CashRow newest() { return *cashregister::newestRegister(db()); }
    // Runs the search and gives each receipt as day, number, operator and total, such as
    // "2026-12-09 4 02 100,00".
    QStringList listed()
    {
        messages().clear();
        QStringList out;
        for (const EarlierReceipt& e : FILTRA_RECEBIMENTOS(db(), kMember, newest()))
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(e.day.toString(Qt::ISODate))
                       .arg(e.number)
                       .arg(e.operador, e.total.format(QStringLiteral("0.00")));
        return out;
    }
};

TEST_F(EarlierDayTest, ReceiptsBeforeTheNewestRegistersDayAreListedAndItsOwnDayOnceItIsClosed)
{
    // These two rows of receipt 4 make one line: 60,00 + 40,00 = 100,00.
    payment(QDateTime(kToday.addDays(-2), QTime(9, 0)), 4, 60.0);
    payment(QDateTime(kToday.addDays(-2), QTime(9, 0)), 4, 40.0);
    payment(QDateTime(kToday.addDays(-1), QTime(23, 0)), 5, QVariant(), "RECEBIMENTOS"); // no service-invoice value
    // An earlier day is not enough: receipts of these two operations are left out though they
    // carry an amount.
    payment(QDateTime(kToday.addDays(-1), QTime(10, 0)), 6, 30.0, "SHOP");
    payment(QDateTime(kToday.addDays(-1), QTime(10, 0)), 7, 30.0, "BAIXA PENDENC");
    payment(QDateTime(kToday, QTime(22, 30)), 8, 90.0);
    EXPECT_EQ(listed(), QStringList { QStringLiteral("2026-12-09 4 02 100,00") });
    EXPECT_TRUE(messages().shown().isEmpty());

    // Closing workstation 2's register brings in its own day: receipt 8 joins the list, after the
    // older receipt 4.
    db().exec(QStringLiteral("UPDATE Caixa SET TERMINO = 1 WHERE PDR = 2"));
    EXPECT_EQ(listed(), (QStringList { QStringLiteral("2026-12-09 4 02 100,00"), QStringLiteral("2026-12-11 8 02 90,00") }));

    db().exec(QStringLiteral("UPDATE Caixa SET TERMINO = 0 WHERE PDR = 2"));
    // Receipts 5 to 8 are still in the table, yet none of them can be listed; the search itself
    // then tells that nothing is left.
    db().exec(QStringLiteral("DELETE FROM Formarecebe WHERE NumeroSequencial = 4"));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Nenhum valor a ser ESTORNADO !") });
}

TEST_F(EarlierDayTest, AChosenReceiptIsReadWithItsOwnOperatorAndKinds)
{
    const QDate day = kToday.addDays(-2);
    payment(QDateTime(day, QTime(9, 0)), 4, 150.0);
    db::insertRow(db(), QStringLiteral("Matricula"),
        { { QStringLiteral("MATRICULA"), kMember }, { QStringLiteral("DATA_PAGTO"), day },
            { QStringLiteral("OPERADOR"), QStringLiteral("02") }, { QStringLiteral("VALOR_MATRICULA"), 50.0 },
            { QStringLiteral("NumeroSequencial"), 4 } });
    members::ensureYearRow(db(), kMember, 2026, QStringLiteral("01"));
    members::writeMonth(db(), kMember, 2026, 12,
        { formatDate(day), Money::fromReais(100), 4, QStringLiteral("02"), QStringLiteral("02"), QStringLiteral("99") });
    // PLANO is filled and MODALIDADE is not, so the 100,00 counts as a plan: VALOR_PLANO gets it
    // and VALOR_MENSAL stays zero.
    db::insertRow(db(), QStringLiteral("RECEB"),
        { { QStringLiteral("MATRICULA"), kMember }, { QStringLiteral("ANO"), QStringLiteral("2026") },
            { QStringLiteral("MES"), QStringLiteral("12") }, { QStringLiteral("DATA"), day }, { QStringLiteral("VALOR"), 100.0 },
            { QStringLiteral("OPERADOR"), QStringLiteral("02") }, { QStringLiteral("NumeroSequencial"), 4 },
            { QStringLiteral("PLANO"), QStringLiteral("003") }, { QStringLiteral("DESCRICAO"), QStringLiteral("TRIMESTRAL") },
            { QStringLiteral("IdGalax"), QStringLiteral("77") } });
    const QList<EarlierReceipt> list = FILTRA_RECEBIMENTOS(db(), kMember, newest());
    ASSERT_EQ(list.size(), 1);
    EarlierDayReversal r;
    ASSERT_TRUE(PROCURA_RECEBIMENTOS(db(), list[0], r));
    // The search also sets the global operator to the receipt's 02; the newest register's is 03.
    EXPECT_EQ(globals().OPERADOR_ATUAL.str(), QStringLiteral("02"));
    EXPECT_EQ(r.DATA_CAIXA, day);
    EXPECT_EQ(r.SEQUENCIAL_ESTORNADO, 4);
    EXPECT_EQ(r.IDGALAX_ESTORNO, QStringLiteral("77"));
    EXPECT_EQ(r.DESCRICAO_PLANO, QStringLiteral("003-TRIMESTRAL"));
    EXPECT_TRUE(r.planReceipt);
    EXPECT_EQ(r.VALOR_PLANO, Money::fromReais(100));
    EXPECT_EQ(r.VALOR_PLANO_INICIAL, Money::fromReais(100));
    EXPECT_TRUE(r.VALOR_MENSAL.isZero());
    EXPECT_EQ(r.VALOR_TOTAL, Money::fromReais(150));
    EXPECT_TRUE(r.hasMatricula);
    EXPECT_TRUE(r.hasMensalPlano);
    EXPECT_FALSE(r.hasMedica);
    EXPECT_FALSE(r.hasOutros);

    // Nothing left of it to reverse.
    db().exec(QStringLiteral("DELETE FROM Matricula"));
    // The RECEB row and the payment of 150,00 stay; without the enrolment and the paid month they
    // leave nothing to reverse.
    db().exec(QStringLiteral("DELETE FROM RECEBE"));
    messages().clear();
    // list[0] was read before the deletes, as when another desk reverses first, and r still holds
    // the 150,00 of the first read, so the search has to reset the total.
    EXPECT_FALSE(PROCURA_RECEBIMENTOS(db(), list[0], r));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Nenhum valor a ser ESTORNADO !"));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Resido diferença Plano X Mensalidade "));
    EXPECT_TRUE(r.VALOR_TOTAL.isZero());
}

// Two months registered at 90,00 and paid 170,00, re-issued by the back office.
TEST_F(EarlierDayTest, TheBackOfficeReissueIsTheOfficesWithTheReceiptsOwnPrice)
{
    const QDate day = kToday.addDays(-2);
    payment(QDateTime(day, QTime(9, 0)), 4, 170.0);
    members::ensureYearRow(db(), kMember, 2026, QStringLiteral("01"));
    // Each month is paid at 85,00 against a registered 90,00, so the receipt holds 2 x 85 = 170,00
    // for a price of 2 x 90 = 180,00.
    for (int m : { 11, 12 }) {
        members::writeMonth(db(), kMember, 2026, m,
            { formatDate(day), Money::fromReais(85), 4, QStringLiteral("02"), QStringLiteral("02"), QStringLiteral("99") });
        db::insertRow(db(), QStringLiteral("RECEB"),
            { { QStringLiteral("MATRICULA"), kMember }, { QStringLiteral("ANO"), QStringLiteral("2026") },
                { QStringLiteral("MES"), members::monthText(m) }, { QStringLiteral("DATA"), day },
                { QStringLiteral("VALOR"), 85.0 }, { QStringLiteral("VALOR_CADASTRO"), 90.0 },
                { QStringLiteral("OPERADOR"), QStringLiteral("02") }, { QStringLiteral("NumeroSequencial"), 4 },
                { QStringLiteral("MODALIDADE"), QStringLiteral("001") },
                { QStringLiteral("DESCRICAO"), QStringLiteral("MENSAL") } });
    }
    // The fee costs 120,00 now; the receipt must still show the 90,00 it was registered at.
    db::insertRow(db(), QStringLiteral("Mensalidades"),
        { { QStringLiteral("CODIGO"), QStringLiteral("001") }, { QStringLiteral("VALOR"), 120.0 } });
    db::insertRow(db(), QStringLiteral("AlunosAtivos"),
        { { QStringLiteral("MATRICULA"), kMember }, { QStringLiteral("NOME"), QStringLiteral("ANA") },
            { QStringLiteral("MODALIDADE"), QStringLiteral("001") } });
    EarlierDayReversal r;
    ASSERT_TRUE(PROCURA_RECEBIMENTOS(db(), FILTRA_RECEBIMENTOS(db(), kMember, newest()).value(0), r));
    ReceiptDependants d;
    ASSERT_TRUE(VERIFICA_DEPENDENTES(db(), r.key(), r.SEQUENCIAL_ESTORNADO, r.VALOR_MENSAL, d));
    ReversalDesk desk;
    desk.backOffice = true;
    // An academy that prints no CNPJ on its receipts.
    db().exec(QStringLiteral("UPDATE Sacvar2 SET IMP_CNPJ = 'Não'"));
    // A number is set, so its absence from the printed receipt shows that the IMP_CNPJ setting was
    // obeyed.
    globals().CONTROLE_CNPJCPF = QStringLiteral("12345678000199");
    SameDayReissue reissue(db(), r, d, desk, {});
    QList<printing::FeeReceipt> printed;
    // Keeps the receipt instead of printing it; the comma operator then returns true, which stands
    // for a print that worked.
    reissue.printReceipt = [&printed](const printing::FeeReceipt& v) { return printed << v, true; };
    messages().clear();
    ASSERT_EQ(test::told(reissue.run()).end, ReissueEnd::Printed);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
    EXPECT_EQ(qv::test::queryRows(db(), QStringLiteral("SELECT OPERACAO, OPERADOR, DATA_PAGTO, VALOR FROM LancamentoDiario")),
        QStringList { QStringLiteral("REEMISSAO - RETAGUARDA|RE|2026-12-11|170") });
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].operatorText, QStringLiteral("RE"));
    EXPECT_EQ(printed[0].memberName, QStringLiteral("ANA"));
    EXPECT_TRUE(printed[0].head().cnpj.isEmpty()) << printed[0].head().cnpj.toStdString();
    EXPECT_EQ(printed[0].monthlyUnitPrice, Money::fromReais(90));
    // 2 x 90,00 registered less the 170,00 paid.
    EXPECT_EQ(printed[0].discount, Money::fromReais(10));
    EXPECT_EQ(printed[0].planLine, QStringLiteral("001-MENSAL"));
}

} // namespace

} // namespace earlierday_dbtest
