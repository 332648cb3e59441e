#include "shopfixture.h"

#include "platform/db/transaction.h"
#include "shop/shoppaymentdialog.h"
#include "shop/shopwindow.h"
#include "support/stalls.h"
#include "support/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

// Its own namespace: the folder's test files are compiled together.
namespace shopwindow_dbtest {

using namespace qv::test::shopdesk;
using qv::test::click;
using qv::test::type;

namespace {

class ShopWindow : public qv::test::ShopWindowTest {
protected:
    void SetUp() override
    {
        qv::test::ShopWindowTest::SetUp();
        ask_ = TFRMSHOP::askPayment();
        print_ = TFRMSHOP::printReceipt();
        TFRMSHOP::printReceipt() = [this](const printing::ShopSale& s) {
            printed.append(s);
            return true;
        };
        db::insertRow(db(), QStringLiteral("Operadores"),
            { { QStringLiteral("CODIGO"), QStringLiteral("07") }, { QStringLiteral("NOME"), QStringLiteral("GIL") } });
    }
    void TearDown() override
    {
        TFRMSHOP::askPayment() = ask_;
        TFRMSHOP::printReceipt() = print_;
        qv::test::ShopWindowTest::TearDown();
    }
    std::unique_ptr<TFRMSHOP> shopWindow()
    {
        auto w = window<TFRMSHOP>();
        EXPECT_TRUE(w->FormShow());
        return w;
    }
    static QString text(QWidget& w, const char* name) { return w.findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }
    QStringList listed(QWidget& w)
    {
        QStringList l;
        auto* list = w.findChild<QListWidget*>(QStringLiteral("LBPRODUTOS"));
        for (int i = 0; i < list->count(); ++i)
            l << list->item(i)->text();
        return l;
    }
    void shot(QWidget& w, const char* name)
    {
        if (engine() == db::Engine::SQLite && !qEnvironmentVariable("QV_SCREENS").isEmpty())
            shoot(w, QString::fromLatin1(name));
    }

    // The payment taken in cash and confirmed by Enter; keys the cashier types
    // right after it (ms later, "\r" is Enter) wait in the sale window's
    // queue while the sale is posted.
    // The time of the payment's Enter.
    static unsigned long payInCash(QDialog& d, QWidget& sale, const QString& typedAhead, int ms = 0)
    {
        type(d, "EDTVSHOP", QStringLiteral("100"));
        d.findChild<QCheckBox*>(QStringLiteral("CBDINHEIRO"))->click();
        // The payment's Enter as typed: the sale's own key.
        const unsigned long enter
            = qv::test::typeInto(d.findChild<QLineEdit*>(QStringLiteral("EDTVDINHEIRO")), QStringLiteral("\r"));
        EXPECT_EQ(d.result(), QDialog::Accepted);
        qv::test::typedAhead(sale, typedAhead, ms);
        return enter;
    }
    // One bottle on the sale, its quantity confirmed, nothing told yet.
    static void oneBottle(QWidget& w)
    {
        type(w, "EDTCODIGO", QStringLiteral("123"));
        type(w, "EDTQUANTIDADE", QStringLiteral("1"));
        messages().clear();
    }
    std::function<void(ShopPayment&, const ShopOffer&, QWidget*)> ask_;
    std::function<bool(const printing::ShopSale&)> print_;
};

TEST_F(ShopWindow, AKeyboardRunWithReceptionistDiscountAndChange)
{
    setSetting(settingsdata::ParameterTable::Sacvar2, "CONTROLEPORRECEPCIONISTA", QStringLiteral("Sim"));
    setSetting(settingsdata::ParameterTable::Sacvar, "DESCONTOSHOP", QStringLiteral("Sim"));
    auto w = shopWindow();
    // Nothing works before a receptionist is accepted.
    EXPECT_FALSE(w->findChild<QLineEdit*>(QStringLiteral("EDTCODIGO"))->isEnabled());
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("BBNCONFIRMA"))->isEnabled());
    type(*w, "EDTRECEPCIONISTA", QStringLiteral("7"));
    EXPECT_EQ(text(*w, "EDTRECEPCIONISTA"), QStringLiteral("07"));
    EXPECT_EQ(label(*w, "LBLNOME"), QStringLiteral("GIL"));
    EXPECT_TRUE(w->findChild<QLineEdit*>(QStringLiteral("EDTCODIGO"))->isEnabled());

