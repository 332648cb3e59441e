/*
 * Checks the stock position and stock movement documents by reading back the texts of each band.
 * Products and movements are added by each test through the fixture's helpers, and a
 * StockMovementChoice carries the period, event and filters that the window would pass. The choice
 * alone decides which of three movement layouts is used, and each layout has its own grouping and
 * totals. Both builders return a document even when nothing matches, unlike the products-sold
 * ones.
 */
#include "reports/stockreports.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/render.h"
#include "reports/documenttexts.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace stockreports_dbtest {

using namespace qv;
using namespace qv::reports;

namespace {

// The centre of the period that choice() builds, so movements within three days of it are found.
const QDate kDay(2024, 3, 4);

// Seeds groups 01 and 02 and one supplier. A product given any other group code refers to a group
// that does not exist, which one test relies on.
class StockReports : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        for (const auto& [g, d] : { std::pair { "01", "BEBIDAS" }, std::pair { "02", "ROUPAS" } })
            db::insertRow(db(), QStringLiteral("Grupo"),
                { { QStringLiteral("GRUPO"), QString::fromLatin1(g) }, { QStringLiteral("DESCRICAO"), QString::fromLatin1(d) } });
        db::insertRow(db(), QStringLiteral("Fornecedor"),
            { { QStringLiteral("CODIGO"), QStringLiteral("0001") },
                { QStringLiteral("FANTASIA"), QStringLiteral("DISTRIBUIDORA") } });
    }
    // The opening balance of 1 and purchases of 2 are fixed and would make a balance of 3. The
    // balance passed in is stored beside them, so a test can tell whether a report prints it or
    // works it out.
    void product(const char* code, const char* name, const char* group, double saldo, double cost, double price)
    {
        db::insertRow(db(), QStringLiteral("Produtos"),
            { { QStringLiteral("CODIGO"), QString::fromLatin1(code) }, { QStringLiteral("DESCRICAO"), QString::fromLatin1(name) },
                { QStringLiteral("GRUPO"), QString::fromLatin1(group) }, { QStringLiteral("SALDO"), saldo },
                { QStringLiteral("ULTIMO_CUSTO"), cost }, { QStringLiteral("PRECO_VENDA"), price },
                { QStringLiteral("SALDO_INICIAL"), 1.0 }, { QStringLiteral("COMPRAS"), 2.0 }, { QStringLiteral("ENTRADAS"), 0.0 },
                { QStringLiteral("SAIDAS"), 0.0 }, { QStringLiteral("VENDAS"), 0.0 } });
    }
    // The history is free text: a note number for a purchase, the employee's name for event 99.
    // Without a supplier the column gets an empty QVariant, not an empty string.
    void movement(const char* event, const char* code, double quantity, double unit, const QDate& day, const QString& historico,
        const QString& supplier = QString())
    {
        db::insertRow(db(), QStringLiteral("Movimentacao"),
            { { QStringLiteral("DATA_MOV"), QDateTime(day, QTime(0, 0)) },
                { QStringLiteral("EVENTO"), QString::fromLatin1(event) },
                { QStringLiteral("PRODUTO"), QString::fromLatin1(code) }, { QStringLiteral("QUANTIDADE"), quantity },
                { QStringLiteral("VALOR_UNITARIO"), unit }, { QStringLiteral("HISTORICO"), historico },
                { QStringLiteral("USUARIO"), QStringLiteral("99") },
                { QStringLiteral("FORNECEDOR"), supplier.isEmpty() ? QVariant() : QVariant(supplier) } });
    }
    // Covers 1 to 7 March. The event's text matters as much as its code, because the layout is
    // chosen from it; history and employee mode are left as they start, for the test to set.
    StockMovementChoice choice(const char* event, const char* text) const
    {
        StockMovementChoice c;
        c.first = kDay.addDays(-3);
        c.last = kDay.addDays(3);
        c.evento = QString::fromLatin1(event);
        c.eventText = QString::fromLatin1(text);
        return c;
    }
    GlobalsOverride state;
    ClockOverride clock { QDate(2024, 3, 10) };
};

