/*
 * Tests of the window that lists a member's recurring bills at the payment gateway, and of
 * cancelBill, which ends one of them. A fake gateway answers each operation with a set reply and
 * keeps the requests it got, so a test sets replies, opens the window or cancels, then compares
 * the calls sent, the messages shown and the rows left in the database. The first fixture seeds
 * two bills and three dependants; the second puts a service with a state of its own behind the
 * same fake and spoils one call of a cancellation per case. The selected member is shared state,
 * set before the window is opened.
 */
#include "changefixture.h"

#include "core/globals.h"
#include "gateway/billhistory.h"
#include "gateway/billhistorywindow.h"
#include "memberstatus/statusvalues.h"
#include "platform/net/paymentjournal.h"
#include "support/hang.h"
#include "support/paymentservice.h"
#include "support/widgets.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace billhistory_dbtest {

using Reply = net::FakeGateway::Reply;

namespace {

// The later of the two seeded bills and the second in the list, so the window chooses it on
// opening. Two of the three seeded dependants hang on it, which is why their count goes from 2 to
// 0 when it is cancelled.
const QString kLastBill = QStringLiteral("1202009231000");

// One bill as the gateway lists it. The three-argument arg() fills the places in one pass, and %1
// stands twice: id 1202009231000 gives internalId 91202009231000 beside integrationId
// 1202009231000, so a check on a sent id can tell the two apart.
QByteArray bill(const char* id, const char* first, const char* status = "Ativa")
{
    return QStringLiteral(
        R"({"internalId":"9%1","integrationId":"%1","dateFirst":"%2 10:00:00","statusDescription":"%3",)"
        R"("periodicity":"Mensal","quantity":"12","value":"99.99","brand":"visa","cardTruncate":"4111********1111"})")
        .arg(QString::fromLatin1(id), QString::fromLatin1(first), QString::fromLatin1(status))
        .toUtf8();
}

class BillHistory : public PaymentChangeTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the lines after it write to the database and set replies on
        // the fake, both of which come from it.
        PaymentChangeTest::SetUp();
        memberstatus::statusValues().MATRICULA_SELECIONADA = kPayer;
        fake_.setDefault(QStringLiteral("getPaymentBillsByCustomer"),
            Reply::json(R"({"type":"True","paymentBills":[)" + bill("1202008101000", "2020-08-10") + ","
                + bill("1202009231000", "2020-09-23") + "]}"));
        // The same two transactions answer for whichever bill is asked, so the bill that was
        // chosen is told by the id in the request, not by the transaction grid.
        fake_.setDefault(QStringLiteral("getPaymentBillInfo"),
            Reply::json(
                R"({"type":"True","paymentBill":{"transactions":[)"
                R"({"internalId":"701","payday":"2020-09-23","installmentNumber":"1","lastUpdateDate":"2020-09-23","statusDescription":"Paga"},)"
                R"({"internalId":"702","payday":"2020-10-23","installmentNumber":"2","lastUpdateDate":"2020-10-23","statusDescription":"Paga"}]}})"));
        for (const char* m : { "0000000201", "0000000202" })
            db::insertRow(db(), QStringLiteral("RecorrenteDependentes"),
                { { QStringLiteral("IdGalax"), kLastBill }, { QStringLiteral("MATRICULA"), QString::fromLatin1(m) } });
        // The dependant of the other bill is the control row: cancelling kLastBill must leave it
        // where it is.
        db::insertRow(db(), QStringLiteral("RecorrenteDependentes"),
            { { QStringLiteral("IdGalax"), QStringLiteral("1202008101000") },
                { QStringLiteral("MATRICULA"), QStringLiteral("0000000203") } });
    }
    void TearDown() override
    {
        // statusValues() hands out a reference to shared state, so a member left selected here
        // would still be selected in the next test of the same program.
        memberstatus::statusValues() = {};
        PaymentChangeTest::TearDown();
    }
    template <typename T = QWidget> static T* child(QWidget& w, const char* name)
    {
        // EXPECT and not ASSERT, as an ASSERT needs a function that returns void. A name that is
        // not found is reported here, and the null pointer still goes back to the caller.
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static int gridRows(QWidget& w, const char* grid) { return child<QTableView>(w, grid)->model()->rowCount(); }
    static QString cell(QWidget& w, const char* grid, int row, int column)
    {
        // The text comes from the model and not from the painted grid, so it can be read before
        // the window is shown, as the refused list below does.
        const QAbstractItemModel* m = child<QTableView>(w, grid)->model();
        return m->data(m->index(row, column)).toString();
    }
    static QString requestField(const net::FakeGateway::Request& r, const char* field)
    {
        // The fields sit in an object named Request inside the body. A missing object, a missing
        // field or a value that is no string ends as an empty string, since Qt's JSON accessors
        // fall back to empty values.
        return r.json()[QStringLiteral("Request")].toObject()[QString::fromLatin1(field)].toString();
    }
    gp::Client client() const { return gp::Client({ fake_.address(), QStringLiteral("5"), QStringLiteral("h") }); }
};