    type(*w, "EDTCODIGO", QStringLiteral("123"));
    EXPECT_EQ(text(*w, "EDTCODIGO"), QStringLiteral("0000000000123"));
    EXPECT_EQ(label(*w, "LBLDESCRICAO"), QStringLiteral("CAMISETA"));
    EXPECT_EQ(label(*w, "LBLPRECOVENDA"), QStringLiteral("10,00"));
    type(*w, "EDTQUANTIDADE", QStringLiteral("3"));
    EXPECT_EQ(label(*w, "LBLSUBTOTAL"), QStringLiteral("30,00"));
    click(*w, "BBNDESCONTO");
    EXPECT_EQ(label(*w, "LBLDESCONTO"), QStringLiteral("%"));
    type(*w, "EDTVALOR", QStringLiteral("10"));
    EXPECT_EQ(label(*w, "LBLSUBTOTAL"), QStringLiteral("27,00"));
    EXPECT_EQ(listed(*w),
        (QStringList { QStringLiteral(" Produtos Selecionados"), QString(), QStringLiteral("CAMISETA"),
            QStringLiteral("3  X  10,00  =  30,00"), QStringLiteral(" "), QStringLiteral("DESCONTO  = 3,00") }));
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("BBNDESCONTO"))->isEnabled());
    shot(*w, "60-shop");

    whenModal([this](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("TFRMVALORSHOP"));
        EXPECT_EQ(label(d, "LBLTOTAL"), QStringLiteral("27,00"));
        // No pending debt without a member.
        EXPECT_FALSE(d.findChild<QCheckBox*>(QStringLiteral("CBPENDENCIA"))->isEnabled());
        type(d, "EDTVSHOP", QStringLiteral("50"));
        EXPECT_EQ(label(d, "LBLTROCO"), QStringLiteral("23,00"));
        d.findChild<QCheckBox*>(QStringLiteral("CBDINHEIRO"))->click();
        EXPECT_EQ(text(d, "EDTVDINHEIRO"), QStringLiteral("27,00"));
        shot(d, "60-shop-pagamento");
        QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("EDTVDINHEIRO")), Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    click(*w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].title, QStringLiteral("SHOP"));
    EXPECT_EQ(printed[0].total, reais(27));
    EXPECT_EQ(printed[0].operatorText, QStringLiteral("07 - GIL"));
    EXPECT_EQ(value(QStringLiteral("SELECT RECEPCIONISTA FROM Vendas")).toString(), QStringLiteral("07"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT OPERADOR FROM LancamentoDiario WHERE OPERACAO = 'SHOP'")).toString(), QStringLiteral("07"));
    // Ready for the next sale; the receptionist stays.
    EXPECT_EQ(label(*w, "LBLSUBTOTAL"), QStringLiteral("0,00"));
    EXPECT_EQ(listed(*w), QStringList { QStringLiteral(" Produtos Selecionados") });
    EXPECT_EQ(text(*w, "EDTRECEPCIONISTA"), QStringLiteral("07"));
    EXPECT_TRUE(w->isVisible());
}

// The cashier's Enter on the payment pressed twice: the second comes while the
// sale is posted, and neither sells again nor tells anything on the window
// cleared for the next sale.
TEST_F(ShopWindow, ASecondEnterWhileTheSalePostsReachesNothing)
{
    auto w = shopWindow();
    qv::test::activate(*w);
    type(*w, "EDTCODIGO", QStringLiteral("123"));
    type(*w, "EDTQUANTIDADE", QStringLiteral("1"));
    whenModal([&w](QDialog& d) { payInCash(d, *w, QStringLiteral("\r")); });
    click(*w, "BBNCONFIRMA");
    qv::test::settle();
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Vendas")).toInt(), 1);
    EXPECT_EQ(messages().texts(), QStringList());
    // The control with the focus in the window, the dialog just gone.
    EXPECT_EQ(w->focusWidget()->objectName(), QStringLiteral("EDTCODIGO"));
    EXPECT_TRUE(text(*w, "EDTCODIGO").isEmpty());
}

// A double press after a quick sale: the second Enter 60, 120 or 200 ms
// after the payment's, from the event loop once the sale is kept, looks no
// code up on the window cleared for the next sale.
TEST_F(ShopWindow, ADoublePressAfterAQuickSaleIsOnePress)
{
    db().exec(QStringLiteral("UPDATE Produtos SET SALDO = 100"));
    auto w = shopWindow();
    qv::test::activate(*w);
    int sold = 0;
    for (const int ms : { 60, 120, 200 }) {
        SCOPED_TRACE(ms);
        oneBottle(*w);
        unsigned long enter = 0;
        whenModal([&](QDialog& d) { enter = payInCash(d, *w, QString()); });
        click(*w, "BBNCONFIRMA");
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Vendas")).toInt(), ++sold);
        qv::test::typeNowAt(QStringLiteral("\r"), enter + static_cast<unsigned long>(ms), w.get());
        qv::test::settle();
        EXPECT_EQ(messages().texts(), QStringList());
        EXPECT_EQ(w->focusWidget()->objectName(), QStringLiteral("EDTCODIGO"));
        EXPECT_TRUE(text(*w, "EDTCODIGO").isEmpty());
    }
}

// A product's code and Enter typed 0 to 600 ms after the payment's Enter:
// while the sale is posted (kept, given to the window cleared for the next
// sale, a second Enter in front of them dropped) or once the window is back
// (taken at once), the window shows that product and waits for its quantity;
// nothing else is sold or told.
TEST_F(ShopWindow, AProductTypedAheadIsShownOnceTheWindowIsClear)
{
    db().exec(QStringLiteral("UPDATE Produtos SET SALDO = 100"));
    auto w = shopWindow();
    qv::test::activate(*w);
    enum class When { WhilePosting, AfterASecondEnter, OnceBack };
    int sold = 0;
    for (const int ms : { 0, 100, 300, 600 })
        for (const When when : { When::WhilePosting, When::AfterASecondEnter, When::OnceBack }) {
            SCOPED_TRACE(testing::Message() << ms << " ms, case " << int(when));
            click(*w, "BBNCANCELA");
            oneBottle(*w);
            unsigned long enter = 0;
            whenModal([&](QDialog& d) {
                enter = payInCash(d, *w, QString());
                // A second Enter within the double-click interval of the
                // payment's, timed from it however late this side comes to
                // it (a stall); at once, as typed now.
                const auto typed = [&](const QString& keys, int after) {
                    if (after == 0)
                        qv::test::typedAhead(*w, keys);
                    else
                        qv::test::typedAheadAt(*w, keys, enter + static_cast<unsigned long>(after));
                };
                if (when == When::AfterASecondEnter)
                    typed(QStringLiteral("\r"), ms / 2);
                if (when != When::OnceBack)
                    typed(QStringLiteral("124\r"), ms);
            });
            click(*w, "BBNCONFIRMA");
            if (when == When::OnceBack) {
                // Typed at the keyboard, as the platform delivers it, once the window is back.
                qv::test::typeNowAt(QStringLiteral("124\r"), enter + static_cast<unsigned long>(ms), w.get());
            }
            qv::test::settle();
            EXPECT_EQ(printed.size(), ++sold);
            EXPECT_EQ(messages().texts(), QStringList());
            EXPECT_EQ(text(*w, "EDTCODIGO"), QStringLiteral("0000000000124"));
            EXPECT_EQ(label(*w, "LBLDESCRICAO"), QStringLiteral("GARRAFA"));
            EXPECT_EQ(w->focusWidget()->objectName(), QStringLiteral("EDTQUANTIDADE"));
            EXPECT_EQ(w->sale().count(), 0);
            if (ms == 300 && when == When::WhilePosting)
                shot(*w, "156-shop-typed-ahead");
        }
}

// The counter's fields by Enter: where the focus goes and what a refused field tells.
TEST_F(ShopWindow, EnterWalksTheSalesFields)
{
    setSetting(settingsdata::ParameterTable::Sacvar2, "CONTROLEPORRECEPCIONISTA", QStringLiteral("Sim"));
    auto w = shopWindow();
    qv::test::activate(*w);
    ASSERT_EQ(qv::test::focused(), QStringLiteral("EDTRECEPCIONISTA"));
    qv::test::walkByEnter({ { "x9", "EDTRECEPCIONISTA", "Operador - Recepcionista" }, { "7", "EDTCODIGO" },
        { "999", "EDTCODIGO", "Produto Inexistente" }, { "123", "EDTQUANTIDADE" },
        { "x", "EDTQUANTIDADE", "Quantidade não pode ZERO (0)" }, { "3", "EDTCODIGO" } });
    click(*w, "BBNDESCONTO");
    ASSERT_EQ(qv::test::focused(), QStringLiteral("EDTVALOR"));
    qv::test::walkByEnter({ { "x", "EDTVALOR", "Desconto" }, { "2", "EDTCODIGO" } });
    EXPECT_EQ(label(*w, "LBLSUBTOTAL"), QStringLiteral("29,40"));
}

TEST_F(ShopWindow, StockRefusalsAndACancelledPaymentWriteNothing)
{
    setSetting(settingsdata::ParameterTable::Sacvar2, "VENDA_SALDO_ZERADO", QStringLiteral("Não"));
    db().exec(QStringLiteral("UPDATE Produtos SET SALDO = 5 WHERE CODIGO = '0000000000123'"));
    db().exec(QStringLiteral("UPDATE Produtos SET SALDO = 0 WHERE CODIGO = '0000000000124'"));
    auto w = shopWindow();
    type(*w, "EDTCODIGO", QStringLiteral("124"));
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Venda não permitida estoque Zerado !!!"));
    EXPECT_TRUE(text(*w, "EDTCODIGO").isEmpty());
    messages().clear();
    type(*w, "EDTCODIGO", QStringLiteral("999"));
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Produto Inexistente"));
    messages().clear();
    type(*w, "EDTCODIGO", QStringLiteral("123"));
    type(*w, "EDTQUANTIDADE", QStringLiteral("3"));
    type(*w, "EDTCODIGO", QStringLiteral("123"));
    type(*w, "EDTQUANTIDADE", QStringLiteral("3"));
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Quantidade superior ao Saldo"));
    type(*w, "EDTCODIGO", QStringLiteral("123"));
    type(*w, "EDTQUANTIDADE", QStringLiteral("2"));
    EXPECT_EQ(w->sale().count(), 2);
    EXPECT_EQ(label(*w, "LBLSUBTOTAL"), QStringLiteral("50,00"));

    const QStringList before = shopSnapshot();
    whenModal([](QDialog&) {}); // cancelled
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(shopSnapshot(), before);
    EXPECT_EQ(w->sale().count(), 0);
    EXPECT_EQ(label(*w, "LBLSUBTOTAL"), QStringLiteral("0,00"));
}

// The last unit, typed here, is sold by another desk before Confirma: the
// sale is refused whole and stays on screen for the cashier to mend.
TEST_F(ShopWindow, ALineSoldOutByAnotherDeskKeepsTheSaleOnScreen)
{
    setSetting(settingsdata::ParameterTable::Sacvar2, "VENDA_SALDO_ZERADO", QStringLiteral("Não"));
    db().exec(QStringLiteral("UPDATE Produtos SET SALDO = 1 WHERE CODIGO = '0000000000123'"));
    auto w = shopWindow();
    // The line still in stock comes first: its stock is given back too.
    type(*w, "EDTCODIGO", QStringLiteral("124"));
    type(*w, "EDTQUANTIDADE", QStringLiteral("1"));
    type(*w, "EDTCODIGO", QStringLiteral("123"));
    type(*w, "EDTQUANTIDADE", QStringLiteral("1"));
    ASSERT_TRUE(messages().shown().isEmpty());
    const QStringList lines = listed(*w);
    openConnection()->exec(QStringLiteral("UPDATE Produtos SET SALDO = 0 WHERE CODIGO = '0000000000123'"));
    const QStringList before = shopSnapshot();
    const QString number = globals().NUMERO_CUPOM_ATUAL;

    whenModal([](QDialog& d) {
        type(d, "EDTVSHOP", QStringLiteral("30"));
        d.findChild<QCheckBox*>(QStringLiteral("CBDINHEIRO"))->click();
        QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("EDTVDINHEIRO")), Qt::Key_Return);
    });
    click(*w, "BBNCONFIRMA");
    QApplication::processEvents();
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Dado INCORRETO !"));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Quantidade superior ao Saldo"));
    EXPECT_EQ(shopSnapshot(), before);
    EXPECT_EQ(globals().NUMERO_CUPOM_ATUAL, number);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->sale().count(), 2);
    EXPECT_EQ(listed(*w), lines);
    EXPECT_EQ(label(*w, "LBLSUBTOTAL"), QStringLiteral("30,00"));
}

