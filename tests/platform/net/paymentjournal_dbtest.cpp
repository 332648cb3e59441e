#include "core/globals.h"
#include "platform/db/transaction.h"
#include "platform/net/paymentjournal.h"
#include "support/dbfixture.h"
#include "support/fakegateway.h"

#include <QElapsedTimer>
#include <algorithm>

// Its own namespace: the folder's test files are compiled together.
namespace paymentjournal_dbtest {

using namespace qv;
using namespace qv::net::galaxpay;
using Reply = net::FakeGateway::Reply;

namespace {

class PaymentJournal : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NUMERO_PDR = 3;
    }
    QStringList states()
    {
        QStringList out;
        for (const JournalEntry& e : Journal(db()).openOfWorkstation(3))
            out << e.billId + u'|' + stateText(e.state);
        return out;
    }
};

Outcome outcome(Outcome::Kind kind, bool maybeReceived = true)
{
    Outcome o;
    o.kind = kind;
    o.maybeReceived = maybeReceived;
    return o;
}

} // namespace

// The row outlives whatever its caller would roll back: it is never written
// inside a transaction, and what an answer says of the request is kept.
TEST_F(PaymentJournal, ARowIsCommittedOnItsOwnAndTellsWhatTheAnswerSaid)
{
    Journal j(db());
    {
        db::Transaction tx(db());
        EXPECT_THROW(
            j.sending(Operation::createPaymentBill, QStringLiteral("31"), QStringLiteral("0000000001"), Money()), db::DbError);
    }
    const struct {
        const char* what;
        Outcome answer;
        const char* state;
    } cases[] = {
        { "accepted", outcome(Outcome::Kind::Accepted), "ACEITA" },
        { "refused", outcome(Outcome::Kind::Refused), "RECUSADA" },
        { "heard, no answer", outcome(Outcome::Kind::TransportFailure, true), "INCERTA" },
        { "never left", outcome(Outcome::Kind::TransportFailure, false), "RECUSADA" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = j.sending(Operation::createPaymentBill, QStringLiteral("31"), QStringLiteral("0000000001"), Money());
        EXPECT_EQ(stateText(j.entry(id)->state), QStringLiteral("ENVIANDO"));
        j.recordOutcome(id, c.answer);
        EXPECT_EQ(stateText(j.entry(id)->state), QString::fromLatin1(c.state));
    }
    EXPECT_THROW(j.record(999999, JournalState::Cancelled), db::DbError);
}

// A reversal ties only rows still waiting for it; a row that moved on meanwhile fails its posting.
TEST_F(PaymentJournal, AttachingTakesOnlyARowStillAccepted)
{
    Journal j(db());
    const qint64 id = j.sending(Operation::createPaymentBill, QStringLiteral("41"), QStringLiteral("0000000001"), Money());
    j.record(id, JournalState::CancelPending);
    {
        db::Transaction tx(db());
        EXPECT_THROW(j.attach({ id }, 12), db::DbError);
    }
    j.record(id, JournalState::Accepted);
    {
        db::Transaction tx(db());
        j.attach({ id }, 12);
        tx.commit();
    }
    EXPECT_EQ(j.entry(id)->number, 12);
    EXPECT_EQ(states(), QStringList());
}

// Two desks claim one bill's charge-back at once: one gets it, the other
// only once the first has ended.
TEST_F(PaymentJournal, OneDeskAtATimeTakesABillsChargeBack)
{
    auto other = openConnection();
    const std::optional<qint64> first = Journal(db()).claim(QStringLiteral("51"), QStringLiteral("0000000001"));
    ASSERT_TRUE(first);
    EXPECT_FALSE(Journal(*other).claim(QStringLiteral("51"), QStringLiteral("0000000001")));
    EXPECT_TRUE(Journal(*other).claim(QStringLiteral("52"), QStringLiteral("0000000001"))) << "another bill is free";
    Journal(db()).record(*first, JournalState::Refused);
    EXPECT_TRUE(Journal(*other).claim(QStringLiteral("51"), QStringLiteral("0000000001")));
}

// What a bill's answer says of its life.
TEST_F(PaymentJournal, ABillsLifeIsReadFromItsAnswer)
{
    const struct {
        const char* body;
        BillLife life;
    } cases[] = {
        { R"({"type":"True","paymentBill":{"statusDescription":"Ativa","transactions":[{"status":"captured"}]}})",
            BillLife::Live },
        { R"({"type":"True","paymentBill":{"transactions":[{"status":"processError"}]}})", BillLife::Live },
        { R"({"type":"True","paymentBill":{"statusDescription":"Cancelada","transactions":[]}})", BillLife::Ended },
        { R"({"type":"True","paymentBill":{"transactions":[{"status":"cancel"},{"status":"cancelByContract"}]}})",
            BillLife::Ended },
        { R"({"type":"False","message":"Fatura inexistente"})", BillLife::Absent },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Outcome o;
        o.answer = *Answer::parse(c.body);
        o.kind = passes(Operation::getPaymentBillInfo, o.answer[QStringLiteral("type")]) ? Outcome::Kind::Accepted
                                                                                         : Outcome::Kind::Refused;
        EXPECT_EQ(int(billLife(o)), int(c.life));
    }
    EXPECT_EQ(int(billLife(outcome(Outcome::Kind::TransportFailure))), int(BillLife::Unknown));
}

// The row written before a request and its answer after cost a desk two
// short commits: about a millisecond on either engine on a quiet machine
// (printed); the bound only catches one that waits on something.
TEST_F(PaymentJournal, TheJournalsCommitsCostLittle)
{
    Journal j(db());
    QList<qint64> times;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer t;
        t.start();
        const qint64 id = j.sending(
            Operation::createPaymentBill, QStringLiteral("6%1").arg(i), QStringLiteral("0000000001"), Money::fromDouble(90));
        j.recordOutcome(id, outcome(Outcome::Kind::Accepted));
        times << t.nsecsElapsed() / 1000;
    }
    std::sort(times.begin(), times.end());
    std::printf("journal row written and answered: median %.2f ms, slowest %.2f ms (%s)\n", times[10] / 1000.0,
        times.last() / 1000.0, engine() == db::Engine::SQLite ? "SQLite" : "PostgreSQL");
    EXPECT_LT(times[10], 50'000) << "microseconds";
}

} // namespace paymentjournal_dbtest
