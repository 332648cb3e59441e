/*
 * Runs the gateway synchronisation against a fake gateway and a test database, then reads back
 * what it posted, removed or blocked. GatewaySync seeds members, bills, card rows and paid months,
 * and run() calls Pgto_GalaxPay over a fixed period. HeardInstalments replaces the answer with one
 * bill at a time to pin down which card row a cancelled or failed instalment may touch. Other
 * tests refuse single writes, let two desks hear the same cancellation, or drive the window. The
 * fixtures' SetUp must run first, since the tests count on its rows, open register and default
 * answer.
 */
#include "../cashregister/cashfixture.h"

#include "gateway/gatewaysync.h"
#include "gateway/syncwindow.h"
#include "members/paidmonths.h"
#include "platform/net/chargerecords.h"
#include "platform/ui/periodedits.h"
#include "support/fakegateway.h"
#include "support/hang.h"
#include "support/twodesks.h"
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

#include <atomic>
#include <chrono>
#include <thread>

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

// Builds one transaction of the answer. Without a bill the paymentBillIntegrationId key is left
// out altogether, which is not the same as sending it empty. There is no internalId here; tests
// that need the charge's own number insert it afterwards.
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
    // The base fixture goes first because everything after it writes through db(). The answer is
    // built last, from the bills seeded just above it, and stays the default until a test replaces
    // it.
    void SetUp() override
    {
        CashDayTest::SetUp();
        globals().OPERADOR_ATUAL = "02";
        // With "Não" a window waits for a person to confirm; the automatic test sets "Sim" for
        // itself.
        globals().CONTROLE2_GALAXINTAUTO = QStringLiteral("Não");
        db().exec(QStringLiteral("UPDATE Cartao SET DIAS_PRAZO = 30 WHERE CODIGO = '99'"));
        addRegister(1, QDate(2024, 3, 2), { { QStringLiteral("ATIVO"), 1 } });
        // The window is given nothing but the connection, so the fake's address and credentials
        // are stored in the database. run() builds its own client with the same three values.
        db().exec(QStringLiteral("UPDATE Sacvar2 SET galaxUrl = :U, galaxId = '5', galaxHash = 'h'"),
            { { QStringLiteral(":U"), fake_.address() } });
        // Each member goes into both ALUNOS and AlunosAtivos, because a block has to appear in
        // both. They start unblocked with the history "antigo", which lets a test see that a new
        // line is put ahead of the old text and does not replace it.
        for (const QString& m : { kH1, kH2, kH3, QStringLiteral("0000000201"), QStringLiteral("0000000202"),
                 QStringLiteral("0000000301"), QStringLiteral("0000000302") })
            for (const char* table : { "ALUNOS", "AlunosAtivos" })
                db::insertRow(db(), QString::fromLatin1(table),
                    { { QStringLiteral("MATRICULA"), m }, { QStringLiteral("NOME"), QStringLiteral("SÓCIO ") + m },
                        { QStringLiteral("BLOQUEIA_ROLETA"), QVariant(0) },
                        { QStringLiteral("HISTORICO"), QStringLiteral("antigo") } });
        // Three settled instalments and January to March paid, so a captured instalment 4 has to
        // become April.
        charge(kMonthly, kH1, 3, 3);
        charge(kPlan, kH2, 12, 12);
        // The plan's dependants have the twelve months under the holder's bill but no card rows of
        // their own. A cancelled instalment therefore takes three members' months and a single
        // Formarecebe row.
        for (const char* d : { "0000000201", "0000000202" }) {
            db::insertRow(db(), QStringLiteral("AlunosDependentes"),
                { { QStringLiteral("MATRICULA"), kH2 }, { QStringLiteral("DEPENDENTE"), QString::fromLatin1(d) } });
            for (int m = 1; m <= 12; ++m)
                month(kPlan, QString::fromLatin1(d), m);
        }
        charge(kFailed, kH3, 3, 3);
        // The failed bill's dependants are linked through RecorrenteDependentes, by bill, whereas
        // the plan's are linked to the holder through AlunosDependentes. The two bills thus
        // exercise both ways of finding who is covered.
        for (const char* d : { "0000000301", "0000000302" })
            db::insertRow(db(), QStringLiteral("RecorrenteDependentes"),
                { { QStringLiteral("IdGalax"), kFailed }, { QStringLiteral("MATRICULA"), QString::fromLatin1(d) } });

        // The order of the bills matters: the first one posts, the second removes and the fourth
        // blocks, so a fault at the second shows what was kept and what was not reached. The third
        // opens with a transaction that names no bill, and the tests expect instalment 6 to stay.
        // The fourth reports instalment 3 twice with different reasons, of which the first alone
        // may reach the history.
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
    // A paid month lives in three places: the RECEB row, its activity in RecebAtividade and the
    // month's columns in the RECEBE year row. All three are seeded, because a removal has to clear
    // all three. ensureYearRow precedes writeMonth so that there is a year row for the month to go
    // into.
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
    // One synchronisation from 28/02/2024 to 02/03/2024, the same period the window proposes by
    // itself. Pass a list to receive the transactions that could not be matched to a card row;
    // with the default null they are not collected.
    SyncEnd run(QList<UntoldTransaction>* untold = nullptr)
    {
        std::optional<SyncStamp> stamp = syncStamp(db(), QString());
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns SyncEnd. The stamp is there as long as the register opened in
        // SetUp is still present.
        EXPECT_TRUE(stamp.has_value());
        const net::galaxpay::Client client({ fake_.address(), QStringLiteral("5"), QStringLiteral("h") });
        return Pgto_GalaxPay(db(), client, QDate(2024, 2, 28), QDate(2024, 3, 2), *stamp, {}, untold);
    }
    // Three months of older rows of an open-ended bill, all naming
    // instalment 1, and the service's answer hearing instalment 1 paid.
    void olderBill()
    {
        // Captured on 4 October, 4 November and 4 December 2023 (month 9 + m) under receipts 41 to
        // 43. The rows differ by day and receipt but share instalment 1, so the instalment number
        // cannot tell them apart.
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
    // The paid months and the members' block and history, for before-and-after comparisons.
    // Formarecebe is not in this list, so a test that must prove the card rows unchanged reads
    // them as well.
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
    // The answer's four bills are checked in turn below, and then the same answer is run again to
    // show that hearing it twice does no harm.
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
        // Months 04 and 06 are asked for together with 05, so that removing a neighbouring month,
        // or the June named by the third bill, fails the test too.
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
    // Twelve less the cancelled fifth. Instalment 6 is still among the eleven although the third
    // bill speaks of its cancellation.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE IdGalax = '120240101100002'")), QStringLiteral("11"));

    // Bill 4: holder and the two covered dependants blocked, once.
    const QString line = QStringLiteral("Recorrente (Galax Pay): Cartão expirado Parcela: 3\rantigo");
    for (const char* table : { "ALUNOS", "AlunosAtivos" })
        EXPECT_EQ(rows(QStringLiteral(
                      "SELECT MATRICULA, BLOQUEIA_ROLETA, HISTORICO FROM %1 WHERE BLOQUEIA_ROLETA = 1 ORDER BY MATRICULA")
                           .arg(QString::fromLatin1(table))),
            (QStringList { QStringLiteral("0000000103|1|") + line, QStringLiteral("0000000301|1|") + line,
                QStringLiteral("0000000302|1|") + line }));
    // Just the failed instalment goes back to unsettled; its row stays, and instalments 1 and 2
    // keep their mark.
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
    // The second run puts the same line ahead of the first one's, so the history reads failure,
    // failure, antigo.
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
    // Whole rows of the bill are compared, not a count, so a changed capture day or settled mark
    // would be noticed.
    const QStringList before
        = rows(QStringLiteral("SELECT * FROM Formarecebe WHERE IdGalax = '%1' ORDER BY ID").arg(kOlder)) + everything();
    QList<UntoldTransaction> untold;
    ASSERT_EQ(run(&untold), SyncEnd::Finished);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT * FROM Formarecebe WHERE IdGalax = '%1' ORDER BY ID").arg(kOlder)) + everything(), before);
    // CobrancaGalax holds the record that ties a card row to a charge. None may appear here, or a
    // later run would take the charge as belonging to one of the three rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CobrancaGalax")), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LancamentoDiario")), QStringLiteral("0"));
    ASSERT_EQ(untold.size(), 1);
    EXPECT_EQ(untold[0].transaction.billId, kOlder);
    EXPECT_EQ(untold[0].transaction.installmentNumber, QStringLiteral("1"));
    EXPECT_EQ(logged.lines().size(), 1);
}

TEST_F(GatewaySync, ACancellationOfAChargeWithAConvertedMonthIsLeftAlone)
{
    // January loses its bill while the gateway cancels instalment 5, which is May. One month
    // without the bill is enough for the cancellation to be left alone: the holder's months are
    // unchanged and all twelve card rows remain.
    db().exec(QStringLiteral("UPDATE RECEB SET IdGalax = '' WHERE MATRICULA = '0000000102' AND MES = '01'"));
    const QStringList before = rows(QStringLiteral("SELECT * FROM RECEB WHERE MATRICULA = '0000000102' ORDER BY ID"));
    ASSERT_EQ(run(), SyncEnd::Finished);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM RECEB WHERE MATRICULA = '0000000102' ORDER BY ID")), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE IdGalax = '120240101100002'")), QStringLiteral("12"));
}

