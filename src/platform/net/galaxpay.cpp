/*
 * Talks to the GalaxPay web service in JSON and turns its answers into outcomes the desk can act
 * on. A call is built by body(), sent by Client::send() on a waiting thread, parsed into an Answer
 * and judged by passes() as accepted or refused; whatever leaves the result unclear counts as a
 * transport failure. One table gives each operation its name, test, wait text and journal mark.
 * Giving money back takes two stages: planWalk() lists and checks the transactions, then walk()
 * makes the calls. The helpers at the end convert the service's dates, amounts and phone numbers.
 */
#include "platform/net/galaxpay.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/outside.h"
#include "platform/net/http.h"
#include "platform/progress/progress.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <array>
#include <iterator>

namespace qv::net::galaxpay {
namespace {

struct OperationInfo {
    const char* name = nullptr; // at the service and in the payment journal
    Test test = Test::True;
    const char* waiting = nullptr; // what the wait box says the desk waits for
    bool journalled = false; // takes or gives back money
};

// The client's table: each operation's row. Every operation has its case, the
// last one too: one left out fails every build. A value no operation has (a
// cast from a stray number) has no name.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
constexpr OperationInfo rowOf(Operation op)
{
    switch (op) {
    case Operation::getCustomerInfo:
        return { "getCustomerInfo", Test::TrimmedTrue, "Consultando o cliente no GalaxPay", false };
    case Operation::createCustomer:
        return { "createCustomer", Test::TrimmedTrue, "Incluindo o cliente no GalaxPay", false };
    case Operation::updateCustomer:
        return { "updateCustomer", Test::TrimmedTrue, "Alterando o cliente no GalaxPay", false };
    case Operation::getOperatorList:
        return { "getOperatorList", Test::NotFalse, "Lendo as operadoras do GalaxPay", false };
    case Operation::getCardBrandsByOperator:
        return { "getCardBrandsByOperator", Test::NotFalse, "Lendo as bandeiras do GalaxPay", false };
    case Operation::createPaymentBill:
        return { "createPaymentBill", Test::True, "Criando a fatura no GalaxPay", true };
    case Operation::getPaymentBillInfo:
        return { "getPaymentBillInfo", Test::True, "Consultando a fatura no GalaxPay", false };
    case Operation::getPaymentBillsByCustomer:
        return { "getPaymentBillsByCustomer", Test::True, "Lendo as faturas do aluno no GalaxPay", false };
    case Operation::getTransactionsByPaymentBill:
        return { "getTransactionsByPaymentBill", Test::True, "Lendo as transações da fatura no GalaxPay", false };
    case Operation::chargeBackTransaction:
        return { "chargeBackTransaction", Test::NotFalse, "Estornando a transação no GalaxPay", true };
    case Operation::cancelTransaction:
        return { "cancelTransaction", Test::NotFalse, "Cancelando a transação no GalaxPay", true };
    case Operation::cancelPaymentBill:
        return { "cancelPaymentBill", Test::NotFalse, "Cancelando a fatura no GalaxPay", true };
    case Operation::getTransactions:
        return { "getTransactions", Test::True, "Lendo as transações do período no GalaxPay", false };
    case Operation::getAllStatusTransaction:
        return { "getAllStatusTransaction", Test::True, "Testando a conexão com o GalaxPay", false };
    }
    // The null name returned here is what ends the count below.
    return {};
}
#pragma GCC diagnostic pop

// The rows in the enum's order, up to the first value that has none.
constexpr std::size_t kOperationCount = [] {
    // The count needs the enum to run from 0 without gaps: a gap would end it early and leave the
    // later operations out of the table.
    std::size_t n = 0;
    while (rowOf(Operation(n)).name)
        ++n;
    return n;
}();
constexpr auto kOperations = [] {
    std::array<OperationInfo, kOperationCount> rows {};
    for (std::size_t i = 0; i < kOperationCount; ++i)
        rows[i] = rowOf(Operation(i));
    return rows;
}();

// None for a value the table does not hold.
const OperationInfo* infoOf(Operation op)
{
    // A negative value becomes a huge unsigned one, so the single upper bound catches it too.
    const auto i = std::size_t(op);
    return i < kOperations.size() ? &kOperations[i] : nullptr;
}

// A JSON string as the service reads it: UTF-8, quotes, backslashes and
// control characters escaped.
QByteArray jsonString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    out += u'"';
    // The text is converted once it is whole, because the loop adds the two halves of a surrogate
    // pair separately and they form one UTF-8 character only together.
    return out.toUtf8();
}

QString leafText(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        // Spelled like the service's text "True" and "False", so passes() treats a JSON boolean
        // and such a string alike.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers are written without a fraction: 5.0 gives "5", while 12.5 stays "12.5".
        // The format below avoids an exponent, which amountOf() and toInt() are not meant to meet.
        if (d == double(qint64(d)) && qAbs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default:
        // Null and missing members both read as empty text.
        return QString();
    }
}

Row rowOf(const QJsonObject& o)
{
    // A nested object or array is kept as its compact JSON text; Answer::rows() is the way to
    // reach inside it.
    QHash<QString, QString> values;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        values.insert(it.key(), leafText(it.value()));
    return Row(std::move(values));
}

QByteArray header(const char* name)
{
    return QByteArray(name);
}

} // namespace

