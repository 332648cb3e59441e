#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"
#include "platform/net/paymentjournal.h"
#include "support/dbfixture.h"
#include "support/fakegateway.h"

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

// A row as another program (or a later desk) may have left it.
qint64 rawRow(db::Connection& c, const QString& operation, const QString& bill, const QString& state)
{
    const QDateTime now = Clock::now();
    return db::insertRow(c, QStringLiteral("GalaxPayDiario"),
        { { QStringLiteral("Operacao"), operation }, { QStringLiteral("IdGalax"), bill },
            { QStringLiteral("Transacao"), QStringLiteral("701") }, { QStringLiteral("PDR"), 3 },
            { QStringLiteral("MATRICULA"), QStringLiteral("0000000001") },
            { QStringLiteral("VALOR"), Money::fromDouble(90).toVariant() }, { QStringLiteral("Estado"), state },
            { QStringLiteral("NumeroSequencial"), 0 }, { QStringLiteral("Criado"), now }, { QStringLiteral("Atualizado"), now } },
        QStringLiteral("ID"))
        .toLongLong();
}

QString kindOf(const JournalEntry& e)
{
    if (!e.known)
        return QStringLiteral("? ") + e.operationText;
    if (e.claim)
        return QStringLiteral("claim");
    if (e.cancelling)
        return QStringLiteral("cancel of ") + operationName(e.operation);
    return operationName(e.operation) + (e.isBill() ? QStringLiteral(" (bill)") : QString());
}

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

// Each row is read back as what it was written for; an operation name no
// journalled call has is not guessed at, and none is written.
TEST_F(PaymentJournal, ARowIsReadAsItsOwnOperationAndAnUnknownOneIsNotGuessed)
{
    const struct {
        const char* written;
        const char* read;
    } cases[] = {
        { "createPaymentBill", "createPaymentBill (bill)" },
        { "chargeBackTransaction", "chargeBackTransaction" },
        { "cancelTransaction", "cancelTransaction" },
        { "cancelPaymentBill", "cancelPaymentBill" },
        { "reserva", "claim" },
        { "cancelamento", "cancel of cancelPaymentBill" },
        { "refundPaymentBill", "? refundPaymentBill" },
        { "getCustomerInfo", "? getCustomerInfo" }, // a call that is never journalled
        { "", "? " },
    };
    Journal j(db());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const qint64 id = rawRow(db(), QString::fromLatin1(c.written), QStringLiteral("21"), QStringLiteral("ENVIANDO"));
        EXPECT_EQ(kindOf(*j.entry(id)), QString::fromLatin1(c.read));
    }
    const QVariant before = db().scalar(QStringLiteral("SELECT COUNT(*) FROM GalaxPayDiario"));
    EXPECT_THROW(j.sending(Operation::getCustomerInfo, QStringLiteral("22"), QStringLiteral("0000000001"), Money()), db::DbError);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM GalaxPayDiario")).toInt(), before.toInt());
}

// A row of an operation not known is never settled as another: nothing is
// asked of the service for it, no reversal takes it, it stays open and its
// bill is listed as not known.
TEST_F(PaymentJournal, ARowOfAnUnknownOperationIsLeftOpenAndListed)
{
    test::LoggedErrors log;
    net::FakeGateway fake;
    const Client client({ fake.address(), QStringLiteral("5"), QStringLiteral("h") });
    rawRow(db(), QStringLiteral("refundPaymentBill"), QStringLiteral("71"), QStringLiteral("ENVIANDO"));
    const Settlement settled = settle(db(), client, Journal(db()).openOfWorkstation(3));
    EXPECT_EQ(settled.unknown, QStringList { QStringLiteral("71") });
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(QLatin1String("refundPaymentBill")));
    EXPECT_TRUE(fake.requests().isEmpty());
    EXPECT_EQ(states(), QStringList { QStringLiteral("71|ENVIANDO") });

    // A whole bill's cancel kept: its take-backs go with it, the unknown row stays.
    const qint64 marker = rawRow(db(), QStringLiteral("cancelamento"), QStringLiteral("72"), QStringLiteral("ENVIANDO"));
    const qint64 chargeBack
        = rawRow(db(), QStringLiteral("chargeBackTransaction"), QStringLiteral("72"), QStringLiteral("ACEITA"));
    rawRow(db(), QStringLiteral("refundPaymentBill"), QStringLiteral("72"), QStringLiteral("ACEITA"));
    QList<qint64> open;
    for (const JournalEntry& e : Journal(db()).openTakeBacksOf(QStringLiteral("72")))
        open << e.id;
    EXPECT_EQ(open, (QList<qint64> { marker, chargeBack })) << "a row of an operation not known is no take-back";
    {
        db::Transaction tx(db());
        Journal(db()).attachTakeBacks(open, 15);
        tx.commit();
    }
    EXPECT_EQ(stateText(Journal(db()).entry(marker)->state), QStringLiteral("VINCULADA"));
    EXPECT_EQ(stateText(Journal(db()).entry(chargeBack)->state), QStringLiteral("VINCULADA"));
    EXPECT_EQ(states(), QStringList({ QStringLiteral("71|ENVIANDO"), QStringLiteral("72|ACEITA") }));
    // One tied already, or closed meanwhile, fails the posting that would tie it.
    {
        db::Transaction tx(db());
        EXPECT_THROW(Journal(db()).attachTakeBacks({ chargeBack }, 16), db::DbError);
    }
    EXPECT_EQ(Journal(db()).entry(chargeBack)->number, 15);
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

