/*
 * Drives the receipts window, its payment forms and the recurring card dialog as a user would,
 * with the fake gateway answering in place of the service. Each dialog is modal, so the call that
 * opens it does not return until it closes; whenModal() therefore has to be armed first, and
 * nested where one dialog opens another. What the recurring dialog books passes through the split
 * of the payment forms into the receipt in progress, and from there the posting sends it as a
 * bill. The tests follow that path through labels, focus, messages and the receipt's fields.
 */
#include "receipts/receiptsfixture.h"

#include "platform/progress/progress.h"
#include "receipts/paymentformsdialog.h"
#include "receipts/posting.h"
#include "receipts/receiptdeskseam.h"
#include "support/fakegateway.h"
#include "support/hang.h"
#include "support/told.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace recurringdesk_dbtest {

using Reply = net::FakeGateway::Reply;

namespace {

// The recurring card at the receipts desk, against the gateway's stand-in.
class RecurringDesk : public ReceiptsWindow {
protected:
    void SetUp() override
    {
        // The base class prepares the database and settings that the lines below then change.
        ReceiptsWindow::SetUp();
        set("Sacvar", "RECEBIMENTO_DINHEIRO", QStringLiteral("Não"));
        set("Sacvar2", "galaxUrl", fake_.address());
        set("Sacvar2", "galaxId", QStringLiteral("4321"));
        set("Sacvar2", "galaxHash", QStringLiteral("hash"));
        // The recurring card needs the member's CPF, e-mail and mobile number; with one missing
        // the lookup would end in a message instead of an answer.
        db().exec(QStringLiteral("UPDATE AlunosAtivos SET CPF = '123.456.789-09', EMAIL = 'maria@example.com', "
                                 "TELEFONE_CELULAR = '021987654321'"));
        // One operator and one brand suffice, because the dialog starts on the first of each. The
        // brand's maximum of 12 leaves room for the three instalments of the plan.
        fake_.setDefault(QStringLiteral("getOperatorList"),
            Reply::json(R"({"type":true,"operators":[{"name":"cielo","displayName":"Cielo"}]})"));
        fake_.setDefault(QStringLiteral("getCardBrandsByOperator"),
            Reply::json(R"({"type":true,"brands":[{"name":"visa","displayName":"Visa","maxNumberOfInstallments":"12"}]})"));
    }

    // The hands run on the dialog of that class once it is the modal one: the
    // recurring dialog asks the gateway before it is shown.
    static void whenModal(const char* windowClass, std::function<void(QDialog&)> hands)
    {
        // A repeated poll rather than a single shot, since nobody knows how long the gateway's
        // answers will delay the dialog. The timer also fires inside the event loop of the modal
        // dialog, which is what lets the hands work there.
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, windowClass, hands] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Another dialog may be the modal one meanwhile, as when the payment forms wait
            // beneath; the poll then simply tries again at the next tick.
            if (!d || d->objectName() != QLatin1String(windowClass) || !d->isVisible())
                return;
            // Stopped before the hands run: they may open a further dialog with its own event
            // loop, in which this timer would otherwise fire and start them a second time.
            poll->stop();
            // Deleted later and not at once, because the lambda now running belongs to this
            // timer's connection.
            poll->deleteLater();
            qv::test::activate(*d);
            hands(*d);
            // If the hands leave the dialog open it is cancelled here, as otherwise its event loop
            // would never end and the opening call would not return. Tests that only look at a
            // dialog rely on this.
            if (d->isVisible())
                d->reject();
        });
        poll->start();
    }
    // Replaces whatever amount stands in the field and then presses Return, as the desk would.
    static void cash(QWidget& forms, const char* value)
    {
        auto* e = child<QLineEdit>(forms, QStringLiteral("EDTVDINHEIRO"));
        e->setText(QString::fromLatin1(value));
        QTest::keyClick(e, Qt::Key_Return);
    }
    static QString text(QWidget& d, const char* name) { return child<QLineEdit>(d, QString::fromLatin1(name))->text(); }

    // The payment forms over a total of neither fee nor plan, the recurring card offered.
    std::unique_ptr<TFRMFORMARECEBIMENTOS> forms(const char* total)
    {
        offer_.recurring = true;
        offer_.recurringRequest.db = &db();
        offer_.recurringRequest.matricula = QStringLiteral("0000000123");
        offer_.recurringRequest.opening = QDate(2020, 3, 10);
        split_.start(reais(total), QDate(2020, 3, 10), Money());
        auto d = std::make_unique<TFRMFORMARECEBIMENTOS>(split_, offer_, false, nullptr);
        qv::test::activate(*d);
        return d;
    }
    // The amount typed, then Enter there and in the instalments, which read it.
    static void typeAmount(QDialog& d, const QString& typed)
    {
        // Typed key by key and not set as text, so that the limit on the typed length applies as
        // it does at the keyboard.
        auto* amount = child<QLineEdit>(d, QStringLiteral("EDTVCARTAO_R"));
        amount->clear();
        amount->setFocus();
        QTest::keyClicks(amount, typed);
        QTest::keyClick(amount, Qt::Key_Return);
        QTest::keyClick(child<QLineEdit>(d, QStringLiteral("EDTNPARCELAS_R")), Qt::Key_Return);
    }

    // The gateway and the two objects behind forms(). The tests that open the payment forms from
    // the receipts window use that window's own receipt instead of split_ and offer_.
    net::FakeGateway fake_;
    PaymentForms split_;
    PaymentOffer offer_;
};

