#pragma once
// What holds a desk in a test (a server process stopped, a path that passes
// nothing) undone at the hang limit, so that a desk that waits for it fails
// the test instead of hanging it.
#include "pgproxy.h"
#include "platform/db/connection.h"
#include "platform/db/timelimits.h"
#include "support/hang.h"
#include "support/progressbox.h"

#include <QDeadlineTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <thread>

namespace qv::test {

// Runs undo once the hang limit has passed without the call under way
// returning (done() then says so); nothing when the call returned first.
class Unstick {
public:
    explicit Unstick(std::function<void()> undo)
        : thread_([this, undo = std::move(undo)] {
            QDeadlineTimer deadline(kHangMs);
            while (!returned_ && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!returned_) {
                done_ = true;
                undo();
            }
        })
    {
    }
    ~Unstick() { finish(); }
    Unstick(const Unstick&) = delete;
    Unstick& operator=(const Unstick&) = delete;
    // The call has returned: whether the limit undid the hold first.
    bool done()
    {
        finish();
        return done_;
    }

private:
    void finish()
    {
        returned_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    std::atomic<bool> returned_ = false, done_ = false;
    std::thread thread_;
};

// A server process stopped as by SIGSTOP, and run again at the latest when this goes.
class StoppedProcess {
public:
    StoppedProcess() = default;
    ~StoppedProcess() { resume(); }
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;
    void stop(pid_t pid)
    {
        if (!stopped_ && ::kill(pid, SIGSTOP) == 0) {
            pid_ = pid;
            stopped_ = true;
        }
    }
    void resume()
    {
        if (const pid_t pid = pid_.exchange(0))
            ::kill(pid, SIGCONT);
    }
    bool wasStopped() const { return stopped_; }

private:
    std::atomic<pid_t> pid_ = 0;
    std::atomic<bool> stopped_ = false;
};

// The session of desk ended under whatever uses it: on PostgreSQL by its
// server (its process terminated from watching, and gone), so that its next
// statement finds it dead; on SQLite made again as the heartbeat's
// reconnection makes it. False when it could not be ended.
inline bool endSession(db::Connection& desk, db::Connection& watching)
{
    if (desk.engine() != db::Engine::PostgreSQL)
        return desk.reconnect();
    const int pid = desk.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    watching.scalar(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    const QString there = QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1").arg(pid);
    QDeadlineTimer deadline(kHangMs);
    while (!deadline.hasExpired() && watching.scalar(there).toInt() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return watching.scalar(there).toInt() == 0;
}

// A desk whose posting waits for desk B, Cancela pressed at the box once
// the server can take no cancel: the desk's own server process stopped, or
// the path to the server passing nothing (the desk reaches it through a
// proxy). Its limits are such that only a hang reaches them.
class StalledCancel {
public:
    enum class Stall { ServerProcessStopped, PathPassesNothing };
    StalledCancel(const db::DataLink& server, Stall stall)
        : stall_(stall)
        , proxy_(server)
    {
        desk_ = db::Connection::open(stall == Stall::PathPassesNothing ? proxy_.link() : server, QStringLiteral("main"));
        db::setTimeLimits(*desk_, { 4 * kHangMs, 4 * kHangMs });
        backend_ = pid_t(desk_->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt());
    }
    db::Connection& desk() { return *desk_; }
    bool pathPassesNothing() const { return stall_ == Stall::PathPassesNothing; }
    // Runs confirm, whose posting waits for desk B: at the box's first breath
    // the server is made to take no cancel, and Cancela pressed. False when
    // no box came, or when the desk waited for the stall until the hang
    // limit undid it.
    bool cancel(const std::function<void()>& confirm)
    {
        Unstick unstick([this] { undoStall(); });
        bool stalled = false;
        {
            ProgressBoxWatch box([&](const QString&) {
                if (!stalled) {
                    stalled = true;
                    pathPassesNothing() ? proxy_.setForwarding(false) : stopped_.stop(backend_);
                }
                return true;
            });
            confirm();
        }
        return stalled && !unstick.done();
    }
    // Once desk B has let go: on a path that passed nothing, the server runs
    // what it had until kept() says so (false at the hang limit); then the
    // stall is undone.
    bool undo(const std::function<bool()>& kept)
    {
        bool ran = true;
        if (pathPassesNothing()) {
            QDeadlineTimer deadline(kHangMs);
            while (!kept() && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ran = kept();
        }
        undoStall();
        return ran;
    }

private:
    void undoStall()
    {
        stopped_.resume();
        proxy_.setForwarding(true);
    }
    Stall stall_;
    tools::PgProxy proxy_;
    std::unique_ptr<db::Connection> desk_;
    pid_t backend_ = 0;
    StoppedProcess stopped_;
};

} // namespace qv::test
