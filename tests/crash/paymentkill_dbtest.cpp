// A desk killed while its request is at the payment service leaves a trace
// in the journal, and the workstation's next login settles it: a bill left
// without its receipt is cancelled, money given back without its reversal
// is told, and the reversal done again takes it in.
#include "receipts/receiptsfixture.h"

#include "../gateway/loginsettling.h"
#include "driverwait.h"
#include "platform/net/paymentjournal.h"
#include "platform/ui/frameservices.h"
#include "receipts/posting.h"
#include "receipts/receiptdeskseam.h"
#include "reversals/sameday.h"
#include "reversals/samedayposting.h"
#include "settingsdata/parameterrow.h"
#include "support/fakeframe.h"
#include "support/paymentservice.h"
#include "support/told.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

// Its own namespace: the folder's test files are compiled together.
namespace paymentkill_dbtest {

using namespace qv;
using namespace qv::test;
using ServiceFault = PaymentService::Fault;

namespace {

// The driver writes the same bill and member as literals of its own; a change here must be made
// there too.
const QString kBill = QStringLiteral("120200310100000");
const QString kMember = QStringLiteral("0000000123");

// The driver is a process of its own and shares with the test only the database and the fake
// payment service. Each test lets it post until the service has heard one operation, kills it,
// then compares three accounts of what happened: the service's bills, the journal and the receipts
// kept.
class PaymentKill : public ReceiptsWindow {
protected:
    void SetUp() override
    {
        // The base comes first, as the settings below are written to its database. The driver is
        // given no service address on its command line, so it can learn it only from those rows.
        ReceiptsWindow::SetUp();
        globals().OPERADOR_ATUAL = QStringLiteral("01");
        set("Sacvar2", "galaxUrl", fake_.address());
        set("Sacvar2", "galaxId", QStringLiteral("4321"));
        set("Sacvar2", "galaxHash", QStringLiteral("hash"));
    }
    // Names the database to the driver, so that both processes work on the same one.
    QString dataLink() const { return saDir() + QStringLiteral("/Quorvale.udl"); }

    // The driver started; killed once the service has heard the operation.
    void killWhileWaiting(const char* what, const QString& operation)
    {
        QProcess p;
        QByteArray out;
        // A failed ASSERT leaves only this helper, not the test that called it; that is why the
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(crash::startDriver(p, QStringLiteral(QV_PAYMENTDRIVER), { dataLink(), QString::fromLatin1(what) }, out))
            << crash::notReady(p, out);
        const QDeadlineTimer deadline(crash::kDriverStepMs);
        // Ends too when the driver does, so that a driver that failed is told at once and not
        // after the 60 s.
        while (service.sent(operation) == 0 && p.state() == QProcess::Running && !deadline.hasExpired())
            QThread::msleep(5);
        // Exactly one: 0 means the driver never got that far, 2 that it sent the operation again.
        ASSERT_EQ(service.sent(operation), 1) << operation.toStdString() << " never reached the service";
        // Still running means still waiting for the answer; a driver already done would have left
        // no half-finished posting to settle.
        ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardOutput().toStdString();
        p.kill();
        p.waitForFinished(crash::kDriverStepMs);
        // Qt reports a killed process as a crash, which shows that the driver did not end by
        // itself.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        crash::waitForOtherSessionsToEnd(db());
    }
    void login()
    {
        // Cleared first, so that what is shown afterwards was told by this login alone.
        messages().clear();
        test::settleJournalAtLogin(db());
    }
    QStringList journal()
    {
        // Each row reads as operation and state, such as "createPaymentBill|ENVIANDO", in the
        // order journalled. The claims on a bill ('reserva') and refused calls are left out, so
        // the tests compare only calls that count.
        return queryRows(db(),
            QStringLiteral("SELECT Operacao, Estado FROM GalaxPayDiario WHERE Operacao <> 'reserva' AND Estado <> 'RECUSADA' "
                           "ORDER BY ID"));
    }
    QStringList billsWithReceipts()
    {
        // DISTINCT gives a bill once however many rows name it; an empty list means that no
        // receipt stands on a bill.
        return queryRows(db(), QStringLiteral("SELECT DISTINCT IdGalax FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'A'"));
    }

