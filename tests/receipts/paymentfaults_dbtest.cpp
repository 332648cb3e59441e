#include "postingfixture.h"

#include "gateway/settlementbox.h"
#include "platform/net/paymentjournal.h"
#include "platform/ui/frameservices.h"
#include "reversals/sameday.h"
#include "reversals/samedayposting.h"
#include "shop/shopposting.h"
#include "support/fakeframe.h"
#include "support/hang.h"
#include "support/paymentservice.h"
#include "support/told.h"
#include "support/twodesks.h"

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>

#include <QJsonDocument>
#include <QJsonObject>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace paymentfaults_dbtest {

using ServiceFault = PaymentService::Fault;

namespace {

constexpr int kTimeoutMs = 400;

struct Case {
    const char* operation;
    ServiceFault fault;
    // A second fault at once: the cancellation of the bill that failed.
    std::optional<ServiceFault> cancel = std::nullopt;
};

// A receipt of 90,00 paid by recurring card, against a service that keeps
// its bills, with a fault put on one of its calls.
class PaymentFaults : public ReceiptPostingTest {
protected:
    void SetUp() override
    {
        ReceiptPostingTest::SetUp();
        service = std::make_unique<PaymentService>(paymentAccount(QStringLiteral("4321")));
    }
    void TearDown() override
    {
        service.reset();
        ReceiptPostingTest::TearDown();
    }
    // The recurring dialog confirmed on this bill id.
    void book(const QString& bill)
    {
        QJsonObject request { { QStringLiteral("integrationId"), bill }, { QStringLiteral("customerIntegrationId"), kMember },
            { QStringLiteral("typeBill"), QStringLiteral("sale") }, { QStringLiteral("value"), QStringLiteral("45,00") } };
        payByRecurringCard(bill,
            QJsonDocument(QJsonObject { { QStringLiteral("Auth"), QJsonObject {} }, { QStringLiteral("Request"), request } })
                .toJson(QJsonDocument::Compact));
    }
    // A new desk on a clean service, its receipt booked on bill, the case's faults set.
    void bookWithFaults(const Case& c, const QString& bill)
    {
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        service->clear();
        desk = newDesk(db());
        book(bill);
        service->fault(QString::fromLatin1(c.operation), c.fault, kTimeoutMs + 400);
        if (c.cancel)
            service->fault(QStringLiteral("cancelPaymentBill"), *c.cancel);
    }
    // One Confirma: what it sent of each money call is counted. A Confirma
    // the service answers throughout gets a limit only a hang reaches; the
    // try that carries a fault asks for the fault's short one
    // (faultedConfirm), never the try after it.
    db::PostingResult confirm(int timeoutMs = kHangMs)
    {
        const int created = service->sent(QStringLiteral("createPaymentBill"));
        const int cancelled = service->sent(QStringLiteral("cancelPaymentBill"));
        ReceiptPosting p(desk->desk);
        p.gatewayTimeoutMs = timeoutMs;
        const db::PostingResult result = test::told(p.post());
        // Whatever the service did, a receipt not kept stays on the window
        // to be confirmed again.
        EXPECT_TRUE(result == db::PostingResult::Committed || p.stoppedByService());
        EXPECT_LE(service->sent(QStringLiteral("createPaymentBill")) - created, 1) << "a bill created twice by one Confirma";
        EXPECT_LE(service->sent(QStringLiteral("cancelPaymentBill")) - cancelled, 1);
        EXPECT_EQ(db().transactionDepth(), 0);
        return result;
    }
    db::PostingResult faultedConfirm() { return confirm(kTimeoutMs); }
    // The program killed or closed: nothing of the desk's memory is left,
    // and the workstation logs in again.
    void login()
    {
        desk = newDesk(db());
        FakeFrame frame(&db());
        ui::FrameServices::setCurrent(&frame);
        ui::LoginHooks hooks;
        gateway::installJournalSettling(hooks);
        hooks.paymentJournal(nullptr);
        ui::FrameServices::setCurrent(nullptr);
    }
    QStringList billsWithReceipts()
    {
        return rows(QStringLiteral("SELECT DISTINCT IdGalax FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'A' ORDER BY 1"));
    }
    QStringList openJournal()
    {
        QStringList out;
        for (const net::galaxpay::JournalEntry& e : net::galaxpay::Journal(db()).openOfMember(kMember))
            out << e.billId + u'|' + net::galaxpay::stateText(e.state);
        return out;
    }
    // A receipt is kept exactly when its bill is live, and no money is held
    // for a bill that is not.
    void expectMoneyMatchesReceipts()
    {
        QStringList live = service->liveBills();
        live.sort();
        EXPECT_EQ(live, billsWithReceipts());
        for (const PaymentService::Bill& b : service->bills()) {
            EXPECT_FALSE(b.cancelled && b.moneyTaken()) << b.id.toStdString();
        }
    }