TEST_F(ShopWindow, AMemberWithADebtIsWarnedOrRefusedAsTheSettingSays)
{
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET PENDENCIA = 12.5"));
    db::insertRow(db(), QStringLiteral("Pendencia"),
        { { QStringLiteral("MATRICULA"), kMember }, { QStringLiteral("DESCRICAO"), QStringLiteral("CAMISETA") },
            { QStringLiteral("VALOR"), 12.5 } });
    for (const bool refused : { false, true }) {
        SCOPED_TRACE(refused);
        setSetting(
            settingsdata::ParameterTable::Sacvar2, "ALUNO_PENDENCIA", refused ? QStringLiteral("Sim") : QStringLiteral("Não"));
        auto w = shopWindow();
        type(*w, "EDTCODIGO", QStringLiteral("123"));
        type(*w, "EDTQUANTIDADE", QStringLiteral("1"));
        messages().clear();
        click(*w, "BBNALUNO");
        w->memberChosen(kMember);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Recebimento só poderá ser realizado após Baixa da Pendência !"));
        EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Valor pendente R$ 12,50\rCAMISETA"));
        EXPECT_EQ(w->sale().MATRICULA_SHOP, refused ? QString() : kMember);
        EXPECT_EQ(w->sale().count(), refused ? 0 : 1);
        // An unknown number clears the sale.
        messages().clear();
        w->memberChosen(QStringLiteral("0000009999"));
        EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Matrícula INCORRETA !") });
        EXPECT_EQ(w->sale().count(), 0);
    }
}

