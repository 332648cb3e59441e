/*
 * Checks the two products-sold documents, per group and per member, by building them from database
 * rows and comparing the texts they print. The fixture seeds groups, products and members but no
 * sales, so each test adds its own sales, asks for a period and reads the result back band by
 * band. A line's amount is quantity times unit price less the discount, and the detailed layout
 * sets it against the product's cost. When no sale matches, the builders return a false value
 * instead of an empty document.
 */
#include "reports/productssold.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/render.h"
#include "reports/documenttexts.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace productssold_dbtest {

using namespace qv;
using namespace qv::reports;

namespace {

// The period asked for in these tests. The documents also take the dates as text, so the
// "04/03/2024" literals have to name this same day.
const QDate kDay(2024, 3, 4);

// Holds the rows that the tests share. Sales are left to each test because the expected totals
// depend on exactly which ones exist.
class ProductsSold : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        // std::pair deduces const char* for both halves, so the entries share one type whatever
        // the length of the strings, which the braced list needs.
        for (const auto& [g, d] : { std::pair { "01", "BEBIDAS" }, std::pair { "02", "ROUPAS" } })
            db::insertRow(db(), QStringLiteral("Grupo"),
                { { QStringLiteral("GRUPO"), QString::fromLatin1(g) }, { QStringLiteral("DESCRICAO"), QString::fromLatin1(d) } });
        product("0000000000001", "ISOTONICO", "01", 12.0);
        product("0000000000002", "AGUA", "01", 8.0);
        product("0000000000003", "CAMISETA", "02", 30.0);
        db::insertRow(db(), QStringLiteral("Alunos"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000015") },
                { QStringLiteral("NOME"), QStringLiteral("MARIA") } });
        db::insertRow(db(), QStringLiteral("Alunos"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000020") },
                { QStringLiteral("NOME"), QStringLiteral("JOSE") } });
    }
    // The cost is the figure the detailed report's profit rests on. The group code has to be one
    // of those seeded above for the line to print under its heading.
    void product(const char* code, const char* name, const char* group, double cost)
    {
        db::insertRow(db(), QStringLiteral("Produtos"),
            { { QStringLiteral("CODIGO"), QString::fromLatin1(code) }, { QStringLiteral("DESCRICAO"), QString::fromLatin1(name) },
                { QStringLiteral("GRUPO"), QString::fromLatin1(group) }, { QStringLiteral("ULTIMO_CUSTO"), cost } });
    }
    // Every row is ITEM 1, so the number is what tells one sale from another. The discount is an
    // amount off the whole line, not per unit: 2 at 10,00 less 1,00 gives 19,00. An empty member
    // becomes an empty QVariant, which ties the sale to nobody.
    void sale(int number, const char* code, double quantity, double unit, double discount, const QDate& day = kDay,
        const QString& member = QString())
    {
        db::insertRow(db(), QStringLiteral("Vendas"),
            { { QStringLiteral("NUMEROSEQUENCIAL"), number }, { QStringLiteral("ITEM"), 1 },
                { QStringLiteral("PRODUTO"), QString::fromLatin1(code) },
                { QStringLiteral("DATA_VENDA"), QDateTime(day, QTime(0, 0)) }, { QStringLiteral("QUANTIDADE"), quantity },
                { QStringLiteral("VALOR_UNITARIO"), unit }, { QStringLiteral("DESCONTO"), discount },
                { QStringLiteral("PDR"), 1 }, { QStringLiteral("USUARIO"), QStringLiteral("99") },
                { QStringLiteral("RECEPCIONISTA"), QStringLiteral("03") },
                { QStringLiteral("MATRICULA"), member.isEmpty() ? QVariant() : QVariant(member) } });
    }
    // The texts printed in one color in the detail band.
    static QStringList colored(const report::Document& d, const QColor& color)
    {
        // Matching the start of the band name keeps group footers out, so a footer's loss of -R$
        // 2,00 is not collected along with the lines' own profits.
        QStringList out;
        for (const report::Page& p : d.pages())
            for (const report::Item& i : p.items)
                if (i.kind == report::Item::Kind::Text && i.band.startsWith(QLatin1String("detail")) && i.style->color == color)
                    out << i.text;
        return out;
    }
    // Both overrides are members, so they are in place before SetUp writes the globals and stay
    // until the test object is destroyed.
    GlobalsOverride state;
    ClockOverride clock { QDate(2024, 3, 10) };
};

