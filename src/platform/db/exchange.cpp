#include "platform/db/exchange_p.h"

#include "platform/db/connection_p.h"
#include "platform/db/lockwait.h"
#include "platform/db/timelimits.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>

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
// statement up, in ms: the box's own scale. Past it the session is given up.
constexpr int kCancelAnsweredMs = 5000;

// The results of an exchange as they come, awaited as exchange() says.
bool readAnswers(Connection& c, PGconn* pg, const QString& sql, Exchange& e, const StepOf& stepOf)
{
    bool ok = true;
    const auto take = [&](PGresult* r) {
        ok = ok && ran(r);
        e.results.emplace_back(r, PQclear);
    };
    const auto readToTheEnd = [&] {
        while (PGresult* r = PQgetResult(pg))
            take(r);
    };
    if (!LockWaitBox::possible() || LockWaitBox::anyOpen()) {
        readToTheEnd();
        return ok;
    }
    // Waits for the next piece of the answer for at most ms; false when the
    // connection broke, which libpq's results then tell.
    const auto look = [&](qint64 ms) {
        pollfd socket { PQsocket(pg), POLLIN, 0 };
        const int ready = ::poll(&socket, 1, int(ms));
        return ready == 0 || (ready < 0 && errno == EINTR) || PQconsumeInput(pg);
    };
    // Until the server has given the statement up, the windows still repaint.
    // True when what it ran stands: a COMMIT that went through first.
    const auto stopAtServer = [&] {
        std::future<void> asked = cancelAtServer(withSession(c, [](Session& s) { return s.cancel; }));
        bool complete = false;
        // Takes what has come of the answer without waiting; true once it is all in.
        const auto drain = [&] {
            while (!complete && !PQisBusy(pg))
                if (PGresult* r = PQgetResult(pg))
                    take(r);
                else
                    complete = true;
            return complete;
        };
        // A statement that ended before the cancel reached the server leaves
        // it on its way to whatever the desk runs next: the desk goes on once
        // the server has taken it, or once the session is gone.
        const auto settled = [&] {
            return drain()
                && (PQstatus(pg) != CONNECTION_OK || asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        };
        QDeadlineTimer answer(kCancelAnsweredMs);
        while (!settled() && !answer.hasExpired()) {
            if (complete)
                asked.wait_for(std::chrono::milliseconds(kBreathMs));
            else
                look(kBreathMs);
            progress::breathe();
        }
        if (!settled()) {
            // Nothing to tell the server with in time: the session is given
            // up. Its end reaches the server on the session's own connection,
            // which the server looks at while the statement waits; the rest
            // of the answer or the connection's end then tells whether a
            // COMMIT went through first.
            if (!complete)
                ::shutdown(PQsocket(pg), SHUT_WR);
            while (!drain()) {
                look(kBreathMs);
                progress::breathe();
            }
            giveUpSession(c, ok && PQtransactionStatus(pg) == PQTRANS_IDLE);
        }
        return ok && PQtransactionStatus(pg) == PQTRANS_IDLE;
    };
    const bool breathing = progress::breathing();
    QElapsedTimer waited;
    waited.start();
    qint64 askAt = std::max(kLookMs, progress::showDelayMs());
    std::optional<LockWaitBox> box;
    bool asking = false;
    for (;;) {
        while (!PQisBusy(pg)) {
            PGresult* r = PQgetResult(pg);
            if (!r)
                return ok;
            take(r);
        }
        if (!box && breathing && progress::breathe()) {
            if (stopAtServer())
                return true;
            throw progress::Cancelled();
        }
        qint64 slice = box ? kLookMs : std::clamp<qint64>(askAt - waited.elapsed(), 1, kLookMs);
        if (asking || breathing)
            slice = std::min<qint64>(slice, kBreathMs);
        pollfd socket { PQsocket(pg), POLLIN, 0 };
        const int ready = ::poll(&socket, 1, int(slice));
        if (ready != 0) {
            if (ready < 0 && errno == EINTR)
                continue;
            // A connection that broke is told in the results libpq makes of it.
            if (!PQconsumeInput(pg)) {
                readToTheEnd();
                return false;
            }
            continue;
        }
        // Past its delay already when it opens: shown at once.
        bool now = false;
        if (!box && waited.elapsed() >= askAt) {
            const Connection::LockWait w
                = c.lockWaitedFor(PQbackendPID(pg), stepOf(e.results.size()), statementsFrom(sql, e.results.size()));
            asking = w.is == Connection::LockWait::Is::Asking;
            if (w.is == Connection::LockWait::Is::No)
                askAt = waited.elapsed() + kAskAgainMs;
            // Nobody could tell in time: the box shows all the same, so that
            // "Cancela" is there, naming what the statements still out write.
            if (w.is == Connection::LockWait::Is::Unknown)
                box.emplace(waitedFor(onlyTableWritten(sql, e.results.size())), timeLimits(c).lockMs);
            if (w.is == Connection::LockWait::Is::Yes)
                box.emplace(w.what, timeLimits(c).lockMs);
            now = box.has_value();
        }
        if (!box)
            continue;
        try {
            box->step(waited.elapsed(), now);
        } catch (...) {
            // A COMMIT that went through before the cancel is kept, as it ran;
            // anything else the user stopped is undone with its transaction.
            if (stopAtServer())
                return true;
            throw;
        }
    }
}

} // namespace

Exchange exchange(Connection& c, PGconn* pg, const QString& sql, const StepOf& stepOf)
{
    Exchange e;
    watched(
        c,
        [&] {
            if (!PQsendQuery(pg, sql.toUtf8().constData()))
                return false;
            return readAnswers(c, pg, sql, e, stepOf);
        },
        &e.cut);
    return e;
}

} // namespace qv::db
