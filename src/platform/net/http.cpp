#include "platform/net/http.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

namespace qv::net {

bool addressAllowed(const QString& url)
{
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = u.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

namespace {

// The errors Qt derives from an HTTP status; the status itself tells them.
bool httpStatusError(QNetworkReply::NetworkError e)
{
    return (e >= QNetworkReply::ContentAccessDenied && e < QNetworkReply::ProtocolUnknownError)
        || (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

} // namespace

PostReply post(const PostRequest& request)
{
    PostReply out;
    if (!addressAllowed(request.url)) {
        out.transportFailed = true;
        out.failure = request.url.trimmed().isEmpty() ? QStringLiteral("endereço do serviço não configurado")
                                                      : QStringLiteral("endereço do serviço não aceito: ") + request.url;
        return out;
    }

    QNetworkAccessManager manager;
    QNetworkRequest r{QUrl(request.url)};
    r.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    for (const auto& [name, value] : request.headers)
        r.setRawHeader(name, value);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    r.setMaximumRedirectsAllowed(5);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    r.setSslConfiguration(tls);

    QNetworkReply* reply = manager.post(r, request.body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    timer.start(request.timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (timedOut) {
        out.transportFailed = true;
        out.failure = QStringLiteral("tempo esgotado após %1 ms").arg(request.timeoutMs);
    } else if (!status.isValid()) {
        // No HTTP answer at all: refused, reset, TLS or a reply broken off.
        out.transportFailed = true;
        out.failure = reply->errorString();
    } else if (error != QNetworkReply::NoError && !httpStatusError(error)) {
        // An answer that began but broke off, a broken protocol, a redirect refused.
        out.transportFailed = true;
        out.failure = reply->errorString();
    } else {
        out.status = status.toInt();
        out.body = reply->readAll();
    }
    delete reply;
    return out;
}

} // namespace qv::net
