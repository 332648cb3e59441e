#pragma once
// A server on a loopback port for tests that stand in for a service: its own
// thread accepts connections and hands each one's bytes to the server until
// either side closes. Header only; nothing of it is in the program.
#include <QByteArray>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qv::net {

// A listening socket on 127.0.0.1 at a free port; throws when there is none.
inline int listenOnLoopback(quint16& port, const char* what)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd >= 0)
            close(fd);
        throw std::runtime_error(std::string(what) + ": no loopback port");
    }
    port = ntohs(a.sin_port);
    return fd;
}

// Writes all of it unless the peer has gone.
inline void sendAll(int fd, const QByteArray& out)
{
    qsizetype at = 0;
    while (at < out.size()) {
        const ssize_t n = ::send(fd, out.constData() + at, size_t(out.size() - at), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        at += n;
    }
}

// Client: the per-connection state, with at least `int fd` and `QByteArray in`.
// A derived server calls start() once built and stop() before it goes, so
// that the thread never calls into a half-destroyed object.
template <class Client> class LoopbackServer {
public:
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    quint16 port() const { return port_; }

    // Closes the port and every connection; later calls find nobody.
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0) {
            close(listener_);
            listener_ = -1;
        }
    }

protected:
    explicit LoopbackServer(const char* what)
        : listener_(listenOnLoopback(port_, what))
    {
    }
    virtual ~LoopbackServer() { stop(); }
    void start()
    {
        thread_ = std::thread([this] { run(); });
    }

    // A new connection; false closes it at once.
    virtual bool accepted(Client&) { return true; }
    // New bytes were appended to c.in; false closes the connection.
    virtual bool received(Client& c) = 0;
    // Every turn of the loop, some 20 ms apart, for what a connection has
    // to do later; false closes it.
    virtual bool tick(Client&) { return true; }

private:
    void run()
    {
        std::vector<Client> clients;
        while (!stop_) {
            std::vector<pollfd> fds { { listener_, POLLIN, 0 } };
            for (const Client& c : clients)
                fds.push_back({ c.fd, POLLIN, 0 });
            const int ready = poll(fds.data(), fds.size(), 20);
            for (size_t i = clients.size(); i-- > 0;) {
                if (!tick(clients[i])) {
                    close(clients[i].fd);
                    clients.erase(clients.begin() + qsizetype(i));
                    fds.erase(fds.begin() + qsizetype(i + 1));
                }
            }
            if (ready <= 0)
                continue;
            for (size_t i = fds.size() - 1; i >= 1; --i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                Client& c = clients[i - 1];
                char buffer[65536];
                const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
                bool open = n > 0;
                if (open) {
                    c.in.append(buffer, n);
                    open = received(c);
                }
                if (!open) {
                    close(c.fd);
                    clients.erase(clients.begin() + qsizetype(i - 1));
                }
            }
            if (fds[0].revents & POLLIN) {
                const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0)
                    continue;
                Client c {};
                c.fd = fd;
                if (accepted(c))
                    clients.push_back(std::move(c));
                else
                    close(fd);
            }
        }
        for (const Client& c : clients)
            close(c.fd);
    }

    quint16 port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stop_ { false };
    std::thread thread_;
};

} // namespace qv::net
