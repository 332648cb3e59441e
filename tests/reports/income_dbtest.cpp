/*
 * Checks two printed income reports, the cash taken day by day and the fees expected per due day,
 * against rows written into a test database. A database test first fills the tables through the
 * fixture's helpers, then builds the document and compares the texts of its bands, so sums,
 * grouping and wording are pinned as printed. An empty optional is the expected answer when
 * nothing falls in the range. The rounding of a single forecast value is tested apart, without a
 * database.
 */
#include "reports/cashreceived.h"
#include "reports/forecast.h"

#include "platform/db/rows.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "reports/documenttexts.h"
#include "support/dbfixture.h"

#include <QDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace income_dbtest {

using namespace qv;
using namespace qv::reports;

namespace {

// Every payment is dated with this day, so a date group's total equals the period's and the days
// after it hold nothing.
const QDate kDay(2024, 3, 4);

// The cash received day by day and the forecast of monthly fees.
class IncomeTest : public test::DbTest {
protected:
    // The defaults describe a member who counts in the forecast: BOLSISTA 0, due on day 5, fee
    // MUS. Entries of more replace a default or add a column, so a test states just what makes its
    // member differ.
    void member(const QString& matricula, const QString& name, const QVariantHash& more = {})
    {
        db::Values v { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("NOME"), name },
            { QStringLiteral("BOLSISTA"), 0 }, { QStringLiteral("DIA_VENCIMENTO"), 5 },
            { QStringLiteral("MODALIDADE"), QStringLiteral("MUS") } };
        for (auto it = more.begin(); it != more.end(); ++it) {
            // The default goes out before the new value is appended, so a column is named once in
            // the insert. With DIA_VENCIMENTO 20 the pair holding 5 is dropped and the one holding
            // 20 goes to the end.
            v.removeIf([&](const auto& p) { return p.first == it.key(); });
            v.append({ it.key(), it.value() });
        }
        db::insertRow(db(), QStringLiteral("ALUNOS"), v);
    }
    // The default operation is a receipt; the tests pass a null matricula for SUPRIMENTO and
    // SANGRIA, which belong to no member. The staff columns are fixed so that the printed text is
    // known: 03 and 99 come out as "03 99".
    void payment(
        const QString& matricula, const QString& kind, double value, const QString& operation = QStringLiteral("RECEBIMENTO"))
    {
        db::insertRow(db(), QStringLiteral("FORMARECEBE"),
            { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("DATA_PAGTO"), kDay },
                { QStringLiteral("TIPO_RECEBIMENTO"), kind }, { QStringLiteral("VALOR"), value },
                { QStringLiteral("OPERACAO"), operation }, { QStringLiteral("OPERADOR"), QStringLiteral("01") },
                { QStringLiteral("USUARIO"), QStringLiteral("99") }, { QStringLiteral("RECEPCIONISTA"), QStringLiteral("03") },
                { QStringLiteral("PDR"), 1 } });
    }
    // The code doubles as the description. The flag is written even when it is 0, so a fee with a
    // null flag has to be inserted directly.
    void fee(const QString& code, double value, int freeAccess = 0)
    {
        db::insertRow(db(), QStringLiteral("MENSALIDADES"),
            { { QStringLiteral("CODIGO"), code }, { QStringLiteral("DESCRICAO"), code }, { QStringLiteral("VALOR"), value },
                { QStringLiteral("ACESSOLIVRE"), freeAccess } });
    }
    static void keep(const std::optional<report::Document>& d, const QString& name)
    {
        if (d)
            test::keepPdf(*d, name);
    }
    // The period texts come from the same dates that select the rows. The document goes to keep
    // before the test checks it, so a failed expectation does not stop that.
    std::optional<report::Document> cash(const QDate& first, const QDate& last, CashOrder order = CashOrder::Matricula)
    {
        auto d = cashReceivedDocument(db(), first, last, order, formatDate(first), formatDate(last));
        keep(d, QStringLiteral("cashreceived.pdf"));
        return d;
    }
    static QString formatDate(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
};

