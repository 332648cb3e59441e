// A back-office reversal whose person picked the charge to give back, the
// charge given back by the service and its answer lost with the desk: the
// desk killed while it waits, or its database sessions cut as a stopping
// server cuts them. The next desk's redo gives that row no second charge,
// whatever its person would pick now, and keeps the reversal whole.
#include "reversals/reversalfixture.h"

#include "../gateway/loginsettling.h"
#include "cashregister/cashdesk.h"
#include "driverwait.h"
#include "gateway/chargereversal.h"
#include "platform/db/timelimits.h"
#include "platform/net/paymentjournal.h"
#include "platform/ui/messagebox.h"
#include "reversals/earlierday.h"
#include "reversals/earlierdaymodel.h"
#include "reversals/earlierdayposting.h"
#include "support/hang.h"
#include "support/paymentservice.h"
#include "support/progressbox.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

// Its own namespace: the folder's test files are compiled together.
namespace pickredo_dbtest {

using namespace qv;
using namespace qv::reversals;
using qv::test::messages;
using Service = qv::test::PaymentService;
using Tx = Service::Transaction;

namespace {

const QString kBill = QStringLiteral("1202611020800");
constexpr int kNumber = 4;

class PickRedo : public qv::test::SameDayReceiptTest {
protected:
    QString dataLink() const { return saDir() + QStringLiteral("/Quorvale.udl"); }
    // Older card rows of the bill on receipts of their own, all naming
    // instalment 1, one a month from January 2025 to October 2026.
    void olderRows()
    {
        for (int k = 0; k < 22; ++k) {
            const QDate capture = QDate(2025, 1, 2).addMonths(k);
            add("Formarecebe",
                { { "MATRICULA", qv::test::kReversalMember }, { "DATA_PAGTO", capture }, { "OPERADOR", "03" },
                    { "OPERACAO", "RECEBIMENTOS" }, { "TIPO_RECEBIMENTO", "A" }, { "VALOR", 85.0 }, { "VALOR_CARTAO", 85.0 },
                    { "NumeroSequencial", 100 + k }, { "IdGalax", kBill }, { "NumParcelasGalax", 1 },
                    { "DataCapturaGalax", capture } });
        }
    }
    // December's receipt of an earlier day, its card row naming 1 too.
    void decemberReceipt()
    {
        const QDate capture(2026, 12, 2);
        qv::test::EarlierReceiptRows rows(db(), qv::test::kReversalMember, kNumber, capture);
        rows.months(1, 85, nullptr, kBill);
        rows.payment("A", 85, capture.addDays(60), kBill, 1, capture);
    }
    // Only the bill's older rows and December's receipt, nothing reversed yet.
    void december()
    {
        noReversalYet();
        noCardRows();
        olderRows();
        decemberReceipt();
    }
    ReversalOutcome reverseEarlier()
    {
        EarlierDayModel m(db());
        m.INICIALIZAR(qv::test::kReversalDay);
        m.tickAll();
        std::optional<EarlierReceipt> chosen;
        for (const EarlierReceipt& e : FILTRA_RECEBIMENTOS(db(), qv::test::kReversalMember, *cashregister::newestRegister(db())))
            if (e.number == kNumber)
                chosen = e;
        EXPECT_TRUE(chosen && m.choose(*chosen));
        EXPECT_TRUE(m.verifyDependants());
        m.r.VALOR_TOTAL += m.dependants.PCurTotalPlanos + m.dependants.PCurTotalMensal;
        messages().clear();
        EarlierDayReversalPosting posting(db(), m, {});
        posting.print = [](const printing::ReversalReceipt&) { return true; };
        posting.gatewayTimeoutMs = qv::test::kHangMs;
        return qv::test::told(posting.LIBERADO_ESTORNO());
    }
    QStringList asked()
    {
        QStringList out;
        for (const net::FakeGateway::Request& r : fakeGateway().requests()) {
            const QString t = r.json()[QStringLiteral("Request")].toObject()[QStringLiteral("transactionInternalId")].toString();
            out << (t.isEmpty() ? r.operation : r.operation + u':' + t);
        }
        return out;
    }
    QStringList state()
    {
        return everything() + rows(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID"))
            + rows(QStringLiteral("SELECT * FROM CobrancaGalax ORDER BY ID"));
    }
    // The server sessions of this database other than the test's own.
    int otherSessions()
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                    "AND pid <> pg_backend_pid() AND application_name <> 'quorvale_testreset'"))
            .toInt();
    }
};

