/*
 * Checks the cash movement listings against a database: a test writes rows with the fixture's
 * helpers, takes a MovementChoice from choice(), changes what it needs and reads the document's
 * texts back band by band. run() goes from the query to the laid-out document and gives none when
 * no row is found, while rowCount() stops at the query, so that filters can be counted without a
 * layout. The helpers date their rows with kDay, inside the period choice() sets; a row outside it
 * needs its own day. Amounts are compared as printed, such as "R$ 15,00".
 */
#include "reports/cashmovement.h"

#include "core/money.h"
#include "platform/db/rows.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "reports/documenttexts.h"
#include "support/dbfixture.h"

#include <QDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace cashmovement_dbtest {

using namespace qv;
using namespace qv::reports;

namespace {

const QDate kDay(2024, 3, 4);

class CashMovementTest : public test::DbTest {
protected:
    // The printed name comes from ALUNOS through MATRICULA, so a test that looks for a name adds
    // the member first. The sex is M unless given, which the reversals test relies on.
    void member(const QString& matricula, const QString& name, const QString& sex = QStringLiteral("M"))
    {
        db::insertRow(db(), QStringLiteral("ALUNOS"),
            { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("NOME"), name }, { QStringLiteral("SEXO"), sex },
                { QStringLiteral("DIA_VENCIMENTO"), 10 } });
    }
    void withdrawal(const QString& description, double value, int pdr = 1, const QDate& day = kDay)
    {
        db::insertRow(db(), QStringLiteral("SANGRIA"),
            { { QStringLiteral("NumeroSequencial"), 1 }, { QStringLiteral("DATASANGRIA"), day },
                { QStringLiteral("VALOR"), value }, { QStringLiteral("DESCRICAO"), description },
                { QStringLiteral("OPERADOR"), QStringLiteral("01") }, { QStringLiteral("USUARIO"), QStringLiteral("99") },
                { QStringLiteral("PDR"), pdr } });
    }
    // received is what was paid after the discount, not the price. The listing adds the two again:
    // 80 received with a discount of 20 prints as R$ 100,00, R$ 20,00 and R$ 80,00.
    void enrolment(const QString& matricula, int pdr, double received, double discount, int receipt)
    {
        db::insertRow(db(), QStringLiteral("MATRICULA"),
            { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("DATA_PAGTO"), kDay },
                { QStringLiteral("VALOR_MATRICULA"), received }, { QStringLiteral("DESCONTO"), discount },
                { QStringLiteral("OPERADOR"), QStringLiteral("01") }, { QStringLiteral("USUARIO"), QStringLiteral("99") },
                { QStringLiteral("RECEPCIONISTA"), QStringLiteral("07") }, { QStringLiteral("PDR"), pdr },
                { QStringLiteral("NumeroSequencial"), receipt } });
    }
    // One paid month of a fee (plan empty) or of a plan (fee empty).
    void paidMonth(const QString& matricula, const QString& fee, const QString& plan, int month, double value, int receipt)
    {
        // The month is padded to two digits, 3 giving "03". Without a fee MODALIDADE is NULL,
        // while a missing plan is stored as an empty text, so the two absences differ in the
        // table. VALOR equals VALOR_CADASTRO because discount and surcharge are 0.
        db::insertRow(db(), QStringLiteral("RECEB"),
            { { QStringLiteral("MATRICULA"), matricula },
                { QStringLiteral("MES"), QStringLiteral("%1").arg(month, 2, 10, QChar(u'0')) },
                { QStringLiteral("ANO"), QStringLiteral("2024") }, { QStringLiteral("DATA"), kDay },
                { QStringLiteral("VALOR"), value }, { QStringLiteral("VALOR_CADASTRO"), value },
                { QStringLiteral("DESCONTO"), 0.0 }, { QStringLiteral("ACRESCIMO"), 0.0 },
                { QStringLiteral("MODALIDADE"), fee.isEmpty() ? QVariant() : QVariant(fee) },
                { QStringLiteral("PLANO"), plan.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(plan) },
                { QStringLiteral("DESCRICAO"), fee.isEmpty() ? QStringLiteral("TRIMESTRAL") : QStringLiteral("MUSCULACAO") },
                { QStringLiteral("OPERADOR"), QStringLiteral("01") }, { QStringLiteral("USUARIO"), QStringLiteral("99") },
                { QStringLiteral("PDR"), 1 }, { QStringLiteral("NumeroSequencial"), receipt } });
    }
    void reversal(const QVariant& matricula, double value, int receipt)
    {
        db::insertRow(db(), QStringLiteral("ESTORNO"),
            { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("DATA"), kDay }, { QStringLiteral("VALOR"), value },
                { QStringLiteral("OPERADOR"), QStringLiteral("01") }, { QStringLiteral("USUARIO"), QStringLiteral("99") },
                { QStringLiteral("PDR"), 1 }, { QStringLiteral("NumeroSequencial"), receipt } });
    }

    // Order and sex stay at the defaults of MovementChoice. The range runs from the lowest to the
    // highest ten-digit number, so it leaves no member out until a test narrows it.
    MovementChoice choice(MovementKind kind) const
    {
        MovementChoice c;
        c.kind = kind;
        c.first = QDate(2024, 3, 1);
        c.last = QDate(2024, 3, 31);
        c.firstNumber = QStringLiteral("0000000000");
        c.lastNumber = QStringLiteral("9999999999");
        return c;
    }
    // With QV_SCREENS set, each document is also written there as a PDF to look at.
    std::optional<report::Document> run(const MovementChoice& c)
    {
        // The two captions are fixed texts for March and do not follow c.first and c.last. A test
        // that changes the dates gets other rows under the same printed period.
        auto d = movementDocument(db(), c, QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
        const QByteArray folder = qgetenv("QV_SCREENS");
        if (d && !folder.isEmpty())
            (void)report::writePdf(*d, QDir(QString::fromLocal8Bit(folder)).filePath(d->title() + QStringLiteral(".pdf")));
        return d;
    }
    // The rows the kind's query gives.
    int rowCount(const MovementChoice& c)
    {
        db::Query q = movementQuery(c, db().dialect()).query(db());
        q.exec();
        int n = 0;
        while (q.next())
            ++n;
        return n;
    }
};

