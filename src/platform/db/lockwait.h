#pragma once
// The box of a wait for another desk's lock, one for every kind of wait: a
// transaction's begin or a table's lock taken in short tries, and a statement
// that the server holds back behind another desk's row or table. Inside the
// database layer only.
#include "platform/progress/progress.h"

#include <QString>
#include <optional>

namespace qv::db {

// What a wait names: "a tabela Caixa", or "o banco de dados" for no table.
QString waitedFor(const QString& table);
// The table of waitedFor()'s text; empty for the database.
QString tableWaitedFor(const QString& what);
// The statements sent together from the one at (from 0) on: the one an
// exchange waits at and those after it (the server may hold back what it
// answered before, and a BEGIN never waits).
QString statementsFrom(const QString& sql, std::size_t at);
// The first table the statements write or lock, as they name it; empty for none.
QString tableWritten(const QString& statements);
// The one table that the statements sent together (one a line end) from
// the one at `from` on write or lock, the postings' keys left aside; empty
// for none, or for more than one.
QString onlyTableWritten(const QString& sql, std::size_t from);

class LockWaitBox {
public:
    // Only the interface thread shows a box; a wait elsewhere stays silent.
    static bool possible();
    // what: waitedFor()'s text; limitMs the connection's lock limit.
    LockWaitBox(const QString& what, int limitMs);
    ~LockWaitBox();
    LockWaitBox(const LockWaitBox&) = delete;
    LockWaitBox& operator=(const LockWaitBox&) = delete;
    // How long it has waited; the box shows once the run's delay is over,
    // or at once with now. At "Cancela" throws LockWaitCancelled, or
    // progress::Cancelled when the wait belongs to a run of its owner.
    void step(qint64 waitedMs, bool now = false);
    const QString& what() const { return what_; }
    // Whether a box of a wait is up on this thread: a statement it tries
    // with does not open another.
    static bool anyOpen();

private:
    QString what_;
    int limitMs_;
    bool owned_;
    std::optional<progress::Run> run_;
};

} // namespace qv::db
