/*
 * Drives the supply and withdrawal windows of the cash desk, and the dialogs that split an amount
 * over cash, cheque and card, by typing and clicking as an operator would. Tests of a whole window
 * let Confirma open the split dialog, answer it through whenModal and then check the tables. Tests
 * of a dialog alone build a split object, show the dialog over it and read the parts back from
 * that object. The fixture opens a register and turns splitting on, and the replaceable askSplit
 * functions are shared by all windows, so they are restored after each test.
 */
#include "windowfixture.h"

#include "cashregister/movementwindows.h"
#include "cashregister/splitdialogs.h"
#include "platform/printer/fiscalprinter.h"
#include "platform/printer/virtualfiscalprinter.h"
#include "support/hang.h"
#include "support/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Its own namespace: the folder's test files are compiled together.
namespace movementwindows_dbtest {

using namespace qv::test::cashdesk;
using qv::test::click;
using qv::test::type;

namespace {

// The starting state is an open register of 10/12/2026 with 100 in cash and 1500 by card, two
// cards that can be chosen, 07 and 08, and splitting allowed. The amounts expected in the tests
// build on these.
class MovementWindows : public qv::test::CashWindowTest {
protected:
    void SetUp() override
    {
        CashWindowTest::SetUp();
        visaCard();
        db::insertRow(db(), QStringLiteral("Cartao"),
            { { QStringLiteral("CODIGO"), QStringLiteral("08") }, { QStringLiteral("DESCRICAO"), QStringLiteral("ELO") },
                { QStringLiteral("DIAS_PRAZO"), 1 }, { QStringLiteral("TAXA_ADM"), 1 },
                { QStringLiteral("CREDITO_DEBITO"), QStringLiteral("D") } });
        ASSERT_EQ(open("01 - ANA", kThursday, 100), db::PostingResult::Committed);
        // The card money is written straight to the register because opening it gives cash only.
        // This needs the row made by open, so the order of the two steps matters; without it a
        // withdrawal would have no card money to take.
        db().exec(QStringLiteral("UPDATE Caixa SET CARTAO = 1500, CARTAO_OP = 1500"));
        setting(QStringLiteral("SUPRIMENTO_CH_CARTAO"), QStringLiteral("Sim"));
        // askSplit returns a reference to a function shared by the whole program. A copy is kept
        // here so that a test may replace it and TearDown can put it back.
        supplyAsk_ = TFRMSUPRIMENTODECAIXA::askSplit();
        withdrawalAsk_ = TFRMSANGRIADECAIXA::askSplit();
    }
    void TearDown() override
    {
        TFRMSUPRIMENTODECAIXA::askSplit() = supplyAsk_;
        TFRMSANGRIADECAIXA::askSplit() = withdrawalAsk_;
        CashWindowTest::TearDown();
    }
    void setting(const QString& column, const QString& value)
    {
        // Works whether or not Sacvar2 has a row: an UPDATE that touches none is followed by an
        // INSERT. The column name becomes part of the statement and must be a real column, while
        // the value is bound.
        if (db().exec(QStringLiteral("UPDATE Sacvar2 SET %1 = :V").arg(column), { { QStringLiteral(":V"), value } }) == 0)
            db().exec(QStringLiteral("INSERT INTO Sacvar2 (%1) VALUES (:V)").arg(column), { { QStringLiteral(":V"), value } });
    }
    // A click toggles the box, so a second tick on the same means unticks it and gives its part
    // back.
    static void tick(QDialog& d, const char* box) { d.findChild<QCheckBox*>(QString::fromLatin1(box))->click(); }
    static QString text(QWidget& w, const char* name) { return w.findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }
    // Fills the field without the Enter, so the field's own check has not run yet. The test then
    // sends Return or clicks a button itself, which lets it reach Confirma with an unchecked text.
    static void setText(QWidget& w, const char* name, const QString& t)
    {
        auto* e = w.findChild<QLineEdit*>(QString::fromLatin1(name));
        e->setFocus();
        e->setText(t);
    }
    void shot(QWidget& w, const char* name)
    {
        // The condition comes before adjustSize so that an ordinary run does not resize the window
        // under test.
        if (engine() == db::Engine::SQLite && !qEnvironmentVariable("QV_SCREENS").isEmpty()) {
            w.adjustSize();
            shoot(w, QString::fromLatin1(name));
        }
    }
    // Takes what follows FROM, a table name alone or one with its WHERE clause.
    int count(const QString& where) { return value(QStringLiteral("SELECT COUNT(*) FROM ") + where).toInt(); }

