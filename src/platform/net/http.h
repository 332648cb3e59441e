#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>

// A blocking HTTP POST for the web services the desk calls while the user
// waits. Each call sends its request once, on a connection of its own: a
// request that charges or cancels money is never sent again by the client,
// not even when the server closes the connection without answering.

namespace qv::net {

struct PostRequest {
    QString url;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 60000;
    // Set: the request is given up as soon as it turns true (the wait box's
    // Cancela), whatever the server has done with it by then.
    const std::atomic<bool>* stop = nullptr;
};

// What came back. A transport failure (no connection, TLS, time-out, a reply
// broken off) has no status; otherwise status and body are the server's, after
// any redirects were followed.
struct PostReply {
    bool transportFailed = false;
    // A transport failure after the request was handed over (no answer, an
    // answer broken off, the time-out): the server may have acted on it. False
    // when it never got that far (no connection, TLS refused, address refused).
    bool maybeReceived = false;
    QString failure; // why, for the log; never holds the request body
    bool cancelled = false; // given up at `stop`
    int status = 0;
    QByteArray body;
};

// True for an https address, or a plain http one on this machine (a test
// server or a local proxy); nothing else is ever called.
bool addressAllowed(const QString& url);

// Certificates are verified and nothing below TLS 1.2 is accepted.
PostReply post(const PostRequest& request);

} // namespace qv::net