    // The receipt, kept on its live bill.
    void keepReceipt()
    {
        // Posted in the test's own process with the driver's member, day and amount, since the
        // driver's "reversal" must find this receipt afterwards.
        settingsdata::ParameterRow sacvar(db(), settingsdata::ParameterTable::Sacvar),
            sacvar2(db(), settingsdata::ParameterTable::Sacvar2);
        sacvar.open();
        sacvar2.open();
        for (auto kind : { receipts::ScratchList::Kind::OtherItems, receipts::ScratchList::Kind::Lockers })
            db::createScratchTable(db(), receipts::ScratchList::definition(kind));
        receipts::ReceiptDesk d(db(), sacvar, sacvar2);
        d.setBusinessDay(QDate(2020, 3, 10));
        d.setMember(*receipts::findDeskMember(db(), kMember));
        receipts::ReceiptInProgress& r = receipts::ReceiptDeskSeam::receipt(d);
        r.VALOR_MATRICULA = r.VALOR_TOTAL_RECEBER = r.VALOR_RECEBIDO = r.VALOR_RECORRENTE = reais("90");
        r.ID_GALAX = kBill;
        // The integrationId repeats kBill, and the value agrees with the 90 reais set above.
        r.REQUISICAO_RECORRENTE
            = R"({"Auth":{},"Request":{"integrationId":"120200310100000","payday":"2020-03-10","value":"90,00"}})";
        r.CODIGO_CARTAO_RECORRENTE = QStringLiteral("99");
        r.PARCELAS_RECORRENTE = 1;
        r.VENCIMENTO_CARTAO_RECORRENTE = QStringLiteral("10/03/2020");
        receipts::ReceiptPosting p(d);
        p.print = [](const printing::FeeReceipt&) { return true; };
        // Fatal on failure, as a reversal has nothing to work on without this receipt.
        ASSERT_EQ(test::told(p.post()), db::PostingResult::Committed) << messages().texts().join(u'|').toStdString();
    }