TEST_F(BillHistory, TheMembersBillsAreListedTheLastChosenWithItsCompetence)
{
    {
        std::unique_ptr<TFRMHISTORICOGALAXPAY> w(TFRMHISTORICOGALAXPAY::open(db()));
        ASSERT_TRUE(w);
        qv::test::activate(*w);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Histórico Recorrente"));
        ASSERT_EQ(gridRows(*w, "DBGHistorico"), 2);
        EXPECT_EQ(cell(*w, "DBGHistorico", 1, 1), kLastBill);
        EXPECT_EQ(cell(*w, "DBGHistorico", 1, 8), QStringLiteral("4111********1111"));
        EXPECT_EQ(gridRows(*w, "DBGTrans"), 2);
        EXPECT_EQ(cell(*w, "DBGTrans", 1, 2), QStringLiteral("2"));
        // The month comes from the bill's first date: 2020-09-23 gives 09/2020. No Formarecebe row
        // holds this bill yet, so it is shown as not taken in, and the competence box is offered
        // with the focus in its field.
        EXPECT_EQ(child<QLineEdit>(*w, "EDTMESANO")->text(), QStringLiteral("09/2020"));
        EXPECT_TRUE(child(*w, "SBINTGRIDADE_NOT_OK")->isVisible());
        EXPECT_FALSE(child(*w, "SBINTGRIDADE_OK")->isVisible());
        EXPECT_TRUE(child(*w, "GBCOMPETENCIA")->isVisible());
        EXPECT_EQ(qv::test::focused(), QStringLiteral("EDTMESANO"));
        // The picture's name says nothing of the engine, so a run on another engine would write
        // the same file.
        if (engine() == db::Engine::SQLite)
            qv::test::screenshot(*w, "71-historico.png");
        const QList<net::FakeGateway::Request> sent = fake_.requests();
        ASSERT_EQ(fake_.operations(),
            (QStringList { QStringLiteral("getPaymentBillsByCustomer"), QStringLiteral("getPaymentBillInfo") }));
        EXPECT_EQ(requestField(sent[0], "customerIntegrationId"), kPayer);
        EXPECT_EQ(requestField(sent[1], "integrationId"), kLastBill);

        // A month that is none.
        QLineEdit* month = child<QLineEdit>(*w, "EDTMESANO");
        month->setText(QStringLiteral("13/2020"));
        qv::test::press(Qt::Key_Return);
        EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Competência Inválida"));
        // The wrong entry is wiped instead of being kept for correction; the slash left over is
        // the separator.
        EXPECT_EQ(month->text(), QStringLiteral("/"));

        // The first bill chosen by a double click: another's transactions asked for.
        fake_.clearRequests();
        // Row 0 is the older bill. The requests were cleared just before, so the first one
        // recorded is the one this choice sent.
        EXPECT_TRUE(w->chooseBill(0));
        EXPECT_EQ(requestField(fake_.requests().value(0), "integrationId"), QStringLiteral("1202008101000"));
    }
    // Taken into the receipts here: marked so, nothing offered.
    db::insertRow(db(), QStringLiteral("Formarecebe"),
        { { QStringLiteral("IdGalax"), kLastBill }, { QStringLiteral("MATRICULA"), kPayer } });
    // The first window went with its block, so this one meets the new Formarecebe row on opening.
    std::unique_ptr<TFRMHISTORICOGALAXPAY> w(TFRMHISTORICOGALAXPAY::open(db()));
    qv::test::activate(*w);
    EXPECT_TRUE(child(*w, "SBINTGRIDADE_OK")->isVisible());
    EXPECT_FALSE(child(*w, "SBINTGRIDADE_NOT_OK")->isVisible());
    EXPECT_FALSE(child(*w, "GBCOMPETENCIA")->isVisible());
}