    std::unique_ptr<PaymentService> service;
};

QList<Case> faultsOfTheReceipt()
{
    QList<Case> out { { "getPaymentBillInfo", ServiceFault::Refuse, ServiceFault::Http500 },
        { "getPaymentBillInfo", ServiceFault::CloseWithoutAnswer, ServiceFault::CloseWithoutAnswer } };
    for (const char* op : { "createPaymentBill", "getPaymentBillInfo" })
        for (ServiceFault f : { ServiceFault::Refuse, ServiceFault::Http500, ServiceFault::AnswerThenClose,
                 ServiceFault::CloseWithoutAnswer, ServiceFault::Late, ServiceFault::Never, ServiceFault::Http500AfterActing })
            out << Case { op, f };
    return out;
}

std::string what(const Case& c)
{
    QString out
        = QStringLiteral("%1 %2").arg(QString::fromLatin1(c.operation), QString::fromLatin1(PaymentService::name(c.fault)));
    if (c.cancel)
        out += QStringLiteral(", its cancellation ") + QString::fromLatin1(PaymentService::name(*c.cancel));
    return out.toStdString();
}

} // namespace

// Each fault at each call, then the same receipt confirmed again on the
// desk, its recurring card booked again as the dialog does (a new bill id):
// one receipt, on a live bill, and nothing else live at the service.
TEST_F(PaymentFaults, ConfirmedAgain)
{
    LoggedErrors log;
    int n = 0;
    for (const Case& c : faultsOfTheReceipt()) {
        SCOPED_TRACE(what(c));
        bookWithFaults(c, QStringLiteral("12020031014%1").arg(++n, 4, 10, QLatin1Char('0')));
        messages().clear();
        if (faultedConfirm() != db::PostingResult::Committed) {
            ASSERT_FALSE(messages().shown().isEmpty());
            EXPECT_FALSE(messages().shown().last().detail.trimmed().isEmpty()) << "an empty box";
            EXPECT_TRUE(billsWithReceipts().isEmpty());
            book(QStringLiteral("12020031015%1").arg(n, 4, 10, QLatin1Char('0')));
            messages().clear();
            EXPECT_EQ(confirm(), db::PostingResult::Committed) << messages().texts().join(u'|').toStdString();
        }
        EXPECT_EQ(billsWithReceipts().size(), 1);
        expectMoneyMatchesReceipts();
        EXPECT_EQ(openJournal(), QStringList());
    }
}

// Each fault at each call, then the window closed: a new receipt of the
// member, booked anew with a bill of its own, settles the first bill before
// it makes its own.
TEST_F(PaymentFaults, TheWindowClosedThenANewReceipt)
{
    LoggedErrors log;
    int n = 0;
    for (const Case& c : faultsOfTheReceipt()) {
        SCOPED_TRACE(what(c));
        bookWithFaults(c, QStringLiteral("12020031016%1").arg(++n, 4, 10, QLatin1Char('0')));
        const bool kept = faultedConfirm() == db::PostingResult::Committed;
        desk = newDesk(db());
        if (!kept) {
            book(QStringLiteral("12020031017%1").arg(n, 4, 10, QLatin1Char('0')));
            messages().clear();
            EXPECT_EQ(confirm(), db::PostingResult::Committed) << messages().texts().join(u'|').toStdString();
        }
        EXPECT_EQ(billsWithReceipts().size(), 1);
        expectMoneyMatchesReceipts();
        EXPECT_EQ(openJournal(), QStringList());
    }
}