QString operationName(Operation op)
{
    const OperationInfo* info = infoOf(op);
    return info ? QString::fromLatin1(info->name) : QString();
}

std::optional<Operation> operationNamed(const QString& name)
{
    // The comparison is exact, case included, and an index in the table is the enum's value.
    for (std::size_t i = 0; i < kOperations.size(); ++i)
        if (name == QLatin1String(kOperations[i].name))
            return Operation(i);
    return std::nullopt;
}

bool isJournalled(Operation op)
{
    const OperationInfo* info = infoOf(op);
    return info && info->journalled;
}

int defaultTimeoutMs(Operation op)
{
    // These limits apply when the caller of send() gives no positive one.
    switch (op) {
    case Operation::createPaymentBill:
        return kPostingTimeoutMs;
    case Operation::getPaymentBillsByCustomer:
        return kBillsByCustomerTimeoutMs;
    default:
        return kDefaultTimeoutMs;
    }
}

// ---------------------------------------------------------------- Fields

Fields& Fields::add(const QString& key, const QString& value)
{
    // Entries are appended and a repeated key does not replace the first: find() answers the
    // first, while toJson() writes both. The order of adding is the order in the JSON.
    entries_.append({ key, value, nullptr });
    return *this;
}

Fields& Fields::add(const QString& key, const Fields& object)
{
    // The object is copied as it is now; adding to the original later does not change this entry.
    entries_.append({ key, QString(), std::make_shared<const Fields>(object) });
    return *this;
}

const Fields::Entry* Fields::find(const QString& key) const
{
    // The pointer leads into entries_, so it holds only until the next add().
    for (const Entry& e : entries_)
        if (e.key == key)
            return &e;
    return nullptr;
}

QStringList Fields::keys() const
{
    QStringList out;
    for (const Entry& e : entries_)
        out << e.key;
    return out;
}

QString Fields::text(const QString& key) const
{
    const Entry* e = find(key);
    // Empty for an unknown key and also for a key that holds an object; object() tells the latter
    // apart.
    return e && !e->object ? e->text : QString();
}

std::optional<Fields> Fields::object(const QString& key) const
{
    const Entry* e = find(key);
    if (!e || !e->object)
        return std::nullopt;
    return *e->object;
}

QByteArray Fields::toJson() const
{
    QByteArray out = "{";
    bool first = true;
    for (const Entry& e : entries_) {
        if (!first)
            out += ',';
        first = false;
        // Values go out as JSON strings, numbers too: an instalment added as "3" is sent in
        // quotes.
        out += jsonString(e.key) + ':' + (e.object ? e.object->toJson() : jsonString(e.text));
    }
    return out + '}';
}

Fields body(const Account& account, const std::optional<Fields>& request)
{
    Fields auth;
    auth.add(QStringLiteral("galaxId"), account.galaxId.trimmed()).add(QStringLiteral("galaxHash"), account.galaxHash.trimmed());
    Fields root;
    root.add(QStringLiteral("Auth"), auth);
    // Without a request the key is left out altogether, not sent empty.
    if (request)
        root.add(QStringLiteral("Request"), *request);
    return root;
}