// A bill whose card rows each have a month beside them (October on, the
// holder's and his dependant's), the dependant in the member register and
// covered by the charge, and the service's answer hearing one instalment of
// it cancelled or failed.
class HeardInstalments : public GatewaySync {
protected:
    static inline const QString kBill = QStringLiteral("120240101100010");
    static inline const QString kHolder = QStringLiteral("0000000104"), kDependant = QStringLiteral("0000000401");
    static inline const QString kFailure = QStringLiteral("Cartão expirado");

    // A card row of the bill, settled, with the record the service's answer gave it, if any.
    struct Row {
        int instalment;
        int recorded = 0; // the record's instalment; 0: a row of older data
        // The charge's own number, as the answer gives it in internalId. Empty beside a non-zero
        // recorded means a row recorded for its instalment but not charged yet.
        const char* transaction = "";
    };
    // Adds a holder and a dependant to what the base fixture seeds. The dependant is linked both
    // to the holder and to the bill, because the same bill is heard cancelled in some runs and
    // failed in others, and the dependant has to be reached in both.
    void SetUp() override
    {
        GatewaySync::SetUp();
        for (const QString& m : { kHolder, kDependant })
            for (const char* table : { "ALUNOS", "AlunosAtivos" })
                db::insertRow(db(), QString::fromLatin1(table),
                    { { QStringLiteral("MATRICULA"), m }, { QStringLiteral("NOME"), QStringLiteral("SÓCIO ") + m },
                        { QStringLiteral("BLOQUEIA_ROLETA"), QVariant(0) },
                        { QStringLiteral("HISTORICO"), QStringLiteral("antigo") } });
        db::insertRow(db(), QStringLiteral("AlunosDependentes"),
            { { QStringLiteral("MATRICULA"), kHolder }, { QStringLiteral("DEPENDENTE"), kDependant } });
        db::insertRow(db(), QStringLiteral("RecorrenteDependentes"),
            { { QStringLiteral("IdGalax"), kBill }, { QStringLiteral("MATRICULA"), kDependant } });
    }
    // The bill as the rows say, in place of the one before; the card rows' IDs.
    QList<qint64> bill(const QList<Row>& cards)
    {
        db().exec(QStringLiteral("DELETE FROM CobrancaGalax"));
        for (const char* table : { "Formarecebe", "RECEB", "RecebAtividade" })
            db().exec(QStringLiteral("DELETE FROM %1 WHERE IdGalax = :I").arg(QLatin1String(table)),
                { { QStringLiteral(":I"), kBill } });
        db().exec(QStringLiteral("DELETE FROM RECEBE WHERE MATRICULA IN (:H, :D)"),
            { { QStringLiteral(":H"), kHolder }, { QStringLiteral(":D"), kDependant } });
        // The reset covers all members, so a count of blocked members afterwards speaks of the
        // latest run alone.
        for (const char* table : { "ALUNOS", "AlunosAtivos" })
            db().exec(QStringLiteral("UPDATE %1 SET BLOQUEIA_ROLETA = 0, HISTORICO = 'antigo'").arg(QLatin1String(table)));
        QList<qint64> ids;
        for (const Row& r : cards) {
            // The capture date is worked out before the new ID joins the list: with ids empty the
            // month is 10 + 0, October. month() below runs after the append and so uses 9 + 1,
            // also October. Moving the append would part the card from its month.
            const db::Values card { { QStringLiteral("MATRICULA"), kHolder }, { QStringLiteral("IdGalax"), kBill },
                { QStringLiteral("NumParcelasGalax"), r.instalment }, { QStringLiteral("BaixaCartao"), 1 },
                { QStringLiteral("DataCapturaGalax"), QDate(2024, 10 + int(ids.size()), 4) }, { QStringLiteral("Total_Parc"), 1 },
                { QStringLiteral("TransacaoGalax"), kOpenEnded }, { QStringLiteral("VALOR"), 85 },
                { QStringLiteral("VALOR_CARTAO"), 85 }, { QStringLiteral("CARTAO"), QStringLiteral("99") },
                { QStringLiteral("NumeroSequencial"), 60 } };
            // The row as the program writes it, with its record.
            std::optional<net::galaxpay::ChargeRecord> record;
            // An older row gets no record at all, which is different from a record whose
            // transaction is empty.
            if (r.recorded)
                record = net::galaxpay::ChargeRecord {
                    .billId = kBill, .instalment = r.recorded, .transaction = QString::fromLatin1(r.transaction)
                };
            // insertCardRow writes through a Posting, so each card is committed in a posting of
            // its own. The months are seeded afterwards, straight through the connection.
            EXPECT_EQ(db::post(db(),
                          [&](db::Posting& p) {
                              net::galaxpay::insertCardRow(p, card, record);
                              return true;
                          }),
                db::PostingResult::Committed);
            // The highest ID is the row just committed, as no one else writes to this database
            // while the bill is being seeded.
            ids << db().scalar(QStringLiteral("SELECT MAX(ID) FROM Formarecebe")).toLongLong();
            for (const QString& m : { kHolder, kDependant })
                month(kBill, m, 9 + int(ids.size()));
        }
        return ids;
    }
    // The answer hearing the instalment, as charge `transaction`, cancelled
    // or failed (its description kFailure); more transactions of the bill after it.
    void hear(bool cancelled, int instalment, const char* transaction = "101", const QJsonArray& more = {})
    {
        QJsonObject t = tx(kBill, kHolder, instalment, cancelled ? "cancel" : "unpaid", cancelled ? "" : "Cartão expirado");
        t.insert(QStringLiteral("internalId"), QString::fromLatin1(transaction));
        QJsonArray transactions { t };
        for (const QJsonValue& v : more)
            transactions.append(v);
        const QJsonArray bills { QJsonObject { { QStringLiteral("transactions"), transactions } } };
        fake_.setDefault(QStringLiteral("getTransactions"),
            Reply::json(QJsonDocument(QJsonObject { { QStringLiteral("type"), true }, { QStringLiteral("paymentBills"), bills } })
                            .toJson()));
    }
    // The widest before-and-after picture these tests take: the months and members of everything()
    // joined to the fixture's own default snapshot.
    QStringList state() { return everything() + snapshot(); }
    // Sorted by member and then month, so the holder 0000000104 comes before the dependant
    // 0000000401. The expected lists are built in that same order.
    QStringList monthsOf(const char* table)
    {
        return rows(QStringLiteral("SELECT MATRICULA, MES FROM %1 WHERE IdGalax = '%2' ORDER BY MATRICULA, MES")
                        .arg(QLatin1String(table), kBill));
    }
    // On PostgreSQL, until a session of this database waits for a lock (or
    // `done`); SQLite's writer keeps the other desk out from its begin.
    static void waitForALockWait(const db::DataLink& link, const std::atomic<bool>& done)
    {
        // A connection of its own, because the caller's is in the middle of a transaction.
        auto watch = db::Connection::open(link, QStringLiteral("watch"));
        if (watch->engine() != db::Engine::PostgreSQL)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qv::test::kHangMs);
        // Also ends when the other desk has finished, since it will then not wait for a lock any
        // more. The deadline turns a wait that does not come into a test failure, so the first
        // desk can still commit and both threads can end.
        while (!done
            && watch->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                            "AND wait_event_type = 'Lock'"))
                    .toInt()
                == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the other desk never waited";
                return;
            }
            std::this_thread::yield();
        }
    }
    // Full rows in ID order, which is the order bill() inserted them. Position k here is therefore
    // the k-th Row of the case and the k-th ID that bill() returned.
    QStringList cardRows()
    {
        return rows(QStringLiteral("SELECT * FROM Formarecebe WHERE IdGalax = '%1' ORDER BY ID").arg(kBill));
    }
};

