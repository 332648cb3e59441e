#pragma once
#include "platform/db/datalink.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <thread>

namespace qv::tools {

// A port on the loopback interface in front of the PostgreSQL server of a
// data link, as a network between the program and its server. It counts the
// round trips (the program's bytes followed by the server's answer) and keeps
// what the program sent in each; with a delay, each round trip is held that
// long before it goes on. Forwarding can be held: the bytes are taken and
// nothing comes back, as from a server that has stopped answering. A
// client that shuts its side has that passed on, and still gets what the
// server answers until the server ends the connection. In
// RefuseLogin mode there is no server behind it: every login is asked for its
// password and refused as a server refuses a wrong one. Its thread ends with it.
class PgProxy {
public:
    enum class Mode { Forward, RefuseLogin };
    explicit PgProxy(const db::DataLink& server, Mode mode = Mode::Forward, double delayMs = 0);
    ~PgProxy();
    PgProxy(const PgProxy&) = delete;
    PgProxy& operator=(const PgProxy&) = delete;

    bool listening() const { return listener_ >= 0; }
    quint16 port() const { return port_; }
    // The same database, reached through this port.
    db::DataLink link() const;
    void setForwarding(bool on) { forwarding_ = on; }
    // Logins held: a connection made meanwhile is taken and nothing comes
    // back to it, as from a server slow to take connections, while those
    // made before go on. Let go, they go on too.
    void setHoldingLogins(bool on) { holdingLogins_ = on; }
    long long roundTrips() const { return roundTrips_; }
    // What the program sent, one entry per round trip. Forgotten by forget().
    QList<QByteArray> exchanges() const;
    void forget();

private:
    void run();

    db::DataLink server_;
    Mode mode_;
    long delayUs_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> forwarding_ { true };
    std::atomic<bool> holdingLogins_ { false };
    std::atomic<bool> stop_ { false };
    std::atomic<long long> roundTrips_ { 0 };
    mutable std::mutex m_;
    QList<QByteArray> exchanges_;
    std::thread thread_;
};

} // namespace qv::tools
