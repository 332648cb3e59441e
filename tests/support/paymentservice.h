#pragma once
// The payment service as a model on the loopback gateway: bills it holds,
// their transactions and what each call does to them, with a fault put on
// any one call, so that a test can ask afterwards what money the service
// holds and compare it with the receipts kept here.
#include "support/fakegateway.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace qv::test {

class PaymentService {
public:
    enum class Fault {
        Refuse, // answers "False" and does nothing
        Http500, // an error page, and does nothing
        AnswerThenClose, // does it, answers and closes
        CloseWithoutAnswer, // does it, closes without a byte
        Late, // does it, answers after lateMs
        Never, // does it, never answers
        Http500AfterActing, // does it, then answers HTTP 500 with a JSON refusal
    };
    static const char* name(Fault f);

    struct Transaction {
        QString internalId;
        int instalment = 1;
        QString status; // "captured", "notSend", "chargeback", "cancel", "cancelByContract"
        QDate payday; // none: not in the answers
        QString value; // "89.90"; empty: not in the answers
        QString paydayText; // the payday as written, when not "yyyy-mm-dd" ("2026-12-01T02:30:00Z")
    };
    struct Bill {
        QString id;
        bool cancelled = false;
        QList<Transaction> transactions;
        // Money the service keeps for it: a transaction captured and not given back.
        bool moneyTaken() const;
        // n monthly transactions, all captured: the i-th of instalment i,
        // internalId 100 + i, its payday i - 1 months after the first.
        static Bill monthly(const QString& id, const QDate& firstPayday, int n, const QString& value);
    };

    explicit PaymentService(net::FakeGateway& gateway);
    ~PaymentService();

    // The next call of the operation meets the fault, once.
    void fault(const QString& operation, Fault f, int lateMs = 0);
    // A bill the service holds already (a receipt paid by it earlier).
    void hold(const Bill& bill);
    // Every call heard and never answered, nothing done, until set off.
    void setSilent(bool silent);
    // The next call of the operation is done and its answer held back until
    // let go; sent() counts it while it is held.
    void holdAnswer(const QString& operation);
    void letAnswerGo();
    // Every call answered that much later than it would be; 0: at once.
    void setDelay(int ms);
    // getTransactionsByPaymentBill lists a bill's first n transactions only
    // (a list cut short); -1: all of them.
    void setListed(int n);
    // cancelPaymentBill ends the bill's charges not sent yet with it
    // ("cancelByContract"), as a service may.
    void setCancelEndsNotSent(bool ends);
    // The operation's answers (getPaymentBillInfo or
    // getTransactionsByPaymentBill) show the transaction with this status,
    // whatever the service holds: its two answers disagree. Status "-": that
    // answer leaves the transaction out.
    void showAs(const QString& operation, const QString& transaction, const QString& status);
    void clear();

    QList<Bill> bills() const;
    std::optional<Bill> bill(const QString& id) const;
    // Bills not cancelled.
    QStringList liveBills() const;
    // The bill's transactions charged back or cancelled, in order of their ids.
    QStringList givenBack(const QString& billId) const;
    // How often each operation was sent since the last clear.
    int sent(const QString& operation) const;

private:
    std::optional<net::FakeGateway::Reply> answer(const net::FakeGateway::Request& r);
    std::optional<net::FakeGateway::Reply> answerAtOnce(const net::FakeGateway::Request& r);

    net::FakeGateway& gateway_;
    mutable std::mutex mutex_;
    QHash<QString, QPair<Fault, int>> faults_;
    QList<Bill> bills_;
    QHash<QString, int> sent_;
    int nextTransaction_ = 100;
    bool silent_ = false;
    QString holding_;
    bool held_ = false;
    std::condition_variable let_;
    int delayMs_ = 0;
    int listed_ = -1;
    bool cancelEndsNotSent_ = false;
    QHash<QString, QHash<QString, QString>> shownAs_; // operation: transaction -> status
};

// getPaymentBillInfo's answer for a live bill of these transactions, for a
// test that scripts the service's answers one by one.
net::FakeGateway::Reply billInfo(const QList<PaymentService::Transaction>& transactions);

// One fault put on one call: a case of a table that walks the faults of a take-back.
struct CallFault {
    const char* operation;
    PaymentService::Fault fault;
};
void PrintTo(const CallFault& c, std::ostream* os);
// The case's name as a test name takes it: letters, digits and underscores.
std::string caseName(const CallFault& c);
// Each fault a take-back may meet (a refusal, an error page, a cut, a late or
// missing answer) on each of the calls named.
std::vector<CallFault> eachFaultOn(std::initializer_list<const char*> operations);

} // namespace qv::test