TEST_F(CashMovementTest, WithdrawalsLeaveOutTheClosingAndTheOffice)
{
    withdrawal(QStringLiteral("TROCO"), 10);
    withdrawal(QStringLiteral("ESCRITÓRIO"), 50);
    withdrawal(QStringLiteral("FECHAMENTO DE OPERADOR"), 200);
    withdrawal(QString(), 5, 2); // no description: still a withdrawal
    withdrawal(QStringLiteral("TROCO"), 7, 1, QDate(2024, 4, 1)); // after the period
    // Five rows go in and two remain: ESCRITÓRIO and FECHAMENTO DE OPERADOR are dropped by their
    // description, the last TROCO by its day. That leaves 10 + 5 = 15 in the summary, with a count
    // of 2.
    const auto d = run(choice(MovementKind::Sangria));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title(), "Relatório de Sangria de Caixa");
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("detail")).count(QStringLiteral("TROCO")), 1);
    const QStringList summary = test::bandTexts(*d, QStringLiteral("summary"));
    EXPECT_EQ(
        summary, QStringList({ QStringLiteral("Total Geral de Sangrias : "), QStringLiteral("2"), QStringLiteral("R$ 15,00") }));
    // The two listed withdrawals share the day but have PDR 1 and 2. A footer of R$ 10,00
    // therefore has to come from a subtotal that keeps them apart.
    EXPECT_TRUE(test::bandTexts(*d, QStringLiteral("groupFooter")).contains(QStringLiteral("R$ 10,00")));

    // Only the withdrawal of the closing: nothing to list.
    MovementChoice april = choice(MovementKind::Sangria);
    // The period shrinks to the single day 5 March 2024. The rows are of 4 March and 1 April, so
    // none falls in it and run() gives no document instead of an empty one.
    april.first = april.last = QDate(2024, 3, 5);
    EXPECT_FALSE(run(april));
}