// Of seven payments three lines come out: ANA 30 + 20 = 50, BRUNO 60 and SUPRIMENTO 25, together
// 135.
TEST_F(IncomeTest, CashOfADayPerMemberAndWithoutMember)
{
    member(QStringLiteral("0000000001"), QStringLiteral("ANA"));
    member(QStringLiteral("0000000002"), QStringLiteral("BRUNO"));
    payment(QStringLiteral("0000000001"), QStringLiteral("D"), 30);
    payment(QStringLiteral("0000000001"), QStringLiteral("D"), 20);
    payment(QStringLiteral("0000000002"), QStringLiteral("D"), 60);
    payment(QStringLiteral("0000000002"), QStringLiteral("C"), 40); // the card part
    payment(QString(), QStringLiteral("D"), 25, QStringLiteral("SUPRIMENTO"));
    payment(QString(), QStringLiteral("D"), 10, QStringLiteral("SANGRIA")); // a withdrawal
    payment(QStringLiteral("0000000009"), QStringLiteral("D"), 70); // no such member
    const auto d = cash(kDay, kDay);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title(), "Relatório de Dinheiro Recebido");
    const QStringList detail = test::bandTexts(*d, QStringLiteral("detail"));
    // The band is a flat list and contains compares whole entries, so "R$ 50,00" shows that ANA's
    // two payments were added into one line.
    for (const char* t : { "ANA", "R$ 50,00", "BRUNO", "R$ 60,00", "SUPRIMENTO", "R$ 25,00", "03 99" })
        EXPECT_TRUE(detail.contains(QString::fromUtf8(t))) << t << ": " << detail.join(u'|').toStdString();
    // The withdrawal is neither listed nor taken off; subtracting it would turn the 135 below into
    // 125.
    EXPECT_FALSE(detail.contains(QStringLiteral("R$ 10,00")));
    EXPECT_FALSE(detail.contains(QStringLiteral("R$ 70,00")));
    // The 3 counts printed lines, not the four payments behind them. The totals have no space
    // after R$, unlike the lines, and the comparison is exact.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupFooter")),
        QStringList({ QStringLiteral("Total da Data :"), QStringLiteral("3"), QStringLiteral("R$135,00") }));
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("summary")),
        QStringList({ QStringLiteral("Total do Período :"), QStringLiteral("3"), QStringLiteral("R$135,00") }));
    // The range starts the day after the payments: no rows means no document, not one with zero
    // totals.
    EXPECT_FALSE(cash(kDay.addDays(1), kDay.addDays(3)));

    // By name: ANA, BRUNO, SUPRIMENTO.
    const QStringList byName = test::bandTexts(*cash(kDay, kDay, CashOrder::Nome), QStringLiteral("detail"));
    EXPECT_LT(byName.indexOf(QStringLiteral("BRUNO")), byName.indexOf(QStringLiteral("SUPRIMENTO")));
    EXPECT_NO_THROW(cash(kDay, kDay, CashOrder::Recebimento));
}

