#include "../cashregister/cashfixture.h"

#include "gateway/gatewaysync.h"
#include "gateway/syncwindow.h"
#include "members/paidmonths.h"
#include "platform/ui/periodedits.h"
#include "support/fakegateway.h"
#include "support/hang.h"
#include "support/widgets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Its own namespace: the folder's test files are compiled together.
namespace gatewaysync_dbtest {

using namespace qv;
using namespace qv::gateway;
using qv::test::messages;
using Reply = net::FakeGateway::Reply;

namespace {

const QString kMonthly = QStringLiteral("120240101100001"); // a monthly fee, instalments 1 to 3 settled
const QString kPlan = QStringLiteral("120240101100002"); // twelve instalments, twelve months
const QString kFailed = QStringLiteral("120240101100003"); // its instalment 3 failed
const QString kOlder = QStringLiteral("120240101100009"); // older rows all naming instalment 1
const QString kH1 = QStringLiteral("0000000101"), kH2 = QStringLiteral("0000000102"), kH3 = QStringLiteral("0000000103");

QJsonObject tx(const QString& bill, const QString& holder, int instalment, const char* status, const char* description = "")
{
    QJsonObject t { { QStringLiteral("customerIntegrationId"), holder }, { QStringLiteral("installmentNumber"), instalment },
        { QStringLiteral("status"), QString::fromUtf8(status) },
        { QStringLiteral("statusDescription"), QString::fromUtf8(description) },
        { QStringLiteral("value"), QStringLiteral("89.90") },
        { QStringLiteral("lastUpdateDate"), QStringLiteral("2024-03-01 09:00:00") } };
    if (!bill.isEmpty())
        t.insert(QStringLiteral("paymentBillIntegrationId"), bill);
    return t;
}

// A workstation whose register is open on 02/03/2024, three members with
// charges at the gateway and the gateway's answer of four bills.
class GatewaySync : public qv::test::CashDayTest {
protected:
    void SetUp() override
    {
        CashDayTest::SetUp();
        globals().OPERADOR_ATUAL = "02";
        globals().CONTROLE2_GALAXINTAUTO = QStringLiteral("Não");
        db().exec(QStringLiteral("UPDATE Cartao SET DIAS_PRAZO = 30 WHERE CODIGO = '99'"));
        addRegister(1, QDate(2024, 3, 2), { { QStringLiteral("ATIVO"), 1 } });
        db().exec(QStringLiteral("UPDATE Sacvar2 SET galaxUrl = :U, galaxId = '5', galaxHash = 'h'"),
            { { QStringLiteral(":U"), fake_.address() } });
        for (const QString& m : { kH1, kH2, kH3, QStringLiteral("0000000201"), QStringLiteral("0000000202"),
                 QStringLiteral("0000000301"), QStringLiteral("0000000302") })
            for (const char* table : { "ALUNOS", "AlunosAtivos" })
                db::insertRow(db(), QString::fromLatin1(table),
                    { { QStringLiteral("MATRICULA"), m }, { QStringLiteral("NOME"), QStringLiteral("SÓCIO ") + m },
                        { QStringLiteral("BLOQUEIA_ROLETA"), QVariant(0) },
                        { QStringLiteral("HISTORICO"), QStringLiteral("antigo") } });
        charge(kMonthly, kH1, 3, 3);
        charge(kPlan, kH2, 12, 12);
        for (const char* d : { "0000000201", "0000000202" }) {
            db::insertRow(db(), QStringLiteral("AlunosDependentes"),
                { { QStringLiteral("MATRICULA"), kH2 }, { QStringLiteral("DEPENDENTE"), QString::fromLatin1(d) } });
            for (int m = 1; m <= 12; ++m)
                month(kPlan, QString::fromLatin1(d), m);
        }
        charge(kFailed, kH3, 3, 3);
        for (const char* d : { "0000000301", "0000000302" })
            db::insertRow(db(), QStringLiteral("RecorrenteDependentes"),
                { { QStringLiteral("IdGalax"), kFailed }, { QStringLiteral("MATRICULA"), QString::fromLatin1(d) } });

        const QJsonArray bills {
            QJsonObject { { QStringLiteral("transactions"),
                QJsonArray { tx(kMonthly, kH1, 4, "captured"), tx(kMonthly, kH1, 5, "notSend") } } },
            QJsonObject { { QStringLiteral("transactions"), QJsonArray { tx(kPlan, kH2, 5, "cancel") } } },
            QJsonObject {
                { QStringLiteral("transactions"), QJsonArray { tx(QString(), kH2, 6, "cancel"), tx(kPlan, kH2, 6, "cancel") } } },
            QJsonObject { { QStringLiteral("transactions"),
                QJsonArray { tx(kFailed, kH3, 3, "unpaid", "Cartão expirado"), tx(kFailed, kH3, 3, "unpaid", "Outro motivo") } } }
        };
        answer_
            = QJsonDocument(QJsonObject { { QStringLiteral("type"), true }, { QStringLiteral("paymentBills"), bills } }).toJson();
        fake_.setDefault(QStringLiteral("getTransactions"), Reply::json(answer_));
    }
    // A charge's settled card rows 1..count and a month of it for each, from January 2024.
    void charge(const QString& bill, const QString& holder, int count, int months)
    {
        for (int i = 1; i <= count; ++i)
            db::insertRow(db(), QStringLiteral("Formarecebe"),
                { { QStringLiteral("MATRICULA"), holder }, { QStringLiteral("IdGalax"), bill },
                    { QStringLiteral("NumParcelasGalax"), i }, { QStringLiteral("BaixaCartao"), 1 },
                    { QStringLiteral("Total_Parc"), count }, { QStringLiteral("TransacaoGalax"), QStringLiteral("Parcelada") },
                    { QStringLiteral("VALOR"), 89.9 }, { QStringLiteral("VALOR_CARTAO"), 89.9 },
                    { QStringLiteral("CARTAO"), QStringLiteral("99") }, { QStringLiteral("NumeroSequencial"), 50 } });
        for (int m = 1; m <= months; ++m)
            month(bill, holder, m);
    }
    void month(const QString& bill, const QString& member, int mm)
    {
        const QString mes = members::monthText(mm);
        db::insertRow(db(), QStringLiteral("RECEB"),
            { { QStringLiteral("MATRICULA"), member }, { QStringLiteral("MES"), mes },
                { QStringLiteral("ANO"), QStringLiteral("2024") }, { QStringLiteral("VALOR"), 89.9 },
                { QStringLiteral("MODALIDADE"), QStringLiteral("001") }, { QStringLiteral("NumeroSequencial"), 50 },
                { QStringLiteral("IdGalax"), bill } });
        db::insertRow(db(), QStringLiteral("RecebAtividade"),
            { { QStringLiteral("MATRICULA"), member }, { QStringLiteral("MES"), mes },
                { QStringLiteral("ANO"), QStringLiteral("2024") }, { QStringLiteral("ATIVIDADE"), QStringLiteral("01") },
                { QStringLiteral("NumeroSequencial"), 50 }, { QStringLiteral("IdGalax"), bill } });
        members::ensureYearRow(db(), member, 2024, QStringLiteral("01"));
        members::writeMonth(db(), member, 2024, mm,
            { QStringLiteral("10/01/2024"), Money::fromCents(8990), 50, QStringLiteral("01"), QStringLiteral("01"),
                QStringLiteral("99") });
    }
    SyncEnd run(QList<PaidTransaction>* untold = nullptr)
    {
        std::optional<SyncStamp> stamp = syncStamp(db(), QString());
        EXPECT_TRUE(stamp.has_value());
        const net::galaxpay::Client client({ fake_.address(), QStringLiteral("5"), QStringLiteral("h") });
        return Pgto_GalaxPay(db(), client, QDate(2024, 2, 28), QDate(2024, 3, 2), *stamp, {}, untold);
    }
    // Three months of older rows of an open-ended bill, all naming
    // instalment 1, and the service's answer hearing instalment 1 paid.
    void olderBill()
    {
        for (int m = 1; m <= 3; ++m)
            db::insertRow(db(), QStringLiteral("Formarecebe"),
                { { QStringLiteral("MATRICULA"), kH1 }, { QStringLiteral("IdGalax"), kOlder },
                    { QStringLiteral("NumParcelasGalax"), 1 }, { QStringLiteral("BaixaCartao"), 1 },
                    { QStringLiteral("DataCapturaGalax"), QDate(2023, 9 + m, 4) }, { QStringLiteral("Total_Parc"), 1 },
                    { QStringLiteral("TransacaoGalax"), QStringLiteral("Indeterminada") }, { QStringLiteral("VALOR"), 89.9 },
                    { QStringLiteral("VALOR_CARTAO"), 89.9 }, { QStringLiteral("CARTAO"), QStringLiteral("99") },
                    { QStringLiteral("NumeroSequencial"), 40 + m } });
        QJsonObject paid = tx(kOlder, kH1, 1, "captured");
        paid.insert(QStringLiteral("internalId"), QStringLiteral("101"));
        const QJsonArray bills { QJsonObject { { QStringLiteral("transactions"), QJsonArray { paid } } } };
        fake_.setDefault(QStringLiteral("getTransactions"),
            Reply::json(QJsonDocument(QJsonObject { { QStringLiteral("type"), true }, { QStringLiteral("paymentBills"), bills } })
                            .toJson()));
    }
    QStringList rows(const QString& sql) { return qv::test::queryRows(db(), sql); }
    QString count(const QString& sql) { return db().scalar(sql).toString(); }
    QStringList everything()
    {
        return snapshot({ QStringLiteral("RECEB"), QStringLiteral("RecebAtividade"), QStringLiteral("RECEBE"),
            QStringLiteral("ALUNOS"), QStringLiteral("AlunosAtivos") });
    }

