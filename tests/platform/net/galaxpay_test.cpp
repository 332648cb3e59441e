/*
 * Runs the GalaxPay client against a fake gateway on this machine. A test queues replies under an
 * operation's name, makes a call, then checks both the requests the gateway recorded and the
 * outcome the client drew: accepted, refused, or a transport failure, which may leave open whether
 * the service acted. Queued replies are used up in order, while a default set for an operation
 * stays. Recorded requests pile up until cleared, so tests with several rounds clear them between
 * rounds. The later tests cover the walk that gives a bill's transactions back, and the conversion
 * of ids, dates and amounts.
 */
#include "platform/net/galaxpay.h"
#include "platform/net/http.h"
#include "support/dbfixture.h"
#include "support/fakegateway.h"
#include "support/messages.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace galaxpay_test {

using namespace qv;
using namespace qv::net;
using namespace qv::net::galaxpay;
using Reply = FakeGateway::Reply;
using qv::test::messages;

namespace {

// Each test gets its own fixture and so its own gateway, which keeps queued replies and recorded
// requests from leaking into the next test.
class GalaxPay : public ::testing::Test {
protected:
    // The blanks around the id and the hash must not reach the service: " 4321 " goes out as
    // "4321" in the body checked below.
    Account account() const { return { fake_.address(), QStringLiteral(" 4321 "), QStringLiteral(" segredo-hash ") }; }
    Client client() const { return Client(account()); }