// Margins are taken on the selling value: 10 units at cost 6,00 and price 10,00 give (100 - 60) /
// 100 = 40%. With no selling value to divide by, the margin is 0%.
TEST_F(StockReports, PositionWithMarginsAndStoredFigures)
{
    // No product: an empty report, still printed.
    EXPECT_EQ(stockPositionDocument(db(), false, PositionKind::FisicoFinanceiro).pageCount(), 1);

    product("0000000000001", "ISOTONICO", "01", 10, 6.0, 10.0);
    product("0000000000002", "AGUA", "01", 0, 1.0, 2.0); // no stock
    product("0000000000003", "CAMISETA", "02", 5, 20.0, 0.0); // no price
    // The product never reaches the report: it has no detail line, and its 5 units are missing
    // from the total.
    product("0000000000004", "SEM GRUPO", "07", 5, 20.0, 0.0); // its group has no row
    const auto d = stockPositionDocument(db(), false, PositionKind::FisicoFinanceiro);
    test::keepPdf(d, QStringLiteral("stockposition-financial.pdf"));
    EXPECT_EQ(d.title(), "Relatório de Posição de Estoque Físico-Financeiro");
    // AGUA with no stock is still listed, all in zeros. CAMISETA is worth 5 x 20,00 at cost and
    // nothing at selling value, so its margin prints as 0% and not as a loss.
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("detail")),
        QStringList({ "0000000000001", "ISOTONICO", "10", "R$60,00", "R$100,00", "40%", "0000000000002", "AGUA", "0", "R$0,00",
            "R$0,00", "0%", "0000000000003", "CAMISETA", "5", "R$100,00", "R$0,00", "0%" }));
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("groupFooter")),
        QStringList(
            { "Total do Grupo :  ", "10", "R$60,00", "R$100,00", "40%", "Total do Grupo :  ", "5", "R$100,00", "R$0,00", "0%" }));
    // The total margin is worked out from the totals and not from the groups' margins: (100 - 160)
    // / 100 = -60%. The 15 units are 10 + 0 + 5.
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("summary")),
        QStringList({ "Total do Estoque : ", "15", "R$160,00", "R$100,00", "-60%" }));

    // By description; the stored balance though the movements say otherwise.
    const auto physical = stockPositionDocument(db(), true, PositionKind::Fisico);
    test::keepPdf(physical, QStringLiteral("stockposition-physical.pdf"));
    EXPECT_EQ(physical.title(), "Relatório de Posição de Estoque Físico");
    // Eight texts make one line. AGUA comes first by name and shows opening 1, purchases 2 and a
    // balance of 0, where adding up the figures would give 3.
    EXPECT_EQ(test::bandTexts(physical, QStringLiteral("detail")).mid(0, 8),
        QStringList({ "0000000000002", "AGUA", "1", "2", "0", "0", "0", "0" }));
    // ISOTONICO's stored balance, again not the 3 its figures add up to.
    EXPECT_TRUE(test::bandTexts(physical, QStringLiteral("detail")).contains(QStringLiteral("10")));
    // This layout mixes no money in and prints neither group totals nor a grand total.
    EXPECT_TRUE(test::bandTexts(physical, QStringLiteral("groupFooter")).isEmpty());
    EXPECT_TRUE(test::bandTexts(physical, QStringLiteral("summary")).isEmpty());
}

