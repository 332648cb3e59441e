/*
 * Exercises the reversal and re-issue of shop sales directly on the database, without a window,
 * both at the desk on the day of the sale and in the back office later. Sales are either posted
 * through a real payment or written as bare rows, and a reversal is then run against the register
 * current at that moment. The tests compare stock, debt, register, ledger and reversal rows before
 * and after, and read the vouchers caught by a printing hook. A same-day reversal takes the sale
 * off the register, while the back office leaves the registers alone and books under RE. A
 * back-office run comes after a later register has been opened.
 */
#include "../shop/shopfixture.h"
#include "cashregister/receiptnumbers.h"
#include "deskrace.h"
#include "faultwalk.h"

#include "reversals/shopreversal.h"
#include "shop/shoppayment.h"
#include "support/told.h"

// Its own namespace: the folder's test files are compiled together.
namespace shopreversal_dbtest {

using namespace qv;
using namespace qv::reversals;
using qv::test::messages;
using qv::test::reais;
using shop::Means;
using shop::ShopPayment;
using shop::ShopSale;

namespace {

const QString kMember = qv::test::kMember;
const QDate kDay = qv::test::kFriday; // the day the register of operator 01 opened

// The desk of workstation 1 that sold, and a product of 25,00 with 8 in stock.
class ShopReversalTest : public qv::test::ShopTest {
protected:
    void SetUp() override
    {
        qv::test::ShopTest::SetUp();
        // Two of these make the 50,00 sale that many tests reverse; the stock of 8 falls to 6 and
        // must come back to 8.
        addProduct("0000000000125", "BONÉ", "01", 8, 25.0);
    }