// A member found stays on the panel, number and name with his photo, until
// "Retorna" ties him to the sale; the panel's "Cancela" unties him.
TEST_F(ShopWindow, AMemberFoundStaysOnThePanelUntilRetorna)
{
    const QString pedro = QStringLiteral("0000000003");
    for (const QString& table : { QStringLiteral("AlunosAtivos"), QStringLiteral("Alunos") })
        db::insertRow(db(), table,
            { { QStringLiteral("MATRICULA"), pedro }, { QStringLiteral("NOME"), QStringLiteral("PEDRO") },
                { QStringLiteral("PENDENCIA"), 0.0 } });
    setSetting(settingsdata::ParameterTable::Sacvar, "PROCURAMATRICULANOME", QStringLiteral("Sim"));
    auto w = shopWindow();
    type(*w, "EDTCODIGO", QStringLiteral("123"));
    type(*w, "EDTQUANTIDADE", QStringLiteral("1"));
    QWidget* panel = w->findChild<QWidget*>(QStringLiteral("PNLALUNOS"));
    for (const bool kept : { true, false }) {
        SCOPED_TRACE(kept ? "Retorna" : "Cancela");
        click(*w, "BBNALUNO");
        ASSERT_TRUE(panel->isVisible());
        messages().clear();
        type(*w, "EDTALUNO", QStringLiteral("3"));
        EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(label(*w, "LBLMATRICULA"), QStringLiteral("0000000003 - PEDRO"));
        EXPECT_EQ(w->sale().MATRICULA_SHOP, pedro);
        EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("BBNCONFIRMA"))->isEnabled());
        // The sale's label waits for "Retorna".
        EXPECT_EQ(label(*w, "LBLALUNO"), kept ? QString() : QStringLiteral("PEDRO"));
        shot(*w, kept ? "60-shop-aluno" : "60-shop-aluno-2");
        click(*w, kept ? "BBNRETORNAALUNO" : "BBNCANCELAALUNO");
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(label(*w, "LBLALUNO"), kept ? QStringLiteral("PEDRO") : QString());
        EXPECT_EQ(w->sale().MATRICULA_SHOP, kept ? pedro : QString());
        EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("BBNCONFIRMA"))->isEnabled());
        EXPECT_EQ(w->sale().count(), 1);
    }
}

