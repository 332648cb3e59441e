/*
 * Posts shop sales to the database and checks each table they touch: stock, sale lines, receipts,
 * register, member's debt and ledger. Most tests follow one path: build a ShopSale, split its
 * total over the means of payment in a ShopPayment, post both, then read the rows back. Others
 * stop earlier, at the refusals of the counter and the filter on product groups. The last ones
 * make writes fail, make the printer fail and let two connections sell the same product, to show
 * that a sale is kept whole or not at all.
 */
#include "shopfixture.h"

#include "cashregister/cashmovement.h"
#include "support/told.h"
#include "support/twodesks.h"

#include <algorithm>

// Its own namespace: the folder's test files are compiled together.
namespace shopposting_dbtest {

using namespace qv::test::shopdesk;

namespace {

class ShopPosting : public qv::test::ShopTest {
protected:
    // The text starts with the table name, optionally followed by a WHERE clause.
    int count(const QString& where) { return value(QStringLiteral("SELECT COUNT(*) FROM ") + where).toInt(); }
};

TEST_F(ShopPosting, ACashSaleWithADiscountWritesItsLinesStockRegisterAndLedger)
{
    ShopSale s = sale({ { "123", 3 } });
    Money discount;
    // true reads the text as a percentage: 10% of 3 x 10,00 is 3,00, which leaves a subtotal of
    // 27,00. discountRefusal only works out the amount; giveDiscount applies it to the sale.
    ASSERT_EQ(s.discountRefusal(QStringLiteral("10"), true, discount), std::nullopt);
    EXPECT_EQ(discount, reais(3));
    s.giveDiscount(discount);
    EXPECT_EQ(s.SUBTOTAL_SHOP, reais(27));
    EXPECT_EQ(s.list.last(), QStringLiteral("DESCONTO  = 3,00"));

    ShopPayment pay;
    pay.start(s.SUBTOTAL_SHOP, kFriday, reais(1000));
    ASSERT_EQ(pay.takeReceived(QStringLiteral("50")), std::nullopt);
    // 50,00 received less 27,00 due gives 23,00 back. What is confirmed and posted below is the
    // 27,00, not the note handed over.
    EXPECT_EQ(pay.change(), reais(23));
    ASSERT_EQ(pay.tick(Means::Cash), std::nullopt);
    ASSERT_EQ(pay.confirm(QStringLiteral("27")), std::nullopt);
    ASSERT_TRUE(pay.complete());
    ASSERT_EQ(post(s, pay), db::PostingResult::Committed);

    EXPECT_EQ(globals().NUMERO_CUPOM_ATUAL, QStringLiteral("000002"));
    // Stock goes from 10 to 7, and VENDAS from 0 to 3.
    EXPECT_EQ(stock("0000000000123"), 7);
    EXPECT_EQ(stock("0000000000123", "VENDAS"), 3);
    db::Query v(db(), QStringLiteral("SELECT * FROM Vendas"));
    ASSERT_TRUE(v.first());
    // The number 2 ties the sale together: the coupon, the sale line, the receipt row and the
    // ledger row carry it.
    EXPECT_EQ(v.integer(QStringLiteral("NUMEROSEQUENCIAL")), 2);
    EXPECT_EQ(v.integer(QStringLiteral("ITEM")), 1);
    EXPECT_EQ(v.date(QStringLiteral("DATA_VENDA")), kFriday);
    EXPECT_EQ(v.real(QStringLiteral("QUANTIDADE")), 3);
    // The unit price stays whole and the discount has its own column, so the line's value is 3 x
    // 10 - 3 = 27.
    EXPECT_EQ(v.real(QStringLiteral("VALOR_UNITARIO")), 10);
    EXPECT_EQ(v.real(QStringLiteral("DESCONTO")), 3);
    EXPECT_EQ(v.text(QStringLiteral("OPERADOR")), QStringLiteral("01"));
    EXPECT_EQ(v.integer(QStringLiteral("PDR")), 1);
    // One row per line of the sale, not one per unit sold.
    EXPECT_FALSE(v.next());
    EXPECT_EQ(count(QStringLiteral(
                  "Formarecebe WHERE OPERACAO = 'SHOP' AND TIPO_RECEBIMENTO = 'D' AND VALOR = 27 AND NumeroSequencial = 2")),
        1);
    EXPECT_EQ(count(QStringLiteral("RecebimentoDiario WHERE TipoRecebimento = 'DINHEIRO' AND Valor = 27")), 1);
    EXPECT_EQ(count(QStringLiteral("LancamentoDiario WHERE OPERACAO = 'SHOP' AND VALOR = 27 AND NumeroSequencial = 2")), 1);
    const cashregister::CashRow reg = *cashregister::currentRegister(db(), 1);
    // The same 27,00 is counted under the shop and under cash, so each view of the register adds
    // up on its own.
    EXPECT_EQ(reg.shop, reais(27));
    EXPECT_EQ(reg.dinheiro, reais(27));
    EXPECT_EQ(reg.dinheiroOp, reais(27));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].title, QStringLiteral("SHOP"));
    EXPECT_EQ(printed[0].sequence, QStringLiteral("000002"));
    EXPECT_EQ(printed[0].total, reais(27));
    EXPECT_EQ(printed[0].cash, reais(27));
    EXPECT_EQ(printed[0].items.size(), 1);
    EXPECT_EQ(printed[0].items[0].discount, reais(3));
    EXPECT_EQ(printed[0].operatorText, QStringLiteral("01 - ANA"));
    EXPECT_TRUE(printed[0].member.isEmpty());
}