// ---------------------------------------------------------------- answers

std::optional<Answer> Answer::parse(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // Valid JSON whose top level is an array is refused as well, since the answer's fields are
    // read from an object.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    Answer a;
    a.root_ = doc.object();
    a.top_ = rowOf(a.root_);
    return a;
}

QList<Row> Answer::rows(const QString& path) const
{
    // One step of a path is a name with an optional index. For "paymentBill.transactions[0]" the
    // loop enters paymentBill, takes the array transactions and then its first element.
    static const QRegularExpression segment(QStringLiteral("^([^\\[\\]]+)(?:\\[(\\d+)\\])?$"));
    QJsonValue at = root_;
    for (const QString& part : path.split(u'.')) {
        const QRegularExpressionMatch m = segment.match(part);
        if (!m.hasMatch() || !at.isObject())
            return {};
        at = at.toObject().value(m.captured(1));
        if (m.hasCaptured(2)) {
            if (!at.isArray())
                return {};
            // An index past the end gives an undefined value, which comes out below as an empty
            // list.
            at = at.toArray().at(m.captured(2).toInt());
        }
    }
    QList<Row> out;
    if (at.isArray()) {
        // An element that is not an object still gets an empty row, so positions and the count
        // match the service's array.
        for (const QJsonValue& e : at.toArray())
            out << (e.isObject() ? rowOf(e.toObject()) : Row());
    } else if (at.isObject()) {
        out << rowOf(at.toObject());
    }
    return out;
}

Test testOf(Operation op)
{
    const OperationInfo* info = infoOf(op);
    // An unknown operation gets the exact comparison, the strictest of the three.
    return info ? info->test : Test::True;
}

bool passes(Operation op, const QString& type)
{
    // The tests differ at the edges: " True" passes TrimmedTrue but not True, and a missing type,
    // read as empty, passes NotFalse.
    switch (testOf(op)) {
    case Test::True:
        return type == QLatin1String("True");
    case Test::TrimmedTrue:
        return type.trimmed() == QLatin1String("True");
    case Test::NotFalse:
        return type != QLatin1String("False");
    }
    return false;
}

QString refusalField(Operation op)
{
    // The two operations are read by the key "massage", spelled so. refusalText() still looks at
    // "message" when that one is empty.
    return op == Operation::chargeBackTransaction || op == Operation::cancelTransaction ? QStringLiteral("massage")
                                                                                        : QStringLiteral("message");
}

// ---------------------------------------------------------------- calls

Outcome Client::call(Operation op, const std::optional<Fields>& request, int timeoutMs) const
{
    return send(op, body(account_, request).toJson(), timeoutMs);
}

