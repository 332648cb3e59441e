#include "changefixture.h"
#include "finaltrylock.h"

#include "core/globals.h"
#include "gateway/billhistory.h"
#include "loginsettling.h"
#include "platform/net/paymentjournal.h"
#include "platform/ui/frameservices.h"
#include "support/fakeframe.h"
#include "support/hang.h"
#include "support/paymentservice.h"

#include <QDeadlineTimer>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace journalsettling_dbtest {

using ServiceFault = PaymentService::Fault;

namespace {

const QString kHeld = QStringLiteral("1202009231000");

// The workstation logging in against the payment service's model.
class JournalSettling : public PaymentChangeTest {
protected:
    void SetUp() override
    {
        PaymentChangeTest::SetUp();
        service = std::make_unique<PaymentService>(fake_);
    }
    void TearDown() override
    {
        service.reset();
        PaymentChangeTest::TearDown();
    }
    void login() { test::settleJournalAtLogin(db()); }
    // What the login told, one box at most.
    QString toldAtLogin()
    {
        messages().clear();
        login();
        EXPECT_LE(messages().shown().size(), 1);
        return messages().shown().isEmpty() ? QString() : messages().shown().first().detail;
    }
    QStringList open()
    {
        QStringList out;
        for (const gp::JournalEntry& e : gp::Journal(db()).openOfMember(kPayer))
            out << e.billId + u'|' + gp::stateText(e.state);
        return out;
    }
    gp::Client client() const { return gp::Client({ fake_.address(), QStringLiteral("5"), QStringLiteral("h") }); }
    // A bill of the member the service holds: its first month paid, its second to come.
    void hold(const QString& id, bool cancelled = false, const char* first = "captured", const char* second = "notSend")
    {
        service->hold({ id, cancelled,
            { { id + QStringLiteral("1"), 1, QString::fromLatin1(first) },
                { id + QStringLiteral("2"), 2, QString::fromLatin1(second) } } });
    }

    std::unique_ptr<PaymentService> service;
};

} // namespace

// A silent service holds the login no longer than its bound, whatever is
// open; every bill left is told by its id and stays to be settled later.
TEST_F(JournalSettling, ASilentServiceHoldsTheLoginOnlyAFewSeconds)
{
    LoggedErrors log;
    gp::Journal journal(db());
    QStringList bills;
    for (int i = 1; i <= 3; ++i) {
        bills << QStringLiteral("120240304090%1").arg(i);
        journal.record(journal.sending(gp::Operation::createPaymentBill, bills.last(), kPayer, Money::fromDouble(90)),
            gp::JournalState::Unknown);
    }
    bills << kHeld;
    journal.sending(gp::Operation::chargeBackTransaction, kHeld, kPayer, Money::fromDouble(90), QStringLiteral("701"));
    const QStringList before = open();
    service->setSilent(true);
    // The login is over before the hang limit, which a call waiting for its
    // own time-out never is: the bound cut it short, and no other was sent.
    // How long the login takes is the benchmark's.
    static_assert(kHangMs < gp::kDefaultTimeoutMs);
    const QDeadlineTimer hang(kHangMs);
    const QString told = toldAtLogin();
    EXPECT_FALSE(hang.hasExpired()) << "the login waited for the call's own time-out";
    int calls = 0;
    for (const char* op : { "getPaymentBillInfo", "getTransactionsByPaymentBill", "chargeBackTransaction", "cancelTransaction",
             "cancelPaymentBill" })
        calls += service->sent(QString::fromLatin1(op));
    EXPECT_LE(calls, 1);
    for (const QString& bill : bills)
        EXPECT_TRUE(told.contains(bill)) << bill.toStdString() << ": " << told.toStdString();
    EXPECT_EQ(open(), before);
    service->setSilent(false);
}

