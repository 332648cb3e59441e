/*
 * Relays PostgreSQL connections made to a loopback port on to the real server, or answers them
 * itself just far enough to refuse the password. One thread does the socket work of the
 * connections in run(): it polls the listener and both sockets of each connection, and moves bytes
 * with pass() or hands the client's bytes to refuseLogin(). Other threads steer it through atomic
 * flags, which take effect at the loop's next turn, and read the recorded exchanges under the
 * mutex. The thread starts at the end of the constructor and is joined before the listener is
 * closed.
 */
#include "pgproxy.h"

#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <arpa/inet.h>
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

struct Peer {
    int client = -1;
    int upstream = -1;
    QByteArray in; // RefuseLogin: what the client has sent so far
    bool askedPassword = false;
    QByteArray user;
    bool answered = true; // the server has spoken since the client last did
    bool held = false; // made while logins were held
    bool clientDone = false; // the client has shut its side: the server's last words still go to it
};

int connectTo(const db::DataLink& server)
{
    // An empty host or one starting with a slash means a Unix socket, whose file name carries the
    // port: an empty host with port 5432 gives /var/run/postgresql/.s.PGSQL.5432.
    if (server.host.isEmpty() || server.host.startsWith(u'/')) {
        const QByteArray path = QStringLiteral("%1/.s.PGSQL.%2")
                                    .arg(server.host.isEmpty() ? QStringLiteral("/var/run/postgresql") : server.host)
                                    .arg(server.port)
                                    .toLocal8Bit();
        sockaddr_un a {};
        a.sun_family = AF_UNIX;
        // Equal length is refused too: the zero-filled structure must keep one zero byte after the
        // path.
        if (size_t(path.size()) >= sizeof a.sun_path)
            return -1;
        memcpy(a.sun_path, path.constData(), size_t(path.size()));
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
    // The addresses are tried in turn until one connects; a failed socket is closed and fd set
    // back to -1, which keeps the loop going.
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
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

bool sendAll(int fd, const char* data, qsizetype size)
{
    // send() may take only part of the data, so the rest is offered again. MSG_NOSIGNAL turns a
    // write to a closed connection into an error here instead of a SIGPIPE that would end the
    // process.
    while (size > 0) {
        const ssize_t n = send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// End is told apart from Broken because run() passes a client's orderly end on as a half-close,
// while an error closes both sides.
enum class Passed { Bytes, End, Broken };

Passed pass(int from, int to, QByteArray* seen = nullptr)
{
    char buf[65536];
    const ssize_t n = recv(from, buf, sizeof buf, 0);
    if (n == 0)
        return Passed::End;
    if (n > 0 && seen)
        seen->append(buf, n);
    return n > 0 && sendAll(to, buf, n) ? Passed::Bytes : Passed::Broken;
}

QByteArray message(char type, const QByteArray& body)
{
    QByteArray m(1, type);
    char len[4];
    // The length counts its own four bytes but not the type byte: a four-byte body gives length 8
    // in a message of nine bytes.
    qToBigEndian<qint32>(qint32(body.size() + 4), len);
    return m + QByteArray(len, 4) + body;
}

// Plays the server's side of a login up to the refusal of the password.
// False once the client is done with.
bool refuseLogin(Peer& p)
{
    char buf[4096];
    const ssize_t n = recv(p.client, buf, sizeof buf, 0);
    if (n <= 0)
        return false;
    p.in.append(buf, n);
    // One read may hold several packets or part of one, so whole packets are consumed in turn and
    // a partial one stays in p.in for the next call.
    for (;;) {
        if (!p.askedPassword) {
            // Untyped packets: length, code, body.
            if (p.in.size() < 8)
                return true;
            const qint32 len = qFromBigEndian<qint32>(p.in.constData());
            if (p.in.size() < len)
                return true;
            const qint32 code = qFromBigEndian<qint32>(p.in.constData() + 4);
            // Names and values follow the code, each ended by a zero byte: user, zero, desk, zero,
            // zero splits into user, desk and two empty parts, which are read in pairs.
            const QList<QByteArray> params = p.in.mid(8, len - 8).split('\0');
            p.in.remove(0, len);
            constexpr qint32 sslRequest = 80877103, gssRequest = 80877104;
            // The N declines encryption; the client may then go on in clear on the same
            // connection, so the next packet is again read as an untyped one.
            if (code == sslRequest || code == gssRequest) {
                if (!sendAll(p.client, "N", 1))
                    return false;
                continue;
            }
            for (int i = 0; i + 1 < params.size(); i += 2)
                if (params[i] == "user")
                    p.user = params[i + 1];
            // Authentication request 3: the password in clear.
            const QByteArray ask = message('R', QByteArray("\0\0\0\3", 4));
            p.askedPassword = true;
            if (!sendAll(p.client, ask.constData(), ask.size()))
                return false;
            continue;
        }
        if (p.in.size() < 5)
            return true;
        const qint32 len = qFromBigEndian<qint32>(p.in.constData() + 1);
        if (p.in.size() < len + 1)
            return true;
        // Each field is a letter and its text ended by a zero byte, and one more zero ends the
        // list. The zeros are added as single characters because a C string literal would stop at
        // them.
        QByteArray fields;
        fields += "SFATAL";
        fields += '\0';
        fields += "VFATAL";
        fields += '\0';
        fields += "C28P01";
        fields += '\0';
        fields += "Mpassword authentication failed for user \"" + p.user + "\"";
        fields += '\0';
        fields += '\0';
        const QByteArray error = message('E', fields);
        sendAll(p.client, error.constData(), error.size());
        return false;
    }
}

// Waited out on the clock: a sleep this short wakes late on a busy machine.
void hold(long us)
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long until = now.tv_sec * 1000000000LL + now.tv_nsec + us * 1000LL;
    do
        clock_gettime(CLOCK_MONOTONIC, &now);
    while (now.tv_sec * 1000000000LL + now.tv_nsec < until);
}

} // namespace

PgProxy::PgProxy(const db::DataLink& server, Mode mode, double delayMs)
    : server_(server)
    , mode_(mode)
    , delayUs_(long(delayMs * 1000))
{
    // The address is left with port 0, so the system picks a free one and getsockname() reads it
    // back. A failure leaves listener_ at -1, port_ at 0 and no thread, which listening() reports.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ >= 0
        && (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 16) != 0
            || getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)) {
        close(listener_);
        listener_ = -1;
    }
    if (listener_ < 0)
        return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread(&PgProxy::run, this);
}