TEST_F(RecurringDesk, ThePlanPaidByRecurringCardAtTheKeyboardClosesThePaymentForms)
{
    // Fixes the bill's id, the first year offered for the card and the date of the first charge.
    const ClockOverride clock(QDateTime(QDate(2020, 3, 10), QTime(14, 7, 9)));
    auto w = planWithAMonth();
    const Money total = w->receipt().VALOR_TOTAL_RECEBER;
    ASSERT_EQ(total, reais("150"));
    // Armed before paymentForms() below, which blocks until the forms are closed.
    whenModal("TFRMFORMARECEBIMENTOS", [this](QDialog& forms) {
        ASSERT_EQ(forms.objectName(), QStringLiteral("TFRMFORMARECEBIMENTOS"));
        ASSERT_TRUE(box(forms, "CBCARTAO_R")->isEnabled());
        qv::test::tabTo("EDTVRECEBIDO");
        qv::test::enter(QStringLiteral("150"));
        // Armed before the click on the recurring card, as that click does not return until the
        // inner dialog has closed. The forms may be captured by reference for the same reason:
        // they outlive the click.
        whenModal("TFRMRECORRENTE", [this, &forms](QDialog& d) {
            ASSERT_EQ(d.objectName(), QStringLiteral("TFRMRECORRENTE"));
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Recorrente"));
            // While the recurring dialog is open the other payment types are locked, so the split
            // cannot change underneath it.
            EXPECT_FALSE(forms.findChild<QWidget*>(QStringLiteral("GBTIPOS"))->isEnabled());
            EXPECT_EQ(labelText(d, "LBLSITUACAO"), QStringLiteral("Aluno já cadastrado"));
            // A customer the service already knows can be changed but not added again.
            EXPECT_FALSE(button(d, "SBINCLUIR")->isEnabled());
            EXPECT_TRUE(button(d, "SBALTERAR")->isEnabled());
            auto* years = child<QComboBox>(d, QStringLiteral("CBVALIDADEANO"));
            // From the clock's year through twenty years on, both ends included, makes 21 entries.
            EXPECT_EQ(years->count(), 21);
            EXPECT_EQ(years->itemText(0), QStringLiteral("2020"));
            EXPECT_EQ(years->itemText(20), QStringLiteral("2040"));
            EXPECT_EQ(child<QComboBox>(d, QStringLiteral("CBTIPOOPERACAO"))->currentText(), QStringLiteral("Contrato"));
            EXPECT_EQ(text(d, "EDTVCARTAO_R"), QStringLiteral("150,00"));
            EXPECT_EQ(text(d, "EDTNPARCELAS_R"), QStringLiteral("3")); // the plan's months
            EXPECT_EQ(text(d, "EDTDATATRANSACAO"), QStringLiteral("10/03/2020"));
            EXPECT_EQ(child<QLineEdit>(d, QStringLiteral("EDTCVV"))->echoMode(), QLineEdit::Password);
            // By keyboard from the kind of charge to the security code.
            EXPECT_EQ(qv::test::focused(), QStringLiteral("CBTIPOOPERACAO"));
            qv::test::press(Qt::Key_Return);
            EXPECT_EQ(qv::test::focused(), QStringLiteral("CBOPERADORA"));
            // Two Returns, since one more field lies between the operator and the amount.
            qv::test::press(Qt::Key_Return);
            qv::test::press(Qt::Key_Return);
            EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTVCARTAO_R"));
            qv::test::press(Qt::Key_Return);
            EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTNPARCELAS_R"));
            qv::test::press(Qt::Key_Return);
            EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTDATATRANSACAO"));
            qv::test::press(Qt::Key_Return);
            EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTNCARTAO_R"));
            qv::test::enter(QStringLiteral("4111111111111111"));
            qv::test::enter(QStringLiteral("MARIA D SILVA"));
            EXPECT_EQ(qv::test::focused(), QStringLiteral("CBVALIDADEMES"));
            // The two Returns accept the preselected expiry and lead on to the security code.
            qv::test::press(Qt::Key_Return);
            qv::test::press(Qt::Key_Return);
            // The code is typed without its Return, so that messages and screen can be checked
            // while the dialog is still open.
            qv::test::keys(QStringLiteral("123"));
            EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
            if (engine() == db::Engine::SQLite)
                screenshot(d, "69-recorrente.png");
            // Return in the security code confirms the dialog, with no need to reach for the
            // button.
            qv::test::press(Qt::Key_Return);
            EXPECT_FALSE(d.isVisible());
        });
        // Runs the whole inner dialog above; the next lines already see its result.
        box(forms, "CBCARTAO_R")->click();
        // All allocated: the payment forms closed with the recurring part shown.
        EXPECT_EQ(labelText(forms, "LBLCARTAO_R"), QStringLiteral("150,00"));
        // 150 received and 150 allocated leave nothing to divide, so the forms close by
        // themselves.
        EXPECT_FALSE(forms.isVisible());
    });
    // True because the forms were completed; a cancelled dialog gives false, as in the last test.
    EXPECT_TRUE(w->paymentForms());
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    const ReceiptInProgress& r = w->receipt();
    EXPECT_EQ(r.VALOR_RECORRENTE, reais("150"));
    EXPECT_EQ(r.NUMERO_CARTAO_RECORRENTE, QStringLiteral("************1111"));
    // The 1 in front is followed by the clock's date 20200310 and time 140709.
    EXPECT_EQ(r.ID_GALAX, QStringLiteral("120200310140709"));
    EXPECT_EQ(r.CODIGO_CARTAO_RECORRENTE, QStringLiteral("99"));
    EXPECT_EQ(r.PARCELAS_RECORRENTE, 3);
    EXPECT_EQ(r.TIPO_COBRANCA_RECORRENTE, QStringLiteral("Contrato"));
    EXPECT_EQ(r.TIPO_PARCELAMENTO_RECORRENTE, QStringLiteral("Parcelada"));
    EXPECT_EQ(r.VENCIMENTO_CARTAO_RECORRENTE, QStringLiteral("10/03/2020"));
    // The plan is a contract, so its count is in "quantity", and each of the three charges is 150
    // / 3 = 50,00.
    EXPECT_TRUE(r.REQUISICAO_RECORRENTE.contains(R"("quantity":"3")"));
    EXPECT_TRUE(r.REQUISICAO_RECORRENTE.contains(R"("value":"50,00")"));
    // Nothing charged yet: only the customer and the lists were asked for.
    EXPECT_FALSE(fake_.operations().contains(QStringLiteral("createPaymentBill")));
}

