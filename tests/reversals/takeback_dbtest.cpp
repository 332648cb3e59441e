#include "reversalfixture.h"

#include "../gateway/loginsettling.h"

#include "cashregister/cashdesk.h"
#include "cashregister/receiptnumbers.h"
#include "gateway/chargereversal.h"
#include "platform/net/paymentjournal.h"
#include "reversals/earlierday.h"
#include "reversals/earlierdaymodel.h"
#include "reversals/earlierdayposting.h"
#include "support/hang.h"
#include "support/paymentservice.h"

// Its own namespace: the folder's test files are compiled together.
namespace takeback_dbtest {

using namespace qv;
using namespace qv::reversals;
using qv::test::messages;

namespace {

using Service = qv::test::PaymentService;
using Tx = Service::Transaction;

// A card row: the instalment it names (none: QVariant()), the day it was captured, its value.
struct Card {
    QVariant instalment;
    QDate capture;
    double value = 85;
};
// One answer of the service showing a transaction otherwise than the service holds it.
struct Shown {
    const char* operation;
    const char* transaction;
    const char* status;
};

// A member's receipts paid through one bill of a service that keeps its
// bills: today's, reversed at the desk, or one of an earlier day, reversed
// in the back office; the bill's other card rows here on receipts of their
// own.
class TakeBackRule : public qv::test::SameDayReceiptTest {
protected:
    enum class Window { SameDay, EarlierDay };

    static constexpr int kEarlierNumber = 4;
    const QString kBill = QStringLiteral("1202611020800");