TEST_F(ShopPosting, TheStockChecksOfTheCounter)
{
    // The change comes before the product is read, because p is a copy and keeps the stock it was
    // read with.
    db().exec(QStringLiteral("UPDATE Produtos SET SALDO = 5 WHERE CODIGO = '0000000000123'"));
    const Product p = product("123");
    EXPECT_EQ(productCode(QStringLiteral("123")), QStringLiteral("0000000000123"));
    ShopSale s;
    s.clear();
    ASSERT_EQ(s.quantityRefusal(p, QStringLiteral("3"), true), std::nullopt);
    s.addLine(p, 3);
    // The check adds what the sale already holds: 3 + 3 = 6 is over the stock of 5, while 3 + 2 =
    // 5 just fits.
    const std::optional<ShopRefusal> over = s.quantityRefusal(p, QStringLiteral("3"), true);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->detail, QStringLiteral("Quantidade superior ao Saldo"));
    EXPECT_EQ(s.quantityRefusal(p, QStringLiteral("2"), true), std::nullopt);
    // Without the check any quantity goes.
    EXPECT_EQ(s.quantityRefusal(p, QStringLiteral("30"), false), std::nullopt);
    // An empty or zero quantity is refused even with the stock check switched off.
    for (const char* zero : { "", "0" })
        EXPECT_EQ(s.quantityRefusal(p, QString::fromLatin1(zero), false)->detail, QStringLiteral("Quantidade não pode ZERO (0)"));

    Product empty = p;
    empty.saldo = 0;
    EXPECT_EQ(ShopSale::codeRefusal(empty, true)->detail, QStringLiteral("Venda não permitida estoque Zerado !!!"));
    EXPECT_EQ(ShopSale::codeRefusal(empty, false), std::nullopt);

    // A discount must stay below the last line's value.
    Money d;
    // The line is worth 3 x 10 = 30, so 100% and 30,00 both reach its value and are refused, while
    // 29,99 stays below it. The second argument tells a percentage from an amount.
    EXPECT_EQ(s.discountRefusal(QStringLiteral("100"), true, d)->detail,
        QStringLiteral("Desconto igual ou superior ao valor do item vendido"));
    EXPECT_EQ(s.discountRefusal(QStringLiteral("30"), false, d)->detail,
        QStringLiteral("Desconto igual ou superior ao valor do item vendido"));
    EXPECT_EQ(s.discountRefusal(QStringLiteral("29,99"), false, d), std::nullopt);
    ShopSale none;
    // Without a line there is nothing to take a discount from, and that has its own message.
    none.clear();
    EXPECT_EQ(none.discountRefusal(QStringLiteral("1"), true, d)->detail, QStringLiteral("Nenhum produto vendido"));
}

