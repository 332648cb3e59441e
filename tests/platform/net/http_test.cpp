#include "platform/net/galaxpay.h"
#include "platform/net/http.h"
#include "support/dbfixture.h"
#include "support/fakegateway.h"
#include "support/hang.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <thread>

// Its own namespace: the folder's test files are compiled together.
namespace http_test {

using namespace qv;
using namespace qv::net;
using namespace qv::net::galaxpay;
using Reply = FakeGateway::Reply;

namespace {

PostRequest to(const FakeGateway& fake, const char* operation)
{
    PostRequest r;
    r.url = fake.address() + QStringLiteral("/webservice/") + QString::fromLatin1(operation);
    r.body = R"({"Request":{"transactionInternalId":"11"}})";
    r.timeoutMs = 5000;
    return r;
}

// A server that reads a request and closes the connection without a byte
// may have acted on it: the request is not sent again, and the caller hears
// that its outcome is not known.
TEST(Http, ARequestReadAndLeftUnansweredIsSentOnceAndIsATransportFailure)
{
    test::LoggedErrors log;
    FakeGateway fake;
    for (const char* op : { "createPaymentBill", "chargeBackTransaction", "cancelTransaction", "cancelPaymentBill" }) {
        SCOPED_TRACE(op);
        fake.clearRequests();
        const QString operation = QString::fromLatin1(op);
        fake.reply(operation, Reply::drop());
        fake.reply(operation, Reply::typed(QStringLiteral("True"), QStringLiteral("segunda vez")));
        const PostReply reply = post(to(fake, op));
        EXPECT_TRUE(reply.transportFailed);
        EXPECT_TRUE(reply.maybeReceived);
        EXPECT_EQ(fake.operations(), QStringList { operation });
        // The answer queued for a second request is still there for the next call.
        EXPECT_EQ(QJsonDocument::fromJson(post(to(fake, op)).body)[QStringLiteral("message")].toString(),
            QStringLiteral("segunda vez"));
        EXPECT_EQ(fake.requests().size(), 2);
    }

    // Through the client: "Falha na Conexão!" for the caller, once at the service.
    fake.clearRequests();
    fake.reply(QStringLiteral("chargeBackTransaction"), Reply::drop());
    fake.reply(QStringLiteral("chargeBackTransaction"), Reply::typed(QStringLiteral("True")));
    const Outcome o = Client({ fake.address(), QStringLiteral("1"), QStringLiteral("h") })
                          .call(Operation::chargeBackTransaction,
                              Fields().add(QStringLiteral("transactionInternalId"), QStringLiteral("11")));
    EXPECT_TRUE(o.transportFailed());
    EXPECT_TRUE(o.outcomeUnknown());
    EXPECT_EQ(fake.operations(), QStringList { QStringLiteral("chargeBackTransaction") });
}

TEST(Http, ARequestThatNeverLeftIsKnownNotToHaveArrived)
{
    QString gone;
    {
        FakeGateway stopped;
        gone = stopped.address();
    }
    PostRequest r;
    r.url = gone + QStringLiteral("/webservice/createPaymentBill");
    r.timeoutMs = 5000;
    const PostReply refused = post(r);
    EXPECT_TRUE(refused.transportFailed);
    EXPECT_FALSE(refused.maybeReceived);
    r.url = QStringLiteral("http://gateway.example.com/webservice/createPaymentBill");
    EXPECT_FALSE(post(r).maybeReceived);

    // Broken off or never answered in time: it was heard.
    test::LoggedErrors log;
    FakeGateway fake;
    fake.reply(QStringLiteral("createPaymentBill"), Reply::brokenOff());
    fake.reply(QStringLiteral("getPaymentBillInfo"), Reply::hang());
    PostRequest broken = to(fake, "createPaymentBill");
    EXPECT_TRUE(post(broken).maybeReceived);
    PostRequest hung = to(fake, "getPaymentBillInfo");
    hung.timeoutMs = 300;
    const PostReply late = post(hung);
    EXPECT_TRUE(late.transportFailed);
    EXPECT_TRUE(late.maybeReceived);
    EXPECT_EQ(fake.requests().size(), 2);
}

// A request given up at its stop flag (the wait box's Cancela) ends there,
// before a limit only a hang reaches, as one the server may have acted on.
TEST(Http, ARequestGivenUpEndsSoonAsOneThatMayHaveArrived)
{
    FakeGateway fake;
    fake.reply(QStringLiteral("chargeBackTransaction"), Reply::hang());
    std::atomic<bool> stop { false };
    PostRequest r = to(fake, "chargeBackTransaction");
    r.timeoutMs = 2 * qv::test::kHangMs; // only the stop ends it
    r.stop = &stop;
    // Pressed once the request is at the server.
    std::thread pressed([&] {
        QDeadlineTimer hang(qv::test::kHangMs);
        while (fake.operations().isEmpty() && !hang.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stop = true;
    });
    const PostReply reply = post(r);
    pressed.join();
    EXPECT_TRUE(reply.transportFailed);
    EXPECT_TRUE(reply.cancelled);
    EXPECT_TRUE(reply.maybeReceived);
    EXPECT_EQ(fake.operations(), QStringList { QStringLiteral("chargeBackTransaction") });
}

} // namespace

} // namespace http_test