// A cancelled or failed instalment acts only on the card row it can be told
// to be, by the rule the settling of a paid one keeps: the row whose record
// names the charge, else the one recorded as the instalment with no charge
// yet, or an older row that alone names it above the first. Where the row
// cannot be told, nothing is deleted, unsettled or blocked, and the run
// lists the bill and instalment for a person; where no row names the
// instalment, nothing is done and nothing said. Where it can be told, the
// cancellation removes that row and the month beside it, for the holder and
// the dependant; the failure blocks both, heads their history with it and
// unsettles that row.
TEST_F(HeardInstalments, OnlyTheRowTheInstalmentCanBeToldToBeIsActedOn)
{
    qv::test::LoggedErrors logged;
    // `told` is an index into `rows`, and it also gives the month: index 0 is October, 1 November,
    // 2 December. Take instalments 1, 1 and 4 with 4 heard: told is 2, so a cancellation removes
    // the third card and December for both members, and leaves October and November.
    const struct Case {
        const char* what;
        QList<Row> rows;
        int heard; // the instalment heard, charge 101
        int told = -1; // the row acted on, by its index; -1: none
        bool listed = true; // when none: listed for a person, else no row names it
    } cases[] = {
        { .what = "three older rows all naming 1, the first heard",
            .rows = { { .instalment = 1 }, { .instalment = 1 }, { .instalment = 1 } },
            .heard = 1 },
        { .what = "one older row naming 1, the first heard", .rows = { { .instalment = 1 } }, .heard = 1 },
        { .what = "two older rows naming the instalment heard",
            .rows = { { .instalment = 4 }, { .instalment = 4 } },
            .heard = 4 },
        { .what = "a record naming the charge heard under another instalment",
            .rows = { { .instalment = 3 }, { .instalment = 4, .recorded = 3, .transaction = "101" } },
            .heard = 4 },
        { .what = "the row recorded as the instalment heard with another charge",
            .rows = { { .instalment = 2 }, { .instalment = 3, .recorded = 3, .transaction = "103" } },
            .heard = 3 },
        { .what = "no row naming the instalment heard",
            .rows = { { .instalment = 1 }, { .instalment = 1 }, { .instalment = 1 } },
            .heard = 4,
            .listed = false },
        { .what = "one numbered row among older rows naming 1",
            .rows = { { .instalment = 1 }, { .instalment = 1 }, { .instalment = 4 } },
            .heard = 4,
            .told = 2 },
        { .what = "a numbered row before the bill's last",
            .rows = { { .instalment = 3 }, { .instalment = 4 } },
            .heard = 3,
            .told = 0 },
        { .what = "the row whose record names the charge, among older rows naming 1",
            .rows = { { .instalment = 1 }, { .instalment = 1 }, { .instalment = 1, .recorded = 1, .transaction = "101" } },
            .heard = 1,
            .told = 2 },
        { .what = "a renewed block's row recorded as the instalment heard, not charged yet",
            .rows = { { .instalment = 12 }, { .instalment = 13, .recorded = 13 }, { .instalment = 14, .recorded = 14 } },
            .heard = 13,
            .told = 1 },
    };
    // The ten cases run once as a cancellation and once as a failure. The rule that finds the row
    // is the same for both; what is done to it differs.
    for (const bool cancelled : { true, false }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(cancelled ? "cancelled: " : "failed: ") + c.what);
            const QList<qint64> ids = bill(c.rows);
            hear(cancelled, c.heard);
            // Taken after the bill is in place and before the run, so the differences found below
            // are the run's alone. The log is emptied for the same reason.
            const QStringList before = state(), cards = cardRows();
            logged.clear();
            QList<UntoldTransaction> untold;
            ASSERT_EQ(run(&untold), SyncEnd::Finished);
            if (c.told < 0) {
                EXPECT_EQ(state(), before) << "nothing deleted or written";
                EXPECT_EQ(logged.lines().size(), c.listed ? 1 : 0) << logged.lines().join(u'|').toStdString();
                // ASSERT, because untold[0] is read further down and must exist.
                ASSERT_EQ(untold.size(), c.listed ? 1 : 0);
                if (!c.listed)
                    continue;
                EXPECT_EQ(untold[0].heard, cancelled ? UntoldTransaction::Heard::Cancelled : UntoldTransaction::Heard::Failed);
                // The wording tells a person both what was heard and what was not done: nothing
                // deleted for a cancellation, nobody blocked for a failure. The failure also
                // quotes the gateway's reason.
                EXPECT_EQ(untoldText(untold[0]),
                    cancelled ? QStringLiteral("Parcela cancelada no GalaxPay sem linha identificada no recebimento: fatura "
                                               "%1, parcela %2. Nada foi excluído.")
                                    .arg(kBill)
                                    .arg(c.heard)
                              : QStringLiteral("Parcela não paga no GalaxPay sem linha identificada no recebimento: fatura "
                                               "%1, parcela %2 (Cartão expirado). Ninguém foi bloqueado.")
                                    .arg(kBill)
                                    .arg(c.heard));
                EXPECT_EQ(logged.lines().value(0), QStringLiteral("GalaxPay: ") + untoldText(untold[0]));
                continue;
            }
            EXPECT_TRUE(untold.isEmpty());
            EXPECT_TRUE(logged.lines().isEmpty()) << logged.lines().join(u'|').toStdString();
            if (cancelled) {
                // That row and its month go, the holder's and the dependant's; the others stay as they were.
                QStringList left = cards;
                // Dropping the told row from the earlier picture gives the expected one, so the
                // rows that remain are compared in full, with their IDs and settled marks.
                left.removeAt(c.told);
                EXPECT_EQ(cardRows(), left);
                QStringList months;
                // The expected months are listed holder first and then by rising month, to match
                // the sorting in monthsOf. For three cards with told = 2 that is 10 and 11 for the
                // holder, then 10 and 11 for the dependant.
                for (const QString& m : { kHolder, kDependant })
                    for (qsizetype k = 0; k < ids.size(); ++k)
                        if (k != c.told)
                            months << m + u'|' + members::monthText(10 + int(k));
                EXPECT_EQ(monthsOf("RECEB"), months);
                EXPECT_EQ(monthsOf("RecebAtividade"), months);
                // The year row keeps its own paid mark for a month, so deleting the RECEB row is
                // not enough: the told month must read as unpaid and the others as paid.
                for (const QString& m : { kHolder, kDependant })
                    for (qsizetype k = 0; k < ids.size(); ++k)
                        EXPECT_EQ(members::readYearRow(db(), m, 2024)->month(10 + int(k)).isPaid(), k != c.told)
                            << m.toStdString() << " month " << 10 + k;
                // A cancellation takes the month away but blocks nobody.
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALUNOS WHERE BLOQUEIA_ROLETA = 1")), QStringLiteral("0"));
                continue;
            }
            // Both blocked, the failure at the head of their history; that row alone unsettled.
            const QString line = QStringLiteral("Recorrente (Galax Pay): Cartão expirado Parcela: %1\rantigo").arg(c.heard);
            for (const char* table : { "ALUNOS", "AlunosAtivos" })
                EXPECT_EQ(rows(QStringLiteral("SELECT MATRICULA, HISTORICO FROM %1 WHERE BLOQUEIA_ROLETA = 1 ORDER BY MATRICULA")
                                   .arg(QLatin1String(table))),
                    (QStringList { kHolder + u'|' + line, kDependant + u'|' + line }));
            // Found by ID and not by instalment number, since several rows of a case may carry the
            // same number.
            EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM Formarecebe WHERE IdGalax = '%1' AND BaixaCartao = 0").arg(kBill)),
                QStringList { QString::number(ids[c.told]) });
            const QStringList now = cardRows();
            ASSERT_EQ(now.size(), cards.size());
            // The told row is left out because its settled mark has just changed; the rest must
            // match field by field. The size check before the loop keeps both lists within range.
            for (qsizetype k = 0; k < now.size(); ++k)
                if (k != c.told) {
                    EXPECT_EQ(now[k], cards[k]) << "row " << k;
                }
            // A failure unsettles the card but leaves the months in place: three cards still mean
            // six RECEB rows, three for the holder and three for the dependant.
            EXPECT_EQ(monthsOf("RECEB").size(), 2 * ids.size());
        }
    }
}