    net::FakeGateway fake_;
    QByteArray answer_;
};

TEST_F(GatewaySync, OneAnswerOfFourBillsPostsRemovesAndBlocks)
{
    ASSERT_EQ(run(), SyncEnd::Finished);
    const QJsonObject request = fake_.requests().last().json().value(QStringLiteral("Request")).toObject();
    EXPECT_EQ(request.value(QStringLiteral("startDate")).toString(), QStringLiteral("2024-02-28"));
    EXPECT_EQ(request.value(QStringLiteral("endDate")).toString(), QStringLiteral("2024-03-02"));
    EXPECT_EQ(request.value(QStringLiteral("typeDate")).toString(), QStringLiteral("dateOfLastUpdate"));

    // Bill 1: instalment 4 posted, dated by the register; the "notSend" ignored.
    EXPECT_EQ(rows(QStringLiteral("SELECT MATRICULA, MES, ANO, DATA, OPERADOR FROM RECEB WHERE NumeroSequencial = 1")),
        QStringList { QStringLiteral("0000000101|04|2024|2024-03-02|01") });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE IdGalax = '120240101100001'")), QStringLiteral("4"));

    // Bill 2: the fifth month goes for the holder and each dependant.
    for (const QString& m : { kH2, QStringLiteral("0000000201"), QStringLiteral("0000000202") }) {
        SCOPED_TRACE(m.toStdString());
        const db::Params who { { QStringLiteral(":M"), m } };
        EXPECT_EQ(
            qv::test::queryRows(db(),
                QStringLiteral("SELECT MES FROM RECEB WHERE MATRICULA = :M AND MES IN ('04', '05', '06') ORDER BY MES"), who),
            (QStringList { QStringLiteral("04"), QStringLiteral("06") }));
        EXPECT_EQ(qv::test::queryRows(
                      db(), QStringLiteral("SELECT COUNT(*) FROM RecebAtividade WHERE MATRICULA = :M AND MES = '05'"), who),
            QStringList { QStringLiteral("0") });
        const members::YearRow year = *members::readYearRow(db(), m, 2024);
        EXPECT_FALSE(year.month(5).isPaid());
        EXPECT_EQ(year.month(5).receipt, 0);
        EXPECT_TRUE(year.month(6).isPaid());
    }
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT NumParcelasGalax FROM Formarecebe WHERE IdGalax = '120240101100002' AND NumParcelasGalax IN (4, 5, 6) "
                  "ORDER BY NumParcelasGalax")),
        (QStringList { QStringLiteral("4"), QStringLiteral("6") }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE IdGalax = '120240101100002'")), QStringLiteral("11"));

    // Bill 4: holder and the two covered dependants blocked, once.
    const QString line = QStringLiteral("Recorrente (Galax Pay): Cartão expirado Parcela: 3\rantigo");
    for (const char* table : { "ALUNOS", "AlunosAtivos" })
        EXPECT_EQ(rows(QStringLiteral(
                      "SELECT MATRICULA, BLOQUEIA_ROLETA, HISTORICO FROM %1 WHERE BLOQUEIA_ROLETA = 1 ORDER BY MATRICULA")
                           .arg(QString::fromLatin1(table))),
            (QStringList { QStringLiteral("0000000103|1|") + line, QStringLiteral("0000000301|1|") + line,
                QStringLiteral("0000000302|1|") + line }));
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT NumParcelasGalax, BaixaCartao FROM Formarecebe WHERE IdGalax = '120240101100003' ORDER BY ID")),
        (QStringList { QStringLiteral("1|1"), QStringLiteral("2|1"), QStringLiteral("3|0") }));