Outcome Client::send(Operation op, const QByteArray& requestBody, int timeoutMs) const
{
    const OperationInfo* info = infoOf(op);
    // Checked first, since without a table row there is neither a service name nor a wait text to
    // send with.
    if (!info) {
        Outcome refused;
        refused.failure = QStringLiteral("operação %1 desconhecida").arg(int(op));
        exceptionlog::append(QStringLiteral("GalaxPay: ") + refused.failure);
        return refused;
    }
    int limitMs = timeoutMs > 0 ? timeoutMs : defaultTimeoutMs(op);
    if (!deadline_.isForever()) {
        if (deadline_.hasExpired()) {
            Outcome late;
            late.failure = QStringLiteral("%1 não enviada: tempo esgotado").arg(operationName(op));
            return late;
        }
        // The shorter of the two limits wins: with 30000 ms allowed and 4000 ms left, the request
        // gets 4000. At least 1 ms is kept, because the deadline may run out between the check and
        // this line.
        limitMs = int(qMin<qint64>(limitMs, qMax<qint64>(deadline_.remainingTime(), 1)));
    }
    PostRequest r;
    QString base = account_.address.trimmed();
    // Slashes at the end are dropped, however many, so the joined path has exactly one. A blank
    // address leaves the URL empty for post() to answer.
    while (base.endsWith(u'/'))
        base.chop(1);
    r.url = base.isEmpty() ? QString() : base + QStringLiteral("/webservice/") + operationName(op);
    r.contentType = "application/json";
    r.headers = { { header("Accept"), "application/json, text/plain; q=0.9, text/html;q=0.8," },
        { header("Accept-Charset"), "UTF-8, *;q=0.8" } };
    r.body = requestBody;
    r.timeoutMs = limitMs;

    db::beforeActingOutside();
    Outcome out;
    out.operation = op;
    PostReply reply;
    // The request waits on a thread of its own: the desk keeps painting, and
    // no database transaction is open meanwhile. Cancela gives it up.
    progress::waitFor(QString::fromUtf8(info->waiting), r.timeoutMs, [&](const std::atomic<bool>& stop) {
        // The flag belongs to waitFor(), and the work writes reply through a reference, so both
        // are used only while waitFor() runs; reply is read after it returns.
        r.stop = &stop;
        reply = post(r);
    });
    std::optional<Answer> answer;
    // Whatever answered, even with no answer of the service, heard the request.
    out.maybeReceived = !reply.transportFailed || reply.maybeReceived;
    out.cancelled = reply.cancelled;
    out.status = reply.transportFailed ? 0 : reply.status;
    // Statuses outside these two ranges, such as 302 or 500, tell nothing certain about the
    // request. A 404 goes on to be judged only when its JSON says type "False"; without that it
    // ends as a failure.
    const bool success = reply.status >= 200 && reply.status < 300;
    const bool clientError = reply.status >= 400 && reply.status < 500;
    if (reply.transportFailed) {
        out.failure = reply.failure;
    } else if (!success && !clientError) {
        // A server error may come after the service did what was asked, and
        // whatever it says with it does not tell whether it did.
        out.failure = QStringLiteral("HTTP %1").arg(reply.status);
    } else if (!(answer = Answer::parse(reply.body))) {
        out.failure = QStringLiteral("HTTP %1: resposta que não é JSON").arg(reply.status);
    } else if (clientError && (*answer)[QStringLiteral("type")] != QLatin1String("False")) {
        // Only the service's own "False" says plainly that a refused request did nothing.
        out.failure = QStringLiteral("HTTP %1").arg(reply.status);
        // Dropping the parsed answer sends this case into the failure branch below.
        answer.reset();
    }
    if (!answer) {
        // This kind also covers replies that did arrive but prove nothing, so callers look at
        // maybeReceived before taking the request as not done.
        out.kind = Outcome::Kind::TransportFailure;
        // The body stays out of the log: it carries the key and card data.
        exceptionlog::append(QStringLiteral("GalaxPay %1: %2").arg(operationName(op), out.failure));
        return out;
    }
    out.answer = *answer;
    if (passes(op, out.answer[QStringLiteral("type")])) {
        out.kind = Outcome::Kind::Accepted;
    } else {
        out.kind = Outcome::Kind::Refused;
        out.message = out.answer[refusalField(op)];
    }
    return out;
}

Client Client::until(const QDeadlineTimer& deadline) const
{
    // A copy carries the deadline and this client keeps its own. Calls made through the copy share
    // one end time, so a walk of several calls is bounded as a whole.
    Client bounded = *this;
    bounded.deadline_ = deadline;
    return bounded;
}

QString refusalText(const Outcome& outcome, const QString& own)
{
    if (outcome.transportFailed())
        return QStringLiteral("Falha na Conexão!");
    // The first text that is not blank wins: the caller's own, then the operation's refusal field,
    // then the plain "message".
    for (const QString& text : { own, outcome.message, outcome.answer[QStringLiteral("message")] })
        if (!text.trimmed().isEmpty())
            return text;
    // A refusal is told as one: with no text of the service's, by the call it refused.
    if (outcome.operation)
        return QStringLiteral("Recusado pelo GalaxPay: %1").arg(operationName(*outcome.operation));
    return QString();
}

void tell(const Outcome& outcome)
{
    if (outcome.accepted())
        return;
    MENSAGEM(QStringLiteral("!"), QStringLiteral("Rider Urar"), refusalText(outcome));
}

