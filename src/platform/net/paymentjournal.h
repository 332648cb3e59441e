#pragma once
#include "core/money.h"
#include "platform/net/galaxpay.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qv::db {
class Connection;
class SchemaRegistry;
} // namespace qv::db

// What the desk asked of the payment service that takes or gives back money,
// one row per bill created, bill cancelled and card transaction charged back
// or cancelled. A row is written and committed before its request leaves and
// updated after the answer, each in a short transaction of its own, so that
// no request is on the wire with a transaction open and a desk killed at any
// moment leaves a row that tells what may have happened. Rows whose outcome
// is not final are settled by asking the service by the bill's id. No card
// number or security code is ever kept here.

namespace qv::net::galaxpay {

void registerSchema(db::SchemaRegistry& registry);

enum class JournalState {
    Sending, // written, the request on its way or its answer not yet read
    Accepted, // the service did it: a bill live, a transaction charged back or cancelled, a bill cancelled
    Attached, // the receipt, reversal or change that goes with it was kept
    CancelPending, // a bill with no receipt, to be cancelled
    Cancelled, // that bill was cancelled
    Refused, // the service did not do it
    Unknown, // asked, no answer that tells: to be asked again
};
QString stateText(JournalState state);

struct JournalEntry {
    qint64 id = 0;
    // A desk's claim on a bill while it takes its charge back: no call of
    // its own, it keeps a second desk from taking the same charge back.
    bool claim = false;
    // A whole bill's cancel asked in the bill history, written before its
    // calls: while open, the bill's take-backs are that cancel's, not a
    // reversal's, and it is finished by cancelling the bill again.
    bool cancelling = false;
    // A person's pick of the charge a card row paid (see Journal::picked):
    // no call of its own, never settled.
    bool pick = false;
    Operation operation = Operation::createPaymentBill;
    // The operation as the journal holds it. A name no journalled call has
    // (not a claim nor a cancel either) leaves `known` false: what that row
    // did is not guessed, it is never settled as anything and stays open.
    QString operationText;
    bool known = true;
    QString billId;
    QString transaction; // a charged back or cancelled transaction's internal id
    int workstation = 0;
    QString matricula;
    Money value;
    JournalState state = JournalState::Sending;
    int number = 0; // the receipt or reversal it was attached to
    QString detail; // the service's text or the failure, for whoever settles it
    QDateTime created, updated;
    // The card row (Formarecebe.ID) a take-back's call or pick was for; 0
    // for a whole bill's, and for a call written before calls named theirs.
    qint64 row = 0;

    bool isBill() const { return known && !claim && !cancelling && !pick && operation == Operation::createPaymentBill; }
    // Not final: to be settled with the service, or told until a reversal is kept.
    bool open() const;
};

// A person's pick of the transaction a card row paid, as the journal holds it.
struct JournalPick {
    qint64 id = 0;
    qint64 row = 0; // Formarecebe.ID
    QString billId;
    QString transaction;
    Money value; // what the service charged, as the candidate showed it
    int instalment = 0; // as the service numbers it
    QString user; // who picked it
    QDateTime at;
};

// Who holds a bill's take-back: the claim, its workstation and since when.
struct ClaimHolder {
    qint64 claim = 0;
    int workstation = 0;
    QDateTime since;
};

class Journal {
public:
    explicit Journal(db::Connection& c)
        : c_(c)
    {
    }

    // A new row in state Sending, committed before the caller sends the
    // request. Refused (DbError) inside a transaction: the row must outlive
    // anything the caller would roll back; refused too for an operation that
    // is not journalled. `row`: the card row a take-back's call is for;
    // under a claim (`underClaim`), refused too once the claim is no longer
    // this desk's. Throws db::DbError.
    qint64 sending(Operation op, const QString& billId, const QString& matricula, const Money& value,
        const QString& transaction = QString(), qint64 row = 0, qint64 underClaim = 0);
    // The row's new state and detail, committed at once. Throws db::DbError.
    void record(qint64 id, JournalState state, const QString& detail = QString());
    // The state an answer gives a request: accepted, refused, or unknown when
    // it may have reached the service unanswered (one that never left is refused).
    static JournalState stateOf(const Outcome& outcome);
    void recordOutcome(qint64 id, const Outcome& outcome);

    // A claim on the bill's take-back for this desk, committed, naming its
    // holder: on PostgreSQL the desk's server session, on SQLite its process
    // on this machine. A claim whose holder is gone (a desk killed, its
    // session ended with a stopped server, a take-back of this very session
    // or process that ended without letting go) is taken over at once, its
    // open calls left for the take-back to judge; none while a live holder
    // has one, which `heldBy` then names. A claim whose holder nothing here
    // can check (another machine's process, a claim naming none) is taken
    // over only once untouched longer than any wait lasts. Throws db::DbError.
    std::optional<qint64> claim(const QString& billId, const QString& matricula, ClaimHolder* heldBy = nullptr);
    // The claim is no longer held by this process's take-back.
    static void letGo(qint64 claim);
    // Whether the holder a claim names is gone (see claim). Throws db::DbError.
    bool holderGone(const JournalEntry& claim);
    // Inside the caller's transaction: the claim tied to the posting kept;
    // one no longer this desk's (taken over) is a failure (DbError).
    void keepClaim(qint64 claim);

