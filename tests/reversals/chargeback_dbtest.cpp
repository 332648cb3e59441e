#include "reversalfixture.h"

// Its own namespace: the folder's test files are compiled together.
namespace chargeback_dbtest {

using namespace qv;
using namespace qv::reversals;
using qv::test::messages;
using Reply = qv::net::FakeGateway::Reply;

namespace {

using ChargeBack = qv::test::SameDayReceiptTest;

const QByteArray kList = R"({"type":"True","transactions":[{"internalId":"11","status":"captured"},)"
                         R"({"internalId":"12","status":"notSend"}]})";

// The service reads the call and closes the connection without a word: the
// call reached it once, the cashier hears "Falha na Conexão!" and the
// reversal keeps nothing. A second try, once the service has done it, asks
// for the transactions again and charges nothing back twice.
TEST_F(ChargeBack, ACallLeftUnansweredIsSentOnceAndTheReversalKeepsNothing)
{
    qv::test::LoggedErrors logged;
    // Once the bill was cancelled the cashier hears that the money went back.
    const QString undone
        = QStringLiteral("\n\rEstornado no GalaxPay sem o estorno do recebimento: fatura 1202612111000. Refazer o estorno.");
    const struct {
        const char* operation;
        QStringList sent;
        QString detail;
    } cases[] = {
        { "cancelPaymentBill", { QStringLiteral("cancelPaymentBill") }, QStringLiteral("Falha na Conexão!") },
        { "chargeBackTransaction",
            { QStringLiteral("cancelPaymentBill"), QStringLiteral("getTransactionsByPaymentBill"),
                QStringLiteral("chargeBackTransaction") },
            QStringLiteral("Falha na Conexão!") + undone },
        { "cancelTransaction",
            { QStringLiteral("cancelPaymentBill"), QStringLiteral("getTransactionsByPaymentBill"),
                QStringLiteral("chargeBackTransaction"), QStringLiteral("cancelTransaction") },
            QStringLiteral("Falha na Conexão!") + undone },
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
        EXPECT_EQ(count("Formarecebe"), 1);
        EXPECT_EQ(count("Estorno"), 0);
        EXPECT_EQ(caixa("Recorrente"), Money::fromDouble(500));
    }

    // The service did both: the bill is no longer cancellable and the
    // transactions are back. The second try only reads them.
    fake.clearRequests();
    fake.reply(QStringLiteral("cancelPaymentBill"),
        Reply::typed(QStringLiteral("False"), QStringLiteral("Contrato/Venda não pode ser cancelado.")));
    fake.reply(QStringLiteral("getTransactionsByPaymentBill"),
        Reply::json(R"({"type":"True","transactions":[{"internalId":"11","status":"chargeback"},)"
                    R"({"internalId":"12","status":"cancel"}]})"));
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

} // namespace

} // namespace chargeback_dbtest
