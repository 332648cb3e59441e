/*
 * Runs the stock postings against a test database and reads the tables back to see what each one
 * changed. One group of tests posts movements and checks which product figures move and that a
 * refused write changes nothing. The other takes a balance count through its steps: open it,
 * record counted quantities, calculate, close, with lastCount supplying the count that
 * openingRefusal and closeCount work on. Product 0000000000123, with a starting balance of 10, is
 * the one the helpers use by default, and expected results are worked out from that balance or
 * from figures a test sets itself.
 */
#include "shopfixture.h"

#include "shop/stock.h"

// Its own namespace: the folder's test files are compiled together.
namespace stock_dbtest {

using namespace qv::test::shopdesk;

namespace {

class Stock : public qv::test::ShopTest {
protected:
    // A complete movement with a cost, a price and a supplier, so that a test varies the event,
    // the direction and the quantity and can tell which of the other fields a posting passed over.
    StockMovement movement(const char* evento, bool credit, int quantity)
    {
        StockMovement m;
        m.evento = QString::fromLatin1(evento);
        m.credit = credit;
        m.date = QDate(2024, 3, 5);
        m.historico = QStringLiteral("NOTA 123");
        m.produto = QStringLiteral("0000000000123");
        m.quantity = quantity;
        m.cost = 6.5;
        m.price = reais(12);
        m.fornecedor = QStringLiteral("0001");
        return m;
    }
    // Sets the five figures a count is calculated from and leaves SALDO alone. The first three add
    // and the last two subtract, so setFigures(10, 5, 1, 4, 2) stands for 10 + 5 + 1 - 4 - 2 = 10.
    void setFigures(double inicial, double compras, double entradas, double vendas, double saidas)
    {
        db().exec(QStringLiteral("UPDATE Produtos SET SALDO_INICIAL = :A, COMPRAS = :B, ENTRADAS = :C, VENDAS = :D, SAIDAS = :E "
                                 "WHERE CODIGO = '0000000000123'"),
            { { QStringLiteral(":A"), inicial }, { QStringLiteral(":B"), compras }, { QStringLiteral(":C"), entradas },
                { QStringLiteral(":D"), vendas }, { QStringLiteral(":E"), saidas } });
    }
    // Selects by product code without a date, so it relies on each product having a single row in
    // LancamentoBalanco.
    double counted(const char* column, const char* code = "0000000000123")
    {
        return value(QStringLiteral("SELECT %1 FROM LancamentoBalanco WHERE CODIGO = '%2'")
                         .arg(QString::fromLatin1(column), QString::fromLatin1(code)))
            .toDouble();
    }
};

TEST_F(Stock, MovementsMoveTheProductsFiguresByTheirKind)
{
    // A credit under event 01 counts as a purchase: the balance becomes 10 + 10 = 20, COMPRAS
    // takes the 10, and the movement's cost and price become the product's own.
    ASSERT_EQ(postMovement(db(), movement("01", true, 10)), db::PostingResult::Committed);
    EXPECT_EQ(stock("0000000000123"), 20);
    EXPECT_EQ(stock("0000000000123", "COMPRAS"), 10);
    EXPECT_EQ(stock("0000000000123", "ULTIMO_CUSTO"), 6.5);
    EXPECT_EQ(stock("0000000000123", "PRECO_VENDA"), 12);
    EXPECT_EQ(
        value(QStringLiteral("SELECT FORNECEDOR FROM Movimentacao WHERE EVENTO = '01'")).toString(), QStringLiteral("0001"));

    // The same credit under event 02 goes to ENTRADAS, and COMPRAS keeps the 10 of the first
    // movement.
    StockMovement other = movement("02", true, 10);
    other.fornecedor.clear();
    ASSERT_EQ(postMovement(db(), other), db::PostingResult::Committed);
    EXPECT_EQ(stock("0000000000123", "ENTRADAS"), 10);
    EXPECT_EQ(stock("0000000000123", "COMPRAS"), 10);
    EXPECT_EQ(value(QStringLiteral("SELECT FORNECEDOR FROM Movimentacao WHERE EVENTO = '02'")).toString(), QString());

    // With 2 in stock a debit of 4 is still posted, and the balance goes to 2 - 4 = -2. The price
    // of 99 and the supplier carried by the movement are not taken over: PRECO_VENDA stays at 12
    // and FORNECEDOR is stored empty.
    db().exec(QStringLiteral("UPDATE Produtos SET SALDO = 2"));
    StockMovement out = movement("03", false, 4);
    out.price = reais(99);
    ASSERT_EQ(postMovement(db(), out), db::PostingResult::Committed);
    EXPECT_EQ(stock("0000000000123"), -2);
    EXPECT_EQ(stock("0000000000123", "SAIDAS"), 4);
    EXPECT_EQ(stock("0000000000123", "PRECO_VENDA"), 12);
    EXPECT_EQ(value(QStringLiteral("SELECT FORNECEDOR FROM Movimentacao WHERE EVENTO = '03'")).toString(), QString());
    EXPECT_EQ(value(QStringLiteral("SELECT USUARIO FROM Movimentacao WHERE EVENTO = '03'")).toString(), QStringLiteral("99"));
}

TEST_F(Stock, ARefusedMovementRowLeavesTheProductAsItWas)
{
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    // The movement row and the product update are refused in turn. Neither table may change in
    // either case, and the single message names Movimentacao even when the refused write was the
    // one to Produtos.
    for (const auto& [table, event] : { std::pair { "Movimentacao", "INSERT" }, std::pair { "Produtos", "UPDATE" } }) {
        const QStringList before = shopSnapshot() + qv::test::tableRows(db(), { QStringLiteral("Movimentacao") });
        messages().clear();
        {
            // The refusal lasts for this block, so it has ended before the tables are read again
            // and before the other table has its turn.
            RefusedWrites refused(db(), QString::fromLatin1(table), QString::fromLatin1(event));
            EXPECT_EQ(postMovement(db(), movement("01", true, 10)), db::PostingResult::Failed);
        }
        EXPECT_EQ(shopSnapshot() + qv::test::tableRows(db(), { QStringLiteral("Movimentacao") }), before);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Movimentacao"));
    }
}

TEST_F(Stock, OpeningACountFollowsTheLastOne)
{
    const QDate day(2024, 3, 10);
    // The history is required even when no earlier count exists to compare the date with.
    EXPECT_EQ(openingRefusal(std::nullopt, day, QString())->detail, QStringLiteral("Historico"));
    EXPECT_EQ(openingRefusal(std::nullopt, day, QStringLiteral("MARÇO")), std::nullopt);
    ASSERT_EQ(openCount(db(), day, QStringLiteral("MARÇO")), db::PostingResult::Committed);
    std::optional<StockCount> last = lastCount(db());
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->open);
    // An open count blocks a new one even for a date five days later. The message gives the date
    // of the open count, the 10th, not the date asked for.
    const std::optional<CountRefusal> open = openingRefusal(last, day.addDays(5), QStringLiteral("X"));
    EXPECT_EQ(open->detail, QStringLiteral("Balanço do dia 10/03/2024 não foi fechado"));
    EXPECT_TRUE(open->closes);
    ASSERT_EQ(closeCount(db(), *last), db::PostingResult::Committed);
    last = lastCount(db());
    EXPECT_FALSE(last->open);
    // Once the count is closed its date becomes the limit: the 10th itself and the 9th are
    // refused, each with its own message, and the 11th is accepted.
    EXPECT_EQ(openingRefusal(last, day, QStringLiteral("X"))->detail, QStringLiteral("Balanço do dia 10/03/2024 já fechado"));
    EXPECT_EQ(openingRefusal(last, day.addDays(-1), QStringLiteral("X"))->detail,
        QStringLiteral("Data não pode ser retroativa a do último balanço"));
    EXPECT_EQ(openingRefusal(last, day.addDays(1), QStringLiteral("X")), std::nullopt);
}

TEST_F(Stock, TheCountCalculatedAndClosed)
{
    const QDate day(2024, 3, 10);
    ASSERT_EQ(openCount(db(), day, QStringLiteral("MARÇO")), db::PostingResult::Committed);
    setFigures(10, 5, 1, 4, 2);
    // SALDO is set to 77 while the figures add up to -3, which shows that the calculation works
    // from the figures and not from the stored balance.
    db().exec(
        QStringLiteral("UPDATE Produtos SET SALDO = 77, SALDO_INICIAL = -3, COMPRAS = 0, ENTRADAS = 0, VENDAS = 0, SAIDAS = 0 "
                       "WHERE CODIGO = '0000000000124'"));
    ASSERT_EQ(
        recordCount(db(), QStringLiteral("0000000000123"), QStringLiteral("CAMISETA"), day, 7), db::PostingResult::Committed);
    // A recount replaces the first.
    ASSERT_EQ(
        recordCount(db(), QStringLiteral("0000000000123"), QStringLiteral("CAMISETA"), day, 9), db::PostingResult::Committed);
    ASSERT_EQ(
        recordCount(db(), QStringLiteral("0000000000124"), QStringLiteral("GARRAFA"), day, 2), db::PostingResult::Committed);
    // No product has this code. The counted row is recorded all the same, and the calculation
    // gives it a current balance of 0 instead of failing.
    ASSERT_EQ(recordCount(db(), QStringLiteral("0000000009999"), QStringLiteral("SUMIU"), day, 1), db::PostingResult::Committed);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM LancamentoBalanco")).toInt(), 3);
    addProduct("0000000000300", "NAO CONTADO", "01", 8, 1);
    db().exec(QStringLiteral("UPDATE Produtos SET VENDAS = 3 WHERE CODIGO = '0000000000300'"));

    ASSERT_EQ(calculateCount(db(), day), db::PostingResult::Committed);
    EXPECT_EQ(counted("SALDO_ATUAL"), 10);
    EXPECT_EQ(counted("DIFERENCA_SALDO"), -1);
    EXPECT_EQ(counted("CONTAGEM"), 9);
    EXPECT_EQ(counted("SALDO_ATUAL", "0000000000124"), -3);
    EXPECT_EQ(counted("DIFERENCA_SALDO", "0000000000124"), -1);
    EXPECT_EQ(counted("SALDO_ATUAL", "0000000009999"), 0);

    // Closing turns the counted 9 into both the balance and the new initial balance and sets the
    // other four figures to zero, so the next calculation starts from 9 without counting old
    // movements twice.
    ASSERT_EQ(closeCount(db(), *lastCount(db())), db::PostingResult::Committed);
    EXPECT_EQ(stock("0000000000123"), 9);
    EXPECT_EQ(stock("0000000000123", "SALDO_INICIAL"), 9);
    for (const char* figure : { "COMPRAS", "VENDAS", "ENTRADAS", "SAIDAS" })
        EXPECT_EQ(stock("0000000000123", figure), 0) << figure;
    EXPECT_EQ(stock("0000000000124"), 2);
    // Products not counted keep their figures.
    EXPECT_EQ(stock("0000000000300"), 8);
    EXPECT_EQ(stock("0000000000300", "VENDAS"), 3);
    EXPECT_FALSE(lastCount(db())->open);
}

TEST_F(Stock, AFailedCalculationLeavesAReceiptPostedMeanwhile)
{
    const QDate day(2024, 3, 10);
    ASSERT_EQ(openCount(db(), day, QStringLiteral("MARÇO")), db::PostingResult::Committed);
    ASSERT_EQ(
        recordCount(db(), QStringLiteral("0000000000123"), QStringLiteral("CAMISETA"), day, 9), db::PostingResult::Committed);
    // A sale posted while the calculation window stands open.
    const ShopSale s = sale({ { "123", 1 } });
    ShopPayment pay;
    payCash(pay, s.SUBTOTAL_SHOP);
    ASSERT_EQ(post(s, pay), db::PostingResult::Committed);
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    {
        RefusedWrites refused(db(), QStringLiteral("LancamentoBalanco"), QStringLiteral("UPDATE"));
        EXPECT_EQ(calculateCount(db(), day), db::PostingResult::Failed);
    }
    // A failed calculation undoes its own work and nothing else: no transaction is left open and
    // the sale is still there. The balance of 9 is 10 less the one sold; the counted 9 plays no
    // part, as the count was not closed.
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Vendas")).toInt(), 1);
    EXPECT_EQ(stock("0000000000123"), 9);
}

} // namespace

} // namespace stock_dbtest
