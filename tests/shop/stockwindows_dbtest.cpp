/*
 * Operates the stock windows through their named widgets and checks both what they show and what
 * they store. A count passes through three windows in turn, for opening, for entry and for
 * calculating and closing, and the menu items have to follow its state. The movement window is
 * filled in and confirmed twice, once for a purchase and once for goods handed to an employee. The
 * remaining tests walk the fields with Enter and check where the focus lands and which message a
 * refused value brings. Where exact message texts are compared, the collected messages are cleared
 * just before the step.
 */
#include "shopfixture.h"

#include "shop/stockwindows.h"
#include "support/widgets.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

// Its own namespace: the folder's test files are compiled together.
namespace stockwindows_dbtest {

using namespace qv::test::shopdesk;
using qv::test::click;
using qv::test::type;

namespace {

class StockWindows : public qv::test::ShopWindowTest {
protected:
    // Creates the window and runs its FormShow, which has to return true, before a test touches
    // any widget. The caller owns the window, which is destroyed when the pointer goes out of
    // scope.
    template <class W> std::unique_ptr<W> shown()
    {
        auto w = window<W>();
        EXPECT_TRUE(w->FormShow());
        return w;
    }
    // Opening, entry and closing of the count as its menu items offer them.
    void expectCountMenus(bool open)
    {
        // A tick marks the step last done. An open count ticks the opening item and offers entry
        // and closing; a closed one ticks the closing item and, of these three, offers the opening
        // alone.
        EXPECT_EQ(offered("MNSUBREABERTUTABALANCO"), !open);
        EXPECT_EQ(ticked("MNSUBREABERTUTABALANCO"), open);
        EXPECT_EQ(offered("MNSUBRELANCAMENTPBALANCO"), open);
        EXPECT_EQ(offered("MNSUBREFECHAMENTOBALANCO"), open);
        EXPECT_EQ(ticked("MNSUBREFECHAMENTOBALANCO"), !open);
    }
};

TEST_F(StockWindows, ACountOpenedEnteredCalculatedAndClosedSwitchesTheMenus)
{
    {
        auto w = shown<TFRMREABERTURABALANCO>();
        auto* date = w->findChild<QLineEdit*>(QStringLiteral("EDTDATAABERTURA"));
        date->setText(QStringLiteral("10/03/2024"));
        type(*w, "EDTHISTORICO", QStringLiteral("MARCO"));
        click(*w, "BBNCONFIRMA");
        qv::test::settle();
        EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    }
    // The rest of the test works on this count, so it stops here if the window did not store one.
    ASSERT_TRUE(lastCount(db())->open);
    expectCountMenus(true);
    {
        // A second opening is refused while the count is open.
        auto w = shown<TFRMREABERTURABALANCO>();
        // The window still comes up while a count is open, but it shows that count's date and its
        // confirm button is disabled.
        EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("BBNCONFIRMA"))->isEnabled());
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("EDTDATAABERTURA"))->text(), QStringLiteral("10/03/2024"));
    }
    // The calculated balance becomes 10 + 5 + 1 - 4 - 2 = 10, against a final counted quantity of
    // 9.
    db().exec(QStringLiteral("UPDATE Produtos SET SALDO_INICIAL = 10, COMPRAS = 5, ENTRADAS = 1, VENDAS = 4, SAIDAS = 2 WHERE "
                             "CODIGO = '0000000000123'"));
    {
        auto w = shown<TFRMRECONTAGEM>();
        type(*w, "EDTCODIGO", QStringLiteral("123"));
        EXPECT_EQ(label(*w, "LBLDESCRICAO"), QStringLiteral("CAMISETA"));
        type(*w, "EDTQUANTIDADE", QStringLiteral("7"));
        // Entering the same product again replaces its quantity: the grid keeps one row showing 9,
        // neither the earlier 7 nor the sum of 16.
        type(*w, "EDTCODIGO", QStringLiteral("123"));
        type(*w, "EDTQUANTIDADE", QStringLiteral("9"));
        auto* grid = w->findChild<QTableWidget*>(QStringLiteral("DBGLANCAMENTO"));
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("9"));
        messages().clear();
        type(*w, "EDTCODIGO", QStringLiteral("4545"));
        EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Código não cadastrado !") });
    }
    {
        auto w = shown<TFRMREGERACALCULO>();
        // Closing is not available when the window comes up; the calculation behind BBNCONFIRMA
        // has to run first.
        EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("BBNFECHABALANCO"))->isEnabled());
        click(*w, "BBNCONFIRMA");
        auto* grid = w->findChild<QTableWidget*>(QStringLiteral("DBGLANCAMENTO"));
        // Column 7 shows the calculated balance of 10 and column 9 the difference, 9 - 10 = -1.
        EXPECT_EQ(grid->item(0, 7)->text(), QStringLiteral("10"));
        EXPECT_EQ(grid->item(0, 9)->text(), QStringLiteral("-1"));
        // Nothing of the calculation is held open for the desk's other postings.
        EXPECT_EQ(db().transactionDepth(), 0);
        messages().clear();
        // The answer is prepared before the click because the question appears while the click is
        // still being handled. The list below also fixes the order: the reminder, the question,
        // then the notice that the count is closed.
        messages().answer(IDYES);
        click(*w, "BBNFECHABALANCO");
        EXPECT_EQ(messages().texts(),
            (QStringList { QStringLiteral("Verificar se existe notas de compra sem lançar"),
                QStringLiteral("Confirma Fechamento do Balanço"), QStringLiteral("Balanço Fechado") }));
        // The picture is taken on SQLite alone and when QV_SCREENS is set; other runs pass over it
        // with the same checks.
        if (engine() == db::Engine::SQLite && !qEnvironmentVariable("QV_SCREENS").isEmpty())
            shoot(*w, QStringLiteral("61-fechamento"));
        w->reject();
    }
    EXPECT_FALSE(lastCount(db())->open);
    // The counted quantity has become the product's balance.
    EXPECT_EQ(stock("0000000000123"), 9);
    expectCountMenus(false);
}