TEST_F(BillHistory, NoBillGivesAnEmptyGridAndTheCompetenceAndALostConnectionNoWindow)
{
    fake_.setDefault(QStringLiteral("getPaymentBillsByCustomer"), Reply::json(R"({"type":"True","paymentBills":[]})"));
    {
        std::unique_ptr<TFRMHISTORICOGALAXPAY> w(TFRMHISTORICOGALAXPAY::open(db()));
        ASSERT_TRUE(w);
        qv::test::activate(*w);
        EXPECT_EQ(gridRows(*w, "DBGHistorico"), 0);
        // With no bill to choose there is no id to send; requestField gives the same empty string
        // for an empty id and for a missing one.
        EXPECT_EQ(requestField(fake_.requests().value(1), "integrationId"), QString());
        EXPECT_TRUE(child(*w, "GBCOMPETENCIA")->isVisible());
    }
    // A refused list: its one row, without a bill.
    fake_.setDefault(QStringLiteral("getPaymentBillsByCustomer"),
        Reply::typed(QStringLiteral("False"), QStringLiteral("Cliente inexistente")));
    {
        std::unique_ptr<TFRMHISTORICOGALAXPAY> w(TFRMHISTORICOGALAXPAY::open(db()));
        ASSERT_TRUE(w);
        // A refusal is still an answer, so the window opens: the grid gets a row whose id column
        // is empty, and no message is shown.
        EXPECT_EQ(gridRows(*w, "DBGHistorico"), 1);
        EXPECT_EQ(cell(*w, "DBGHistorico", 0, 1), QString());
        EXPECT_TRUE(messages().shown().isEmpty());
    }
    qv::test::LoggedErrors logged;
    fake_.setDefault(QStringLiteral("getPaymentBillsByCustomer"), Reply::drop());
    // A dropped connection is no answer: open() returns null after telling the user, so a caller
    // has to test the pointer.
    EXPECT_EQ(TFRMHISTORICOGALAXPAY::open(db()), nullptr);
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Falha na Conexão!"));
}

TEST_F(BillHistory, CancellingABillTakesItsTransactionsBackThenTheBillAndItsDependants)
{
    // Read anew at each call and ordered by member, so the lists can be compared whole. Each row
    // is its columns joined by a bar, such as 1202009231000|0000000201.
    const auto dependants
        = [this] { return rows(QStringLiteral("SELECT IdGalax, MATRICULA FROM RecorrenteDependentes ORDER BY MATRICULA")); };
    const QStringList before = dependants();
    // The one transaction is already cancelled, so there is nothing to give back and the sequence
    // goes on to cancelPaymentBill.
    fake_.setDefault(QStringLiteral("getTransactionsByPaymentBill"),
        Reply::json(R"({"type":"True","transactions":[{"installmentNumber":"1","status":"cancel","internalId":"701"}]})"));
    // Refused by the service: the dependants stay.
    fake_.setDefault(
        QStringLiteral("cancelPaymentBill"), Reply::typed(QStringLiteral("False"), QStringLiteral("Conta com pendência")));
    ChargeTakeBackNotice notice;
    EXPECT_EQ(cancelBill(db(), client(), kLastBill, notice), db::PostingResult::Refused);
    EXPECT_EQ(messages().shown().value(0).text, QStringLiteral("Rider Urar"));
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Conta com pendência"));
    EXPECT_EQ(dependants(), before);

    // The local delete refused: nothing sent.
    {
        qv::test::LoggedErrors logged;
        DbTest::schemaChanged();
        fake_.clearRequests();
        messages().clear();
        // Deletes on this table fail until the end of the block. That no request went out shows
        // the order inside cancelBill: the dependants are deleted before the service is called, so
        // a local failure is found while the bill there is still untouched. A refusal by the
        // service, as above, has to undo that delete.
        qv::test::RefusedWrites refused(db(), QStringLiteral("RecorrenteDependentes"), QStringLiteral("DELETE"));
        EXPECT_EQ(cancelBill(db(), client(), kLastBill, notice), db::PostingResult::Failed);
        EXPECT_TRUE(fake_.requests().isEmpty());
        EXPECT_EQ(dependants(), before);
    }

    fake_.clearRequests();
    fake_.setDefault(QStringLiteral("cancelPaymentBill"), Reply::typed(QStringLiteral("True")));
    EXPECT_EQ(cancelBill(db(), client(), kLastBill, notice), db::PostingResult::Committed);
    // The bill read first: what holds money is held to its list.
    EXPECT_EQ(fake_.operations(),
        (QStringList { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill"),
            QStringLiteral("cancelPaymentBill") }));
    // This operation names the bill paymentBillIntegrationId, where getPaymentBillInfo has
    // integrationId.
    EXPECT_EQ(requestField(fake_.requests().value(2), "paymentBillIntegrationId"), kLastBill);
    EXPECT_EQ(dependants(), QStringList { QStringLiteral("1202008101000|0000000203") });
}