// A name of 35 characters prints whole in every layout that lists names.
TEST_F(CashMovementTest, NamesPrintWhole)
{
    const QString name = QStringLiteral("ANA GABRIELA DE MARTINS GUSMÃO RIBE");
    ASSERT_EQ(name.size(), 35);
    // One made-up row serves every layout of the loop below, so the list has to hold whatever
    // columns they read. Names and values are matched by position: a column added here needs its
    // value at the same place in row.
    QStringList columns { "PDR", "DATA", "DATA_PAGTO", "MODALIDADE", "PLANO", "OUTRO", "DESCRICAO", "NumeroSequencial",
        "MATRICULA", "NOME", "DIA_VENCIMENTO", "MES", "ANO", "ARMARIO", "ACRESCIMO", "DESCONTO", "RECEPCIONISTA", "USUARIO",
        "ALUNO" };
    QVariantList row { 1, kDay, kDay, "001", "001", "01", "MUSCULAÇÃO", 123, "0000000123", name, 10, "03", "2024", "12", 0.0, 0.0,
        "07", "99", "0000000123" };
    for (const char* money : { "VALOR_CADASTRO", "VALOR", "VALOR_PAGO", "TOTAL", "VALOR_MATRICULA", "VALOR_MEDICA",
             "VALOR_FUNCIONAL", "VALOR_REAVALIACAO", "VALOR_NUTRICIONISTA", "VALOR_TRANCAMENTO" }) {
        columns << QString::fromLatin1(money);
        row << 1234.5;
    }
    // Runs over the numeric values of the enum, so the kinds checked are those declared from
    // Matricula to Armario. No query is involved: the layout gets its row from memory, and the
    // title in the messages tells which kind failed.
    for (int k = int(MovementKind::Matricula); k <= int(MovementKind::Armario); ++k) {
        const auto layout = movementLayout(MovementKind(k), QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
        report::ListRows rows(columns, { row });
        const report::Document d = layout->layout(rows);
        test::keepPdf(d, d.title() + QStringLiteral(" - nome.pdf"));
        EXPECT_TRUE(test::bandTexts(d, QStringLiteral("detail")).contains(name)) << d.title().toStdString();
        EXPECT_EQ(test::cutTexts(d, { name }), QStringList()) << d.title().toStdString();
    }
}

TEST_F(CashMovementTest, EnrolmentShowsTheValueBeforeTheDiscountPerWorkstation)
{
    member(QStringLiteral("0000000005"), QStringLiteral("ANA"));
    member(QStringLiteral("0000000006"), QStringLiteral("BRUNO"));
    enrolment(QStringLiteral("0000000005"), 1, 80, 20, 11);
    enrolment(QStringLiteral("0000000006"), 2, 80, 20, 12);
    const auto d = run(choice(MovementKind::Matricula));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->orientation(), QPageLayout::Landscape);
    const QStringList detail = test::bandTexts(*d, QStringLiteral("detail"));
    for (const char* t : { "000011", "0000000005", "ANA", "R$ 100,00", "R$ 20,00", "R$ 80,00", "07 99" })
        EXPECT_TRUE(detail.contains(QString::fromUtf8(t))) << t << ": " << detail.join(u'|').toStdString();
    const QStringList footers = test::bandTexts(*d, QStringLiteral("groupFooter:PDR"));
    EXPECT_EQ(footers.count(QStringLiteral("Total de Matrícula(s) por PDR : ")), 2);
    EXPECT_EQ(footers.count(QStringLiteral("1")), 2);
    const QStringList summary = test::bandTexts(*d, QStringLiteral("summary"));
    EXPECT_EQ(summary,
        QStringList({ QStringLiteral("Total Geral de Matrículas : "), QStringLiteral("2"), QStringLiteral("R$ 200,00"),
            QStringLiteral("R$ 40,00"), QStringLiteral("R$ 160,00") }));
}