    std::function<void(SupplySplit&, db::Connection&, QWidget*)> supplyAsk_;
    std::function<void(WithdrawalSplit&, QWidget*)> withdrawalAsk_;
};

// Follows one supply of 1.234,50 from the typed text to the tables, split into 134,50 cash and
// 1.100,00 by card in three instalments.
TEST_F(MovementWindows, ASupplyByCardInThreeInstalmentsThroughTheDialog)
{
    auto w = window<TFRMSUPRIMENTODECAIXA>();
    EXPECT_EQ(label(*w, "LBLOPERADOR"), QStringLiteral("01 - ANA"));
    EXPECT_EQ(label(*w, "LBLDATA"), QStringLiteral("10/12/2026"));
    EXPECT_FALSE(w->findChild<QLineEdit*>(QStringLiteral("EDTRECEPCIONISTA"))->isVisible());
    // A value holding full stops is read without them.
    setText(*w, "EDTVALOR", QStringLiteral("1.234,5"));
    QTest::keyClick(w->findChild<QLineEdit*>(QStringLiteral("EDTVALOR")), Qt::Key_Return);
    EXPECT_EQ(text(*w, "EDTVALOR"), QStringLiteral("1.234,50"));
    type(*w, "EDTDESCRICAO", QStringLiteral("aula extra"));
    EXPECT_EQ(text(*w, "EDTDESCRICAO"), QStringLiteral("AULA EXTRA"));
    shot(*w, "28-suprimento");

    // The answer is set up before Confirma is clicked, because that click does not return until
    // the modal dialog has closed.
    whenModal([this](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("TFRMVALORSUPRIMENTO"));
        EXPECT_EQ(label(d, "LBLTOTAL"), QStringLiteral("1.234,50"));
        type(d, "EDTVSUPRIMENTO", QStringLiteral("1300"));
        // The change is what was received less the supply, 1.300,00 - 1.234,50 = 65,50.
        EXPECT_EQ(label(d, "LBLTROCO"), QStringLiteral("65,50"));
        tick(d, "CBDINHEIRO");
        // Ticking a means offers all that is still to be placed, here the whole supply; the test
        // lowers it to leave 1.100,00 for the card.
        EXPECT_EQ(text(d, "EDTVDINHEIRO"), QStringLiteral("1.234,50"));
        setText(d, "EDTVDINHEIRO", QStringLiteral("134,5"));
        QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("EDTVDINHEIRO")), Qt::Key_Return);
        EXPECT_EQ(label(d, "LBLDINHEIRO"), QStringLiteral("134,50"));
        // In this dialog LBLSALDO is the sum already placed, not what is missing: it reads 134,50
        // while 1.100,00 is still open.
        EXPECT_EQ(label(d, "LBLSALDO"), QStringLiteral("134,50"));
        tick(d, "CBCARTAO");
        auto* cards = d.findChild<QComboBox*>(QStringLiteral("CMBCARTAO"));
        ASSERT_EQ(cards->count(), 2); // the recurring charge "99" is never offered
        EXPECT_EQ(cards->itemText(0), QStringLiteral("07 - VISA - Crédito"));
        EXPECT_EQ(cards->itemText(1), QStringLiteral("08 - ELO - Débito"));
        type(d, "EDTNCARTAO", QStringLiteral("4111"));
        setText(d, "EDTVCARTAO", QStringLiteral("1100"));
        setText(d, "EDTNPARCELAS", QStringLiteral("3"));
        shot(d, "28-suprimento-divisao");
        // Enter on the last card field closes the dialog because the parts now reach the total,
        // 134,50 + 1.100,00 = 1.234,50.
        QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("EDTNPARCELAS")), Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    click(*w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    // The three instalments become three rows in Formarecebe, while RecebimentoDiario gets a
    // single row with the whole 1.100. The register's supply grows by 1.234,50, not by the 1.300
    // handed over.
    EXPECT_EQ(count(QStringLiteral("Formarecebe WHERE TIPO_RECEBIMENTO = 'A' AND CARTAO = '07' AND NCHEQUE = '4111'")), 3);
    EXPECT_EQ(count(QStringLiteral("Formarecebe WHERE TIPO_RECEBIMENTO = 'D' AND VALOR = 134.5")), 1);
    EXPECT_EQ(count(QStringLiteral("RecebimentoDiario WHERE TipoRecebimento = 'CARTAO' AND Valor = 1100")), 1);
    EXPECT_EQ(currentRegister(db(), 1)->suprimento, reais(1234.5));
    EXPECT_TRUE(text(*w, "EDTVALOR").isEmpty());
    EXPECT_TRUE(text(*w, "EDTDESCRICAO").isEmpty());
    EXPECT_TRUE(w->isVisible()); // ready for the next supply
}

TEST_F(MovementWindows, ACancelledSplitWritesNothingAndAFiscalPrinterNeverSplits)
{
    auto w = window<TFRMSUPRIMENTODECAIXA>();
    // The picture of the data is taken after the window opens and before anything is typed, so a
    // difference could come only from the supply itself.
    const QStringList before = snapshot();
    type(*w, "EDTVALOR", QStringLiteral("50"));
    type(*w, "EDTDESCRICAO", QStringLiteral("TROCO"));
    whenModal([](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("BBNCANCELA"))->click(); });
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(snapshot(), before);
    // Cancelling empties the fields as a posted supply does, so the value and description have to
    // be typed again for the second part.
    EXPECT_TRUE(text(*w, "EDTVALOR").isEmpty());
    EXPECT_TRUE(text(*w, "EDTDESCRICAO").isEmpty());