    // A bill history's cancel of a whole bill, committed before its calls
    // leave. Throws db::DbError.
    qint64 cancelling(const QString& billId, const QString& matricula);
    // After that cancel: one whose posting was not kept and that did nothing
    // at the service is closed as refused; one that did, or may have, stays
    // open to be finished. A kept one was closed with its take-backs.
    void cancelEnded(qint64 id);

    // A person's pick of a row's transaction, committed before the money
    // call it leads to, so that a redo of its take-back knows what it
    // asked; tied to the reversal with the bill's take-backs. Throws db::DbError.
    qint64 picked(const QString& billId, const QString& matricula, const JournalPick& pick);
    // The bill's picks not yet tied to a posting kept, oldest first. Throws db::DbError.
    QList<JournalPick> picksOf(const QString& billId);
    // The bill's money calls after the row numbered so, answered or not,
    // oldest first. Throws db::DbError.
    QList<JournalEntry> callsAfter(const QString& billId, qint64 id);

    // Inside the caller's transaction: the rows tied to the receipt or
    // reversal numbered so. A row that changed state since is a failure
    // (DbError), so the caller's posting is not kept.
    void attach(const QList<qint64>& ids, int number);
    // The bill's take-back rows still open (calls done or not known, a
    // history's cancel, picks), oldest first, each with the card row it
    // names. Throws db::DbError.
    QList<JournalEntry> openTakeBacksOf(const QString& billId);
    // Inside the caller's transaction: those take-back rows tied to the
    // reversal or change numbered so, which now stands for them. One no
    // longer open is a failure (DbError), so the caller's posting is not kept.
    void attachTakeBacks(const QList<qint64>& ids, int number);

    std::optional<JournalEntry> entry(qint64 id);
    // The bill's transactions charged back or cancelled for a posting that
    // was kept (a reversal, a payment change, a cancel from the history):
    // given back for that, and no other row's money. Throws db::DbError.
    QStringList givenBackKept(const QString& billId);
    // Rows not final, oldest first.
    QList<JournalEntry> openOfMember(const QString& matricula);
    QList<JournalEntry> openOfWorkstation(int workstation);

private:
    QList<JournalEntry> openWhere(const QString& where, const QString& name, const QVariant& value);
    db::Connection& c_;
};

// Each money call of a bill written to the journal before it leaves and its
// outcome after; the rows written are added to `rows`, each naming the card
// row `cardRowOf` gives for its call (none without it); under a claim, only
// while it is this desk's. A journal that cannot be written throws
// db::DbError, and the call is not sent.
MoneyCall journalled(Journal& journal, const QString& billId, const QString& matricula, const Money& value, QList<qint64>& rows,
    const std::function<qint64(Operation, const QString&)>& cardRowOf = {}, qint64 underClaim = 0);

// The cashier's word for money given back at the service with no reversal kept.
QString undoneText(const QStringList& bills);
// The same for bills only cancelled there (future charges stopped, no money
// given back) with no reversal kept.
QString stoppedText(const QStringList& bills);

// The rows this desk may settle: its workstation's own, and those nobody has
// touched for longer than any wait lasts; another desk may still be waiting
// on the rest.
bool settleableHere(const JournalEntry& e);
QList<JournalEntry> settleableHere(const QList<JournalEntry>& rows);

// Whether a bill's receipt was kept: the number of a payment row of the bill, if any.
std::optional<int> receiptOfBill(db::Connection& c, const QString& billId);

// What getPaymentBillInfo tells of a bill.
enum class BillLife { Unknown, Absent, Live, Ended };
BillLife billLife(const Outcome& info);

// Gives back a bill's money and ends it: the transactions charged back or
// cancelled, then the bill cancelled. Accepted when both were. timeoutMs 0:
// each operation's own.
Outcome cancelWholeBill(const Client& client, const QString& billId, int timeoutMs = 0);

// How settling went, for the user.
struct Settlement {
    QStringList unknown; // bills the service could not be asked about, still in the journal
    QStringList cancelPending; // bills left live with no receipt that could not be cancelled
    QStringList undone; // bills whose money went back with no reversal kept
    QStringList stopped; // bills cancelled (no money given back) with no reversal kept
    // A bill history's cancel left half-way: finished now, or still to finish.
    struct Cancel {
        QString billId;
        bool finished = false;
        bool live = false; // still running at the service (the cancel again refused)
        bool moneyBack = false; // some of its money was given back
        bool chargesStopped = false; // some of its charges were cancelled
    };
    QList<Cancel> cancels;
    bool clean() const
    {
        return unknown.isEmpty() && cancelPending.isEmpty() && undone.isEmpty() && stopped.isEmpty() && cancels.isEmpty();
    }
    // What names every bill left, a line each kind; empty when clean.
    QString text() const;
};

// Settles the rows: a bill whose receipt was kept is attached; one live with
// no receipt is cancelled (its money given back); one the service no longer
// holds is refused; a take-back whose outcome was unknown is looked up among
// its bill's transactions; a bill history's cancel left half-way is finished
// by cancelling the bill again. A row that cannot be settled stays as it is;
// one of an operation not known is never asked about and is listed as not known.
// Take-backs done with no reversal kept are not undone: they are reported.
// limitMs, when not 0, bounds the whole settle: the rows not reached by then
// stay as they are and are reported as not known.
// Throws db::DbError when the journal cannot be written.
Settlement settle(db::Connection& c, const Client& client, const QList<JournalEntry>& rows, int limitMs = 0);

} // namespace qv::net::galaxpay