    // A sale of that product to the member, paid in cash and pending debt;
    // its number.
    int sellToMember(const char* product, int quantity, const char* cash, const char* pending)
    {
        // The caller's two amounts have to add up to the subtotal: 30 + 20 for two caps at 25,00,
        // 60 + 40 for five bottles at 20,00.
        ShopSale s = sale({ { product, quantity } });
        s.MATRICULA_SHOP = kMember;
        s.memberName = QStringLiteral("MARIA JOSÉ");
        ShopPayment pay;
        pay.start(s.SUBTOTAL_SHOP, kDay, reais(1000));
        EXPECT_EQ(pay.takeReceived(s.SUBTOTAL_SHOP.toEditText()), std::nullopt);
        // The pending part is settled before the cash. Each step is expected to answer nullopt,
        // and complete() then confirms that nothing is left to pay.
        EXPECT_EQ(pay.tick(Means::Pending), std::nullopt);
        EXPECT_EQ(pay.confirmPending(QStringLiteral("LOJA"), QString::fromLatin1(pending)), std::nullopt);
        EXPECT_EQ(pay.tick(Means::Cash), std::nullopt);
        EXPECT_EQ(pay.confirm(QString::fromLatin1(cash)), std::nullopt);
        EXPECT_TRUE(pay.complete());
        EXPECT_EQ(post(s, pay), db::PostingResult::Committed);
        // Read straight after the posting, because the next sale, reversal or re-issue puts its
        // own number in this global.
        return globals().NUMERO_CUPOM_ATUAL.toInt();
    }
    // 2 caps (50,00): 30,00 in cash, 20,00 left pending.
    int sellCapsHalfPending() { return sellToMember("125", 2, "30", "20"); }
    // 5 bottles (100,00): 60,00 in cash and 40,00 pending.
    int sellBottles() { return sellToMember("124", 5, "60", "40"); }
    // A sale row written straight, as another day's desk left it.
    void saleRow(int number, const QDate& day, int pdr, const char* product, double quantity, double price, double discount,
        const char* op = "01")
    {
        // The row moves no stock and writes no payment, so reversing such a sale lifts the stock
        // above its starting level. The discount is an amount off the whole row, not off each
        // unit. The item number is 1 even when a test writes two rows for one sale.
        db::insertRow(db(), QStringLiteral("Vendas"),
            { { QStringLiteral("NUMEROSEQUENCIAL"), number }, { QStringLiteral("ITEM"), 1 },
                { QStringLiteral("PRODUTO"), QString::fromLatin1(product) }, { QStringLiteral("DATA_VENDA"), day },
                { QStringLiteral("QUANTIDADE"), quantity }, { QStringLiteral("VALOR_UNITARIO"), price },
                { QStringLiteral("DESCONTO"), discount }, { QStringLiteral("OPERADOR"), QString::fromLatin1(op) },
                { QStringLiteral("PDR"), pdr }, { QStringLiteral("MATRICULA"), kMember } });
    }
    void paymentRow(int number, const QDate& day, int pdr, const char* kind, double value)
    {
        // Tied to its sale by number, day and workstation. It carries no member, so a debt that
        // comes out of such payments can get its member only from the sale's row.
        db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("NumeroSequencial"), number }, { QStringLiteral("DATA_PAGTO"), day },
                { QStringLiteral("PDR"), pdr }, { QStringLiteral("OPERADOR"), QStringLiteral("01") },
                { QStringLiteral("OPERACAO"), QStringLiteral("SHOP") },
                { QStringLiteral("TIPO_RECEBIMENTO"), QString::fromLatin1(kind) }, { QStringLiteral("VALOR"), value } });
    }
    // This workstation's register moved on to a later day, its operator 02.
    void laterRegister(int days, bool closed = false)
    {
        // The days are counted from kDay. Once this row exists run() finds it as the current
        // register, so the reversal gets operator 02 and the later day.
        addRegister(1, kDay.addDays(days),
            { { QStringLiteral("OPERADOR"), QStringLiteral("02") }, { QStringLiteral("ATIVO"), closed ? 0 : 1 },
                { QStringLiteral("TERMINO"), closed ? 1 : 0 } });
    }

    // Operator and day come from the register current at the call and not from the sale, which is
    // how a back-office run gets a later date. Messages are cleared first, so a test sees those of
    // this run alone.
    ReversalOutcome run(ShopSaleReversal::Desk where, const ShopSaleKey& key, bool reissue = false, ReversalDesk desk = {})
    {
        const std::optional<cashregister::CashRow> reg = cashregister::currentRegister(db(), 1);
        EXPECT_TRUE(reg.has_value());
        globals().OPERADOR_ATUAL = reg->operador;
        messages().clear();
        ShopSaleReversal r(db(), where, key, reg->operador, reg->dataAbertura, desk);
        // The voucher is kept even when printerWorks is false; the flag decides only what the
        // reversal is told about the print.
        r.print = [this](const printing::ShopSale& v) {
            vouchers << v;
            return printerWorks;
        };
        return test::told(reissue ? r.reissue() : r.reverse());
    }
    // The key holds workstation, number and day, since a number alone does not identify a sale.
    ReversalOutcome sameDay(int number, bool reissue = false)
    {
        return run(ShopSaleReversal::Desk::SameDay, { 1, number, kDay }, reissue);
    }
    // The day is that of the sale, not that of the register doing the reversal.
    ReversalOutcome backOffice(int number, const QDate& day = kDay, bool reissue = false)
    {
        return run(ShopSaleReversal::Desk::BackOffice, { 1, number, day }, reissue);
    }

    QStringList rows(const QString& sql) { return qv::test::queryRows(db(), sql); }
    int count(const QString& table) { return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    // Without a condition it names no row, which suits tests with a single register. Where a later
    // one has been added, pass the row's ID.
    Money caixa(const char* column, const char* where = "")
    {
        return money(QStringLiteral("SELECT %1 FROM Caixa %2").arg(QLatin1String(column), QLatin1String(where)));
    }
    Money debt(const char* table) { return money(QStringLiteral("SELECT PENDENCIA FROM %1").arg(QLatin1String(table))); }
    // Every table a reversal writes.
    QStringList everything()
    {
        return snapshot({ QStringLiteral("Produtos"), QStringLiteral("Vendas"), QStringLiteral("Pendencia"),
            QStringLiteral("AlunosAtivos"), QStringLiteral("Alunos"), QStringLiteral("Estorno") });
    }

    // Grows with each run and is not emptied by run(), so a test with several runs either clears
    // it or counts on the total.
    QList<printing::ShopSale> vouchers;
    bool printerWorks = true;
};

// Sale 9 has two rows, 3 × 10 − 5 = 25 and 1 × 20 = 20, and must appear once with 45,00. Sale 10
// gives 3 × 10,10 − 0,05 = 30,25, compared in cents because neither factor is exact in binary.
// Sale 11 is left out, hence two entries.
TEST_F(ShopReversalTest, TheListTotalsEachSaleLessItsDiscounts)
{
    saleRow(9, kDay, 1, "0000000000123", 3, 10, 5);
    saleRow(9, kDay, 1, "0000000000124", 1, 20, 0);
    saleRow(10, kDay, 1, "0000000000123", 3, 10.1, 0.05);
    saleRow(11, kDay, 1, "0000000000123", 1, 10, 0, "02"); // another operator's
    const QList<ListedShopSale> sales = sameDayShopSales(db(), kDay, QStringLiteral("01"));
    ASSERT_EQ(sales.size(), 2);
    EXPECT_EQ(sales[0].key, (ShopSaleKey { 1, 9, kDay }));
    EXPECT_EQ(sales[0].total, reais(45));
    EXPECT_EQ(sales[1].total, Money::fromCents(3025));

    // The first row alone must give 25,00. A discount taken per unit would give 30 − 15 = 15,00
    // instead.
    db().exec(QStringLiteral("DELETE FROM Vendas"));
    saleRow(9, kDay, 1, "0000000000123", 3, 10, 5);
    EXPECT_EQ(sameDayShopSales(db(), kDay, QStringLiteral("01"))[0].total, reais(25));
}