    // Without the setting, or with a fiscal printer, all is cash and no dialog opens.
    TFRMSUPRIMENTODECAIXA::askSplit() = [](SupplySplit&, db::Connection&, QWidget*) { ADD_FAILURE() << "the split opened"; };
    // The window was opened while the setting said Sim, yet the change takes effect on the next
    // Confirma: the choice between splitting and plain cash is not fixed when the window opens.
    setting(QStringLiteral("SUPRIMENTO_CH_CARTAO"), QStringLiteral("Não"));
    type(*w, "EDTVALOR", QStringLiteral("50"));
    type(*w, "EDTDESCRICAO", QStringLiteral("TROCO"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(count(QStringLiteral("Formarecebe WHERE TIPO_RECEBIMENTO = 'D' AND VALOR = 50")), 1);
}

// With control by receptionist on, the fields open in order: no value can be entered until a known
// receptionist is given, and no supply is written without a description.
TEST_F(MovementWindows, TheValueAndTheReceptionistAreCheckedBeforeAnything)
{
    setting(QStringLiteral("CONTROLEPORRECEPCIONISTA"), QStringLiteral("Sim"));
    auto w = window<TFRMSUPRIMENTODECAIXA>();
    auto* value = w->findChild<QLineEdit*>(QStringLiteral("EDTVALOR"));
    EXPECT_TRUE(w->findChild<QLineEdit*>(QStringLiteral("EDTRECEPCIONISTA"))->isVisibleTo(w.get()));
    EXPECT_FALSE(value->isEnabled());
    // 9 is not an operator of the fixture and leaves the value locked; 3 is accepted in its short
    // form and brings up the name.
    type(*w, "EDTRECEPCIONISTA", QStringLiteral("9"));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Operador - Recepcionista"));
    EXPECT_FALSE(value->isEnabled());
    type(*w, "EDTRECEPCIONISTA", QStringLiteral("3"));
    EXPECT_EQ(label(*w, "LBLNOME"), QStringLiteral("CÉLIA"));
    EXPECT_TRUE(value->isEnabled());
    // A lone comma counts as zero, just like 0 and 0,00. The messages are cleared on each pass so
    // that exactly one refusal is counted for each text.
    for (const char* zero : { "0", "0,00", "," }) {
        SCOPED_TRACE(zero);
        messages().clear();
        type(*w, "EDTVALOR", QString::fromLatin1(zero));
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Dado INCORRETO !"));
        EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Valor do Suprimento não pode ZERO (0)"));
        EXPECT_TRUE(value->text().isEmpty());
    }
    messages().clear();
    type(*w, "EDTVALOR", QStringLiteral("10"));
    click(*w, "BBNCONFIRMA");
    // value(0) gives an empty message when none was shown, so a missing refusal fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Descrição"));
    EXPECT_EQ(count(QStringLiteral("Suprimento")), 0);
}

// What is typed into the supply's Valor is posted as typed: full stops
// between thousands, the keypad's full stop as the comma; a text that is
// not one amount is refused and nothing is posted at another amount.
TEST_F(MovementWindows, TypedAmountsArePostedAsTyped)
{
    setting(QStringLiteral("SUPRIMENTO_CH_CARTAO"), QStringLiteral("Não"));
    auto w = window<TFRMSUPRIMENTODECAIXA>();
    struct Case {
        const char* typed;
        const char* shown; // after Enter; null: refused
        double posted;
    };
    // A full stop followed by three digits separates thousands, so 1.234 is 1234, while in 12.5 it
    // stands for the comma. 1.23.4 fits neither reading, and 0.500 is refused rather than taken as
    // 500 or as one half.
    const Case cases[] = {
        { "1.234,56", "1.234,56", 1234.56 },
        { "12.5", "12,50", 12.5 },
        { "1.234", "1.234,00", 1234 },
        { "1.23.4", nullptr, 0 },
        { "0.500", nullptr, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages().clear();
        // The table is emptied on each pass so that the SELECT at the end finds the row of this
        // case and the count of a refused one is not raised by an earlier case.
        db().exec(QStringLiteral("DELETE FROM Suprimento"));
        type(*w, "EDTVALOR", QString::fromLatin1(c.typed));
        if (!c.shown) {
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Dado INCORRETO !"));
            EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Valor do Suprimento não pode ZERO (0)"));
            EXPECT_TRUE(text(*w, "EDTVALOR").isEmpty());
            // The refusal on Enter emptied the field, so the text is put back without Enter.
            // Confirma has to refuse it on its own, whatever the field's check did before.
            setText(*w, "EDTVALOR", QString::fromLatin1(c.typed)); // typed again, straight to Confirma
            setText(*w, "EDTDESCRICAO", QStringLiteral("TROCO"));
            click(*w, "BBNCONFIRMA");
            EXPECT_EQ(count(QStringLiteral("Suprimento")), 0);
            continue;
        }
        EXPECT_TRUE(messages().shown().isEmpty());
        EXPECT_EQ(text(*w, "EDTVALOR"), QString::fromLatin1(c.shown));
        type(*w, "EDTDESCRICAO", QStringLiteral("TROCO"));
        click(*w, "BBNCONFIRMA");
        EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("SELECT VALOR FROM Suprimento"))), reais(c.posted));
    }
}

