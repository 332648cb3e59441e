/*
 * Plays the server side of SMTP for test clients and keeps the messages they send. A connection is
 * greeted or turned away; after that the bytes gathered in the client's buffer are taken as login
 * answers, commands or message text, depending on the client's state. A finished message moves
 * from the client's draft to a list that a mutex guards, since tests read it from another thread.
 */
#include "support/smtpserver.h"

namespace qv::test {

SmtpServer::SmtpServer()
    : LoopbackServer("SMTP test server")
{
    // Started in this constructor's body, when the members exist and virtual calls already reach
    // the overrides here.
    start();
}

SmtpServer::~SmtpServer()
{
    // Stopped before mutex_ and received_ are destroyed, while the overrides can still be called.
    stop();
}

QString SmtpServer::setting() const
{
    return QStringLiteral("127.0.0.1 * %1").arg(port());
}

QList<SmtpServer::Received> SmtpServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

namespace {

void reply(int fd, const QByteArray& line)
{
    net::sendAll(fd, line + "\r\n");
}

QString between(const QByteArray& line, char open, char close)
{
    // For "RCPT TO:<x>" a is 8 and b is 10, which gives "x". A missing bracket gives an empty
    // string.
    const qsizetype a = line.indexOf(open);
    const qsizetype b = line.indexOf(close, a + 1);
    return a < 0 || b < 0 ? QString() : QString::fromUtf8(line.mid(a + 1, b - a - 1));
}

} // namespace

bool SmtpServer::accepted(Client& c)
{
    // Counted before the refusal, so connections turned away count too.
    ++connections_;
    if (refuse_ == Refuse::Greeting) {
        reply(c.fd, "554 No SMTP service here");
        return false;
    }
    reply(c.fd, "220 localhost ESMTP test");
    return true;
}

bool SmtpServer::received(Client& c)
{
    // One read may bring several commands or part of one. The loop handles what is complete and
    // leaves the rest in c.in for the next call.
    for (;;) {
        if (c.inData) {
            // A lone dot at the very start is an empty message. Otherwise "Hi\r\n.\r\n" gives end
            // 2: the data keeps 4 bytes, with its line break, and all 7 leave the buffer.
            const qsizetype end = c.in.startsWith(".\r\n") ? 0 : c.in.indexOf("\r\n.\r\n");
            if (end < 0)
                return true;
            QByteArray data = end == 0 ? QByteArray() : c.in.left(end + 2);
            c.in.remove(0, end == 0 ? 3 : end + 5);
            // The client doubles a dot that begins a line. The first line has no line break before
            // it, so it is handled separately.
            data.replace("\r\n..", "\r\n.");
            if (data.startsWith(".."))
                data.remove(0, 1);
            c.current.data = data;
            // The login belongs to the connection, so each message sent over it carries the same
            // user.
            c.current.user = c.user;
            c.current.password = c.password;
            {
                // Stored before the 250 goes out, so a client that has its answer can count on the
                // message being in received().
                std::lock_guard lock(mutex_);
                received_ << c.current;
            }
            c.current = Received {};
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
            // The decoded text is three fields parted by zero bytes, with user and password second
            // and third. Any credentials are accepted, and missing fields become empty.
            const QList<QByteArray> parts = QByteArray::fromBase64(encoded).split('\0');
            c.user = QString::fromUtf8(parts.value(1));
            c.password = QString::fromUtf8(parts.value(2));
            reply(c.fd, "235 Authenticated");
        };
        // Login answers are checked before the verbs, because the line is then encoded data and
        // not a command.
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
            // A hyphen after the code says more lines follow; the last line has a space instead.
            reply(c.fd, "250-localhost");
            if (auth_)
                reply(c.fd, "250-AUTH PLAIN LOGIN");
            reply(c.fd, "250 8BITMIME");
        } else if (verb == "HELO" || verb == "NOOP" || verb == "RSET") {
            // Drops the message begun, but keeps the login.
            if (verb == "RSET")
                c.current = Received {};
            reply(c.fd, "250 OK");
        } else if (verb == "AUTH" && auth_) {
            // With auth_ off, AUTH ends at the 502 below. A third word is the client's first
            // answer sent along, which saves a prompt.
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
            // The connection stays open after this refusal, and the client may go on.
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
            // What follows in c.in, even bytes already there, is now read as message text.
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