    // Again: nothing posted or removed twice, only the history line repeated.
    const QStringList before = rows(QStringLiteral("SELECT COUNT(*) FROM RECEB UNION ALL SELECT COUNT(*) FROM Formarecebe "
                                                   "UNION ALL SELECT COUNT(*) FROM LancamentoDiario"));
    ASSERT_EQ(run(), SyncEnd::Finished);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM RECEB UNION ALL SELECT COUNT(*) FROM Formarecebe "
                                  "UNION ALL SELECT COUNT(*) FROM LancamentoDiario")),
        before);
    EXPECT_EQ(rows(QStringLiteral("SELECT HISTORICO FROM ALUNOS WHERE MATRICULA = '0000000103'")),
        QStringList { QStringLiteral("Recorrente (Galax Pay): Cartão expirado Parcela: 3\r") + line });
}

// Three months of older rows of a bill all naming instalment 1, as the
// upgrade left them, and the run hearing instalment 1's charge (a period
// widened by hand): which of the three it paid is unknown, so none is
// settled, none's day rewritten, the block not renewed and the charge the
// record of none; the run says which bill and instalment it could not tell,
// and goes on with the others.
TEST_F(GatewaySync, AChargeHeardForOlderRowsAllNamingOneSettlesNothingAndIsListed)
{
    qv::test::LoggedErrors logged;
    olderBill();
    const QStringList before
        = rows(QStringLiteral("SELECT * FROM Formarecebe WHERE IdGalax = '%1' ORDER BY ID").arg(kOlder)) + everything();
    QList<PaidTransaction> untold;
    ASSERT_EQ(run(&untold), SyncEnd::Finished);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT * FROM Formarecebe WHERE IdGalax = '%1' ORDER BY ID").arg(kOlder)) + everything(), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CobrancaGalax")), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LancamentoDiario")), QStringLiteral("0"));
    ASSERT_EQ(untold.size(), 1);
    EXPECT_EQ(untold[0].billId, kOlder);
    EXPECT_EQ(untold[0].installmentNumber, QStringLiteral("1"));
    EXPECT_EQ(logged.lines().size(), 1);
}