// A receipt whose printing fails in any way after the commit is told of;
// the sale stays posted once and the window waits for the next sale.
TEST_F(ShopWindow, AReceiptThatFailsToPrintLeavesTheSalePostedAndTheWindowReady)
{
    TFRMSHOP::printReceipt() = [](const printing::ShopSale&) -> bool { throw std::runtime_error("porta LPT1 fechada"); };
    qv::test::LoggedErrors logged;
    auto w = shopWindow();
    type(*w, "EDTCODIGO", QStringLiteral("123"));
    type(*w, "EDTQUANTIDADE", QStringLiteral("2"));
    whenModal([](QDialog& d) {
        type(d, "EDTVSHOP", QStringLiteral("20"));
        d.findChild<QCheckBox*>(QStringLiteral("CBDINHEIRO"))->click();
        QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("EDTVDINHEIRO")), Qt::Key_Return);
    });
    messages().clear();
    click(*w, "BBNCONFIRMA");
    QApplication::processEvents();
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Impressora com problema !") });
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(DISTINCT NUMEROSEQUENCIAL) FROM Vendas")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM LancamentoDiario WHERE OPERACAO = 'SHOP'")).toInt(), 1);
    EXPECT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->sale().count(), 0);
    EXPECT_EQ(listed(*w), QStringList { QStringLiteral(" Produtos Selecionados") });
    EXPECT_EQ(label(*w, "LBLSUBTOTAL"), QStringLiteral("0,00"));
}