TEST_F(ShopPosting, TheGroupFilterHidesTheGroupsOfTheSettingInUse)
{
    settingsdata::ParameterRow sacvar(db(), settingsdata::ParameterTable::Sacvar);
    sacvar.open();
    // With no filter set no group is hidden, and the filter built from the empty list still finds
    // the product.
    EXPECT_TRUE(hiddenGroups(sacvar).isEmpty());
    EXPECT_TRUE(findProduct(db(), QStringLiteral("0000000000124"), groupFilter(hiddenGroups(sacvar))));
    // The two settings hide different groups, so the lookups below show which of them was used: 02
    // hidden and 01 visible means the local one.
    setSetting(settingsdata::ParameterTable::Sacvar, "FILTRO1", QStringLiteral("01"));
    setSetting(settingsdata::ParameterTable::Sacvar, "FILTROLOCAL1", QStringLiteral("02"));
    // The row is opened again to pick up the values just written.
    sacvar.open();
    const GroupFilter f = groupFilter(hiddenGroups(sacvar));
    // The workstation's own filter wins; the installation's is ignored.
    EXPECT_FALSE(findProduct(db(), QStringLiteral("0000000000124"), f));
    EXPECT_TRUE(findProduct(db(), QStringLiteral("0000000000123"), f));
    // An empty value of the four in use hides the products without a group.
    addProduct("0000000000200", "SEM GRUPO", "", 1, 1);
    EXPECT_FALSE(findProduct(db(), QStringLiteral("0000000000200"), f));
}

TEST_F(ShopPosting, ACardPartInInstalmentsFollowsTheOperatorsTermAndFee)
{
    // Stock for both sales below.
    db().exec(QStringLiteral("UPDATE Produtos SET SALDO = 20 WHERE CODIGO = '0000000000123'"));
    const ShopSale s = sale({ { "123", 10 } });
    ShopPayment pay;
    pay.start(s.SUBTOTAL_SHOP, kFriday, reais(1000));
    ASSERT_EQ(pay.takeReceived(QStringLiteral("100")), std::nullopt);
    ASSERT_EQ(pay.tick(Means::Card), std::nullopt);
    // Two refusals come before the accepted entry: no card number, then 25 instalments where 24 is
    // the most. Neither leaves a part behind, since the full 100 is still accepted afterwards.
    ASSERT_EQ(
        pay.confirmCard({ QStringLiteral("07 - VISA - Crédito"), QString(), QStringLiteral("100"), QStringLiteral("3") })->detail,
        QStringLiteral("Nº do Cartão!"));
    ASSERT_EQ(pay.confirmCard({ QStringLiteral("07 - VISA - Crédito"), QStringLiteral("4111"), QStringLiteral("100"),
                                  QStringLiteral("25") })
                  ->text,
        QStringLiteral("Nº de Parcelas INCORRETA (entre 1 a 24)!"));
    ASSERT_EQ(pay.confirmCard(
                  { QStringLiteral("07 - VISA - Crédito"), QStringLiteral("4111"), QStringLiteral("100"), QStringLiteral("3") }),
        std::nullopt);
    ASSERT_EQ(post(s, pay), db::PostingResult::Committed);

    db::Query q(db(), QStringLiteral("SELECT * FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'A' ORDER BY DATA_VENCIMENTO"));
    q.exec();
    // The dates fit steps of 30 days, each from the due date before it: 1 March leads to Sunday 31
    // March, moved to Monday 1 April, then to 1 May and 31 May. Counting each step from the sale's
    // day would give 30 April for the second.
    const QDate dues[] = { QDate(2024, 4, 1), QDate(2024, 5, 1), QDate(2024, 5, 31) };
    // These dates start on the day of the sale and lie one calendar month apart.
    const QDate rps[] = { QDate(2024, 3, 1), QDate(2024, 4, 1), QDate(2024, 5, 1) };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(q.next());
        // The three net parts make 97,50, so 2,50 of the 100,00 goes to the operator's fee.
        EXPECT_EQ(q.money(QStringLiteral("VALOR")), reais(32.5));
        // Raw values count ten-thousandths: 333333 is 33,3333, a third of 100 kept to four
        // decimals and before the fee.
        EXPECT_EQ(q.money(QStringLiteral("VALOR_CARTAO")), Money::fromRaw(333333));
        EXPECT_EQ(q.money(QStringLiteral("VALOR_RPS")), Money::fromRaw(333333));
        EXPECT_EQ(q.date(QStringLiteral("DATA_VENCIMENTO")), dues[i]);
        EXPECT_EQ(q.date(QStringLiteral("DATA_RPS")), rps[i]);
        EXPECT_EQ(q.text(QStringLiteral("OPERACAO")), QStringLiteral("SHOP"));
        EXPECT_EQ(q.text(QStringLiteral("CARTAO")), QStringLiteral("07"));
        EXPECT_EQ(q.text(QStringLiteral("NCHEQUE")), QStringLiteral("4111"));
        EXPECT_TRUE(q.value(QStringLiteral("BaixaCartao")).toBool());
    }
    EXPECT_FALSE(q.next());
    // The day's receipts hold one row with the full 100, however many instalments Formarecebe has.
    EXPECT_EQ(count(QStringLiteral("RecebimentoDiario WHERE TipoRecebimento = 'CARTAO C' AND Valor = 100")), 1);
    const cashregister::CashRow reg = *cashregister::currentRegister(db(), 1);
    EXPECT_EQ(reg.cartao, reais(100));
    EXPECT_EQ(reg.cartaoOp, reais(100));

    // A term of one day from a Friday falls on the Monday.
    db().exec(QStringLiteral("UPDATE Cartao SET DIAS_PRAZO = 1, CREDITO_DEBITO = 'D'"));
    // Removes the first sale's instalments, so that MIN sees only the due dates of the second.
    db().exec(QStringLiteral("DELETE FROM Formarecebe"));
    ASSERT_EQ(post(s, pay), db::PostingResult::Committed);
    EXPECT_EQ(value(QStringLiteral("SELECT MIN(DATA_VENCIMENTO) FROM Formarecebe")).toDate(), QDate(2024, 3, 4));
    EXPECT_EQ(count(QStringLiteral("RecebimentoDiario WHERE TipoRecebimento = 'CARTAO D'")), 1);
}