// The day's sales wait for the register to close; equal numbers of other
// days or workstations are sales of their own.
TEST_F(ShopReversalTest, TheBackOfficeListsEarlierDaysAndTellsEqualNumbersApart)
{
    saleRow(5, kDay.addDays(-7), 1, "0000000000123", 1, 10, 0);
    saleRow(5, kDay.addDays(-3), 1, "0000000000123", 2, 10, 0);
    saleRow(5, kDay.addDays(-3), 2, "0000000000123", 4, 10, 0);
    saleRow(6, kDay, 1, "0000000000123", 3, 10, 0);
    // Writes each entry as workstation/number, day and total, so that one comparison checks the
    // key, the amount and the order together.
    const auto listed = [this](bool closed) {
        QStringList out;
        for (const ListedShopSale& s : earlierShopSales(db(), kDay, closed))
            out << QStringLiteral("%1/%2 %3 %4")
                       .arg(s.key.pdr)
                       .arg(s.key.number)
                       .arg(s.key.day.toString(Qt::ISODate), s.total.toEditText());
        return out;
    };
    // The entries run by day and, within 27 February, by workstation. Sale 6 is of the register's
    // own day and stays out while the register counts as open.
    EXPECT_EQ(listed(false),
        (QStringList { QStringLiteral("1/5 2024-02-23 10,00"), QStringLiteral("1/5 2024-02-27 20,00"),
            QStringLiteral("2/5 2024-02-27 40,00") }));
    // Closing adds sale 6 to the three earlier ones, and it comes last as the latest day.
    EXPECT_EQ(listed(true).size(), 4);
    EXPECT_TRUE(listed(true).last().startsWith(QStringLiteral("1/6 2024-03-01")));

    // Reversing one sale numbered 5 leaves the others.
    paymentRow(5, kDay.addDays(-7), 1, "D", 10);
    paymentRow(5, kDay.addDays(-3), 1, "D", 20);
    laterRegister(3);
    ASSERT_EQ(backOffice(5, kDay.addDays(-3)).end, ReversalEnd::Reversed);
    // What remains is the quantity 1 of seven days before and the quantity 4 of workstation 2. A
    // delete by number alone, or by number and day, would have taken one of them too.
    EXPECT_EQ(rows(QStringLiteral("SELECT PDR, QUANTIDADE FROM Vendas WHERE NUMEROSEQUENCIAL = 5 ORDER BY PDR, QUANTIDADE")),
        (QStringList { QStringLiteral("1|1"), QStringLiteral("2|4") }));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT VALOR FROM Formarecebe WHERE NumeroSequencial = 5")), QStringList { QStringLiteral("10") });
    // The bare row never lowered the stock, so giving back 2 takes it from 10 to 12.
    EXPECT_EQ(stock("0000000000123"), 12);
    ASSERT_EQ(vouchers.size(), 1);
    EXPECT_EQ(vouchers[0].total, reais(20));
}