// The desk waits for a late service with its window alive: while the call
// is under way the receipts window repaints at the breaths of the wait, and
// a box says what it waits for. The service holds its answer until the
// window has been seen to repaint after the call went out.
TEST_F(RecurringDesk, TheWindowRepaintsWhileTheServiceIsLate)
{
    auto w = planWithAMonth();
    // The receipt is filled by hand as the dialogs would leave it, so that this test is about the
    // posting alone.
    ReceiptInProgress& x = ReceiptDeskSeam::receipt(w->desk());
    // The whole total is paid by recurring card, which leaves the amounts in balance for the
    // posting.
    x.VALOR_RECEBIDO = x.VALOR_RECORRENTE = x.VALOR_TOTAL_RECEBER;
    x.ID_GALAX = QStringLiteral("120200310140709");
    x.REQUISICAO_RECORRENTE = R"({"Auth":{},"Request":{"integrationId":"120200310140709"}})";
    x.CODIGO_CARTAO_RECORRENTE = QStringLiteral("99");
    x.PARCELAS_RECORRENTE = 1;
    x.VENCIMENTO_CARTAO_RECORRENTE = QStringLiteral("10/03/2020");
    // The answer is held back for kHangMs unless answerHeldNow() lets it go earlier. A window that
    // never repaints would thus show up as a failed check and not as a test that hangs for good.
    fake_.reply(QStringLiteral("createPaymentBill"),
        Reply::typed(QStringLiteral("True"), QStringLiteral("Contrato/Venda cadastrado com sucesso.")).after(test::kHangMs));
    // After creating the bill the posting may ask how it fared; a captured transaction lets it go
    // on to commit.
    fake_.setDefault(QStringLiteral("getPaymentBillInfo"),
        Reply::json(R"({"type":"True","paymentBill":{"transactions":[{"status":"captured",)"
                    R"("statusDescription":"Capturada na Operadora"}]}})"));
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // The comparison adds 1 for a paint event and 0 for anything else. Returning false
            // lets the event go on to the window, which still has to paint itself.
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    w->installEventFilter(&counter);
    // -1 means that no count has been taken since the call went out; 0 would not do, as it is a
    // possible count.
    int paintsAtTheCall = -1;
    bool repaintedWhileWaiting = false;
    QString told;
    // At each breath of the wait, as the box repaints.
    progress::setBoxWatcher([&](QDialog& box) {
        // Only the first text is kept, since the box may name other steps later in the posting.
        if (auto* what = box.findChild<QLabel*>(QStringLiteral("progressWhat")); what && told.isEmpty()) {
            told = what->text();
            if (engine() == db::Engine::SQLite)
                screenshot(box, "70-aguardando-galaxpay.png");
        }
        // Nothing is measured before the call has reached the fake, as repaints from before it
        // would prove nothing about the wait.
        if (repaintedWhileWaiting || !fake_.operations().contains(QStringLiteral("createPaymentBill")))
            return;
        // The first breath after the call notes the count, say 4. A later breath that finds 5 or
        // more has seen a repaint during the wait and releases the answer.
        if (paintsAtTheCall < 0) {
            paintsAtTheCall = counter.paints;
        } else if (counter.paints > paintsAtTheCall) {
            repaintedWhileWaiting = true;
            fake_.answerHeldNow();
            return;
        }
        // update() only queues a repaint. The count rises if the waiting code lets the window
        // handle its events, which is exactly what is being tested.
        w->update(); // as when a window moved over it goes
    });
    ReceiptPosting p(w->desk());
    // Takes the place of the printer and reports success, so that posting does not depend on one.
    p.print = [](const printing::FeeReceipt&) { return true; };
    EXPECT_EQ(test::told(p.post()), db::PostingResult::Committed) << messages().texts().join(u'|').toStdString();
    // The watcher refers to local variables of this test, so it must be removed before they go out
    // of scope.
    progress::setBoxWatcher(nullptr);
    EXPECT_TRUE(repaintedWhileWaiting) << "the window stood still while the service was late";
    EXPECT_EQ(told, QStringLiteral("Criando a fatura no GalaxPay"));
}