// Opened, the history settles the member's calls left open by this
// workstation and lists those still open: a bill live with no receipt is
// cancelled; money given back without its reversal, and another desk's call
// still waiting, stay listed.
TEST_F(BillHistory, TheHistorySettlesTheMembersOpenCallsAndListsWhatIsLeft)
{
    // The calls are put in the journal before the window exists, as it is the opening that settles
    // them. sending() writes a call and gives its key, record() moves it to another state; a call
    // without a record() stays as it was sent.
    gp::Journal journal(db());
    const qint64 unanswered = journal.sending(gp::Operation::createPaymentBill, QStringLiteral("1202009300000"), kPayer, Money());
    journal.record(unanswered, gp::JournalState::Unknown);
    const qint64 done = journal.sending(
        gp::Operation::chargeBackTransaction, kLastBill, kPayer, Money::fromDouble(99.99), QStringLiteral("701"));
    journal.record(done, gp::JournalState::Accepted);
    const int here = globals().NUMERO_PDR;
    // The journal takes the workstation from this global, so raising it by one makes the next call
    // another desk's. It is put back before the window opens, which would otherwise act as that
    // desk.
    globals().NUMERO_PDR = here + 1;
    journal.sending(gp::Operation::createPaymentBill, QStringLiteral("2202009300000"), kPayer, Money());
    globals().NUMERO_PDR = here;

    std::unique_ptr<TFRMHISTORICOGALAXPAY> w(TFRMHISTORICOGALAXPAY::open(db()));
    ASSERT_NE(w, nullptr) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(gp::stateText(journal.entry(unanswered)->state), QStringLiteral("CANCELADA"));
    const QStringList sent = fake_.operations();
    EXPECT_EQ(sent.filter(QStringLiteral("cancelPaymentBill")).size(), 1);
    EXPECT_FALSE(fake_.requests().isEmpty());
    // Settling comes before listing: the first request asks after the unanswered bill
    // 1202009300000, not for the member's bills.
    EXPECT_EQ(requestField(fake_.requests()[0], "integrationId"), QStringLiteral("1202009300000"));
    // Three calls less the settled one leave two. The columns are the bill, the operation and the
    // state, the last two in words.
    ASSERT_EQ(gridRows(*w, "DBGPENDENTES"), 2);
    EXPECT_EQ(cell(*w, "DBGPENDENTES", 0, 0), kLastBill);
    EXPECT_EQ(cell(*w, "DBGPENDENTES", 0, 1), QStringLiteral("Estorno da transação 701"));
    EXPECT_EQ(cell(*w, "DBGPENDENTES", 0, 2), QStringLiteral("Feito, sem o estorno do recebimento"));
    EXPECT_EQ(cell(*w, "DBGPENDENTES", 1, 0), QStringLiteral("2202009300000"));
    EXPECT_EQ(cell(*w, "DBGPENDENTES", 1, 2), QStringLiteral("Sem resposta do GalaxPay"));
    if (engine() == db::Engine::SQLite) {
        w->show();
        qv::test::screenshot(*w, "71-historico-pendentes.png");
    }
}