    FakeGateway fake_;
};

// The values go in untidy and are compared tidied: the name loses its outer blanks and the phone
// its leading zero, 021987654321 becoming 21987654321, while the document keeps its dots and
// hyphen.
Fields customer()
{
    return customerRequest(Operation::getCustomerInfo, QStringLiteral("0000000001"), QStringLiteral("123.456.789-09"),
        QStringLiteral(" JOSÉ DA SILVA "), QStringLiteral("jose@exemplo.com.br"), QStringLiteral("021987654321"));
}

TEST_F(GalaxPay, ACallPostsTheBodyInItsOrderWithBothHeaders)
{
    // No reply is queued, so the fake's own default answers, and getCustomerInfo accepts it.
    const Outcome o = client().call(Operation::getCustomerInfo, customer());
    EXPECT_TRUE(o.accepted());
    ASSERT_EQ(fake_.requests().size(), 1);
    const FakeGateway::Request r = fake_.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/webservice/getCustomerInfo");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("Accept"), "application/json, text/plain; q=0.9, text/html;q=0.8,");
    EXPECT_EQ(r.header("Accept-Charset"), "UTF-8, *;q=0.8");
    // Auth before Request, the fields in their order, every leaf a string.
    EXPECT_EQ(QString::fromUtf8(r.body),
        QStringLiteral(R"({"Auth":{"galaxId":"4321","galaxHash":"segredo-hash"},"Request":{"customerIntegrationId":)"
                       R"("0000000001","document":"123.456.789-09","name":"JOSÉ DA SILVA","email":)"
                       R"("jose@exemplo.com.br","phone":"21987654321"}})"));
}

TEST_F(GalaxPay, TheConnectionTestSendsAuthAlone)
{
    // Called without fields, the body leaves the Request key out altogether; it does not send an
    // empty object.
    client().call(Operation::getAllStatusTransaction);
    ASSERT_EQ(fake_.requests().size(), 1);
    const QJsonObject body = fake_.requests().first().json();
    EXPECT_EQ(body.keys(), QStringList { QStringLiteral("Auth") });
    EXPECT_EQ(fake_.requests().first().path, "/webservice/getAllStatusTransaction");
}

TEST_F(GalaxPay, EachOperationJudgesItsTypeItsOwnWay)
{
    struct Case {
        Operation op;
        Reply reply;
        Outcome::Kind expected;
        const char* message;
    };
    // Some operations need the type to be "True", others only need it not to be "False". So the
    // lower-case "true" is refused for getCustomerInfo but passes for cancelTransaction. Blanks
    // are judged per operation too: " True " passes for getCustomerInfo and is refused for
    // createPaymentBill. When an answer holds both "massage" and "message", the text comes from
    // "massage".
    const Case cases[] = {
        // No type at all: the "False" test passes, the "True" test refuses.
        { Operation::getOperatorList, Reply::json(R"({"operators":[{"name":"cielo","displayName":"Cielo"}]})"),
            Outcome::Kind::Accepted, "" },
        { Operation::getPaymentBillInfo, Reply::json(R"({"message":"sem tipo"})"), Outcome::Kind::Refused, "sem tipo" },
        { Operation::getCustomerInfo, Reply::typed("true", "minúsculo"), Outcome::Kind::Refused, "minúsculo" },
        { Operation::cancelTransaction, Reply::typed("true"), Outcome::Kind::Accepted, "" },
        { Operation::getCustomerInfo, Reply::typed(" True ", "Aluno já cadastrado"), Outcome::Kind::Accepted, "" },
        { Operation::createPaymentBill, Reply::typed(" True "), Outcome::Kind::Refused, "" },
        { Operation::chargeBackTransaction, Reply::json(R"({"type":"False","massage":"Transação negada","message":"x"})"),
            Outcome::Kind::Refused, "Transação negada" },
        { Operation::cancelPaymentBill, Reply::typed("False", "Fatura paga"), Outcome::Kind::Refused, "Fatura paga" },
        // A 4xx with the service's own "False" is a plain refusal.
        { Operation::cancelPaymentBill, Reply::typed("False", "Fatura inexistente", 404), Outcome::Kind::Refused,
            "Fatura inexistente" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(operationName(c.op).toStdString() + " " + c.reply.body.toStdString());
        // The reply is queued under the same name the client puts in the path, which is how the
        // fake pairs the two.
        fake_.reply(operationName(c.op), c.reply);
        const Outcome o = client().call(c.op, Fields().add(QStringLiteral("x"), QStringLiteral("1")));
        EXPECT_EQ(int(o.kind), int(c.expected));
        EXPECT_EQ(o.message, QString::fromUtf8(c.message));
    }
}

// Every operation is sent by its own name and read back from it; a value the
// table does not hold is never sent in another's place.
TEST_F(GalaxPay, AnOperationGoesByItsOwnNameAndAStrayOneIsNeverSent)
{
    // Of these, the create, the charge back and the two cancels are journalled; the get operations
    // are not.
    const struct {
        Operation op;
        const char* name;
        bool journalled;
    } cases[] = {
        { Operation::getCustomerInfo, "getCustomerInfo", false },
        { Operation::createPaymentBill, "createPaymentBill", true },
        { Operation::getPaymentBillInfo, "getPaymentBillInfo", false },
        { Operation::chargeBackTransaction, "chargeBackTransaction", true },
        { Operation::cancelTransaction, "cancelTransaction", true },
        { Operation::cancelPaymentBill, "cancelPaymentBill", true },
        { Operation::getAllStatusTransaction, "getAllStatusTransaction", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(operationName(c.op), QString::fromLatin1(c.name));
        EXPECT_EQ(operationNamed(QString::fromLatin1(c.name)), std::optional<Operation>(c.op));
        EXPECT_EQ(isJournalled(c.op), c.journalled);
    }
    // An unknown name gives an empty optional, so a caller cannot mistake it for some default
    // operation.
    EXPECT_FALSE(operationNamed(QStringLiteral("refundPaymentBill")));
    EXPECT_FALSE(operationNamed(QStringLiteral("reserva")));

    test::LoggedErrors log;
    // The cast yields a value that no enumerator has. The name lookup answers it with an empty
    // text and the journal question with no.
    const auto stray = static_cast<Operation>(99);
    EXPECT_EQ(operationName(stray), QString());
    EXPECT_FALSE(isJournalled(stray));
    const Outcome o = client().call(stray, Fields().add(QStringLiteral("x"), QStringLiteral("1")));
    // The call gives up before sending, so it counts as a transport failure whose outcome is
    // known: the service cannot have received it.
    EXPECT_TRUE(o.transportFailed());
    EXPECT_FALSE(o.maybeReceived) << "it never left";
    EXPECT_TRUE(fake_.requests().isEmpty());
    // The whole log is compared: the name lookup, the journal question and the call together leave
    // exactly one line.
    EXPECT_EQ(log.lines(), QStringList { QStringLiteral("GalaxPay: operação 99 desconhecida") });
}

// The service's "False" with nothing to say is still a refusal, told as one
// by the call it refused.
TEST_F(GalaxPay, ARefusalWithoutAMessageIsToldAsARefusal)
{
    // The text can be missing in three ways: a refusal built without one, an answer with no
    // message key, and an empty message under a 400. They must all read alike.
    for (const Reply& reply : { Reply::typed("False"), Reply::json(R"({"type":"False"})"), Reply::typed("False", "", 400) }) {
        SCOPED_TRACE(reply.body.toStdString() + " " + std::to_string(reply.status));
        fake_.reply(QStringLiteral("cancelPaymentBill"), reply);
        const Outcome o = client().call(Operation::cancelPaymentBill);
        EXPECT_TRUE(o.refused());
        EXPECT_FALSE(o.outcomeUnknown());
        // Cleared first, so that the single message counted below is the one this outcome showed.
        messages().clear();
        tell(o);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown().first().text, QStringLiteral("Rider Urar"));
        // With no text from the service, the detail is built from the operation's name, which the
        // outcome must therefore carry.
        EXPECT_EQ(messages().shown().first().detail, QStringLiteral("Recusado pelo GalaxPay: cancelPaymentBill"));
    }
}

TEST_F(GalaxPay, AnswersReadAsRowsOfTexts)
{
    fake_.reply(QStringLiteral("getOperatorList"),
        Reply::json(R"({"operators":[{"name":"cielo","displayName":"Cielo"},{"name":"rede"}]})"));
    const Outcome ops = client().call(Operation::getOperatorList);
    const QList<Row> operators = ops.answer.rows(QStringLiteral("operators"));
    ASSERT_EQ(operators.size(), 2);
    EXPECT_EQ(operators[0][QStringLiteral("displayName")], QStringLiteral("Cielo"));
    // A field the row lacks reads as an empty text, so callers need not ask first whether it is
    // there.
    EXPECT_EQ(operators[1][QStringLiteral("displayName")], QString());

    // The values here are JSON booleans and numbers, and they are all read back as texts: true
    // becomes "True", 3 becomes "3" and 100.5 becomes "100.5". The type test works on that text,
    // so a bare true is accepted like the string.
    fake_.reply(QStringLiteral("getTransactions"),
        Reply::json(R"({"type":true,"paymentBills":[{"integrationId":"1"},{"integrationId":"2","transactions":[
                    {"installmentNumber":3,"value":100.5,"status":"captured","lastUpdateDate":"2024-03-05 10:00:00",
                     "captured":false}]}]})"));
    const Outcome t = client().call(Operation::getTransactions);
    EXPECT_TRUE(t.accepted()) << "true reads as \"True\"";
    EXPECT_EQ(t.answer[QStringLiteral("type")], QStringLiteral("True"));
    EXPECT_EQ(t.answer.rows(QStringLiteral("paymentBills")).size(), 2);
    // Indexes in a path start at 0. The first bill has no transactions key, and the path to it
    // yields no rows instead of failing.
    EXPECT_TRUE(t.answer.rows(QStringLiteral("paymentBills[0].transactions")).isEmpty());
    const QList<Row> second = t.answer.rows(QStringLiteral("paymentBills[1].transactions"));
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0][QStringLiteral("installmentNumber")], QStringLiteral("3"));
    EXPECT_EQ(second[0][QStringLiteral("value")], QStringLiteral("100.5"));
    EXPECT_EQ(second[0][QStringLiteral("captured")], QStringLiteral("False"));
    // The time after the date is ignored and the date is turned round: "2024-03-05 10:00:00" gives
    // 05/03/2024.
    EXPECT_EQ(dateText(second[0][QStringLiteral("lastUpdateDate")]), QStringLiteral("05/03/2024"));

    fake_.reply(QStringLiteral("getPaymentBillInfo"),
        Reply::json(R"({"type":"True","paymentBill":{"transactions":[{"status":"processError"}]}})"));
    // Here paymentBill is a single object, so the path passes through it without an index.
    const Outcome bill = client().call(Operation::getPaymentBillInfo);
    ASSERT_EQ(bill.answer.rows(QStringLiteral("paymentBill.transactions")).size(), 1);
    EXPECT_EQ(bill.answer.rows(QStringLiteral("paymentBill.transactions"))[0][QStringLiteral("status")],
        QStringLiteral("processError"));
}

