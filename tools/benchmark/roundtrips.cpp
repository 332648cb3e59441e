/*
 * Relays bytes between local clients and a PostgreSQL server, counting the turns and, if asked,
 * holding each one back. The constructor opens a loopback port and starts a thread on run(), which
 * joins an accepted client to a connection from connectTo() and copies both ways through
 * sendAll(). The answered flag in Pair decides which bytes begin a new round trip. The owner and
 * the thread share the atomic stop_ and roundTrips_, and the destructor sets the first and waits
 * for the thread.
 */
#include "roundtrips.h"

#include <QByteArray>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace qv::tools {
namespace {

// Returns a connected socket the caller must close, or -1. An empty host or one beginning with a
// slash means a Unix socket directory: an empty host with port 5432 gives
// /var/run/postgresql/.s.PGSQL.5432.
int connectTo(const db::DataLink& server)
{
    if (server.host.isEmpty() || server.host.startsWith(u'/')) {
        const QByteArray path = QStringLiteral("%1/.s.PGSQL.%2")
                                    .arg(server.host.isEmpty() ? QStringLiteral("/var/run/postgresql") : server.host)
                                    .arg(server.port)
                                    .toLocal8Bit();
        sockaddr_un a {};
        a.sun_family = AF_UNIX;
        // A path that just fills sun_path is refused too, which leaves room for the closing zero
        // already in the cleared struct.
        if (size_t(path.size()) >= sizeof a.sun_path)
            return -1;
        std::memcpy(a.sun_path, path.constData(), size_t(path.size()));
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            return fd;
        if (fd >= 0)
            close(fd);
        return -1;
    }
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(server.host.toLocal8Bit().constData(), QByteArray::number(server.port).constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    // A name may resolve to several addresses; they are tried in turn until one connects.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd >= 0) {
        const int one = 1;
        // Without this, small messages could be held back to be joined with later ones, adding a
        // wait that is not the server's.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

bool sendAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error here instead of a SIGPIPE that would end the process.
        const ssize_t n = send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

struct Pair {
    int client = -1;
    int upstream = -1;
    bool answered = true; // the server spoke last: the program's next bytes begin a round trip
};

} // namespace

// The address is bound with port 0, so the kernel picks a free port and getsockname tells which.
// If a step fails, port_ stays 0 and no thread starts. The delay is kept in whole microseconds:
// 0.5 ms becomes 500.
RoundTripProxy::RoundTripProxy(const db::DataLink& server, double delayMs)
    : server_(server)
    , delayUs_(long(delayMs * 1000))
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 8) != 0
        || getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

RoundTripProxy::~RoundTripProxy()
{
    stop_ = true;
    // The thread polls the listener, so it must have ended before the listener is closed.
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        close(listener_);
}

db::DataLink RoundTripProxy::link() const
{
    // The other settings of the link stay the server's own; just host and port lead to the proxy.
    db::DataLink l = server_;
    l.host = QStringLiteral("127.0.0.1");
    l.port = port_;
    return l;
}

void RoundTripProxy::run()
{
    std::vector<Pair> pairs;
    char buf[65536];
    while (!stop_) {
        // The listener takes slot 0 and pair i the slots 1 + 2i and 2 + 2i, so the second pair has
        // 3 and 4.
        std::vector<pollfd> fds { { listener_, POLLIN, 0 } };
        for (const Pair& p : pairs) {
            fds.push_back({ p.client, POLLIN, 0 });
            fds.push_back({ p.upstream, POLLIN, 0 });
        }
        // The 50 ms limit lets the loop notice stop_ when no traffic comes.
        if (poll(fds.data(), nfds_t(fds.size()), 50) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                const int one = 1;
                setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                const int upstream = connectTo(server_);
                // With no server to reach, the client just sees its connection closed.
                if (upstream < 0)
                    close(client);
                else
                    pairs.push_back({ client, upstream, true });
            }
        }
        std::vector<Pair> kept;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = pairs[i];
            bool open = true;
            // Hang-ups and errors are let through as well, so that recv reports them and the pair
            // is closed below.
            if (fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = recv(p.client, buf, sizeof buf, 0);
                // A query arriving in two reads with no answer between them counts once and is
                // delayed once, since the first read clears answered.
                if (n > 0 && p.answered) {
                    p.answered = false;
                    ++roundTrips_;
                    // Waited out on the clock: a sleep this short wakes late on a busy machine.
                    if (delayUs_ > 0) {
                        timespec now {};
                        clock_gettime(CLOCK_MONOTONIC, &now);
                        // In nanoseconds: a delay of 500 microseconds adds 500,000. The loop holds
                        // the whole thread, so other pairs wait as well.
                        const long long until = now.tv_sec * 1000000000LL + now.tv_nsec + delayUs_ * 1000LL;
                        do
                            clock_gettime(CLOCK_MONOTONIC, &now);
                        while (now.tv_sec * 1000000000LL + now.tv_nsec < until);
                    }
                }
                open = n > 0 && sendAll(p.upstream, buf, n);
            }
            if (open && (fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = recv(p.upstream, buf, sizeof buf, 0);
                // An answer split over several reads just sets this again; the count moves on the
                // client's next bytes.
                p.answered = true;
                open = n > 0 && sendAll(p.client, buf, n);
            }
            if (open) {
                kept.push_back(p);
            } else {
                close(p.client);
                close(p.upstream);
            }
        }
        pairs.swap(kept);
    }
    // Connections still open when stop_ is seen are closed here, by the thread that owns them.
    for (const Pair& p : pairs) {
        close(p.client);
        close(p.upstream);
    }
}

} // namespace qv::tools
