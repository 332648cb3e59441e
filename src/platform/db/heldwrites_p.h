#pragma once
// Private to the db library: included by its own .cpp files only, so that
// nothing outside it holds, sends or drops a posting's writes but Posting.
#include "platform/db/connection.h"
#include "platform/db/dberror.h"

#include <QSqlError>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace qv::db {

// PostgreSQL, inside a posting: its BEGIN and each write whose only answer
// is its row count are held, and go to the server in one exchange with the
// connection's next statement, or with its COMMIT. Across a network each
// would otherwise be a round trip. On SQLite nothing is held. One for each
// connection.
class HeldWrites {
public:
    explicit HeldWrites(Connection& c)
        : c_(c)
    {
    }
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;
    static HeldWrites& of(Connection& c) { return *c.held_; }

    // Nests; off again at the last hold(false).
    void hold(bool on);
    bool holding() const { return depth_ > 0; }
    bool any() const { return !writes_.empty(); }
    // Held writes that change something: more than the transaction's BEGIN.
    bool changes() const { return writes_.size() > (beginHeld_ ? 1u : 0u); }
    // Nothing of the transaction has gone to the server: its BEGIN alone is held.
    bool nothingSent() const { return beginHeld_ && writes_.size() == 1; }

    // A write held, its values written in; step and stepText are what its
    // failure is told as. With mustChange a write that changes no row has failed.
    void add(const QString& sql, const QString& step, const QString& stepText, bool mustChange);
    // The outermost transaction's BEGIN, told as step when it fails.
    void addBegin(const QString& step);

    // Sends what is held. `then` (a transaction's own statement) goes in the
    // same exchange, a COMMIT or a savepoint's RELEASE after the writes that
    // must change a row guarded; true when it went and ran. A held write the server refused,
    // or that changed no row it had to, throws HeldWriteFailed naming the
    // step it was written under, and the transaction can no longer be committed.
    bool send(const QString& then = QString());

    // What is held, then `then` (one statement or several), in one exchange.
    // then's results, up to the first that failed, and that failure's text
    // and SQLSTATE; a held write's failure throws as send's does. With
    // guardChanges a write that must change a row is refused by the server
    // itself when it changes none, so that nothing after it runs.
    struct Answer {
        std::vector<std::shared_ptr<pg_result>> results;
        QString error, code;
    };
    Answer sendWith(const QString& then, bool guardChanges = false);

    // A held write that failed in this transaction, even one its caller let
    // pass: nothing is left to commit.
    const std::optional<HeldWriteFailed>& failure() const { return failed_; }
    // A transaction or savepoint rolled back: what is held came after it
    // began (beginning one sends what is held), and goes with it, failure
    // and all; the failure becomes `before`, the one from before it began.
    // True when the outermost BEGIN was still held: nothing reached the server.
    bool drop(const std::optional<HeldWriteFailed>& before);
    // The session is made again: what is held belongs to the old one's
    // transaction, and sent on the new one it would be kept on its own.
    void forget();

private:
    struct Write {
        QString sql; // with its values written in
        QString step, stepText; // what its failure is told as
        bool mustChange; // a write that changes no row has failed
    };
    Connection& c_;
    std::vector<Write> writes_;
    int depth_ = 0;
    std::optional<HeldWriteFailed> failed_;
    bool beginHeld_ = false; // the outermost BEGIN is among the held writes, not yet sent
};

// A posting's writes held while it runs, on this thread: what
// beforeActingOutside sends.
class HoldingWrites {
public:
    explicit HoldingWrites(Connection& c);
    ~HoldingWrites();
    HoldingWrites(const HoldingWrites&) = delete;
    HoldingWrites& operator=(const HoldingWrites&) = delete;

private:
    Connection& c_;
};

// PostgreSQL: statements sent together in one exchange with the server, run
// one after the other until one fails (Qt's driver reads the first one's
// result only). No error when all ran, else the server's, its SQLSTATE as
// the native code; a connection lost, or a statement its limit cut, throws.
QSqlError sendTogether(Connection& c, const QString& sql);

// libpq's connection behind Qt's; null on SQLite or when it is closed.
pg_conn* pgHandle(const QSqlDatabase& db);

} // namespace qv::db