// What never was an answer of the service is a transport failure, and the
// log hears of it without the body's key or card data.
TEST_F(GalaxPay, TransportFailuresAreToldApartFromAnyAnswer)
{
    // Set up before the first call, because the check at the end goes over the lines of every
    // failure in this test.
    test::LoggedErrors log;
    struct Case {
        const char* what;
        Reply reply;
    };
    // Neither a good status nor a readable body is enough alone. A page of HTML fails even with
    // 200, and a 404 counts as an answer only when it carries the service's "False", so "True"
    // with 404 fails here. With a 5xx even a well-formed refusal is not believed.
    const Case cases[] = {
        { "dropped", Reply::drop() },
        { "broken off", Reply::brokenOff() },
        { "hang", Reply::hang() },
        { "HTML 502", Reply::html(502, "<html><body>Bad Gateway</body></html>") },
        { "proxy page with 200", Reply::html(200, "<html>login</html>") },
        { "HTML 404", Reply::html(404, "<html>not found</html>") },
        { "404 that refuses nothing", Reply::typed("True", "not found", 404) },
        // A server error says nothing plain of what was done, whatever it carries.
        { "JSON refusal with 500", Reply::typed("False", "Erro interno", 500) },
        { "JSON success with 500", Reply::json(R"({"type":"True"})", 500) },
        { "JSON refusal with 503", Reply::typed("False", "Indisponível", 503) },
    };
    // These two numbers go out in the request and are looked for in the log at the end.
    Fields card;
    card.add(QStringLiteral("number"), QStringLiteral("4111111111111111")).add(QStringLiteral("cvv"), QStringLiteral("737"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake_.clearRequests();
        fake_.reply(QStringLiteral("createPaymentBill"), c.reply);
        // The 1500 ms replace the operation's own limit of 3,000,000 ms; without them the hanging
        // reply would hold the test for fifty minutes.
        const Outcome o = client().call(Operation::createPaymentBill, Fields().add(QStringLiteral("Card"), card), 1500);
        EXPECT_TRUE(o.transportFailed());
        EXPECT_TRUE(o.outcomeUnknown()) << "the service heard it";
        // A call that failed on the way is not repeated by the client, since the service may
        // already have made the bill and a second try could make another.
        EXPECT_EQ(fake_.requests().size(), 1) << "sent once";
        messages().clear();
        tell(o);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown().first().text, QStringLiteral("Rider Urar"));
        EXPECT_EQ(messages().shown().first().detail, QStringLiteral("Falha na Conexão!"));
    }
    // No address, an address that is neither https nor on this machine, nobody listening.
    for (const QString& address :
        { QString(), QStringLiteral("http://gateway.example.com"), QStringLiteral("ftp://127.0.0.1") }) {
        // These addresses are turned down before anything is sent, so the failure leaves no doubt
        // about what the service did. The last one shows that a local host does not excuse a
        // scheme other than http or https.
        Account a = account();
        a.address = address;
        const Outcome o = Client(a).call(Operation::getAllStatusTransaction);
        EXPECT_TRUE(o.transportFailed()) << address.toStdString();
        EXPECT_FALSE(o.outcomeUnknown()) << address.toStdString();
    }
    // The address is read while the gateway still listens, so the account then points at a port
    // nobody answers.
    const QString gone = fake_.address();
    fake_.stop();
    Account a = account();
    a.address = gone;
    EXPECT_TRUE(Client(a).call(Operation::getAllStatusTransaction).transportFailed());

    // An empty log would let the loop below pass without checking a line.
    ASSERT_FALSE(log.lines().isEmpty());
    // A secret counts only when no digit touches it. With port 47371 the 737 inside has digits on
    // both sides and is let by, while a 737 between quotes or blanks fails the test.
    for (const QString& line : log.lines()) {
        EXPECT_TRUE(line.contains(QStringLiteral("GalaxPay"))) << line.toStdString();
        // Standing alone: the stand-in's port is a number too, and may hold the digits of a secret.
        for (const char* secret : { "4111111111111111", "737", "segredo-hash" })
            EXPECT_FALSE(
                line.contains(QRegularExpression(QStringLiteral("(?<![0-9])%1(?![0-9])").arg(QString::fromLatin1(secret)))))
                << line.toStdString();
    }
}

