#include "../gateway/finaltrylock.h"
#include "reversalfixture.h"

#include "gateway/chargereversal.h"
#include "support/paymentservice.h"

// Its own namespace: the folder's test files are compiled together.
namespace chargeback_dbtest {

using namespace qv;
using namespace qv::reversals;
using qv::test::messages;
using Reply = qv::net::FakeGateway::Reply;

namespace {

using ChargeBack = qv::test::SameDayReceiptTest;

const QByteArray kList = R"({"type":"True","transactions":[{"internalId":"11","installmentNumber":"1","status":"captured"},)"
                         R"({"internalId":"12","installmentNumber":"2","status":"notSend"}]})";

// The service reads the call and closes the connection without a word: the
// call reached it once, the cashier hears "Falha na Conexão!" and the
// reversal keeps nothing. A second try, once the service has done it, asks
// for the transactions again and charges nothing back twice.
TEST_F(ChargeBack, ACallLeftUnansweredIsSentOnceAndTheReversalKeepsNothing)
{
    qv::test::LoggedErrors logged;
    // The cashier hears, naming the bill, what the service did and what is not known.
    const QString undone
        = QStringLiteral("\n\rEstornado no GalaxPay sem o estorno do recebimento: fatura 1202612111000. Refazer o estorno.");
    const QString ended = QStringLiteral(
        "\n\rCobranças futuras canceladas no GalaxPay sem o estorno do recebimento: fatura 1202612111000. Refazer o estorno.");
    const QString moneyUnknown
        = QStringLiteral("\n\rSem resposta do GalaxPay: não se sabe se o valor da fatura 1202612111000 foi devolvido.");
    const struct {
        const char* operation;
        QStringList sent;
        QString detail;
    } cases[] = {
        { "cancelPaymentBill", { QStringLiteral("cancelPaymentBill") },
            QStringLiteral("Falha na Conexão!\n\rSem resposta do GalaxPay: não se sabe se as cobranças futuras da fatura "
                           "1202612111000 foram canceladas.") },
        { "chargeBackTransaction",
            { QStringLiteral("cancelPaymentBill"), QStringLiteral("getTransactionsByPaymentBill"),
                QStringLiteral("chargeBackTransaction") },
            QStringLiteral("Falha na Conexão!") + ended + moneyUnknown },
        { "cancelTransaction",
            { QStringLiteral("cancelPaymentBill"), QStringLiteral("getTransactionsByPaymentBill"),
                QStringLiteral("chargeBackTransaction"), QStringLiteral("cancelTransaction") },
            QStringLiteral("Falha na Conexão!") + undone + moneyUnknown },
    };
    gatewayReceipt();
    net::FakeGateway& fake = fakeGateway();
    fake.setDefault(QStringLiteral("cancelPaymentBill"), Reply::typed(QStringLiteral("True")));
    fake.setDefault(QStringLiteral("getTransactionsByPaymentBill"), Reply::json(kList));
    fake.setDefault(QStringLiteral("chargeBackTransaction"), Reply::typed(QStringLiteral("True")));
    fake.setDefault(QStringLiteral("cancelTransaction"), Reply::typed(QStringLiteral("True")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        fake.clearRequests();
        fake.reply(QString::fromLatin1(c.operation), Reply::drop());
        const QStringList before = everything();
        const ReversalOutcome out = reverse();
        EXPECT_EQ(out.end, ReversalEnd::GatewayRefused);
        EXPECT_TRUE(out.closeWindow);
        EXPECT_EQ(fake.operations(), c.sent);
        ASSERT_FALSE(messages().shown().isEmpty());
        EXPECT_EQ(messages().shown().last().text, QStringLiteral("Rider Urar"));
        EXPECT_EQ(messages().shown().last().detail, c.detail);
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(count("Formarecebe"), 2);
        EXPECT_EQ(count("Estorno"), 0);
        EXPECT_EQ(caixa("Recorrente"), Money::fromDouble(500));
    }

    // The service did both: the bill is no longer cancellable and the
    // transactions are back. The second try only reads them.
    fake.clearRequests();
    fake.reply(QStringLiteral("cancelPaymentBill"),
        Reply::typed(QStringLiteral("False"), QStringLiteral("Contrato/Venda não pode ser cancelado.")));
    fake.reply(QStringLiteral("getTransactionsByPaymentBill"),
        Reply::json(R"({"type":"True","transactions":[{"internalId":"11","installmentNumber":"1","status":"chargeback"},)"
                    R"({"internalId":"12","installmentNumber":"2","status":"cancel"}]})"));
    EXPECT_EQ(reverse().end, ReversalEnd::Reversed);
    EXPECT_EQ(
        fake.operations(), (QStringList { QStringLiteral("cancelPaymentBill"), QStringLiteral("getTransactionsByPaymentBill") }));
    EXPECT_EQ(count("Formarecebe"), 0);
    EXPECT_EQ(count("Estorno"), 1);
    // What the earlier tries did at the service, known or not, belongs to
    // this reversal now.
    const QString number = value(QStringLiteral("SELECT NumeroSequencial FROM Estorno")).toString();
    EXPECT_EQ(rows(QStringLiteral("SELECT Operacao, Estado, NumeroSequencial FROM GalaxPayDiario WHERE Estado <> 'RECUSADA' "
                                  "AND Operacao <> 'reserva' ORDER BY ID")),
        (QStringList { QStringLiteral("cancelPaymentBill|VINCULADA|") + number,
            QStringLiteral("cancelPaymentBill|VINCULADA|") + number, QStringLiteral("chargeBackTransaction|VINCULADA|") + number,
            QStringLiteral("cancelPaymentBill|VINCULADA|") + number, QStringLiteral("chargeBackTransaction|VINCULADA|") + number,
            QStringLiteral("cancelTransaction|VINCULADA|") + number }));
}

// The bill cancelled and the reversal stopped after it: confirmed again, the
// service answers that the bill cannot be cancelled, which this desk did
// itself; the cashier is not sent to confirm it in the history.
TEST_F(ChargeBack, ASecondConfirmationAfterTheBillWasCancelledAsksNothingMore)
{
    qv::test::LoggedErrors logged;
    const auto toHistory = [] {
        int n = 0;
        for (const qv::MessageRequest& m : messages().shown())
            n += m.detail.startsWith(QStringLiteral("Confirmar no Histórico Recorrente o Cancelamento.")) ? 1 : 0;
        return n;
    };
    gatewayReceipt();
    net::FakeGateway& fake = fakeGateway();
    fake.setDefault(QStringLiteral("cancelPaymentBill"), Reply::typed(QStringLiteral("True")));
    fake.setDefault(QStringLiteral("getTransactionsByPaymentBill"), Reply::json(kList));
    fake.setDefault(QStringLiteral("chargeBackTransaction"), Reply::json(R"({"type":"False","massage":"Estorno indisponível"})"));
    fake.setDefault(QStringLiteral("cancelTransaction"), Reply::typed(QStringLiteral("True")));
    EXPECT_EQ(reverse().end, ReversalEnd::GatewayRefused);
    EXPECT_EQ(count("Formarecebe"), 2);

    fake.setDefault(QStringLiteral("cancelPaymentBill"), Reply::typed(QStringLiteral("False"), qv::gateway::kBillNotCancellable));
    fake.setDefault(QStringLiteral("chargeBackTransaction"), Reply::typed(QStringLiteral("True")));
    EXPECT_EQ(reverse().end, ReversalEnd::Reversed);
    EXPECT_EQ(toHistory(), 0);
    EXPECT_EQ(count("Formarecebe"), 0);

    // A bill this desk never cancelled still sends the cashier to the history.
    db().exec(QStringLiteral("DELETE FROM Estorno"));
    db().exec(QStringLiteral("DELETE FROM LancamentoDiario WHERE OPERACAO = 'ESTORNO'"));
    if (count("Matricula") == 0)
        receipt();
    gatewayReceipt();
    EXPECT_EQ(reverse().end, ReversalEnd::Reversed);
    EXPECT_EQ(toHistory(), 1);
}

// A bill the service will no longer cancel is told as the service says so,
// before what the fiscal printer has to say.
TEST_F(ChargeBack, TheBillNotCancellableIsToldBeforeThePrinter)
{
    qv::test::LoggedErrors logged;
    gatewayReceipt();
    net::FakeGateway& fake = fakeGateway();
    fake.setDefault(QStringLiteral("cancelPaymentBill"), Reply::typed(QStringLiteral("False"), qv::gateway::kBillNotCancellable));
    fake.setDefault(QStringLiteral("getTransactionsByPaymentBill"), Reply::json(kList));
    fake.setDefault(QStringLiteral("chargeBackTransaction"), Reply::typed(QStringLiteral("True")));
    fake.setDefault(QStringLiteral("cancelTransaction"), Reply::typed(QStringLiteral("True")));
    printer::VirtualFiscalPrinter& p = fiscalPrinter(7);
    p.failCall(printer::VirtualFiscalPrinter::Call::CancelaCupom, 0);
    EXPECT_EQ(reverse().end, ReversalEnd::Failed);
    QStringList told;
    for (const qv::MessageRequest& m : messages().shown())
        told << m.text + u'|' + m.detail.section(QStringLiteral("\n\r"), 0, 0);
    ASSERT_GE(told.size(), 2);
    EXPECT_EQ(told[0], QStringLiteral("Rider Urar|Confirmar no Histórico Recorrente o Cancelamento."));
    EXPECT_TRUE(told.mid(1).filter(QStringLiteral("Impressora com problema !")).size() == 1) << told.join(u';').toStdString();
}

// The day's receipt paid by one month of a bill whose 24 monthly
// transactions are all paid: reversed, only that month's transaction goes
// back, and the bill ends. A receipt whose card row names no instalment is
// refused before any call.
TEST_F(ChargeBack, OnlyTheMonthTheReceiptPaidIsChargedBack)
{
    qv::test::LoggedErrors logged;
    const QString bill = QStringLiteral("1202612111000");
    const struct {
        const char* what;
        QVariant instalment;
        ReversalEnd end;
        QStringList givenBack;
    } cases[] = {
        { "its 12th month", 12, ReversalEnd::Reversed, { QStringLiteral("112") } },
        { "no instalment named", QVariant(), ReversalEnd::GatewayRefused, {} },
    };
    qv::test::PaymentService service(fakeGateway());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.clear();
        qv::test::PaymentService::Bill b { bill, false, {} };
        for (int i = 1; i <= 24; ++i)
            b.transactions << qv::test::PaymentService::Transaction { QString::number(100 + i), i, QStringLiteral("captured") };
        service.hold(b);
        // The receipt again.
        db().exec(QStringLiteral("DELETE FROM Estorno"));
        db().exec(QStringLiteral("DELETE FROM LancamentoDiario WHERE OPERACAO = 'ESTORNO'"));
        if (count("Matricula") == 0)
            receipt();
        gatewayReceipt();
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        payment("A", 240, bill, "RECEBIMENTOS", c.instalment);
        const QStringList before = everything();
        const ReversalOutcome out = reverse();
        EXPECT_EQ(out.end, c.end) << messages().texts().join(u'|').toStdString();
        QStringList givenBack;
        const std::optional<qv::test::PaymentService::Bill> after = service.bill(bill);
        for (const qv::test::PaymentService::Transaction& t : after->transactions)
            if (t.status != QLatin1String("captured"))
                givenBack << t.internalId;
        EXPECT_EQ(givenBack, c.givenBack);
        EXPECT_EQ(service.sent(QStringLiteral("chargeBackTransaction")), int(c.givenBack.size()));
        if (out.kept()) {
            EXPECT_TRUE(service.bill(bill)->cancelled);
            EXPECT_EQ(count("Formarecebe"), 0);
            continue;
        }
        EXPECT_FALSE(out.closeWindow);
        EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Rider Urar") });
        EXPECT_EQ(messages().shown().last().detail, qv::gateway::unknownChargesText(bill));
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(service.sent(QStringLiteral("cancelPaymentBill")), 0);
        EXPECT_EQ(service.sent(QStringLiteral("getTransactionsByPaymentBill")), 0);
    }
}

// The service gave the money back, then the reversal's own posting stops:
// Cancela in the wait for another desk, or the lock limit where the wait
// shows no box. The cashier hears at once which bill had its money given
// back; confirmed again, the reversal is kept and takes the calls in.
TEST_F(ChargeBack, AStopOfThePostingAfterTheChargeBackIsToldWithTheBill)
{
    qv::test::LoggedErrors logged;
    const QString bill = QStringLiteral("1202612111000");
    qv::test::PaymentService service(fakeGateway());
    service.hold({ bill, false,
        { { QStringLiteral("11"), 1, QStringLiteral("captured") }, { QStringLiteral("12"), 2, QStringLiteral("notSend") } } });
    gatewayReceipt();
    const QStringList before = everything();
    ReversalOutcome out;
    {
        qv::test::LockAtFinalTry lock(
            db(), openConnection(QStringLiteral("deskB")), [&] { return service.sent(QStringLiteral("cancelTransaction")) > 0; },
            QStringLiteral("SELECT ID FROM Formarecebe WHERE MATRICULA = '0000000001' FOR UPDATE"));
        out = reverse();
        ASSERT_TRUE(lock.taken());
    }
    EXPECT_FALSE(out.kept());
    EXPECT_EQ(everything(), before);
    EXPECT_FALSE(service.bill(bill)->moneyTaken()) << "the service gave it back";
    const QString undone
        = QStringLiteral("Estornado no GalaxPay sem o estorno do recebimento: fatura %1. Refazer o estorno.").arg(bill);
    QStringList told;
    for (const qv::MessageRequest& m : messages().shown())
        if (m.detail.split(QStringLiteral("\n\r")).contains(undone))
            told << m.text;
    // Cancela is told as the lock limit is.
    EXPECT_EQ(told, QStringList { QStringLiteral("Gravando na tabela !") }) << messages().texts().join(u'|').toStdString();

    EXPECT_EQ(reverse().end, ReversalEnd::Reversed) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(count("Estorno"), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM GalaxPayDiario WHERE Estado IN ('ENVIANDO', 'INCERTA', 'ACEITA')")),
        QStringList { QStringLiteral("0") });
}

} // namespace

} // namespace chargeback_dbtest