// A bill's first failure marks its members and the later ones do nothing;
// a failure whose card row could not be told marked nobody, and the next
// one of the bill that can be told does it.
TEST_F(HeardInstalments, AFailureThatCouldNotBeToldLeavesTheBillsNextOneToMarkTheMembers)
{
    qv::test::LoggedErrors logged;
    bill({ { .instalment = 1 }, { .instalment = 1 }, { .instalment = 4 } });
    QJsonObject next = tx(kBill, kHolder, 4, "unpaid", "Saldo insuficiente");
    next.insert(QStringLiteral("internalId"), QStringLiteral("104"));
    // Two failures of one bill in one answer. Charge 101 names instalment 1, which two older rows
    // share, so it is listed and marks nobody. Charge 104 names instalment 4, which a single row
    // carries, so that one blocks the members.
    hear(false, 1, "101", { next });
    QList<UntoldTransaction> untold;
    ASSERT_EQ(run(&untold), SyncEnd::Finished);
    ASSERT_EQ(untold.size(), 1);
    EXPECT_EQ(untold[0].transaction.installmentNumber, QStringLiteral("1"));
    EXPECT_EQ(untold[0].description, kFailure);
    // The history must quote the second failure's reason and number. Finding "Cartão expirado"
    // here would mean that the failure no row could be told for had marked the members after all.
    const QString line = QStringLiteral("Recorrente (Galax Pay): Saldo insuficiente Parcela: 4\rantigo");
    EXPECT_EQ(rows(QStringLiteral("SELECT MATRICULA, HISTORICO FROM ALUNOS WHERE BLOQUEIA_ROLETA = 1 ORDER BY MATRICULA")),
        (QStringList { kHolder + u'|' + line, kDependant + u'|' + line }));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT NumParcelasGalax FROM Formarecebe WHERE IdGalax = '%1' AND BaixaCartao = 0").arg(kBill)),
        QStringList { QStringLiteral("4") });
}