Outcome billInfo(const Client& client, const QString& billId, int timeoutMs)
{
    return client.call(Operation::getPaymentBillInfo, Fields().add(QStringLiteral("integrationId"), billId.trimmed()), timeoutMs);
}

Outcome cancelBill(const Client& client, const QString& billId, int timeoutMs)
{
    return client.call(
        Operation::cancelPaymentBill, Fields().add(QStringLiteral("paymentBillIntegrationId"), billId.trimmed()), timeoutMs);
}

bool holdsMoney(const QString& status)
{
    // These are the two statuses for which planWalk() plans a call.
    const QString s = status.trimmed();
    return s == QLatin1String("captured") || s == QLatin1String("notSend");
}

bool givenBack(const QString& status)
{
    const QString s = status.trimmed();
    return s == QLatin1String("chargeback") || s == QLatin1String("cancel") || s == QLatin1String("cancelByContract");
}

Walk planWalk(const Client& client, const QString& billId, const Scope& scope, int timeoutMs)
{
    Walk w;
    w.list
        = client.call(Operation::getTransactionsByPaymentBill, Fields().add(QStringLiteral("integrationId"), billId), timeoutMs);
    // A list that was not accepted is returned as it came, with no calls planned.
    if (!w.list.accepted())
        return w;
    const QList<Row> listed = w.list.answer.rows(QStringLiteral("transactions"));
    // One unfit transaction turns the whole plan into a refusal: calls already planned are
    // dropped, so nothing is given back in part. The status from the earlier read is included only
    // when the scope carries such a read.
    const auto unfit = [&](const QString& id, const QString& status, bool isListed) {
        w.list.kind = Outcome::Kind::Refused;
        w.list.message.clear();
        w.list.unfit
            = Outcome::Unfit { id, isListed, status, scope.read ? std::optional<QString>(scope.read->value(id)) : std::nullopt };
        w.calls.clear();
        return w;
    };
    QStringList found;
    for (const Row& t : listed)
        found << t[QStringLiteral("internalId")].trimmed();
    // Required transactions must all be listed before the first call is planned.
    for (const QString& id : scope.required)
        if (!found.contains(id))
            return unfit(id, QString(), false);
    for (const Row& t : listed) {
        const int instalment = t[QStringLiteral("installmentNumber")].trimmed().toInt();
        const QString id = t[QStringLiteral("internalId")].trimmed();
        const bool inScope = scope.kind == Scope::Kind::WholeBill
            || (scope.kind == Scope::Kind::Transactions ? scope.transactions.contains(id)
                                                        : scope.instalments.contains(instalment));
        // A required transaction is checked, and planned where its status calls for it, even when
        // it lies outside the scope.
        const bool required = scope.required.contains(id);
        if (!inScope && !required)
            continue;
        const QString status = t[QStringLiteral("status")].trimmed();
        // A transaction in this set that is now given back needs no call. It is passed over before
        // the comparison with the earlier read, which would find a different status and refuse.
        if (scope.notSentBeforeCancel.contains(id) && givenBack(status))
            continue;
        // Captured money is charged back and a charge not yet sent is cancelled; other statuses
        // plan no call.
        std::optional<Operation> op;
        if (status == QLatin1String("captured"))
            op = Operation::chargeBackTransaction;
        else if (status == QLatin1String("notSend"))
            op = Operation::cancelTransaction;
        // The list acts: it must tell what the read told.
        if ((op || required) && scope.read && scope.read->value(id) != status)
            return unfit(id, status, true);
        // A required transaction with no call to make is accepted only if it is given back and the
        // scope already knew it as such; otherwise the plan is refused.
        if (op)
            w.calls.append({ *op, id });
        else if (required && !(givenBack(status) && scope.givenBackBefore.contains(id)))
            return unfit(id, status, true);
        // The first in-scope transaction that gets this far ends the loop, even when its status
        // planned no call; one passed over above does not count.
        if (inScope && scope.kind == Scope::Kind::FirstOfInstalment)
            break;
    }
    return w;
}