TEST_F(ShopPosting, CashAndAPendingDebtOfAMemberWithCommissionOnEachLine)
{
    setSetting(settingsdata::ParameterTable::Sacvar2, "COMISSAO_PERC_VALOR", QStringLiteral("Sim"));
    setSetting(settingsdata::ParameterTable::Sacvar2, "COMISSAO_SHOP", 5.0);
    // Stock for both sales below.
    db().exec(QStringLiteral("UPDATE Produtos SET SALDO = 40 WHERE CODIGO = '0000000000123'"));
    // 1 x 10 + 2 x 20 + 15 x 10 = 200. Each posting takes 16 of product 123, so two need 32 of the
    // 40; product 124 gives 4 of its 5.
    ShopSale s = sale({ { "123", 1 }, { "124", 2 }, { "123", 15 } });
    EXPECT_EQ(s.SUBTOTAL_SHOP, reais(200));
    s.MATRICULA_SHOP = kMember;
    s.memberName = QStringLiteral("MARIA JOSÉ");
    ShopPayment pay;
    // The third argument caps the pending part at 170: one cent more is refused below, and exactly
    // 170 is taken.
    pay.start(s.SUBTOTAL_SHOP, kFriday, reais(170));
    ASSERT_EQ(pay.takeReceived(QStringLiteral("200")), std::nullopt);
    ASSERT_EQ(pay.tick(Means::Pending), std::nullopt);
    EXPECT_EQ(pay.confirmPending(QStringLiteral("CAMISETAS"), QStringLiteral("170,01"))->detail,
        QStringLiteral("Valor Pendência maior que o Limite!"));
    ASSERT_EQ(pay.confirmPending(QStringLiteral("CAMISETAS"), QStringLiteral("170")), std::nullopt);
    ASSERT_EQ(pay.tick(Means::Cash), std::nullopt);
    ASSERT_EQ(pay.confirm(QStringLiteral("30")), std::nullopt);
    ASSERT_TRUE(pay.complete());
    ASSERT_EQ(post(s, pay), db::PostingResult::Committed);

    EXPECT_EQ(count(QStringLiteral("Formarecebe WHERE TIPO_RECEBIMENTO = 'D' AND VALOR = 30")), 1);
    EXPECT_EQ(count(QStringLiteral("Formarecebe WHERE TIPO_RECEBIMENTO = 'P' AND VALOR = 170")), 1);
    // One row for each means used, cash and pending.
    EXPECT_EQ(count(QStringLiteral("RecebimentoDiario")), 2);
    EXPECT_EQ(count(QStringLiteral("RecebimentoDiario WHERE TipoRecebimento = 'PENDENCIA' AND MATRICULA = '0000000015'")), 1);
    for (const char* table : { "AlunosAtivos", "Alunos" }) {
        db::Query m(db(), QStringLiteral("SELECT PENDENCIA, DATA_PENDENCIA FROM %1").arg(QString::fromLatin1(table)));
        ASSERT_TRUE(m.first());
        EXPECT_EQ(m.money(QStringLiteral("PENDENCIA")), reais(170)) << table;
        // The member had no debt, so the sale's day becomes its date.
        EXPECT_EQ(m.date(QStringLiteral("DATA_PENDENCIA")), kFriday) << table;
    }
    {
        db::Query pend(db(), QStringLiteral("SELECT * FROM Pendencia"));
        ASSERT_TRUE(pend.first());
        EXPECT_EQ(pend.money(QStringLiteral("VALOR")), reais(170));
        EXPECT_EQ(pend.text(QStringLiteral("DESCRICAO")), QStringLiteral("CAMISETAS"));
        EXPECT_EQ(pend.date(QStringLiteral("DATA")), kFriday);
        EXPECT_EQ(pend.integer(QStringLiteral("NumeroSequencial")), 2);
    }
    const cashregister::CashRow reg = *cashregister::currentRegister(db(), 1);
    EXPECT_EQ(reg.shop, reais(200));
    EXPECT_EQ(reg.dinheiro, reais(30));
    EXPECT_EQ(reg.dinheiroOp, reais(30));
    EXPECT_EQ(reg.pendencia, reais(170));
    EXPECT_EQ(reg.pendenciaOp, reais(170));
    // Each of the three lines carries 10, which is 5% of the whole sale of 200 and not of the
    // line's own value.
    EXPECT_EQ(count(QStringLiteral("Vendas WHERE COMISSAO_SHOP = 10 AND MATRICULA = '0000000015'")), 3);
    // The receipt prints the name without its accent. value(0) gives an empty receipt when none
    // was printed, so a failure shows here without a crash.
    EXPECT_EQ(printed.value(0).member, QStringLiteral("0000000015-MARIA JOSE"));
    EXPECT_EQ(printed.value(0).pending, reais(170));

    // A second debt adds to the first and keeps its date.
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET DATA_PENDENCIA = '2024-01-01'"));
    ASSERT_EQ(post(s, pay), db::PostingResult::Committed);
    // 170 + 170 = 340. The older date is written beforehand because both sales fall on the same
    // day and could not show otherwise that the date is kept.
    EXPECT_EQ(Money::fromVariant(value(QStringLiteral("SELECT PENDENCIA FROM AlunosAtivos"))), reais(340));
    EXPECT_EQ(value(QStringLiteral("SELECT DATA_PENDENCIA FROM AlunosAtivos")).toDate(), QDate(2024, 1, 1));

    // With the commission as an amount each row carries it unchanged.
    setSetting(settingsdata::ParameterTable::Sacvar2, "COMISSAO_PERC_VALOR", QStringLiteral("Não"));
    // false takes 5 as the amount itself. true takes it as a percentage: 5% of 33,33 is 1,6665,
    // kept to four decimals.
    EXPECT_EQ(Comissao(false, reais(200), 5), reais(5));
    EXPECT_EQ(Comissao(true, reais(33.33), 5), Money::fromRaw(16665));
}

