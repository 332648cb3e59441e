#pragma once
#include "platform/db/connection.h"

#include <functional>
#include <optional>

namespace qv::db {

// "Cancela" pressed in the box of a wait for another desk's lock, outside any
// progress run: the transaction is rolled back and nothing was kept. A
// posting ends on it refused, told as a write that did not happen ("Gravando
// na tabela !" with the table); any other caller takes it as a failed write.
// With outcomeUnknown the session was given up while its COMMIT was on its
// way: the server may have kept it, which settleGivenUp() lets a caller
// find out before anything is posted again.
class LockWaitCancelled : public DbError {
public:
    explicit LockWaitCancelled(const QString& what, bool outcomeUnknown = false);
    const QString& waitedFor() const { return waitedFor_; }
    // The table waited for, as a failed write names it ("Banco de Dados" for none).
    QString table() const;
    bool outcomeUnknown() const { return outcomeUnknown_; }

private:
    QString waitedFor_;
    bool outcomeUnknown_;
};

// A wait for another desk's lock that reached the connection's lock limit:
// the transaction is rolled back and nothing was kept. It carries the
// database's own refusal and what was waited for, so that whatever window
// it runs under tells it as a write that did not happen ("Gravando na
// tabela !" with the table), never only logs it.
class LockWaitLimit : public DbError {
public:
    LockWaitLimit(const DbError& refusal, const QString& what);
    const QString& waitedFor() const { return waitedFor_; }
    // The table waited for, as a failed write names it ("Banco de Dados" for none).
    QString table() const;

private:
    QString waitedFor_;
};

// A write transaction that rolls back unless committed, so that an exception
// or an early return never leaves half a posting behind. Opened inside another
// transaction it becomes a savepoint of it: its commit keeps its work for the
// outer commit, its rollback undoes only its own work.
// On SQLite the outer transaction takes the write lock at once (BEGIN
// IMMEDIATE), so two workstations never deadlock half-way through a posting.
// A wait there for another desk, and in lockTable, shows the progress box
// past about a second, naming what it waits for (waitingFor: the table the
// transaction writes first; the database when empty), and "Cancela" ends it:
// LockWaitCancelled, or progress::Cancelled inside a run; at the lock limit
// it ends with LockWaitLimit.
class Transaction {
public:
    explicit Transaction(Connection& connection, const QString& waitingFor = QString());
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit(); // throws DbError; then nothing is kept
    void rollback(); // never throws
    bool isActive() const { return active_; }

private:
    void beginImmediate(const QString& waitingFor);
    void holdBegin(const QString& waitingFor);
    void keepFailure();
    Connection& c_;
    QString savepoint_; // empty for the outermost transaction
    // A savepoint's: the outer transaction's held write that failed before it began.
    std::optional<HeldWriteFailed> outerFailure_;
    bool active_ = false;
};

// A session given up while its COMMIT was on its way (LockWaitCancelled's
// outcomeUnknown) is ended at the server from the connection's fresh
// session, and waited for until it is gone, in the box of a wait for
// another desk, so that what it did is known for good: after this returns,
// nothing of it can still be kept. Every transaction begins with it; a
// caller that reads what the posting wrote, to tell whether it was kept,
// calls it first. Throws LockWaitCancelled at "Cancela" and LockWaitLimit
// at the connection's lock limit, the session still to be settled.
void settleGivenUp(Connection& c);

// Keeps every other connection from writing the table until the current
// transaction ends, for a read-then-write that another workstation may run
// at the same moment (a first row appended by both). SQLite's write
// transaction already keeps the others out.
void lockTable(Connection& connection, const QString& table);

// Runs work inside a savepoint of the current transaction. On a DbError the
// savepoint is rolled back and false is returned, so that the transaction can
// go on (PostgreSQL would otherwise refuse every later statement); a wait the
// user stopped (LockWaitCancelled) ends the whole transaction instead.
bool attempt(Connection& connection, const std::function<void()>& work, QString* error = nullptr);

} // namespace qv::db
