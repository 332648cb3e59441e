#include "platform/db/exchange_p.h"

#include "platform/db/connection_p.h"
#include "platform/db/lockwait.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>

namespace qv::db {

bool ran(const pg_result* r)
{
    const ExecStatusType status = PQresultStatus(r);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

QString failureOf(const pg_result* r)
{
    return QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
}

namespace {

// Between two looks at the box of a wait, and before the server is first
// asked whether the session waits for another desk (the box's own delay
// when longer), in ms.
constexpr int kLookMs = 200;
// Between two breaths of a run's box while its statement runs, in ms.
constexpr int kBreathMs = 50;
// How often a slow statement that waited for no lock is asked about again.
constexpr int kAskAgainMs = 1000;
// How long "Cancela" waits for the server to take its cancel and give the
// statement up, in ms: the box's own scale. Past it the session is given
// up for good, whatever the server or the path does.
constexpr int kCancelAnsweredMs = 5000;

// What the statements not yet answered may still do at the server once
// nobody reads their answers: commit, when a COMMIT is among them, or a
// write that runs outside a transaction. inTransaction: the session was in
// one when they were sent.
bool mayCommit(const QString& statements, bool inTransaction)
{
    for (const QString& one : statements.split(QStringLiteral(";\n"))) {
        const QString s = one.trimmed().toUpper();
        if (s.startsWith(QLatin1String("BEGIN")) || s.startsWith(QLatin1String("START TRANSACTION")))
            inTransaction = true;
        else if (s.startsWith(QLatin1String("COMMIT")) || s.startsWith(QLatin1String("END")))
            return inTransaction;
        else if (s.startsWith(QLatin1String("ROLLBACK")) && !s.contains(QLatin1String(" TO ")))
            inTransaction = false;
        else if (!inTransaction && !s.isEmpty() && !s.startsWith(QLatin1String("SELECT")) && !s.startsWith(QLatin1String("SET "))
            && !s.startsWith(QLatin1String("SHOW ")))
            return true;
    }
    return false;
}

// The answers of one exchange as they come, awaited as exchange() says.
class Answers {
public:
    Answers(Connection& c, PGconn* pg, const QString& sql, bool inTransaction, Exchange& e, const StepOf& stepOf)
        : c_(c)
        , pg_(pg)
        , sql_(sql)
        , inTransaction_(inTransaction)
        , e_(e)
        , stepOf_(stepOf)
    {
    }

    // False when a statement failed or the connection broke.
    bool read()
    {
        if (!LockWaitBox::possible() || LockWaitBox::anyOpen())
            return readToTheEnd();
        return readInLooks();
    }

private:
    enum class Look { Quiet, Came, Broken };

    void take(PGresult* r)
    {
        ok_ = ok_ && ran(r);
        e_.results.emplace_back(r, PQclear);
    }
    bool readToTheEnd()
    {
        while (PGresult* r = PQgetResult(pg_))
            take(r);
        complete_ = true;
        return ok_;
    }
    // Takes what has come of the answer without waiting; true once it is all in.
    bool drain()
    {
        while (!complete_ && !PQisBusy(pg_))
            if (PGresult* r = PQgetResult(pg_))
                take(r);
            else
                complete_ = true;
        return complete_;
    }
    // Waits for the next piece of the answer for at most ms.
    Look look(qint64 ms)
    {
        pollfd socket { PQsocket(pg_), POLLIN, 0 };
        const int ready = ::poll(&socket, 1, int(ms));
        if (ready == 0 || (ready < 0 && errno == EINTR))
            return Look::Quiet;
        // A connection that broke is told in the results libpq makes of it.
        return PQconsumeInput(pg_) ? Look::Came : Look::Broken;
    }
    // What was sent stands as the server ran it: its COMMIT went through.
    bool ended() const { return ok_ && PQtransactionStatus(pg_) == PQTRANS_IDLE; }

    // The answers awaited in short looks: a statement the server holds back
    // past about a second is asked about, and its wait shown in the box.
    bool readInLooks()
    {
        const bool breathing = progress::breathing();
        waited_.start();
        askAt_ = std::max(kLookMs, progress::showDelayMs());
        for (;;) {
            if (drain())
                return ok_;
            if (!box_ && breathing && progress::breathe()) {
                if (stopAtServer(QString()))
                    return true;
                throw progress::Cancelled();
            }
            qint64 slice = box_ ? kLookMs : std::clamp<qint64>(askAt_ - waited_.elapsed(), 1, kLookMs);
            if (asking_ || breathing)
                slice = std::min<qint64>(slice, kBreathMs);
            const Look came = look(slice);
            if (came == Look::Broken) {
                readToTheEnd();
                return false;
            }
            if (came == Look::Came)
                continue;
            // Past its delay already when it opens: shown at once.
            const bool now = !box_ && waited_.elapsed() >= askAt_ && boxOpens();
            if (box_ && stepBox(now))
                return true;
        }
    }

    // Whether the statement waits for another desk's lock, asked on a
    // connection of its own; true when the box of the wait opens now.
    bool boxOpens()
    {
        const std::size_t at = e_.results.size();
        const Connection::LockWait w = c_.lockWaitedFor(PQbackendPID(pg_), stepOf_(at), statementsFrom(sql_, at));
        asking_ = w.is == Connection::LockWait::Is::Asking;
        if (w.is == Connection::LockWait::Is::No)
            askAt_ = waited_.elapsed() + kAskAgainMs;
        // Nobody could tell in time: the box shows all the same, so that
        // "Cancela" is there, naming what the statements still out write.
        if (w.is == Connection::LockWait::Is::Unknown)
            box_.emplace(waitedFor(onlyTableWritten(sql_, at)), timeLimits(c_).lockMs);
        if (w.is == Connection::LockWait::Is::Yes)
            box_.emplace(w.what, timeLimits(c_).lockMs);
        return box_.has_value();
    }

    // The box's next step; its "Cancela" stops the statement at the server.
    // True when what ran stands all the same: a COMMIT that went through
    // before the cancel is kept, as it ran; anything else the user stopped
    // is undone with its transaction, and the cancel thrown on.
    bool stepBox(bool now)
    {
        try {
            box_->step(waited_.elapsed(), now);
            return false;
        } catch (const LockWaitCancelled&) {
            if (stopAtServer(box_->what()))
                return true;
            throw;
        } catch (const progress::Cancelled&) {
            // The run's owner unwinds it, whatever the server still does.
            if (stopAtServer(QString()))
                return true;
            throw;
        }
    }

    // "Cancela" at the wait: the statement is cancelled at the server, and
    // the windows still repaint until the server has given it up and has
    // taken the cancel. True when what ran stands: a COMMIT that went
    // through first. Past kCancelAnsweredMs the session is given up; a COMMIT
    // that may still go through then ends the wait as one whose outcome is
    // not known (what: the wait's words).
    bool stopAtServer(const QString& what)
    {
        std::future<void> asked = cancelAtServer(withSession(c_, [](Session& s) { return s.cancel; }));
        // A statement that ended before the cancel reached the server leaves
        // it on its way to whatever the desk runs next: the desk goes on once
        // the server has taken it, or once the session is gone.
        const auto settled = [&] {
            return drain()
                && (PQstatus(pg_) != CONNECTION_OK || asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        };
        QDeadlineTimer answer(kCancelAnsweredMs);
        while (!settled() && !answer.hasExpired()) {
            if (complete_)
                asked.wait_for(std::chrono::milliseconds(kBreathMs));
            else
                look(kBreathMs);
            progress::breathe();
        }
        if (settled())
            return ended();
        // Nothing to tell the server with in time, or nothing comes back:
        // the session is given up, its connection shut without waiting for
        // the rest of its answer. The server ends the session when it next
        // looks at its client (client_connection_check_interval) or reads
        // from it, and undoes what it had not committed.
        const bool unknown = !complete_ && mayCommit(statementsFrom(sql_, e_.results.size()), inTransaction_);
        giveUpSession(c_, complete_ && ended(), unknown);
        if (complete_)
            return ended();
        if (unknown && !what.isEmpty())
            throw LockWaitCancelled(what, true);
        return false;
    }

    Connection& c_;
    PGconn* pg_;
    const QString& sql_;
    const bool inTransaction_;
    Exchange& e_;
    const StepOf& stepOf_;
    bool ok_ = true;
    bool complete_ = false; // every answer is in
    // The looks' own: how long it has waited, when the server is asked what
    // the statement waits for, whether an answer is still due, the box.
    QElapsedTimer waited_;
    qint64 askAt_ = 0;
    bool asking_ = false;
    std::optional<LockWaitBox> box_;
};

} // namespace

Exchange exchange(Connection& c, PGconn* pg, const QString& sql, const StepOf& stepOf)
{
    Exchange e;
    const bool inTransaction = PQtransactionStatus(pg) != PQTRANS_IDLE;
    watched(
        c,
        [&] {
            if (!PQsendQuery(pg, sql.toUtf8().constData()))
                return false;
            return Answers(c, pg, sql, inTransaction, e, stepOf).read();
        },
        &e.cut);
    return e;
}

} // namespace qv::db