TEST_F(RecurringDesk, CancelaLeavesEveryAmountAsItWasAndAnUntickGivesABookedPartBack)
{
    auto w = planWithAMonth();
    whenModal("TFRMFORMARECEBIMENTOS", [](QDialog& forms) {
        qv::test::tabTo("EDTVRECEBIDO");
        qv::test::enter(QStringLiteral("150"));
        // Ticks cash and gives it 50, so that cancelling the recurring card has an amount to leave
        // untouched.
        box(forms, "CBDINHEIRO")->click();
        cash(forms, "50");
        whenModal("TFRMRECORRENTE", [](QDialog& d) { button(d, "BBNCANCELARECORRENTE")->click(); });
        box(forms, "CBCARTAO_R")->click();
        // Cancelling takes the tick back too, so the box does not claim a part that was not
        // booked.
        EXPECT_FALSE(box(forms, "CBCARTAO_R")->isChecked());
        EXPECT_EQ(labelText(forms, "LBLCARTAO_R"), QStringLiteral("0,00"));
        // This label shows what has been allocated, not what is missing: 50 in cash out of 150
        // received.
        EXPECT_EQ(labelText(forms, "LBLSALDO"), QStringLiteral("50,00"));
        EXPECT_TRUE(forms.findChild<QWidget*>(QStringLiteral("GBTIPOS"))->isEnabled());
        EXPECT_TRUE(button(forms, "BBNCANCELA")->isEnabled());

        // A part of the rest booked, then given back by unticking.
        whenModal("TFRMRECORRENTE", [](QDialog& d) {
            auto* amount = child<QLineEdit>(d, QStringLiteral("EDTVCARTAO_R"));
            // Less than the 100 still open, so the forms stay open after the booking: 50 + 60 =
            // 110 of 150.
            amount->setText(QStringLiteral("60"));
            child<QLineEdit>(d, QStringLiteral("EDTNCARTAO_R"))->setText(QStringLiteral("4111111111111111"));
            child<QLineEdit>(d, QStringLiteral("EDTNOME_R"))->setText(QStringLiteral("MARIA"));
            child<QLineEdit>(d, QStringLiteral("EDTCVV"))->setText(QStringLiteral("123"));
            button(d, "BBNCONFIRMACARTAO_R")->click();
        });
        box(forms, "CBCARTAO_R")->click();
        EXPECT_EQ(labelText(forms, "LBLCARTAO_R"), QStringLiteral("60,00"));
        EXPECT_EQ(labelText(forms, "LBLSALDO"), QStringLiteral("110,00"));
        EXPECT_TRUE(forms.isVisible());
        // The box is ticked now, so this click unticks it. No dialog opens, the 60 are given back
        // and 110 falls to 50 again.
        box(forms, "CBCARTAO_R")->click();
        EXPECT_EQ(labelText(forms, "LBLCARTAO_R"), QStringLiteral("0,00"));
        EXPECT_EQ(labelText(forms, "LBLSALDO"), QStringLiteral("50,00"));
        // The rest in cash: no recurring part and no bill go to the posting.
        box(forms, "CBDINHEIRO")->click();
        // The first click on cash unticked it and gave up its 50; this one ticks it again so that
        // the full 150 can be entered.
        box(forms, "CBDINHEIRO")->click();
        cash(forms, "150");
        EXPECT_FALSE(forms.isVisible());
    });
    EXPECT_TRUE(w->paymentForms());
    const ReceiptInProgress& r = w->receipt();
    EXPECT_EQ(r.VALOR_DINHEIRO, reais("150"));
    // The booking of 60 must leave no trace: a leftover id or request would have the posting
    // create a bill for money paid in cash.
    EXPECT_TRUE(r.VALOR_RECORRENTE.isZero());
    EXPECT_TRUE(r.ID_GALAX.isEmpty());
    EXPECT_TRUE(r.REQUISICAO_RECORRENTE.isEmpty());
}