TEST_F(ShopPosting, ChequesAreWrittenOneSecondApartWithTheirDueDates)
{
    const ShopSale s = sale({ { "123", 6 } });
    ShopPayment pay;
    // A pending limit of 0 does not stand in the way of cheques.
    pay.start(s.SUBTOTAL_SHOP, kFriday, reais(0));
    ASSERT_EQ(pay.takeReceived(QStringLiteral("60")), std::nullopt);
    ASSERT_EQ(pay.tick(Means::Cheque), std::nullopt);
    // 29 February is the day before the register's, so it is refused; a cheque due on the
    // register's own day is accepted below.
    EXPECT_EQ(pay.confirmCheque({ QStringLiteral("29/02/2024"), QStringLiteral("341"), QStringLiteral("1"), QStringLiteral("9"),
                                    QStringLiteral("10") })
                  ->detail,
        QStringLiteral("Data de Vencimento inferior a Data do Caixa"));
    // 10 + 20 + 30 = 60 completes the payment, so three cheques share one tick of the means.
    for (const char* v : { "10", "20", "30" })
        ASSERT_EQ(pay.confirmCheque({ QStringLiteral("01/03/2024"), QStringLiteral("341"), QStringLiteral("1"),
                      QStringLiteral("9"), QString::fromLatin1(v) }),
            std::nullopt);
    ASSERT_TRUE(pay.complete());
    ASSERT_EQ(post(s, pay), db::PostingResult::Committed);
    db::Query q(
        db(), QStringLiteral("SELECT HORA, VALOR, DATA_VENCIMENTO FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'C' ORDER BY HORA"));
    q.exec();
    // The seconds keep the cheques in the order they were entered, so sorting by HORA gives 10,
    // 20, 30. In the day's receipts they are one row of 60.
    const char* hours[] = { "10:00:01", "10:00:02", "10:00:03" };
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text(QStringLiteral("HORA")), QString::fromLatin1(hours[i]));
        EXPECT_EQ(q.money(QStringLiteral("VALOR")), reais(10 * (i + 1)));
    }
    EXPECT_EQ(count(QStringLiteral("RecebimentoDiario WHERE TipoRecebimento = 'CHEQUE' AND Valor = 60")), 1);
}