// A client bounded by a deadline: a call waits no longer than what is left
// of it, whatever its own time-out, and none is sent once it has passed.
TEST_F(GalaxPay, ABoundedClientWaitsNoLongerThanItsDeadlineAndThenSendsNothing)
{
    test::LoggedErrors log;
    // A default, not a queued reply, so that every call of this operation would hang however many
    // were made.
    fake_.setDefault(QStringLiteral("getPaymentBillInfo"), Reply::hang());
    // The 300 ms run from here, not from the call, and hold for all calls of this client together.
    const Client bounded = client().until(QDeadlineTimer(300));
    QElapsedTimer took;
    took.start();
    const Outcome asked = billInfo(bounded, QStringLiteral("1"));
    // Compared with the operation's own time-out and not with 300 ms, so a slow machine does not
    // fail the test.
    EXPECT_LT(took.elapsed(), defaultTimeoutMs(Operation::getPaymentBillInfo)) << "it waited for its own time-out";
    // This request had left when time ran out, so the bill's state is open. The cancel below is
    // stopped before sending, and its outcome is therefore known.
    EXPECT_TRUE(asked.outcomeUnknown());
    EXPECT_TRUE(bounded.outOfTime());
    const Outcome late = cancelBill(bounded, QStringLiteral("1"));
    EXPECT_TRUE(late.transportFailed());
    EXPECT_FALSE(late.outcomeUnknown()) << "it never left";
    // The gateway's own record confirms it: the cancel never arrived.
    EXPECT_EQ(fake_.operations(), QStringList { QStringLiteral("getPaymentBillInfo") });
    // The deadline belongs to the client that until returned; a fresh one has none.
    EXPECT_FALSE(client().outOfTime());
}

