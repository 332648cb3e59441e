/*
 * Posts receipts paid by recurring card against a fake payment service and checks what becomes of
 * the bill, the database and the cashier's messages when the service accepts, refuses, fails or
 * goes silent. Each test starts from the payment laid down in SetUp, scripts the gateway's replies
 * before posting, then compares the operations received, the messages shown and the rows written.
 * A posting that does not commit must leave the database snapshot unchanged, and a bill already
 * made for it must be cancelled or, if its creation got no answer, remembered in the receipt.
 * Tests that post in rounds share one database and one gateway, so they pay again and clear what
 * the next round will check.
 */
#include "postingfixture.h"

#include "support/smtpserver.h"
#include "support/told.h"

#include <QJsonDocument>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace recurringbill_dbtest {

using Reply = net::FakeGateway::Reply;

namespace {

// The same id stands inside kRequest and, written out, in several expected rows, so all of them
// have to change together.
const QString kBill = QStringLiteral("120200310140709");
// The value is that of one instalment: 2 x 45,00 makes the receipt's 90,00. The text is compared
// byte for byte with what the gateway gets, so even its spacing counts.
const QByteArray kRequest
    = R"({"Auth":{"galaxId":"4321","galaxHash":"hash"},"Request":{"integrationId":"120200310140709",)"
      R"("customerIntegrationId":"0000000123","typeBill":"sale","payday":"2020-03-10","value":"45,00",)"
      R"("numberOfInstallments":"2","paymentType":"newCard","operator":"cielo","Card":{"number":"4111111111111111"}}})";

// A receipt of 90,00 paid by recurring card in two instalments, as the
// payment forms hand it over.
class RecurringBill : public ReceiptPostingTest {
protected:
    // The blanks around 4321 matter: the first test expects the bill's read to carry the account
    // without them. The payment comes last because it belongs to the receipt of the desk just
    // made.
    void SetUp() override
    {
        ReceiptPostingTest::SetUp();
        paymentAccount(QStringLiteral(" 4321 "));
        desk = newDesk(db());
        recurring();
    }
    // Rounds call this after a post so that the next one starts from the same bill and request,
    // whatever the last post left in the receipt.
    void recurring() { payByRecurringCard(kBill, kRequest); }
    // Posted through the desk's posting, keeping it to ask what became of the bill.
    db::PostingResult postKeeping(bool* refusedByGateway = nullptr)
    {
        // post() only hands back its messages; test::told passes them to the list the tests read
        // and yields the bare result. The posting outlives the call so that gatewayRefused() can
        // be asked of the very same object.
        ReceiptPosting p(desk->desk);
        const db::PostingResult result = test::told(p.post());
        if (refusedByGateway)
            *refusedByGateway = p.gatewayRefused();
        return result;
    }
    // Gives an empty string when nothing was shown, since last() must not be called on an empty
    // list; a missing message then fails as a plain mismatch.
    QString lastDetail() const { return messages().shown().isEmpty() ? QString() : messages().shown().last().detail; }
};

TEST_F(RecurringBill, AnAcceptedBillIsCreatedWithThePreparedBodyThenCheckedAndTheReceiptCommits)
{
    ASSERT_EQ(post(), db::PostingResult::Committed);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    const QList<net::FakeGateway::Request> calls = gateway().requests();
    // An ASSERT, because calls[0] and calls[1] below are read only if exactly these two requests
    // arrived.
    ASSERT_EQ(gateway().operations(), QStringList({ QStringLiteral("createPaymentBill"), QStringLiteral("getPaymentBillInfo") }));
    EXPECT_EQ(calls[0].body, kRequest); // byte for byte as the dialog left it
    const QJsonObject info = calls[1].json();
    EXPECT_EQ(info[QStringLiteral("Request")].toObject()[QStringLiteral("integrationId")].toString(), kBill);
    EXPECT_EQ(info[QStringLiteral("Auth")].toObject()[QStringLiteral("galaxId")].toString(), QStringLiteral("4321"));
    // One bill of two instalments gives two rows of type A, numbered 1 and 2 under the same bill
    // id, while the cash book gets a single row with the whole 90.
    EXPECT_EQ(rows(QStringLiteral("SELECT TIPO_RECEBIMENTO, IdGalax, NumParcelasGalax FROM Formarecebe ORDER BY ID")),
        (QStringList { QStringLiteral("A|120200310140709|1"), QStringLiteral("A|120200310140709|2") }));
    EXPECT_EQ(rows(QStringLiteral("SELECT Recorrente FROM Caixa")), QStringList { QStringLiteral("90") });
}

// Each card row is written with what the bill's read said of its charge, in
// the same transaction: a fault at that write keeps nothing, and the bill made
// for the receipt is cancelled.
TEST_F(RecurringBill, EachCardRowIsWrittenWithWhatTheServiceSaidOfIt)
{
    // Set as the default answer rather than as one reply, because the bill is read in more than
    // one posting here: the faulted one and the good one after it.
    gateway().setDefault(QStringLiteral("getPaymentBillInfo"),
        Reply::json(R"({"type":"True","paymentBill":{"value":"45.00","transactions":[)"
                    R"({"internalId":"501","installmentNumber":"1","status":"captured","value":"45.00"},)"
                    R"({"internalId":"502","installmentNumber":"2","status":"notSend"}]}})"));
    expectEachFaultKeepsNothing({ { "CobrancaGalax", "INSERT", "CobrancaGalax" } }, PlanChange::None, [] {});
    // One insert is made to fail, so one bill was created in vain and one cancellation is due,
    // without a repeat.
    EXPECT_EQ(gateway().operations().count(QStringLiteral("cancelPaymentBill")), 1);
    messages().clear();
    ASSERT_EQ(post(), db::PostingResult::Committed) << lastDetail().toStdString();
    // The second transaction came without a value of its own, yet its row is expected with 45,
    // like the first. The join on IdFormarecebe proves that charge 501 hangs on instalment 1 and
    // 502 on instalment 2.
    EXPECT_EQ(rows(QStringLiteral("SELECT f.NumParcelasGalax, f.VALOR_CARTAO, c.IdGalax, c.ParcelaGalax, c.ValorGalax, "
                                  "c.Transacao FROM CobrancaGalax c JOIN Formarecebe f ON f.ID = c.IdFormarecebe ORDER BY f.ID")),
        (QStringList { QStringLiteral("1|45|120200310140709|1|45|501"), QStringLiteral("2|45|120200310140709|2|45|502") }));
}

// A refusal at creation means that no bill exists, so there is nothing to read or to cancel, and
// the receipt must stay open to another means of payment.
TEST_F(RecurringBill, ARefusedBillKeepsNothingAndTheReceiptCanBePaidOtherwise)
{
    gateway().reply(
        QStringLiteral("createPaymentBill"), Reply::typed(QStringLiteral("False"), QStringLiteral("Cartão recusado")));
    const QStringList before = snapshot();
    const QString number = globals().NUMERO_CUPOM_ATUAL;
    // Starts as the opposite of what is expected, so the check passes only if the posting reported
    // the refusal.
    bool refused = false;
    EXPECT_NE(postKeeping(&refused), db::PostingResult::Committed);
    EXPECT_TRUE(refused);
    // A transaction left open here would take in the cash posting made further down.
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(globals().NUMERO_CUPOM_ATUAL, number);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Rider Urar"));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Cartão recusado"));
    EXPECT_EQ(gateway().operations(), QStringList { QStringLiteral("createPaymentBill") });
    // The receipt in progress as before: a second try paid in cash creates no bill.
    EXPECT_EQ(r().VALOR_RECORRENTE, reais("90"));
    gateway().clearRequests();
    // Only the amounts and the tick change; the test leaves the bill id and the request where they
    // were. With the recurring amount at zero they must not lead to any call to the service.
    r().VALOR_RECORRENTE = Money();
    r().VALOR_DINHEIRO = reais("90");
    r().meansTicked[std::size_t(Means::Cash)] = true;
    ASSERT_EQ(post(), db::PostingResult::Committed);
    EXPECT_TRUE(gateway().requests().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'A'")),
        QStringList { QStringLiteral("0") });
}

