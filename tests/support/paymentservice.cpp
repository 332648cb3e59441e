/*
 * Plays the payment service for tests: the gateway passes each request to answer(), which lets
 * answerAtOnce() count it, change the held bills and build the reply, and may then hold or delay
 * that reply. A test sets up bills, faults and other behaviour first, runs the program against the
 * gateway and then reads copies of what is held. Both sides share the state under mutex_, which is
 * not recursive, so code holding it must not call a method that locks it again.
 */
#include "support/paymentservice.h"

#include <cctype>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qv::test {

using Reply = net::FakeGateway::Reply;

// These words also end up in test names through caseName(), so two faults with the same words
// would give two cases of one operation the same name.
const char* PaymentService::name(Fault f)
{
    switch (f) {
    case Fault::Refuse:
        return "refused";
    case Fault::Http500:
        return "HTTP 500";
    case Fault::AnswerThenClose:
        return "answered, then closed";
    case Fault::CloseWithoutAnswer:
        return "closed without an answer";
    case Fault::Late:
        return "answered late";
    case Fault::Never:
        return "never answered";
    case Fault::Http500AfterActing:
        return "HTTP 500 after acting";
    }
    return "";
}

// The cancelled flag is not looked at: cancelling a bill leaves its captured transactions as they
// are, so a cancelled bill can still hold money.
bool PaymentService::Bill::moneyTaken() const
{
    for (const Transaction& t : transactions)
        if (t.status == QLatin1String("captured"))
            return true;
    return false;
}

// Each payday is counted from the first one, not from the one before: a first payday of 31 January
// gives the end of February and then 31 March, without slipping to the 28th for good.
PaymentService::Bill PaymentService::Bill::monthly(const QString& id, const QDate& firstPayday, int n, const QString& value)
{
    Bill b { id, false, {} };
    for (int i = 1; i <= n; ++i)
        b.transactions << Transaction { QString::number(100 + i), i, QStringLiteral("captured"), firstPayday.addMonths(i - 1),
            value };
    return b;
}

// The handler keeps a pointer to this object, and the gateway is held by reference, so the gateway
// must outlive it.
PaymentService::PaymentService(net::FakeGateway& gateway)
    : gateway_(gateway)
{
    gateway_.setHandler([this](const net::FakeGateway::Request& r) { return answer(r); });
}

// A call waiting in answer() is woken first; then the handler is taken off, since it points to
// this object.
PaymentService::~PaymentService()
{
    letAnswerGo();
    gateway_.setHandler({});
}

// One fault waits per operation: a second one set before the call replaces the first. Only Late
// and CloseWithoutAnswer use lateMs.
void PaymentService::fault(const QString& operation, Fault f, int lateMs)
{
    std::lock_guard lock(mutex_);
    faults_[operation] = { f, lateMs };
}

void PaymentService::setSilent(bool silent)
{
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

void PaymentService::setDelay(int ms)
{
    std::lock_guard lock(mutex_);
    delayMs_ = ms;
}

void PaymentService::setListed(int n)
{
    std::lock_guard lock(mutex_);
    listed_ = n;
}

void PaymentService::setCancelEndsNotSent(bool ends)
{
    std::lock_guard lock(mutex_);
    cancelEndsNotSent_ = ends;
}

void PaymentService::showAs(const QString& operation, const QString& transaction, const QString& status)
{
    std::lock_guard lock(mutex_);
    shownAs_[operation].insert(transaction, status);
}

void PaymentService::hold(const Bill& bill)
{
    std::lock_guard lock(mutex_);
    bills_ << bill;
}

// The silent flag, the delay, a hold asked for and the transaction numbering are not reset here; a
// test that goes on with the same object sets the first two back itself.
void PaymentService::clear()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
    bills_.clear();
    sent_.clear();
    listed_ = -1;
    cancelEndsNotSent_ = false;
    shownAs_.clear();
}

QList<PaymentService::Bill> PaymentService::bills() const
{
    std::lock_guard lock(mutex_);
    return bills_;
}