// The payment split by Enter: the amount handed over, the cheque's fields, the
// card's and the pending debt's; each refusal keeps the focus on its field.
TEST_F(ShopWindow, EnterWalksThePaymentSplit)
{
    ShopPayment pay;
    pay.start(reais(100), QDate(2026, 12, 10), reais(1000));
    TFRMVALORSHOP d(pay, { { QStringLiteral("07 - VISA - Crédito") }, true }, nullptr);
    qv::test::activate(d);
    ASSERT_EQ(qv::test::focused(), QStringLiteral("EDTVSHOP"));
    qv::test::walkByEnter({ { "99", "EDTVSHOP", "Valor SHOP menor que a Receber!" }, { "100", "CBDINHEIRO" } });
    d.findChild<QCheckBox*>(QStringLiteral("CBCHEQUE"))->click();
    qv::test::walkByEnter({ { "31992026", "EDTVENCIMENTO", "Data de Vencimento!" }, { "10122026", "EDTBANCO" },
        { "", "EDTBANCO", "Banco!" }, { "341", "EDTAGENCIA" }, { "", "EDTAGENCIA", "Agência!" }, { "1", "EDTNCHEQUE" },
        { "", "EDTNCHEQUE", "Nº do Cheque!" }, { "9", "EDTVCHEQUE" }, { "30", "EDTVENCIMENTO" } });
    EXPECT_EQ(pay.CHEQUES_SHOP().size(), 1);
    d.findChild<QPushButton*>(QStringLiteral("BBNCANCELACHEQUE"))->click();
    d.findChild<QCheckBox*>(QStringLiteral("CBCARTAO"))->click();
    qv::test::walkByEnter({ { "", "EDTNCARTAO" }, { "", "EDTNCARTAO", "Nº do Cartão!" }, { "4111", "EDTVCARTAO" },
        { ",", "EDTVCARTAO", "Valor" }, { "30", "EDTNPARCELAS" },
        { "25", "EDTNPARCELAS", "Nº de Parcelas INCORRETA (entre 1 a 24)!" }, { "2", "EDTNPARCELAS" } });
    EXPECT_EQ(pay.part(Means::Card), reais(30));
    d.findChild<QCheckBox*>(QStringLiteral("CBPENDENCIA"))->click();
    qv::test::walkByEnter({ { "", "EDTPENDENCIA", "Descrição" }, { "conta", "EDTVPENDENCIA" }, { "40", "EDTVPENDENCIA" } });
    EXPECT_EQ(pay.part(Means::Pending), reais(40));
    EXPECT_EQ(pay.description(), QStringLiteral("CONTA"));
}