    // Rows of card paid through the bill on receipts of their own, not listed
    // by either window.
    void otherRows(const QList<Card>& cards)
    {
        for (qsizetype k = 0; k < cards.size(); ++k)
            add("Formarecebe",
                { { "MATRICULA", qv::test::kReversalMember }, { "DATA_PAGTO", cards[k].capture }, { "OPERADOR", "03" },
                    { "OPERACAO", "RECEBIMENTOS" }, { "TIPO_RECEBIMENTO", "A" }, { "VALOR", cards[k].value },
                    { "VALOR_CARTAO", cards[k].value }, { "NumeroSequencial", int(100 + k) }, { "IdGalax", kBill },
                    { "NumParcelasGalax", cards[k].instalment }, { "DataCapturaGalax", cards[k].capture } });
    }
    // The receipt of the day of its first card row: a month of the fee, or
    // a plan's month for each card row, due two months after its capture.
    void earlierReceipt(
        const QList<Card>& cards, bool plan, int number = kEarlierNumber, const QDate& firstMonth = QDate(2027, 1, 1))
    {
        qv::test::EarlierReceiptRows rows(db(), qv::test::kReversalMember, number, cards[0].capture);
        rows.months(plan ? int(cards.size()) : 1, cards[0].value, plan ? "003" : nullptr, kBill, firstMonth);
        for (const Card& card : cards)
            rows.payment("A", card.value, card.capture.addDays(60), kBill, card.instalment, card.capture);
    }
    // The back office's reversal of that receipt, every kind and month ticked;
    // each question it asks answered Sim, as many as told.
    ReversalOutcome reverseEarlier(int yes = 0, int number = kEarlierNumber)
    {
        EarlierDayModel m(db());
        m.INICIALIZAR(qv::test::kReversalDay);
        m.tickAll();
        std::optional<EarlierReceipt> chosen;
        for (const EarlierReceipt& e : FILTRA_RECEBIMENTOS(db(), qv::test::kReversalMember, *cashregister::newestRegister(db())))
            if (e.number == number)
                chosen = e;
        EXPECT_TRUE(chosen && m.choose(*chosen));
        EXPECT_TRUE(m.verifyDependants());
        m.r.VALOR_TOTAL += m.dependants.PCurTotalPlanos + m.dependants.PCurTotalMensal;
        messages().clear();
        for (int i = 0; i < yes; ++i)
            messages().answer(IDYES);
        EarlierDayReversalPosting posting(db(), m, {});
        posting.print = [](const printing::ReversalReceipt&) { return true; };
        posting.gatewayTimeoutMs = qv::test::kHangMs;
        return qv::test::told(posting.LIBERADO_ESTORNO());
    }
    // What the service was asked, in order: each call, and the transaction a money call named.
    QStringList asked()
    {
        QStringList out;
        for (const net::FakeGateway::Request& r : fakeGateway().requests()) {
            const QString t = r.json()[QStringLiteral("Request")].toObject()[QStringLiteral("transactionInternalId")].toString();
            out << (t.isEmpty() ? r.operation : r.operation + u':' + t);
        }
        return out;
    }
};

// n monthly transactions of 85,00 from `first`, 101 the first, each captured
// on its payday.
QList<Tx> monthly(const QDate& first, int n, const char* value = "85.00")
{
    return Service::Bill::monthly(QString(), first, n, QString::fromLatin1(value)).transactions;
}

// The card rows of those transactions' months, each captured on its payday,
// naming its own instalment or the first.
QList<Card> cardsOf(const QList<Tx>& txs, bool ownInstalments)
{
    QList<Card> out;
    for (const Tx& t : txs)
        out << Card { ownInstalments ? t.instalment : 1, t.payday };
    return out;
}

// A plan of three months of 50,00 from `first`: those due by today captured, the rest not sent yet.
QList<Tx> plan(const QDate& first)
{
    QList<Tx> out = monthly(first, 3, "50.00");
    for (Tx& t : out)
        if (t.payday > qv::test::kReversalDay)
            t.status = QStringLiteral("notSend");
    return out;
}

// Its card rows, all naming the first instalment, as rows of older data do.
QList<Card> planRows(const QDate& first)
{
    QList<Card> out;
    for (const Tx& t : plan(first))
        out << Card { 1, t.payday, 50 };
    return out;
}

// What each reversal asked of the service, what the service gave back and
// what the desk kept and told. A reversal is kept only when each
// transaction chosen for it was given back by its own calls; the bill's
// read and its list must agree on it, and a row is never paid by a charge
// due after it was captured. What the rows cannot tell apart is refused
// before any call, naming the candidates.
TEST_F(TakeBackRule, EachTransactionChosenIsGivenBackByTheReversalOrNothingIsKept)
{
    qv::test::LoggedErrors logged;
    using W = Window;
    const QDate today = qv::test::kReversalDay;
    // 24 months from 02/01/2025: 123 is November's, 124 December's (02/12).
    const QList<Tx> year = monthly(QDate(2025, 1, 2), 24);
    QList<Tx> decemberBack = year;
    decemberBack.last().status = QStringLiteral("chargeback");
    const QList<Card> ownBefore = cardsOf(year.mid(0, 23), true);
    // Rows naming the first instalment: the months before November, and
    // December's captured on its payday.
    const QList<Card> firstBefore = cardsOf(year.mid(0, 22), false);
    const Card december { 1, QDate(2026, 12, 2) }, novemberLate { 1, QDate(2026, 12, 8) };
    // A sale of 85,00 in 3 made today, only its first instalment at the service yet.
    const QList<Tx> sale { { QStringLiteral("301"), 1, QStringLiteral("captured"), today, QStringLiteral("28.33") } };
    const QList<Card> saleRows { { 1, today, 28.3333 }, { 2, today.addMonths(1), 28.3333 }, { 3, today.addMonths(2), 28.3333 } };
    // Paydays on the 30th: October's, 122, captured on 02/11; November's,
    // 123, due 30/11, at the service and not posted here.
    const QList<Tx> thirtieth = monthly(QDate(2025, 1, 30), 23);
    // Paydays on the 25th: October's, 122, captured ten days late; no later charge.
    const QList<Tx> twentyFifth = monthly(QDate(2025, 1, 25), 22);
    const QStringList read { QStringLiteral("getPaymentBillInfo") };
    const QStringList listed = read + QStringList { QStringLiteral("getTransactionsByPaymentBill") };
    const auto disagree = [&](const char* tx, const char* atRead, const char* atList) {
        return QStringLiteral("Transação %1 da fatura %2: %3 na consulta do GalaxPay e %4 na lista. Nada foi estornado.")
            .arg(QLatin1String(tx), kBill, QLatin1String(atRead), QLatin1String(atList));
    };
    const QString neither = QStringLiteral(
        "Parcela do recebimento não identificada no GalaxPay: fatura %1, transações 123, 124. Nada foi estornado.")
                                .arg(kBill);
    const auto wholePlan = [&](const QList<Tx>& txs) {
        QStringList calls = listed;
        for (const Tx& t : txs)
            calls << (t.status == QLatin1String("captured") ? QStringLiteral("chargeBackTransaction:")
                                                            : QStringLiteral("cancelTransaction:"))
                    + t.internalId;
        return calls << QStringLiteral("cancelPaymentBill");
    };
    const QStringList planBack { QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103") };
    const QDate the27th(2026, 11, 27), the28th(2026, 11, 28), the31st(2026, 10, 31);
    const QList<Tx> plan27 = plan(the27th), plan28 = plan(the28th), plan31 = plan(the31st);
    const QStringList octoberBack
        = listed + QStringList { QStringLiteral("chargeBackTransaction:122"), QStringLiteral("cancelPaymentBill") };
    const struct Case {
        const char* what;
        Window window;
        QList<Tx> atService;
        QList<Card> receipt, others;
        QStringList asked;
        QStringList givenBack; // charged back or cancelled at the service, after
        bool billCancelled;
        QString told; // the cashier's "Rider Urar"; empty: the reversal kept, nothing told
        QList<Shown> shown;
        int listed = -1; // getTransactionsByPaymentBill lists only the bill's first n
        bool plan = false; // an earlier day's plan receipt
        // A transaction an earlier try of this reversal charged back, its answer never come.
        const char* triedBefore = nullptr;
    } cases[] = {
        { .what = "today's: the read says captured, the list authorized",
            .window = W::SameDay,
            .atService = year,
            .receipt = { { 24, QDate(2026, 12, 2) } },
            .others = ownBefore,
            .asked = listed,
            .told = disagree("124", "captured", "authorized"),
            .shown = { { "getTransactionsByPaymentBill", "124", "authorized" } } },
        { .what = "today's: the read says captured, the list denied",
            .window = W::SameDay,
            .atService = year,
            .receipt = { { 24, QDate(2026, 12, 2) } },
            .others = ownBefore,
            .asked = listed,
            .told = disagree("124", "captured", "denied"),
            .shown = { { "getTransactionsByPaymentBill", "124", "denied" } } },
        { .what = "an earlier day's: the read says captured, the list authorized",
            .window = W::EarlierDay,
            .atService = year,
            .receipt = { { 24, QDate(2026, 12, 2) } },
            .others = ownBefore,
            .asked = listed,
            .told = disagree("124", "captured", "authorized"),
            .shown = { { "getTransactionsByPaymentBill", "124", "authorized" } } },
        { .what = "an earlier day's: the read says captured, the list denied",
            .window = W::EarlierDay,
            .atService = year,
            .receipt = { { 24, QDate(2026, 12, 2) } },
            .others = ownBefore,
            .asked = listed,
            .told = disagree("124", "captured", "denied"),
            .shown = { { "getTransactionsByPaymentBill", "124", "denied" } } },
        { .what = "today's: the read says charged back, the list captured",
            .window = W::SameDay,
            .atService = year,
            .receipt = { { 24, QDate(2026, 12, 2) } },
            .others = ownBefore,
            .asked = listed,
            .told = disagree("124", "chargeback", "captured"),
            .shown = { { "getPaymentBillInfo", "124", "chargeback" } } },
        { .what = "an earlier day's: the read says charged back, the list captured",
            .window = W::EarlierDay,
            .atService = year,
            .receipt = { { 24, QDate(2026, 12, 2) } },
            .others = ownBefore,
            .asked = listed,
            .told = disagree("124", "chargeback", "captured"),
            .shown = { { "getPaymentBillInfo", "124", "chargeback" } } },
        { .what = "the whole bill of a sale in 3: the read says captured, the list authorized",
            .window = W::SameDay,
            .atService = sale,
            .receipt = saleRows,
            .others = {},
            .asked = listed,
            .told = disagree("301", "captured", "authorized"),
            .shown = { { "getTransactionsByPaymentBill", "301", "authorized" } } },
        { .what = "the whole bill of a sale in 3: the read says captured, the list denied",
            .window = W::SameDay,
            .atService = sale,
            .receipt = saleRows,
            .others = {},
            .asked = listed,
            .told = disagree("301", "captured", "denied"),
            .shown = { { "getTransactionsByPaymentBill", "301", "denied" } } },
        { .what = "the whole bill of a sale in 3: the read says charged back, the list captured",
            .window = W::SameDay,
            .atService = sale,
            .receipt = saleRows,
            .others = {},
            .asked = listed,
            .told = disagree("301", "chargeback", "captured"),
            .shown = { { "getPaymentBillInfo", "301", "chargeback" } } },
        { .what = "rows naming the first: today's November, captured late beside December's row",
            .window = W::SameDay,
            .atService = year,
            .receipt = { { 1, today } },
            .others = firstBefore + QList<Card> { december },
            .asked = read,
            .told = neither },
        { .what = "rows naming the first: an earlier day's December beside November captured late",
            .window = W::EarlierDay,
            .atService = year,
            .receipt = { december },
            .others = firstBefore + QList<Card> { novemberLate },
            .asked = read,
            .told = neither },
        { .what = "rows naming the first: an earlier day's November captured late beside December's",
            .window = W::EarlierDay,
            .atService = year,
            .receipt = { novemberLate },
            .others = firstBefore + QList<Card> { december },
            .asked = read,
            .told = neither },
        { .what = "rows naming the first: November captured late, December reversed before it",
            .window = W::EarlierDay,
            .atService = decemberBack,
            .receipt = { novemberLate },
            .others = firstBefore,
            .asked = read,
            .givenBack = { QStringLiteral("124") },
            .told = neither },
        // November's charge has no row here: it may be October's retry, so
        // no inference is sure and, with nobody to pick, nothing is sent.
        { .what = "October captured on 02/11, November's charge at the service and not posted here",
            .window = W::EarlierDay,
            .atService = thirtieth,
            .receipt = { { 1, QDate(2026, 11, 2) } },
            .others = cardsOf(thirtieth.mid(0, 21), false),
            .asked = read,
            .told = qv::gateway::unknownChargesText(kBill, { QStringLiteral("122"), QStringLiteral("123") }) },
        { .what = "a capture ten days after its payday on rows naming the first, no later charge",
            .window = W::EarlierDay,
            .atService = twentyFifth,
            .receipt = { { 1, QDate(2026, 11, 4) } },
            .others = cardsOf(twentyFifth.mid(0, 21), false),
            .asked = octoberBack,
            .givenBack = { QStringLiteral("122") },
            .billCancelled = true },
        { .what = "a plan's rows naming the first, paydays on the 27th",
            .window = W::EarlierDay,
            .atService = plan27,
            .receipt = planRows(the27th),
            .others = {},
            .asked = wholePlan(plan27),
            .givenBack = planBack,
            .billCancelled = true,
            .plan = true },
        { .what = "a plan's rows naming the first, paydays on the 28th",
            .window = W::EarlierDay,
            .atService = plan28,
            .receipt = planRows(the28th),
            .others = {},
            .asked = wholePlan(plan28),
            .givenBack = planBack,
            .billCancelled = true,
            .plan = true },
        { .what = "a plan's rows naming the first, paydays on the 31st",
            .window = W::EarlierDay,
            .atService = plan31,
            .receipt = planRows(the31st),
            .others = {},
            .asked = wholePlan(plan31),
            .givenBack = planBack,
            .billCancelled = true,
            .plan = true },
        { .what = "today's, its transaction given back already by nothing of this reversal",
            .window = W::SameDay,
            .atService = decemberBack,
            .receipt = { { 24, QDate(2026, 12, 2) } },
            .others = ownBefore,
            .asked = listed,
            .givenBack = { QStringLiteral("124") },
            .told
            = QStringLiteral("Transação 124 da fatura %1 já devolvida no GalaxPay (chargeback), não por este pedido. Nada foi "
                             "estornado.")
                  .arg(kBill) },
        { .what = "today's, its transaction charged back by an earlier try of it",
            .window = W::SameDay,
            .atService = decemberBack,
            .receipt = { { 24, QDate(2026, 12, 2) } },
            .others = ownBefore,
            .asked = listed + QStringList { QStringLiteral("cancelPaymentBill"), QStringLiteral("getTransactionsByPaymentBill") },
            .givenBack = { QStringLiteral("124") },
            .billCancelled = true,
            .triedBefore = "124" },
        { .what = "today's whose list lacks the chosen transaction: the bill not cancelled",
            .window = W::SameDay,
            .atService = year,
            .receipt = { { 24, QDate(2026, 12, 2) } },
            .others = ownBefore,
            .asked = listed,
            .told = QStringLiteral("Transação 124 da fatura %1 fora da lista do GalaxPay. Nada foi estornado.").arg(kBill),
            .listed = 20 },
    };
    Service service(fakeGateway());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.clear();
        service.hold({ kBill, false, c.atService });
        service.setListed(c.listed);
        for (const Shown& s : c.shown)
            service.showAs(QString::fromLatin1(s.operation), QString::fromLatin1(s.transaction), QString::fromLatin1(s.status));
        noReversalYet();
        if (c.triedBefore) {
            net::galaxpay::Journal journal(db());
            journal.record(journal.sending(net::galaxpay::Operation::chargeBackTransaction, kBill, qv::test::kReversalMember,
                               Money::fromDouble(85), QString::fromLatin1(c.triedBefore)),
                net::galaxpay::JournalState::Unknown);
        }
        // Today's receipt keeps its months; an earlier one's go.
        noCardRows();
        otherRows(c.others);
        const int number = c.window == W::SameDay ? qv::test::kReversalReceipt : kEarlierNumber;
        if (c.window == W::SameDay)
            for (const Card& card : c.receipt)
                payment("A", card.value, kBill, "RECEBIMENTOS", card.instalment, card.capture);
        else
            earlierReceipt(c.receipt, c.plan);
        const QStringList before = everything() + rows(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID"));
        fakeGateway().clearRequests();

        const ReversalOutcome out = c.window == W::SameDay ? reverse() : reverseEarlier();
        EXPECT_EQ(asked(), c.asked);
        EXPECT_EQ(service.givenBack(kBill), c.givenBack);
        EXPECT_EQ(service.bill(kBill)->cancelled, c.billCancelled);
        QStringList told;
        for (const qv::MessageRequest& m : messages().shown())
            if (m.text == qv::gateway::kRiderUrar)
                told << m.detail;
        EXPECT_EQ(told, c.told.isEmpty() ? QStringList() : QStringList { c.told });
        EXPECT_EQ(out.kept(), c.told.isEmpty()) << messages().texts().join(u'|').toStdString();
        if (out.kept()) {
            EXPECT_EQ(count("Estorno"), 1);
            EXPECT_EQ(
                value(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE NumeroSequencial = %1").arg(number)).toInt(), 0);
        } else {
            EXPECT_EQ(everything() + rows(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID")), before);
        }
    }
}

// What the service's answer said of a card row, written with it: the row
// captured on that day, the instalment the service numbers it, the value it
// charged and its transaction ("": none carried).
struct Record {
    QDate capture;
    int instalment;
    const char* transaction = "";
    const char* value = "";
};

// Each case names what the service was asked, what it gave back, and what the
// desk kept and told. A row written with a record gives back the charge its
// record names, whatever its value now, the cashier told both values first;
// a row of older data is inferred only where every charge of the bill is
// counted, else a person holding the reversal's right picks from the
// candidates (or, with nobody to ask, nothing is sent); never another
// month's or year's money.
TEST_F(TakeBackRule, EachRowGivesBackTheChargeTheServiceSaidItWas)
{
    qv::test::LoggedErrors logged;
    using W = Window;
    const QDate today = qv::test::kReversalDay; // 11/12/2026
    // 23 months of 85,00 from 02/01/2025: 123 is November's (02/11/2026).
    const QList<Tx> toNovember = monthly(QDate(2025, 1, 2), 23);
    const QList<Card> numbered = cardsOf(toNovember, true), namingOne = cardsOf(toNovember, false);
    // The price goes to 89,90: December's 85,00 at the service and not posted
    // here, today's charge 125 posted with the value of the row before.
    const QList<Tx> priceChange = toNovember
        + QList<Tx> { { QStringLiteral("124"), 24, QStringLiteral("captured"), QDate(2026, 12, 2), QStringLiteral("85.00") },
              { QStringLiteral("125"), 25, QStringLiteral("captured"), today, QStringLiteral("89.90") } };
    // December's charge held a cent off, November's not posted here.
    QList<Tx> centOff = toNovember;
    centOff << Tx { QStringLiteral("124"), 24, QStringLiteral("captured"), QDate(2026, 12, 2), QStringLiteral("85.02") };
    // December's first attempt denied on 09/12, its retry captured on 10/12.
    QList<Tx> retried = toNovember;
    retried << Tx { QStringLiteral("124"), 24, QStringLiteral("denied"), QDate(2026, 12, 9), QStringLiteral("85.00") }
            << Tx { QStringLiteral("126"), 24, QStringLiteral("captured"), QDate(2026, 12, 10), QStringLiteral("85.00") };
    // November given back by this program for its own receipt; its row gone.
    QList<Tx> novemberBack = toNovember;
    novemberBack[22].status = QStringLiteral("chargeback");
    novemberBack << Tx { QStringLiteral("124"), 24, QStringLiteral("captured"), QDate(2026, 12, 2), QStringLiteral("85.00") };
    // A sale in 3 made today, its later charges not sent yet.
    const QList<Tx> sale { { QStringLiteral("301"), 1, QStringLiteral("captured"), today, QStringLiteral("28.33") },
        { QStringLiteral("302"), 2, QStringLiteral("notSend"), today.addMonths(1), QStringLiteral("28.33") },
        { QStringLiteral("303"), 3, QStringLiteral("notSend"), today.addMonths(2), QStringLiteral("28.33") } };
    const QList<Card> saleRows { { 1, today, 28.3333 }, { 2, today.addMonths(1), 28.3333 }, { 3, today.addMonths(2), 28.3333 } };
    // A block of 3 months renewed today from 25, charged on the 27th from January.
    const QList<Card> block { { 25, today }, { 26, today.addMonths(1) }, { 27, today.addMonths(2) } };
    // The purge took 2025: January 2026's row names 1, February's to November's their own.
    const QList<Card> from2026 = numbered.mid(13, 10);
    // December's charge captured and not posted here yet.
    const QList<Tx> decemberNotPosted = toNovember
        + QList<Tx> { { QStringLiteral("124"), 24, QStringLiteral("captured"), QDate(2026, 12, 2), QStringLiteral("85.00") } };
    const QString otherInstalment = QStringLiteral("Cobrança registrada da linha %1 (02/12/2026) da fatura %2: transação 101 da "
                                                   "parcela 1 no GalaxPay, 24 no registro. Nada foi estornado.")
                                        .arg(QStringLiteral("%1"), kBill);

    const QStringList read { QStringLiteral("getPaymentBillInfo") };
    const QStringList listed = read + QStringList { QStringLiteral("getTransactionsByPaymentBill") };
    const QStringList sameDayCancel
        = listed + QStringList { QStringLiteral("cancelPaymentBill"), QStringLiteral("getTransactionsByPaymentBill") };
    const auto values = [&](const char* tx, int instalment, const char* atService, const char* here) {
        return QStringLiteral("Fatura %1 com valor diferente no GalaxPay:\n\rTransação %2, parcela %3: %4 no GalaxPay, %5 no "
                              "recebimento.\n\rEstornar a cobrança do GalaxPay?")
            .arg(kBill, QLatin1String(tx), QString::number(instalment), QLatin1String(atService), QLatin1String(here));
    };
    QStringList january2025To2026;
    for (int t = 101; t <= 113; ++t)
        january2025To2026 << QString::number(t);
    const struct Case {
        const char* what;
        Window window;
        QList<Tx> atService;
        QList<Card> receipt, others;
        QList<Record> records;
        QStringList asked;
        QStringList givenBack;
        bool billCancelled;
        QString told; // the cashier's "Rider Urar" when nothing is kept; empty: kept
        QString question; // the values told before any money call, answered Sim
        const char* pick = nullptr; // a person's pick where asked; none: nobody to ask
        QStringList candidates = {}; // shown for the pick
        const char* givenBackBefore = nullptr; // given back by this program for another receipt, kept
        bool cancelEndsNotSent = false;
        const char* refusedWithoutText = nullptr; // the call the service refuses with no word
    } cases[] = {
        { .what = "the price change: today's 89,90 beside December's 85,00 not posted here, rows numbered",
            .window = W::SameDay,
            .atService = priceChange,
            .receipt = { { 25, today } },
            .others = numbered,
            .records = { { today, 25, "125", "89.90" } },
            .asked = sameDayCancel + QStringList { QStringLiteral("chargeBackTransaction:125") },
            .givenBack = { QStringLiteral("125") },
            .billCancelled = true,
            .question = values("125", 25, "89,90", "85,00") },
        { .what = "the price change: today's 89,90 beside December's 85,00 not posted here, rows all naming 1",
            .window = W::SameDay,
            .atService = priceChange,
            .receipt = { { 1, today } },
            .others = namingOne,
            .records = { { today, 25, "125", "89.90" } },
            .asked = sameDayCancel + QStringList { QStringLiteral("chargeBackTransaction:125") },
            .givenBack = { QStringLiteral("125") },
            .billCancelled = true,
            .question = values("125", 25, "89,90", "85,00") },
        { .what = "its instalment held a cent off, November not posted here",
            .window = W::EarlierDay,
            .atService = centOff,
            .receipt = { { 24, QDate(2026, 12, 2) } },
            .others = numbered.mid(0, 22),
            .records = { { QDate(2026, 12, 2), 24 } },
            .asked = listed + QStringList { QStringLiteral("chargeBackTransaction:124"), QStringLiteral("cancelPaymentBill") },
            .givenBack = { QStringLiteral("124") },
            .billCancelled = true,
            .question = values("124", 24, "85,02", "85,00") },
        // A row of older data naming its instalment alone: that charge, whatever
        // else the service holds with no row here, its value told.
        { .what = "its instalment held a cent off, November not posted here, older rows",
            .window = W::EarlierDay,
            .atService = centOff,
            .receipt = { { 24, QDate(2026, 12, 2) } },
            .others = numbered.mid(0, 22),
            .asked = listed + QStringList { QStringLiteral("chargeBackTransaction:124"), QStringLiteral("cancelPaymentBill") },
            .givenBack = { QStringLiteral("124") },
            .billCancelled = true,
            .question = values("124", 24, "85,02", "85,00") },
        { .what = "November's older row beside December's charge not posted here",
            .window = W::EarlierDay,
            .atService = decemberNotPosted,
            .receipt = { { 23, QDate(2026, 11, 2) } },
            .others = numbered.mid(0, 22),
            .asked = listed + QStringList { QStringLiteral("chargeBackTransaction:123"), QStringLiteral("cancelPaymentBill") },
            .givenBack = { QStringLiteral("123") },
            .billCancelled = true },
        { .what = "December's older row, the year before purged",
            .window = W::EarlierDay,
            .atService = decemberNotPosted,
            .receipt = { { 24, QDate(2026, 12, 2) } },
            .others = from2026,
            .asked = listed + QStringList { QStringLiteral("chargeBackTransaction:124"), QStringLiteral("cancelPaymentBill") },
            .givenBack = { QStringLiteral("124") },
            .billCancelled = true },
        // A record naming another instalment's charge is refused before any call.
        { .what = "its record naming January 2025's charge",
            .window = W::EarlierDay,
            .atService = centOff,
            .receipt = { { 24, QDate(2026, 12, 2) } },
            .others = numbered.mid(0, 22),
            .records = { { QDate(2026, 12, 2), 24, "101", "85.00" } },
            .asked = read,
            .told = otherInstalment },
        { .what = "a retry captured after its row's day, written by the synchronisation",
            .window = W::EarlierDay,
            .atService = retried,
            .receipt = { { 24, QDate(2026, 12, 9) } },
            .others = numbered,
            .records = { { QDate(2026, 12, 9), 24, "126", "85.00" } },
            .asked = listed + QStringList { QStringLiteral("chargeBackTransaction:126"), QStringLiteral("cancelPaymentBill") },
            .givenBack = { QStringLiteral("126") },
            .billCancelled = true },
        { .what = "a bill integrated from its history: the refused attempt's row unrecorded, its retry's row the retry's",
            .window = W::EarlierDay,
            .atService = retried.mid(23),
            .receipt = { { 24, QDate(2026, 12, 9) }, { 24, QDate(2026, 12, 10) } },
            .others = {},
            .records = { { QDate(2026, 12, 10), 24, "126", "85.00" } },
            .asked = listed + QStringList { QStringLiteral("chargeBackTransaction:126"), QStringLiteral("cancelPaymentBill") },
            .givenBack = { QStringLiteral("126") },
            .billCancelled = true },
        { .what = "a retry captured after its row's day, older rows",
            .window = W::EarlierDay,
            .atService = retried,
            .receipt = { { 24, QDate(2026, 12, 9) } },
            .others = numbered,
            .asked = listed + QStringList { QStringLiteral("chargeBackTransaction:126"), QStringLiteral("cancelPaymentBill") },
            .givenBack = { QStringLiteral("126") },
            .billCancelled = true },
        { .what = "a renewed block reversed the day it was made: none of its months charged yet",
            .window = W::SameDay,
            .atService = toNovember,
            .receipt = block,
            .others = numbered,
            .records = { { today, 25 }, { today.addMonths(1), 26 }, { today.addMonths(2), 27 } },
            .asked = sameDayCancel,
            .billCancelled = true },
        { .what = "December after November was reversed here, rows all naming 1",
            .window = W::EarlierDay,
            .atService = novemberBack,
            .receipt = { { 1, QDate(2026, 12, 2) } },
            .others = namingOne.mid(0, 22),
            .asked = listed + QStringList { QStringLiteral("chargeBackTransaction:124"), QStringLiteral("cancelPaymentBill") },
            .givenBack = { QStringLiteral("123"), QStringLiteral("124") },
            .billCancelled = true,
            .givenBackBefore = "123" },
        { .what = "the year before purged, January's row naming 1: nobody to pick",
            .window = W::EarlierDay,
            .atService = toNovember,
            .receipt = { { 1, QDate(2026, 1, 2) } },
            .others = from2026,
            .asked = read,
            .told = qv::gateway::unknownChargesText(kBill, january2025To2026) },
        { .what = "the year before purged, January's row naming 1: January's own picked",
            .window = W::EarlierDay,
            .atService = toNovember,
            .receipt = { { 1, QDate(2026, 1, 2) } },
            .others = from2026,
            .asked = listed + QStringList { QStringLiteral("chargeBackTransaction:113"), QStringLiteral("cancelPaymentBill") },
            .givenBack = { QStringLiteral("113") },
            .billCancelled = true,
            .pick = "113",
            .candidates = january2025To2026 },
        { .what = "the year before purged, January's row naming 1: the pick cancelled",
            .window = W::EarlierDay,
            .atService = toNovember,
            .receipt = { { 1, QDate(2026, 1, 2) } },
            .others = from2026,
            .asked = read,
            .pick = "",
            .candidates = january2025To2026 },
        { .what = "today's sale, the service ending its charges not sent with the bill",
            .window = W::SameDay,
            .atService = sale,
            .receipt = saleRows,
            .others = {},
            .records = { { today, 1, "301", "28.33" }, { today.addMonths(1), 2 }, { today.addMonths(2), 3 } },
            .asked = sameDayCancel + QStringList { QStringLiteral("chargeBackTransaction:301") },
            .givenBack = { QStringLiteral("301"), QStringLiteral("302"), QStringLiteral("303") },
            .billCancelled = true,
            .cancelEndsNotSent = true },
        { .what = "the bill's read refused with no text",
            .window = W::SameDay,
            .atService = priceChange,
            .receipt = { { 25, today } },
            .others = numbered,
            .records = { { today, 25, "125", "89.90" } },
            .asked = read,
            .told = QStringLiteral("Recusado pelo GalaxPay: getPaymentBillInfo"),
            .refusedWithoutText = "getPaymentBillInfo" },
        { .what = "the bill's list refused with no text",
            .window = W::EarlierDay,
            .atService = centOff,
            .receipt = { { 24, QDate(2026, 12, 2) } },
            .others = numbered.mid(0, 22),
            .records = { { QDate(2026, 12, 2), 24, "124", "85.00" } },
            .asked = listed,
            .told = QStringLiteral("Recusado pelo GalaxPay: getTransactionsByPaymentBill"),
            .question = values("124", 24, "85,02", "85,00"),
            .refusedWithoutText = "getTransactionsByPaymentBill" },
    };
    Service service(fakeGateway());
    QList<gateway::PickRequest> asks;
    const char* picking = nullptr;
    const gateway::ChargePicker before = gateway::setChargePicker({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.clear();
        service.hold({ kBill, false, c.atService });
        service.setCancelEndsNotSent(c.cancelEndsNotSent);
        noReversalYet();
        db().exec(QStringLiteral("DELETE FROM GalaxPayDiario"));
        db().exec(QStringLiteral("DELETE FROM CobrancaGalax"));
        if (c.givenBackBefore) {
            net::galaxpay::Journal journal(db());
            const qint64 id = journal.sending(net::galaxpay::Operation::chargeBackTransaction, kBill, qv::test::kReversalMember,
                Money::fromDouble(85), QString::fromLatin1(c.givenBackBefore));
            journal.record(id, net::galaxpay::JournalState::Accepted);
            db::Transaction tx(db());
            journal.attach({ id }, 3);
            tx.commit();
        }
        noCardRows();
        otherRows(c.others);
        const int number = c.window == W::SameDay ? qv::test::kReversalReceipt : kEarlierNumber;
        if (c.window == W::SameDay)
            for (const Card& card : c.receipt)
                payment("A", card.value, kBill, "RECEBIMENTOS", card.instalment, card.capture);
        else
            earlierReceipt(c.receipt, c.receipt.size() > 1);
        for (const Record& r : c.records)
            db().exec(
                QStringLiteral("INSERT INTO CobrancaGalax (IdFormarecebe, IdGalax, ParcelaGalax, ValorGalax, Transacao, "
                               "NumeroSequencial) SELECT ID, IdGalax, %1, %2, '%3', 0 FROM Formarecebe "
                               "WHERE NumeroSequencial = %4 AND DataCapturaGalax = :D")
                    .arg(r.instalment)
                    .arg(*r.value ? QString::fromLatin1(r.value) : QStringLiteral("NULL"), QString::fromLatin1(r.transaction))
                    .arg(number),
                { { QStringLiteral(":D"), r.capture } });
        ASSERT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM CobrancaGalax")).toInt(), int(c.records.size()));
        asks.clear();
        picking = c.pick;
        if (c.pick)
            gateway::setChargePicker([&](const gateway::PickRequest& r) {
                asks << r;
                if (!*picking)
                    return gateway::PickAnswer { true, std::nullopt };
                return gateway::PickAnswer { true, gateway::Pick { QString::fromLatin1(picking), QStringLiteral("03") } };
            });
        else
            gateway::setChargePicker({});
        if (c.refusedWithoutText)
            fakeGateway().reply(
                QString::fromLatin1(c.refusedWithoutText), net::FakeGateway::Reply::typed(QStringLiteral("False")));
        const QStringList before = everything() + rows(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID"))
            + rows(QStringLiteral("SELECT * FROM CobrancaGalax ORDER BY ID"));
        fakeGateway().clearRequests();
        const int yes = c.question.isEmpty() ? 0 : 1;
        ReversalOutcome out;
        if (c.window == W::SameDay) {
            search(db(), r, d);
            messages().clear();
            for (int i = 0; i < yes; ++i)
                messages().answer(IDYES);
            out = confirm(db(), r, d, {}, [](const printing::FeeReceipt&) { return true; });
        } else {
            out = reverseEarlier(yes);
        }
        EXPECT_EQ(asked(), c.asked);
        EXPECT_EQ(service.givenBack(kBill), c.givenBack);
        EXPECT_EQ(service.bill(kBill)->cancelled, c.billCancelled);
        QStringList told, questions;
        for (const qv::MessageRequest& m : messages().shown())
            if (m.text == qv::gateway::kRiderUrar)
                (m.isQuestion() ? questions : told) << m.detail;
        EXPECT_EQ(questions, c.question.isEmpty() ? QStringList() : QStringList { c.question });
        const bool kept = c.told.isEmpty() && !(c.pick && !*c.pick);
        // A refusal naming the receipt's row names it by its id here.
        const QString expected = c.told.contains(QStringLiteral("linha %1"))
            ? c.told.arg(value(QStringLiteral("SELECT ID FROM Formarecebe WHERE NumeroSequencial = %1").arg(number)).toString())
            : c.told;
        EXPECT_EQ(told, c.told.isEmpty() ? QStringList() : QStringList { expected });
        EXPECT_EQ(out.kept(), kept) << messages().texts().join(u'|').toStdString();
        // The candidates shown, each as the service read it, nothing chosen for the person.
        QStringList shown;
        for (const gateway::PickRequest& r : asks) {
            EXPECT_EQ(r.billId, kBill);
            for (const gateway::Candidate& k : r.candidates)
                shown << k.transaction;
        }
        EXPECT_EQ(shown, c.candidates);
        if (kept) {
            EXPECT_EQ(count("Estorno"), 1);
            EXPECT_EQ(
                value(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE NumeroSequencial = %1").arg(number)).toInt(), 0);
            // A pick is kept with the reversal: who, when and which.
            const QString reversal = value(QStringLiteral("SELECT NumeroSequencial FROM Estorno")).toString();
            EXPECT_EQ(rows(QStringLiteral("SELECT Transacao, EscolhidoPor, NumeroSequencial FROM CobrancaGalax "
                                          "WHERE EscolhidoPor IS NOT NULL")),
                c.pick ? QStringList { QString::fromLatin1(c.pick) + QStringLiteral("|03|") + reversal } : QStringList());
        } else {
            EXPECT_EQ(everything() + rows(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID"))
                    + rows(QStringLiteral("SELECT * FROM CobrancaGalax ORDER BY ID")),
                before);
        }
    }
    gateway::setChargePicker(before);
}

// A person's pick is written with the reversal, and rehearsed with it: a
// fault at that write ends the reversal before any money call, keeping
// nothing; without it the reversal is kept with the pick.
TEST_F(TakeBackRule, APickIsWrittenWithTheReversalAndRehearsedBeforeAnyCall)
{
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    Service service(fakeGateway());
    service.hold({ kBill, false, monthly(QDate(2025, 1, 2), 23) });
    noReversalYet();
    db().exec(QStringLiteral("DELETE FROM Formarecebe"));
    for (const char* table : { "RECEB", "RecebAtividade" })
        db().exec(QStringLiteral("DELETE FROM %1 WHERE NumeroSequencial <> %2")
                      .arg(QLatin1String(table))
                      .arg(qv::test::kReversalReceipt));
    // The year before purged: January's row names 1, February's to November's their own.
    otherRows(cardsOf(monthly(QDate(2025, 1, 2), 23), true).mid(13, 10));
    earlierReceipt({ { 1, QDate(2026, 1, 2) } }, false);
    int picks = 0;
    const gateway::ChargePicker before = gateway::setChargePicker([&](const gateway::PickRequest&) {
        ++picks;
        return gateway::PickAnswer { true, gateway::Pick { QStringLiteral("113"), QStringLiteral("03") } };
    });
    const auto state = [&] {
        return everything() + rows(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID"))
            + rows(QStringLiteral("SELECT * FROM CobrancaGalax ORDER BY ID"));
    };
    const QStringList was = state();
    fakeGateway().clearRequests();
    {
        qv::test::RefusedWrites refused(db(), QStringLiteral("CobrancaGalax"), QStringLiteral("INSERT"));
        EXPECT_EQ(reverseEarlier().end, ReversalEnd::Failed);
    }
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(asked(), QStringList { QStringLiteral("getPaymentBillInfo") });
    EXPECT_TRUE(service.givenBack(kBill).isEmpty());
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().last().text, QStringLiteral("Gravando na tabela !"));
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("CobrancaGalax"));
    EXPECT_EQ(state(), was);

    fakeGateway().clearRequests();
    EXPECT_TRUE(reverseEarlier().kept()) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(service.givenBack(kBill), QStringList { QStringLiteral("113") });
    EXPECT_EQ(rows(QStringLiteral("SELECT Transacao, EscolhidoPor, NumeroSequencial, ParcelaGalax FROM CobrancaGalax "
                                  "WHERE EscolhidoPor IS NOT NULL AND EscolhidoEm IS NOT NULL")),
        QStringList { QStringLiteral("113|03|") + value(QStringLiteral("SELECT NumeroSequencial FROM Estorno")).toString()
            + QStringLiteral("|13") });
    gateway::setChargePicker(before);
}

// A person's pick is written down before the money call it leads to. The
// service gives the picked charge back and its answer is lost (the
// connection dropped with it, or the journal not written when it came, as
// when the database's server stops during the call); "Refazer o estorno" is
// told and nothing kept. The redo reads the pick back: nobody is asked
// again, nothing goes back twice and never a second charge for the row,
// though the person would now pick the other; a fault at a write of the
// redo keeps nothing. A pick whose call never left is asked again, showing
// what the earlier try picked and that nothing was sent.
TEST_F(TakeBackRule, ARedoReadsThePickBackAndNeverGivesBackASecondCharge)
{
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    // 24 months of 85,00 from 02/01/2025: November's 123 not posted here,
    // December's 124 charged at 85,02; older rows, all naming 1.
    QList<Tx> year = monthly(QDate(2025, 1, 2), 24);
    year.last().value = QStringLiteral("85.02");
    const QStringList listed { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill") };
    const QStringList candidates { QStringLiteral("123"), QStringLiteral("124") };
    enum class Loss { Dropped, JournalNotWritten, ListRefused };
    const struct {
        const char* what;
        Loss loss;
    } cases[] = {
        { .what = "the connection dropped with the answer", .loss = Loss::Dropped },
        { .what = "the journal not written when the answer came", .loss = Loss::JournalNotWritten },
        { .what = "the list refused before any call", .loss = Loss::ListRefused },
    };
    Service service(fakeGateway());
    QList<gateway::PickRequest> asks;
    QString picking;
    const gateway::ChargePicker before = gateway::setChargePicker([&](const gateway::PickRequest& r) {
        asks << r;
        return gateway::PickAnswer { true, gateway::Pick { picking, QStringLiteral("03") } };
    });
    const auto state = [&] {
        return everything() + rows(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID"))
            + rows(QStringLiteral("SELECT * FROM CobrancaGalax ORDER BY ID"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.clear();
        service.hold({ kBill, false, year });
        noReversalYet();
        db().exec(QStringLiteral("DELETE FROM GalaxPayDiario"));
        noCardRows();
        otherRows(cardsOf(year.mid(0, 22), false));
        earlierReceipt({ { 1, QDate(2026, 12, 2) } }, false);
        const QStringList was = state();

        // The first try: 123 picked.
        asks.clear();
        picking = QStringLiteral("123");
        fakeGateway().clearRequests();
        {
            std::optional<qv::test::RefusedWrites> refused;
            if (c.loss == Loss::JournalNotWritten)
                refused.emplace(db(), QStringLiteral("GalaxPayDiario"), QStringLiteral("UPDATE"),
                    QStringLiteral("NEW.Operacao = 'chargeBackTransaction'"));
            else if (c.loss == Loss::Dropped)
                service.fault(QStringLiteral("chargeBackTransaction"), Service::Fault::CloseWithoutAnswer);
            else
                service.fault(QStringLiteral("getTransactionsByPaymentBill"), Service::Fault::Refuse);
            EXPECT_FALSE(reverseEarlier().kept());
        }
        ASSERT_EQ(asks.size(), 1);
        QStringList shown;
        for (const gateway::Candidate& k : asks[0].candidates)
            shown << k.transaction;
        EXPECT_EQ(shown, candidates);
        EXPECT_EQ(asks[0].right, QStringLiteral("R_ESTORNO")) << "the back office's own right";
        EXPECT_TRUE(asks[0].earlier.isEmpty());
        const bool wentBack = c.loss != Loss::ListRefused;
        EXPECT_EQ(asked(), wentBack ? listed + QStringList { QStringLiteral("chargeBackTransaction:123") } : listed);
        EXPECT_EQ(service.givenBack(kBill), wentBack ? QStringList { QStringLiteral("123") } : QStringList());
        ASSERT_FALSE(messages().shown().isEmpty());
        // What the service did, or may have done, told with the bill.
        if (wentBack) {
            EXPECT_TRUE(messages().shown().last().detail.contains(kBill)) << messages().shown().last().detail.toStdString();
        }
        EXPECT_EQ(state(), was);

        // The redo: the person would pick the other one now.
        asks.clear();
        picking = QStringLiteral("124");
        fakeGateway().clearRequests();
        if (wentBack) {
            for (const char* table : { "CobrancaGalax", "Estorno", "Formarecebe" }) {
                SCOPED_TRACE(table);
                const char* event = QLatin1String(table) == QLatin1String("Formarecebe") ? "DELETE" : "INSERT";
                {
                    qv::test::RefusedWrites refused(db(), QString::fromLatin1(table), QString::fromLatin1(event));
                    EXPECT_EQ(reverseEarlier().end, ReversalEnd::Failed);
                }
                EXPECT_EQ(state(), was);
            }
        }
        const ReversalOutcome redo = reverseEarlier(wentBack ? 0 : 1);
        EXPECT_TRUE(redo.kept()) << messages().texts().join(u'|').toStdString();
        const QString own = wentBack ? QStringLiteral("123") : QStringLiteral("124");
        EXPECT_EQ(service.givenBack(kBill), QStringList { own });
        EXPECT_TRUE(service.bill(kBill)->cancelled);
        if (wentBack) {
            EXPECT_TRUE(asks.isEmpty()) << "asked again for a row whose charge went back";
            EXPECT_FALSE(asked().contains(QStringLiteral("chargeBackTransaction:124")));
        } else {
            ASSERT_EQ(asks.size(), 1);
            ASSERT_EQ(asks[0].earlier.size(), 1);
            EXPECT_TRUE(asks[0].earlier[0].startsWith(QStringLiteral("Escolhida antes: transação 123, por 03 em ")));
            EXPECT_TRUE(asks[0].earlier[0].endsWith(QStringLiteral("; GalaxPay: não enviada.")));
            EXPECT_TRUE(asked().contains(QStringLiteral("chargeBackTransaction:124")));
        }
        EXPECT_EQ(count("Estorno"), 1);
        const QString reversal = value(QStringLiteral("SELECT NumeroSequencial FROM Estorno")).toString();
        EXPECT_EQ(rows(QStringLiteral("SELECT Transacao, EscolhidoPor, NumeroSequencial FROM CobrancaGalax "
                                      "WHERE EscolhidoPor IS NOT NULL")),
            QStringList { own + QStringLiteral("|03|") + reversal });
        // The charges back tied to the reversal: its own alone.
        EXPECT_EQ(rows(QStringLiteral("SELECT Transacao FROM GalaxPayDiario WHERE Operacao = 'chargeBackTransaction' "
                                      "AND Estado = 'VINCULADA'")),
            QStringList { own });
        EXPECT_TRUE(net::galaxpay::Journal(db()).picksOf(kBill).isEmpty()) << "the pick tied to the reversal";
        EXPECT_TRUE(net::galaxpay::Journal(db()).openOfMember(qv::test::kReversalMember).isEmpty());
    }
    gateway::setChargePicker(before);
}

// Two receipts of one bill reversed in the back office: December's charge
// given back and its answer lost, then October's reversed and kept, then
// December's redone. October's kept reversal takes only what its own
// take-back asked; December's try stays December's, still told at a login,
// and its redo finds its charge given back by it and keeps with no second
// call: one charge back for each receipt, each tied to its own reversal.
TEST_F(TakeBackRule, AnotherReceiptsOpenTryStaysItsOwnAndItsRedoKeepsWithNoSecondCall)
{
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    // 24 months of 85,00 from 02/01/2025: October's 122, November's 123 at
    // the service and not posted here, December's 124.
    const QList<Tx> year = monthly(QDate(2025, 1, 2), 24);
    const QDate october(2026, 10, 2), december(2026, 12, 2);
    constexpr int kOctober = 5, kDecember = kEarlierNumber;
    const QStringList listed { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill") };
    const QString redo
        = QStringLiteral("Estornado no GalaxPay sem o estorno do recebimento: fatura %1. Refazer o estorno.").arg(kBill);
    const struct {
        const char* what;
        bool numbered; // the rows name their own instalments; else all name the first, and a person picks
        bool loginFirst; // a login settles the journal before October's reversal
        int redoneAt; // the workstation December's redo is made at
    } cases[] = {
        { .what = "rows numbered, a login before October's", .numbered = true, .loginFirst = true, .redoneAt = 1 },
        { .what = "rows numbered, no login between", .numbered = true, .loginFirst = false, .redoneAt = 1 },
        { .what = "rows all naming the first, picked, a login before October's",
            .numbered = false,
            .loginFirst = true,
            .redoneAt = 1 },
        { .what = "rows all naming the first, picked, redone at another workstation",
            .numbered = false,
            .loginFirst = false,
            .redoneAt = 2 },
    };
    Service service(fakeGateway());
    QList<QDate> asked;
    // A person picks December's row's own month.
    const gateway::ChargePicker before = gateway::setChargePicker([&](const gateway::PickRequest& r) {
        asked << r.row.capture;
        const QString own = r.row.capture.month() == 10 ? QStringLiteral("122") : QStringLiteral("124");
        return gateway::PickAnswer { true, gateway::Pick { own, QStringLiteral("03") } };
    });
    const auto toldAtLogin = [&] {
        messages().clear();
        test::settleJournalAtLogin(db());
        QStringList told;
        for (const qv::MessageRequest& m : messages().shown())
            told << m.detail;
        return told;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        globals().NUMERO_PDR = 1;
        service.clear();
        service.hold({ kBill, false, year });
        noReversalYet();
        noCardRows();
        otherRows(cardsOf(year.mid(0, 21), c.numbered));
        earlierReceipt({ { c.numbered ? 22 : 1, october } }, false, kOctober, QDate(2026, 10, 1));
        earlierReceipt({ { c.numbered ? 24 : 1, december } }, false, kDecember, QDate(2026, 12, 1));

        // December's: 124 given back, the answer lost with the connection.
        asked.clear();
        service.fault(QStringLiteral("chargeBackTransaction"), Service::Fault::CloseWithoutAnswer);
        EXPECT_FALSE(reverseEarlier(0, kDecember).kept());
        EXPECT_EQ(service.givenBack(kBill), QStringList { QStringLiteral("124") });
        EXPECT_EQ(asked, c.numbered ? QList<QDate>() : QList<QDate> { december });
        if (c.loginFirst) {
            EXPECT_EQ(toldAtLogin(), QStringList { redo });
        }

        // October's, kept: only 122 goes back, and only its own calls are its.
        // Its receipt's last card row gone, the bill is cancelled with it.
        asked.clear();
        fakeGateway().clearRequests();
        EXPECT_TRUE(reverseEarlier(0, kOctober).kept()) << messages().texts().join(u'|').toStdString();
        EXPECT_EQ(this->asked(),
            (listed + QStringList { QStringLiteral("chargeBackTransaction:122"), QStringLiteral("cancelPaymentBill") }));
        EXPECT_EQ(service.givenBack(kBill), (QStringList { QStringLiteral("122"), QStringLiteral("124") }));
        EXPECT_TRUE(asked.isEmpty()) << "October's row told by the charges left to it";
        // December's try is still open, told at a login as before.
        EXPECT_EQ(toldAtLogin(), QStringList { redo });

        // December's redo, maybe at another desk: its own charge found given
        // back by its own try, nobody asked again, nothing sent. A fault at
        // each of its writes keeps nothing, the tie of its journal rows among
        // them, and leaves its try open.
        globals().NUMERO_PDR = c.redoneAt;
        cashregister::ensureSequencialTable(db(), c.redoneAt);
        const auto state = [&] {
            return everything() + rows(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID"))
                + rows(QStringLiteral("SELECT * FROM CobrancaGalax ORDER BY ID"));
        };
        const QStringList was = state();
        struct Fault {
            const char* table;
            const char* event;
            const char* when = nullptr;
        };
        QList<Fault> faults { { .table = "Estorno", .event = "INSERT" }, { .table = "Formarecebe", .event = "DELETE" },
            { .table = "GalaxPayDiario", .event = "UPDATE", .when = "NEW.Estado = 'VINCULADA' AND NEW.Operacao <> 'reserva'" },
            { .table = "GalaxPayDiario", .event = "UPDATE", .when = "NEW.Estado = 'VINCULADA' AND NEW.Operacao = 'reserva'" } };
        if (!c.numbered)
            faults << Fault { .table = "CobrancaGalax", .event = "INSERT" };
        for (const Fault& f : faults) {
            SCOPED_TRACE(std::string(f.table) + " " + f.event + " " + (f.when ? f.when : ""));
            {
                qv::test::RefusedWrites refused(db(), QString::fromLatin1(f.table), QString::fromLatin1(f.event),
                    f.when ? QString::fromLatin1(f.when) : QString());
                EXPECT_EQ(reverseEarlier(0, kDecember).end, ReversalEnd::Failed);
            }
            EXPECT_EQ(state(), was);
            EXPECT_EQ(rows(QStringLiteral("SELECT Estado FROM GalaxPayDiario WHERE Operacao = 'chargeBackTransaction' "
                                          "AND Transacao = '124'")),
                QStringList { QStringLiteral("ACEITA") });
        }
        asked.clear();
        fakeGateway().clearRequests();
        EXPECT_TRUE(reverseEarlier(0, kDecember).kept()) << messages().texts().join(u'|').toStdString();
        EXPECT_EQ(this->asked(), listed + QStringList { QStringLiteral("cancelPaymentBill") });
        EXPECT_TRUE(asked.isEmpty()) << "asked again for a row whose charge went back";
        EXPECT_EQ(service.givenBack(kBill), (QStringList { QStringLiteral("122"), QStringLiteral("124") }))
            << "one charge back for each receipt";

        // Each receipt's reversal holds its own charge back, and its own pick.
        const auto reversalOf = [&](int receipt) {
            return value(QStringLiteral("SELECT NumeroSequencial FROM Estorno WHERE SequencialEstornado = %1").arg(receipt))
                .toString();
        };
        EXPECT_EQ(count("Estorno"), 2);
        EXPECT_EQ(rows(QStringLiteral("SELECT Transacao, NumeroSequencial FROM GalaxPayDiario WHERE Operacao = "
                                      "'chargeBackTransaction' AND Estado = 'VINCULADA' ORDER BY Transacao")),
            (QStringList { QStringLiteral("122|") + reversalOf(kOctober), QStringLiteral("124|") + reversalOf(kDecember) }));
        const QStringList picks = c.numbered ? QStringList() : QStringList { QStringLiteral("124|03|") + reversalOf(kDecember) };
        EXPECT_EQ(rows(QStringLiteral("SELECT Transacao, EscolhidoPor, NumeroSequencial FROM CobrancaGalax "
                                      "WHERE EscolhidoPor IS NOT NULL ORDER BY Transacao")),
            picks);
        EXPECT_TRUE(net::galaxpay::Journal(db()).openOfMember(qv::test::kReversalMember).isEmpty());
        EXPECT_TRUE(net::galaxpay::Journal(db()).picksOf(kBill).isEmpty());
        globals().NUMERO_PDR = 1;
        EXPECT_TRUE(toldAtLogin().isEmpty());
    }
    gateway::setChargePicker(before);
}

} // namespace

} // namespace takeback_dbtest