std::optional<PaymentService::Bill> PaymentService::bill(const QString& id) const
{
    std::lock_guard lock(mutex_);
    for (const Bill& b : bills_)
        if (b.id == id)
            return b;
    return std::nullopt;
}

// Works on the copy from bills() and takes no lock of its own, because bills() locks mutex_
// itself.
QStringList PaymentService::liveBills() const
{
    QStringList out;
    for (const Bill& b : bills())
        if (!b.cancelled)
            out << b.id;
    return out;
}

QStringList PaymentService::givenBack(const QString& billId) const
{
    QStringList out;
    if (const std::optional<Bill> b = bill(billId))
        for (const Transaction& t : b->transactions)
            if (t.status == QLatin1String("chargeback") || t.status == QLatin1String("cancel")
                || t.status == QLatin1String("cancelByContract"))
                out << t.internalId;
    // Sorted as text, which matches the order of the numbers while the ids are equally long;
    // "1000" would come before "101".
    out.sort();
    return out;
}

int PaymentService::sent(const QString& operation) const
{
    std::lock_guard lock(mutex_);
    return sent_.value(operation);
}

namespace {

QByteArray json(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The bill's transactions as the answers list them, the first `listed` only
// when not -1, each with the status shown for it when one is.
QJsonArray transactionRows(const PaymentService::Bill& b, int listed = -1, const QHash<QString, QString>& shownAs = {})
{
    QJsonArray rows;
    for (PaymentService::Transaction t : b.transactions) {
        // The limit counts rows written, not transactions passed: with a limit of 2 and the first
        // of three hidden by "-", the second and third are listed.
        if (listed >= 0 && rows.size() >= listed)
            break;
        // Changes the loop's own copy, so the bill keeps its real status and bills() still reports
        // it.
        t.status = shownAs.value(t.internalId, t.status);
        if (t.status == QLatin1String("-"))
            continue;
        QJsonObject row { { QStringLiteral("internalId"), t.internalId },
            { QStringLiteral("installmentNumber"), QString::number(t.instalment) }, { QStringLiteral("status"), t.status },
            { QStringLiteral("statusDescription"),
                t.status == QLatin1String("captured") ? QStringLiteral("Capturada na Operadora") : t.status } };
        // The written text wins over the date; with neither, the key is left out altogether rather
        // than sent empty.
        if (!t.paydayText.isEmpty())
            row.insert(QStringLiteral("payday"), t.paydayText);
        else if (t.payday.isValid())
            row.insert(QStringLiteral("payday"), t.payday.toString(QStringLiteral("yyyy-MM-dd")));
        if (!t.value.isEmpty())
            row.insert(QStringLiteral("value"), t.value);
        rows.append(row);
    }
    return rows;
}

// Passes -1 for the limit, so setListed() shortens only the other listing and the two answers can
// differ in length.
QJsonObject billInfoOf(const PaymentService::Bill& b, const QHash<QString, QString>& shownAs = {})
{
    return { { QStringLiteral("type"), QStringLiteral("True") },
        { QStringLiteral("paymentBill"),
            QJsonObject {
                { QStringLiteral("statusDescription"), b.cancelled ? QStringLiteral("Cancelada") : QStringLiteral("Ativa") },
                { QStringLiteral("transactions"), transactionRows(b, -1, shownAs) } } } };
}

} // namespace

Reply billInfo(const QList<PaymentService::Transaction>& transactions)
{
    return Reply::json(json(billInfoOf({ QString(), false, transactions })));
}

// One operation at a time: asking again before the call comes replaces the name.
void PaymentService::holdAnswer(const QString& operation)
{
    std::lock_guard lock(mutex_);
    holding_ = operation;
}

// Frees only an answer already being held. If the call has not come yet, holding_ stays set and
// its answer will still be held. The lock ends before the notify, so the woken thread need not
// wait for it.
void PaymentService::letAnswerGo()
{
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    let_.notify_all();
}

// The work is finished, and its lock released, before the lock is taken again here; a test can
// therefore see the bill changed while the answer is still held.
std::optional<Reply> PaymentService::answer(const net::FakeGateway::Request& r)
{
    std::optional<Reply> out = answerAtOnce(r);
    std::unique_lock lock(mutex_);
    if (!holding_.isEmpty() && r.operation == holding_) {
        holding_.clear();
        held_ = true;
        // The wait gives up mutex_ meanwhile, so other calls and the test's own reads go on. The
        // condition keeps a stray wake-up from freeing the answer.
        let_.wait(lock, [this] { return !held_; });
    }
    if (out && delayMs_ > 0)
        out->delayMs += delayMs_;
    return out;
}

std::optional<Reply> PaymentService::answerAtOnce(const net::FakeGateway::Request& r)
{
    std::lock_guard lock(mutex_);
    ++sent_[r.operation];
    // Comes after the count and before the fault is taken: a silent call shows in sent(), but
    // leaves its fault for a later call.
    if (silent_)
        return Reply::hang();
    const QJsonObject request = r.json()[QStringLiteral("Request")].toObject();
    std::optional<QPair<Fault, int>> fault;
    // Taking the fault out of the table is what makes it strike once; a retry of the same
    // operation meets none.
    if (faults_.contains(r.operation))
        fault = faults_.take(r.operation);
    const bool acts = !fault || (fault->first != Fault::Refuse && fault->first != Fault::Http500);
    // Both operations on a single transaction give their reason under "massage", the others under
    // "message". Changing the spelling would change the answer the program has to read.
    const QString refusalField
        = r.operation == QLatin1String("chargeBackTransaction") || r.operation == QLatin1String("cancelTransaction")
        ? QStringLiteral("massage")
        : QStringLiteral("message");
    const auto refused = [&](const QString& why) {
        return Reply::json(json({ { QStringLiteral("type"), QStringLiteral("False") }, { refusalField, why } }));
    };
    // Points into bills_, so the result is good only under this lock and until a bill is added.
    const auto find = [&](const QString& id) -> Bill* {
        for (Bill& b : bills_)
            if (b.id == id)
                return &b;
        return nullptr;
    };
    Reply out;
    if (fault && fault->first == Fault::Refuse) {
        out = refused(QStringLiteral("Recusado pelo serviço"));
    } else if (fault && fault->first == Fault::Http500) {
        out = Reply::html(500, "<html>Internal Server Error</html>");
    } else if (r.operation == QLatin1String("createPaymentBill")) {
        const QString id = request[QStringLiteral("integrationId")].toString();
        // A bill sent again after its answer was lost is refused here: with CloseWithoutAnswer the
        // first call stores it, and the second hears that it exists already.
        if (find(id)) {
            out = refused(QStringLiteral("Fatura já cadastrada"));
        } else {
            // Its first charge as the request sets it; a value sent with the decimal comma kept with the point.
            const QDate payday = QDate::fromString(request[QStringLiteral("payday")].toString(), QStringLiteral("yyyy-MM-dd"));
            const QString value = request[QStringLiteral("value")].toString().replace(u',', u'.');
            // The first charge counts as captured at once, even with a payday still to come. A
            // payday that cannot be read becomes an invalid date, which the answers leave out.
            bills_ << Bill { id, false,
                { { QString::number(nextTransaction_++), 1, QStringLiteral("captured"), payday, value } } };
            out = Reply::typed(QStringLiteral("True"), QStringLiteral("Contrato/Venda cadastrado com sucesso."));
        }
    } else if (r.operation == QLatin1String("getPaymentBillInfo")) {
        const Bill* b = find(request[QStringLiteral("integrationId")].toString());
        out = b ? Reply::json(json(billInfoOf(*b, shownAs_.value(r.operation)))) : refused(QStringLiteral("Fatura inexistente"));
    } else if (r.operation == QLatin1String("getTransactionsByPaymentBill")) {
        const Bill* b = find(request[QStringLiteral("integrationId")].toString());
        out = b ? Reply::json(json({ { QStringLiteral("type"), QStringLiteral("True") },
                  { QStringLiteral("transactions"), transactionRows(*b, listed_, shownAs_.value(r.operation)) } }))
                : refused(QStringLiteral("Fatura inexistente"));
    } else if (r.operation == QLatin1String("chargeBackTransaction") || r.operation == QLatin1String("cancelTransaction")) {
        const bool chargeBack = r.operation == QLatin1String("chargeBackTransaction");
        const QString id = request[QStringLiteral("transactionInternalId")].toString();
        Transaction* found = nullptr;
        // The request names only the transaction, so every bill is searched.
        for (Bill& b : bills_)
            for (Transaction& t : b.transactions)
                if (t.internalId == id)
                    found = &t;
        // A charge-back needs "captured" and a cancellation "notSend". Both change the status, so
        // repeating a call that already worked is refused.
        if (found && found->status == (chargeBack ? QLatin1String("captured") : QLatin1String("notSend"))) {
            found->status = chargeBack ? QStringLiteral("chargeback") : QStringLiteral("cancel");
            out = Reply::typed(QStringLiteral("True"));
        } else {
            out = refused(QStringLiteral("Transação não pode ser estornada"));
        }
    } else if (r.operation == QLatin1String("cancelPaymentBill")) {
        Bill* b = find(request[QStringLiteral("paymentBillIntegrationId")].toString());
        if (b && !b->cancelled) {
            // Captured transactions stay captured: ending the contract gives no money back, which
            // takes a charge-back of each one.
            b->cancelled = true;
            if (cancelEndsNotSent_)
                for (Transaction& t : b->transactions)
                    if (t.status == QLatin1String("notSend"))
                        t.status = QStringLiteral("cancelByContract");
            out = Reply::typed(QStringLiteral("True"));
        } else {
            out = refused(QStringLiteral("Contrato/Venda não pode ser cancelado."));
        }
    } else {
        return std::nullopt;
    }
    // Refuse and Http500 leave here with the reply built above. For the faults below, the
    // operation has already been carried out and only its reply changes.
    if (!fault || !acts)
        return out;
    switch (fault->first) {
    case Fault::CloseWithoutAnswer:
        return Reply::drop().after(fault->second);
    case Fault::Late:
        return out.after(fault->second);
    case Fault::Never:
        return Reply::hang();
    case Fault::Http500AfterActing:
        return Reply::json(
            json({ { QStringLiteral("type"), QStringLiteral("False") }, { refusalField, QStringLiteral("Erro interno") } }), 500);
    // AnswerThenClose comes here and gets the operation's ordinary reply.
    default:
        return out;
    }
}

void PrintTo(const CallFault& c, std::ostream* os)
{
    *os << c.operation << ' ' << PaymentService::name(c.fault);
}

// Anything but a letter or digit becomes an underscore, so Http500 on cancelPaymentBill gives
// "cancelPaymentBill_HTTP_500". The cast matters because isalnum is undefined for negative char
// values.
std::string caseName(const CallFault& c)
{
    std::string name = std::string(c.operation) + "_" + PaymentService::name(c.fault);
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// Six cases per operation, grouped by operation, so two operations give twelve; Http500AfterActing
// is not among them. The name pointers are kept as given, so they must outlive the cases, as
// string literals do.
std::vector<CallFault> eachFaultOn(std::initializer_list<const char*> operations)
{
    std::vector<CallFault> out;
    for (const char* op : operations)
        for (PaymentService::Fault f :
            { PaymentService::Fault::Refuse, PaymentService::Fault::Http500, PaymentService::Fault::AnswerThenClose,
                PaymentService::Fault::CloseWithoutAnswer, PaymentService::Fault::Late, PaymentService::Fault::Never })
            out.push_back({ op, f });
    return out;
}

} // namespace qv::test