// A person's pick is read back by its bill with the row, the instalment and
// who picked it, the calls after it with their answers; it is never listed
// nor settled, and the reversal kept with the bill's take-backs ties it.
TEST_F(PaymentJournal, APickIsReadBackByItsBillUntilItsReversalTiesIt)
{
    Journal j(db());
    const qint64 pick = j.picked(QStringLiteral("61"), QStringLiteral("0000000001"),
        { 0, 42, QStringLiteral("61"), QStringLiteral("123"), Money::fromDouble(85), 23, QStringLiteral("03"), {} });
    EXPECT_THROW(
        {
            db::Transaction tx(db());
            j.picked(QStringLiteral("61"), QStringLiteral("0000000001"), { 0, 42, QStringLiteral("61"), QStringLiteral("124") });
        },
        db::DbError)
        << "written inside a transaction that may roll back";
    const qint64 back = j.sending(Operation::chargeBackTransaction, QStringLiteral("61"), QStringLiteral("0000000001"),
        Money::fromDouble(85), QStringLiteral("123"));
    j.record(back, JournalState::Unknown);
    const QList<JournalPick> picks = j.picksOf(QStringLiteral("61"));
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0].id, pick);
    EXPECT_EQ(picks[0].row, 42);
    EXPECT_EQ(picks[0].transaction, QStringLiteral("123"));
    EXPECT_EQ(picks[0].instalment, 23);
    EXPECT_EQ(picks[0].user, QStringLiteral("03"));
    EXPECT_EQ(picks[0].value, Money::fromDouble(85));
    EXPECT_TRUE(picks[0].at.isValid());
    EXPECT_TRUE(j.picksOf(QStringLiteral("62")).isEmpty());
    const QList<JournalEntry> calls = j.callsAfter(QStringLiteral("61"), pick);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].transaction, QStringLiteral("123"));
    EXPECT_EQ(calls[0].state, JournalState::Unknown);
    // Only the charge back waits to be settled.
    EXPECT_EQ(states(), QStringList { QStringLiteral("61|INCERTA") });
    // Each names the card row it is for: the pick its row, the call the one it was sent for.
    const qint64 other = j.sending(Operation::chargeBackTransaction, QStringLiteral("61"), QStringLiteral("0000000001"),
        Money::fromDouble(85), QStringLiteral("122"), 41);
    QStringList rows;
    for (const JournalEntry& e : j.openTakeBacksOf(QStringLiteral("61")))
        rows << QStringLiteral("%1:%2").arg(e.transaction).arg(e.row);
    EXPECT_EQ(rows, (QStringList { QStringLiteral("123:42"), QStringLiteral("123:0"), QStringLiteral("122:41") }));
    {
        db::Transaction tx(db());
        j.attachTakeBacks({ pick, back }, 9);
        tx.commit();
    }
    EXPECT_EQ(j.entry(other)->state, JournalState::Sending) << "another row's call stays open";
    EXPECT_TRUE(j.picksOf(QStringLiteral("61")).isEmpty());
    EXPECT_EQ(j.entry(pick)->number, 9);
    EXPECT_EQ(states(), QStringList { QStringLiteral("61|ENVIANDO") });
}