TEST_F(ShopPosting, AFailedWriteAtAnyStepLeavesTheDatabaseAsItWas)
{
    ShopSale s = sale({ { "123", 1 }, { "124", 1 } });
    s.MATRICULA_SHOP = kMember;
    ShopPayment pay;
    pay.start(s.SUBTOTAL_SHOP, kFriday, reais(1000));
    ASSERT_EQ(pay.takeReceived(QStringLiteral("30")), std::nullopt);
    // The sale of 10 + 20 = 30 is split over all four means, cash 5, pending 5, card 10 and cheque
    // 10 below, so that one posting reaches each write in the table of cases. The member is needed
    // for the pending part.
    for (auto [m, v] : { std::pair { Means::Cash, "5" }, std::pair { Means::Pending, "5" }, std::pair { Means::Card, "10" } }) {
        ASSERT_EQ(pay.tick(m), std::nullopt);
        if (m == Means::Pending)
            ASSERT_EQ(pay.confirmPending(QStringLiteral("X"), QString::fromLatin1(v)), std::nullopt);
        else if (m == Means::Card)
            ASSERT_EQ(pay.confirmCard({ QStringLiteral("07"), QStringLiteral("1"), QString::fromLatin1(v), QStringLiteral("2") }),
                std::nullopt);
        else
            ASSERT_EQ(pay.confirm(QString::fromLatin1(v)), std::nullopt);
    }
    ASSERT_EQ(pay.tick(Means::Cheque), std::nullopt);
    ASSERT_EQ(pay.confirmCheque({ QStringLiteral("01/03/2024"), QStringLiteral("341"), QStringLiteral("1"), QStringLiteral("9"),
                  QStringLiteral("10") }),
        std::nullopt);
    ASSERT_TRUE(pay.complete());
    // Each case names the write to refuse, the detail expected in the message and, in when, a
    // condition on the row. The detail is not always the table's name: AlunosAtivos reports
    // Alunos. Conditions such as NEW.ITEM = 2 let the first line through, so the failure comes
    // with part of the sale already written.
    const struct {
        const char* table;
        const char* event;
        const char* detail;
        const char* when;
        bool onServer = false; // the postings' keys: SQLite's commit always answers, and it writes none
    } cases[] = {
        { "Sequencial1", "UPDATE", "Sequencial1", "" },
        { "Alunos", "UPDATE", "Alunos", "" },
        { "AlunosAtivos", "UPDATE", "Alunos", "" },
        { "Pendencia", "INSERT", "Pendencia", "" },
        { "Caixa", "UPDATE", "Caixa", "" },
        { "Formarecebe", "INSERT", "Formarecebe", "NEW.TIPO_RECEBIMENTO = 'D'" },
        { "Formarecebe", "INSERT", "Formarecebe", "NEW.TIPO_RECEBIMENTO = 'C'" },
        { "Formarecebe", "INSERT", "Formarecebe", "NEW.TIPO_RECEBIMENTO = 'A'" },
        { "Formarecebe", "INSERT", "Formarecebe", "NEW.TIPO_RECEBIMENTO = 'P'" },
        { "RecebimentoDiario", "INSERT", "RecebimentoDiario", "NEW.TipoRecebimento = 'DINHEIRO'" },
        { "RecebimentoDiario", "INSERT", "RecebimentoDiario", "NEW.TipoRecebimento = 'CHEQUE'" },
        { "RecebimentoDiario", "INSERT", "RecebimentoDiario", "NEW.TipoRecebimento = 'CARTAO C'" },
        { "RecebimentoDiario", "INSERT", "RecebimentoDiario", "NEW.TipoRecebimento = 'PENDENCIA'" },
        { "Produtos", "UPDATE", "Produtos", "NEW.CODIGO = '0000000000124'" },
        { "Vendas", "INSERT", "Vendas", "NEW.ITEM = 2" },
        { "LancamentoDiario", "INSERT", "LancamentoDiario", "" },
        { "ChavesPostagem", "INSERT", "Banco de Dados", "", true },
        // The key of the desk's last posting (the register's opening), which each posting deletes.
        { "ChavesPostagem", "DELETE", "Banco de Dados", "", true },
    };
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    for (const auto& c : cases) {
        if (c.onServer && engine() != db::Engine::PostgreSQL)
            continue;
        SCOPED_TRACE(std::string(c.table) + " " + c.event + " " + c.when);
        // The posting keys are read along with the shop's tables, because a failed posting must
        // leave the old key in place too.
        const QStringList before = shopSnapshot() + qv::test::tableRows(db(), { QStringLiteral("ChavesPostagem") });
        // Messages and receipts pile up from case to case, so both are emptied to count only this
        // one.
        messages().clear();
        printed.clear();
        db::PostingResult result;
        {
            // The inner block ends the refusal before the tables are compared and before the next
            // case starts.
            RefusedWrites refused(db(), QString::fromLatin1(c.table), QString::fromLatin1(c.event), QString::fromLatin1(c.when));
            result = post(s, pay);
        }
        EXPECT_NE(result, db::PostingResult::Committed);
        // A depth of 0 shows that the failed posting closed its transaction; an open one would
        // take the next case into it.
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(shopSnapshot() + qv::test::tableRows(db(), { QStringLiteral("ChavesPostagem") }), before);
        EXPECT_TRUE(printed.isEmpty());
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Gravando na tabela !"));
        EXPECT_EQ(messages().shown()[0].detail, QString::fromLatin1(c.detail));
    }
    // Each case above failed at a step the whole posting reaches.
    ASSERT_EQ(post(s, pay), db::PostingResult::Committed);
    // Two rows are the two lines of this one sale, so none of the failed attempts left any.
    EXPECT_EQ(count(QStringLiteral("Vendas")), 2);
}

