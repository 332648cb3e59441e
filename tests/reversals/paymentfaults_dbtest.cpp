#include "reversalfixture.h"

#include "../gateway/loginsettling.h"
#include "platform/net/paymentjournal.h"
#include "platform/ui/frameservices.h"
#include "support/fakeframe.h"
#include "support/hang.h"
#include "support/paymentservice.h"
#include "support/told.h"

// Its own namespace: the folder's test files are compiled together.
namespace paymentfaults_dbtest {

using namespace qv;
using namespace qv::reversals;
using namespace qv::test;
using ServiceFault = PaymentService::Fault;

namespace {

const QString kBill = QStringLiteral("1202612111000");
constexpr int kTimeoutMs = 400;

// The day's receipt paid by the service's recurring card, reversed against
// a service that keeps its bills, with a fault put on one of its calls.
class ReversalFaults : public SameDayReceiptTest {
protected:
    void SetUp() override
    {
        SameDayReceiptTest::SetUp();
        service = std::make_unique<PaymentService>(fakeGateway());
    }
    void TearDown() override
    {
        service.reset();
        SameDayReceiptTest::TearDown();
    }
    // The receipt again, its bill live at the service with one charge
    // captured and one not yet sent.
    void fresh()
    {
        noReversalYet();
        gatewayReceipt();
        service->clear();
        service->hold({ kBill, false,
            { { QStringLiteral("11"), 1, QStringLiteral("captured"), kReversalDay, QStringLiteral("120.00") },
                { QStringLiteral("12"), 2, QStringLiteral("notSend"), kReversalDay.addMonths(1), QStringLiteral("120.00") } } });
    }
    // One confirmation: each money call sent once at most. A confirmation
    // the service answers throughout gets a limit only a hang reaches; the
    // try that carries a fault asks for the fault's short one
    // (faultedReversal), never the try after it.
    ReversalOutcome confirmReversal(int timeoutMs = kHangMs)
    {
        QHash<QString, int> before;
        for (const char* op : { "cancelPaymentBill", "chargeBackTransaction", "cancelTransaction" })
            before[QString::fromLatin1(op)] = service->sent(QString::fromLatin1(op));
        search(db(), r, d);
        messages().clear();
        SameDayReversalPosting posting(db(), r, d, {});
        posting.print = [](const printing::FeeReceipt&) { return true; };
        posting.gatewayTimeoutMs = timeoutMs;
        const ReversalOutcome out = test::told(posting.LIBERADO_ESTORNO());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_LE(service->sent(it.key()) - it.value(), 1) << it.key().toStdString();
        EXPECT_EQ(db().transactionDepth(), 0);
        return out;
    }
    ReversalOutcome faultedReversal() { return confirmReversal(kTimeoutMs); }
    void login() { test::settleJournalAtLogin(db()); }
    bool moneyBack()
    {
        const std::optional<PaymentService::Bill> b = service->bill(kBill);
        if (!b || !b->cancelled)
            return false;
        for (const PaymentService::Transaction& t : b->transactions)
            if (t.status == QLatin1String("captured") || t.status == QLatin1String("notSend"))
                return false;
        return true;
    }
    QStringList openJournal()
    {
        QStringList out;
        for (const net::galaxpay::JournalEntry& e : net::galaxpay::Journal(db()).openOfMember(kReversalMember))
            out << net::galaxpay::operationName(e.operation) + u'|' + net::galaxpay::stateText(e.state);
        return out;
    }

    std::unique_ptr<PaymentService> service;
};

struct Case {
    const char* operation;
    ServiceFault fault;
};

QList<Case> faultsOfTheReversal()
{
    QList<Case> out;
    for (const char* op : { "cancelPaymentBill", "getTransactionsByPaymentBill", "chargeBackTransaction", "cancelTransaction" })
        for (ServiceFault f : { ServiceFault::Refuse, ServiceFault::Http500, ServiceFault::AnswerThenClose,
                 ServiceFault::CloseWithoutAnswer, ServiceFault::Late, ServiceFault::Never })
            out << Case { op, f };
    return out;
}

QString what(const Case& c)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(c.operation), QString::fromLatin1(PaymentService::name(c.fault)));
}

} // namespace

// Each fault at each call of the charge-back: the reversal is kept exactly
// when the service gave the money back; money given back with no reversal
// kept is told with the bill's id. Confirmed again, the reversal is kept once
// and everything the service did belongs to it.
TEST_F(ReversalFaults, ConfirmedAgain)
{
    LoggedErrors log;
    for (const Case& c : faultsOfTheReversal()) {
        SCOPED_TRACE(what(c).toStdString());
        fresh();
        service->fault(QString::fromLatin1(c.operation), c.fault, kTimeoutMs + 400);
        const ReversalOutcome first = faultedReversal();
        // Kept only with the money back; back with none kept, it is told below.
        EXPECT_TRUE(!first.kept() || moneyBack());
        if (!first.kept()) {
            EXPECT_EQ(count("Estorno"), 0);
            ASSERT_FALSE(messages().shown().isEmpty());
            const QString told = messages().shown().last().detail;
            EXPECT_FALSE(told.trimmed().isEmpty());
            const QStringList open = openJournal();
            const bool anyDone = open.filter(QStringLiteral("|ACEITA")).size() > 0;
            // Not known is told as well, with the bill.
            const bool anyUnknown
                = open.filter(QStringLiteral("|INCERTA")).size() + open.filter(QStringLiteral("|ENVIANDO")).size() > 0;
            EXPECT_EQ(told.contains(kBill), anyDone || anyUnknown) << told.toStdString();
            EXPECT_EQ(confirmReversal().end, ReversalEnd::Reversed) << messages().texts().join(u'|').toStdString();
        }
        EXPECT_EQ(count("Estorno"), 1);
        EXPECT_TRUE(moneyBack());
        EXPECT_EQ(openJournal(), QStringList());
    }
}

// Each fault, then the desk gone and the workstation's next login: what the
// service did is found and told, and stays until the reversal is done again.
TEST_F(ReversalFaults, TheNextLoginFindsWhatTheServiceDid)
{
    LoggedErrors log;
    for (const Case& c : faultsOfTheReversal()) {
        SCOPED_TRACE(what(c).toStdString());
        fresh();
        service->fault(QString::fromLatin1(c.operation), c.fault, kTimeoutMs + 400);
        const bool kept = faultedReversal().kept();
        messages().clear();
        login();
        const QStringList open = openJournal();
        if (kept) {
            EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
            EXPECT_EQ(open, QStringList());
            continue;
        }
        // Nothing left unknown once the service answers.
        EXPECT_EQ(open.filter(QStringLiteral("|INCERTA")), QStringList());
        EXPECT_EQ(open.filter(QStringLiteral("|ENVIANDO")), QStringList());
        if (!open.isEmpty()) {
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_TRUE(messages().shown()[0].detail.contains(kBill));
        }
        EXPECT_EQ(confirmReversal().end, ReversalEnd::Reversed) << messages().texts().join(u'|').toStdString();
        EXPECT_TRUE(moneyBack());
        EXPECT_EQ(openJournal(), QStringList());
    }
}

} // namespace paymentfaults_dbtest