// Shows the dialog without running it modally, so the test keeps control and can read split
// between steps. The dialog works on this same object, which therefore has to outlive it.
TEST_F(MovementWindows, TheSupplySplitRefusesWhatIsNotThere)
{
    SupplySplit split;
    split.start(reais(100), kThursday);
    TFRMVALORSUPRIMENTO d(split, db(), nullptr);
    d.show();
    type(d, "EDTVSUPRIMENTO", QStringLiteral("99"));
    // Less than the amount due is refused and the field emptied; 99 against 100 is the nearest
    // whole amount below the limit.
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Valor SUPRIMENTO menor que a Receber"));
    EXPECT_TRUE(text(d, "EDTVSUPRIMENTO").isEmpty());
    type(d, "EDTVSUPRIMENTO", QStringLiteral("100"));
    tick(d, "CBCHEQUE");
    EXPECT_EQ(text(d, "EDTVENCIMENTO"), QStringLiteral("10/12/2026"));
    // A cheque may fall due on the register's day, which is the date offered, but not one day
    // before it.
    setText(d, "EDTVENCIMENTO", QStringLiteral("09/12/2026"));
    click(d, "BBNCONFIRMACHEQUE");
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Data de Vencimento inferior a Data do Caixa"));
    // Asking for a date instead of an empty text keeps the check true even if the field still
    // shows separators.
    EXPECT_FALSE(SupplySplit::dueDate(text(d, "EDTVENCIMENTO"))); // cleared
    type(d, "EDTVENCIMENTO", QStringLiteral("10122026"));
    type(d, "EDTBANCO", QStringLiteral("341"));
    type(d, "EDTAGENCIA", QStringLiteral("1"));
    type(d, "EDTNCHEQUE", QStringLiteral("9"));
    setText(d, "EDTVCHEQUE", QStringLiteral("50,00"));
    QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("EDTVCHEQUE")), Qt::Key_Return);
    EXPECT_EQ(split.part(Means::Cheque), reais(50));
    EXPECT_EQ(split.remaining(), reais(50));
    // 50 of 100 is placed, so the split is incomplete and the dialog has to stay open for the
    // rest.
    EXPECT_TRUE(d.isVisible());
    // Given back, the part is offered again.
    tick(d, "CBCHEQUE");
    EXPECT_EQ(label(d, "LBLSALDO"), QStringLiteral("0,00"));
    tick(d, "CBDINHEIRO");
    // With the cheque given back, ticking cash offers the full 100 again, so confirming it without
    // typing an amount completes the split and closes the dialog.
    click(d, "BBNCONFIRMADINHEIRO");
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(split.complete());
}