TEST_F(ShopPosting, APrintFailureKeepsTheSale)
{
    const ShopSale s = sale({ { "123", 1 } });
    ShopPayment pay;
    payCash(pay, s.SUBTOTAL_SHOP);
    // texts() is compared as a whole list below, so earlier messages must go first.
    messages().clear();
    // false makes the print callback report a failure. Printing runs after the commit, so the
    // result is still Committed and the stock falls from 10 to 9.
    ASSERT_EQ(post(s, pay, false), db::PostingResult::Committed);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Impressora com problema !") });
    EXPECT_EQ(count(QStringLiteral("Vendas")), 1);
    EXPECT_EQ(stock("0000000000123"), 9);
}

TEST_F(ShopPosting, TwoDesksSellingOneProductBothTakeTheirPart)
{
    // The second desk read the product when its window opened; the first sells meanwhile.
    auto second = openConnection();
    const Product readBefore = *findProduct(*second, QStringLiteral("0000000000123"), {});
    EXPECT_EQ(readBefore.saldo, 10);
    const ShopSale three = sale({ { "123", 3 } });
    ShopPayment pay3;
    payCash(pay3, three.SUBTOTAL_SHOP);
    ASSERT_EQ(post(three, pay3), db::PostingResult::Committed);

    ShopSale two;
    two.clear();
    // The line is built on the old copy, which still says 10 although 7 are left by now.
    two.addLine(readBefore, 2);
    ShopPayment pay2;
    payCash(pay2, two.SUBTOTAL_SHOP);
    // Posted by hand, because post() works on the fixture's own connection.
    SalePosting posting(*second, two, pay2);
    posting.print = [](const printing::ShopSale&) { return true; };
    ASSERT_EQ(test::told(posting.post()), db::PostingResult::Committed);
    // 10 - 3 - 2 = 5 holds only if the posting subtracts from the stock in the table. Writing back
    // 10 - 2 = 8 from the copy would lose the first desk's sale.
    EXPECT_EQ(stock("0000000000123"), 5);
    EXPECT_EQ(stock("0000000000123", "VENDAS"), 5);
}

