/*
 * Plays an HTTP server on the loopback address whose replies a test scripts per operation. For
 * each connection received gathers bytes until a whole request is there, records it, asks next for
 * a reply and then sends it, cuts it short, withholds it or closes. Delayed replies wait in the
 * connection's FakeGatewayClient until tick finds them due or answerHeldNow lets them go. Queues,
 * defaults, handler and recorded requests are shared with the test, and mutex_ guards them.
 */
#include "support/fakegateway.h"

#include <QJsonDocument>

#include <chrono>

namespace qv::net {

FakeGateway::Reply FakeGateway::Reply::json(const QByteArray& body, int status)
{
    Reply r;
    r.status = status;
    r.body = body;
    return r;
}

FakeGateway::Reply FakeGateway::Reply::typed(const QString& type, const QString& message, int status)
{
    QJsonObject o { { QStringLiteral("type"), type }, { QStringLiteral("message"), message } };
    return json(QJsonDocument(o).toJson(QJsonDocument::Compact), status);
}

FakeGateway::Reply FakeGateway::Reply::html(int status, const QByteArray& body)
{
    Reply r = json(body, status);
    r.contentType = "text/html";
    return r;
}

FakeGateway::Reply FakeGateway::Reply::redirect(int status, const QByteArray& location)
{
    Reply r;
    r.kind = Kind::Redirect;
    r.status = status;
    r.location = location;
    return r;
}

FakeGateway::Reply FakeGateway::Reply::hang()
{
    Reply r;
    r.kind = Kind::Hang;
    return r;
}

FakeGateway::Reply FakeGateway::Reply::drop()
{
    Reply r;
    r.kind = Kind::Drop;
    return r;
}

// received announces the full length of this body but sends only the first half, so the client
// sees the connection end too early.
FakeGateway::Reply FakeGateway::Reply::brokenOff()
{
    Reply r = json(R"({"type":"True","message":"truncated on purpose, this text never arrives whole"})");
    r.kind = Kind::BrokenOff;
    return r;
}

// Names match in any case, and the first of several equal headers wins. A missing header gives an
// empty value, just as one sent without a value does.
QByteArray FakeGateway::Request::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return QByteArray();
}

// A body that is not a JSON object gives an empty object, not an error.
QJsonObject FakeGateway::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

FakeGateway::FakeGateway()
    : LoopbackServer("fake gateway")
{
    start();
}

// Stopped here, while the queues and the mutex still exist; in the base destructor they would
// already be gone.
FakeGateway::~FakeGateway()
{
    stop();
}

QString FakeGateway::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// Each queued reply serves one request, in the order added. One set by setDefault stays until it
// is replaced.
void FakeGateway::reply(const QString& operation, const Reply& reply)
{
    std::lock_guard lock(mutex_);
    queued_[operation].append(reply);
}

void FakeGateway::setDefault(const QString& operation, const Reply& reply)
{
    std::lock_guard lock(mutex_);
    defaults_[operation] = reply;
}

// Returns a copy, so a test can walk through it while further requests arrive.
QList<FakeGateway::Request> FakeGateway::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

QStringList FakeGateway::operations() const
{
    QStringList out;
    for (const Request& r : requests())
        out << r.operation;
    return out;
}

void FakeGateway::clearRequests()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void FakeGateway::setHandler(Handler handler)
{
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

// A queued reply comes first, then the handler, then the operation's default, and last a typed
// "True"/"OK". A handler that returns no value passes the request on to the default.
FakeGateway::Reply FakeGateway::next(const Request& request)
{
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        QList<Reply>& queue = queued_[request.operation];
        if (!queue.isEmpty())
            return queue.takeFirst();
        // Copied so that it runs without the lock: a handler may itself call reply or requests.
        handler = handler_;
    }
    if (handler)
        if (std::optional<Reply> r = handler(request))
            return *r;
    std::lock_guard lock(mutex_);
    return defaults_.value(request.operation, Reply::typed(QStringLiteral("True"), QStringLiteral("OK")));
}

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    default:
        return "Status";
    }
}

} // namespace

// Returns true to keep the connection open and false to have it closed. It is called again as
// bytes arrive, so an incomplete request just waits in c.in.
bool FakeGateway::received(FakeGatewayClient& c)
{
    if (c.hung)
        return true;
    // It speaks no TLS: a handshake is closed at once, as a plain server does.
    if (c.in.startsWith('\x16'))
        return false;
    const qsizetype end = c.in.indexOf("\r\n\r\n");
    if (end < 0)
        return true;
    const QList<QByteArray> lines = c.in.left(end).split('\n');
    Request r;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.path = first.value(1);
    // The last part of the path: "/api/Ping" gives "Ping". Without a slash lastIndexOf gives -1,
    // and the whole path is taken.
    r.operation = QString::fromUtf8(r.path.mid(r.path.lastIndexOf('/') + 1));
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        r.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
        if (line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // The 4 is the blank line that ends the headers: with end at 80 and a length of 20, the
    // request is whole at 104 bytes.
    if (c.in.size() < end + 4 + length)
        return true; // the body is still coming
    r.body = c.in.mid(end + 4, length);
    c.in.clear();
    {
        // Recorded before the reply is chosen, so a handler already finds it in requests, and
        // requests that are dropped or left hanging are recorded too.
        std::lock_guard lock(mutex_);
        requests_.append(r);
    }

    const Reply reply = next(r);
    QByteArray out;
    switch (reply.kind) {
    case Reply::Kind::Hang:
        // Nothing is put in c.later, so tick never answers this connection; a delay on such a
        // reply has no effect.
        c.hung = true;
        return true;
    case Reply::Kind::Drop:
        break;
    case Reply::Kind::Redirect:
        out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\nLocation: " + reply.location
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        break;
    case Reply::Kind::BrokenOff:
        out = "HTTP/1.1 200 OK\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: "
            + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body.left(reply.body.size() / 2);
        break;
    case Reply::Kind::Answer:
        out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status)
            + "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
            + "\r\nConnection: close\r\n\r\n" + reply.body;
        break;
    }
    if (reply.delayMs > 0) {
        // Held back; a drop is an empty answer that closes.
        c.hung = true;
        // An empty c.later means that nothing is held, so a delayed drop is marked by a single
        // zero byte, which tick recognises and does not send.
        c.later = out.isEmpty() ? QByteArray("\0", 1) : out;
        c.dueMs
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count()
            + reply.delayMs;
        // tick compares this count with the current one; a difference means answerHeldNow was
        // called in the meantime.
        c.heldAt = releases_.load();
        return true;
    }
    sendAll(c.fd, out);
    return false;
}

bool FakeGateway::tick(FakeGatewayClient& c)
{
    if (c.later.isEmpty())
        return true;
    const qint64 now
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (now < c.dueMs && releases_.load() == c.heldAt)
        return true;
    if (c.later != QByteArray("\0", 1))
        sendAll(c.fd, c.later);
    c.later.clear();
    return false;
}

// Frees the replies held at this moment, at their next tick. One held afterwards notes the new
// count and waits out its own delay.
void FakeGateway::answerHeldNow()
{
    ++releases_;
}

} // namespace qv::net
