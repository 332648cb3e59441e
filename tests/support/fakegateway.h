#pragma once
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include "support/loopbackserver.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace qv::net {

struct FakeGatewayClient {
    int fd = -1;
    QByteArray in;
    bool hung = false; // heard, never to be answered
    QByteArray later; // an answer held back
    qint64 dueMs = 0; // when it goes, on the steady clock
    int heldAt = 0; // the releases asked for when it was held back
};

// A stand-in for the payment gateway on a loopback port, for tests: it
// answers each call with what the test scripted for its operation (an
// answer, a redirect, silence, a dropped connection) and records every
// request it receives. Its thread ends with it.
class FakeGateway : public LoopbackServer<FakeGatewayClient> {
public:
    struct Reply {
        enum class Kind {
            Answer, // status, content type and body
            Redirect, // status with a Location
            Hang, // reads the request and never answers
            Drop, // reads the request, then closes the connection without a byte
            BrokenOff, // a status line and half the body promised
        };
        Kind kind = Kind::Answer;
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        QByteArray location;
        int delayMs = 0; // an answer, a drop or a broken-off answer this late

        // The same reply, that much later.
        Reply after(int ms) const
        {
            Reply r = *this;
            r.delayMs = ms;
            return r;
        }

        static Reply json(const QByteArray& body, int status = 200);
        // {"type": type, "message": message}
        static Reply typed(const QString& type, const QString& message = QString(), int status = 200);
        static Reply html(int status, const QByteArray& body);
        static Reply redirect(int status, const QByteArray& location);
        static Reply hang();
        static Reply drop();
        static Reply brokenOff();
    };

    struct Request {
        QByteArray method;
        QByteArray path;
        QString operation; // the path's last part
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // The header's value as sent; "" when missing (names compared as HTTP does).
        QByteArray header(const QByteArray& name) const;
        QJsonObject json() const;
    };

    FakeGateway();
    ~FakeGateway() override;

    // "http://127.0.0.1:<port>", the base address the client is given.
    QString address() const;

    // The answer to the next call of the operation; several queue in order.
    void reply(const QString& operation, const Reply& reply);
    // The answer once the operation's queue is empty (at first
    // {"type":"True","message":"OK"}).
    void setDefault(const QString& operation, const Reply& reply);

    // Answers worked out per request (a model of the service): asked once the
    // operation's queue is empty, before its default; none gives the default.
    using Handler = std::function<std::optional<Reply>(const Request&)>;
    void setHandler(Handler handler);

    QList<Request> requests() const;
    QStringList operations() const; // in the order called
    void clearRequests();
    // The answers held back (Reply::after) go now, whatever their time: a
    // test lets a late service answer once it has seen what it waits for.
    void answerHeldNow();

private:
    bool received(FakeGatewayClient& c) override;
    bool tick(FakeGatewayClient& c) override;
    Reply next(const Request& request);

    mutable std::mutex mutex_;
    QHash<QString, QList<Reply>> queued_;
    QHash<QString, Reply> defaults_;
    QList<Request> requests_;
    Handler handler_;
    std::atomic<int> releases_ { 0 };
};

} // namespace qv::net