// A fault at each write of a cancellation or a failure whose card row is
// told (the holder's and the dependant's alike) keeps nothing of it, and
// the run stops as it does for any failure.
TEST_F(HeardInstalments, AFaultAtEachWriteOfACancellationOrAFailureKeepsNothing)
{
    qv::test::LoggedErrors log;
    DbTest::schemaChanged();
    // Seeded once, outside the loop: as each fault has to keep nothing, the next one starts from
    // the same rows. A fault that did leave something behind would therefore also disturb those
    // after it.
    bill({ { .instalment = 1 }, { .instalment = 1 }, { .instalment = 4 } });
    const QString holder = QStringLiteral("MATRICULA = '%1'").arg(kHolder);
    const QString dependant = QStringLiteral("MATRICULA = '%1'").arg(kDependant);
    // One entry for each write that can be refused: seven for a cancellation and five for a
    // failure. Where a table is written for both members the condition picks one of them, so the
    // refusal also falls after other writes have gone through and shows that those are undone.
    // Formarecebe needs no condition, as one card row is touched.
    const struct Fault {
        bool cancelled;
        const char* table;
        const char* event;
        // A DELETE is matched on OLD and an UPDATE on NEW.
        QString when; // on the row's OLD or NEW values
    } faults[] = {
        { .cancelled = true, .table = "RecebAtividade", .event = "DELETE", .when = "OLD." + holder },
        { .cancelled = true, .table = "RECEBE", .event = "UPDATE", .when = "NEW." + holder },
        { .cancelled = true, .table = "RecebAtividade", .event = "DELETE", .when = "OLD." + dependant },
        { .cancelled = true, .table = "RECEBE", .event = "UPDATE", .when = "NEW." + dependant },
        { .cancelled = true, .table = "RECEB", .event = "DELETE", .when = "OLD." + dependant },
        { .cancelled = true, .table = "Formarecebe", .event = "DELETE" },
        { .cancelled = true, .table = "RECEB", .event = "DELETE", .when = "OLD." + holder },
        { .cancelled = false, .table = "ALUNOS", .event = "UPDATE", .when = "NEW." + holder },
        { .cancelled = false, .table = "AlunosAtivos", .event = "UPDATE", .when = "NEW." + holder },
        { .cancelled = false, .table = "Formarecebe", .event = "UPDATE" },
        { .cancelled = false, .table = "ALUNOS", .event = "UPDATE", .when = "NEW." + dependant },
        { .cancelled = false, .table = "AlunosAtivos", .event = "UPDATE", .when = "NEW." + dependant },
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(
            std::string(f.cancelled ? "cancelled: " : "failed: ") + f.table + " " + f.event + " " + f.when.toStdString());
        // Instalment 4 is the third card, so there is a row to act on and the run does reach the
        // write being refused. With instalment 1 nothing would be written and no fault could
        // occur.
        hear(f.cancelled, 4);
        const QStringList before = state();
        messages().clear();
        QList<UntoldTransaction> untold;
        {
            // The refusal ends with this block, before the state is read and the next fault is set
            // up.
            qv::test::RefusedWrites refused(db(), QString::fromLatin1(f.table), QString::fromLatin1(f.event), f.when);
            EXPECT_EQ(run(&untold), SyncEnd::Failed);
        }
        // A posting that failed must not leave its transaction open, or the comparison below would
        // read rows that are not committed and the next run would start inside it.
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(state(), before);
        // A failed write is not an instalment that could not be told: it stops the run with a
        // message and adds nothing to the list.
        EXPECT_TRUE(untold.isEmpty());
        ASSERT_FALSE(messages().shown().isEmpty());
        EXPECT_EQ(messages().shown().last().text, QStringLiteral("Rider Urar"));
        EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Falha na Conexão!"));
    }
}