TEST_F(ShopReversalTest, ASameDayReversalUndoesTheSaleInEveryTable)
{
    const int sold = sellCapsHalfPending();
    EXPECT_EQ(stock("0000000000125"), 6);
    EXPECT_EQ(debt("AlunosAtivos"), reais(20));
    const QStringList columns { QStringLiteral("SHOP"), QStringLiteral("DINHEIRO"), QStringLiteral("DINHEIRO_OP"),
        QStringLiteral("PENDENCIA"), QStringLiteral("PENDENCIA_OP"), QStringLiteral("ESTORNO"), QStringLiteral("CHEQUE"),
        QStringLiteral("CARTAO") };
    // Posting the sale has already moved the register, so the reversal is judged by the difference
    // from these amounts and not by the balances themselves.
    QList<Money> before;
    for (const QString& c : columns)
        before << caixa(c.toLatin1().constData());

    ASSERT_EQ(sameDay(sold).end, ReversalEnd::Reversed);
    const int reversal = globals().NUMERO_CUPOM_ATUAL.toInt();
    // The reversal draws the next number for itself and leaves it in the same global the sale
    // used.
    EXPECT_EQ(reversal, sold + 1);
    EXPECT_EQ(stock("0000000000125"), 8);
    EXPECT_EQ(stock("0000000000125", "VENDAS"), 0);
    EXPECT_EQ(count(QStringLiteral("Vendas")), 0);
    EXPECT_EQ(count(QStringLiteral("Formarecebe")), 0);
    EXPECT_EQ(count(QStringLiteral("Pendencia")), 0);
    EXPECT_EQ(debt("AlunosAtivos"), Money());
    EXPECT_EQ(debt("Alunos"), Money());
    // In the order of the columns above: the whole sale off SHOP, the 30,00 in cash and the 20,00
    // pending each off two columns, and 50,00 added to ESTORNO. Cheque and card played no part and
    // must not move.
    const Money expected[] = { reais(-50), reais(-30), reais(-30), reais(-20), reais(-20), reais(50), Money(), Money() };
    for (int i = 0; i < columns.size(); ++i)
        EXPECT_EQ(caixa(columns[i].toLatin1().constData()) - before[i], expected[i]) << columns[i].toStdString();
    // The record holds both numbers, first the reversal's own and then that of the sale undone.
    // With the default ReversalDesk, 01 stands as operator and as receptionist.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT MATRICULA, VALOR, OPERADOR, RECEPCIONISTA, NumeroSequencial, SequencialEstornado FROM Estorno")),
        QStringList { QStringLiteral("%1|50|01|01|%2|%3").arg(kMember).arg(reversal).arg(sold) });
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT OPERADOR, VALOR, MATRICULA, NumeroSequencial FROM LancamentoDiario WHERE OPERACAO = 'ESTORNO SHOP'")),
        QStringList { QStringLiteral("01|50|%1|%2").arg(kMember).arg(reversal) });

    ASSERT_EQ(vouchers.size(), 1);
    const printing::ShopSale& v = vouchers[0];
    EXPECT_EQ(v.title, QStringLiteral("ESTORNO SHOP"));
    EXPECT_EQ(v.reversedSale, QString::number(sold));
    EXPECT_EQ(v.sequence, globals().NUMERO_CUPOM_ATUAL);
    ASSERT_EQ(v.items.size(), 1);
    EXPECT_EQ(v.items[0].text, QStringLiteral("0000000000125 BONÉ"));
    EXPECT_EQ(v.items[0].quantity, 2);
    EXPECT_EQ(v.total, reais(50));
    EXPECT_EQ(v.cash, reais(30));
    EXPECT_EQ(v.pending, reais(20));
    // The sale was made with the name MARIA JOSÉ, but the voucher is expected to show it without
    // the accent.
    EXPECT_EQ(v.member, QStringLiteral("0000000015-MARIA JOSE"));
    EXPECT_EQ(v.operatorText, QStringLiteral("01 - ANA"));

    // The list no longer has it.
    EXPECT_TRUE(sameDayShopSales(db(), kDay, QStringLiteral("01")).isEmpty());
}

// A product gone from the catalogue: its line is still deleted, its stock
// and voucher line are not; a sale already undone elsewhere leaves a ledger
// row of 0,00 and an empty voucher only.
TEST_F(ShopReversalTest, AMissingProductAndASaleUndoneElsewhere)
{
    const int sold = sellCapsHalfPending();
    db().exec(QStringLiteral("DELETE FROM Produtos WHERE CODIGO = '0000000000125'"));
    ASSERT_EQ(sameDay(sold).end, ReversalEnd::Reversed);
    EXPECT_EQ(count(QStringLiteral("Vendas")), 0);
    // The total does not come from the item lines: it is still 50,00 on a voucher that has none.
    EXPECT_TRUE(vouchers[0].items.isEmpty());
    EXPECT_EQ(vouchers[0].total, reais(50));

    const QStringList before = everything();
    vouchers.clear();
    // A second run on the same sale also ends as Reversed, so that outcome alone does not tell a
    // caller that anything was undone.
    ASSERT_EQ(sameDay(sold).end, ReversalEnd::Reversed);
    EXPECT_EQ(count(QStringLiteral("Estorno")), 1);
    // With the sale's rows gone there is nothing left to name the member, so the second ledger row
    // has an empty one beside its 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT VALOR, MATRICULA FROM LancamentoDiario WHERE OPERACAO = 'ESTORNO SHOP' ORDER BY ID")),
        (QStringList { QStringLiteral("50|%1").arg(kMember), QStringLiteral("0|") }));
    ASSERT_EQ(vouchers.size(), 1);
    EXPECT_TRUE(vouchers[0].items.isEmpty());
    EXPECT_TRUE(vouchers[0].member.isEmpty());
    EXPECT_EQ(vouchers[0].total, Money());
    // Only the number and the ledger changed.
    QStringList after = everything();
    EXPECT_EQ(after.filter(QStringLiteral("Caixa")), before.filter(QStringLiteral("Caixa")));
    EXPECT_EQ(after.filter(QStringLiteral("Produtos")), before.filter(QStringLiteral("Produtos")));
}