// The posting shows nothing of its own when the service stops the bill: the
// stop, beep and text, comes back for its window to tell.
TEST_F(RecurringBill, AStoppedBillIsHandedToItsWindowToTell)
{
    gateway().reply(
        QStringLiteral("createPaymentBill"), Reply::typed(QStringLiteral("False"), QStringLiteral("Cartão recusado")));
    ReceiptPosting p(desk->desk);
    // Called without test::told, so the messages stay in the returned value and the shown list
    // must remain empty.
    const db::Posted posted = p.post();
    const db::Told& told = posted.told;
    EXPECT_NE(posted.result, db::PostingResult::Committed);
    EXPECT_TRUE(p.stoppedByService());
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    // Beep and text come in one entry, not in two; the ASSERT also guards the reads of told[0].
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].beep);
    EXPECT_TRUE(told[0].message);
    EXPECT_EQ(told[0].text, QStringLiteral("Rider Urar"));
    EXPECT_EQ(told[0].detail, QStringLiteral("Cartão recusado"));
}

// A receipt is kept or dropped by the bill's read that follows its creation. What the service says
// of a kept bill is told as well, except for the plain "Capturada na Operadora" and for blank
// texts.
TEST_F(RecurringBill, TheFirstChargeDecidesAndWhatTheServiceSaysOfAnAcceptedBillIsShownAfterTheCommit)
{
    const struct {
        // Either sign is enough to drop the receipt: a processError status, even with blanks
        // around it, or the false given as the third argument although the status says captured.
        Reply info;
        bool committed;
        const char* told; // "" for nothing
    } cases[] = {
        { billInfo("  processError  ", "Não autorizada"), false, "Não autorizada" },
        { billInfo("captured", "Negada", false), false, "Negada" },
        { billInfo("captured", "Aguardando captura"), true, "Aguardando captura" },
        { billInfo("captured", "Capturada na Operadora"), true, "" },
        // No status said: there is nothing to tell, and no empty box.
        { billInfo("", ""), true, "" },
        { billInfo("captured", "  "), true, "" },
        { net::FakeGateway::Reply::json(R"({"type":true,"paymentBill":{"transactions":[]}})"), true, "" },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.told);
        messages().clear();
        gateway().reply(QStringLiteral("getPaymentBillInfo"), k.info);
        // Committed rounds leave their receipts in the table, so the count is taken anew each
        // round and only its growth is compared.
        const int receipts = value(QStringLiteral("SELECT COUNT(*) FROM LancamentoDiario")).toInt();
        bool refused = false;
        EXPECT_EQ(postKeeping(&refused) == db::PostingResult::Committed, k.committed);
        // Each round that does not commit was stopped by the service's own word, so it must count
        // as a refusal and not as a failed connection.
        EXPECT_EQ(refused, !k.committed);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM LancamentoDiario")).toInt() > receipts, k.committed);
        if (*k.told) {
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Rider Urar"));
            EXPECT_EQ(lastDetail(), QString::fromUtf8(k.told));
        } else {
            EXPECT_TRUE(messages().shown().isEmpty());
        }
        // The call of the last round also readies the receipt for the loop below.
        recurring();
    }
    // An accepted bill in other words is told too, once committed; in no words, not at all.
    for (const char* said : { "Contrato em análise", "" }) {
        SCOPED_TRACE(said);
        messages().clear();
        // Only the creation's answer is scripted; the read falls back on the gateway's default
        // answer, with which the receipt commits.
        gateway().reply(QStringLiteral("createPaymentBill"), Reply::typed(QStringLiteral("True"), QString::fromUtf8(said)));
        ASSERT_EQ(post(), db::PostingResult::Committed);
        if (*said) {
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Rider Urar"));
            EXPECT_EQ(lastDetail(), QString::fromUtf8(said));
        } else {
            EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
        }
        recurring();
    }
}