TEST_F(ProductsSold, SummaryAndDetailWithProfitAtTheCurrentLastCost)
{
    sale(7, "0000000000001", 2, 10.0, 1.0); // 19,00 at a cost of 24,00
    sale(8, "0000000000002", 2, 10.0, 1.0); // 19,00 at a cost of 16,00
    sale(9, "0000000000003", 1, 40.0, 0.0);
    sale(10, "0000000000003", 1, 50.0, 0.0, kDay.addDays(-10)); // before the period

    // Group "99" asks for all groups; the false flag asks for the summary, one line per product.
    const auto summary = productsSoldDocument(db(), kDay, kDay, QStringLiteral("99"), false, "04/03/2024", "04/03/2024");
    ASSERT_TRUE(summary);
    test::keepPdf(*summary, QStringLiteral("productssold-summary.pdf"));
    // QString reads a plain literal as UTF-8 in this comparison, so the accents match only while
    // the source file is saved in UTF-8.
    EXPECT_EQ(summary->title(), "Relatório de Produtos Vendidos por Grupo");
    EXPECT_EQ(test::bandTexts(*summary, QStringLiteral("detail")),
        QStringList({ "0000000000001", "ISOTONICO", "2", "R$ 19,00", "0000000000002", "AGUA", "2", "R$ 19,00", "0000000000003",
            "CAMISETA", "1", "R$ 40,00" }));
    EXPECT_EQ(test::bandTexts(*summary, QStringLiteral("groupHeader")),
        QStringList({ "Grupo ", "01  BEBIDAS", "Grupo ", "02  ROUPAS" }));
    // Group 01 adds 2 + 2 units and 19,00 + 19,00; group 02 has only the 40,00 sale, the 50,00 one
    // being ten days too early.
    EXPECT_EQ(test::bandTexts(*summary, QStringLiteral("groupFooter")),
        QStringList({ "Total do Grupo :  ", "4", "R$ 38,00", "Total do Grupo :  ", "1", "R$ 40,00" }));
    EXPECT_EQ(test::bandTexts(*summary, QStringLiteral("summary")), QStringList({ "Total do Período : ", "5", "R$ 78,00" }));

    // One group only, with a line per sale: number, gross, discount, net, receptionist with user,
    // and profit.
    const auto detail = productsSoldDocument(db(), kDay, kDay, QStringLiteral("01"), true, "04/03/2024", "04/03/2024");
    ASSERT_TRUE(detail);
    test::keepPdf(*detail, QStringLiteral("productssold-detail.pdf"));
    EXPECT_EQ(detail->title(), "Relatório de Produtos Vendidos por Grupo (Detalhado)");
    const QStringList lines = test::bandTexts(*detail, QStringLiteral("detail"));
    // Taken from sale 7: its number padded to six digits, 2 x 10,00 gross, the discount, the net,
    // then receptionist 03 and user 99 printed together.
    for (const char* t : { "000007", "R$ 20,00", "R$ 1,00", "R$ 19,00", "03 99" })
        EXPECT_TRUE(lines.contains(QString::fromLatin1(t))) << t << ": " << lines.join(u'|').toStdString();
    // ISOTONICO brings in 19,00 against 2 x 12,00, a loss of 5,00 in red; AGUA brings in 19,00
    // against 2 x 8,00, a gain of 3,00 in green.
    EXPECT_EQ(colored(*detail, Qt::red), QStringList({ "-R$ 5,00" }));
    EXPECT_EQ(colored(*detail, Qt::darkGreen), QStringList({ "R$ 3,00" }));
    EXPECT_FALSE(lines.contains(QStringLiteral("CAMISETA")));
    // Gross 40,00, discounts 2,00, net 38,00 and a profit of 38,00 - 40,00 = -2,00, which equals
    // the two lines' -5,00 and 3,00.
    EXPECT_EQ(test::bandTexts(*detail, QStringLiteral("groupFooter")),
        QStringList({ "Total do Grupo :  ", "4", "R$ 40,00", "R$ 2,00", "R$ 38,00", "-R$ 2,00" }));

    // A profit of exactly nothing is black.
    db().exec(QStringLiteral("UPDATE Produtos SET ULTIMO_CUSTO = 9.5 WHERE CODIGO = '0000000000002'"));
    // At 9,50 the two units of AGUA cost exactly the 19,00 they sold for. The sales were not
    // touched, so the changed profit shows that the cost is read from the product when the report
    // is built. The empty date texts do not alter which sales are found.
    const auto even = productsSoldDocument(db(), kDay, kDay, QStringLiteral("01"), true, "", "");
    EXPECT_EQ(colored(*even, Qt::darkGreen), QStringList());
    EXPECT_TRUE(colored(*even, Qt::black).contains(QStringLiteral("R$ 0,00")));

    // The two days after kDay hold no sale, so even a report on all groups returns nothing.
    EXPECT_FALSE(productsSoldDocument(db(), kDay.addDays(1), kDay.addDays(2), QStringLiteral("99"), false, "", ""));
}