// Two desks sell the last unit, each with its line typed on the stock it
// read before either posts. Without sales beyond the stock one sale is kept
// and the other refused whole; with them both are kept.
TEST_F(ShopPosting, TheLastUnitSoldOnTwoDesksAtOnce)
{
    const struct {
        const char* setting;
        int committed;
        // One unit is in stock: one sale kept leaves 0, two leave -1.
        double saldo;
    } cases[] = { { "Não", 1, 0 }, { "Sim", 2, -1 } };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.setting);
        setSetting(settingsdata::ParameterTable::Sacvar2, "VENDA_SALDO_ZERADO", QString::fromUtf8(k.setting));
        db().exec(QStringLiteral("UPDATE Produtos SET SALDO = 1, VENDAS = 0 WHERE CODIGO = '0000000000123'"));
        // The cases share one database, so rows and the register are compared with their state
        // before the case. Stock and VENDAS are reset above and need no such base.
        const int salesBefore = count(QStringLiteral("Vendas"));
        const int formsBefore = count(QStringLiteral("Formarecebe WHERE OPERACAO = 'SHOP'"));
        const Money shopBefore = cashregister::currentRegister(db(), 1)->shop;
        messages().clear();
        db::PostingResult result[2];
        bool stockShort[2] = { false, false };
        qv::test::twoDesks(link(), [&](int desk, db::Connection& c, const std::function<void()>& meet) {
            const Product p = *findProduct(c, QStringLiteral("0000000000123"), {});
            ShopSale s;
            s.clear();
            // Both desks pass this check, as each has read a stock of 1. The refusal in the first
            // case can therefore only come from the posting.
            EXPECT_EQ(s.quantityRefusal(p, QStringLiteral("1"), true), std::nullopt);
            s.addLine(p, 1);
            ShopPayment pay;
            payCash(pay, s.SUBTOTAL_SHOP);
            // Neither desk posts before both have read the product and finished the payment;
            // otherwise the second could read a stock of 0 and fail at the counter.
            meet();
            SalePosting posting(c, s, pay);
            posting.print = [](const printing::ShopSale&) { return true; };
            // Desks count from 1, and each writes only its own place in the two arrays.
            result[desk - 1] = test::told(posting.post());
            stockShort[desk - 1] = posting.stockShort();
        });
        EXPECT_EQ(std::count(std::begin(result), std::end(result), db::PostingResult::Committed), k.committed);
        EXPECT_EQ(stock("0000000000123"), k.saldo);
        EXPECT_EQ(stock("0000000000123", "VENDAS"), k.committed);
        EXPECT_EQ(count(QStringLiteral("Vendas")) - salesBefore, k.committed);
        EXPECT_EQ(count(QStringLiteral("Formarecebe WHERE OPERACAO = 'SHOP'")) - formsBefore, k.committed);
        // The register grows by 10,00 for each sale kept, so a refused sale adds nothing to it.
        EXPECT_EQ(cashregister::currentRegister(db(), 1)->shop - shopBefore, reais(10) * k.committed);
        if (k.committed == 1) {
            // The loser ends as Refused with stockShort set, which sets a lack of stock apart from
            // a failed write. One message in all shows that the winning desk reported nothing.
            EXPECT_EQ(std::count(std::begin(result), std::end(result), db::PostingResult::Refused), 1);
            EXPECT_EQ(std::count(std::begin(stockShort), std::end(stockShort), true), 1);
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Dado INCORRETO !"));
            EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Quantidade superior ao Saldo"));
        } else {
            EXPECT_TRUE(messages().shown().isEmpty());
        }
    }
}

} // namespace

} // namespace shopposting_dbtest