// Two desks claim one bill's charge-back at once: one gets it, the other
// only once the first has ended. A claim names its holder; one a take-back
// of this very desk left behind (ended without letting go) is taken over at
// once, and a call under a claim taken over is not sent.
TEST_F(PaymentJournal, OneDeskAtATimeTakesABillsChargeBack)
{
    test::LoggedErrors logged;
    auto other = openConnection();
    const std::optional<qint64> first = Journal(db()).claim(QStringLiteral("51"), QStringLiteral("0000000001"));
    ASSERT_TRUE(first);
    ClaimHolder holder;
    EXPECT_FALSE(Journal(*other).claim(QStringLiteral("51"), QStringLiteral("0000000001"), &holder));
    EXPECT_EQ(holder.claim, *first);
    EXPECT_EQ(holder.workstation, 3);
    EXPECT_TRUE(Journal(*other).claim(QStringLiteral("52"), QStringLiteral("0000000001"))) << "another bill is free";
    Journal(db()).record(*first, JournalState::Refused);
    const std::optional<qint64> second = Journal(*other).claim(QStringLiteral("51"), QStringLiteral("0000000001"));
    ASSERT_TRUE(second);
    EXPECT_TRUE(logged.lines().isEmpty()) << logged.lines().join(u'|').toStdString();

    Journal::letGo(*second);
    const std::optional<qint64> third = Journal(*other).claim(QStringLiteral("51"), QStringLiteral("0000000001"));
    ASSERT_TRUE(third) << "left behind by this desk: taken over at once";
    EXPECT_EQ(Journal(db()).entry(*second)->state, JournalState::Refused);
    EXPECT_TRUE(Journal(db()).entry(*second)->detail.contains(QStringLiteral("; tomada por ")));
    EXPECT_EQ(logged.lines().size(), 1);
    EXPECT_THROW(Journal(*other).sending(Operation::chargeBackTransaction, QStringLiteral("51"), QStringLiteral("0000000001"),
                     Money::fromDouble(85), QStringLiteral("701"), 0, *second),
        db::DbError);
    EXPECT_GT(Journal(*other).sending(Operation::chargeBackTransaction, QStringLiteral("51"), QStringLiteral("0000000001"),
                  Money::fromDouble(85), QStringLiteral("701"), 0, *third),
        0);
    {
        db::Transaction tx(*other);
        EXPECT_THROW(Journal(*other).keepClaim(*second), db::DbError);
    }
    {
        db::Transaction tx(*other);
        Journal(*other).keepClaim(*third);
        tx.commit();
    }
    EXPECT_EQ(Journal(db()).entry(*third)->state, JournalState::Attached);
    Journal::letGo(*third);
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
// short commits, each on its own: nothing of the journal's is held while the
// request is out or once it is answered, another desk sees each at once and
// writes its own meanwhile. How long they take is the benchmark's to say.
TEST_F(PaymentJournal, TheRowAndItsAnswerAreEachCommittedAtOnce)
{
    Journal j(db());
    auto other = openConnection();
    const auto stateSeen = [&](qint64 id) {
        return other->scalar(
                        QStringLiteral("SELECT Estado FROM GalaxPayDiario WHERE ID = :ID"), { { QStringLiteral(":ID"), id } })
            .toString();
    };
    const qint64 id
        = j.sending(Operation::createPaymentBill, QStringLiteral("61"), QStringLiteral("0000000001"), Money::fromDouble(90));
    EXPECT_EQ(db().transactionDepth(), 0) << "the journal's row is held while the request is out";
    EXPECT_EQ(stateSeen(id), stateText(JournalState::Sending));
    const qint64 another = Journal(*other).sending(
        Operation::createPaymentBill, QStringLiteral("62"), QStringLiteral("0000000002"), Money::fromDouble(90));
    j.recordOutcome(id, outcome(Outcome::Kind::Accepted));
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(stateSeen(id), stateText(JournalState::Accepted));
    Journal(*other).recordOutcome(another, outcome(Outcome::Kind::Accepted));
    EXPECT_EQ(stateSeen(another), stateText(JournalState::Accepted));
}

} // namespace paymentjournal_dbtest