// Two desks hearing one cancellation at once: the second begins while the
// first holds the bill's card rows with its removal written, and the first
// commits only once the second waits for a lock (on SQLite its transaction
// cannot begin before). The second then finds the instalment gone: it is
// removed once and neither desk fails.
TEST_F(HeardInstalments, TwoDesksHearingOneCancellationRemoveItOnce)
{
    // Instalment 3 is October and 4 is November. The cancellation of 4 must leave the October card
    // and its two months.
    bill({ { .instalment = 3 }, { .instalment = 4 } });
    const db::DataLink link = this->link();
    // Atomic because the second desk sets it on one thread while the first polls it on another.
    std::atomic<bool> secondDone { false };
    bool told[2] = { false, false };
    db::PostingResult ends[2] = { db::PostingResult::Failed, db::PostingResult::Failed };
    // The meeting point fixes the order. Desk 2 waits there before it begins its posting, and desk
    // 1 arrives there with its removal written but not committed. Desk 2 therefore starts its own
    // removal while the row is still held. Each desk writes its result to its own slot of ends and
    // told, so the arrays need no lock.
    qv::test::twoDesks(link, [&](int desk, db::Connection& c, const std::function<void()>& meet) {
        if (desk == 2)
            meet();
        ends[desk - 1] = db::post(c, [&](db::Posting& p) {
            told[desk - 1] = Cancela_parcela(p, kHolder, kBill, 4, QStringLiteral("101"));
            if (desk == 1) {
                meet();
                waitForALockWait(link, secondDone);
            }
            return true;
        });
        // Set after the posting has ended, whatever its result, so that desk 1 does not go on
        // waiting for a lock wait that can no longer come.
        if (desk == 2)
            secondDone = true;
    });
    for (int desk = 0; desk < 2; ++desk) {
        EXPECT_EQ(ends[desk], db::PostingResult::Committed) << "desk " << desk + 1;
        // True for both desks: finding no row that names the instalment any more counts as
        // settled, not as one that could not be told, so the late desk lists nothing for a person.
        EXPECT_TRUE(told[desk]) << "desk " << desk + 1;
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT NumParcelasGalax FROM Formarecebe WHERE IdGalax = '%1'").arg(kBill)),
        QStringList { QStringLiteral("3") });
    EXPECT_EQ(monthsOf("RECEB"), (QStringList { kHolder + QStringLiteral("|10"), kDependant + QStringLiteral("|10") }));
}