// No connection is not a refusal: the cashier gets the connection message, and the posting must
// not report that the service turned the bill down.
TEST_F(RecurringBill, AServiceOutOfReachKeepsNothing)
{
    QString gone;
    {
        // This gateway is destroyed at the closing brace, so its address was a real one a moment
        // ago and nobody answers there any more.
        net::FakeGateway stopped;
        gone = stopped.address();
    }
    set("Sacvar2", "galaxUrl", gone);
    LoggedErrors log;
    const QStringList before = snapshot();
    // Starts as true so that the check below passes only if the posting set it to false.
    bool refused = true;
    EXPECT_NE(postKeeping(&refused), db::PostingResult::Committed);
    EXPECT_FALSE(refused); // the window closes
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Rider Urar"));
    EXPECT_EQ(lastDetail(), QStringLiteral("Falha na Conexão!"));
}

// Once the service accepted the bill, a receipt that is not kept has its bill
// cancelled before the cashier hears why.
TEST_F(RecurringBill, AnAcceptedBillIsCancelledBeforeTheCashierIsToldWhenTheReceiptIsNotKept)
{
    LoggedErrors log;
    // The creation succeeds in each case and the read after it fails. With HTTP 500 the body does
    // not count: "Erro interno" is not shown, only the connection message. A processError on a
    // good answer is told in the service's own words.
    const struct {
        const char* what;
        Reply info;
        const char* detail;
    } cases[] = {
        { "HTTP 500 with a page", Reply::html(500, "<html>Internal Server Error</html>"), "Falha na Conexão!" },
        { "HTTP 500 with a refusal", Reply::json(R"({"type":"False","message":"Erro interno"})", 500), "Falha na Conexão!" },
        { "processError", billInfo("processError", "Não autorizada"), "Não autorizada" },
        { "connection closed", Reply::drop(), "Falha na Conexão!" },
    };
    const QStringList before = snapshot();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        db().exec(QStringLiteral("DELETE FROM GalaxPayDiario"));
        gateway().clearRequests();
        messages().clear();
        gateway().reply(QStringLiteral("getPaymentBillInfo"), k.info);
        QStringList heardWhenTold;
        // Copies the gateway's operations at the moment a message is presented. If the list
        // already holds the cancellation by then, the cashier was told after it and not before.
        messages().onPresent([&](const MessageRequest&) { heardWhenTold = gateway().operations(); });
        EXPECT_NE(post(), db::PostingResult::Committed);
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(snapshot(), before);
        // Order and length both count, so a repeated call fails the test too. The bill's
        // transactions are asked for between the failed read and the cancellation.
        const QStringList sent { QStringLiteral("createPaymentBill"), QStringLiteral("getPaymentBillInfo"),
            QStringLiteral("getTransactionsByPaymentBill"), QStringLiteral("cancelPaymentBill") };
        EXPECT_EQ(gateway().operations(), sent);
        EXPECT_EQ(heardWhenTold, sent);
        // The cancellation names the bill under paymentBillIntegrationId, whereas the read uses
        // integrationId.
        EXPECT_EQ(gateway()
                      .requests()
                      .last()
                      .json()[QStringLiteral("Request")]
                      .toObject()[QStringLiteral("paymentBillIntegrationId")]
                      .toString(),
            kBill);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Rider Urar"));
        EXPECT_EQ(lastDetail(), QString::fromUtf8(k.detail));
        // The creation was answered and the bill cancelled, so the next posting has nothing to ask
        // about.
        EXPECT_TRUE(r().unansweredBill.isEmpty());
        recurring();
    }
}

