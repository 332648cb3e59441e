#pragma once
#include "core/money.h"

#include <QByteArray>
#include <QDate>
#include <QDeadlineTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>

// The GalaxPay web service as the desk uses it: every call a POST of
// {"Auth": {...}, "Request": {...}} to <address>/webservice/<operation>, the
// answer read as rows of texts and judged by its "type". Each caller builds
// its own Client: nothing is kept between calls.

namespace qv::net::galaxpay {

// Each operation has one row in the client's table (galaxpay.cpp, rowOf):
// its name at the service and in the payment journal, how its answer is
// judged, what the wait box says, and whether it takes or gives back money
// (journalled). A new one goes last here, its row there; the build refuses
// an operation without its row.
enum class Operation {
    getCustomerInfo,
    createCustomer,
    updateCustomer,
    getOperatorList,
    getCardBrandsByOperator,
    createPaymentBill,
    getPaymentBillInfo,
    getPaymentBillsByCustomer,
    getTransactionsByPaymentBill,
    chargeBackTransaction,
    cancelTransaction,
    cancelPaymentBill,
    getTransactions,
    getAllStatusTransaction,
};
// "" for a value the table does not hold.
QString operationName(Operation op);
// The operation of that name; none for a name no operation has.
std::optional<Operation> operationNamed(const QString& name);
// A call that takes or gives back money: written to the payment journal
// before it leaves and settled after.
bool isJournalled(Operation op);

// Time-outs: the two calls of the receipt posting wait long (the bill made,
// then read: the posting passes kPostingTimeoutMs to the read itself, as
// every other reader of a bill waits the default), the member's bill list
// less, everything else the default.
constexpr int kDefaultTimeoutMs = 60'000;
constexpr int kPostingTimeoutMs = 3'000'000;
constexpr int kBillsByCustomerTimeoutMs = 300'000;
int defaultTimeoutMs(Operation op);

// Where the service is and the academy's credentials there.
struct Account {
    QString address; // base address; empty: every call fails as a transport failure
    QString galaxId;
    QString galaxHash;
};

// A JSON object written with its keys in the order they were added (the
// service reads them so) and every leaf a string.
class Fields {
public:
    Fields& add(const QString& key, const QString& value);
    Fields& add(const QString& key, const Fields& object);
    bool isEmpty() const { return entries_.isEmpty(); }
    QStringList keys() const;
    // A leaf's text; "" for a missing key or an object.
    QString text(const QString& key) const;
    std::optional<Fields> object(const QString& key) const;
    QByteArray toJson() const;

private:
    struct Entry {
        QString key;
        QString text;
        std::shared_ptr<const Fields> object; // set: an object, not a text
    };
    const Entry* find(const QString& key) const;
    QList<Entry> entries_;
};

// The whole body of a call: Auth with the trimmed credentials, then the
// request when there is one.
Fields body(const Account& account, const std::optional<Fields>& request);

// One row of an answer: field -> text. A missing field reads "", true/false
// read "True"/"False", numbers as written.
class Row {
public:
    Row() = default;
    explicit Row(QHash<QString, QString> values)
        : values_(std::move(values))
    {
    }
    QString operator[](const QString& field) const { return values_.value(field); }
    bool has(const QString& field) const { return values_.contains(field); }

private:
    QHash<QString, QString> values_;
};

class Answer {
public:
    // None when the body is not a JSON object.
    static std::optional<Answer> parse(const QByteArray& body);
    // The top-level row.
    const Row& top() const { return top_; }
    QString operator[](const QString& field) const { return top_[field]; }
    // The elements of a list as rows, by its path: "operators",
    // "paymentBill.transactions", "paymentBills[0].transactions". A path that
    // leads nowhere gives no row.
    QList<Row> rows(const QString& path) const;

private:
    QJsonObject root_;
    Row top_;
};

// How an operation judges its answer's "type".
enum class Test {
    True, // success only for "True"
    TrimmedTrue, // the same after trimming (the customer calls)
    NotFalse, // refused only by "False"; anything else, nothing included, passes
};
Test testOf(Operation op);
bool passes(Operation op, const QString& type);
// The field that carries a refusal's text: "massage" for the two
// transaction calls, "message" for the others.
QString refusalField(Operation op);

// Accepted and Refused only for an answer that says plainly what happened:
// the service's JSON with HTTP 2xx, or its own "False" with HTTP 4xx. Any
// other (no answer, a cut one, a server error with or without a body, a body
// that is not JSON) is a transport failure.
struct Outcome {
    enum class Kind { Accepted, Refused, TransportFailure };
    Kind kind = Kind::TransportFailure;
    Answer answer; // as read, also for a refusal
    QString message; // a refusal's text
    QString failure; // a transport failure's cause (for the log)
    // A transport failure after the request may have reached the service:
    // what it did with it is not known.
    bool maybeReceived = false;
    // A transport failure: the user gave the call up at the wait box's Cancela.
    bool cancelled = false;
    int status = 0; // the HTTP status of an answer; 0 when none came
    std::optional<Operation> operation; // the call that answered; none for one never made
    // A walk refused before its first call, for this transaction it had to
    // act on or find given back.
    struct Unfit {
        QString transaction;
        bool listed = false; // in the bill's list at all
        QString status; // as the list has it
        // As the bill's read had it ("" when it had not the transaction);
        // none when the walk was given no read.
        std::optional<QString> read;
    };
    std::optional<Unfit> unfit;