TEST_F(RecurringDesk, AmountsOfTenThousandAndMoreAreShownAndReadWhole)
{
    // The balance as the dialog opens on it.
    for (const auto& [total, shown] : { std::pair { "100000", "100.000,00" }, std::pair { "12345,67", "12.345,67" } }) {
        SCOPED_TRACE(total);
        auto f = forms(total);
        // The value is captured under a new name because a structured binding cannot be captured
        // directly before C++20. The hands only look, and whenModal() then cancels the dialog,
        // leaving nothing booked.
        whenModal(
            "TFRMRECORRENTE", [shown = shown](QDialog& d) { EXPECT_EQ(text(d, "EDTVCARTAO_R"), QString::fromLatin1(shown)); });
        box(*f, "CBCARTAO_R")->click();
    }

    // With 12.345,67 to receive: what is typed, and what the instalments' Enter makes of it.
    auto f = forms("12345,67");
    whenModal("TFRMRECORRENTE", [this](QDialog& d) {
        if (engine() == db::Engine::SQLite)
            screenshot(d, "69-recorrente-12345.png");
        const struct {
            const char* typed;
            const char* shown;
            const char* detail; // of the message, none when taken
        } cases[] = {
            { "20000", "12.345,67", "Valor Cartão maior que a Receber!" },
            { "1.234,56", "1.234,56", nullptr },
            { "12345,67", "12.345,67", nullptr },
        };
        for (const auto& k : cases) {
            SCOPED_TRACE(k.typed);
            // Cleared in each round, so the count of messages belongs to this amount alone.
            messages().clear();
            typeAmount(d, QString::fromUtf8(k.typed));
            EXPECT_EQ(text(d, "EDTVCARTAO_R"), QString::fromUtf8(k.shown));
            if (k.detail) {
                ASSERT_EQ(messages().shown().size(), 1);
                EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Dado INCORRETO !"));
                EXPECT_EQ(messages().shown()[0].detail, QString::fromUtf8(k.detail));
            } else {
                EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
            }
        }
        // Typing stops at eight characters.
        auto* amount = child<QLineEdit>(d, QStringLiteral("EDTVCARTAO_R"));
        amount->clear();
        QTest::keyClicks(amount, QStringLiteral("123456789"));
        // The ninth digit is dropped without a message.
        EXPECT_EQ(amount->text(), QStringLiteral("12345678"));
        // A longer text put there is refused at once.
        messages().clear();
        // Thirteen characters pass without a message; the fourteen of the next text are refused
        // and the field is emptied.
        amount->setText(QStringLiteral("1234567890,12"));
        EXPECT_TRUE(messages().shown().isEmpty());
        amount->setText(QStringLiteral("12345678901,23"));
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Valor!"));
        EXPECT_TRUE(amount->text().isEmpty());

        // The field was just emptied by the refusal, so a valid amount has to be typed again
        // before confirming.
        typeAmount(d, QStringLiteral("12345,67"));
        child<QLineEdit>(d, QStringLiteral("EDTNCARTAO_R"))->setText(QStringLiteral("4111111111111111"));
        child<QLineEdit>(d, QStringLiteral("EDTNOME_R"))->setText(QStringLiteral("MARIA"));
        child<QLineEdit>(d, QStringLiteral("EDTCVV"))->setText(QStringLiteral("123"));
        messages().clear();
        button(d, "BBNCONFIRMACARTAO_R")->click();
        EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
        EXPECT_FALSE(d.isVisible());
    });
    // The click opens the dialog and runs all the steps above before it returns.
    box(*f, "CBCARTAO_R")->click();
    EXPECT_EQ(split_.recurringPart(), reais("12345,67"));
    // The recurring part covers the whole total, so nothing remains and the forms have closed.
    EXPECT_TRUE(split_.remaining().isZero());
    EXPECT_EQ(labelText(*f, "LBLCARTAO_R"), QStringLiteral("12.345,67"));
    EXPECT_FALSE(f->isVisible());
    ASSERT_TRUE(split_.recurring());
    const QJsonObject bill = QJsonDocument::fromJson(split_.recurring()->request).object()[QStringLiteral("Request")].toObject();
    // With neither fee nor plan on the receipt the charge is a sale, counted in
    // "numberOfInstallments".
    EXPECT_EQ(bill[QStringLiteral("typeBill")].toString(), QStringLiteral("sale"));
    EXPECT_EQ(bill[QStringLiteral("numberOfInstallments")].toString(), QStringLiteral("1"));
    // The service gets the amount without the thousands separator that the label shows.
    EXPECT_EQ(bill[QStringLiteral("value")].toString(), QStringLiteral("12345,67"));
}

TEST_F(RecurringDesk, NoGatewayIdNoRecurringCard)
{
    set("Sacvar2", "galaxId", QString());
    auto w = planWithAMonth();
    // The hands only check that the box and its label are disabled. whenModal() then cancels the
    // forms, which is why paymentForms() returns false below.
    whenModal("TFRMFORMARECEBIMENTOS", [](QDialog& forms) {
        EXPECT_FALSE(box(forms, "CBCARTAO_R")->isEnabled());
        EXPECT_FALSE(child(forms, QStringLiteral("LBLCARTAO_R"))->isEnabled());
    });
    EXPECT_FALSE(w->paymentForms());
}

} // namespace

} // namespace recurringdesk_dbtest

} // namespace qv::test