// A sale without a member counts in the group report but not in the member report, however wide
// the range of codes.
TEST_F(ProductsSold, PerMemberOnlySalesTiedToAMemberOfTheRange)
{
    sale(1, "0000000000001", 2, 10.0, 1.0); // no member
    // The range runs from the lowest to the highest ten-digit code, so only the missing member can
    // keep the sale out.
    EXPECT_FALSE(productsSoldPerMemberDocument(db(), kDay, kDay, "0000000000", "9999999999", "", ""));
    EXPECT_TRUE(productsSoldDocument(db(), kDay, kDay, QStringLiteral("99"), false, "", ""));

    sale(2, "0000000000001", 1, 10.0, 0.0, kDay, QStringLiteral("0000000015"));
    sale(3, "0000000000001", 3, 10.0, 5.0, kDay, QStringLiteral("0000000015"));
    sale(4, "0000000000003", 1, 40.0, 0.0, kDay, QStringLiteral("0000000020"));
    // Both ends are the same code, so the range is inclusive. MARIA's two sales of one product
    // merge into one line: 1 + 3 units, 10,00 + 25,00 = 35,00.
    const auto d = productsSoldPerMemberDocument(db(), kDay, kDay, "0000000015", "0000000015", "04/03/2024", "04/03/2024");
    ASSERT_TRUE(d);
    test::keepPdf(*d, QStringLiteral("productssold-member.pdf"));
    EXPECT_EQ(d->title(), "Relatório de Produtos Vendidos por Aluno");
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupHeader")), QStringList({ "Aluno :", "0000000015  MARIA" }));
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("detail")), QStringList({ "0000000000001", "ISOTONICO", "4", "R$ 35,00" }));
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupFooter")), QStringList({ "Total do Aluno :  ", "4", "R$35,00" }));
    // The ends need not be existing members. MARIA's 35,00 and JOSE's 40,00 make 75,00 over 5
    // units; the 19,00 of the sale without a member is left out.
    const auto both = productsSoldPerMemberDocument(db(), kDay, kDay, "0000000001", "0000000099", "", "");
    EXPECT_EQ(test::bandTexts(*both, QStringLiteral("summary")), QStringList({ "Total do Período : ", "5", "R$75,00" }));
}

} // namespace

} // namespace productssold_dbtest