enum class Loss { Killed, SessionsCut };

} // namespace

TEST_F(PickRedo, ARedoAfterTheAnswerOfAPickedChargeIsLostGivesTheRowNoSecondCharge)
{
    qv::test::LoggedErrors logged;
    // 24 months of 85,00 from 02/01/2025: November's 123 not posted here,
    // December's 124 charged at 85,02.
    QList<Tx> year = Service::Bill::monthly(QString(), QDate(2025, 1, 2), 24, QStringLiteral("85.00")).transactions;
    year.last().value = QStringLiteral("85.02");
    // loginFirst: the redo comes after a login has settled the journal;
    // else it is made straight after the loss (another desk, or the same one
    // reconnected), while the first try's claim on the bill stands.
    const struct {
        const char* what;
        Loss loss;
        bool loginFirst;
    } cases[] = {
        { .what = "killed while it waits on the service, redone after a login", .loss = Loss::Killed, .loginFirst = true },
        { .what = "killed while it waits on the service, redone before any login", .loss = Loss::Killed, .loginFirst = false },
        { .what = "its sessions cut while the service answers, redone after a login",
            .loss = Loss::SessionsCut,
            .loginFirst = true },
        { .what = "its sessions cut while the service answers, redone before any login",
            .loss = Loss::SessionsCut,
            .loginFirst = false },
    };
    Service service(fakeGateway());
    QList<gateway::PickRequest> asks;
    const gateway::ChargePicker before = gateway::setChargePicker([&](const gateway::PickRequest& r) {
        asks << r;
        return gateway::PickAnswer { true, gateway::Pick { QStringLiteral("124"), QStringLiteral("03") } };
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.loss == Loss::SessionsCut && db().engine() != db::Engine::PostgreSQL)
            continue; // no server to stop
        service.clear();
        service.hold({ kBill, false, year });
        december();
        const QStringList was = state();
        fakeGateway().clearRequests();

        // The first desk: 123 picked, its charge-back heard by the service.
        if (c.loss == Loss::Killed)
            service.fault(QStringLiteral("chargeBackTransaction"), Service::Fault::Never);
        else
            service.holdAnswer(QStringLiteral("chargeBackTransaction"));
        QProcess p;
        QByteArray out;
        ASSERT_TRUE(
            crash::startDriver(p, QStringLiteral(QV_PAYMENTDRIVER), { dataLink(), QStringLiteral("earlier"), "123" }, out))
            << crash::notReady(p, out);
        const QDeadlineTimer heard(crash::kDriverStepMs);
        while (
            service.sent(QStringLiteral("chargeBackTransaction")) == 0 && p.state() == QProcess::Running && !heard.hasExpired())
            QThread::msleep(5);
        ASSERT_EQ(service.sent(QStringLiteral("chargeBackTransaction")), 1)
            << (QString::fromUtf8(out + p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError())).toStdString();
        if (c.loss == Loss::Killed) {
            p.kill();
            p.waitForFinished(crash::kDriverStepMs);
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        } else {
            // The server takes no connection while the answer comes: a desk
            // whose session is cut would otherwise make it again and go on.
            const QString database = value(QStringLiteral("SELECT current_database()")).toString();
            const auto admin = qv::test::postgresAdmin();
            admin->exec(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(database));
            db().exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                                     "current_database() AND pid <> pg_backend_pid() AND application_name <> "
                                     "'quorvale_testreset'"));
            const QDeadlineTimer cut(crash::kDriverStepMs);
            while (otherSessions() > 0 && !cut.hasExpired())
                QThread::msleep(5);
            ASSERT_EQ(otherSessions(), 0);
            service.letAnswerGo();
            const bool ended = p.waitForFinished(crash::kDriverStepMs);
            admin->exec(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS true").arg(database));
            ASSERT_TRUE(ended) << "the desk waits on a server that is gone";
            out += p.readAllStandardOutput();
            EXPECT_TRUE(out.contains("Refazer o estorno"))
                << out.toStdString() << QString::fromUtf8(p.readAllStandardError()).toStdString();
        }
        crash::waitForOtherSessionsToEnd(db());
        EXPECT_EQ(asked(),
            (QStringList { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill"),
                QStringLiteral("chargeBackTransaction:123") }));
        EXPECT_EQ(service.givenBack(kBill), QStringList { QStringLiteral("123") });
        EXPECT_EQ(state(), was) << "nothing of the reversal kept";

        // The next login settles the journal and tells what the service did;
        // or, before any login, the redo finds the dead desk's claim on the
        // bill and takes it over at once, with the calls it journalled.
        if (c.loginFirst) {
            messages().clear();
            test::settleJournalAtLogin(db());
            QStringList toldAtLogin;
            for (const qv::MessageRequest& m : messages().shown())
                toldAtLogin << m.detail;
            EXPECT_EQ(toldAtLogin,
                QStringList { QStringLiteral("Estornado no GalaxPay sem o estorno do recebimento: fatura %1. Refazer o estorno.")
                                  .arg(kBill) });
        } else {
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM GalaxPayDiario WHERE Operacao = 'reserva' AND Estado = "
                                           "'ENVIANDO'"))
                          .toInt(),
                1)
                << "the dead desk's claim still stands";
        }
        // The reversal done again, its person would pick the other charge now.
        asks.clear();
        fakeGateway().clearRequests();
        std::optional<ReversalOutcome> redo;
        {
            qv::test::ProgressBoxWatch boxes;
            redo = reverseEarlier();
            EXPECT_TRUE(boxes.seen.filter(QStringLiteral("Aguardando outra estação")).isEmpty())
                << "waited on a desk that is gone: " << boxes.seen.join(u'|').toStdString();
        }
        EXPECT_TRUE(redo->kept()) << messages().texts().join(u'|').toStdString();
        // The earlier pick stands: its charge went back, so it is the row's.
        EXPECT_TRUE(asks.isEmpty()) << "asked again for a row whose charge went back";
        EXPECT_FALSE(asked().contains(QStringLiteral("chargeBackTransaction:124"))) << asked().join(u' ').toStdString();
        EXPECT_EQ(service.givenBack(kBill), QStringList { QStringLiteral("123") }) << "at most one charge given back";
        EXPECT_TRUE(service.bill(kBill)->cancelled);
        EXPECT_EQ(count("Estorno"), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE NumeroSequencial = %1").arg(kNumber)).toInt(), 0);
        const QString reversal = value(QStringLiteral("SELECT NumeroSequencial FROM Estorno")).toString();
        EXPECT_EQ(rows(QStringLiteral("SELECT Transacao, EscolhidoPor, NumeroSequencial FROM CobrancaGalax "
                                      "WHERE EscolhidoPor IS NOT NULL")),
            QStringList { QStringLiteral("123|03|") + reversal });
        EXPECT_EQ(rows(QStringLiteral("SELECT Transacao FROM GalaxPayDiario WHERE Operacao = 'chargeBackTransaction' "
                                      "AND Estado = 'VINCULADA'")),
            QStringList { QStringLiteral("123") });
        EXPECT_TRUE(net::galaxpay::Journal(db()).picksOf(kBill).isEmpty()) << "the pick tied to the reversal";
        EXPECT_TRUE(net::galaxpay::Journal(db()).openOfMember(qv::test::kReversalMember).isEmpty());
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM GalaxPayDiario WHERE Operacao = 'reserva' AND Estado = "
                                       "'RECUSADA' AND Detalhe LIKE '%tomada por%'"))
                      .toInt(),
            c.loginFirst ? 0 : 1)
            << "taken over from the desk that is gone";
        messages().clear();
        test::settleJournalAtLogin(db());
        EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    }
    gateway::setChargePicker(before);
}