TEST_F(GatewaySync, AFaultAtTheSecondTransactionKeepsTheFirstAndStops)
{
    qv::test::LoggedErrors log;
    DbTest::schemaChanged();
    {
        // Refusing deletions from RECEB lets the first bill through, since it merely inserts, and
        // stops the run at the second bill's cancellation.
        qv::test::RefusedWrites refused(db(), QStringLiteral("RECEB"), QStringLiteral("DELETE"));
        messages().clear();
        EXPECT_EQ(run(), SyncEnd::Failed);
    }
    // The first bill's month survives the later failure, so transactions are committed one by one
    // and not as a single posting for the whole answer.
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
    // An answer that says no ends the run as Finished, with no message and nothing written. A
    // connection broken off ends it as Failed and tells the person. The single comparison at the
    // end covers both runs.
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
    // Reads the line edit without checking that it was found, so the name must be one the window
    // really has.
    QString text(QWidget& w, const char* name) { return w.findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }
    QWidget* child(QWidget& w, const char* name) { return w.findChild<QWidget*>(QString::fromLatin1(name)); }
};

TEST_F(GatewaySyncWindow, TheAutomaticRunGoesByItselfOnceAndTheNextWaitsForConfirma)
{
    globals().CONTROLE2_GALAXINTAUTO = QStringLiteral("Sim");
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Sim'"));
    {
        // The first window lives in its own block, so it is gone before the second showing is
        // built.
        TFRMINTREGRACAOGALAXPAY w(db());
        ASSERT_TRUE(w.opened());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Integração de pagamentos Recorrente"));
        // Three days back from the register's day, across the leap day: 02/03, 01/03, 29/02,
        // 28/02.
        EXPECT_EQ(text(w, "EDTDATAINICIAL"), QStringLiteral("28/02/2024"));
        EXPECT_EQ(text(w, "EDTDATAFINAL"), QStringLiteral("02/03/2024"));
        w.show();
        EXPECT_FALSE(child(w, "EDTRECEPCIONISTA")->isVisible());
        // Showing the window uses up the automatic start. The flag is back to "Não" before the run
        // is over, and so the second window below does not start by itself.
        EXPECT_EQ(globals().CONTROLE2_GALAXINTAUTO, QStringLiteral("Não"));
        auto* done = w.findChild<QLabel*>(QStringLiteral("LBLFIMPROCESSO"));
        EXPECT_FALSE(done->isVisible());
        // The run starts from a timer, so the test has to let the event loop turn until the final
        // label appears or the limit passes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done->isVisible(); }, qv::test::kHangMs));
        EXPECT_FALSE(child(w, "BBNCONFIRMA")->isEnabled());
        auto* bar = w.findChild<QProgressBar*>(QStringLiteral("PBPACK"));
        // Four is the number of bills in the answer; the transactions in them are seven.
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
    // Receptionist 9 is refused and Confirma stays disabled; 3 is accepted, filled out to 03, and
    // the name appears. The focus then moves on to Confirma, so a person can go through with the
    // keyboard alone.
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
    // Has to come before the click, because the run asks the gateway at that moment and must find
    // this answer in place of the four bills.
    olderBill();
    TFRMINTREGRACAOGALAXPAY w(db());
    qv::test::activate(w);
    auto* untold = w.findChild<QLabel*>(QStringLiteral("LBLNAOIDENTIFICADAS"));
    ASSERT_TRUE(untold);
    EXPECT_FALSE(untold->isVisible());
    // No receptionist is asked here, as this test does not switch that control on, so Confirma can
    // be pressed straight away. The run is over when the click returns, and the labels can be
    // checked without waiting.
    qv::test::click(w, "BBNCONFIRMA");
    EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("LBLFIMPROCESSO"))->isVisible());
    EXPECT_TRUE(untold->isVisible());
    EXPECT_EQ(untold->text(),
        QStringLiteral("Parcela paga no GalaxPay sem linha identificada no recebimento: fatura %1, parcela 1. Nada foi "
                       "lançado.")
            .arg(kOlder));
    // The message is long and carries a fifteen-digit bill, so the window is checked for text that
    // does not fit.
    EXPECT_TRUE(qv::test::whatIsCut(w).isEmpty()) << qv::test::whatIsCut(w).join(u'|').toStdString();
    qv::test::screenshot(w, "73-parcela-nao-identificada.png");
}