// Lets the write to each table fail in turn and requires the snapshot to stay as it was. This
// holds only while all the writes share one transaction and the voucher is printed after it, so a
// new write belongs inside that transaction and in this list.
TEST_F(ShopReversalTest, AFailureAtEachStepOfASameDayReversalKeepsNothing)
{
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    const int sold = sellCapsHalfPending();
    qv::test::expectEachFaultKeepsNothing(
        db(),
        {
            { "Sequencial1", "UPDATE", "Sequencial1" },
            { "Produtos", "UPDATE", "Produtos" },
            { "Vendas", "DELETE", "Vendas" },
            { "Formarecebe", "DELETE", "Formarecebe" },
            { "Pendencia", "DELETE", "Pendencia" },
            { "AlunosAtivos", "UPDATE", "Alunos Ativos" },
            { "Alunos", "UPDATE", "Alunos" },
            { "Caixa", "UPDATE", "Caixa" },
            { "Estorno", "INSERT", "Estorno" },
            { "LancamentoDiario", "INSERT", "LancamentoDiario" },
        },
        [this] { return everything(); }, [&] { return sameDay(sold).end == ReversalEnd::Failed && vouchers.isEmpty(); });
    // The same sale can still be reversed after all the failed tries, so none of them left it half
    // undone.
    ASSERT_EQ(sameDay(sold).end, ReversalEnd::Reversed);
    EXPECT_EQ(count(QStringLiteral("Vendas")), 0);
}

// Each re-issue draws a number and a ledger row of its own; nothing else moves.
TEST_F(ShopReversalTest, AReissueChangesNothingButTheNumberAndTheLedger)
{
    const int sold = sellCapsHalfPending();
    const QStringList tables { QStringLiteral("Produtos"), QStringLiteral("Vendas"), QStringLiteral("Caixa"),
        QStringLiteral("Formarecebe"), QStringLiteral("Pendencia"), QStringLiteral("Alunos"), QStringLiteral("Estorno") };
    const QStringList before = qv::test::tableRows(db(), tables);
    // A re-issue that succeeds ends as Reversed too; there is no separate outcome for it.
    ASSERT_EQ(sameDay(sold, true).end, ReversalEnd::Reversed);
    ASSERT_EQ(sameDay(sold, true).end, ReversalEnd::Reversed);
    EXPECT_EQ(qv::test::tableRows(db(), tables), before);
    laterRegister(2);
    // Taken anew because laterRegister adds a register row of its own, which would make the first
    // snapshot differ.
    const QStringList later = qv::test::tableRows(db(), tables);
    ASSERT_EQ(backOffice(sold, kDay, true).end, ReversalEnd::Reversed);
    EXPECT_EQ(qv::test::tableRows(db(), tables), later);
    // Three issues take the numbers sold + 1 to sold + 3. The back office books under RE with an
    // operation name of its own, although its voucher is signed by the later register's operator,
    // 02.
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO, OPERADOR, VALOR, NumeroSequencial FROM LancamentoDiario "
                                  "WHERE OPERACAO LIKE 'REEMISSAO%' ORDER BY ID")),
        (QStringList { QStringLiteral("REEMISSAO SHOP|01|50|%1").arg(sold + 1),
            QStringLiteral("REEMISSAO SHOP|01|50|%1").arg(sold + 2),
            QStringLiteral("REEMISSAO SHOP - RETAGUARDA|RE|50|%1").arg(sold + 3) }));
    ASSERT_EQ(vouchers.size(), 3);
    for (const printing::ShopSale& v : vouchers) {
        EXPECT_EQ(v.title, QStringLiteral("REEMISSAO SHOP"));
        EXPECT_TRUE(v.reversedSale.isEmpty());
        EXPECT_EQ(v.pending, reais(20));
    }
    EXPECT_EQ(vouchers[2].operatorText, QStringLiteral("02 - BETO"));
}

