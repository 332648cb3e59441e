#pragma once
#include "platform/db/connection.h"
#include "platform/db/timelimits.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::db {

// Reads that need not wait for one another, run on a connection of their own
// to c's database, on a thread of their own, while the caller goes on with c:
// a long report's independent counts side by side. They see what other
// connections have committed, so they read nothing the caller's connection
// has not committed. Their results go where their steps write them, to be
// read only once finish() has returned.
class Alongside {
public:
    using Step = std::function<void(Connection&)>;
    Alongside(const Connection& c, std::vector<Step> steps);
    // Stops the step under way (a cancelled run): its statement is
    // cancelled at the server or interrupted, and the steps after it do not run.
    ~Alongside();
    Alongside(const Alongside&) = delete;
    Alongside& operator=(const Alongside&) = delete;

    // Waits for the steps, calling `meanwhile` every few hundredths of a
    // second (a progress step: it may throw, and the steps then stop). A
    // step's exception is thrown here. When no connection of their own could
    // be opened, the steps not run are run here, on c.
    void finish(Connection& c, const std::function<void()>& meanwhile);

    // While one lives, steps run on the caller's connection by finish(), as
    // without a connection of their own: the benchmark's raw replay and its
    // trace then see every statement of the work, on the connection they watch.
    class OnTheCaller {
    public:
        OnTheCaller();
        ~OnTheCaller();
        OnTheCaller(const OnTheCaller&) = delete;
        OnTheCaller& operator=(const OnTheCaller&) = delete;
    };

private:
    void run(DataLink link, TimeLimits limits);
    std::vector<Step> steps_;
    std::atomic<size_t> done_ { 0 };
    std::atomic<bool> stop_ { false }, opened_ { false };
    std::mutex m_;
    std::condition_variable cv_;
    bool ended_ = false;
    std::exception_ptr error_;
    Connection* side_ = nullptr; // while the steps run on it; under m_
    std::thread thread_;
};

} // namespace qv::db