// A bill of older rows all naming 1, heard paid, cancelled and failed in one
// run: the window says each, what was heard, for which bill and instalment.
TEST_F(HeardInstalments, TheWindowSaysWhatWasHeardOfEachInstalmentThatCouldNotBeTold)
{
    qv::test::LoggedErrors logged;
    bill({ { .instalment = 1 }, { .instalment = 1 }, { .instalment = 1 } });
    // tx() gives no internalId, so the two extra transactions get 102 and 103 beside the failure's
    // 101. They are three separate charges, all naming instalment 1.
    QJsonObject paid = tx(kBill, kHolder, 1, "captured"), cancelled = tx(kBill, kHolder, 1, "cancel");
    paid.insert(QStringLiteral("internalId"), QStringLiteral("102"));
    cancelled.insert(QStringLiteral("internalId"), QStringLiteral("103"));
    hear(false, 1, "101", { paid, cancelled });
    const QStringList before = state();
    TFRMINTREGRACAOGALAXPAY w(db());
    qv::test::activate(w);
    auto* untold = w.findChild<QLabel*>(QStringLiteral("LBLNAOIDENTIFICADAS"));
    ASSERT_TRUE(untold);
    qv::test::click(w, "BBNCONFIRMA");
    EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("LBLFIMPROCESSO"))->isVisible());
    EXPECT_TRUE(untold->isVisible());
    const QString where = QStringLiteral("sem linha identificada no recebimento: fatura %1, parcela 1").arg(kBill);
    // One line for each transaction, in the order of the answer: failed, paid, cancelled. The
    // three share the part about the bill and differ in what was heard and what was therefore not
    // done.
    EXPECT_EQ(untold->text().split(u'\n'),
        (QStringList { QStringLiteral("Parcela não paga no GalaxPay %1 (Cartão expirado). Ninguém foi bloqueado.").arg(where),
            QStringLiteral("Parcela paga no GalaxPay %1. Nada foi lançado.").arg(where),
            QStringLiteral("Parcela cancelada no GalaxPay %1. Nada foi excluído.").arg(where) }));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(logged.lines().size(), 3);
    EXPECT_TRUE(qv::test::whatIsCut(w).isEmpty()) << qv::test::whatIsCut(w).join(u'|').toStdString();
    qv::test::screenshot(w, "73-parcelas-nao-identificadas.png");
}

TEST_F(GatewaySyncWindow, APeriodEndingBeforeItBeginsIsRefusedAndAFailedRunClosesTheWindow)
{
    TFRMINTREGRACAOGALAXPAY w(db());
    qv::test::activate(w);
    // One day before the initial date of 28/02/2024, the smallest step that makes the period
    // invalid.
    w.findChild<QLineEdit*>(QStringLiteral("EDTDATAFINAL"))->setText(QStringLiteral("27/02/2024"));
    messages().clear();
    qv::test::click(w, "BBNCONFIRMA");
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().last().text, QStringLiteral("Dado INCORRETO !"));
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Data final Menor que Data inicial"));
    // A refused period leaves the window open with Confirma enabled, so the date can be corrected
    // and the same window used again, as happens next. No request has gone out by then.
    EXPECT_TRUE(child(w, "BBNCONFIRMA")->isEnabled());
    EXPECT_TRUE(fake_.requests().isEmpty());

    w.findChild<QLineEdit*>(QStringLiteral("EDTDATAFINAL"))->setText(QStringLiteral("02/03/2024"));
    qv::test::LoggedErrors log;
    fake_.reply(QStringLiteral("getTransactions"), Reply::brokenOff());
    // The spy is set up before the click, because the window may close while the click is still
    // being handled.
    QSignalSpy closed(&w, &QDialog::finished);
    qv::test::click(w, "BBNCONFIRMA");
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Falha na Conexão!"));
    // wait() reports just the signals that arrive after it is called. If the window has closed
    // already it times out, and the count then shows that it closed once.
    EXPECT_TRUE(closed.wait(1000) || closed.count() == 1);
}

TEST_F(GatewaySyncWindow, AWorkstationWithoutARegisterIsToldAndRunsNothing)
{
    // The same two messages are expected whether the register is missing when the window is built
    // or disappears while it is open.
    const QStringList told { QStringLiteral("Abertura de tabela !|Caixa"), QStringLiteral("Registro já alocado|") };
    for (const bool afterOpening : { false, true }) {
        SCOPED_TRACE(afterOpening ? "removed after the opening" : "none at the opening");
        // Optional, so that the window can be built before the register is deleted in one turn and
        // after it in the other.
        std::optional<TFRMINTREGRACAOGALAXPAY> w;
        if (afterOpening) {
            w.emplace(db());
            ASSERT_TRUE(w->opened());
            qv::test::activate(*w);
        }
        db().exec(QStringLiteral("DELETE FROM Caixa WHERE PDR = 1"));
        // Read after the deletion, so the missing register itself does not count as a change.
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
        // Puts the register back, since the second turn has to open its window with one present.
        addRegister(1, QDate(2024, 3, 2), { { QStringLiteral("ATIVO"), 1 } });
    }
}

} // namespace

} // namespace gatewaysync_dbtest