// A sale confirmed while desk B holds the ledger its last writes go to, and
// Cancela pressed at the wait's box once the server can take no cancel (the
// desk's own server process stopped, or the path to it passing nothing):
// told as a failed write, the sale on screen. B lets go. A server that had
// the whole sale kept it: Confirma again finds it kept, says so and sells
// nothing. A stopped process kept nothing: Confirma again sells it, once.
class ShopStalled : public ShopWindow {
protected:
    void stalledSale(qv::test::StalledCancel::Stall stall)
    {
        if (engine() != db::Engine::PostgreSQL)
            GTEST_SKIP() << "SQLite's desks wait for each other at the transaction's start, and its commit always answers";
        qv::test::StalledCancel stalled(link(), stall);
        ui::WindowContext context { *main_, stalled.desk() };
        auto w = std::make_unique<TFRMSHOP>(context);
        w->show();
        ASSERT_TRUE(w->FormShow());
        auto other = openConnection(QStringLiteral("deskB"));
        std::optional<db::Transaction> holding;
        holding.emplace(*other, QStringLiteral("LancamentoDiario"));
        other->exec(QStringLiteral("LOCK TABLE LancamentoDiario IN SHARE ROW EXCLUSIVE MODE"));
        const auto sales = [this] { return value(QStringLiteral("SELECT COUNT(*) FROM Vendas")).toInt(); };
        const auto confirm = [&] {
            whenModal([&w](QDialog& d) { payInCash(d, *w, QString()); });
            click(*w, "BBNCONFIRMA");
        };

        oneBottle(*w);
        ASSERT_TRUE(stalled.cancel(confirm)) << "the desk waited for a server that could take no cancel";
        EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(65) });
        EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("LancamentoDiario"));
        EXPECT_EQ(w->sale().count(), 1) << "the sale left the screen";
        holding.reset();
        const bool kept = stalled.pathPassesNothing();
        ASSERT_TRUE(stalled.undo([&] { return sales() == 1; })) << "the server never kept what it had";

        messages().clear();
        confirm();
        EXPECT_EQ(sales(), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM LancamentoDiario WHERE OPERACAO = 'SHOP'")).toInt(), 1);
        EXPECT_EQ(stock("0000000000123"), 9);
        if (kept) {
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Já gravado na tabela !"));
            EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("LancamentoDiario"));
            EXPECT_EQ(w->sale().count(), 1) << "the person sees what was kept before confirming again";
        } else {
            EXPECT_EQ(messages().texts(), QStringList());
            EXPECT_EQ(w->sale().count(), 0);
        }
    }
};

TEST_F(ShopStalled, ASaleCancelledAtAStoppedServerProcessIsSoldOnceAtTheNextConfirma)
{
    stalledSale(qv::test::StalledCancel::Stall::ServerProcessStopped);
}

TEST_F(ShopStalled, ASaleTheServerKeptWhileThePathPassedNothingIsNotSoldAgain)
{
    stalledSale(qv::test::StalledCancel::Stall::PathPassesNothing);
}

} // namespace

} // namespace shopwindow_dbtest
