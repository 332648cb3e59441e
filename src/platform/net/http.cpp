#include "platform/net/http.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QUrl>

#include <curl/curl.h>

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

struct Library {
    Library() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

size_t collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * count));
    return size * count;
}

// Called by curl while it waits (at least about once a second): a non-zero
// answer ends the transfer.
int stopped(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// Failures before the request could leave this machine. (An answer in no
// HTTP version curl takes is CURLE_UNSUPPORTED_PROTOCOL: it came after the
// request, as the schemes are checked before.)
bool neverSent(CURLcode rc)
{
    switch (rc) {
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_FAILED_INIT:
    case CURLE_OUT_OF_MEMORY:
        return true;
    default:
        return false;
    }
}

bool redirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

constexpr int kMaxRedirects = 5;

class Handle {
public:
    Handle()
        : h_(curl_easy_init())
    {
    }
    ~Handle()
    {
        if (h_)
            curl_easy_cleanup(h_);
        curl_slist_free_all(headers_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    CURL* get() const { return h_; }
    void setHeaders(curl_slist* headers)
    {
        curl_easy_setopt(h_, CURLOPT_HTTPHEADER, headers);
        curl_slist_free_all(headers_);
        headers_ = headers;
    }

private:
    CURL* h_;
    curl_slist* headers_ = nullptr;
};

curl_slist* headerList(const PostRequest& request, bool withBody)
{
    curl_slist* list = nullptr;
    if (withBody)
        list = curl_slist_append(list, ("Content-Type: " + request.contentType).constData());
    for (const auto& [name, value] : request.headers)
        list = curl_slist_append(list, (name + ": " + value).constData());
    // The body goes with the request at once, never after a wait for "100 Continue".
    list = curl_slist_append(list, "Expect:");
    return list;
}

PostReply transportFailure(const QString& why, bool maybeReceived)
{
    PostReply out;
    out.transportFailed = true;
    out.maybeReceived = maybeReceived;
    out.failure = why;
    return out;
}

} // namespace

PostReply post(const PostRequest& request)
{
    if (!addressAllowed(request.url))
        return transportFailure(request.url.trimmed().isEmpty()
                ? QStringLiteral("endereço do serviço não configurado")
                : QStringLiteral("endereço do serviço não aceito: ") + request.url,
            false);
    static Library library;
    Handle h;
    if (!h.get())
        return transportFailure(QStringLiteral("curl_easy_init"), false);

    CURL* c = h.get();
    char error[CURL_ERROR_SIZE] = {};
    QByteArray answer;
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_PROXY, ""); // neither the environment's proxy
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // A new connection for every request, closed after it: the client resends
    // a request on its own only over a reused connection that was found closed.
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    // Redirects are followed here, each one checked before it is called.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    if (request.stop) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, stopped);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.stop));
    }

    const QDeadlineTimer deadline(qMax(request.timeoutMs, 1));
    QByteArray url = request.url.toUtf8();
    bool withBody = true;
    for (int redirects = 0;; ++redirects) {
        answer.clear();
        error[0] = 0;
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        if (withBody) {
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
        } else {
            curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        }
        h.setHeaders(headerList(request, withBody));
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(qMax<qint64>(deadline.remainingTime(), 1)));

        const CURLcode rc = curl_easy_perform(c);
        if (rc != CURLE_OK) {
            if (rc == CURLE_ABORTED_BY_CALLBACK) {
                // It may have reached the server already: not known.
                PostReply out = transportFailure(QStringLiteral("cancelado na espera"), true);
                out.cancelled = true;
                return out;
            }
            if (rc == CURLE_OPERATION_TIMEDOUT)
                return transportFailure(QStringLiteral("tempo esgotado após %1 ms").arg(request.timeoutMs), true);
            return transportFailure(QString::fromUtf8(*error ? error : curl_easy_strerror(rc)), !neverSent(rc));
        }
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
        if (redirect(status) && location && *location) {
            const QString next = QString::fromUtf8(location);
            // Never from https down to http, and never away from an address
            // that may be called.
            const bool lessSafe = QUrl(QString::fromUtf8(url)).scheme().toLower() == QLatin1String("https")
                && QUrl(next).scheme().toLower() != QLatin1String("https");
            if (redirects == kMaxRedirects || lessSafe || !addressAllowed(next))
                return transportFailure(QStringLiteral("redirecionamento recusado: HTTP %1 para %2").arg(status).arg(next), true);
            // As browsers do: 303, and 301/302 after a POST, go on as a GET.
            if (status == 301 || status == 302 || status == 303)
                withBody = false;
            url = next.toUtf8();
            continue;
        }
        PostReply out;
        out.status = int(status);
        out.body = answer;
        return out;
    }
}

} // namespace qv::net