// Every statement of the posting goes through and its commit is refused.
TEST_F(RecurringBill, AFailedCommitCancelsTheBillBeforeTheCashierIsTold)
{
    LoggedErrors log;
    DbTest::schemaChanged();
    // Both engines get a check that is put off until COMMIT. An ordinary constraint or trigger
    // would fail at the insert itself, and the posting would never reach its commit.
    if (db().engine() == db::Engine::SQLite) {
        db().exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        db().exec(QStringLiteral("CREATE TABLE qv_parent (id INTEGER PRIMARY KEY)"));
        db().exec(QStringLiteral("CREATE TABLE qv_child (p INTEGER REFERENCES qv_parent (id) DEFERRABLE INITIALLY DEFERRED)"));
        // qv_parent stays empty, so the value 1 refers to no row: the insert passes and the commit
        // finds the broken reference.
        db().exec(
            QStringLiteral("CREATE TRIGGER qv_late AFTER INSERT ON LancamentoDiario BEGIN INSERT INTO qv_child VALUES (1); END"));
    } else {
        db().exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION qv_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'recusado'; END $$ "
            "LANGUAGE plpgsql"));
        // In PostgreSQL only a constraint trigger can be deferred; a plain AFTER trigger would
        // raise its exception during the statement.
        db().exec(
            QStringLiteral("CREATE CONSTRAINT TRIGGER qv_late AFTER INSERT ON LancamentoDiario DEFERRABLE INITIALLY DEFERRED "
                           "FOR EACH ROW EXECUTE FUNCTION qv_refuse()"));
    }
    const QStringList before = snapshot();
    QStringList heardWhenTold;
    messages().onPresent([&](const MessageRequest&) { heardWhenTold = gateway().operations(); });
    EXPECT_EQ(post(), db::PostingResult::Failed);
    EXPECT_EQ(db().transactionDepth(), 0);
    const QStringList sent { QStringLiteral("createPaymentBill"), QStringLiteral("getPaymentBillInfo"),
        QStringLiteral("getTransactionsByPaymentBill"), QStringLiteral("cancelPaymentBill") };
    EXPECT_EQ(heardWhenTold, sent);
    EXPECT_EQ(gateway().operations(), sent);
    ASSERT_EQ(messages().shown().size(), 1);
    // The service did nothing wrong here, so the heading is that of a failed write and not the
    // "Rider Urar" of the service's messages.
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Gravando na tabela !"));
    EXPECT_EQ(lastDetail(), QStringLiteral("Banco de Dados"));
    // The trigger is dropped so that inserts into LancamentoDiario can commit again on this
    // database, and SQLite's reference checks are switched back off.
    if (db().engine() == db::Engine::SQLite) {
        db().exec(QStringLiteral("DROP TRIGGER qv_late"));
        db().exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    } else {
        db().exec(QStringLiteral("DROP TRIGGER qv_late ON LancamentoDiario"));
    }
    EXPECT_EQ(snapshot(), before);
}

