/*
 * Drives two shop reversal windows over a real test database: one that reverses a sale at the desk
 * and the back office's, which also re-issues it. The fixture posts a single cash sale and keeps
 * its number; each window is then opened through one helper that collects vouchers in a list
 * instead of printing them. The tests act through keys, clicks or direct calls, then compare the
 * grid, the messages, the collected vouchers and the stored rows. Settings and sales a test needs
 * are written before it opens its window.
 */
#include "../shop/shopfixture.h"

#include "reversals/shopreversalwindow.h"
#include "shop/shoppayment.h"
#include "support/widgets.h"

#include <QTableWidget>
#include <QTest>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace shopreversalwindow_dbtest {

using namespace qv;
using namespace qv::reversals;
using qv::test::messages;
using qv::test::reais;

namespace {

const QDate kDay = qv::test::kFriday;

// Operator 01's desk with a sale of 30,00 in cash, and a user with the right
// to reverse.
class ShopReversalWindowTest : public qv::test::ShopWindowTest {
protected:
    void SetUp() override
    {
        qv::test::ShopWindowTest::SetUp();
        db::insertRow(db(), QStringLiteral("Usuarios"),
            { { QStringLiteral("CODIGO"), QStringLiteral("06") }, { QStringLiteral("NOME"), QStringLiteral("COM ESTORNO") },
                { QStringLiteral("SENHA"), QStringLiteral("123") }, { QStringLiteral("TIPO_USUARIO"), QStringLiteral("GERENTE") },
                { QStringLiteral("M_ESTORNOS"), QStringLiteral("Sim") } });
        // This user stays current through the whole reversal; the keyboard test checks for 06
        // again afterwards.
        globals().USUARIO_ATUAL = QStringLiteral("06");
        globals().JANELAS_ABERTAS = 1;
        const shop::ShopSale s = sale({ { "123", 1 }, { "124", 1 } });
        shop::ShopPayment pay;
        payCash(pay, s.SUBTOTAL_SHOP);
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with number
        // still 0.
        ASSERT_EQ(post(s, pay), db::PostingResult::Committed);
        // Read after posting, when the counter holds this sale's number. The reversal then takes
        // the next one, number + 1.
        number = globals().NUMERO_CUPOM_ATUAL.toInt();
    }
    template <class W> std::unique_ptr<W> shopWindow()
    {
        auto w = window<W>();
        // The callback captures the fixture, so a window must be destroyed before it; the tests
        // hold theirs in a local pointer.
        w->printVoucher = [this](const printing::ShopSale& v) {
            vouchers << v;
            return true;
        };
        qv::test::settle();
        return w;
    }
    // Gives null when no child has that object name, and callers use the result unchecked, so the
    // name must match exactly.
    QToolButton* button(QWidget& w, const char* name) { return w.findChild<QToolButton*>(QString::fromLatin1(name)); }

    int number = 0;
    QList<printing::ShopSale> vouchers;
};

TEST_F(ShopReversalWindowTest, AKeyboardRunReversesTheChosenSale)
{
    auto w = shopWindow<TFRMESTORNOSHOP>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Reemissão / Estorno Shop"));
    QTableWidget* grid = w->grid();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), QString::number(number));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("30,00"));
    EXPECT_FALSE(button(*w, "BBNCONFIRMA")->isEnabled());

    qv::test::activate(*w);
    grid->setFocus();
    // Delete must leave the list alone: the row is still there for Return to choose.
    qv::test::press(Qt::Key_Delete);
    EXPECT_EQ(grid->rowCount(), 1);
    qv::test::press(Qt::Key_Return);
    EXPECT_TRUE(button(*w, "BBNCONFIRMA")->isEnabled());
    EXPECT_TRUE(button(*w, "BBNREEMISSAO")->isEnabled());
    EXPECT_EQ(qv::test::focused(), QStringLiteral("BBNCONFIRMA"));
    qv::test::screenshot(*w, "shop-reversal-chosen.png");

    messages().clear();
    // Space clicks whichever button has focus, so this step relies on Return having moved it to
    // BBNCONFIRMA.
    qv::test::press(Qt::Key_Space);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
    ASSERT_EQ(vouchers.size(), 1);
    EXPECT_EQ(vouchers[0].title, QStringLiteral("ESTORNO SHOP"));
    EXPECT_EQ(vouchers[0].reversedSale, QString::number(number));
    EXPECT_EQ(vouchers[0].sequence.toInt(), number + 1);
    EXPECT_EQ(vouchers[0].items.size(), 2);
    EXPECT_EQ(globals().USUARIO_ATUAL.str(), QStringLiteral("06"));
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(button(*w, "BBNCONFIRMA")->isEnabled());
    // The unit of 123 sold in SetUp is counted back in; without that the stock would read 9.
    EXPECT_EQ(stock("0000000000123"), 10);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Estorno")).toInt(), 1);

    // The empty list has nothing to choose.
    messages().clear();
    EXPECT_FALSE(w->DBSHOPDblClick());
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Nenhum valor a ser ESTORNADO !") });
}

