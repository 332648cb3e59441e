/*
 * Drives the payment dialog through its widgets' names, over a database seeded with three card
 * operators, and checks labels, focus, messages and booked parts. Some tests open it from the
 * receipts window and queue their actions before the call that blocks; the others build it
 * directly over the fixture's forms_ and can compare the screen with what is booked there. The
 * steps follow a fixed order: the received amount is accepted, a means is ticked, its panel is
 * filled and confirmed. The dialog closes itself once the booked parts add up to the total.
 */
#include "receipts/receiptdeskseam.h"
#include "receiptsfixture.h"

#include "receipts/paymentformsdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace paymentformsdialog_dbtest {

namespace {

// The dialog books into forms_ itself, so a test can read parts, cheques and what remains from it
// even after the dialog has closed. Tests that go through the receipts window leave both members
// unused and read the window's receipt instead.
class PaymentFormsDialog : public ReceiptsWindow {
protected:
    // The base must run first, because insert needs its database. Two credit operators let a test
    // choose one that is not preselected, and the single debit operator makes the debit code
    // predictable: 08.
    void SetUp() override
    {
        ReceiptsWindow::SetUp();
        insert(QStringLiteral("Cartao"),
            { { "CODIGO", "07" }, { "DESCRICAO", "VISA" }, { "DIAS_PRAZO", 30 }, { "CREDITO_DEBITO", "C" } });
        insert(QStringLiteral("Cartao"),
            { { "CODIGO", "08" }, { "DESCRICAO", "ELO" }, { "DIAS_PRAZO", 1 }, { "CREDITO_DEBITO", "D" } });
        insert(QStringLiteral("Cartao"),
            { { "CODIGO", "09" }, { "DESCRICAO", "MASTER" }, { "DIAS_PRAZO", 30 }, { "CREDITO_DEBITO", "C" } });
    }

    // The dialog over that total as the receipts window would open it.
    std::unique_ptr<TFRMFORMARECEBIMENTOS> dialog(const char* total, const char* limit = "10", bool dependants = false)
    {
        // The offer is filled by hand here, so its "code - description" entries have to match the
        // Cartao rows inserted in SetUp.
        offer_ = { { QStringLiteral("07 - VISA"), QStringLiteral("09 - MASTER") }, { QStringLiteral("08 - ELO") }, true,
            reais(limit), false, {} };
        // Each call starts the forms afresh, so a test may call dialog() twice and the second
        // dialog finds nothing booked from the first.
        forms_.start(reais(total), QDate(2020, 3, 10), offer_.pendingLimit);
        auto d = std::make_unique<TFRMFORMARECEBIMENTOS>(forms_, offer_, dependants, nullptr);
        // Qt gives keyboard focus only within the active window, and many checks here ask which
        // widget has it.
        qv::test::activate(*d);
        return d;
    }
    // click() toggles, so a second tick on the same box unticks it and gives the part back. On a
    // disabled box it does nothing.
    static void tick(QWidget& d, const char* name) { box(d, name)->click(); }
    static QLineEdit* edit(QWidget& d, const char* name) { return child<QLineEdit>(d, QString::fromLatin1(name)); }
    // Sets the whole text at once and then presses Return, which is what makes the dialog act on
    // the field. setText works on a read-only field too, and some tests use that to show that
    // Return there changes nothing.
    static void enter(QWidget& d, const char* name, const QString& text)
    {
        QLineEdit* e = edit(d, name);
        e->setFocus();
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // isVisible() also needs every parent to be shown, so the answer means something only while
    // the dialog itself is open.
    static bool panelShown(QWidget& d, const char* name) { return child(d, QString::fromLatin1(name))->isVisible(); }
    // Runs the test's hands on the dialog the window shows modally.
    static void whenModal(std::function<void(QDialog&)> hands)
    {
        // The zero timer fires once an event loop runs, which here is the dialog's own modal loop.
        // It must therefore be queued before the call that opens the dialog. The hands are
        // captured by copy because whenModal has returned by then.
        QTimer::singleShot(0, [hands] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A fatal assertion inside a lambda leaves just the lambda: the hands are skipped, and
            // the test goes on after the modal call.
            ASSERT_NE(d, nullptr);
            qv::test::activate(*d);
            hands(*d);
            // Ends the modal loop when the hands left the dialog open, so that the blocked test
            // can go on; paymentForms() then returns false. Hands that do not finish the payment
            // should close their part panel first, because Cancela is disabled while one is open.
            if (d->isVisible())
                button(*d, "BBNCANCELA")->click();
        });
    }
    void shot(QWidget& d, const char* name)
    {
        // Pictures are taken in the SQLite run alone, so runs on other engines leave them as they
        // are.
        if (engine() == db::Engine::SQLite)
            screenshot(d, name);
    }