TEST_F(BillHistory, TheWindowsCancelAsksFirstThenListsTheBillsAgain)
{
    std::unique_ptr<TFRMHISTORICOGALAXPAY> w(TFRMHISTORICOGALAXPAY::open(db()));
    qv::test::activate(*w);
    fake_.setDefault(QStringLiteral("getTransactionsByPaymentBill"), Reply::json(R"({"type":"True","transactions":[]})"));
    // The answer is laid ready before the click, since the question is put and answered while
    // click() runs.
    messages().answer(IDNO);
    child<QToolButton>(*w, "BBNCANCELAPGTO")->click();
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Realmente deseja Cancelar?"));
    EXPECT_EQ(fake_.operations().count(QStringLiteral("cancelPaymentBill")), 0);
    fake_.clearRequests();
    messages().answer(IDYES);
    child<QToolButton>(*w, "BBNCANCELAPGTO")->click();
    // Three calls cancel the bill and two fill the window again. The fake goes on answering with
    // both bills, so one is chosen and its transactions are asked for once more.
    EXPECT_EQ(fake_.operations(),
        (QStringList { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill"),
            QStringLiteral("cancelPaymentBill"), QStringLiteral("getPaymentBillsByCustomer"),
            QStringLiteral("getPaymentBillInfo") }));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM RecorrenteDependentes")), QStringList { QStringLiteral("1") });
    EXPECT_TRUE(w->isVisible());
    child<QPushButton>(*w, "BBNRETORNA")->click();
    EXPECT_FALSE(w->isVisible());
}

// The service may have charged the money back without answering: the cashier
// hears at once, naming the bill, that this is not known and that the bill is
// still live; the dependants stay with it. Cancelled again once the service
// shows the money back, the bill ends and nothing is left open.
TEST_F(BillHistory, ACancelWhoseChargeBackIsUnansweredIsToldWithTheBillStillLive)
{
    qv::test::LoggedErrors logged;
    const auto dependants = [this] {
        return rows(
            QStringLiteral("SELECT MATRICULA FROM RecorrenteDependentes WHERE IdGalax = '%1' ORDER BY MATRICULA").arg(kLastBill))
            .size();
    };
    fake_.setDefault(QStringLiteral("getTransactionsByPaymentBill"),
        Reply::json(R"({"type":"True","transactions":[{"installmentNumber":"1","status":"captured","internalId":"701"}]})"));
    // cancelBill reads both the bill and its transaction list, so the two replies are set to
    // agree: 701 is captured, money that has to go back before the bill may end.
    fake_.setDefault(
        QStringLiteral("getPaymentBillInfo"), test::billInfo({ { QStringLiteral("701"), 1, QStringLiteral("captured") } }));
    fake_.setDefault(QStringLiteral("chargeBackTransaction"), Reply::drop());
    fake_.setDefault(QStringLiteral("cancelPaymentBill"), Reply::typed(QStringLiteral("True")));
    ChargeTakeBackNotice notice;
    EXPECT_EQ(cancelBill(db(), client(), kLastBill, notice, kPayer), db::PostingResult::Refused);
    // The result is the same Refused that a plain no from the service gives; the notice is what
    // tells the caller that an answer was lost.
    EXPECT_TRUE(notice.connectionLost);
    EXPECT_FALSE(fake_.operations().contains(QStringLiteral("cancelPaymentBill")));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Rider Urar"));
    EXPECT_EQ(messages().shown()[0].detail,
        QStringLiteral("Falha na Conexão!\n\rSem resposta do GalaxPay: não se sabe se o valor da fatura 1202009231000 foi "
                       "devolvido.\n\rA fatura 1202009231000 segue ativa no GalaxPay: cancelar de novo."));
    EXPECT_EQ(dependants(), 2);

    fake_.clearRequests();
    messages().clear();
    // Both replies now show 701 as given back. chargeBackTransaction would still drop its answer,
    // but the operations below show that it is not sent a second time.
    fake_.setDefault(QStringLiteral("getTransactionsByPaymentBill"),
        Reply::json(R"({"type":"True","transactions":[{"installmentNumber":"1","status":"chargeback","internalId":"701"}]})"));
    fake_.setDefault(
        QStringLiteral("getPaymentBillInfo"), test::billInfo({ { QStringLiteral("701"), 1, QStringLiteral("chargeback") } }));
    EXPECT_EQ(cancelBill(db(), client(), kLastBill, notice, kPayer), db::PostingResult::Committed);
    EXPECT_EQ(fake_.operations(),
        (QStringList { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill"),
            QStringLiteral("cancelPaymentBill") }));
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(dependants(), 0);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT ID FROM GalaxPayDiario WHERE Estado IN ('INCERTA', 'ACEITA', 'ENVIANDO')")), QStringList());
}