TEST(ForecastValue, PercentHalfToEvenOrAmount)
{
    // The discount is a percentage when percent is set and an amount otherwise. Results are held
    // in cents so that they compare exactly.
    struct Case {
        double fee, discount;
        bool percent;
        qint64 cents;
    };
    // 45.25 less 10 percent is 40.725, a tie that half to even takes to 40.72 and half up to
    // 40.73. Rounding the discount of 4.525 to 4.52 first would also end at 40.73, so it is the
    // net value that is rounded. A discount of -5 does not raise the fee, while an amount of 100
    // on 89.90 does go below zero.
    const Case cases[] = {
        { 89.90, 10, true, 8091 },
        { 89.90, 10, false, 7990 },
        { 45.25, 10, true, 4072 },
        { 45.25, 0, true, 4525 },
        { 45.25, -5, false, 4525 },
        { 89.90, 100, false, -1010 },
        { 100, 12.5, true, 8750 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(forecastValue(Money::fromDouble(c.fee), c.discount, c.percent), Money::fromCents(c.cents))
            << c.fee << " " << c.discount << " " << c.percent;
}

// ANA and BIA are due on day 5, CAIO on day 20. Each value is rounded before it is summed: 80.91 +
// 40.72 = 121.63, where rounding the sum of 121.635 would give 121.64. CAIO has no discount and
// adds 89.90, which makes 211.53.
TEST_F(IncomeTest, ForecastByDueDay)
{
    fee(QStringLiteral("MUS"), 89.90);
    fee(QStringLiteral("NAT"), 45.25);
    fee(QStringLiteral("LIV"), 50, 1);
    member(QStringLiteral("0000000001"), QStringLiteral("ANA"), { { QStringLiteral("DESCONTO"), 10.0 } });
    member(QStringLiteral("0000000002"), QStringLiteral("BIA"),
        { { QStringLiteral("DESCONTO"), 10.0 }, { QStringLiteral("MODALIDADE"), QStringLiteral("NAT") } });
    member(QStringLiteral("0000000003"), QStringLiteral("CAIO"), { { QStringLiteral("DIA_VENCIMENTO"), 20 } });
    // Never listed.
    member(QStringLiteral("0000000004"), QStringLiteral("PLANO"), { { QStringLiteral("PLANOS"), QStringLiteral("T3") } });
    member(
        QStringLiteral("0000000005"), QStringLiteral("TRANCADO"), { { QStringLiteral("DATA_TRANCAMENTO"), QDate(2024, 3, 1) } });
    member(QStringLiteral("0000000006"), QStringLiteral("BOLSISTA"), { { QStringLiteral("BOLSISTA"), 1 } });
    member(QStringLiteral("0000000007"), QStringLiteral("SAIU"), { { QStringLiteral("SAIDA"), QDate(2024, 3, 1) } });
    member(QStringLiteral("0000000008"), QStringLiteral("LIVRE"), { { QStringLiteral("MODALIDADE"), QStringLiteral("LIV") } });

    // This setting decides how DESCONTO is read: Sim takes 10 as a percentage, Não as an amount.
    // It must be written before the document is built.
    db().exec(QStringLiteral("UPDATE SACVAR SET DESCONTOCADASTRO = 'Sim'"));
    const auto d = forecastDocument(db(), 1, 30, false, QStringLiteral("01"), QStringLiteral("30"));
    keep(d, QStringLiteral("forecast.pdf"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title(), "Relatório de Previsão de Faturamento Mensal");
    const QStringList detail = test::bandTexts(*d, QStringLiteral("detail"));
    // These five are due on day 5, inside the range, and differ from the default member in one
    // column each, so a filter that stopped working would show here and in that day's count.
    for (const char* t : { "PLANO", "TRANCADO", "BOLSISTA", "SAIU", "LIVRE" })
        EXPECT_FALSE(detail.contains(QString::fromLatin1(t))) << t;
    EXPECT_TRUE(detail.contains(QStringLiteral("R$ 80,91")));
    EXPECT_TRUE(detail.contains(QStringLiteral("R$ 40,72")));
    const QStringList days = test::bandTexts(*d, QStringLiteral("groupFooter"));
    // One footer of three texts per due day, day 5 before day 20.
    EXPECT_EQ(days,
        QStringList({ QStringLiteral("Total de Aluno(s) : "), QStringLiteral("2"), QStringLiteral("R$ 121,63"),
            QStringLiteral("Total de Aluno(s) : "), QStringLiteral("1"), QStringLiteral("R$ 89,90") }));
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("summary")),
        QStringList({ QStringLiteral("Geral de Aluno(s) : "), QStringLiteral("3"), QStringLiteral("R$ 211,53") }));

    // An amount discount above the fee goes into the totals as it is.
    db().exec(QStringLiteral("UPDATE SACVAR SET DESCONTOCADASTRO = 'Não'"));
    // As amounts, ANA's value is 89.90 - 100 = -10.10 and BIA's is 45.25 - 10 = 35.25, so the
    // total is 25.15. Stopping at zero would give 35.25.
    db().exec(QStringLiteral("UPDATE ALUNOS SET DESCONTO = 100 WHERE MATRICULA = '0000000001'"));
    const auto amounts = forecastDocument(db(), 5, 5, false, QStringLiteral("05"), QStringLiteral("05"));
    ASSERT_TRUE(amounts);
    EXPECT_TRUE(test::bandTexts(*amounts, QStringLiteral("detail")).contains(QStringLiteral("-R$ 10,10")));
    EXPECT_EQ(test::bandTexts(*amounts, QStringLiteral("summary")).value(2), "R$ 25,15");
    // CAIO's day 20 lies just below this range.
    EXPECT_FALSE(forecastDocument(db(), 21, 31, false, QStringLiteral("21"), QStringLiteral("31")));
}

// A fee whose free-access flag was never set is a paying fee; only a fee
// flagged 1 leaves its members out.
TEST_F(IncomeTest, ForecastLeavesOutOnlyFeesFlaggedFree)
{
    // Inserted without the helper, which would write 0, because this case needs the flag column
    // left out.
    db::insertRow(db(), QStringLiteral("MENSALIDADES"),
        { { QStringLiteral("CODIGO"), QStringLiteral("001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MUSCULAÇÃO") },
            { QStringLiteral("VALOR"), 100.0 } });
    fee(QStringLiteral("003"), 100, 1);
    member(QStringLiteral("0000000001"), QStringLiteral("ANA"),
        { { QStringLiteral("MODALIDADE"), QStringLiteral("001") }, { QStringLiteral("DIA_VENCIMENTO"), 10 } });
    member(QStringLiteral("0000000002"), QStringLiteral("BIA"),
        { { QStringLiteral("MODALIDADE"), QStringLiteral("003") }, { QStringLiteral("DIA_VENCIMENTO"), 10 } });
    // Guards the premise: if the table supplied a default, the test would go on without a null
    // flag ever being read.
    ASSERT_TRUE(db().scalar(QStringLiteral("SELECT ACESSOLIVRE FROM MENSALIDADES WHERE CODIGO = '001'")).isNull());
    const auto d = forecastDocument(db(), 1, 28, false, QStringLiteral("01"), QStringLiteral("28"));
    ASSERT_TRUE(d);
    const QStringList detail = test::bandTexts(*d, QStringLiteral("detail"));
    EXPECT_TRUE(detail.contains(QStringLiteral("ANA")));
    EXPECT_FALSE(detail.contains(QStringLiteral("BIA")));
    EXPECT_TRUE(detail.contains(QStringLiteral("R$ 100,00")));
    // Both fees cost 100 and both members are due on day 10, so counting BIA would show 2 and R$
    // 200,00.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("summary")),
        QStringList({ QStringLiteral("Geral de Aluno(s) : "), QStringLiteral("1"), QStringLiteral("R$ 100,00") }));
}

} // namespace

} // namespace income_dbtest