// The same movements are printed in two layouts, to show what each one keeps and adds up.
TEST_F(StockReports, MovementLayoutsByEventAndEmployee)
{
    product("0000000000001", "ISOTONICO", "01", 10, 6.0, 10.0);
    product("0000000000002", "AGUA", "01", 10, 1.0, 2.0);
    movement("01", "0000000000001", 2, 3.0, kDay, QStringLiteral("NOTA 12"), QStringLiteral("0001"));
    movement("01", "0000000000002", 1, 5.0, kDay, QStringLiteral("NOTA 12"), QStringLiteral("0001"));
    movement("01", "0000000000002", 1, 5.0, kDay, QStringLiteral("SEM FORNECEDOR"));
    movement("03", "0000000000001", 4, 6.0, kDay, QStringLiteral("QUEBRA"));

    StockMovementChoice purchase = choice("01", "01 - COMPRA #C");
    // The "#C" in the event's text is what selects the suppliers layout; the code "01" is the same
    // in the entry case further down.
    EXPECT_EQ(movementLayoutOf(purchase), MovementLayout::Suppliers);
    const auto d = stockMovementDocument(db(), purchase, "01/03/2024", "07/03/2024");
    test::keepPdf(d, QStringLiteral("stockmovement-suppliers.pdf"));
    EXPECT_TRUE(test::bandTexts(d, QStringLiteral("pageHeader")).contains(QStringLiteral("Evento : 01 - COMPRA #C")));
    // The two purchases share date, supplier and history, so they fall under a single heading.
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("groupHeader")), QStringList({ "04/03/2024", "DISTRIBUIDORA - NOTA 12" }));
    // Unit costs 3,00 and 5,00 add up to 8,00.
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("groupFooter")),
        QStringList({ "Total da Data e Histórico :", "3", "R$8,00", "R$11,00" }));
    // A movement with no supplier is left out of this layout, though its event and date match.
    EXPECT_FALSE(d.texts().contains(QStringLiteral("SEM FORNECEDOR")));
    // History as typed, case aside, no wildcard added.
    purchase.historico = QStringLiteral("nota 12");
    // Position 1 of the summary is the quantity, 2 + 1 from the two rows of that note.
    EXPECT_EQ(test::bandTexts(stockMovementDocument(db(), purchase, "", ""), QStringLiteral("summary")).value(1), "3");
    purchase.historico = QStringLiteral("NOTA");
    // Part of the text matches nothing, and the document is still built, only without detail
    // lines.
    EXPECT_TRUE(test::bandTexts(stockMovementDocument(db(), purchase, "", ""), QStringLiteral("detail")).isEmpty());

    // An entry event without "#C" is printed as exits, suppliers or not.
    const StockMovementChoice entry = choice("01", "01 - COMPRA");
    EXPECT_EQ(movementLayoutOf(entry), MovementLayout::Exits);
    const auto exits = stockMovementDocument(db(), entry, "", "");
    test::keepPdf(exits, QStringLiteral("stockmovement-exits.pdf"));
    // The row without a supplier now counts: 2 + 1 + 1 units, unit values 3,00 + 5,00 + 5,00 and
    // totals 6,00 + 5,00 + 5,00. The event 03 movement stays out.
    EXPECT_EQ(
        test::bandTexts(exits, QStringLiteral("summary")), QStringList({ "Total do Período :", "4", "R$13,00", "R$16,00" }));
    EXPECT_TRUE(exits.texts().contains(QStringLiteral("SEM FORNECEDOR")));
}

// Each employee must get one total, even though the dates of the two interleave.
TEST_F(StockReports, EmployeeSalesGroupedPerEmployee)
{
    product("0000000000001", "ISOTONICO", "01", 10, 6.0, 10.0);
    product("0000000000002", "AGUA", "01", 10, 1.0, 2.0);
    // Two employees on alternating dates.
    movement("99", "0000000000001", 1, 6.0, kDay.addDays(-1), QStringLiteral("ANA"));
    movement("99", "0000000000002", 2, 1.0, kDay, QStringLiteral("BRUNO"));
    movement("99", "0000000000001", 2, 6.0, kDay.addDays(1), QStringLiteral("ANA"));
    movement("99", "0000000000002", 3, 1.0, kDay.addDays(2), QStringLiteral("BRUNO"));
    StockMovementChoice c = choice("99", "99 - VENDA FUNCIONARIO");
    // The flag, not the event code, is what the test changes to ask for the employees layout.
    c.employees = true;
    EXPECT_EQ(movementLayoutOf(c), MovementLayout::Employees);
    const auto d = stockMovementDocument(db(), c, "01/03/2024", "07/03/2024");
    test::keepPdf(d, QStringLiteral("stockmovement-employees.pdf"));
    EXPECT_EQ(d.title(), "Relatório de Movimentação de Estoque (Funcionário)");
    const QStringList footers = test::bandTexts(d, QStringLiteral("groupFooter:HISTORICO"));
    // ANA: 3 units at 10,00 = 30,00; BRUNO: 5 units at 2,00 = 10,00.
    EXPECT_EQ(footers,
        QStringList(
            { "Total por funcionário :", "3", "R$20,00", "R$30,00", "Total por funcionário :", "5", "R$4,00", "R$10,00" }));
    // Four movements on four dates make four date groups, with four texts in each footer.
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("groupFooter:DATA_MOV")).size(), 16);
    EXPECT_TRUE(test::bandTexts(d, QStringLiteral("summary")).isEmpty());

    // In this layout the history filter picks the employee, and ANA's total is the same as in the
    // full report.
    c.historico = QStringLiteral("ANA");
    EXPECT_EQ(test::bandTexts(stockMovementDocument(db(), c, "", ""), QStringLiteral("groupFooter:HISTORICO")).mid(0, 4),
        QStringList({ "Total por funcionário :", "3", "R$20,00", "R$30,00" }));
}

} // namespace

} // namespace stockreports_dbtest