    bool accepted() const { return kind == Kind::Accepted; }
    bool refused() const { return kind == Kind::Refused; }
    bool transportFailed() const { return kind == Kind::TransportFailure; }
    bool outcomeUnknown() const { return transportFailed() && maybeReceived; }
};

class Client {
public:
    explicit Client(Account account)
        : account_(std::move(account))
    {
    }
    const Account& account() const { return account_; }

    // Sends the operation with the request (none: Auth alone). timeoutMs 0:
    // the operation's own time-out. An operation the table does not hold is
    // never sent: a failure that did not leave.
    Outcome call(Operation op, const std::optional<Fields>& request = std::nullopt, int timeoutMs = 0) const;
    // Sends a body prepared beforehand, as it is.
    Outcome send(Operation op, const QByteArray& body, int timeoutMs = 0) const;

    // The same service with every call ended by the deadline: a call waits
    // at most what is left of it, and none is sent once it has passed (a
    // failure that did not leave).
    Client until(const QDeadlineTimer& deadline) const;
    bool outOfTime() const { return deadline_.hasExpired(); }

private:
    Account account_;
    QDeadlineTimer deadline_ { QDeadlineTimer::Forever };
};

// What a refusal or failure tells the user: "Falha na Conexão!" for a
// failure or an unknown outcome; for a refusal the caller's own text when it
// has one, else the service's message, else the call that was refused.
QString refusalText(const Outcome& outcome, const QString& own = QString());

// "Rider Urar" with refusalText(); nothing for an accepted call.
void tell(const Outcome& outcome);

// One bill by its id: getPaymentBillInfo (its transactions under
// "paymentBill.transactions"), and cancelPaymentBill. timeoutMs 0: the
// operation's own time-out.
Outcome billInfo(const Client& client, const QString& billId, int timeoutMs = 0);
Outcome cancelBill(const Client& client, const QString& billId, int timeoutMs = 0);

// Which of a bill's transactions a charge back or cancellation acts on.
struct Scope {
    enum class Kind {
        WholeBill, // every transaction
        Instalments, // those whose installmentNumber is listed
        FirstOfInstalment, // the first whose installmentNumber is the one given
        Transactions // those whose internalId is listed
    };
    Kind kind = Kind::WholeBill;
    QList<int> instalments;
    QStringList transactions;
    // Each of these (internal ids) must be in the bill's list and given
    // back by the walk's own call (captured, or not sent), or found given
    // back by an earlier try (givenBackBefore), or nothing is sent: a
    // transaction known to hold the money is never passed over, and one
    // given back for something else is no money back for this. Of
    // Transactions, those it names.
    QStringList required;
    // The statuses the bill's read gave its transactions, by internal id:
    // each transaction the walk acts on or requires stands so in the list,
    // or nothing is sent. None: no read to hold the list to.
    std::optional<QHash<QString, QString>> read;
    // Transactions an earlier try of the same take-back charged back or
    // cancelled, answered or not.
    QStringList givenBackBefore;
    // Transactions not sent when this take-back cancelled their bill: found
    // ended, the cancellation ended them for it.
    QStringList notSentBeforeCancel;

