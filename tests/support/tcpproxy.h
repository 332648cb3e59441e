#pragma once
#include "platform/db/datalink.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <thread>

namespace qv::test {

// A port on the loopback interface in front of the PostgreSQL server of a
// data link, for tests of a network or a server that fails. Forwarding can be
// held: the bytes are taken and nothing comes back, as from a server that has
// stopped answering. In RefuseLogin mode there is no server behind it: every
// login is asked for its password and refused as a server refuses a wrong
// one. Its thread ends with it.
class TcpProxy {
public:
    enum class Mode { Forward, RefuseLogin };
    explicit TcpProxy(const db::DataLink& server, Mode mode = Mode::Forward);
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    quint16 port() const { return port_; }
    // The same database, reached through this port.
    db::DataLink link() const;
    void setForwarding(bool on) { forwarding_ = on; }
    // What the clients sent, one entry per round trip: the bytes a client
    // sent before the server's next answer. Forgotten by forget().
    QList<QByteArray> exchanges() const;
    void forget();

private:
    void run();

    db::DataLink server_;
    Mode mode_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> forwarding_ { true };
    std::atomic<bool> stop_ { false };
    mutable std::mutex m_;
    QList<QByteArray> exchanges_;
    std::thread thread_;
};

} // namespace qv::test