// A sale of 100,00 paid 60,00 in cash and 40,00 pending, reversed in the back
// office after the member paid part of the debt: the debt falls only as far as
// he still owes, the sale's debt rows are consumed by that, and no register moves.
TEST_F(ShopReversalTest, TheBackOfficeTakesOffOnlyWhatTheMemberStillOwes)
{
    // The debt falls by the smaller of the balance and the sale's 40,00. A balance of 10 drops to
    // 0 and leaves 40 − 10 = 30 in the sale's debt row; 40 clears both; 55 keeps 15 that this sale
    // did not cause, with the sale's row used up.
    const struct {
        double balance, after;
        QStringList pendingRows;
        double voucherPending;
    } cases[] = {
        { 10, 0, { QStringLiteral("30") }, 10 },
        { 40, 0, {}, 40 },
        { 55, 15, {}, 40 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance);
        // Removes the later register of the round before, so that the next sale is posted on
        // kDay's register again.
        db().exec(QStringLiteral("DELETE FROM Caixa WHERE DATAABERTURA > :D"), { { QStringLiteral(":D"), kDay } });
        const int sold = sellBottles();
        // Set after the sale, which raised the balance itself, and in both tables, since the
        // reversal has to lower both alike.
        for (const char* t : { "AlunosAtivos", "Alunos" })
            db().exec(
                QStringLiteral("UPDATE %1 SET PENDENCIA = :V").arg(QLatin1String(t)), { { QStringLiteral(":V"), c.balance } });
        laterRegister(3);
        const QStringList registers = qv::test::tableRows(db(), { QStringLiteral("Caixa") });
        vouchers.clear();
        ASSERT_EQ(backOffice(sold).end, ReversalEnd::Reversed);
        EXPECT_EQ(debt("AlunosAtivos"), reais(c.after));
        EXPECT_EQ(debt("Alunos"), reais(c.after));
        EXPECT_EQ(rows(QStringLiteral("SELECT VALOR FROM Pendencia")), c.pendingRows);
        EXPECT_EQ(qv::test::tableRows(db(), { QStringLiteral("Caixa") }), registers);
        // Five are sold and five come back, so each round has to end on the same 5; an error in
        // one round would carry over into the next.
        EXPECT_EQ(stock("0000000000124"), 5);
        ASSERT_EQ(vouchers.size(), 1);
        EXPECT_EQ(vouchers[0].pending, reais(c.voucherPending));
        EXPECT_EQ(vouchers[0].title, QStringLiteral("ESTORNO SHOP"));
        EXPECT_EQ(vouchers[0].reversedSale, QString::number(sold));
        // The ledger row is dated by the register that did the reversal, three days on, and not by
        // the sale.
        EXPECT_EQ(
            rows(QStringLiteral("SELECT OPERADOR, VALOR FROM LancamentoDiario WHERE OPERACAO = 'ESTORNO SHOP - RETAGUARDA' AND "
                                "DATA_PAGTO = '%1'")
                     .arg(kDay.addDays(3).toString(Qt::ISODate))),
            QStringList { QStringLiteral("RE|100") });
        EXPECT_EQ(rows(QStringLiteral("SELECT OPERADOR, RECEPCIONISTA, VALOR FROM Estorno")),
            QStringList { QStringLiteral("RE|RE|100") });
        // Each round expects exactly one row in these tables, and the first round leaves 30 in
        // Pendencia, so they are emptied before the next.
        db().exec(QStringLiteral("DELETE FROM Estorno"));
        db().exec(QStringLiteral("DELETE FROM LancamentoDiario"));
        db().exec(QStringLiteral("DELETE FROM Pendencia"));
    }
}

// Confirmed on a second back-office desk after the first: nothing is left of
// the sale, so only a number, a ledger row of 0,00 and an empty voucher.
TEST_F(ShopReversalTest, ASaleReversedTwiceIsCountedOnce)
{
    const int sold = sellBottles();
    laterRegister(1);
    ASSERT_EQ(backOffice(sold).end, ReversalEnd::Reversed);
    const QStringList once = everything();
    ASSERT_EQ(backOffice(sold).end, ReversalEnd::Reversed);
    const QStringList twice = everything();
    // The ledger and the number are left out, as a second run does change those. filter() keeps
    // the lines that contain the name anywhere.
    for (const char* t : { "Produtos", "Caixa", "Pendencia", "AlunosAtivos", "Estorno" })
        EXPECT_EQ(twice.filter(QString::fromLatin1(t)), once.filter(QString::fromLatin1(t))) << t;
    EXPECT_EQ(rows(QStringLiteral("SELECT VALOR FROM LancamentoDiario WHERE OPERACAO = 'ESTORNO SHOP - RETAGUARDA' ORDER BY ID")),
        (QStringList { QStringLiteral("100"), QStringLiteral("0") }));
    ASSERT_EQ(vouchers.size(), 2);
    EXPECT_TRUE(vouchers[1].items.isEmpty());
    EXPECT_EQ(vouchers[1].total, Money());
}