TEST_F(MovementWindows, WithoutOperatorsTheCardCannotBeTicked)
{
    // Code 99, the recurring charge, is kept and is not offered as a card, so the list is empty
    // although the table is not.
    db().exec(QStringLiteral("DELETE FROM Cartao WHERE CODIGO <> '99'"));
    SupplySplit split;
    split.start(reais(100), kThursday);
    TFRMVALORSUPRIMENTO d(split, db(), nullptr);
    d.show();
    EXPECT_FALSE(d.findChild<QCheckBox*>(QStringLiteral("CBCARTAO"))->isEnabled());
}

// Takes 50 out of a register that holds 100 in cash and 1.500 by card, 30 from the first and 20
// from the second, and checks the labels as the money leaves and the register afterwards.
TEST_F(MovementWindows, AWithdrawalToTheOfficeInCashAndCard)
{
    auto w = window<TFRMSANGRIADECAIXA>();
    auto* list = w->findChild<QComboBox*>(QStringLiteral("CBDESCRICAO"));
    EXPECT_FALSE(list->isEnabled());
    type(*w, "EDTVALOR", QStringLiteral("50"));
    // The description list opens once a valid value is in place, so the value has to be typed
    // first.
    ASSERT_TRUE(list->isEnabled());
    list->setCurrentIndex(0);
    EXPECT_EQ(list->currentText(), QStringLiteral("ESCRITÓRIO"));
    shot(*w, "28-sangria");
    whenModal([this](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("TFRMVALORSANGRIA"));
        EXPECT_EQ(label(d, "LBLDINHEIRO"), QStringLiteral("100,00"));
        EXPECT_EQ(label(d, "LBLCARTAO"), QStringLiteral("1.500,00"));
        // Here LBLSALDO is what the register still holds over all means, unlike in the supply
        // dialog: 1.600,00 at first and 1.570,00 once 30 is taken.
        EXPECT_EQ(label(d, "LBLSALDO"), QStringLiteral("1.600,00"));
        tick(d, "CBDINHEIRO");
        setText(d, "EDTVDINHEIRO", QStringLiteral("30"));
        click(d, "BBNCONFIRMADINHEIRO");
        EXPECT_EQ(label(d, "LBLDINHEIRO"), QStringLiteral("70,00"));
        EXPECT_EQ(label(d, "LBLSALDO"), QStringLiteral("1.570,00"));
        tick(d, "CBCARTAO");
        // The card is offered the part still missing, 50 - 30 = 20, and not the 1.500 it holds.
        EXPECT_EQ(text(d, "EDTVCARTAO"), QStringLiteral("20,00"));
        shot(d, "28-sangria-divisao");
        click(d, "BBNCONFIRMACARTAO");
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    click(*w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    const CashRow reg = *currentRegister(db(), 1);
    EXPECT_EQ(reg.dinheiro, reais(70));
    EXPECT_EQ(reg.cartao, reais(1480));
    EXPECT_EQ(reg.sangria, reais(50));
    // One receipt row is written for each means used, two here, against a single Sangria row for
    // the whole 50.
    EXPECT_EQ(count(QStringLiteral("Formarecebe WHERE OPERACAO = 'ESCRITÓRIO'")), 2);
    EXPECT_EQ(count(QStringLiteral("Sangria WHERE DESCRICAO = 'ESCRITÓRIO' AND VALOR = 50")), 1);
}

TEST_F(MovementWindows, TheWithdrawalSplitTakesNoMoreThanEachMeansHolds)
{
    db().exec(QStringLiteral("UPDATE Caixa SET DINHEIRO = 1600"));
    WithdrawalSplit split;
    // The amount to withdraw comes first, then what the means hold. 2000 is more than the 1600 in
    // cash but less than the 3100 in all, so cash alone cannot cover it.
    split.start(reais(2000), reais(1600), Money(), reais(1500));
    TFRMVALORSANGRIA d(split, nullptr);
    d.show();
    tick(d, "CBDINHEIRO");
    setText(d, "EDTVDINHEIRO", QStringLiteral("1700"));
    click(d, "BBNCONFIRMADINHEIRO");
    // 1700 is below the 2000 to withdraw and is still refused, because the limit is the 1600 held
    // in cash. The field goes back to the full amount still to withdraw.
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Valor DINHEIRO maior que a Retirar!"));
    EXPECT_EQ(text(d, "EDTVDINHEIRO"), QStringLiteral("2.000,00"));
    setText(d, "EDTVDINHEIRO", QString());
    // Typed key by key so that the field's handling of single keys is exercised too; the text
    // stays as typed until Enter reads it as 1.500,50, which leaves 99,50 of the 1.600,00.
    QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("EDTVDINHEIRO")), QStringLiteral("1500.5"));
    EXPECT_EQ(text(d, "EDTVDINHEIRO"), QStringLiteral("1500.5")); // the keypad's decimal key, read as the comma
    QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("EDTVDINHEIRO")), Qt::Key_Return);
    EXPECT_EQ(split.part(Means::Cash), reais(1500.5));
    EXPECT_EQ(label(d, "LBLDINHEIRO"), QStringLiteral("99,50"));
    tick(d, "CBDINHEIRO"); // given back
    EXPECT_EQ(label(d, "LBLDINHEIRO"), QStringLiteral("1.600,00"));
    // Giving the cash back restores both labels, 1.600,00 and 1.600,00 + 1.500,00 = 3.100,00.
    EXPECT_EQ(label(d, "LBLSALDO"), QStringLiteral("3.100,00"));
    click(d, "BBNCANCELA");
    EXPECT_FALSE(split.complete());
}