// The cancellation itself fails: the cashier is sent to the recurring history
// with the bill's id, and the log keeps it.
TEST_F(RecurringBill, ABillThatCannotBeCancelledIsToldWithItsIdAndLogged)
{
    // Silence and a clear refusal must end alike: in both cases the bill may still be charged, and
    // somebody has to look into it.
    const struct {
        const char* what;
        Reply cancel;
    } cases[] = {
        { "connection closed", Reply::drop() },
        { "refused", Reply::typed(QStringLiteral("False"), QStringLiteral("Contrato/Venda não pode ser cancelado.")) },
    };
    const QStringList before = snapshot();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Made inside the loop, so the count of lines naming the bill covers this round alone.
        LoggedErrors log;
        db().exec(QStringLiteral("DELETE FROM GalaxPayDiario"));
        gateway().clearRequests();
        messages().clear();
        gateway().reply(QStringLiteral("getPaymentBillInfo"), billInfo("processError", "Não autorizada"));
        gateway().reply(QStringLiteral("cancelPaymentBill"), k.cancel);
        EXPECT_NE(post(), db::PostingResult::Committed);
        EXPECT_EQ(snapshot(), before);
        // A failed cancellation is not tried again.
        EXPECT_EQ(gateway().operations().count(QStringLiteral("cancelPaymentBill")), 1);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Rider Urar"));
        // One box carries both things: first the advice with the bill's id, then, after the line
        // break, the reason why the receipt was not kept.
        EXPECT_EQ(lastDetail(),
            QStringLiteral("Confirmar no Histórico Recorrente o Cancelamento da fatura %1.\n\rNão autorizada").arg(kBill));
        EXPECT_EQ(log.lines().filter(kBill).size(), 1) << log.lines().join(u'|').toStdString();
        recurring();
    }
}