// Two desks confirm the reversal of one sale at once, both past their list:
// the sale is undone once (stock, debt, register, reversal record); the desk
// that finds it gone keeps only its ledger row of 0,00, as after another
// workstation's reversal.
TEST_F(ShopReversalTest, TwoDesksUndoTheSaleOnce)
{
    // The amounts are the expected changes of the register: the whole sale, its cash and its
    // pending part at the desk, and zeros for the back office, which moves no register.
    const struct {
        const char* what;
        ShopSaleReversal::Desk where;
        const char* ledger;
        double shop, cash, pending; // the register's moves
    } cases[] = {
        { "at the desk", ShopSaleReversal::Desk::SameDay, "ESTORNO SHOP", -50, -30, -20 },
        { "in the back office", ShopSaleReversal::Desk::BackOffice, "ESTORNO SHOP - RETAGUARDA", 0, 0, 0 },
    };
    // In the back-office round the desks are separate workstations drawing numbers of their own,
    // so the second one's table has to be there before both start.
    cashregister::ensureSequencialTable(db(), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int sold = sellCapsHalfPending();
        const bool backOffice = c.where == ShopSaleReversal::Desk::BackOffice;
        if (backOffice)
            laterRegister(3);
        const cashregister::CashRow reg = *cashregister::currentRegister(db(), 1);
        const QStringList columns { QStringLiteral("SHOP"), QStringLiteral("DINHEIRO"), QStringLiteral("PENDENCIA"),
            QStringLiteral("ESTORNO") };
        // The back-office round has two registers, so the columns are read by the row's ID.
        const QString where = QStringLiteral("WHERE ID = %1").arg(reg.id);
        QList<Money> before;
        for (const QString& column : columns)
            before << caixa(column.toLatin1().constData(), where.toLatin1().constData());
        const QStringList registers = qv::test::tableRows(db(), { QStringLiteral("Caixa") });

        // Works in two stages: the outer function gives each desk its own connection, checks that
        // the sale is still listed and builds the reversal, and the function it returns does the
        // reversing. Both desks can thus have the sale in hand before either undoes it, which is
        // the race under test.
        const auto out = qv::test::reverseOnTwoDesks(link(), [&](int n, db::Connection& cn) {
            // The back office's desks are workstations of their own.
            if (backOffice)
                globals().NUMERO_PDR = n;
            const QList<ListedShopSale> listed = backOffice ? earlierShopSales(cn, reg.dataAbertura, false)
                                                            : sameDayShopSales(cn, reg.dataAbertura, reg.operador);
            EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const ListedShopSale& l) { return l.key.number == sold; }));
            // Shared ownership keeps the reversal alive inside the function returned, after this
            // one has ended, and leaves that function copyable.
            auto r = std::make_shared<ShopSaleReversal>(
                cn, c.where, ShopSaleKey { 1, sold, kDay }, reg.operador, reg.dataAbertura, ReversalDesk {});
            r->print = [](const printing::ShopSale&) { return true; };
            return [r] { return test::told(r->reverse()); };
        });
        EXPECT_EQ(out[0].end, ReversalEnd::Reversed);
        EXPECT_EQ(out[1].end, ReversalEnd::Reversed);
        EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();

        EXPECT_EQ(rows(QStringLiteral("SELECT VALOR FROM Estorno WHERE SequencialEstornado = %1").arg(sold)),
            QStringList { QStringLiteral("50") });
        // Either desk may win, so the rows are sorted by amount and not by the order written: the
        // 0 of the desk that came late always sorts first.
        EXPECT_EQ(rows(QStringLiteral("SELECT VALOR FROM LancamentoDiario WHERE OPERACAO = '%1' ORDER BY VALOR")
                           .arg(QLatin1String(c.ledger))),
            (QStringList { QStringLiteral("0"), QStringLiteral("50") }));
        EXPECT_EQ(stock("0000000000125"), 8);
        EXPECT_EQ(debt("AlunosAtivos"), Money());
        EXPECT_EQ(debt("Alunos"), Money());
        EXPECT_EQ(count(QStringLiteral("Vendas")), 0);
        if (backOffice) {
            EXPECT_EQ(qv::test::tableRows(db(), { QStringLiteral("Caixa") }), registers);
        } else {
            // Same order as the columns above; the last amount is ESTORNO, which rises by the
            // 50,00 that leaves SHOP.
            const double moved[] = { c.shop, c.cash, c.pending, 50 };
            for (int i = 0; i < columns.size(); ++i)
                EXPECT_EQ(caixa(columns[i].toLatin1().constData(), where.toLatin1().constData()) - before[i], reais(moved[i]))
                    << columns[i].toStdString();
        }
    }
}

