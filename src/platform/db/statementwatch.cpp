#include "platform/db/connection_p.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <utility>

namespace qv::db {
namespace {

QString notAnswered(int limitMs)
{
    return QStringLiteral("o banco de dados não respondeu em %1 s; conexão encerrada").arg((limitMs + 999) / 1000);
}

// Cuts the sockets of statements that have run past their deadline. One
// thread for the process, alive until it ends.
class Watchdog {
public:
    static Watchdog& instance()
    {
        static Watchdog* w = new Watchdog; // never destroyed: its thread runs to the end
        return *w;
    }
    quint64 arm(int fd, int ms) { return arm(fd, ms, nullptr); }
    // A streaming read: calls is odd while one of its fetches waits, and
    // only a fetch that has waited the whole limit is cut. Looked at every
    // quarter of the limit.
    quint64 arm(int fd, int ms, std::shared_ptr<const std::atomic<quint64>> calls)
    {
        std::lock_guard lock(m_);
        const quint64 token = ++serial_;
        const auto now = std::chrono::steady_clock::now();
        const std::chrono::milliseconds limit(ms);
        Entry e { fd, now + limit, false, limit, std::move(calls), 0, now };
        if (e.calls) {
            e.seen = e.calls->load(std::memory_order_relaxed);
            e.deadline = now + look(limit);
        }
        const auto deadline = e.deadline;
        armed_.emplace(token, std::move(e));
        // The thread is woken only when it would otherwise sleep past the new deadline.
        if (deadline < wakeAt_)
            cv_.notify_all();
        return token;
    }
    void disarm(quint64 token)
    {
        std::lock_guard lock(m_);
        armed_.erase(token);
    }
    bool fired(quint64 token)
    {
        std::lock_guard lock(m_);
        const auto it = armed_.find(token);
        return it != armed_.end() && it->second.fired;
    }

private:
    struct Entry {
        int fd;
        std::chrono::steady_clock::time_point deadline;
        bool fired;
        std::chrono::milliseconds limit;
        std::shared_ptr<const std::atomic<quint64>> calls; // a streaming read's, or none
        quint64 seen; // calls when last looked at
        std::chrono::steady_clock::time_point since; // when seen was first seen
    };
    static std::chrono::milliseconds look(std::chrono::milliseconds limit)
    {
        return std::max(limit / 4, std::chrono::milliseconds(1));
    }
    // Whether a streaming read's fetch has waited its whole limit; otherwise
    // its next look is set.
    static bool stalled(Entry& e, std::chrono::steady_clock::time_point now)
    {
        const quint64 calls = e.calls->load(std::memory_order_relaxed);
        if (calls % 2 == 0 || calls != e.seen) {
            // Between fetches, or another fetch since the last look.
            e.seen = calls;
            e.since = now;
        } else if (now - e.since >= e.limit) {
            return true;
        }
        e.deadline = std::min(now + look(e.limit), e.since + e.limit);
        return false;
    }
    Watchdog()
    {
        std::thread([this] { run(); }).detach();
    }
    void run()
    {
        std::unique_lock lock(m_);
        for (;;) {
            std::optional<std::chrono::steady_clock::time_point> next;
            const auto now = std::chrono::steady_clock::now();
            for (auto& [token, e] : armed_) {
                if (e.fired)
                    continue;
                if (e.deadline <= now && (!e.calls || stalled(e, now))) {
                    // The blocked call sees the connection end and returns.
                    ::shutdown(e.fd, SHUT_RDWR);
                    e.fired = true;
                } else if (!next || e.deadline < *next) {
                    next = e.deadline;
                }
            }
            wakeAt_ = next ? *next : std::chrono::steady_clock::time_point::max();
            if (next)
                cv_.wait_until(lock, *next);
            else
                cv_.wait(lock);
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::map<quint64, Entry> armed_;
    quint64 serial_ = 0;
    std::chrono::steady_clock::time_point wakeAt_ = std::chrono::steady_clock::time_point::max();
};

// The socket and client limit a watch of c arms the watchdog with; none on
// SQLite or without a limit.
std::optional<std::pair<int, int>> watchedSocket(const Connection& c)
{
    if (c.engine() != Engine::PostgreSQL)
        return std::nullopt;
    const auto [socket, limitMs] = withSession(c, [](Session& s) { return std::pair(s.socket, clientLimitOf(s)); });
    if (socket < 0 || limitMs <= 0)
        return std::nullopt;
    return std::pair(socket, limitMs);
}

} // namespace

StatementWatch::StatementWatch(const Connection& c)
{
    if (const auto watched = watchedSocket(c)) {
        limitMs_ = watched->second;
        token_ = Watchdog::instance().arm(watched->first, limitMs_);
    }
}

ArmedWatch::~ArmedWatch()
{
    if (token_)
        Watchdog::instance().disarm(token_);
}

bool ArmedWatch::fired() const
{
    return token_ && Watchdog::instance().fired(token_);
}

QString ArmedWatch::why() const
{
    return notAnswered(limitMs_);
}

StreamWatch::StreamWatch(const Connection& c)
{
    if (const auto watched = watchedSocket(c)) {
        limitMs_ = watched->second;
        calls_ = std::make_shared<std::atomic<quint64>>(0);
        token_ = Watchdog::instance().arm(watched->first, limitMs_, calls_);
    }
}

bool watched(const Connection& c, const std::function<bool()>& call, QString* cut)
{
    StatementWatch watch(c);
    if (call())
        return true;
    if (watch.fired() && cut)
        *cut = watch.why();
    return false;
}

} // namespace qv::db
