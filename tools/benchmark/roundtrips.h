#pragma once
#include "platform/db/datalink.h"

#include <atomic>
#include <thread>

namespace qv::tools {

// A port on the loopback interface in front of a PostgreSQL server that
// counts the exchanges between the program and the server: a round trip is
// the program's bytes followed by the server's answer. With a delay, each
// round trip is held that long before it goes on, as across a network.
class RoundTripProxy {
public:
    RoundTripProxy(const db::DataLink& server, double delayMs);
    ~RoundTripProxy();
    RoundTripProxy(const RoundTripProxy&) = delete;
    RoundTripProxy& operator=(const RoundTripProxy&) = delete;

    bool listening() const { return port_ != 0; }
    // The same database, reached through the proxy.
    db::DataLink link() const;
    long long roundTrips() const { return roundTrips_; }
    double delayMs() const { return delayUs_ / 1000.0; }

private:
    void run();

    db::DataLink server_;
    long delayUs_;
    int listener_ = -1;
    unsigned short port_ = 0;
    std::atomic<long long> roundTrips_ { 0 };
    std::atomic<bool> stop_ { false };
    std::thread thread_;
};

} // namespace qv::tools
