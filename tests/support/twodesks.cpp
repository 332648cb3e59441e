/*
 * Runs the same work on two threads as two workstations and holds each at a meeting point until
 * the other arrives. A counter under a mutex records arrivals, and a condition variable wakes the
 * one waiting.
 */
#include "support/twodesks.h"

#include "core/globals.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace qv::test {

void twoDesks(
    const db::DataLink& link, const std::function<void(int desk, db::Connection& c, const std::function<void()>& meet)>& desk)
{
    // Copied on the caller's thread before either desk starts.
    const LoginGlobals state = globals();
    std::mutex m;
    std::condition_variable cv;
    int arrived = 0;
    auto meet = [&] {
        std::unique_lock lock(m);
        ++arrived;
        cv.notify_all();
        // Bounded, so that a desk that failed before its meeting fails the
        // test rather than hanging it.
        if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return arrived >= 2; }))
            ADD_FAILURE() << "the other desk never reached its posting";
    };
    auto run = [&](int n) {
        bool met = false;
        auto meetOnce = [&] {
            // A desk counts once; calling twice would otherwise bring arrived to 2 without the
            // other desk.
            if (!met) {
                met = true;
                meet();
            }
        };
        {
            GlobalsOverride own;
            globals() = state;
            // An exception leaving a thread's function would end the whole test program.
            try {
                auto c = db::Connection::open(link, QStringLiteral("desk%1").arg(n));
                desk(n, *c, meetOnce);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "desk " << n << ": " << e.what();
            }
        }
        // Reached after an exception too, with the desk's connection already closed.
        meetOnce();
    };
    std::thread one(run, 1);
    std::thread two(run, 2);
    one.join();
    two.join();
}

} // namespace qv::test
