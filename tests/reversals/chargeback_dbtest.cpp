#include "../gateway/finaltrylock.h"
#include "reversalfixture.h"

#include "gateway/chargereversal.h"
#include "support/hang.h"
#include "support/paymentservice.h"
#include "support/progressbox.h"

#include <QElapsedTimer>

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
        { "cancelPaymentBill",
            { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill"),
                QStringLiteral("cancelPaymentBill") },
            QStringLiteral("Falha na Conexão!\n\rSem resposta do GalaxPay: não se sabe se as cobranças futuras da fatura "
                           "1202612111000 foram canceladas.") },
        // The bill cancelled, its list is read again and acted on as it then stands.
        { "chargeBackTransaction",
            { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill"),
                QStringLiteral("cancelPaymentBill"), QStringLiteral("getTransactionsByPaymentBill"),
                QStringLiteral("chargeBackTransaction") },
            QStringLiteral("Falha na Conexão!") + ended + moneyUnknown },
        { "cancelTransaction",
            { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill"),
                QStringLiteral("cancelPaymentBill"), QStringLiteral("getTransactionsByPaymentBill"),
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
    // transactions are back, by the calls of the tries before. The last try
    // only reads them.
    fake.clearRequests();
    fake.reply(QStringLiteral("cancelPaymentBill"),
        Reply::typed(QStringLiteral("False"), QStringLiteral("Contrato/Venda não pode ser cancelado.")));
    fake.reply(QStringLiteral("getPaymentBillInfo"),
        qv::test::billInfo(
            { { QStringLiteral("11"), 1, QStringLiteral("chargeback"), qv::test::kReversalDay, QStringLiteral("120.00") },
                { QStringLiteral("12"), 2, QStringLiteral("cancel"), qv::test::kReversalDay.addMonths(1),
                    QStringLiteral("120.00") } }));
    fake.setDefault(QStringLiteral("getTransactionsByPaymentBill"),
        Reply::json(R"({"type":"True","transactions":[{"internalId":"11","installmentNumber":"1","status":"chargeback"},)"
                    R"({"internalId":"12","installmentNumber":"2","status":"cancel"}]})"));
    EXPECT_EQ(reverse().end, ReversalEnd::Reversed);
    EXPECT_EQ(fake.operations(),
        (QStringList { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill"),
            QStringLiteral("cancelPaymentBill"), QStringLiteral("getTransactionsByPaymentBill") }));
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

// A member's bill of 24 monthly transactions, January 2025 to this
// December, all paid; his other months' card rows here on receipts of their
// own. The day's receipt paid December: reversed, only December's
// transaction goes back, however the rows name their instalments, or the
// reversal is refused naming the bill before any call. A second receipt
// reversed, of November, gives back November's.
TEST_F(ChargeBack, AReversalGivesBackItsOwnMonthWhateverTheRowsName)
{
    qv::test::LoggedErrors logged;
    using Service = qv::test::PaymentService;
    const QString bill = QStringLiteral("1202612111000");
    const QDate january(2025, 1, 11);
    Service service(fakeGateway());
    const auto otherMonth = [&](int k, const QVariant& instalment) {
        const QDate day = january.addMonths(k - 1);
        add("Formarecebe",
            { { "MATRICULA", qv::test::kReversalMember }, { "DATA_PAGTO", day }, { "OPERADOR", "01" },
                { "OPERACAO", "RECEBIMENTOS" }, { "TIPO_RECEBIMENTO", "A" }, { "VALOR", 240.0 }, { "VALOR_CARTAO", 240.0 },
                { "NumeroSequencial", 100 + k }, { "IdGalax", bill }, { "NumParcelasGalax", instalment },
                { "DataCapturaGalax", day } });
    };
    const auto givenBack = [&] {
        QStringList out;
        const std::optional<Service::Bill> held = service.bill(bill);
        for (const Service::Transaction& t : held->transactions)
            if (t.status != QLatin1String("captured"))
                out << t.internalId;
        return out;
    };
    const auto receiptOf = [&](int k, const QVariant& instalment) {
        db().exec(QStringLiteral("DELETE FROM Estorno"));
        db().exec(QStringLiteral("DELETE FROM LancamentoDiario WHERE OPERACAO = 'ESTORNO'"));
        if (count("Matricula") == 0)
            receipt();
        db().exec(QStringLiteral("DELETE FROM Formarecebe WHERE NumeroSequencial = :N OR NumeroSequencial = :K"),
            { { QStringLiteral(":N"), qv::test::kReversalReceipt }, { QStringLiteral(":K"), 100 + k } });
        payment("A", 240, bill, "RECEBIMENTOS", instalment, january.addMonths(k - 1));
    };
    for (const qv::test::OwnMonthCase& c : qv::test::kOwnMonthCases) {
        SCOPED_TRACE(c.what);
        service.clear();
        service.hold(qv::test::ownMonthBill(c, bill, january, QStringLiteral("240.00")));
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        // The bill is a new one each case: what the journal gave back of the last is not its.
        db().exec(QStringLiteral("DELETE FROM GalaxPayDiario"));
        for (int k = 1; k <= 23; ++k)
            otherMonth(k, qv::test::namedInstalment(c.naming, k));
        receiptOf(24, qv::test::namedInstalment(c.naming, 24));
        const QStringList before = everything() + rows(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID"));
        ReversalOutcome out = reverse();
        if (c.givenBack.isEmpty()) {
            EXPECT_EQ(out.end, ReversalEnd::GatewayRefused);
            EXPECT_FALSE(out.closeWindow);
            EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Rider Urar") });
            EXPECT_EQ(messages().shown().last().detail,
                qv::gateway::unknownChargesText(bill, { QStringLiteral("124"), QStringLiteral("199") }));
            EXPECT_EQ(everything() + rows(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID")), before);
            for (const char* op :
                { "cancelPaymentBill", "getTransactionsByPaymentBill", "chargeBackTransaction", "cancelTransaction" })
                EXPECT_EQ(service.sent(QString::fromLatin1(op)), 0) << op;
            EXPECT_TRUE(givenBack().isEmpty());
            EXPECT_FALSE(service.bill(bill)->cancelled);
            continue;
        }
        EXPECT_EQ(out.end, ReversalEnd::Reversed) << messages().shown().value(0).detail.toStdString();
        EXPECT_EQ(givenBack(), c.givenBack.mid(0, 1));
        EXPECT_TRUE(service.bill(bill)->cancelled);
        EXPECT_EQ(count("Formarecebe"), 23);

        // November's receipt, reversed in its turn.
        receiptOf(23, qv::test::namedInstalment(c.naming, 23));
        out = reverse();
        EXPECT_EQ(out.end, ReversalEnd::Reversed) << messages().texts().join(u'|').toStdString();
        QStringList back = givenBack();
        back.sort();
        QStringList expected = c.givenBack;
        expected.sort();
        EXPECT_EQ(back, expected);
        EXPECT_EQ(service.sent(QStringLiteral("chargeBackTransaction")), 2);
        EXPECT_EQ(count("Formarecebe"), 22);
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
        { { QStringLiteral("11"), 1, QStringLiteral("captured"), qv::test::kReversalDay, QStringLiteral("120.00") },
            { QStringLiteral("12"), 2, QStringLiteral("notSend"), qv::test::kReversalDay.addMonths(1),
                QStringLiteral("120.00") } } });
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

// A same-day reversal of a receipt paid through a bill of the service, its
// card rows as this desk or the synchronisation wrote them and the bill's
// other months on receipts of their own: what the service was asked to give
// back and what the desk told. A reversal is kept only with the money of
// what it paid given back; confirmed again where the service answers, it is
// kept once.
TEST_F(ChargeBack, WhatTheServiceGivesBackAndWhatTheDeskTells)
{
    qv::test::LoggedErrors logged;
    using Service = qv::test::PaymentService;
    using Tx = Service::Transaction;
    const QString bill = QStringLiteral("1202612111000");
    const QDate today = qv::test::kReversalDay;
    Service service(fakeGateway());
    // A card row: the instalment it names (none: QVariant()), the month it was charged for, its value.
    struct Card {
        QVariant instalment;
        QDate capture;
        double value = 240;
    };
    // n months of 240,00 from `first`, each a transaction captured on its payday.
    const auto months = [](const QDate& first, int n) {
        QList<Tx> out;
        for (int i = 1; i <= n; ++i)
            out << Tx { QString::number(100 + i), i, QStringLiteral("captured"), first.addMonths(i - 1),
                QStringLiteral("240.00") };
        return out;
    };
    // The rows the transactions' months were paid with, naming each its instalment or the first.
    const auto cardsOf = [](const QList<Tx>& txs, bool ownInstalments) {
        QList<Card> out;
        for (const Tx& t : txs)
            out << Card { ownInstalments ? t.instalment : 1, t.payday };
        return out;
    };
    // Monthly transactions paid at midnight and a half in UTC: the last day of the month before, in Brazil.
    QList<Tx> utc;
    for (int i = 1; i <= 12; ++i) {
        const QDateTime at(QDate(2026, i, 1), QTime(2, 30), Qt::UTC);
        utc << Tx { QString::number(100 + i), i, QStringLiteral("captured"), at.toLocalTime().date(), QStringLiteral("240.00"),
            at.toString(Qt::ISODate) };
    }
    const QList<Tx> year = months(QDate(2025, 1, 11), 24); // the 24th, 124, today's
    const QList<Tx> late = months(QDate(2025, 12, 25), 12); // the 12th, 112, paid on 25/11
    const QList<Tx> lastDays = months(QDate(2025, 12, 30), 12); // the 12th, 112, paid on 30/11
    QList<Tx> retried = year;
    retried.last().status = QStringLiteral("denied");
    retried.last().payday = today.addDays(-2);
    retried << Tx { QStringLiteral("125"), 24, QStringLiteral("captured"), today, QStringLiteral("240.00") };
    QList<Tx> twoOfToday = year;
    twoOfToday << Tx { QStringLiteral("199"), 25, QStringLiteral("captured"), today.addDays(-3), QStringLiteral("240.00") };
    const QList<Card> ownBefore = cardsOf(year.mid(0, 23), true), firstBefore = cardsOf(year.mid(0, 23), false);
    const QString unknown = QStringLiteral(
        "Parcela do recebimento não identificada no GalaxPay: fatura %1, transações 124, 199. Nada foi estornado.")
                                .arg(bill);
    // Found missing before the bill is cancelled.
    const QString cutShort
        = QStringLiteral("Transação 124 da fatura %1 fora da lista do GalaxPay. Nada foi estornado.").arg(bill);
    const QString undone
        = QStringLiteral("Gravando na tabela ! GalaxPayDiario\n\rEstornado no GalaxPay sem o estorno do recebimento: fatura %1. "
                         "Refazer o estorno.")
              .arg(bill);
    // Cancela on a charge-back: the bill cancelled before it, the money not known.
    const QString stoppedNotKnown = QStringLiteral(
        "Cobranças futuras canceladas no GalaxPay sem o estorno do recebimento: fatura %1. Refazer o estorno.\n\r"
        "Sem resposta do GalaxPay: não se sabe se o valor da fatura %1 foi devolvido.")
                                        .arg(bill);
    // What each wait's box says.
    const QHash<QString, QString> boxOf { { QStringLiteral("getPaymentBillInfo"),
                                              QStringLiteral("Consultando a fatura no GalaxPay") },
        { QStringLiteral("chargeBackTransaction"), QStringLiteral("Estornando a transação no GalaxPay") } };
    const struct Case {
        const char* what;
        QList<Card> receipt, others;
        QList<Tx> atService;
        QStringList givenBack; // charged back or cancelled at the service
        bool billCancelled;
        QString told; // the detail of the cashier's last "Rider Urar"; empty: none
        int listed = -1; // getTransactionsByPaymentBill lists only the bill's first n
        const char* hangs = nullptr; // the call that never answers, given up at its box's Cancela
        bool journalStops = false; // the database keeps no answer of a charge-back
    } cases[] = {
        { "a sale of 85,00 in 3, only its first instalment listed",
            { { 1, today, 28.3333 }, { 2, today.addMonths(1), 28.3333 }, { 3, today.addMonths(2), 28.3333 } }, {},
            { { QStringLiteral("301"), 1, QStringLiteral("captured"), today, QStringLiteral("28.33") } },
            { QStringLiteral("301") }, true, {} },
        { "a month the synchronisation posted, captured weeks after its payday", { { 12, today } },
            cardsOf(late.mid(0, 11), true), late, { QStringLiteral("112") }, true, {} },
        { "paydays in UTC at the month's edge", { { 1, utc.last().payday } }, cardsOf(utc.mid(0, 11), false), utc,
            { QStringLiteral("112") }, true, {} },
        { "a capture reported the day after its payday", { { 12, QDate(2026, 12, 1) } }, cardsOf(lastDays.mid(0, 11), true),
            lastDays, { QStringLiteral("112") }, true, {} },
        { "a refused attempt and its captured retry", { { 24, today } }, cardsOf(retried.mid(0, 23), true), retried,
            { QStringLiteral("125") }, true, {} },
        { "two captured of its month the rows cannot tell apart", { { 1, today } }, firstBefore, twoOfToday, {}, false, unknown },
        { "the list cut short of its transaction", { { 24, today } }, ownBefore, year, {}, false, cutShort, 20 },
        { "an empty list", { { 24, today } }, ownBefore, year, {}, false, cutShort, 0 },
        { "the bill's read never answered, Cancela pressed", { { 24, today } }, ownBefore, year, {}, false, {}, -1,
            "getPaymentBillInfo" },
        { "a charge-back never answered, Cancela pressed: the service did it", { { 24, today } }, ownBefore, year,
            { QStringLiteral("124") }, true, stoppedNotKnown, -1, "chargeBackTransaction" },
        { "the database lost after the charge-back", { { 24, today } }, ownBefore, year, { QStringLiteral("124") }, true, undone,
            -1, nullptr, true },
    };
    qv::test::DbTest::schemaChanged();
    const auto givenBack = [&] { return service.givenBack(bill); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.clear();
        service.hold({ bill, false, c.atService });
        service.setListed(c.listed);
        noReversalYet();
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        for (qsizetype k = 0; k < c.others.size(); ++k)
            add("Formarecebe",
                { { "MATRICULA", qv::test::kReversalMember }, { "DATA_PAGTO", c.others[k].capture }, { "OPERADOR", "01" },
                    { "OPERACAO", "RECEBIMENTOS" }, { "TIPO_RECEBIMENTO", "A" }, { "VALOR", c.others[k].value },
                    { "VALOR_CARTAO", c.others[k].value }, { "NumeroSequencial", int(100 + k) }, { "IdGalax", bill },
                    { "NumParcelasGalax", c.others[k].instalment }, { "DataCapturaGalax", c.others[k].capture } });
        for (const Card& card : c.receipt)
            payment("A", card.value, bill, "RECEBIMENTOS", card.instalment, card.capture);
        const QStringList before = everything() + rows(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID"));

        ReversalOutcome out;
        {
            std::optional<qv::test::ProgressBoxWatch> box;
            std::optional<qv::test::RefusedWrites> journal;
            const QString waiting = c.hangs ? boxOf.value(QString::fromLatin1(c.hangs)) : QString();
            if (c.hangs) {
                const QString hangs = QString::fromLatin1(c.hangs);
                service.fault(hangs, Service::Fault::Never);
                // Each call's limit is a hang's: only Cancela ends this wait,
                // pressed once the service has the call, which then never
                // answers; pressed before, the call never left and the fault
                // would wait for the next one.
                box.emplace([&, hangs](const QString& line) { return line.contains(waiting) && service.sent(hangs) > 0; });
            }
            if (c.journalStops)
                journal.emplace(db(), QStringLiteral("GalaxPayDiario"), QStringLiteral("UPDATE"),
                    QStringLiteral("NEW.Operacao = 'chargeBackTransaction' AND NEW.Estado = 'ACEITA'"));
            QElapsedTimer took;
            took.start();
            out = reverse();
            if (c.hangs) {
                EXPECT_LT(took.elapsed(), gatewayTimeoutMs) << "the wait ended at its limit, not at Cancela";
                EXPECT_FALSE(box->seen.filter(waiting).isEmpty()) << box->seen.join(u'\n').toStdString();
                EXPECT_EQ(service.sent(QString::fromLatin1(c.hangs)), 1);
            }
        }
        EXPECT_EQ(givenBack(), c.givenBack);
        EXPECT_EQ(service.bill(bill)->cancelled, c.billCancelled);
        const bool kept = c.told.isEmpty() && !c.hangs;
        EXPECT_EQ(out.kept(), kept) << messages().texts().join(u'|').toStdString();
        QStringList told;
        for (const qv::MessageRequest& m : messages().shown())
            if (m.text == qv::gateway::kRiderUrar)
                told << m.detail;
        EXPECT_EQ(told, c.told.isEmpty() ? QStringList() : QStringList { c.told });
        if (kept) {
            EXPECT_EQ(count("Estorno"), 1);
            continue;
        }
        EXPECT_EQ(everything() + rows(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID")), before);
        if (c.givenBack.isEmpty() && !c.billCancelled) {
            for (const char* op : { "cancelPaymentBill", "chargeBackTransaction", "cancelTransaction" })
                EXPECT_EQ(service.sent(QString::fromLatin1(op)), 0) << op;
        }
        if (!c.hangs && !c.journalStops)
            continue;
        // A money call given up, or its answer not kept, stays open in the journal, to be settled.
        if (!c.givenBack.isEmpty()) {
            EXPECT_NE(rows(QStringLiteral("SELECT COUNT(*) FROM GalaxPayDiario WHERE Estado IN ('ENVIANDO', 'INCERTA')")),
                QStringList { QStringLiteral("0") });
        }
        // Confirmed again with the service answering: kept, and nothing given back twice.
        EXPECT_EQ(reverse().end, ReversalEnd::Reversed) << messages().texts().join(u'|').toStdString();
        EXPECT_EQ(givenBack(), QStringList { QStringLiteral("124") });
        EXPECT_LE(service.sent(QStringLiteral("chargeBackTransaction")), 1);
        EXPECT_EQ(count("Estorno"), 1);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM GalaxPayDiario WHERE Estado IN ('ENVIANDO', 'INCERTA', 'ACEITA')")),
            QStringList { QStringLiteral("0") });
    }
}

} // namespace

} // namespace chargeback_dbtest