// Per receptionist the list waits for a known code; the back office lists
// the day once its register closed and re-issues under the receptionist.
TEST_F(ShopReversalWindowTest, TheBackOfficeWaitsForTheReceptionistAndReissues)
{
    setSetting(settingsdata::ParameterTable::Sacvar2, "CONTROLEPORRECEPCIONISTA", QStringLiteral("Sim"));
    // With no WHERE, this closes every register row, which lets the day's sale appear in the back
    // office.
    db().exec(QStringLiteral("UPDATE Caixa SET TERMINO = 1, ATIVO = 0"));
    auto w = shopWindow<TFRMREESTORNOSHOP>();
    QTableWidget* grid = w->grid();
    // The row is already loaded at this point; the receptionist's code only unlocks the grid.
    EXPECT_FALSE(grid->isEnabled());
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("1"));
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("01/03/2024"));

    messages().clear();
    qv::test::type(*w, "EDTRECEPCIONISTA", QStringLiteral("9"));
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Código não cadastrado !") });
    EXPECT_FALSE(grid->isEnabled());
    // The single digit typed is matched to receptionist 03, as the voucher's operator text shows
    // below.
    qv::test::type(*w, "EDTRECEPCIONISTA", QStringLiteral("3"));
    EXPECT_TRUE(grid->isEnabled());
    grid->setCurrentCell(0, 0);
    ASSERT_TRUE(w->DBSHOPDblClick());
    qv::test::screenshot(*w, "shop-reversal-backoffice.png");
    messages().clear();
    button(*w, "BBNREEMISSAO")->click();
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
    ASSERT_EQ(vouchers.size(), 1);
    EXPECT_EQ(vouchers[0].title, QStringLiteral("REEMISSAO SHOP"));
    EXPECT_EQ(vouchers[0].operatorText, QStringLiteral("03 - CELIA"));
    // The entry is booked to receptionist 03, not to the current user 06.
    EXPECT_EQ(qv::test::queryRows(db(),
                  QStringLiteral("SELECT OPERADOR, VALOR FROM LancamentoDiario WHERE OPERACAO = "
                                 "'REEMISSAO SHOP - RETAGUARDA'")),
        QStringList { QStringLiteral("03|30") });
    // Unlike a reversal, a re-issue leaves the sale listed and still open to being reversed.
    EXPECT_TRUE(button(*w, "BBNCONFIRMA")->isEnabled());
    EXPECT_EQ(grid->rowCount(), 1);
}

// The back office lists every earlier day's sales: it reads a page at a
// time as the grid reaches its last row, and shows what the whole list
// shows, in its order (number, day, workstation), a sale's lines summed
// whole; read again, it sees a sale written meanwhile.
TEST_F(ShopReversalWindowTest, TheBackOfficeReadsTheEarlierSalesByPages)
{
    QStringList expected;
    // Writes one item line of a sale; the item number also serves as the minute, so item 2 is sold
    // at 10:02.
    auto line = [this](int n, int pdr, const QDate& day, int item, double price) {
        db::insertRow(db(), QStringLiteral("Vendas"),
            { { QStringLiteral("NUMEROSEQUENCIAL"), n }, { QStringLiteral("ITEM"), item },
                { QStringLiteral("PRODUTO"), QStringLiteral("0000000000123") },
                { QStringLiteral("DATA_VENDA"), QDateTime(day, QTime(10, item)) }, { QStringLiteral("QUANTIDADE"), 1 },
                { QStringLiteral("VALOR_UNITARIO"), price }, { QStringLiteral("DESCONTO"), 0 }, { QStringLiteral("PDR"), pdr },
                { QStringLiteral("OPERADOR"), QStringLiteral("01") } });
    };
    auto shown = [](int n, int pdr, const QDate& day, const char* total) {
        return QStringLiteral("%1|%2|%3|%4")
            .arg(n)
            .arg(pdr)
            .arg(day.toString(QStringLiteral("dd/MM/yyyy")), QLatin1String(total));
    };
    const QDate before = kDay.addDays(-1), earlier = kDay.addDays(-2);
    // Gives 400 sales at workstation 1 and 133 at workstation 2, so 533 expected rows. For 1005, a
    // multiple of 3 and 5, workstation 2's 7,00 comes first, then workstation 1's 10 + 2,50 as
    // 12,50.
    for (int n = 1000; n < 1400; ++n) {
        // The same number at another workstation two days before: listed first.
        if (n % 3 == 0) {
            line(n, 2, earlier, 1, 7);
            expected << shown(n, 2, earlier, "7,00");
        }
        line(n, 1, before, 1, 10);
        if (n % 5 == 0)
            line(n, 1, before, 2, 2.5);
        expected << shown(n, 1, before, n % 5 == 0 ? "12,50" : "10,00");
    }
    auto w = shopWindow<TFRMREESTORNOSHOP>();
    QTableWidget* grid = w->grid();
    // Its first page only, whole sales of it.
    ASSERT_GT(grid->rowCount(), 0);
    EXPECT_LT(grid->rowCount(), expected.size());
    // The grid's columns run number, total, workstation, day; they are reordered here to match
    // shown().
    auto rows = [grid] {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(grid->item(r, 0)->text(), grid->item(r, 2)->text(), grid->item(r, 3)->text(),
                           grid->item(r, 1)->text());
        return out;
    };
    // Selecting the last row makes the window read its next page. The loop ends when a turn adds
    // no rows; starting at -1 guarantees a first turn.
    auto walkToTheEnd = [grid] {
        for (int seen = -1; seen != grid->rowCount();) {
            seen = grid->rowCount();
            grid->setCurrentCell(seen - 1, 0);
        }
    };
    // The first page must be an exact prefix: a sale cut at the page's edge would show a partial
    // total.
    EXPECT_EQ(rows(), expected.mid(0, grid->rowCount()));
    walkToTheEnd();
    // The fixture's own sale is not expected here, since this test leaves its register as it was.
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(w->sales().size(), expected.size());

    // Another desk's sale, written after the opening: there once the list is read again.
    line(1500, 1, before, 1, 4);
    expected << shown(1500, 1, before, "4,00");
    // Reading again returns to the first row and page, so the list must be walked again to reach
    // 1500, the highest number and therefore last.
    w->VENDAS_SHOP();
    EXPECT_EQ(grid->currentRow(), 0);
    walkToTheEnd();
    EXPECT_EQ(rows(), expected);
}

} // namespace

} // namespace shopreversalwindow_dbtest