// A service that answers every call, but slowly, holds the login about the
// bound, not the sum of its calls: ten bills left without their receipts,
// each taking several calls to cancel, and a service answering each in 4 s.
// Within the bound one call is answered and a second cut short; every bill
// stays open and is told by its id.
TEST_F(JournalSettling, ASlowServiceHoldsTheLoginAboutItsBoundWhateverTheRows)
{
    LoggedErrors log;
    gp::Journal journal(db());
    QStringList bills;
    for (int i = 1; i <= 10; ++i) {
        bills << QStringLiteral("12024030409%1").arg(i, 2, 10, QLatin1Char('0'));
        hold(bills.last());
        journal.record(journal.sending(gp::Operation::createPaymentBill, bills.last(), kPayer, Money::fromDouble(90)),
            gp::JournalState::Unknown);
    }
    service->setDelay(4000);
    const QString told = toldAtLogin();
    service->setDelay(0);
    // Each call takes 4 s: within the 5 s bound one is answered and a second
    // cut short, and none is sent after it. A slower desk sends fewer.
    int calls = 0;
    for (const char* op : { "getPaymentBillInfo", "getTransactionsByPaymentBill", "chargeBackTransaction", "cancelTransaction",
             "cancelPaymentBill" })
        calls += service->sent(QString::fromLatin1(op));
    EXPECT_LE(calls, 2);
    for (const QString& bill : bills) {
        EXPECT_TRUE(told.contains(bill)) << bill.toStdString() << ": " << told.toStdString();
        EXPECT_TRUE(service->bill(bill)->moneyTaken()) << bill.toStdString();
    }
    EXPECT_EQ(open().size(), bills.size()) << open().join(u' ').toStdString();
}

// The settle shows nothing of its own: what it left comes back, and only the
// box of the login's hook tells it.
TEST_F(JournalSettling, TheSettleShowsNothingAndItsBoxTellsWhatItLeft)
{
    LoggedErrors log;
    gp::Journal journal(db());
    const QString bill = QStringLiteral("1202403040901");
    journal.record(
        journal.sending(gp::Operation::createPaymentBill, bill, kPayer, Money::fromDouble(90)), gp::JournalState::Unknown);
    service->setSilent(true);
    messages().clear();
    const gp::Settlement left = gateway::settleWorkstation(db(), 300);
    service->setSilent(false);
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_TRUE(left.unknown.contains(bill));
    gateway::tellSettlement(left);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().first().text, QStringLiteral("Rider Urar"));
    EXPECT_EQ(messages().shown().first().detail, left.text());
    messages().clear();
    gateway::tellSettlement(gp::Settlement());
    EXPECT_TRUE(messages().shown().isEmpty());
}