TEST_F(GalaxPay, TlsIsRequiredAwayFromThisMachineAndVerified)
{
    EXPECT_TRUE(addressAllowed(QStringLiteral("https://api.gateway.example/v2")));
    EXPECT_TRUE(addressAllowed(QStringLiteral("http://127.0.0.1:8080")));
    EXPECT_TRUE(addressAllowed(QStringLiteral("http://localhost:8080")));
    // An address on a private network is still another machine, so plain http is not allowed
    // there.
    EXPECT_FALSE(addressAllowed(QStringLiteral("http://10.0.0.1")));
    EXPECT_FALSE(addressAllowed(QStringLiteral("")));
    // The fake speaks no TLS: the handshake fails and nothing is judged.
    test::LoggedErrors log;
    // An https address on this machine passes the address rule, so the failure comes from the
    // handshake and not from the earlier check.
    Account a = account();
    a.address = QStringLiteral("https://127.0.0.1:%1").arg(fake_.port());
    EXPECT_TRUE(Client(a).call(Operation::getAllStatusTransaction).transportFailed());
}

TEST_F(GalaxPay, RedirectsAreFollowedWithTheBody)
{
    // Replies are queued by operation whatever the path in front of it, so the second one answers
    // the request to the new path.
    fake_.reply(QStringLiteral("getCustomerInfo"), Reply::redirect(307, "/novo/webservice/getCustomerInfo"));
    fake_.reply(QStringLiteral("getCustomerInfo"), Reply::typed("True", "Aluno já cadastrado"));
    const Outcome o = client().call(Operation::getCustomerInfo, customer());
    EXPECT_TRUE(o.accepted());
    ASSERT_EQ(fake_.requests().size(), 2);
    EXPECT_EQ(fake_.requests()[1].path, "/novo/webservice/getCustomerInfo");
    // The repeated body must match to the byte, or the account data or the fields would be lost on
    // the way.
    EXPECT_EQ(fake_.requests()[1].body, fake_.requests()[0].body);

    // 308 repeats the POST too; 303 goes on as a GET, without the body.
    fake_.clearRequests();
    // One call goes through three requests: the 308 makes the second a POST with the same body,
    // and the 303 makes the third a bare GET, whose answer decides the outcome.
    fake_.reply(QStringLiteral("getCustomerInfo"), Reply::redirect(308, "/b/webservice/getCustomerInfo"));
    fake_.reply(QStringLiteral("getCustomerInfo"), Reply::redirect(303, "/c/webservice/getCustomerInfo"));
    fake_.reply(QStringLiteral("getCustomerInfo"), Reply::typed("True"));
    EXPECT_TRUE(client().call(Operation::getCustomerInfo, customer()).accepted());
    const QList<FakeGateway::Request> sent = fake_.requests();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[1].method, "POST");
    EXPECT_EQ(sent[1].body, sent[0].body);
    EXPECT_EQ(sent[2].method, "GET");
    EXPECT_TRUE(sent[2].body.isEmpty());

    // A redirect that never ends is a transport failure.
    test::LoggedErrors log;
    fake_.clearRequests();
    // This points back at the same path and must be a default, since a queued reply would be used
    // up after one round.
    fake_.setDefault(QStringLiteral("getCustomerInfo"), Reply::redirect(307, "/webservice/getCustomerInfo"));
    EXPECT_TRUE(client().call(Operation::getCustomerInfo, customer()).transportFailed());
    // At most the first request and five redirects.
    EXPECT_LE(fake_.requests().size(), 6);
}