    // Declared before the service, which is built on it: members are made in this order and
    // destroyed in the reverse one.
    net::FakeGateway fake_;
    PaymentService service { fake_ };
};

} // namespace

TEST_F(PaymentKill, ABillLeftByAKilledDeskIsCancelledAtTheNextLogin)
{
    LoggedErrors log;
    // The service carries out the operation but never answers, so the desk cannot know that the
    // bill was made.
    service.fault(QStringLiteral("createPaymentBill"), ServiceFault::Never);
    ASSERT_NO_FATAL_FAILURE(killWhileWaiting("receipt", QStringLiteral("createPaymentBill")));
    // The row outlives the killed desk in the state ENVIANDO, and is all the next login has to go
    // by.
    EXPECT_EQ(journal(), QStringList { QStringLiteral("createPaymentBill|ENVIANDO") });
    EXPECT_EQ(service.liveBills(), QStringList { kBill }) << "the service made the bill";
    EXPECT_TRUE(billsWithReceipts().isEmpty());

    // The login cancels the bill without a message: no receipt was kept and no money taken, so
    // nobody has anything to do.
    login();
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(journal(), QStringList { QStringLiteral("createPaymentBill|CANCELADA") });
    EXPECT_TRUE(service.liveBills().isEmpty());
    ASSERT_TRUE(service.bill(kBill));
    EXPECT_FALSE(service.bill(kBill)->moneyTaken());
}

TEST_F(PaymentKill, MoneyGivenBackByAKilledReversalIsToldAndTakenInWhenItIsDoneAgain)
{
    LoggedErrors log;
    // Kept before the fault is set, so that only the driver's reversal meets it.
    ASSERT_NO_FATAL_FAILURE(keepReceipt());
    ASSERT_EQ(billsWithReceipts(), QStringList { kBill });

    // The reversal cancels the bill first and gets its answer; only the charge-back after it stays
    // unanswered.
    service.fault(QStringLiteral("chargeBackTransaction"), ServiceFault::Never);
    ASSERT_NO_FATAL_FAILURE(killWhileWaiting("reversal", QStringLiteral("chargeBackTransaction")));
    ASSERT_TRUE(service.bill(kBill));
    EXPECT_FALSE(service.bill(kBill)->moneyTaken()) << "the service gave the money back";
    EXPECT_EQ(billsWithReceipts(), QStringList { kBill }) << "the reversal was not kept";

    login();
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].detail,
        QStringLiteral("Estornado no GalaxPay sem o estorno do recebimento: fatura %1. Refazer o estorno.").arg(kBill));
    // The login makes the charge-back ACEITA although its answer never came. The receipt's own
    // call is VINCULADA already, while the two of the reversal wait for one to be kept.
    EXPECT_EQ(journal(),
        (QStringList { QStringLiteral("createPaymentBill|VINCULADA"), QStringLiteral("cancelPaymentBill|ACEITA"),
            QStringLiteral("chargeBackTransaction|ACEITA") }));

    // Done again: nothing left to give back, and the reversal is kept.
    reversals::SameDayReversal r;
    reversals::ReceiptDependants dependants;
    r.MATRICULA_ESTORNO = kMember;
    r.DATA_CAIXA = QDate(2020, 3, 10);
    r.OPERADOR_ATUAL = QStringLiteral("01");
    ASSERT_TRUE(reversals::PROCURA_RECEBIMENTOS(db(), r));
    reversals::SameDayReversalPosting posting(db(), r, dependants, {});
    posting.print = [](const printing::FeeReceipt&) { return true; };
    EXPECT_TRUE(test::told(posting.LIBERADO_ESTORNO()).kept()) << messages().texts().join(u'|').toStdString();
    EXPECT_TRUE(billsWithReceipts().isEmpty());
    // The kept reversal turns both ACEITA rows into VINCULADA, and there is still a single
    // charge-back row: the first one was taken in, not sent again. The login below therefore has
    // nothing to tell.
    EXPECT_EQ(journal(),
        (QStringList { QStringLiteral("createPaymentBill|VINCULADA"), QStringLiteral("cancelPaymentBill|VINCULADA"),
            QStringLiteral("chargeBackTransaction|VINCULADA") }));
    login();
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
}

// Killed while the same-day reversal cancels the bill: the service stopped
// its future charges and gave nothing back, and the login says just that.
TEST_F(PaymentKill, ABillOnlyCancelledByAKilledReversalIsToldAsCancelled)
{
    LoggedErrors log;
    ASSERT_NO_FATAL_FAILURE(keepReceipt());
    // One call earlier than in the test above, so the desk dies before any charge-back is sent.
    service.fault(QStringLiteral("cancelPaymentBill"), ServiceFault::Never);
    ASSERT_NO_FATAL_FAILURE(killWhileWaiting("reversal", QStringLiteral("cancelPaymentBill")));
    ASSERT_TRUE(service.bill(kBill));
    EXPECT_TRUE(service.bill(kBill)->cancelled);
    EXPECT_TRUE(service.bill(kBill)->moneyTaken()) << "nothing was given back";

    login();
    ASSERT_EQ(messages().shown().size(), 1);
    // The wording must differ from the charge-back's message: here the person has to know that the
    // money is still with the gym's service and was not returned.
    EXPECT_EQ(messages().shown()[0].detail,
        QStringLiteral("Cancelado no GalaxPay, sem valor estornado, sem o estorno do recebimento: fatura %1. Refazer o estorno.")
            .arg(kBill));
}

} // namespace paymentkill_dbtest