// The service read the bill's creation and closed the connection: sent once,
// nothing kept, and the next confirmation asks for the bill before it
// creates one.
TEST_F(RecurringBill, ABillCreatedWithNoAnswerIsAskedForBeforeTheNextConfirmationCreatesOne)
{
    const QString otherBill = QStringLiteral("120200310141500");
    // The same amount, instalments and card under another id, as when the cashier fills in the
    // payment a second time.
    QByteArray sameChargeOtherId = kRequest;
    sameChargeOtherId.replace(kBill.toUtf8(), otherBill.toUtf8());
    // An existing bill with a good first charge is taken over without a new creation; one that
    // failed, or that cash has replaced, is cancelled, as the member could otherwise be charged
    // for it. Only when the service knows no such bill is it created, and then read once more.
    const struct {
        const char* what;
        Reply found; // getPaymentBillInfo of the unanswered bill
        bool paidInCash; // the second try pays otherwise
        bool bookedAgain; // the second try books the same charge anew
        QStringList sent; // at the second try
        const char* billRows; // the bill the recurring rows name, "" for none; nullptr: not kept
    } cases[] = {
        { "the bill exists and its first charge failed", billInfo("processError", "Não autorizada"), false, false,
            { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill"),
                QStringLiteral("cancelPaymentBill") },
            nullptr },
        { "the bill exists", billInfo("captured", "Capturada na Operadora"), false, false,
            { QStringLiteral("getPaymentBillInfo") }, "120200310140709" },
        { "the same charge booked again", billInfo("captured", "Capturada na Operadora"), false, true,
            { QStringLiteral("getPaymentBillInfo") }, "120200310140709" },
        { "no such bill", Reply::typed(QStringLiteral("False"), QStringLiteral("Fatura inexistente")), false, false,
            { QStringLiteral("getPaymentBillInfo"), QStringLiteral("createPaymentBill"), QStringLiteral("getPaymentBillInfo") },
            "120200310140709" },
        { "paid in cash instead", billInfo("captured", "Capturada na Operadora"), true, false,
            { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill"),
                QStringLiteral("cancelPaymentBill") },
            "" },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        LoggedErrors log;
        // The check at the end looks at the whole table, so the rows of an earlier committed round
        // must go first. For the same reason the snapshot is taken inside the loop.
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        db().exec(QStringLiteral("DELETE FROM GalaxPayDiario"));
        gateway().clearRequests();
        messages().clear();
        recurring();
        const QStringList before = snapshot();
        gateway().reply(QStringLiteral("createPaymentBill"), Reply::drop());
        EXPECT_NE(postKeeping(), db::PostingResult::Committed);
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(gateway().operations(), QStringList { QStringLiteral("createPaymentBill") }) << "sent once";
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Rider Urar"));
        EXPECT_EQ(lastDetail(), QStringLiteral("Falha na Conexão!"));
        // The service may or may not have made the bill. The posting neither repeats the creation
        // nor cancels; it keeps the id in the receipt and logs it once.
        EXPECT_EQ(r().unansweredBill, kBill);
        EXPECT_EQ(log.lines().filter(kBill).size(), 1) << log.lines().join(u'|').toStdString();

        // Confirma again.
        gateway().clearRequests();
        messages().clear();
        if (k.paidInCash) {
            r().VALOR_RECORRENTE = Money();
            // With the payment's own id gone, the question about the old bill can only come from
            // unansweredBill.
            r().ID_GALAX.clear();
            cash(reais("90"));
        }
        if (k.bookedAgain) {
            // The receipt now carries a new id, yet the rows are expected to name the old bill:
            // the charge the service already holds is used, and the new one is not created.
            r().ID_GALAX = otherBill;
            r().REQUISICAO_RECORRENTE = sameChargeOtherId;
        }
        gateway().reply(QStringLiteral("getPaymentBillInfo"), k.found);
        // A null billRows stands for a receipt that is not kept; an empty text still expects a
        // commit, but with no recurring rows.
        EXPECT_EQ(post() == db::PostingResult::Committed, k.billRows != nullptr) << messages().texts().join(u'|').toStdString();
        EXPECT_EQ(gateway().operations(), k.sent);
        // Whatever the second try pays with, its first request asks for the old bill.
        EXPECT_EQ(
            gateway().requests()[0].json()[QStringLiteral("Request")].toObject()[QStringLiteral("integrationId")].toString(),
            kBill);
        // DISTINCT folds the instalments into one line, so a second bill id would show as an extra
        // one. COALESCE turns a missing id into an empty text that fails the comparison.
        if (k.billRows)
            EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT COALESCE(IdGalax, '') FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'A'")),
                *k.billRows ? QStringList { QString::fromLatin1(k.billRows) } : QStringList());
        else
            EXPECT_EQ(snapshot(), before);
        // Found, cancelled or unknown to the service, the bill's fate is settled, so it must not
        // be asked for again.
        EXPECT_TRUE(r().unansweredBill.isEmpty());
    }
}