TEST_F(GalaxPay, TheWalkChargesBackCapturedAndCancelsNotSent)
{
    // One transaction for each way the walk can go: 11 is captured and is charged back, 12 was not
    // sent yet and is cancelled, 13 is cancelled already and is passed over.
    const QByteArray three = R"({"type":"True","transactions":[
        {"internalId":"11","status":"captured","installmentNumber":"1"},
        {"internalId":"12","status":"notSend","installmentNumber":"2"},
        {"internalId":"13","status":"cancel","installmentNumber":"3"}]})";
    // Turns each request into operation and transaction id, such as "cancelTransaction:12". The
    // list request carries no transaction id, so it ends in a bare colon.
    auto sent = [this] {
        QStringList out;
        for (const FakeGateway::Request& r : fake_.requests())
            out << r.operation + u':'
                    + r.json()
                          .value(QStringLiteral("Request"))
                          .toObject()
                          .value(QStringLiteral("transactionInternalId"))
                          .toString();
        return out;
    };

    fake_.reply(QStringLiteral("getTransactionsByPaymentBill"), Reply::json(three));
    // The replies to the charge back and the cancel are not queued; the fake's defaults accept
    // them.
    EXPECT_TRUE(chargeBackOrCancel(client(), QStringLiteral("120240305140709"), Scope::wholeBill()).accepted());
    EXPECT_EQ(sent(), (QStringList { "getTransactionsByPaymentBill:", "chargeBackTransaction:11", "cancelTransaction:12" }));
    // The list is asked for by the bill's own id, while the calls after it name transactions by
    // the service's internal id.
    EXPECT_EQ(fake_.requests()[0].json()["Request"].toObject()["integrationId"].toString(), "120240305140709");

    // Only the instalments listed; only the first of one instalment.
    fake_.clearRequests();
    fake_.reply(QStringLiteral("getTransactionsByPaymentBill"), Reply::json(three));
    // Instalment 3 is in scope too, but its transaction 13 is already cancelled, so 12 alone is
    // sent.
    EXPECT_TRUE(chargeBackOrCancel(client(), QStringLiteral("1"), Scope::listed({ 2, 3 })).accepted());
    EXPECT_EQ(sent(), (QStringList { "getTransactionsByPaymentBill:", "cancelTransaction:12" }));
    fake_.clearRequests();
    fake_.reply(QStringLiteral("getTransactionsByPaymentBill"), Reply::json(three));
    EXPECT_TRUE(chargeBackOrCancel(client(), QStringLiteral("1"), Scope::firstOf(1)).accepted());
    EXPECT_EQ(sent(), (QStringList { "getTransactionsByPaymentBill:", "chargeBackTransaction:11" }));
    // Only the transactions named, whatever their instalments.
    fake_.clearRequests();
    fake_.reply(QStringLiteral("getTransactionsByPaymentBill"), Reply::json(three));
    EXPECT_TRUE(chargeBackOrCancel(client(), QStringLiteral("1"), Scope::only({ QStringLiteral("12") })).accepted());
    EXPECT_EQ(sent(), (QStringList { "getTransactionsByPaymentBill:", "cancelTransaction:12" }));

    // Everything cancelled already: nothing more is sent.
    fake_.clearRequests();
    fake_.reply(QStringLiteral("getTransactionsByPaymentBill"),
        Reply::json(
            R"({"type":"True","transactions":[{"internalId":"1","status":"cancel"},{"internalId":"2","status":"cancel"}]})"));
    // Having nothing to give back counts as success, not as a refusal.
    EXPECT_TRUE(chargeBackOrCancel(client(), QStringLiteral("1"), Scope::wholeBill()).accepted());
    EXPECT_EQ(sent(), QStringList { "getTransactionsByPaymentBill:" });

    // A refusal on 11 stops the walk with its text.
    fake_.clearRequests();
    fake_.reply(QStringLiteral("getTransactionsByPaymentBill"), Reply::json(three));
    fake_.reply(QStringLiteral("chargeBackTransaction"), Reply::json(R"({"type":"False","massage":"Transação negada"})"));
    // Transaction 12 comes after 11 in the list, so its cancel is never sent. The refused call's
    // own outcome is what the walk returns.
    const Outcome refused = chargeBackOrCancel(client(), QStringLiteral("1"), Scope::wholeBill());
    EXPECT_TRUE(refused.refused());
    EXPECT_EQ(refused.message, QStringLiteral("Transação negada"));
    EXPECT_EQ(sent(), (QStringList { "getTransactionsByPaymentBill:", "chargeBackTransaction:11" }));

    // The list refused: nothing is charged back.
    fake_.clearRequests();
    fake_.reply(QStringLiteral("getTransactionsByPaymentBill"), Reply::typed("False", "Fatura inexistente"));
    // Without the list there is nothing to plan from, so its refusal becomes the result of the
    // whole walk.
    const Outcome noList = chargeBackOrCancel(client(), QStringLiteral("1"), Scope::wholeBill());
    EXPECT_TRUE(noList.refused());
    EXPECT_EQ(noList.message, QStringLiteral("Fatura inexistente"));
    EXPECT_EQ(fake_.requests().size(), 1);
}

