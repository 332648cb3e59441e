/*
 * Drives the payment exchange window against a test database, from the states in which it refuses
 * to open to the rows and receipt that a posted change leaves. The fixture seeds the shared status
 * values and the current operator, and window() then opens the window and diverts its printing
 * into printed_. Tests act through the focused widget or click children found by object name, then
 * read back messages, posted() and table rows. Keystrokes go to whatever has focus, so the order
 * of steps in a keyboard test matters.
 */
#include "changefixture.h"

#include "gateway/paymentchangewindow.h"
#include "memberstatus/statusvalues.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace paymentchangewindow_dbtest {

namespace {

class ChangeWindow : public PaymentChangeTest {
protected:
    void SetUp() override
    {
        PaymentChangeTest::SetUp();
        memberstatus::StatusValues& v = memberstatus::statusValues();
        v.receb = { kPayer, 2, kOldNumber };
        v.ID_GALAX = kBill;
        v.MES_GALAX = QStringLiteral("03");
        v.ANO_GALAX = QStringLiteral("2024");
        v.NOME = QStringLiteral("JOSÉ");
        // Differs on purpose from the "01" expected after opening, so a window that left the
        // operator alone would be noticed.
        globals().OPERADOR_ATUAL = "02"; // the window takes the register's
    }
    void TearDown() override
    {
        // The status values are reached by reference and outlive a test, so they are emptied here
        // to keep one test's payer and bill out of the next.
        memberstatus::statusValues() = {};
        PaymentChangeTest::TearDown();
    }
    // Null when the window refuses to open, hence the check before the hook is set. The hook
    // captures the fixture, so the window must be destroyed before the test object is.
    std::unique_ptr<TFRMTROCAFROMAGALAX> window()
    {
        std::unique_ptr<TFRMTROCAFROMAGALAX> w(TFRMTROCAFROMAGALAX::open(db()));
        if (w)
            w->print = [this](const printing::PaymentExchange& e) {
                printed_ << e;
                return true;
            };
        return w;
    }
    // A wrong name or type is reported here, but null is still returned, because ASSERT_NE cannot
    // be used in a function that returns a value. Callers that dereference the result rely on the
    // name existing.
    template <typename T = QWidget> static T* child(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static QString label(QWidget& w, const char* name) { return child<QLabel>(w, name)->text(); }
    // Selects the whole text of the focused field, so that what is typed next replaces it instead
    // of being added to it.
    static void selectAll()
    {
        qv::test::press(Qt::Key_Home);
        qv::test::press(Qt::Key_End, Qt::ShiftModifier);
    }
};

TEST_F(ChangeWindow, AMonthNoLongerAtTheGatewayOrARegisterNotOpenRefusesTheWindow)
{
    const struct {
        const char* what;
        const char* sql;
        const char* detail;
    } cases[] = {
        { "the card row settled", "UPDATE Formarecebe SET BaixaCartao = 1", "Pagamento já compensado!" },
        { "the register finished", "UPDATE Caixa SET TERMINO = 1", "Por favor Abrir o Caixa!" },
        { "the register inactive", "UPDATE Caixa SET ATIVO = 0", "Por favor Abrir o Caixa!" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables go back to the accepted state first, so each case is refused for its own
        // update and not for the previous one's.
        db().exec(QStringLiteral("UPDATE Formarecebe SET BaixaCartao = 0"));
        db().exec(QStringLiteral("UPDATE Caixa SET TERMINO = 0, ATIVO = 1"));
        db().exec(QString::fromLatin1(c.sql));
        // Taken after the case's own update, so any difference later can only come from the
        // attempt to open.
        const QStringList before = everything();
        messages().clear();
        EXPECT_EQ(window(), nullptr);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Rider Urar"));
        EXPECT_EQ(messages().shown()[0].detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(ChangeWindow, TheWindowOffersWhatTheDeskTakes)
{
    {
        auto w = window();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->objectName(), QStringLiteral("TFRMTROCAFROMAGALAX"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Trocar forma de pagamento do Galax Pay"));
        EXPECT_EQ(globals().OPERADOR_ATUAL.str(), QStringLiteral("01"));
        EXPECT_EQ(label(*w, "LBLTOTAL"), QStringLiteral("89,90"));
        // Searched for directly because child() would report the absence that is wanted here as a
        // failure.
        EXPECT_EQ(w->findChild<QCheckBox*>(QStringLiteral("CBCARTAO_R")), nullptr);
        // isVisibleTo() tells whether the field would show along with its window, so the answer
        // does not depend on the window being on screen.
        EXPECT_FALSE(child(*w, "EDTRECEPCIONISTA")->isVisibleTo(w.get()));
        for (const char* box : { "CBDINHEIRO", "CBCHEQUE", "CBCARTAO_C", "CBCARTAO_D", "CBPENDENCIA" })
            EXPECT_TRUE(child(*w, box)->isEnabled()) << box;
    }
    // Only the gateway's own operator: no card is offered.
    db().exec(QStringLiteral("DELETE FROM Cartao WHERE CODIGO <> '99'"));
    {
        auto w = window();
        EXPECT_FALSE(child(*w, "CBCARTAO_C")->isEnabled());
        EXPECT_FALSE(child(*w, "CBCARTAO_D")->isEnabled());
    }
    // Cash-only receipts: cash alone.
    db().exec(QStringLiteral("UPDATE Sacvar SET RECEBIMENTO_DINHEIRO = 'Sim'"));
    // The card deletion still holds, so both card boxes were already disabled; what this setting
    // adds is the refusal of CBCHEQUE and CBPENDENCIA.
    auto w = window();
    EXPECT_TRUE(child(*w, "CBDINHEIRO")->isEnabled());
    for (const char* box : { "CBCHEQUE", "CBCARTAO_C", "CBCARTAO_D", "CBPENDENCIA" })
        EXPECT_FALSE(child(*w, box)->isEnabled()) << box;
}

TEST_F(ChangeWindow, PerReceptionistNothingIsTakenBeforeARegisteredCode)
{
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Sim'"));
    auto w = window();
    qv::test::activate(*w);
    EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTRECEPCIONISTA"));
    EXPECT_FALSE(child(*w, "GBTIPOS")->isEnabled());
    EXPECT_FALSE(child(*w, "EDTVRECEBIDO")->isEnabled());
    qv::test::enter(QStringLiteral("7"));
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Código não cadastrado !") });
    EXPECT_FALSE(child(*w, "GBTIPOS")->isEnabled());
    // The typed 3 is padded to the registered code 03, and only then are the means and the amount
    // enabled.
    qv::test::enter(QStringLiteral("3"));
    EXPECT_EQ(child<QLineEdit>(*w, "EDTRECEPCIONISTA")->text(), QStringLiteral("03"));
    EXPECT_EQ(label(*w, "LBLNOME"), QStringLiteral("CÉLIA"));
    EXPECT_TRUE(child(*w, "GBTIPOS")->isEnabled());
    EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTVRECEBIDO"));
    // A first click on a means takes the month's value as received.
    child<QCheckBox>(*w, "CBDINHEIRO")->click();
    EXPECT_EQ(label(*w, "PNLVRECEBIDO"), QStringLiteral("89,90"));
    // Cash covers the whole 89,90, so this one Enter is enough to post and close.
    qv::test::press(Qt::Key_Return);
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(w->posted(), db::PostingResult::Committed);
    // rows() gives one string per row with the columns joined by a bar. Here the receptionist's 03
    // and the register's 01 stay apart, while the daily entry below carries 03 as its OPERADOR.
    EXPECT_EQ(rows(QStringLiteral("SELECT RECEPCIONISTA, OPERADOR FROM Formarecebe WHERE PDR = 1")),
        QStringList { QStringLiteral("03|01") });
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERADOR FROM LancamentoDiario")), QStringList { QStringLiteral("03") });
}

// The cashier at the keyboard: the amount received, cash, then a credit card
// whose Confirma is pressed by Enter, which posts the change.
TEST_F(ChangeWindow, ByKeyboardCashThenACreditCardConfirmedByEnterPostTheChange)
{
    auto w = window();
    qv::test::activate(*w);
    EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTVRECEBIDO"));
    selectAll();
    qv::test::enter(QStringLiteral("80,00"));
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Dado INCORRETO !") });
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Valor Recebido menor que a Receber!"));
    // Cleared so that the check before the final Enter sees only messages raised after this
    // refusal.
    messages().clear();
    qv::test::enter(QStringLiteral("100,00"));
    EXPECT_EQ(label(*w, "LBLTROCO"), QStringLiteral("10,10"));
    EXPECT_EQ(qv::test::focused(), QStringLiteral("CBDINHEIRO"));
    qv::test::press(Qt::Key_Space);
    EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTVDINHEIRO"));
    selectAll();
    qv::test::enter(QStringLiteral("50,00"));
    // The balance counts down from the amount received: 100,00 less 50,00.
    EXPECT_EQ(label(*w, "LBLSALDO"), QStringLiteral("50,00"));
    qv::test::tabTo("CBCARTAO_C");
    qv::test::press(Qt::Key_Space);
    EXPECT_EQ(qv::test::focused(), QStringLiteral("CMBCARTAOCREDITO"));
    qv::test::press(Qt::Key_Return);
    qv::test::enter(QStringLiteral("4111111111111111"));
    EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTVCARTAO_C"));
    // The card is offered what is still due, not the balance shown: 89,90 less 50,00 gives 39,90,
    // so the 10,10 of change is not charged to it.
    EXPECT_EQ(child<QLineEdit>(*w, "EDTVCARTAO_C")->text(), QStringLiteral("39,90"));
    qv::test::press(Qt::Key_Return);
    EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTNPARCELAS_C"));
    selectAll();
    qv::test::keys(QStringLiteral("2"));
    qv::test::tabTo("BBNCONFIRMACARTAO_C");
    if (engine() == db::Engine::SQLite)
        qv::test::screenshot(*w, "75-troca-cartao.png");
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
    qv::test::press(Qt::Key_Return);

    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(w->posted(), db::PostingResult::Committed);
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO, VALOR FROM LancamentoDiario")),
        QStringList { QStringLiteral("Troca de forma pagto Galax Pay|89.90") });
    // Two instalments split 39,90 into two rows of 19,95, each keeping only the last four digits
    // of the card number. The rows are identical, so the query needs no ordering.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT TIPO_RECEBIMENTO, VALOR_RPS, NCHEQUE FROM Formarecebe WHERE PDR = 1 AND TIPO_RECEBIMENTO = 'A'")),
        (QStringList { QStringLiteral("A|19.95|************1111"), QStringLiteral("A|19.95|************1111") }));
    EXPECT_EQ(rows(QStringLiteral("SELECT VALOR FROM Formarecebe WHERE PDR = 1 AND TIPO_RECEBIMENTO = 'D'")),
        QStringList { QStringLiteral("50") });
    // Stops the test before printed_[0] is read if nothing was printed. The receipt shows the
    // card's total of 39,90, not the single instalments.
    ASSERT_EQ(printed_.size(), 1);
    EXPECT_EQ(printed_[0].cash, Money::fromReais(50));
    EXPECT_EQ(printed_[0].card, Money::fromCents(3990));
}

TEST_F(ChangeWindow, CancelaClosesWithoutPostingOnlyWhileNoPanelIsOpen)
{
    auto w = window();
    qv::test::activate(*w);
    child<QCheckBox>(*w, "CBCHEQUE")->click();
    EXPECT_FALSE(child(*w, "BBNCANCELA")->isEnabled());
    qv::test::press(Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    // Closing the cheque panel has to enable BBNCANCELA again, since click() does nothing on a
    // disabled button and the window would stay open.
    child<QPushButton>(*w, "BBNCANCELACHEQUE")->click();
    child<QPushButton>(*w, "BBNCANCELA")->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->posted());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM LancamentoDiario")), QStringList { QStringLiteral("0") });
}

} // namespace

} // namespace paymentchangewindow_dbtest

} // namespace qv::test