// Each fault at each call, then the program gone and the workstation's next
// login: a bill left without its receipt is cancelled and its money given back.
TEST_F(PaymentFaults, TheNextLoginSettlesWhatWasLeft)
{
    LoggedErrors log;
    int n = 0;
    for (const Case& c : faultsOfTheReceipt()) {
        SCOPED_TRACE(what(c));
        bookWithFaults(c, QStringLiteral("12020031018%1").arg(++n, 4, 10, QLatin1Char('0')));
        faultedConfirm();
        messages().clear();
        login();
        EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
        expectMoneyMatchesReceipts();
        EXPECT_EQ(openJournal(), QStringList());
    }
}

// The service out of reach at the login: the bill stays in the journal and
// the cashier is told its id; a later login settles it.
TEST_F(PaymentFaults, ALoginThatCannotAskTellsTheBillAndKeepsIt)
{
    LoggedErrors log;
    book(QStringLiteral("120200310180001"));
    service->fault(QStringLiteral("createPaymentBill"), ServiceFault::CloseWithoutAnswer);
    EXPECT_NE(faultedConfirm(), db::PostingResult::Committed);
    EXPECT_EQ(openJournal(), QStringList { QStringLiteral("120200310180001|INCERTA") });
    service->fault(QStringLiteral("getPaymentBillInfo"), ServiceFault::CloseWithoutAnswer);
    messages().clear();
    login();
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Rider Urar"));
    EXPECT_TRUE(messages().shown()[0].detail.contains(QStringLiteral("120200310180001")));
    EXPECT_EQ(openJournal(), QStringList { QStringLiteral("120200310180001|INCERTA") });
    EXPECT_EQ(service->liveBills(), QStringList { QStringLiteral("120200310180001") });
    messages().clear();
    login();
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(openJournal(), QStringList());
    expectMoneyMatchesReceipts();
}

// What the journal keeps of a bill: who asked, for whom and how much, never
// the card.
TEST_F(PaymentFaults, TheJournalKeepsNoCardData)
{
    book(QStringLiteral("120200310190001"));
    r().REQUISICAO_RECORRENTE.replace("\"value\"", "\"Card\":{\"number\":\"4111111111111111\",\"cvv\":\"123\"},\"value\"");
    ASSERT_EQ(confirm(), db::PostingResult::Committed);
    const QStringList journal = rows(QStringLiteral("SELECT * FROM GalaxPayDiario"));
    ASSERT_EQ(journal.size(), 1);
    EXPECT_FALSE(journal[0].contains(QStringLiteral("4111"))) << journal[0].toStdString();
    EXPECT_TRUE(journal[0].contains(QStringLiteral("createPaymentBill|120200310190001||1|0000000123|90")))
        << journal[0].toStdString();
    EXPECT_TRUE(journal[0].contains(QStringLiteral("|VINCULADA|"))) << journal[0].toStdString();
}