TEST_F(StockWindows, AKeyboardRunOfTheStockMovementWindow)
{
    // TIPO gives the direction, C for a credit and D for a debit. The test later picks events by
    // position, 0 for 01 and 2 for 99, so adding a row here can shift those indexes.
    for (const auto& [code, name, kind] :
        { std::tuple { "01", "COMPRA", "C" }, std::tuple { "03", "PERDA", "D" }, std::tuple { "99", "VENDA FUNCIONARIO", "D" } })
        db::insertRow(db(), QStringLiteral("Eventos"),
            { { QStringLiteral("CODIGO"), QString::fromLatin1(code) }, { QStringLiteral("DESCRICAO"), QString::fromLatin1(name) },
                { QStringLiteral("TIPO"), QString::fromLatin1(kind) } });
    db::insertRow(db(), QStringLiteral("Fornecedor"),
        { { QStringLiteral("CODIGO"), QStringLiteral("0007") }, { QStringLiteral("FANTASIA"), QStringLiteral("ACME") } });
    db::insertRow(db(), QStringLiteral("Funcionarios"),
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000001") },
            { QStringLiteral("NOME"), QStringLiteral("JOANA PRADO") } });
    auto w = shown<TFRMREMOVESTOQUE>();
    auto* events = w->findChild<QComboBox*>(QStringLiteral("CBEVENTOS"));
    ASSERT_EQ(events->count(), 3);
    EXPECT_EQ(events->itemText(0), QStringLiteral("01 - COMPRA"));
    // The product code stays locked until the event, the date and the history have been given; the
    // check after EDTHISTORICO finds it enabled.
    EXPECT_FALSE(w->findChild<QLineEdit*>(QStringLiteral("EDTCODIGO"))->isEnabled());
    events->setCurrentIndex(0);
    // Setting the index from code does not emit QComboBox's activated signal as a user's choice
    // does, so the window is told of the choice directly.
    w->eventChosen(0);
    EXPECT_EQ(label(*w, "LBLTIPO"), QStringLiteral("Crédito"));
    click(*w, "SBFORNECEDOR");
    auto* suppliers = w->findChild<QTableWidget*>(QStringLiteral("DBGFORNECEDOR"));
    emit suppliers->cellDoubleClicked(0, 0);
    // The box shows the supplier's name, while the posted movement stores the code 0007, as
    // checked after the confirmation.
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("EDTFORNECEDOR"))->text(), QStringLiteral("ACME"));
    w->findChild<QLineEdit*>(QStringLiteral("EDTDATA"))->setText(QStringLiteral("05/03/2024"));
    type(*w, "EDTHISTORICO", QStringLiteral("NOTA 12"));
    EXPECT_TRUE(w->findChild<QLineEdit*>(QStringLiteral("EDTCODIGO"))->isEnabled());
    type(*w, "EDTCODIGO", QStringLiteral("123"));
    EXPECT_EQ(label(*w, "LBLDESCRICAO"), QStringLiteral("CAMISETA"));
    EXPECT_EQ(label(*w, "LBLSALDO"), QStringLiteral("10"));
    type(*w, "EDTQUANTIDADE", QStringLiteral("10"));
    // Cleared first so that the typed text stands alone, whatever the window had put into the box.
    w->findChild<QLineEdit*>(QStringLiteral("EDTCUSTO"))->clear();
    type(*w, "EDTCUSTO", QStringLiteral("6,5"));
    w->findChild<QLineEdit*>(QStringLiteral("EDTPRECOVENDA"))->clear();
    type(*w, "EDTPRECOVENDA", QStringLiteral("12"));
    if (engine() == db::Engine::SQLite && !qEnvironmentVariable("QV_SCREENS").isEmpty())
        shoot(*w, QStringLiteral("61-movimentacao"));
    click(*w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    // The purchase adds its 10 to the starting balance of 10.
    EXPECT_EQ(stock("0000000000123"), 20);
    EXPECT_EQ(stock("0000000000123", "COMPRAS"), 10);
    EXPECT_EQ(stock("0000000000123", "PRECO_VENDA"), 12);
    EXPECT_EQ(value(QStringLiteral("SELECT FORNECEDOR FROM Movimentacao")).toString(), QStringLiteral("0007"));
    // The product code is emptied after a posting, ready for the next product.
    EXPECT_TRUE(w->findChild<QLineEdit*>(QStringLiteral("EDTCODIGO"))->text().isEmpty());

    // Handed to an employee: his name is the history and the product keeps its cost.
    click(*w, "BBNNOVOEVENTO");
    // The test enters no date for this second movement, and it is posted all the same.
    events->setCurrentIndex(2);
    w->eventChosen(2);
    EXPECT_FALSE(w->findChild<QLineEdit*>(QStringLiteral("EDTCUSTO"))->isEnabled());
    click(*w, "SBFUNCIONARIO");
    emit w->findChild<QTableWidget*>(QStringLiteral("DBGFUNCIONARIO"))->cellDoubleClicked(0, 0);
    type(*w, "EDTCODIGO", QStringLiteral("123"));
    type(*w, "EDTQUANTIDADE", QStringLiteral("2"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(value(QStringLiteral("SELECT HISTORICO FROM Movimentacao WHERE EVENTO = '99'")).toString(),
        QStringLiteral("JOANA PRADO"));
    // The balance goes from 20 to 18 and SAIDAS takes the 2, while ULTIMO_CUSTO still holds the
    // 6.5 of the purchase.
    EXPECT_EQ(stock("0000000000123"), 18);
    EXPECT_EQ(stock("0000000000123", "SAIDAS"), 2);
    EXPECT_EQ(stock("0000000000123", "ULTIMO_CUSTO"), 6.5);
}

// Each window's fields by Enter: where the focus goes and what a refused field tells.
TEST_F(StockWindows, EnterWalksTheCountOpening)
{
    auto w = shown<TFRMREABERTURABALANCO>();
    qv::test::activate(*w);
    ASSERT_EQ(qv::test::focused(), QStringLiteral("EDTHISTORICO"));
    // Each step gives the text typed into the focused field, the field that has the focus after
    // Enter and, for a refusal, the message. An empty history is reported, yet the focus moves on
    // to the date; a bad date keeps the focus. The good date is typed as bare digits and leads
    // back to the history, which then leads to the button.
    qv::test::walkByEnter({ { "", "EDTDATAABERTURA", "Historico" }, { "99", "EDTDATAABERTURA", "Data de Abertura" },
        { "10032024", "EDTHISTORICO" }, { "MARCO", "BBNCONFIRMA" } });
}

TEST_F(StockWindows, EnterWalksTheCountEntry)
{
    // The count is opened by a direct call, so this test does not depend on the opening window.
    ASSERT_EQ(openCount(db(), QDate(2024, 3, 10), QStringLiteral("MARCO")), db::PostingResult::Committed);
    auto w = shown<TFRMRECONTAGEM>();
    qv::test::activate(*w);
    ASSERT_EQ(qv::test::focused(), QStringLiteral("EDTCODIGO"));
    // Refused values keep the focus where it is. An accepted quantity stores its row and returns
    // to the code for the next product, so the walk ends with one row in the grid.
    qv::test::walkByEnter({ { "", "EDTCODIGO", "Código INCORRETO !" }, { "4545", "EDTCODIGO", "Código não cadastrado !" },
        { "123", "EDTQUANTIDADE" }, { "x", "EDTQUANTIDADE", "Quantidade" }, { "7", "EDTCODIGO" } });
    EXPECT_EQ(w->findChild<QTableWidget*>(QStringLiteral("DBGLANCAMENTO"))->rowCount(), 1);
}

TEST_F(StockWindows, EnterWalksTheStockMovement)
{
    for (const auto& [code, name, kind] : { std::tuple { "03", "PERDA", "D" }, std::tuple { "99", "VENDA FUNCIONARIO", "D" } })
        db::insertRow(db(), QStringLiteral("Eventos"),
            { { QStringLiteral("CODIGO"), QString::fromLatin1(code) }, { QStringLiteral("DESCRICAO"), QString::fromLatin1(name) },
                { QStringLiteral("TIPO"), QString::fromLatin1(kind) } });
    auto w = shown<TFRMREMOVESTOQUE>();
    qv::test::activate(*w);
    auto* events = w->findChild<QComboBox*>(QStringLiteral("CBEVENTOS"));
    ASSERT_EQ(qv::test::focused(), QStringLiteral("CBEVENTOS"));
    // With no event chosen, Enter stays on the list and complains. Once an index is set, Enter
    // alone takes the event over, without the direct call to eventChosen.
    qv::test::walkByEnter({ { "", "CBEVENTOS", "Evento" } });
    events->setCurrentIndex(0);
    // Event 03 leads from the date to the history and the product with no stop at a supplier. A
    // quantity that is not a number, such as x, gets the same message as zero. A cost of zero is
    // refused, but the price may stay empty.
    qv::test::walkByEnter({ { "", "EDTDATA" }, { "99", "EDTDATA", "Data" }, { "05032024", "EDTHISTORICO" },
        { "", "EDTHISTORICO", "Histórico" }, { "PERDA", "EDTCODIGO" }, { "4545", "EDTCODIGO", "Produto Inexistente" },
        { "123", "EDTQUANTIDADE" }, { "x", "EDTQUANTIDADE", "Quantidade não pode ZERO (0)" }, { "2", "EDTCUSTO" },
        { "0", "EDTCUSTO", "Custo não pode ZERO (0)" }, { "6,5", "EDTPRECOVENDA" }, { "", "BBNCONFIRMA" } });
    // Leaving the box rewrote the typed 6,5 with two decimals.
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("EDTCUSTO"))->text(), QStringLiteral("6,50"));
    // Handed to an employee, the product needs no cost nor price.
    click(*w, "BBNNOVOEVENTO");
    events->setCurrentIndex(1);
    // After BBNNOVOEVENTO the date is passed with Enter alone, and the quantity leads straight to
    // the confirm button, past cost and price.
    qv::test::walkByEnter({ { "", "EDTDATA" }, { "", "EDTHISTORICO" }, { "JOANA", "EDTCODIGO" }, { "123", "EDTQUANTIDADE" },
        { "1", "BBNCONFIRMA" } });
}

} // namespace

} // namespace stockwindows_dbtest