// Asking for the unanswered bill fails again: nothing kept, still remembered.
TEST_F(RecurringBill, AnUnansweredBillStaysToBeAskedForWhileTheServiceIsOutOfReach)
{
    LoggedErrors log;
    const QStringList before = snapshot();
    gateway().reply(QStringLiteral("createPaymentBill"), Reply::drop());
    EXPECT_NE(post(), db::PostingResult::Committed);
    gateway().clearRequests();
    messages().clear();
    gateway().reply(QStringLiteral("getPaymentBillInfo"), Reply::drop());
    EXPECT_NE(post(), db::PostingResult::Committed);
    // No creation may follow while the first bill's fate is unknown, or the member could end up
    // with two bills for one receipt.
    EXPECT_EQ(gateway().operations(), QStringList { QStringLiteral("getPaymentBillInfo") });
    EXPECT_EQ(lastDetail(), QStringLiteral("Falha na Conexão!"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(r().unansweredBill, kBill);
    // A fresh receipt on the desk still asks for it.
    r().INICIALIZAR(kDay);
    // INICIALIZAR starts the receipt over but has to leave this field alone; clearing it would
    // lose the id to ask for.
    EXPECT_EQ(r().unansweredBill, kBill);
}

// The contract is sent by mail only when the setting is exactly "Sim", and trouble with the mail
// must not undo a committed receipt.
TEST_F(RecurringBill, TheContractGoesToTheMemberAloneAfterTheCommit)
{
    SmtpServer smtp;
    db().exec(QStringLiteral("UPDATE Sacvar2 SET EnvioContrato = 'Sim', EMAIL_PROVEDOR = 'contato@corpoativo.com.br', "
                             "NOME_PROVEDOR = 'Corpo Ativo', USERNAME = NULL, PASSWORD = 'segredo', "
                             "IdSMTP_UseTLS = 'utNoTLSSupport', TEXTO_CONTRATO = 'Cláusula 1' , STMP_PROVEDOR = :S"),
        { { QStringLiteral(":S"), smtp.setting() } });
    db().exec(QStringLiteral("UPDATE Sacvar SET ACADEMIA = 'CORPO ATIVO', COMPLEMENTO1 = 'RUA A, 1'"));
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET EMAIL = 'maria@example.com'"));
    // A new desk is made after the settings are changed, and the payment is set up again because
    // the new desk has its own receipt.
    desk = newDesk(db());
    recurring();
    ASSERT_EQ(post(), db::PostingResult::Committed);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    const QList<SmtpServer::Received> got = smtp.received();
    ASSERT_EQ(got.size(), 1);
    // The member's address is found in the envelope alone; the message has no To or Cc line. The
    // searches start with a line break so that they match a header at the start of a line and not
    // text elsewhere.
    EXPECT_EQ(got[0].recipients, QStringList { QStringLiteral("maria@example.com") });
    EXPECT_TRUE(got[0].user.isEmpty()); // no USERNAME, no login
    const QString data = QString::fromUtf8(got[0].data);
    EXPECT_FALSE(data.contains(QStringLiteral("\nTo:"))) << data.toStdString();
    EXPECT_FALSE(data.contains(QStringLiteral("\nCc:")));
    EXPECT_TRUE(data.contains(QStringLiteral("Contrato Recorrente !!!")));

    // A port that is no number: told, the receipt committed all the same.
    db().exec(QStringLiteral("UPDATE Sacvar2 SET STMP_PROVEDOR = 'smtp.local*abc'"));
    // The mail server was changed without making a new desk, and the posting is still expected to
    // notice it. The part after the asterisk is the port, and "abc" is not one.
    recurring();
    ASSERT_EQ(post(), db::PostingResult::Committed);
    EXPECT_EQ(lastDetail(), QStringLiteral("Endereço de Porta"));
    // The server keeps a running list, so a size still at 1 means that no second contract went
    // out.
    EXPECT_EQ(smtp.received().size(), 1);
    // Not "Sim": no contract.
    messages().clear();
    // Case matters: "sim" is not "Sim". The working server address is put back as well, so that
    // the missing mail is due to the setting and not to the bad port.
    db().exec(QStringLiteral("UPDATE Sacvar2 SET EnvioContrato = 'sim', STMP_PROVEDOR = :S"),
        { { QStringLiteral(":S"), smtp.setting() } });
    desk = newDesk(db());
    recurring();
    ASSERT_EQ(post(), db::PostingResult::Committed);
    EXPECT_EQ(smtp.received().size(), 1);
}

} // namespace

} // namespace recurringbill_dbtest

} // namespace qv::test