TEST_F(GatewaySync, ACancellationOfAChargeWithAConvertedMonthIsLeftAlone)
{
    db().exec(QStringLiteral("UPDATE RECEB SET IdGalax = '' WHERE MATRICULA = '0000000102' AND MES = '01'"));
    const QStringList before = rows(QStringLiteral("SELECT * FROM RECEB WHERE MATRICULA = '0000000102' ORDER BY ID"));
    ASSERT_EQ(run(), SyncEnd::Finished);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM RECEB WHERE MATRICULA = '0000000102' ORDER BY ID")), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE IdGalax = '120240101100002'")), QStringLiteral("12"));
}

TEST_F(GatewaySync, AFaultAtTheSecondTransactionKeepsTheFirstAndStops)
{
    qv::test::LoggedErrors log;
    DbTest::schemaChanged();
    {
        qv::test::RefusedWrites refused(db(), QStringLiteral("RECEB"), QStringLiteral("DELETE"));
        messages().clear();
        EXPECT_EQ(run(), SyncEnd::Failed);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RECEB WHERE NumeroSequencial = 1")), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE IdGalax = '120240101100002'")), QStringLiteral("12"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RecebAtividade WHERE MATRICULA = '0000000102' AND MES = '05'")),
        QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALUNOS WHERE BLOQUEIA_ROLETA = 1")),
        QStringLiteral("0")); // bill 4 never reached
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().last().text, QStringLiteral("Rider Urar"));
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Falha na Conexão!"));
}