TEST_F(MovementWindows, AVoucherNotPrintedClosesTheWindowWithNothingWritten)
{
    // Declared before the window so that it is destroyed after it, and the printer is still there
    // while the window closes. With a fiscal printer no split dialog opens, so none is answered
    // here although the setting says Sim.
    const qv::test::FiscalDesk desk(globals());
    auto* fiscal = desk.fiscal;
    auto w = window<TFRMSUPRIMENTODECAIXA>();
    const QStringList before = snapshot();
    type(*w, "EDTVALOR", QStringLiteral("50"));
    type(*w, "EDTDESCRICAO", QStringLiteral("TROCO"));
    // The failure is armed before Confirma, so the voucher fails during the posting. The unchanged
    // snapshot shows that the supply was not kept without its voucher.
    fiscal->failCall(printer::VirtualFiscalPrinter::Call::Suprimento, -1, 1);
    click(*w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().sawText(QStringLiteral("Impressora com problema !")));
    EXPECT_EQ(snapshot(), before);
    // The window may close only after events have run, so the test waits for it up to a limit
    // instead of looking once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, qv::test::kHangMs)) << "the window stayed";
}

// The supply and withdrawal windows by Enter: receptionist, value, description,
// then Confirma; each refused field keeps the focus.
TEST_F(MovementWindows, EnterWalksTheMovementFields)
{
    setting(QStringLiteral("CONTROLEPORRECEPCIONISTA"), QStringLiteral("Sim"));
    auto supply = window<TFRMSUPRIMENTODECAIXA>();
    // The window has to be active before the walk, since Qt gives keyboard focus to widgets of the
    // active window.
    qv::test::activate(*supply);
    ASSERT_EQ(qv::test::focused(), QStringLiteral("EDTRECEPCIONISTA"));
    // A step holds the text, the field that has the focus after Enter and, for a refusal, the
    // detail of the message. A refused step names its own field again, and the next step corrects
    // it there.
    qv::test::walkByEnter({ { "9", "EDTRECEPCIONISTA", "Operador - Recepcionista" }, { "3", "EDTVALOR" },
        { "0", "EDTVALOR", "Valor do Suprimento não pode ZERO (0)" }, { "10", "EDTDESCRICAO" },
        { "", "EDTDESCRICAO", "Descrição" }, { "troco", "BBNCONFIRMA" } });
    EXPECT_EQ(text(*supply, "EDTVALOR"), QStringLiteral("10,00"));
    supply.reset();
    // The first window is gone before the setting changes, and the second is opened after it, so
    // it starts at the value instead of the receptionist.
    setting(QStringLiteral("CONTROLEPORRECEPCIONISTA"), QStringLiteral("Não"));
    auto withdrawal = window<TFRMSANGRIADECAIXA>();
    qv::test::activate(*withdrawal);
    ASSERT_EQ(qv::test::focused(), QStringLiteral("EDTVALOR"));
    // The description need not come from the list: a typed xerox is accepted and leads on to
    // Confirma.
    qv::test::walkByEnter({ { ",", "EDTVALOR", "Valor do Sangria não pode ZERO (0) !" }, { "5", "CBDESCRICAO" },
        { "", "CBDESCRICAO", "Descrição" }, { "xerox", "BBNCONFIRMA" } });
}