// The last bill, never taken into the receipts, held by a service that
// keeps its bills, with one fault put on one call of its cancellation.
class CancelFaults : public BillHistory, public ::testing::WithParamInterface<CallFault> {
protected:
    // Milliseconds the first cancel waits for an answer. A case whose call gets none sits the wait
    // out in full, so a larger value slows the whole suite.
    static constexpr int kTimeoutMs = 400;
    void SetUp() override
    {
        BillHistory::SetUp();
        // Built on fake_, so it comes after the base set-up and is let go before the base
        // tear-down.
        service_ = std::make_unique<PaymentService>(fake_);
        // 701 is money already taken and needs a charge back; 702 was not yet sent and needs a
        // cancelTransaction. One bill thus leads a cancellation through each of the calls the
        // suite spoils.
        service_->hold({ kLastBill, false,
            { { QStringLiteral("701"), 1, QStringLiteral("captured") },
                { QStringLiteral("702"), 2, QStringLiteral("notSend") } } });
    }
    void TearDown() override
    {
        service_.reset();
        BillHistory::TearDown();
    }
    // The whole end state at the service: bill cancelled, no money kept, and the second
    // transaction, index 1, cancelled as well. A bill the service does not know counts as not
    // ended.
    bool ended() const
    {
        const std::optional<PaymentService::Bill> b = service_->bill(kLastBill);
        return b && b->cancelled && !b->moneyTaken() && b->transactions.value(1).status == QLatin1String("cancel");
    }
    int dependants()
    {
        return int(
            rows(QStringLiteral("SELECT MATRICULA FROM RecorrenteDependentes WHERE IdGalax = '%1'").arg(kLastBill)).size());
    }
    // Calls in one of these three states count as open. Rows of the operation 'reserva' are left
    // out, so they do not count against a finished cancellation.
    QStringList openCalls()
    {
        return rows(QStringLiteral("SELECT Operacao FROM GalaxPayDiario WHERE Estado IN ('ENVIANDO', 'INCERTA', 'ACEITA') "
                                   "AND Operacao <> 'reserva'"));
    }
    std::unique_ptr<PaymentService> service_;
};

// The cancellation is kept (the dependants dropped) exactly when the service
// ended the bill and gave its charges back; otherwise the dependants stay and
// what the service did or may have done is told at once with the bill. The
// cashier cancels again: the bill ends, each charge given back once, nothing
// left open.
TEST_P(CancelFaults, TheCancelIsKeptOnlyWithTheBillEndedAndTheRestIsToldWithTheBill)
{
    qv::test::LoggedErrors logged;
    const CallFault c = GetParam();
    // The fault gets 400 + 400 = 800 ms against the 400 ms the cancel below waits, so an answer
    // held back that long comes after cancelBill has given up.
    service_->fault(QString::fromLatin1(c.operation), c.fault, kTimeoutMs + 400);
    ChargeTakeBackNotice notice;
    const db::PostingResult first = cancelBill(db(), client(), kLastBill, notice, kPayer, kTimeoutMs);
    // However the cancel ended, no transaction may stay open, or the next one would run inside it.
    EXPECT_EQ(db().transactionDepth(), 0);
    // A call without a clear answer must not be repeated within the same cancel, since the service
    // may have carried it out. A count of 0 is right too, when an earlier step stopped the
    // sequence.
    for (const char* op : { "chargeBackTransaction", "cancelTransaction", "cancelPaymentBill" })
        EXPECT_LE(service_->sent(QString::fromLatin1(op)), 1) << op;
    if (first == db::PostingResult::Committed) {
        EXPECT_TRUE(ended());
        EXPECT_EQ(dependants(), 0);
        EXPECT_EQ(openCalls(), QStringList());
        return;
    }
    EXPECT_EQ(dependants(), 2);
    ASSERT_FALSE(messages().shown().isEmpty());
    const QString told = messages().shown().last().detail;
    EXPECT_FALSE(told.trimmed().isEmpty());
    // Checked both ways: the message names the bill if the journal still has an open call, and
    // does not name it if there is none.
    EXPECT_EQ(told.contains(QStringLiteral("fatura ") + kLastBill), !openCalls().isEmpty()) << told.toStdString();

    messages().clear();
    // The repeat has to find out what the first attempt achieved and do the rest, until service,
    // dependants and journal agree.
    EXPECT_EQ(cancelBill(db(), client(), kLastBill, notice, kPayer, qv::test::kHangMs), db::PostingResult::Committed)
        << messages().texts().join(u'|').toStdString();
    EXPECT_TRUE(ended());
    EXPECT_EQ(dependants(), 0);
    EXPECT_EQ(openCalls(), QStringList());
}