// Payments that sum below zero leave the member a debt of the difference.
TEST_F(ShopReversalTest, PaymentsBelowZeroBecomeANewDebt)
{
    // The payments sum to 5 − 20 = −15, and undoing them charges the member 15,00. The sale's own
    // price of 10,00 does not enter into it.
    saleRow(8, kDay.addDays(-2), 1, "0000000000123", 1, 10, 0);
    paymentRow(8, kDay.addDays(-2), 1, "D", 5);
    paymentRow(8, kDay.addDays(-2), 1, "D", -20);
    const QDate registerDay = kDay.addDays(3);
    laterRegister(3);
    ASSERT_EQ(backOffice(8, kDay.addDays(-2)).end, ReversalEnd::Reversed);
    EXPECT_EQ(debt("AlunosAtivos"), reais(15));
    EXPECT_EQ(debt("Alunos"), reais(15));
    EXPECT_EQ(rows(QStringLiteral("SELECT VALOR, OPERADOR, RECEPCIONISTA, MATRICULA FROM Pendencia")),
        QStringList { QStringLiteral("15|RE|RE|%1").arg(kMember) });
    // Both original payments are gone. The single row left is the new debt's, of kind P and under
    // the later register's operator 02, while the debt row itself is booked under RE.
    EXPECT_EQ(rows(QStringLiteral("SELECT TIPO_RECEBIMENTO, VALOR, OPERACAO, OPERADOR FROM Formarecebe")),
        QStringList { QStringLiteral("P|15|RECEBIMENTOS|02") });
    // The reversal record keeps the sign of the sum, whereas the debt is stored as a positive
    // amount.
    EXPECT_EQ(money(QStringLiteral("SELECT VALOR FROM Estorno")), reais(-15));
    EXPECT_EQ(value(QStringLiteral("SELECT DATA_PENDENCIA FROM AlunosAtivos")).toDate(), registerDay);
}

// Needs two sales to reach all the writes: one whose debt is partly paid, where the debt row is
// updated, and one paid below zero, where a debt and a payment are inserted.
TEST_F(ShopReversalTest, AFailureAtEachStepOfABackOfficeReversalKeepsNothing)
{
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    const int sold = sellBottles();
    // The sale left 40,00 pending. With only 10 still owed, its debt row is lowered to 30 and not
    // deleted, so the fault listed for Pendencia is an UPDATE.
    for (const char* t : { "AlunosAtivos", "Alunos" })
        db().exec(QStringLiteral("UPDATE %1 SET PENDENCIA = 10").arg(QLatin1String(t)));
    saleRow(8, kDay.addDays(-2), 1, "0000000000123", 1, 10, 0);
    paymentRow(8, kDay.addDays(-2), 1, "D", -20);
    laterRegister(3);
    // The braces make this a std::initializer_list, so each entry has to spell out its type.
    // Unlike the same-day list it has no Caixa, which a back-office reversal does not write.
    const auto faults = {
        qv::test::WriteFault { "Sequencial1", "UPDATE", "Sequencial1" },
        qv::test::WriteFault { "Produtos", "UPDATE", "Produtos" },
        qv::test::WriteFault { "Vendas", "DELETE", "Vendas" },
        qv::test::WriteFault { "Formarecebe", "DELETE", "Formarecebe" },
        qv::test::WriteFault { "AlunosAtivos", "UPDATE", "Alunos Ativos" },
        qv::test::WriteFault { "Alunos", "UPDATE", "Alunos" },
        qv::test::WriteFault { "Pendencia", "UPDATE", "Pendência" },
        qv::test::WriteFault { "Estorno", "INSERT", "Estorno" },
        qv::test::WriteFault { "LancamentoDiario", "INSERT", "LancamentoDiario" },
    };
    // The sale with a debt, then the one whose payments sum below zero.
    qv::test::expectEachFaultKeepsNothing(
        db(), faults, [this] { return everything(); },
        [&] { return backOffice(sold).end == ReversalEnd::Failed && vouchers.isEmpty(); });
    // Shorter than the first list, which already covers the number, the stock and the deletes. The
    // inserts into Pendencia and Formarecebe happen only for a sum below zero.
    qv::test::expectEachFaultKeepsNothing(
        db(),
        {
            { "Pendencia", "INSERT", "Pendência" },
            { "AlunosAtivos", "UPDATE", "Alunos Ativos" },
            { "Alunos", "UPDATE", "Alunos" },
            { "Formarecebe", "INSERT", "Formarecebe" },
            { "Estorno", "INSERT", "Estorno" },
        },
        [this] { return everything(); },
        [&] { return backOffice(8, kDay.addDays(-2)).end == ReversalEnd::Failed && vouchers.isEmpty(); });
    ASSERT_EQ(backOffice(sold).end, ReversalEnd::Reversed);
    ASSERT_EQ(backOffice(8, kDay.addDays(-2)).end, ReversalEnd::Reversed);
    EXPECT_EQ(count(QStringLiteral("Vendas")), 0);
}

// The voucher is printed after the posting is committed, so a failed print ends as NotPrinted and
// not as Failed, with the sale gone and its record kept. A caller must not take this outcome to
// mean that nothing was done.
TEST_F(ShopReversalTest, APrinterFailureKeepsTheReversal)
{
    const int sold = sellCapsHalfPending();
    printerWorks = false;
    const ReversalOutcome out = sameDay(sold);
    EXPECT_EQ(out.end, ReversalEnd::NotPrinted);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Impressora com problema !") });
    EXPECT_EQ(count(QStringLiteral("Vendas")), 0);
    EXPECT_EQ(count(QStringLiteral("Estorno")), 1);
}

} // namespace

} // namespace shopreversal_dbtest