// Every check that can refuse the walk is made on the list before its first
// call: the transactions it must give back are listed, stand as the bill's
// read had them, and are given back by its own calls or were by an earlier
// try; else nothing is sent, and what stopped it is named.
TEST_F(GalaxPay, TheWalkIsPlannedBeforeItsFirstCallAndHeldToTheRead)
{
    // Transaction 123 is captured in every list built here and only the status of 124 varies
    // between cases.
    const auto list = [](const char* status124) {
        return Reply::json(QByteArray(R"({"type":"True","transactions":[{"internalId":"123","status":"captured"},)")
            + R"({"internalId":"124","status":")" + status124 + R"("}]})");
    };
    // The statuses by transaction id as the bill was read earlier. They are optional because a
    // scope may come without a read, and then the list alone decides.
    const auto read = [](const char* status124) {
        return std::optional<QHash<QString, QString>>(
            { { QStringLiteral("123"), QStringLiteral("captured") }, { QStringLiteral("124"), QString::fromLatin1(status124) } });
    };
    // The scope names 124 alone, so 123 must stay untouched although it is captured. The second
    // argument lists what an earlier try already gave back.
    const auto only124 = [](const std::optional<QHash<QString, QString>>& r, const QStringList& before = {}) {
        Scope s = Scope::only({ QStringLiteral("124") });
        s.read = r;
        s.givenBackBefore = before;
        return s;
    };
    // Here 123 stands as read and could be charged back, but 124 does not: read as charged back,
    // now listed as captured. Nothing may be sent, not even for 123, which shows that the checks
    // come before the first call.
    Scope whole = Scope::wholeBill();
    whole.read = read("chargeback");
    // A row that leaves the last field out expects success. Otherwise it holds the transaction,
    // whether it was listed, its listed status and the status read. A transaction found charged
    // back, as the read had it, still stops the walk unless an earlier try is known to have done
    // it; then the walk succeeds and sends nothing.
    const struct {
        const char* what;
        Reply listed;
        Scope scope;
        QStringList sent; // after the list
        std::optional<Outcome::Unfit> unfit;
    } cases[] = {
        { "captured as read: charged back", list("captured"), only124(read("captured")), { "chargeBackTransaction:124" } },
        { "not listed", Reply::json(R"({"type":"True","transactions":[{"internalId":"123","status":"captured"}]})"),
            only124(read("captured")), {}, Outcome::Unfit { "124", false, "", QStringLiteral("captured") } },
        { "read captured, listed authorized", list("authorized"), only124(read("captured")), {},
            Outcome::Unfit { "124", true, "authorized", QStringLiteral("captured") } },
        { "read captured, listed denied", list("denied"), only124(read("captured")), {},
            Outcome::Unfit { "124", true, "denied", QStringLiteral("captured") } },
        { "the whole bill: read charged back, listed captured", list("captured"), whole, {},
            Outcome::Unfit { "124", true, "captured", QStringLiteral("chargeback") } },
        { "authorized as read: nothing the walk gives back", list("authorized"), only124(read("authorized")), {},
            Outcome::Unfit { "124", true, "authorized", QStringLiteral("authorized") } },
        { "given back, by nothing of this", list("chargeback"), only124(read("chargeback")), {},
            Outcome::Unfit { "124", true, "chargeback", QStringLiteral("chargeback") } },
        { "given back by an earlier try", list("chargeback"), only124(read("chargeback"), { QStringLiteral("124") }), {} },
        { "with no read to hold it to", list("captured"), only124(std::nullopt), { "chargeBackTransaction:124" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake_.clearRequests();
        fake_.reply(QStringLiteral("getTransactionsByPaymentBill"), c.listed);
        const Outcome o = chargeBackOrCancel(client(), QStringLiteral("1"), c.scope);
        QStringList sent;
        // The first request is the list itself and is skipped; what remains are the calls that
        // would change something.
        for (const FakeGateway::Request& r : fake_.requests().mid(1))
            sent << r.operation + u':' + r.json()["Request"].toObject()["transactionInternalId"].toString();
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(o.accepted(), !c.unfit);
        // Ends the test on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(o.unfit.has_value(), c.unfit.has_value());
        if (!c.unfit)
            continue;
        // The walk's own objection counts as a refusal, although the service refused nothing, so
        // callers can tell it from a lost connection.
        EXPECT_TRUE(o.refused());
        EXPECT_EQ(o.unfit->transaction, c.unfit->transaction);
        EXPECT_EQ(o.unfit->listed, c.unfit->listed);
        EXPECT_EQ(o.unfit->status, c.unfit->status);
        EXPECT_EQ(o.unfit->read, c.unfit->read);
    }
}

TEST(GalaxPayValues, IdsPhonesDatesAndAmountsAreTheSameInEveryLocale)
{
    for (const char* name : { "C", "pt_BR" }) {
        SCOPED_TRACE(name);
        // The default locale belongs to the whole process, so it is kept here and put back at the
        // end of each pass. The checks between do not end the test when they fail, so the restore
        // is still reached.
        const QLocale before;
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        // The number, the date and the time are joined without separators: 12, 20240305 and
        // 140709.
        EXPECT_EQ(billId(12, QDate(2024, 3, 5), QTime(14, 7, 9)), QStringLiteral("1220240305140709"));
        // The hour is padded to two digits, so 9:00:00 becomes 090000 and the length after the
        // number stays fourteen.
        EXPECT_EQ(billId(1, QDate(2024, 3, 5), QTime(9, 0, 0)), QStringLiteral("120240305090000"));
        EXPECT_EQ(phone(QStringLiteral("021987654321")), QStringLiteral("21987654321"));
        // The leading zero goes first and then the rest is cut to 13 digits: of the 16 left, the
        // last three are dropped.
        EXPECT_EQ(phone(QStringLiteral("02198765432199999")), QStringLiteral("2198765432199"));
        EXPECT_EQ(phone(QString()), QString());
        EXPECT_EQ(dateOf(QStringLiteral("2024-03-05T10:11:12")), QDate(2024, 3, 5));
        EXPECT_EQ(dateText(QStringLiteral("2024-12-31")), QStringLiteral("31/12/2024"));
        // Only the service's order, year first, is read; a date already turned round gives an
        // empty text.
        EXPECT_EQ(dateText(QStringLiteral("05/03/2024")), QString());
        EXPECT_EQ(serviceDate(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
        EXPECT_EQ(amountOf(QStringLiteral("100.50")), Money::fromCents(10050));
        // The point marks decimals even under pt_BR, where it would group thousands, and a single
        // digit after it means tenths: 1234.5 is 123450 cents.
        EXPECT_EQ(amountOf(QStringLiteral("1234.5")), Money::fromCents(123450));
        EXPECT_EQ(amountOf(QStringLiteral("99")), Money::fromReais(99));
        // Text that is no number gives no amount at all, so it cannot pass for zero.
        EXPECT_FALSE(amountOf(QStringLiteral("abc")).has_value());
        EXPECT_FALSE(amountOf(QString()).has_value());
        QLocale::setDefault(before);
    }
}

TEST(GalaxPayValues, TimeOutsOfTheCalls)
{
    // The limits are in milliseconds: fifty minutes for creating a bill and, below, five for
    // listing a customer's bills.
    EXPECT_EQ(defaultTimeoutMs(Operation::createPaymentBill), 3'000'000);
    // The receipt posting's read of its new bill passes the posting's own
    // limit; every other reader of a bill waits the client's.
    EXPECT_EQ(defaultTimeoutMs(Operation::getPaymentBillInfo), kDefaultTimeoutMs);
    EXPECT_EQ(defaultTimeoutMs(Operation::getPaymentBillsByCustomer), 300'000);
    EXPECT_EQ(defaultTimeoutMs(Operation::getCustomerInfo), kDefaultTimeoutMs);
}

} // namespace

} // namespace galaxpay_test