TEST_F(GatewaySync, ALostConnectionOrARefusedAnswerWritesNothing)
{
    qv::test::LoggedErrors log; // the lost connection is logged
    const QStringList before = everything();
    fake_.reply(QStringLiteral("getTransactions"), Reply::typed(QStringLiteral("False"), QStringLiteral("não")));
    messages().clear();
    EXPECT_EQ(run(), SyncEnd::Finished);
    EXPECT_TRUE(messages().shown().isEmpty());
    fake_.reply(QStringLiteral("getTransactions"), Reply::brokenOff());
    EXPECT_EQ(run(), SyncEnd::Failed);
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Falha na Conexão!"));
    EXPECT_EQ(everything(), before);
}

// The window: the period around the register's day, the receptionist asked
// only when a person runs it, one run per showing.
class GatewaySyncWindow : public GatewaySync {
protected:
    QString text(QWidget& w, const char* name) { return w.findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }
    QWidget* child(QWidget& w, const char* name) { return w.findChild<QWidget*>(QString::fromLatin1(name)); }
};

TEST_F(GatewaySyncWindow, TheAutomaticRunGoesByItselfOnceAndTheNextWaitsForConfirma)
{
    globals().CONTROLE2_GALAXINTAUTO = QStringLiteral("Sim");
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Sim'"));
    {
        TFRMINTREGRACAOGALAXPAY w(db());
        ASSERT_TRUE(w.opened());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Integração de pagamentos Recorrente"));
        EXPECT_EQ(text(w, "EDTDATAINICIAL"), QStringLiteral("28/02/2024"));
        EXPECT_EQ(text(w, "EDTDATAFINAL"), QStringLiteral("02/03/2024"));
        w.show();
        EXPECT_FALSE(child(w, "EDTRECEPCIONISTA")->isVisible());
        EXPECT_EQ(globals().CONTROLE2_GALAXINTAUTO, QStringLiteral("Não"));
        auto* done = w.findChild<QLabel*>(QStringLiteral("LBLFIMPROCESSO"));
        EXPECT_FALSE(done->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return done->isVisible(); }, qv::test::kHangMs));
        EXPECT_FALSE(child(w, "BBNCONFIRMA")->isEnabled());
        auto* bar = w.findChild<QProgressBar*>(QStringLiteral("PBPACK"));
        EXPECT_EQ(bar->maximum(), 4);
        EXPECT_EQ(bar->value(), 4);
        qv::test::screenshot(w, "73-fim-de-processo.png");
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RECEB WHERE NumeroSequencial = 1")), QStringLiteral("1"));
        // Nobody typed a receptionist: the register's operator stamps the rows.
        EXPECT_EQ(rows(QStringLiteral("SELECT RECEPCIONISTA FROM RECEB WHERE NumeroSequencial = 1")),
            QStringList { QStringLiteral("01") });
    }
    // The second showing waits for a receptionist, then for Confirma.
    TFRMINTREGRACAOGALAXPAY w(db());
    qv::test::activate(w);
    EXPECT_TRUE(child(w, "EDTRECEPCIONISTA")->isVisible());
    EXPECT_FALSE(child(w, "BBNCONFIRMA")->isEnabled());
    EXPECT_FALSE(child(w, "GBPERIODO")->isEnabled());
    EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTRECEPCIONISTA"));
    messages().clear();
    qv::test::enter(QStringLiteral("9"));
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Operador - Recepcionista"));
    EXPECT_FALSE(child(w, "BBNCONFIRMA")->isEnabled());
    qv::test::enter(QStringLiteral("3"));
    EXPECT_EQ(text(w, "EDTRECEPCIONISTA"), QStringLiteral("03"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LBLNOME"))->text(), QStringLiteral("CÉLIA"));
    EXPECT_TRUE(child(w, "BBNCONFIRMA")->isEnabled());
    EXPECT_EQ(qv::test::focused(), QStringLiteral("BBNCONFIRMA"));
    // No run by itself: its one-second start is not under way.
    EXPECT_FALSE(w.findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
    EXPECT_FALSE(w.findChild<QLabel*>(QStringLiteral("LBLFIMPROCESSO"))->isVisible());
}

// What the run could not tell is said in the window, under "Fim de processo".
TEST_F(GatewaySyncWindow, TheWindowSaysWhichBillAndInstalmentCouldNotBeTold)
{
    qv::test::LoggedErrors logged;
    olderBill();
    TFRMINTREGRACAOGALAXPAY w(db());
    qv::test::activate(w);
    auto* untold = w.findChild<QLabel*>(QStringLiteral("LBLNAOIDENTIFICADAS"));
    ASSERT_TRUE(untold);
    EXPECT_FALSE(untold->isVisible());
    qv::test::click(w, "BBNCONFIRMA");
    EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("LBLFIMPROCESSO"))->isVisible());
    EXPECT_TRUE(untold->isVisible());
    EXPECT_EQ(untold->text(),
        QStringLiteral("Parcela paga no GalaxPay sem linha identificada no recebimento: fatura %1, parcela 1. Nada foi "
                       "lançado.")
            .arg(kOlder));
    EXPECT_TRUE(qv::test::whatIsCut(w).isEmpty()) << qv::test::whatIsCut(w).join(u'|').toStdString();
    qv::test::screenshot(w, "73-parcela-nao-identificada.png");
}