// A desk taking the bill's charge back, alive and waiting on the service:
// its claim stands, whatever another desk does. The other's reversal of the
// same receipt waits for it and is told what holds the bill, in the words
// for a record another holds, nothing sent and nothing kept; once the first
// desk is done, the bill is free again.
TEST_F(PickRedo, AClaimOfALiveDeskIsToldWithWhatHoldsTheBill)
{
    qv::test::LoggedErrors logged;
    Service service(fakeGateway());
    service.hold(
        { kBill, false, Service::Bill::monthly(QString(), QDate(2025, 1, 2), 24, QStringLiteral("85.00")).transactions });
    december();
    int asks = 0;
    const gateway::ChargePicker before = gateway::setChargePicker([&](const gateway::PickRequest&) {
        ++asks;
        return gateway::PickAnswer { true, gateway::Pick { QStringLiteral("124"), QStringLiteral("03") } };
    });

    // The first desk: 123 picked, its charge-back's answer held by the service.
    service.holdAnswer(QStringLiteral("chargeBackTransaction"));
    QProcess p;
    QByteArray out;
    ASSERT_TRUE(crash::startDriver(p, QStringLiteral(QV_PAYMENTDRIVER), { dataLink(), QStringLiteral("earlier"), "123" }, out))
        << crash::notReady(p, out);
    const QDeadlineTimer heard(crash::kDriverStepMs);
    while (service.sent(QStringLiteral("chargeBackTransaction")) == 0 && p.state() == QProcess::Running && !heard.hasExpired())
        QThread::msleep(5);
    ASSERT_EQ(service.sent(QStringLiteral("chargeBackTransaction")), 1) << QString::fromUtf8(out).toStdString();

    // The claim names a live desk: not taken, whoever asks.
    net::galaxpay::ClaimHolder holder;
    EXPECT_FALSE(net::galaxpay::Journal(db()).claim(kBill, qv::test::kReversalMember, &holder));
    EXPECT_EQ(holder.workstation, 1);
    // Another desk's reversal waits for it, its wait bounded by its own lock limit.
    const QStringList was = state();
    fakeGateway().clearRequests();
    const db::TimeLimits limits = db::timeLimits(db());
    db::setTimeLimits(db(), { limits.statementMs, 1000 });
    std::optional<ReversalOutcome> second;
    {
        qv::test::ProgressBoxWatch boxes;
        second = reverseEarlier();
        EXPECT_FALSE(boxes.seen.filter(QStringLiteral("Aguardando outra estação")).isEmpty())
            << boxes.seen.join(u'|').toStdString();
    }
    db::setTimeLimits(db(), limits);
    EXPECT_FALSE(second->kept());
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().last().text, QStringLiteral("Registro já alocado"));
    EXPECT_EQ(
        messages().shown().last().detail, QStringLiteral("Fatura %1 em estorno na estação 1 desde 11/12/2026 10:00.").arg(kBill));
    // The refusal as the desk shows it.
    if (!qgetenv("QV_SCREENS").isEmpty()) {
        const auto box = ui::buildMessageBox(messages().shown().last());
        box->show();
        qv::test::screenshot(*box, "registro-ja-alocado.png");
    }
    EXPECT_TRUE(asked().isEmpty()) << asked().join(u' ').toStdString();
    EXPECT_EQ(asks, 0);
    EXPECT_EQ(state(), was);
    EXPECT_TRUE(logged.lines().filter(QStringLiteral("tomada")).isEmpty()) << logged.lines().join(u'|').toStdString();

    // The first desk done, its reversal kept: the bill free again.
    service.letAnswerGo();
    ASSERT_TRUE(p.waitForFinished(crash::kDriverStepMs));
    out += p.readAllStandardOutput();
    EXPECT_TRUE(out.contains("done 0")) << out.toStdString() << QString::fromUtf8(p.readAllStandardError()).toStdString();
    EXPECT_EQ(count("Estorno"), 1);
    crash::waitForOtherSessionsToEnd(db());
    const std::optional<qint64> free = net::galaxpay::Journal(db()).claim(kBill, qv::test::kReversalMember);
    EXPECT_TRUE(free);
    if (free)
        net::galaxpay::Journal(db()).record(*free, net::galaxpay::JournalState::Refused);
    gateway::setChargePicker(before);
}

} // namespace pickredo_dbtest