    PaymentForms forms_;
    PaymentOffer offer_;
};

TEST_F(PaymentFormsDialog, ChangeCashAndCreditCardThroughTheReceiptsWindow)
{
    auto w = open();
    // The total is written straight into the desk's receipt, which saves the test from entering
    // items first. The dialog then shows it as its total and proposes it as the amount received.
    ReceiptDeskSeam::receipt(w->desk()).VALOR_TOTAL_RECEBER = reais("12,50");
    whenModal([this](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("TFRMFORMARECEBIMENTOS"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Forma de Recebimentos"));
        EXPECT_EQ(labelText(d, "LBLTOTAL"), QStringLiteral("12,50"));
        EXPECT_EQ(edit(d, "EDTVRECEBIDO")->text(), QStringLiteral("12,50"));
        EXPECT_FALSE(child(d, QStringLiteral("LBLDEPENDENTE"))->isVisible());
        shot(d, "34-formas.png");
        // More than the total may be received: 20 less 12,50 gives 7,50 change. Once accepted, the
        // field is hidden and a panel shows the amount in its place.
        enter(d, "EDTVRECEBIDO", QStringLiteral("20"));
        EXPECT_EQ(labelText(d, "LBLTROCO"), QStringLiteral("7,50"));
        EXPECT_EQ(labelText(d, "PNLVRECEBIDO"), QStringLiteral("20,00"));
        EXPECT_FALSE(edit(d, "EDTVRECEBIDO")->isVisible());

        // An open part panel locks the group of means and the dialog's Cancela until that part is
        // confirmed or given up, so one part is entered at a time.
        tick(d, "CBDINHEIRO");
        EXPECT_TRUE(panelShown(d, "PNLDINHEIRO"));
        EXPECT_FALSE(child(d, QStringLiteral("GBTIPOS"))->isEnabled());
        EXPECT_FALSE(button(d, "BBNCANCELA")->isEnabled());
        EXPECT_EQ(edit(d, "EDTVDINHEIRO")->text(), QStringLiteral("12,50"));
        // Less than the proposed 12,50 is taken, which leaves 7,50 open and so keeps the dialog on
        // screen. LBLSALDO shows the sum booked so far, not what is still missing.
        enter(d, "EDTVDINHEIRO", QStringLiteral("5"));
        EXPECT_EQ(labelText(d, "LBLDINHEIRO"), QStringLiteral("5,00"));
        EXPECT_EQ(labelText(d, "LBLSALDO"), QStringLiteral("5,00"));
        EXPECT_FALSE(panelShown(d, "PNLDINHEIRO"));
        EXPECT_TRUE(d.isVisible());

        tick(d, "CBCARTAO_C");
        auto* list = child<QComboBox>(d, QStringLiteral("CMBCARTAOCREDITO"));
        ASSERT_EQ(list->count(), 2); // credit operators only, never the recurring "99"
        EXPECT_EQ(list->currentText(), QStringLiteral("07 - VISA"));
        EXPECT_EQ(qv::test::focused(), QStringLiteral("CMBCARTAOCREDITO"));
        // Moves from the preselected 07 to the second entry, 09 - MASTER, so that the code checked
        // at the end proves the choice was followed.
        list->setCurrentIndex(1);
        EXPECT_EQ(edit(d, "EDTVCARTAO_C")->text(), QStringLiteral("7,50"));
        EXPECT_EQ(edit(d, "EDTNPARCELAS_C")->text(), QStringLiteral("1"));
        enter(d, "EDTNCARTAO_C", QStringLiteral("5500"));
        // Return on the card's value moves on to the instalments and books nothing yet; Return on
        // the instalments books the part.
        enter(d, "EDTVCARTAO_C", QStringLiteral("7,50"));
        EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTNPARCELAS_C"));
        edit(d, "EDTNPARCELAS_C")->setText(QStringLiteral("3"));
        shot(d, "34-formas-cartao.png");
        // Books 7,50 on the card beside the 5 in cash. That makes the full 12,50, so the dialog
        // accepts and closes by itself.
        QTest::keyClick(edit(d, "EDTNPARCELAS_C"), Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    // Opens the dialog and blocks, so the hands queued above run inside this call. It returns true
    // when the dialog was accepted.
    EXPECT_TRUE(w->paymentForms());
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    const ReceiptInProgress& r = w->receipt();
    // The receipt keeps the amount handed over, 20, change included, while the cash and card parts
    // add up to the 12,50 due.
    EXPECT_EQ(r.VALOR_RECEBIDO, reais("20"));
    EXPECT_EQ(r.VALOR_DINHEIRO, reais("5"));
    EXPECT_EQ(r.VALOR_CARTAO_CREDITO, reais("7,50"));
    EXPECT_EQ(r.PARCELAS_CARTAO_CREDITO, 3);
    EXPECT_EQ(r.CODIGO_CARTAO_CREDITO, QStringLiteral("09"));
    EXPECT_EQ(r.creditCardNumber, QStringLiteral("5500"));
    EXPECT_EQ(r.VENCIMENTO_CARTAO_CREDITO, QStringLiteral("10/03/2020"));
}

// By keys: a part booked with Enter leaves the focus on the next means still
// free, so a Tab and a Space go on to another means and never give back
// the part just typed.
TEST_F(PaymentFormsDialog, ABookedPartIsLeftForTheNextFreeMeans)
{
    auto d = dialog("12,50");
    QLineEdit* received = edit(*d, "EDTVRECEBIDO");
    // Selecting the proposed amount lets the typed keys replace it instead of adding to it. The
    // key helpers used in this test name no widget, so they act on whatever has the focus.
    received->selectAll();
    qv::test::enter(QStringLiteral("20"));
    // Fatal on purpose: with the focus elsewhere, the Space that follows would press another
    // widget and the later checks would mean nothing.
    ASSERT_EQ(qv::test::focused(), QStringLiteral("CBDINHEIRO"));
    qv::test::press(Qt::Key_Space);
    ASSERT_EQ(qv::test::focused(), QStringLiteral("EDTVDINHEIRO"));
    edit(*d, "EDTVDINHEIRO")->selectAll();
    qv::test::enter(QStringLiteral("5"));
    EXPECT_EQ(labelText(*d, "LBLDINHEIRO"), QStringLiteral("5,00"));
    // Cash is booked, so the focus passes over its box to the next one. Had it stayed there, a
    // Space would untick cash and give the 5 back.
    EXPECT_EQ(qv::test::focused(), QStringLiteral("CBCHEQUE"));
    // Tab goes from the cheque box to the credit card box without ticking the cheque, and Space
    // then opens the card panel.
    qv::test::press(Qt::Key_Tab);
    qv::test::press(Qt::Key_Space);
    EXPECT_EQ(labelText(*d, "LBLDINHEIRO"), QStringLiteral("5,00"));
    EXPECT_EQ(forms_.part(Means::Cash), reais("5"));
    EXPECT_TRUE(panelShown(*d, "PNLCARTAO_C"));
    EXPECT_EQ(qv::test::focused(), QStringLiteral("CMBCARTAOCREDITO"));
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
}

TEST_F(PaymentFormsDialog, CancelaOnTheWindowLeavesNothingReceived)
{
    auto w = open();
    ReceiptDeskSeam::receipt(w->desk()).VALOR_TOTAL_RECEBER = reais("12,50");
    whenModal([](QDialog& d) {
        // The received amount is never confirmed here: ticking accepts the proposed 12,50 on the
        // way.
        tick(d, "CBDINHEIRO");
        enter(d, "EDTVDINHEIRO", QStringLiteral("5"));
        button(d, "BBNCANCELA")->click();
    });
    // Cancelling drops the 5 already booked as well as the accepted amount, so the window's
    // receipt is left with zero received.
    EXPECT_FALSE(w->paymentForms());
    EXPECT_TRUE(w->receipt().VALOR_RECEBIDO.isZero());
}

TEST_F(PaymentFormsDialog, NoPanelBeforeTheAmountIsAcceptedAndNoSecondAcceptance)
{
    auto d = dialog("12,50");
    // 12,4 is read as 12,40, ten cents short of the total. The tick is refused and taken back, and
    // the field is emptied and focused for a new amount.
    edit(*d, "EDTVRECEBIDO")->setText(QStringLiteral("12,4"));
    tick(*d, "CBCHEQUE");
    // value(0) yields an empty request when no message was shown, so a missing message fails the
    // comparison instead of crashing the test.
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Valor Recebido menor que a Receber!"));
    EXPECT_FALSE(box(*d, "CBCHEQUE")->isChecked());
    EXPECT_FALSE(panelShown(*d, "PNLCHEQUE"));
    EXPECT_TRUE(edit(*d, "EDTVRECEBIDO")->text().isEmpty());
    EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTVRECEBIDO"));

    // A tick with enough received accepts it on the way.
    edit(*d, "EDTVRECEBIDO")->setText(QStringLiteral("15"));
    tick(*d, "CBDINHEIRO");
    EXPECT_EQ(labelText(*d, "LBLTROCO"), QStringLiteral("2,50"));
    // The cash booked, 2,50, happens to equal the change of 15 less 12,50. The two labels below
    // therefore show the same text for different reasons.
    enter(*d, "EDTVDINHEIRO", QStringLiteral("2,5"));
    EXPECT_EQ(labelText(*d, "LBLSALDO"), QStringLiteral("2,50"));
    // The accepted field is read-only: Enter there throws nothing booked away.
    QLineEdit* received = edit(*d, "EDTVRECEBIDO");
    EXPECT_TRUE(received->isReadOnly());
    received->setText(QStringLiteral("100"));
    QTest::keyClick(received, Qt::Key_Return);
    EXPECT_EQ(labelText(*d, "LBLSALDO"), QStringLiteral("2,50"));
    EXPECT_EQ(labelText(*d, "LBLTROCO"), QStringLiteral("2,50"));
    EXPECT_EQ(forms_.received(), reais("15"));
    // 12,50 less the 2,50 in cash; the ignored 100 has changed neither the received amount nor
    // what remains.
    EXPECT_EQ(forms_.remaining(), reais("10"));

    // Unticking the cash gives its part back.
    tick(*d, "CBDINHEIRO");
    EXPECT_EQ(labelText(*d, "LBLDINHEIRO"), QStringLiteral("0,00"));
    EXPECT_EQ(labelText(*d, "LBLSALDO"), QStringLiteral("0,00"));
    EXPECT_EQ(forms_.remaining(), reais("12,50"));
}

TEST_F(PaymentFormsDialog, LargeTotalsAreShownWholeWhileTypingStopsAtEightCharacters)
{
    auto d = dialog("12345,67");
    // With its separators the proposed amount has nine characters, one more than can be typed, and
    // it must not be cut short.
    EXPECT_EQ(edit(*d, "EDTVRECEBIDO")->text(), QStringLiteral("12.345,67"));
    QTest::keyClick(edit(*d, "EDTVRECEBIDO"), Qt::Key_Return);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    tick(*d, "CBDINHEIRO");
    QLineEdit* cash = edit(*d, "EDTVDINHEIRO");
    EXPECT_EQ(cash->text(), QStringLiteral("12.345,67"));
    cash->clear();
    // Nine digits are typed one key at a time into the emptied field and the ninth is dropped.
    QTest::keyClicks(cash, QStringLiteral("123456789"));
    EXPECT_EQ(cash->text(), QStringLiteral("12345678"));
    // Set by the program, the nine-character amount is kept whole, and the confirm button books it
    // in full.
    cash->setText(QStringLiteral("12.345,67"));
    button(*d, "BBNCONFIRMADINHEIRO")->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(forms_.part(Means::Cash), reais("12345,67"));
}

TEST_F(PaymentFormsDialog, ThreeChequesInARowAndThe31stGivesAllBack)
{
    auto d = dialog("300");
    enter(*d, "EDTVRECEBIDO", QStringLiteral("300"));
    tick(*d, "CBCHEQUE");
    // The first cheque is proposed for the cash day and for everything still to receive.
    EXPECT_EQ(edit(*d, "EDTVENCIMENTO")->text(), QStringLiteral("10/03/2020"));
    EXPECT_EQ(edit(*d, "EDTVCHEQUE")->text(), QStringLiteral("300,00"));
    EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTVENCIMENTO"));
    enter(*d, "EDTVENCIMENTO", QStringLiteral("10/03/2020"));
    enter(*d, "EDTBANCO", QStringLiteral("341"));
    enter(*d, "EDTAGENCIA", QStringLiteral("0123"));
    enter(*d, "EDTNCHEQUE", QStringLiteral("000123"));
    enter(*d, "EDTVCHEQUE", QStringLiteral("100"));
    EXPECT_EQ(labelText(*d, "LBLNUMCHEQUE"), QStringLiteral("1"));
    EXPECT_EQ(labelText(*d, "LBLCHEQUE"), QStringLiteral("100,00"));
    // The next cheque is proposed 30 days after the last one: from 10 March, with 31 days in that
    // month, this is 9 April.
    EXPECT_EQ(edit(*d, "EDTVENCIMENTO")->text(), QStringLiteral("09/04/2020"));
    // The number is counted on as an integer, so 000123 becomes 124 without its leading zeros. The
    // bank is kept, and the value becomes what remains, 300 less 100.
    EXPECT_EQ(edit(*d, "EDTNCHEQUE")->text(), QStringLiteral("124"));
    EXPECT_EQ(edit(*d, "EDTBANCO")->text(), QStringLiteral("341"));
    EXPECT_EQ(edit(*d, "EDTVCHEQUE")->text(), QStringLiteral("200,00"));
    EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTVCHEQUE"));
    shot(*d, "34-formas-cheques.png");
    // Books the second 100 and leaves the last 100 proposed. The button then confirms the third
    // cheque as it stands, numbered 125, which completes the 300 and closes the dialog.
    enter(*d, "EDTVCHEQUE", QStringLiteral("100"));
    button(*d, "BBNCONFIRMACHEQUE")->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(forms_.cheques().size(), 3);
    EXPECT_EQ(forms_.cheques()[2].number, QStringLiteral("125"));
    EXPECT_EQ(forms_.part(Means::Cheque), reais("300"));
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();

    d = dialog("300");
    tick(*d, "CBCHEQUE");
    enter(*d, "EDTBANCO", QStringLiteral("1"));
    enter(*d, "EDTAGENCIA", QStringLiteral("2"));
    enter(*d, "EDTNCHEQUE", QStringLiteral("1"));
    // After each cheque the next one is already filled in, so only the value is needed. Thirty
    // cheques of 1 use the numbers 1 to 30 and book 30,00, and 31 is proposed next.
    for (int i = 0; i < 30; ++i)
        enter(*d, "EDTVCHEQUE", QStringLiteral("1"));
    EXPECT_EQ(labelText(*d, "LBLNUMCHEQUE"), QStringLiteral("30"));
    EXPECT_EQ(labelText(*d, "LBLSALDO"), QStringLiteral("30,00"));
    EXPECT_EQ(edit(*d, "EDTNCHEQUE")->text(), QStringLiteral("31"));
    // The refused cheque does not just stay out: the 30 before it are given back too, the box is
    // unticked and the other means are free again.
    enter(*d, "EDTVCHEQUE", QStringLiteral("1"));
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Número MÁXIMO de 30 Cheques!"));
    EXPECT_FALSE(box(*d, "CBCHEQUE")->isChecked());
    EXPECT_FALSE(panelShown(*d, "PNLCHEQUE"));
    EXPECT_TRUE(child(*d, QStringLiteral("GBTIPOS"))->isEnabled());
    EXPECT_EQ(labelText(*d, "LBLSALDO"), QStringLiteral("0,00"));
    EXPECT_EQ(labelText(*d, "LBLCHEQUE"), QStringLiteral("0,00"));
    EXPECT_TRUE(forms_.cheques().isEmpty());

    // The panel's Cancela after two cheques gives both back; the dialog's leaves nothing received.
    tick(*d, "CBCHEQUE");
    enter(*d, "EDTBANCO", QStringLiteral("1"));
    enter(*d, "EDTAGENCIA", QStringLiteral("2"));
    enter(*d, "EDTNCHEQUE", QStringLiteral("1"));
    enter(*d, "EDTVCHEQUE", QStringLiteral("50"));
    enter(*d, "EDTVCHEQUE", QStringLiteral("60"));
    EXPECT_EQ(labelText(*d, "LBLSALDO"), QStringLiteral("110,00"));
    // The panel's own Cancela drops both cheques, 50 and 60, but keeps the dialog open and the
    // received amount accepted, so the full 300 remains to be paid.
    button(*d, "BBNCANCELACHEQUE")->click();
    EXPECT_EQ(labelText(*d, "LBLSALDO"), QStringLiteral("0,00"));
    EXPECT_EQ(forms_.remaining(), reais("300"));
    button(*d, "BBNCANCELA")->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(forms_.received().isZero());
}

TEST_F(PaymentFormsDialog, ChequeFieldsRefusedOneByOne)
{
    auto d = dialog("300");
    tick(*d, "CBCHEQUE");
    // Each refusal leaves the panel open, so the following entries carry on in the same cheque.
    // The messages pile up and are compared together at the end.
    enter(*d, "EDTBANCO", QString());
    enter(*d, "EDTVENCIMENTO", QStringLiteral("31/02/2020"));
    // A real date, but one day before the cash day. Together with the confirm click that follows
    // it adds a single message to the list.
    enter(*d, "EDTVENCIMENTO", QStringLiteral("09/03/2020"));
    button(*d, "BBNCONFIRMACHEQUE")->click();
    enter(*d, "EDTVENCIMENTO", QStringLiteral("10/03/2020"));
    enter(*d, "EDTBANCO", QStringLiteral("1"));
    enter(*d, "EDTAGENCIA", QStringLiteral("2"));
    enter(*d, "EDTNCHEQUE", QStringLiteral("3"));
    // One cent above what remains. After the refusal the field is set back to the highest value
    // allowed, 300,00.
    enter(*d, "EDTVCHEQUE", QStringLiteral("300,01"));
    EXPECT_EQ(edit(*d, "EDTVCHEQUE")->text(), QStringLiteral("300,00"));
    enter(*d, "EDTVCHEQUE", QStringLiteral("0"));
    QStringList details;
    for (const MessageRequest& m : messages().shown())
        details << m.detail;
    // Comparing the whole list also catches a message too many or in the wrong order. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(details,
        (QStringList { QStringLiteral("Banco!"), QStringLiteral("Data de Vencimento!"),
            QStringLiteral("Data de Vencimento inferior a Data do Caixa"), QStringLiteral("Valor Cheque maior que a Receber!"),
            QStringLiteral("Valor Cheque NÃO pode ser Zero!") }));
    EXPECT_TRUE(forms_.cheques().isEmpty());
    EXPECT_EQ(labelText(*d, "LBLNUMCHEQUE"), QStringLiteral("0"));
}

TEST_F(PaymentFormsDialog, APendingDebtOneCentAboveTheLimitIsRefused)
{
    auto d = dialog("12,50", "10");
    enter(*d, "EDTVRECEBIDO", QStringLiteral("12,50"));
    tick(*d, "CBDINHEIRO");
    // Chosen so that 12,50 less 2,49 leaves 10,01, one cent above the limit of 10.
    enter(*d, "EDTVDINHEIRO", QStringLiteral("2,49"));
    tick(*d, "CBPENDENCIA");
    EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTPENDENCIA"));
    // A pending debt needs a description: with an empty one, Return shows a message and does not
    // move on to the value.
    enter(*d, "EDTPENDENCIA", QString());
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Descrição"));
    qv::test::type(*d, "EDTPENDENCIA", QStringLiteral("resto"));
    EXPECT_EQ(edit(*d, "EDTPENDENCIA")->text(), QStringLiteral("RESTO"));
    EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTVPENDENCIA"));
    enter(*d, "EDTVPENDENCIA", QStringLiteral("10,01"));
    EXPECT_EQ(messages().shown().value(1).detail, QStringLiteral("Valor Pendência maior que o Limite!"));
    EXPECT_EQ(edit(*d, "EDTVPENDENCIA")->text(), QStringLiteral("10,01")); // what is left, as proposed
    EXPECT_TRUE(d->isVisible());
    // Exactly the limit is accepted. The parts now make 12,49, so one cent is missing and the
    // dialog stays open.
    enter(*d, "EDTVPENDENCIA", QStringLiteral("10"));
    EXPECT_EQ(labelText(*d, "LBLPENDENCIA"), QStringLiteral("10,00"));
    enter(*d, "EDTVRECEBIDO", QStringLiteral("1")); // nothing: the field is read-only
    // Unticks the cash and gives its 2,49 back, which leaves 2,50 for the debit card.
    tick(*d, "CBDINHEIRO");
    EXPECT_EQ(labelText(*d, "LBLSALDO"), QStringLiteral("10,00"));
    tick(*d, "CBCARTAO_D");
    enter(*d, "EDTNCARTAO_D", QStringLiteral("1234"));
    // Debit has no visible instalments field, so Return on the value goes to the confirm button.
    // Pressing that books 2,50 beside the pending 10 and closes the dialog.
    enter(*d, "EDTVCARTAO_D", QStringLiteral("2,50"));
    EXPECT_EQ(qv::test::focused(), QStringLiteral("BBNCONFIRMACARTAO_D"));
    QTest::keyClick(button(*d, "BBNCONFIRMACARTAO_D"), Qt::Key_Space);
    EXPECT_FALSE(d->isVisible());
    // A fresh record shows exactly what handOver writes: the cash given back is no longer ticked,
    // and debit counts as one instalment although none was asked for.
    ReceiptInProgress r;
    forms_.handOver(r);
    EXPECT_EQ(r.DESCRICAO_PENDENCIA, QStringLiteral("RESTO"));
    EXPECT_EQ(r.VALOR_PENDENCIA, reais("10"));
    EXPECT_EQ(r.VALOR_CARTAO_DEBITO, reais("2,50"));
    EXPECT_EQ(r.CODIGO_CARTAO_DEBITO, QStringLiteral("08"));
    EXPECT_EQ(r.PARCELAS_CARTAO_DEBITO, 1);
    EXPECT_FALSE(r.meansTicked[int(Means::Cash)]);
}

TEST_F(PaymentFormsDialog, WhatTheDeskOffersFollowsRightsPrinterOperatorsAndGateway)
{
    set("Sacvar2", "galaxId", QStringLiteral("123"));
    set("Sacvar2", "LIMITE_PENDENCIA", 25.5);
    // The pending debt is withheld only where "Sim" meets printer type 1; changing either of the
    // two makes it available.
    const struct {
        const char* right;
        int printer;
        bool pending;
    } cases[] = { { "Sim", 1, false }, { "Não", 1, true }, { "Sim", 0, true } };
    // The window is opened once, before the right and the printer type are changed. The cases
    // therefore also show that the offer is worked out anew for each dialog.
    auto w = open();
    ReceiptDeskSeam::receipt(w->desk()).VALOR_TOTAL_RECEBER = reais("10");
    ReceiptDeskSeam::receipt(w->desk()).INCLUI_DEPENDENTES = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.right) + " " + std::to_string(c.printer));
        set("Usuarios", "C_PENDENCIA_BAIXA", QString::fromUtf8(c.right));
        globals().CONTROLE_TIPO_IMPRESSORA = qint16(c.printer);
        // These hands just look, so whenModal cancels the dialog afterwards and paymentForms()
        // returns false. Capturing c by reference is fine because the dialog runs within this turn
        // of the loop.
        whenModal([&c](QDialog& d) {
            EXPECT_EQ(box(d, "CBPENDENCIA")->isEnabled(), c.pending);
            // The academy has a gateway id: the recurring card is offered.
            EXPECT_TRUE(box(d, "CBCARTAO_R")->isEnabled());
            EXPECT_TRUE(box(d, "CBCARTAO_C")->isEnabled());
            EXPECT_TRUE(child(d, QStringLiteral("LBLDEPENDENTE"))->isVisible());
            EXPECT_FALSE(child(d, QStringLiteral("EDTNPARCELAS_D"))->isVisible());
        });
        EXPECT_FALSE(w->paymentForms());
    }
    EXPECT_EQ(w->payment().total(), reais("10"));

    // Only the recurring operator left for credit, none for debit: neither card can be ticked.
    db().exec(QStringLiteral("DELETE FROM Cartao WHERE CODIGO <> '99'"));
    // Ticking the pending debt first accepts the proposed 10. As the debt then covers the whole
    // total, the dialog closes as accepted.
    whenModal([](QDialog& d) {
        EXPECT_FALSE(box(d, "CBCARTAO_C")->isEnabled());
        EXPECT_FALSE(box(d, "CBCARTAO_D")->isEnabled());
        tick(d, "CBPENDENCIA");
        enter(d, "EDTPENDENCIA", QStringLiteral("X"));
        enter(d, "EDTVPENDENCIA", QStringLiteral("10"));
    });
    EXPECT_TRUE(w->paymentForms()); // within the limit read from Controle2
    EXPECT_EQ(w->receipt().VALOR_PENDENCIA, reais("10"));
}

} // namespace

} // namespace paymentformsdialog_dbtest

} // namespace qv::test