// A cancel of the bill history that charged the money back and then was
// refused the bill's cancel is told as that cancel at the login, not as a
// reversal to redo, and is finished by cancelling the bill again.
TEST_F(JournalSettling, AHistoryCancelLeftHalfWayIsFinishedByCancellingAgain)
{
    LoggedErrors log;
    hold(kHeld);
    db::insertRow(db(), QStringLiteral("RecorrenteDependentes"),
        { { QStringLiteral("IdGalax"), kHeld }, { QStringLiteral("MATRICULA"), QStringLiteral("0000000201") } });
    const QString dependants = QStringLiteral("SELECT COUNT(*) FROM RecorrenteDependentes WHERE IdGalax = '%1'").arg(kHeld);
    service->fault(QStringLiteral("cancelPaymentBill"), ServiceFault::Refuse);
    ChargeTakeBackNotice notice;
    EXPECT_EQ(gateway::cancelBill(db(), client(), kHeld, notice, kPayer), db::PostingResult::Refused);
    ASSERT_TRUE(service->bill(kHeld));
    EXPECT_FALSE(service->bill(kHeld)->moneyTaken());
    EXPECT_FALSE(service->bill(kHeld)->cancelled);
    EXPECT_EQ(rows(dependants), QStringList { QStringLiteral("1") });

    // Refused again: still live, its money already given back.
    service->fault(QStringLiteral("cancelPaymentBill"), ServiceFault::Refuse);
    QString told = toldAtLogin();
    EXPECT_TRUE(told.contains(QStringLiteral("Cancelamento do Histórico Recorrente"))) << told.toStdString();
    EXPECT_TRUE(told.contains(kHeld + QStringLiteral(" ainda ativa"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Valor já estornado"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("Estornado no GalaxPay"))) << told.toStdString();
    EXPECT_FALSE(open().isEmpty());
    // Each cancel the finishing sent was written down first, as the cancel's own was.
    EXPECT_EQ(service->sent(QStringLiteral("cancelPaymentBill")), 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT Estado FROM GalaxPayDiario WHERE Operacao = 'cancelPaymentBill' ORDER BY ID")),
        (QStringList { QStringLiteral("RECUSADA"), QStringLiteral("RECUSADA") }));

    told = toldAtLogin();
    EXPECT_TRUE(told.contains(QStringLiteral("concluído"))) << told.toStdString();
    EXPECT_TRUE(told.contains(kHeld)) << told.toStdString();
    EXPECT_TRUE(service->bill(kHeld)->cancelled);
    EXPECT_EQ(open(), QStringList());
    EXPECT_EQ(rows(dependants), QStringList { QStringLiteral("0") });
    EXPECT_EQ(toldAtLogin(), QString());
}

// The bill history's cancel gave the money back and ended the bill, then its
// posting stops (Cancela in the wait for another desk, or the lock limit
// where the wait shows no box): the cashier hears it at once with the bill,
// and the next login finishes the cancel.
TEST_F(JournalSettling, AHistoryCancelStoppedAfterTheServiceActedIsToldAtOnce)
{
    LoggedErrors log;
    hold(kHeld);
    db::insertRow(db(), QStringLiteral("RecorrenteDependentes"),
        { { QStringLiteral("IdGalax"), kHeld }, { QStringLiteral("MATRICULA"), QStringLiteral("0000000201") } });
    messages().clear();
    {
        LockAtFinalTry lock(
            db(), openConnection(QStringLiteral("deskB")), [&] { return service->sent(QStringLiteral("cancelPaymentBill")) > 0; },
            QStringLiteral("SELECT MATRICULA FROM RecorrenteDependentes WHERE IdGalax = '%1' FOR UPDATE").arg(kHeld));
        ChargeTakeBackNotice notice;
        EXPECT_NE(gateway::cancelBill(db(), client(), kHeld, notice, kPayer), db::PostingResult::Committed);
        ASSERT_TRUE(lock.taken());
    }
    EXPECT_TRUE(service->bill(kHeld)->cancelled);
    EXPECT_FALSE(service->bill(kHeld)->moneyTaken());
    ASSERT_EQ(messages().shown().size(), 1) << messages().texts().join(u'|').toStdString();
    // Cancela is told as the lock limit is: the write that did not happen, then what the service did.
    EXPECT_EQ(messages().shown()[0].text, MENSAGENS(65));
    const QStringList lines = messages().shown()[0].detail.split(QStringLiteral("\n\r"));
    EXPECT_EQ(lines.mid(1),
        (QStringList { QStringLiteral("Valor devolvido no GalaxPay: fatura %1.").arg(kHeld),
            QStringLiteral("Cobranças futuras canceladas no GalaxPay: fatura %1.").arg(kHeld) }))
        << lines.join(u'|').toStdString();

    const QString told = toldAtLogin();
    EXPECT_TRUE(told.contains(QStringLiteral("concluído"))) << told.toStdString();
    EXPECT_EQ(open(), QStringList());
}

// A cancel of the bill history kept, or refused before it did anything,
// leaves nothing to finish.
TEST_F(JournalSettling, AHistoryCancelKeptOrRefusedAtOnceLeavesNothing)
{
    struct Case {
        const char* what;
        std::optional<ServiceFault> list; // on the bill's transactions
        db::PostingResult result;
    };
    const Case cases[] = {
        { "refused at once", ServiceFault::Refuse, db::PostingResult::Refused },
        { "kept", std::nullopt, db::PostingResult::Committed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service->clear();
        hold(kHeld);
        if (c.list)
            service->fault(QStringLiteral("getTransactionsByPaymentBill"), *c.list);
        ChargeTakeBackNotice notice;
        EXPECT_EQ(gateway::cancelBill(db(), client(), kHeld, notice, kPayer), c.result);
        EXPECT_EQ(open(), QStringList());
        const int sent = service->sent(QStringLiteral("cancelPaymentBill"));
        EXPECT_EQ(toldAtLogin(), QString());
        EXPECT_EQ(service->sent(QStringLiteral("cancelPaymentBill")), sent) << "cancelled again";
        EXPECT_EQ(service->bill(kHeld)->cancelled, c.result == db::PostingResult::Committed);
    }
}

// A reversal's calls left unanswered (a desk killed) are told at the login
// by what the service did: money given back, or only the bill cancelled.
TEST_F(JournalSettling, ALeftReversalIsToldByWhatTheServiceDid)
{
    struct Case {
        const char* what;
        const char* first; // the paid month's transaction at the service
        bool chargedBack; // the journal's charge back of it done
        const char* told;
        const char* notTold;
    };
    const Case cases[] = {
        { "the bill only cancelled", "cancel", false, "Cancelado no GalaxPay, sem valor estornado", "Estornado no GalaxPay" },
        { "charged back, then the bill cancelled", "chargeback", true, "Estornado no GalaxPay", "Cancelado no GalaxPay" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString bill = QStringLiteral("12024030409%1").arg(++n, 2, 10, QLatin1Char('0'));
        hold(bill, true, c.first, "cancel");
        gp::Journal journal(db());
        if (c.chargedBack)
            journal.record(journal.sending(gp::Operation::chargeBackTransaction, bill, kPayer, Money::fromDouble(90),
                               bill + QStringLiteral("1")),
                gp::JournalState::Accepted);
        // The desk killed while the bill's cancel was on the wire.
        journal.sending(gp::Operation::cancelPaymentBill, bill, kPayer, Money::fromDouble(90));
        const QString told = toldAtLogin();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("fatura ") + bill)) << told.toStdString();
        EXPECT_FALSE(told.contains(QString::fromUtf8(c.notTold))) << told.toStdString();
        db().exec(QStringLiteral("DELETE FROM GalaxPayDiario"));
    }
}

// A charge-back heard and not answered (a desk killed), and at the next login
// the bill's list comes cut short of its transaction: the bill is read again,
// and the charge-back is settled by what the read says, never taken as done
// for not being listed; a read that lacks it too leaves it open, told.
TEST_F(JournalSettling, ATransactionACutListLeavesOutIsNeverTakenAsGivenBack)
{
    const struct {
        const char* what;
        const char* status; // the transaction at the service
        bool inRead; // the bill's read shows it
        const char* state; // the journal's row after the login
        const char* told;
        const char* notTold;
    } cases[] = {
        { "still captured at the service", "captured", true, "RECUSADA", "", "Estornado no GalaxPay" },
        { "charged back at the service", "chargeback", true, "ACEITA", "Estornado no GalaxPay", "" },
        { "in neither answer", "captured", false, "INCERTA", "Faturas sem confirmação do GalaxPay", "Estornado no GalaxPay" },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString bill = QStringLiteral("12024030410%1").arg(++n, 2, 10, QLatin1Char('0'));
        // Its first transaction lies after the list's cut.
        service->hold({ bill, false,
            { { bill + QStringLiteral("0"), 1, QStringLiteral("captured") },
                { bill + QStringLiteral("4"), 2, QString::fromLatin1(c.status) } } });
        service->setListed(1);
        if (!c.inRead)
            service->showAs(QStringLiteral("getPaymentBillInfo"), bill + QStringLiteral("4"), QStringLiteral("-"));
        gp::Journal journal(db());
        const qint64 row = journal.sending(
            gp::Operation::chargeBackTransaction, bill, kPayer, Money::fromDouble(90), bill + QStringLiteral("4"));
        const QString told = toldAtLogin();
        EXPECT_EQ(rows(QStringLiteral("SELECT Estado FROM GalaxPayDiario WHERE ID = %1").arg(row)),
            QStringList { QString::fromLatin1(c.state) });
        if (*c.told) {
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
        }
        EXPECT_EQ(told.contains(bill), *c.told != 0) << told.toStdString();
        if (*c.notTold) {
            EXPECT_FALSE(told.contains(QString::fromUtf8(c.notTold))) << told.toStdString();
        }
        EXPECT_GE(service->sent(QStringLiteral("getPaymentBillInfo")), 1);
        EXPECT_EQ(service->sent(QStringLiteral("chargeBackTransaction")), 0);
        db().exec(QStringLiteral("DELETE FROM GalaxPayDiario"));
        service->clear();
    }
}

} // namespace journalsettling_dbtest

} // namespace qv::test