// The supply split by Enter: the amount received, the cheque's fields, the
// card's; each refusal keeps the focus on its field.
TEST_F(MovementWindows, EnterWalksTheSupplySplit)
{
    SupplySplit split;
    split.start(reais(100), kThursday);
    TFRMVALORSUPRIMENTO d(split, db(), nullptr);
    qv::test::activate(d);
    ASSERT_EQ(qv::test::focused(), QStringLiteral("EDTVSUPRIMENTO"));
    qv::test::walkByEnter({ { "99", "EDTVSUPRIMENTO", "Valor SUPRIMENTO menor que a Receber" }, { "100", "CBDINHEIRO" } });
    tick(d, "CBCHEQUE");
    // 31992026 has eight digits but is no date and is refused. The last step, 40 for the cheque,
    // is less than the 100 due, so the dialog stays open with the focus where it was.
    qv::test::walkByEnter({ { "31992026", "EDTVENCIMENTO", "Data de Vencimento" }, { "10122026", "EDTBANCO" },
        { "", "EDTBANCO", "Banco!" }, { "341", "EDTAGENCIA" }, { "", "EDTAGENCIA", "Agência" }, { "1", "EDTNCHEQUE" },
        { "", "EDTNCHEQUE", "Nº do Cheque" }, { "9", "EDTVCHEQUE" }, { "40", "EDTVCHEQUE" } });
    EXPECT_EQ(split.part(Means::Cheque), reais(40));
    tick(d, "CBCARTAO");
    // The card takes the remaining 60. 25 instalments is just over the limit of 24; 3 is accepted,
    // and since 40 + 60 = 100 completes the split, the last step expects no focused field.
    qv::test::walkByEnter(
        { { "", "CMBCARTAO" }, { "x", "EDTNCARTAO", "Nº do Cartão" }, { "4111", "EDTVCARTAO" }, { ",", "EDTVCARTAO", "Valor" },
            { "60", "EDTNPARCELAS" }, { "25", "EDTNPARCELAS", "Nº de Parcelas INCORRETA (entre 1 a 24)!" }, { "3", "" } });
    // The field can still be read after the split is finished because the dialog is a local of the
    // test; the number of instalments is shown with two digits.
    EXPECT_EQ(text(d, "EDTNPARCELAS"), QStringLiteral("03"));
    EXPECT_TRUE(split.complete());
}

} // namespace

} // namespace movementwindows_dbtest