    static Scope wholeBill() { return {}; }
    static Scope listed(QList<int> numbers) { return { Kind::Instalments, std::move(numbers) }; }
    static Scope firstOf(int number) { return { Kind::FirstOfInstalment, { number } }; }
    static Scope only(QStringList internalIds) { return { Kind::Transactions, {}, internalIds, internalIds, {}, {}, {} }; }
};

// A transaction's status: its money held or still to be taken, which a
// walk gives back (captured, not sent); or given back already (charged
// back, cancelled).
bool holdsMoney(const QString& status);
bool givenBack(const QString& status);

// Runs one call that takes or gives back money, given the operation and the
// transaction it acts on: a caller's way to write each such call down before
// it leaves and its outcome after.
using MoneyCall = std::function<Outcome(Operation op, const QString& transaction, const std::function<Outcome()>& send)>;

// A walk over a bill's transactions, planned from its list before any call.
struct Walk {
    Outcome list; // the list's answer; refused, with its unfit, when the walk cannot be made
    QList<QPair<Operation, QString>> calls; // each call and the transaction it acts on, in order
};
// Reads the bill's transactions: each "captured" one in the scope is to be
// charged back and each "notSend" one cancelled; others are left. Refused
// with `unfit` when the scope cannot be met for sure (see Scope).
Walk planWalk(const Client& client, const QString& billId, const Scope& scope, int timeoutMs = 0);
// The planned calls, ending at the first refusal or transport failure;
// accepted when every call was.
Outcome walk(const Client& client, const Walk& plan, int timeoutMs = 0, const MoneyCall& through = {});
// Both at once. timeoutMs 0: each operation's own time-out.
Outcome chargeBackOrCancel(
    const Client& client, const QString& billId, const Scope& scope, int timeoutMs = 0, const MoneyCall& through = {});

// The customer calls' request: the member's number (as integrationId for
// createCustomer, customerIntegrationId otherwise), CPF, name, e-mail and
// mobile, trimmed.
Fields customerRequest(Operation op, const QString& matricula, const QString& cpf, const QString& name, const QString& email,
    const QString& storedMobile);
// The stored mobile ("021987654321") as the service takes it: without the
// area code's leading 0, at most 13 characters, trimmed.
QString phone(const QString& storedMobile);

// A bill's id: the workstation, the register's opening day and the time of
// the confirmation, "1220240305140709".
QString billId(int workstation, const QDate& opening, const QTime& at);

// The service's dates begin "yyyy-mm-dd"; its amounts use "." as decimal
// point. Neither depends on the machine's locale.
QDate dateOf(const QString& serviceDate);
// The same in the academy's time (this machine's zone) when the date carries
// its time and zone: "2026-12-01T02:30:00Z" is the 30th of November in Brazil.
QDate localDateOf(const QString& serviceDate);
// The date carries its time and zone: localDateOf is the academy's own day.
// A bare date is the service's day, which may be a day ahead of it.
bool zoned(const QString& serviceDate);
QString dateText(const QString& serviceDate); // "dd/mm/yyyy"; "" when not a date
QString serviceDate(const QDate& date); // "yyyy-mm-dd"
std::optional<Money> amountOf(const QString& serviceAmount);

} // namespace qv::net::galaxpay