TEST_F(CashMovementTest, APlanOfMonthsIsOneLineAFeeOneLinePerMonth)
{
    member(QStringLiteral("0000000005"), QStringLiteral("ANA"));
    // The plan months share receipt 20 and the fee months share receipt 21, so a shared receipt
    // alone does not make one line. The plan has to become a single line of 3 x 100 = 300, while
    // the fee keeps three lines of 90.
    for (int m = 3; m <= 5; ++m)
        paidMonth(QStringLiteral("0000000005"), QString(), QStringLiteral("T3"), m, 100, 20);
    for (int m = 3; m <= 5; ++m)
        paidMonth(QStringLiteral("0000000005"), QStringLiteral("MUS"), QString(), m, 90, 21);

    const auto plans = run(choice(MovementKind::Plano));
    ASSERT_TRUE(plans);
    EXPECT_EQ(test::bandTexts(*plans, QStringLiteral("detail")).count(QStringLiteral("ANA")), 1);
    EXPECT_TRUE(test::bandTexts(*plans, QStringLiteral("detail")).contains(QStringLiteral("R$ 300,00")));
    // The label comes first in the summary and the count second. value(1) gives an empty text when
    // there is no second one, so a short summary just fails the comparison.
    EXPECT_EQ(test::bandTexts(*plans, QStringLiteral("summary")).value(1), "1");

    const auto fees = run(choice(MovementKind::Mensalidade));
    ASSERT_TRUE(fees);
    const QStringList detail = test::bandTexts(*fees, QStringLiteral("detail"));
    EXPECT_EQ(detail.count(QStringLiteral("ANA")), 3);
    for (const char* month : { "03", "04", "05" })
        EXPECT_TRUE(detail.contains(QString::fromLatin1(month)));
    const QStringList day = test::bandTexts(*fees, QStringLiteral("groupFooter:DIA"));
    EXPECT_EQ(day.mid(0, 3),
        QStringList({ QStringLiteral("Total de Mensalidade(s) por Data : "), QStringLiteral("3"), QStringLiteral("R$ 270,00") }));
    EXPECT_TRUE(test::bandTexts(*fees, QStringLiteral("groupHeader:ITEM")).contains(QStringLiteral("MUSCULACAO")));
    EXPECT_TRUE(test::bandTexts(*fees, QStringLiteral("groupFooter:ITEM")).contains(QStringLiteral("Total de Mensalidade : ")));
}

TEST_F(CashMovementTest, ReversalsNameTheShopAndTheDeletedMember)
{
    member(QStringLiteral("0000000006"), QStringLiteral("CARLA"));
    // Four of the five rows are expected. The first two have no member number and are listed
    // although a range is set; 0000000006 and 0000000007 lie between the limits 0000000005 and
    // 0000000009, and 0000000012 does not.
    reversal(QStringLiteral(""), 15, 30); // a shop sale without a member
    reversal(QVariant(QMetaType::fromType<QString>()), 4, 31); // kept without a number at all
    reversal(QStringLiteral("0000000006"), 20, 32);
    reversal(QStringLiteral("0000000007"), 25, 33); // deleted from ALUNOS since
    reversal(QStringLiteral("0000000012"), 99, 34); // outside the range
    MovementChoice c = choice(MovementKind::Estorno);
    c.firstNumber = QStringLiteral("0000000005");
    c.lastNumber = QStringLiteral("0000000009");
    // CARLA was added with the default sex M, so a filter on F would drop her line and the check
    // for her name would fail.
    c.sex = u'F'; // not applied to reversals
    const auto d = run(c);
    ASSERT_TRUE(d);
    const QStringList detail = test::bandTexts(*d, QStringLiteral("detail"));
    EXPECT_EQ(detail.count(QStringLiteral("SHOP SEM VÍNCULO COM ALUNO")), 2);
    EXPECT_TRUE(detail.contains(QStringLiteral("CARLA")));
    EXPECT_TRUE(detail.contains(QStringLiteral("MATRÍCULA EXCLUÍDA")));
    EXPECT_FALSE(detail.contains(QStringLiteral("R$ 99,00")));
    EXPECT_FALSE(detail.contains(QStringLiteral("000030"))); // reversals print no receipt number
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("summary")).value(1), "4");
}