Outcome walk(const Client& client, const Walk& plan, int timeoutMs, const MoneyCall& through)
{
    // With no calls planned, the accepted list itself is the result.
    Outcome last = plan.list;
    for (const auto& [op, id] : plan.calls) {
        // The bindings are copied by name, since before C++20 a lambda cannot capture structured
        // bindings directly. When through is set, it receives this function and decides when the
        // call is sent.
        const auto send = [&, op = op, id = id] {
            return client.call(op, Fields().add(QStringLiteral("transactionInternalId"), id), timeoutMs);
        };
        last = through ? through(op, id, send) : send();
        // The walk stops at the first call not accepted. Earlier ones stay done, and the outcome
        // returned is the failing one.
        if (!last.accepted())
            return last;
    }
    return last;
}

Outcome chargeBackOrCancel(
    const Client& client, const QString& billId, const Scope& scope, int timeoutMs, const MoneyCall& through)
{
    const Walk w = planWalk(client, billId, scope, timeoutMs);
    return w.list.accepted() ? walk(client, w, timeoutMs, through) : w.list;
}

// ---------------------------------------------------------------- values

Fields customerRequest(Operation op, const QString& matricula, const QString& cpf, const QString& name, const QString& email,
    const QString& storedMobile)
{
    Fields f;
    // The enrolment number goes under a different key when the customer is created than in other
    // requests; the remaining fields are the same.
    f.add(op == Operation::createCustomer ? QStringLiteral("integrationId") : QStringLiteral("customerIntegrationId"),
         matricula.trimmed())
        .add(QStringLiteral("document"), cpf.trimmed())
        .add(QStringLiteral("name"), name.trimmed())
        .add(QStringLiteral("email"), email.trimmed())
        .add(QStringLiteral("phone"), phone(storedMobile));
    return f;
}

QString phone(const QString& storedMobile)
{
    // Skips the first character and takes at most 13 after it: "0123456789ABCDE" gives
    // "123456789ABCD". Shorter text gives what there is.
    return storedMobile.mid(1, 13).trimmed();
}

QString billId(int workstation, const QDate& opening, const QTime& at)
{
    // Workstation 7, opened on 5 March 2024, at 14:30:09 gives "720240305143009". Date and time
    // take 14 digits, which leaves six for the workstation in the 20 characters of IdGalax. The
    // same workstation and opening date within the same second give the same number.
    return QString::number(workstation) + opening.toString(QStringLiteral("yyyyMMdd")) + at.toString(QStringLiteral("HHmmss"));
}

QDate dateOf(const QString& serviceDate)
{
    const QString t = serviceDate.trimmed();
    // Only the first ten characters count and whatever follows is ignored, so the day is the one
    // written, whatever the zone. "2024-13-01" has the right shape but gives an invalid date.
    if (t.size() < 10 || t[4] != u'-' || t[7] != u'-')
        return QDate();
    bool y = false, m = false, d = false;
    const QDate date(t.mid(0, 4).toInt(&y), t.mid(5, 2).toInt(&m), t.mid(8, 2).toInt(&d));
    return y && m && d ? date : QDate();
}

bool zoned(const QString& serviceDate)
{
    const QDateTime at = QDateTime::fromString(serviceDate.trimmed(), Qt::ISODate);
    // A "Z" or an offset in the text sets another time specification than local time, which is how
    // a zone is recognised.
    return at.isValid() && at.timeSpec() != Qt::LocalTime;
}

QDate localDateOf(const QString& serviceDate)
{
    // For a desk three hours behind UTC, "2024-03-05T01:30:00Z" is 4 March here, while dateOf()
    // reads 5 March.
    if (zoned(serviceDate))
        return QDateTime::fromString(serviceDate.trimmed(), Qt::ISODate).toLocalTime().date();
    return dateOf(serviceDate);
}

QString dateText(const QString& serviceDate)
{
    // Shows the day as the service wrote it, without moving it to the desk's zone.
    const QDate d = dateOf(serviceDate);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString serviceDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<Money> amountOf(const QString& serviceAmount)
{
    QString t = serviceAmount.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The parser is given a decimal comma: "89.90" becomes "89,90". Blank text has already
    // returned none, which keeps a missing amount apart from zero.
    t.replace(u'.', u',');
    return Money::parse(t);
}

} // namespace qv::net::galaxpay
