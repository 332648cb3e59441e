#include "platform/db/connection_p.h"

#include "platform/progress/progress.h"

// A statement of a run while it runs: the run's box breathes (the windows
// repaint, the box takes "Cancela"), and nothing else starts on its
// connection meanwhile. On SQLite the breath comes from the progress
// handler below; on PostgreSQL from the looks at libpq's answer
// (exchange.cpp); the box itself is the progress library's.

namespace qv::db {

Running::Running(Connection& c)
    : c_(c)
{
    if (c_.running_ > 0)
        throw DbError(refusal());
    ++c_.running_;
}

Running::~Running()
{
    --c_.running_;
}

QString Running::refusal()
{
    return QStringLiteral("outro comando em andamento nesta conexão");
}

int Connection::breathe(void* connection)
{
    auto* c = static_cast<Connection*>(connection);
    // Only a Query's own call: a transaction's end is never stopped half-way.
    if (c->running_ == 0 || !progress::breathe())
        return 0;
    c->stoppedByBox_ = true;
    return 1;
}

bool Query::mayBeStopped(const std::function<bool()>& call)
{
    const Running running(c_);
    c_.stoppedByBox_ = false;
    const bool ok = call();
    if (std::exchange(c_.stoppedByBox_, false))
        throw progress::Cancelled();
    return ok;
}

} // namespace qv::db