// The bill's own reading, getPaymentBillInfo, is not among the spoiled calls. caseName turns the
// fault into the case's name, which gtest wants unique within the suite.
INSTANTIATE_TEST_SUITE_P(EachCall, CancelFaults,
    ::testing::ValuesIn(
        eachFaultOn({ "getTransactionsByPaymentBill", "chargeBackTransaction", "cancelTransaction", "cancelPaymentBill" })),
    [](const ::testing::TestParamInfo<CallFault>& i) { return caseName(i.param); });

// Esc and the close box leave the history as Retorna does.
TEST_F(BillHistory, EscAndTheCloseBoxLeaveTheWindow)
{
    for (const bool byEsc : { true, false }) {
        SCOPED_TRACE(byEsc ? "Esc" : "close box");
        std::unique_ptr<TFRMHISTORICOGALAXPAY> w(TFRMHISTORICOGALAXPAY::open(db()));
        ASSERT_NE(w, nullptr) << messages().texts().join(u'|').toStdString();
        qv::test::activate(*w);
        EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
        // The key goes to the widget that has the focus, or to the window itself if none has, as
        // keyClick needs a widget.
        if (byEsc)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), Qt::Key_Escape);
        else
            w->close();
        EXPECT_FALSE(w->isVisible());
    }
}

// Every control Tab reaches shows when it has the focus.
TEST_F(BillHistory, EachControlTabReachesShowsItsFocus)
{
    std::unique_ptr<TFRMHISTORICOGALAXPAY> w(TFRMHISTORICOGALAXPAY::open(db()));
    ASSERT_NE(w, nullptr) << messages().texts().join(u'|').toStdString();
    qv::test::activate(*w);
    QList<QWidget*> chain;
    // Follows Tab from the control focused first. It ends when the focus is lost, when it comes
    // back to a control already seen, or after 30 steps, a bound for a chain that does not close.
    for (int i = 0; i < 30 && QApplication::focusWidget(); ++i) {
        QWidget* at = QApplication::focusWidget();
        if (chain.contains(at))
            break;
        chain << at;
        QApplication::processEvents();
        const QImage focused = at->grab().toImage();
        if (engine() == db::Engine::SQLite)
            qv::test::screenshot(*w, QStringLiteral("72-historico-foco-%1.png").arg(at->objectName()).toUtf8().constData());
        QTest::keyClick(at, Qt::Key_Tab);
        QApplication::processEvents();
        // Compared when the focus has moved: the same control with and without it must not look
        // alike. A control that keeps Tab to itself is met again in the next round and ends the
        // loop.
        if (QApplication::focusWidget() != at) {
            EXPECT_NE(at->grab().toImage(), focused) << at->objectName().toStdString();
        }
    }
    QStringList names;
    for (const QWidget* c : chain)
        names << c->objectName();
    // A chain cut short would pass the loop above unnoticed, so these controls are asked for by
    // name; others may be in the chain too.
    for (const char* name : { "DBGHistorico", "EDTMESANO", "BBNCANCELAPGTO", "BBNINTEGRACAO", "BBNRETORNA" })
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name << " " << names.join(u',').toStdString();
}

} // namespace

} // namespace billhistory_dbtest

} // namespace qv::test
