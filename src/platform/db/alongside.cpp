#include "platform/db/alongside.h"

#include "platform/db/dberror.h"

#include <chrono>

namespace qv::db {

namespace {

// SQLite's page cache of a connection alongside, in KiB. Its reads are single
// passes; a page cache of the desk's size is fresh memory of the thread's own
// heap, and a fresh page cost more here than reading the page again from the
// system's file cache (the defaulters' count of a long range took twice as
// long beside the desk's statements).
constexpr int kSidePageCacheKb = 2 * 1024;

std::atomic<int> g_onTheCaller { 0 };

// How often a stopped step's statement is stopped again until its thread ends.
constexpr int kStopAgainMs = 100;

} // namespace

Alongside::OnTheCaller::OnTheCaller()
{
    ++g_onTheCaller;
}

Alongside::OnTheCaller::~OnTheCaller()
{
    --g_onTheCaller;
}

Alongside::Alongside(const Connection& c, std::vector<Step> steps)
    : steps_(std::move(steps))
{
    if (g_onTheCaller > 0)
        ended_ = true;
    else
        thread_ = std::thread(&Alongside::run, this, c.dataLink(), timeLimits(c));
}

Alongside::~Alongside()
{
    stop_ = true;
    if (!thread_.joinable())
        return;
    // A statement that was about to start when it was stopped is stopped again.
    std::unique_lock lock(m_);
    while (!ended_) {
        if (side_)
            side_->cancelStatement();
        cv_.wait_for(lock, std::chrono::milliseconds(kStopAgainMs));
    }
    lock.unlock();
    thread_.join();
}

void Alongside::run(DataLink link, TimeLimits limits)
{
    try {
        std::unique_ptr<Connection> side;
        try {
            side = Connection::open(link, QStringLiteral("alongside"));
            setTimeLimits(*side, limits);
            if (side->engine() == Engine::SQLite)
                side->exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kSidePageCacheKb));
            opened_ = true;
        } catch (const DbError&) {
            // Left to the caller's connection (a server out of connections).
        }
        if (side) {
            struct Exposed {
                Alongside& a;
                Exposed(Alongside& to, Connection* c)
                    : a(to)
                {
                    std::lock_guard lock(a.m_);
                    a.side_ = c;
                }
                ~Exposed()
                {
                    std::lock_guard lock(a.m_);
                    a.side_ = nullptr;
                }
            } exposed(*this, side.get());
            for (; done_ < steps_.size() && !stop_; ++done_)
                steps_[done_](*side);
            giveBackMemory(*side);
        }
    } catch (...) {
        error_ = std::current_exception();
    }
    std::lock_guard lock(m_);
    ended_ = true;
    cv_.notify_all();
}

void Alongside::finish(Connection& c, const std::function<void()>& meanwhile)
{
    for (;;) {
        if (meanwhile)
            meanwhile();
        std::unique_lock lock(m_);
        if (cv_.wait_for(lock, std::chrono::milliseconds(20), [this] { return ended_; }))
            break;
    }
    if (thread_.joinable())
        thread_.join();
    if (error_)
        std::rethrow_exception(error_);
    if (!opened_)
        for (; done_ < steps_.size(); ++done_)
            steps_[done_](c);
}

} // namespace qv::db