TEST_F(GatewaySyncWindow, APeriodEndingBeforeItBeginsIsRefusedAndAFailedRunClosesTheWindow)
{
    TFRMINTREGRACAOGALAXPAY w(db());
    qv::test::activate(w);
    w.findChild<QLineEdit*>(QStringLiteral("EDTDATAFINAL"))->setText(QStringLiteral("27/02/2024"));
    messages().clear();
    qv::test::click(w, "BBNCONFIRMA");
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().last().text, QStringLiteral("Dado INCORRETO !"));
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Data final Menor que Data inicial"));
    EXPECT_TRUE(child(w, "BBNCONFIRMA")->isEnabled());
    EXPECT_TRUE(fake_.requests().isEmpty());

    w.findChild<QLineEdit*>(QStringLiteral("EDTDATAFINAL"))->setText(QStringLiteral("02/03/2024"));
    qv::test::LoggedErrors log;
    fake_.reply(QStringLiteral("getTransactions"), Reply::brokenOff());
    QSignalSpy closed(&w, &QDialog::finished);
    qv::test::click(w, "BBNCONFIRMA");
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Falha na Conexão!"));
    EXPECT_TRUE(closed.wait(1000) || closed.count() == 1);
}

TEST_F(GatewaySyncWindow, AWorkstationWithoutARegisterIsToldAndRunsNothing)
{
    const QStringList told { QStringLiteral("Abertura de tabela !|Caixa"), QStringLiteral("Registro já alocado|") };
    for (const bool afterOpening : { false, true }) {
        SCOPED_TRACE(afterOpening ? "removed after the opening" : "none at the opening");
        std::optional<TFRMINTREGRACAOGALAXPAY> w;
        if (afterOpening) {
            w.emplace(db());
            ASSERT_TRUE(w->opened());
            qv::test::activate(*w);
        }
        db().exec(QStringLiteral("DELETE FROM Caixa WHERE PDR = 1"));
        const QStringList before = everything() + snapshot();
        messages().clear();
        if (afterOpening) {
            QSignalSpy closed(&*w, &QDialog::finished);
            qv::test::click(*w, "BBNCONFIRMA");
            EXPECT_TRUE(closed.wait(1000) || closed.count() == 1);
        } else {
            w.emplace(db());
            EXPECT_FALSE(w->opened());
        }
        QStringList shown;
        for (const auto& m : messages().shown())
            shown << m.text + u'|' + m.detail;
        EXPECT_EQ(shown, told);
        EXPECT_TRUE(fake_.requests().isEmpty());
        EXPECT_EQ(everything() + snapshot(), before);
        addRegister(1, QDate(2024, 3, 2), { { QStringLiteral("ATIVO"), 1 } });
    }
}

} // namespace

} // namespace gatewaysync_dbtest
