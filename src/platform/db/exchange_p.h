#pragma once
// Private to the db library: a PostgreSQL exchange, the statements of one
// round trip sent together and their answers awaited, as held writes and a
// transaction's statements go. Included by its own .cpp files only.
#include "platform/db/connection.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace qv::db {

// Whether a result says its statement ran.
bool ran(const pg_result* r);
// A failed result's words, as the server gave them.
QString failureOf(const pg_result* r);

// Statements sent to the server in one exchange: a result each, in order, up
// to and including the first that failed (the server runs none after it).
struct Exchange {
    std::vector<std::shared_ptr<pg_result>> results;
    QString cut; // the watch's word when it ended the exchange
};

// Which table the statement at an index of an exchange writes; empty when not known.
using StepOf = std::function<QString(std::size_t)>;

// Sends the statements (one a line end) and reads their answers. On the
// interface thread the answer is awaited in short looks: a statement that
// the server holds back past about a second is asked about on a connection
// of its own, and when it waits for another desk's lock (or nobody can tell
// in time) the box of the wait shows, naming the table (stepOf names the
// table each statement writes); its "Cancela" cancels the statement at the
// server. Throws LockWaitCancelled (progress::Cancelled inside a run) once
// the server has given up the statement, or within a few seconds of the
// Cancela, the session given up, whatever the server does (outcomeUnknown
// when a COMMIT not answered may still go through there); a COMMIT that went
// through meanwhile is kept. Inside a run, the run's box breathes meanwhile,
// and its "Cancela" stops the statement the same way. Under the
// connection's watch (timelimits.h): a server past the client limit is cut off.
Exchange exchange(Connection& c, pg_conn* pg, const QString& sql, const StepOf& stepOf);

} // namespace qv::db
