#include "support/smtpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace qv::test {

struct SmtpServer::Client {
    int fd = -1;
    QByteArray in;
    bool inData = false;
    enum class Login { No, Plain, User, Password } login = Login::No;
    Received current;
    QString user, password;
};

SmtpServer::SmtpServer()
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("SMTP test server: no loopback port");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

SmtpServer::~SmtpServer()
{
    stop_ = true;
    thread_.join();
    close(listener_);
}

QString SmtpServer::setting() const { return QStringLiteral("127.0.0.1 * %1").arg(port_); }

QList<SmtpServer::Received> SmtpServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

namespace {

void reply(int fd, const QByteArray& line)
{
    const QByteArray out = line + "\r\n";
    qsizetype at = 0;
    while (at < out.size()) {
        const ssize_t n = ::send(fd, out.constData() + at, size_t(out.size() - at), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        at += n;
    }
}

QString between(const QByteArray& line, char open, char close)
{
    const qsizetype a = line.indexOf(open);
    const qsizetype b = line.indexOf(close, a + 1);
    return a < 0 || b < 0 ? QString() : QString::fromUtf8(line.mid(a + 1, b - a - 1));
}

} // namespace

void SmtpServer::run()
{
    std::vector<Client> clients;
    while (!stop_) {
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        for (const Client& c : clients)
            fds.push_back({c.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                ++connections_;
                if (refuse_ == Refuse::Greeting) {
                    reply(fd, "554 No SMTP service here");
                    close(fd);
                } else {
                    reply(fd, "220 localhost ESMTP test");
                    clients.emplace_back();
                    clients.back().fd = fd;
                }
            }
        }
        for (size_t i = clients.size(); i-- > 0;) {
            if (!(fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            const ssize_t n = recv(clients[i].fd, buffer, sizeof buffer, 0);
            bool open = n > 0;
            if (open) {
                clients[i].in.append(buffer, n);
                open = serve(clients[i]);
            }
            if (!open) {
                close(clients[i].fd);
                clients.erase(clients.begin() + qsizetype(i));
            }
        }
    }
    for (const Client& c : clients)
        close(c.fd);
}

bool SmtpServer::serve(Client& c)
{
    for (;;) {
        if (c.inData) {
            const qsizetype end = c.in.startsWith(".\r\n") ? 0 : c.in.indexOf("\r\n.\r\n");
            if (end < 0)
                return true;
            QByteArray data = end == 0 ? QByteArray() : c.in.left(end + 2);
            c.in.remove(0, end == 0 ? 3 : end + 5);
            data.replace("\r\n..", "\r\n.");
            if (data.startsWith(".."))
                data.remove(0, 1);
            c.current.data = data;
            c.current.user = c.user;
            c.current.password = c.password;
            {
                std::lock_guard lock(mutex_);
                received_ << c.current;
            }
            c.current = Received{};
            c.inData = false;
            reply(c.fd, "250 Queued");
            continue;
        }
        const qsizetype eol = c.in.indexOf("\r\n");
        if (eol < 0)
            return true;
        const QByteArray line = c.in.left(eol);
        c.in.remove(0, eol + 2);
        const QByteArray verb = line.left(4).toUpper();
        auto plain = [&c](const QByteArray& encoded) {
            const QList<QByteArray> parts = QByteArray::fromBase64(encoded).split('\0');
            c.user = QString::fromUtf8(parts.value(1));
            c.password = QString::fromUtf8(parts.value(2));
            reply(c.fd, "235 Authenticated");
        };
        if (c.login == Client::Login::Plain) {
            c.login = Client::Login::No;
            plain(line);
        } else if (c.login == Client::Login::User) {
            c.user = QString::fromUtf8(QByteArray::fromBase64(line));
            c.login = Client::Login::Password;
            reply(c.fd, "334 UGFzc3dvcmQ6");
        } else if (c.login == Client::Login::Password) {
            c.password = QString::fromUtf8(QByteArray::fromBase64(line));
            c.login = Client::Login::No;
            reply(c.fd, "235 Authenticated");
        } else if (verb == "EHLO") {
            reply(c.fd, "250-localhost");
            if (auth_)
                reply(c.fd, "250-AUTH PLAIN LOGIN");
            reply(c.fd, "250 8BITMIME");
        } else if (verb == "HELO" || verb == "NOOP" || verb == "RSET") {
            if (verb == "RSET")
                c.current = Received{};
            reply(c.fd, "250 OK");
        } else if (verb == "AUTH" && auth_) {
            const QList<QByteArray> words = line.split(' ');
            const QByteArray mechanism = words.value(1).toUpper();
            if (mechanism == "LOGIN" && words.size() > 2) {
                c.user = QString::fromUtf8(QByteArray::fromBase64(words[2]));
                c.login = Client::Login::Password;
                reply(c.fd, "334 UGFzc3dvcmQ6");
            } else if (mechanism == "LOGIN") {
                c.login = Client::Login::User;
                reply(c.fd, "334 VXNlcm5hbWU6");
            } else if (mechanism == "PLAIN" && words.size() > 2) {
                plain(words[2]);
            } else if (mechanism == "PLAIN") {
                c.login = Client::Login::Plain;
                reply(c.fd, "334 ");
            } else {
                reply(c.fd, "504 Unrecognized authentication type");
            }
        } else if (verb == "MAIL") {
            if (refuse_ == Refuse::Sender) {
                reply(c.fd, "554 Relay access denied");
            } else {
                c.current.from = between(line, '<', '>');
                reply(c.fd, "250 OK");
            }
        } else if (verb == "RCPT") {
            c.current.recipients << between(line, '<', '>');
            reply(c.fd, "250 OK");
        } else if (verb == "DATA") {
            c.inData = true;
            reply(c.fd, "354 End data with <CR><LF>.<CR><LF>");
        } else if (verb == "QUIT") {
            reply(c.fd, "221 Bye");
            return false;
        } else {
            reply(c.fd, "502 Command not implemented");
        }
    }
}

} // namespace qv::test