TEST_F(CashMovementTest, MemberRangeSexAndOrder)
{
    member(QStringLiteral("0000000005"), QStringLiteral("ZECA"), QStringLiteral("M"));
    member(QStringLiteral("0000000006"), QStringLiteral("ALICE"), QStringLiteral("F"));
    member(QStringLiteral("0000000010"), QStringLiteral("BETO"), QStringLiteral("M"));
    // The receipts run against the member numbers so that each order gives another sequence: ZECA,
    // ALICE, BETO by number, ALICE, BETO, ZECA by name, and BETO, ALICE, ZECA by receipt 1, 2, 3.
    enrolment(QStringLiteral("0000000005"), 1, 50, 0, 3);
    enrolment(QStringLiteral("0000000006"), 1, 50, 0, 2);
    enrolment(QStringLiteral("0000000010"), 1, 50, 0, 1);
    MovementChoice c = choice(MovementKind::Matricula);
    EXPECT_EQ(rowCount(c), 3);
    c.sex = u'F';
    EXPECT_EQ(rowCount(c), 1);
    // T lets both sexes through: the range from 5 to 9 holds ZECA, who is M, and ALICE, who is F,
    // and both are counted.
    c.sex = u'T';
    c.firstNumber = QStringLiteral("0000000005");
    c.lastNumber = QStringLiteral("0000000009");
    EXPECT_EQ(rowCount(c), 2);

    // Changes the test's own c, so the range narrowed above is opened again and the sex stays T.
    // The band holds the texts of all columns; keeping just the three names leaves them in the
    // order of the printed lines.
    const auto names = [&](MovementOrder order) {
        c.order = order;
        c.firstNumber = QStringLiteral("0000000000");
        c.lastNumber = QStringLiteral("9999999999");
        QStringList out;
        const QStringList detail = test::bandTexts(*run(c), QStringLiteral("detail"));
        for (const QString& t : detail)
            if (t == QLatin1String("ZECA") || t == QLatin1String("ALICE") || t == QLatin1String("BETO"))
                out << t;
        return out;
    };
    EXPECT_EQ(names(MovementOrder::Matricula), QStringList({ "ZECA", "ALICE", "BETO" }));
    EXPECT_EQ(names(MovementOrder::Nome), QStringList({ "ALICE", "BETO", "ZECA" }));
    EXPECT_EQ(names(MovementOrder::Recebimento), QStringList({ "BETO", "ALICE", "ZECA" }));
}

// Every kind's statement runs on the engine and an empty period finds nothing.
TEST_F(CashMovementTest, EveryKindRuns)
{
    for (int k = 0; k < kindCount(true); ++k) {
        for (MovementOrder order : { MovementOrder::Matricula, MovementOrder::Nome, MovementOrder::Recebimento }) {
            MovementChoice c = choice(MovementKind(k));
            c.order = order;
            c.sex = u'M';
            // No rows are written in this test, so each statement must run without an exception
            // and still give no document.
            EXPECT_NO_THROW(EXPECT_FALSE(run(c)) << kindInfo(MovementKind(k)).caption.toStdString())
                << kindInfo(MovementKind(k)).caption.toStdString();
        }
        EXPECT_FALSE(
            movementLayout(MovementKind(k), QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"))->name().isEmpty());
    }
    EXPECT_EQ(kindInfo(MovementKind::BaixaPendencia).emptyDetail, "Baixa Pendência");
}

} // namespace

} // namespace cashmovement_dbtest