PgProxy::~PgProxy()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        close(listener_);
}

QList<QByteArray> PgProxy::exchanges() const
{
    std::lock_guard lock(m_);
    return exchanges_;
}

void PgProxy::forget()
{
    std::lock_guard lock(m_);
    exchanges_.clear();
}

db::DataLink PgProxy::link() const
{
    db::DataLink l = server_;
    l.host = QStringLiteral("127.0.0.1");
    l.port = port_;
    return l;
}

void PgProxy::run()
{
    std::vector<Peer> peers;
    while (!stop_) {
        const bool flowing = forwarding_ || mode_ == Mode::RefuseLogin;
        // A held connection is not even watched: a client that gives up goes unnoticed, as by a frozen server.
        std::vector<pollfd> fds { { listener_, POLLIN, 0 } };
        const bool holding = holdingLogins_;
        for (const Peer& p : peers) {
            const bool flows = flowing && !(holding && p.held);
            // poll() skips a negative descriptor but the entry keeps its place, so peer i is found
            // at 1 + 2i and 2 + 2i: peer 3 has entries 7 and 8.
            fds.push_back({ flows && !p.clientDone ? p.client : -1, POLLIN, 0 });
            fds.push_back({ flows ? p.upstream : -1, POLLIN, 0 });
        }
        if (poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        for (size_t i = 0; i < peers.size(); ++i) {
            Peer& p = peers[i];
            const short fromClient = fds[1 + 2 * i].revents;
            const short fromServer = fds[2 + 2 * i].revents;
            bool open = true;
            if (fromClient && mode_ == Mode::RefuseLogin) {
                open = refuseLogin(p);
            } else if (fromClient) {
                if (p.answered) {
                    ++roundTrips_;
                    // The wait is taken on this one thread, so the other connections stand still
                    // meanwhile too.
                    if (delayUs_ > 0)
                        hold(delayUs_);
                }
                QByteArray seen;
                const Passed passed = pass(p.client, p.upstream, &seen);
                // A client's end goes on as it came, a half-close: the
                // server may still answer what it had before it noticed.
                if (passed == Passed::End && p.upstream >= 0) {
                    ::shutdown(p.upstream, SHUT_WR);
                    p.clientDone = true;
                }
                open = passed == Passed::Bytes || p.clientDone;
                std::lock_guard lock(m_);
                // An empty list, as after forget() in the middle of a round trip, has no last
                // entry to extend, so a new one starts.
                if (p.answered || exchanges_.isEmpty())
                    exchanges_.append(seen);
                else
                    exchanges_.last().append(seen);
                p.answered = false;
            }
            if (open && fromServer) {
                open = pass(p.upstream, p.client) == Passed::Bytes;
                p.answered = true;
            }
            if (!open) {
                close(p.client);
                if (p.upstream >= 0)
                    close(p.upstream);
                // Marks the peer for erase_if() after the loop; erasing it here would shift the
                // peers against their poll entries.
                p.client = -1;
            }
        }
        std::erase_if(peers, [](const Peer& p) { return p.client < 0; });
        if (fds[0].revents & POLLIN) {
            Peer p;
            // Read again: logins held while the loop waited hold this one.
            p.held = holdingLogins_;
            p.client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (p.client < 0)
                continue;
            // As the server's own socket: an answer forwarded in two pieces
            // must not wait for the client's delayed acknowledgement of the first.
            const int one = 1;
            setsockopt(p.client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            if (mode_ == Mode::Forward && (p.upstream = connectTo(server_)) < 0) {
                close(p.client);
                continue;
            }
            peers.push_back(p);
        }
    }
    for (const Peer& p : peers) {
        close(p.client);
        if (p.upstream >= 0)
            close(p.upstream);
    }
}

} // namespace qv::tools