// While one desk waits for a late service, a second desk of the same
// workstation number posts a receipt, a shop sale and a reversal: nothing of
// the first desk's is locked while its request is on the wire. The service
// answers the first desk only once the second has kept all three; a lock
// kept would leave the second waiting for the first, which waits for it.
TEST_F(PaymentFaults, ASecondDeskPostsWhileOneWaits)
{
    LoggedErrors log;
    db::insertRow(db(), QStringLiteral("Produtos"),
        { { QStringLiteral("CODIGO"), QStringLiteral("0000000000123") },
            { QStringLiteral("DESCRICAO"), QStringLiteral("CAMISETA") }, { QStringLiteral("GRUPO"), QStringLiteral("01") },
            { QStringLiteral("SALDO"), 10.0 }, { QStringLiteral("VENDAS"), 0.0 }, { QStringLiteral("PRECO_VENDA"), 10.0 } });
    // Late as long as only a hang is: its answer goes once the second desk is done.
    service->fault(QStringLiteral("createPaymentBill"), ServiceFault::Late, kHangMs);
    db::PostingResult waited = db::PostingResult::Failed;
    std::atomic<bool> secondDone { false };
    bool answeredBeforeTheSecondWasDone = false;
    QStringList second;
    twoDesks(link(), [&](int n, db::Connection& c, const std::function<void()>& meet) {
        scratchTables(c);
        Desk d(c);
        if (n == 1) {
            ReceiptInProgress& x = ReceiptDeskSeam::receipt(d.desk);
            x.VALOR_MATRICULA = x.VALOR_TOTAL_RECEBER = x.VALOR_RECEBIDO = x.VALOR_RECORRENTE = reais("90");
            x.ID_GALAX = QStringLiteral("120200310200001");
            x.REQUISICAO_RECORRENTE = R"({"Auth":{},"Request":{"integrationId":"120200310200001"}})";
            x.CODIGO_CARTAO_RECORRENTE = QStringLiteral("99");
            x.PARCELAS_RECORRENTE = 1;
            x.VENCIMENTO_CARTAO_RECORRENTE = QStringLiteral("10/03/2020");
            meet();
            ReceiptPosting p(d.desk);
            p.gatewayTimeoutMs = 2 * kHangMs;
            waited = test::told(p.post());
            answeredBeforeTheSecondWasDone = !secondDone;
            return;
        }
        meet();
        // Once the first desk's request is at the service.
        QDeadlineTimer hang(kHangMs);
        while (service->sent(QStringLiteral("createPaymentBill")) == 0 && !hang.hasExpired())
            QThread::msleep(10);
        ReceiptInProgress& x = ReceiptDeskSeam::receipt(d.desk);
        x.VALOR_MATRICULA = x.VALOR_TOTAL_RECEBER = x.VALOR_RECEBIDO = x.VALOR_DINHEIRO = reais("50");
        x.meansTicked[std::size_t(Means::Cash)] = true;
        ReceiptPosting cashReceipt(d.desk);
        cashReceipt.print = [](const printing::FeeReceipt&) { return true; };
        second << QStringLiteral("receipt %1").arg(int(test::told(cashReceipt.post())));

        shop::ShopSale sale;
        sale.clear();
        sale.addLine(*shop::findProduct(c, shop::productCode(QStringLiteral("123")), {}), 1);
        shop::ShopPayment pay;
        pay.start(sale.SUBTOTAL_SHOP, kDay, reais("1000"));
        pay.takeReceived(QStringLiteral("10,00"));
        pay.tick(Means::Cash);
        pay.confirm(QStringLiteral("10,00"));
        shop::SalePosting salePosting(c, sale, pay);
        salePosting.print = [](const printing::ShopSale&) { return true; };
        second << QStringLiteral("sale %1").arg(int(test::told(salePosting.post())));

        reversals::SameDayReversal rev;
        reversals::ReceiptDependants dependants;
        rev.MATRICULA_ESTORNO = kMember;
        rev.DATA_CAIXA = kDay;
        rev.OPERADOR_ATUAL = QStringLiteral("01");
        reversals::PROCURA_RECEBIMENTOS(c, rev);
        reversals::SameDayReversalPosting reversal(c, rev, dependants, {});
        reversal.print = [](const printing::FeeReceipt&) { return true; };
        second << QStringLiteral("reversal %1").arg(int(test::told(reversal.LIBERADO_ESTORNO()).kept()));
        secondDone = true;
        gateway().answerHeldNow();
    });
    const QString committed = QString::number(int(db::PostingResult::Committed));
    ASSERT_EQ(second.size(), 3);
    EXPECT_EQ(second[0], QStringLiteral("receipt ") + committed) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(second[1], QStringLiteral("sale ") + committed);
    EXPECT_EQ(second[2], QStringLiteral("reversal 1"));
    EXPECT_EQ(waited, db::PostingResult::Committed);
    EXPECT_FALSE(answeredBeforeTheSecondWasDone);
    EXPECT_EQ(billsWithReceipts(), QStringList { QStringLiteral("120200310200001") });
}

} // namespace paymentfaults_dbtest

} // namespace qv::test
