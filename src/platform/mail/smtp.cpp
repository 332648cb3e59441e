/*
 * Builds a mail message as MIME text and sends it by SMTP through libcurl. Setting texts become a
 * TLS mode and a server, and connectionSetup turns an account and a server into the choices a
 * Connection applies. connect logs in and keeps one curl handle open; send needs that handle and
 * reuses it for each message, with mimeText building the body and reading the attachments.
 * Failures in building, connecting or sending are thrown as Error.
 */
#include "platform/mail/smtp.h"

#include "platform/files/filedoor.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <curl/curl.h>

namespace qv::mail {

Tls tlsMode(const QString& setting)
{
    if (setting == QLatin1String("utNoTLSSupport"))
        return Tls::None;
    if (setting == QLatin1String("utUseImplicitTLS"))
        return Tls::Implicit;
    if (setting == QLatin1String("utUseRequireTLS"))
        return Tls::Require;
    // An empty or unknown setting lands here too: STARTTLS when the server offers it.
    return Tls::Explicit;
}

// Takes host*port, split at the first star: "mail * 587" gives host "mail" and port 587. No star,
// a port that is not a number ("mail*") or one outside 1 to 65535 gives nothing.
std::optional<Server> serverOf(const QString& setting)
{
    const qsizetype star = setting.indexOf(u'*');
    if (star < 0)
        return std::nullopt;
    bool ok = false;
    const int port = setting.mid(star + 1).trimmed().toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        return std::nullopt;
    return Server { setting.left(star).trimmed(), port };
}

QString escapeHtml(const QString& text)
{
    // Quotes are put back as typed, so the result suits text between tags, not a value inside
    // double quotes. A typed &quot; stays escaped, as its ampersand was already replaced.
    return text.toHtmlEscaped().replace(QLatin1String("&quot;"), QLatin1String("\""));
}

namespace {

const char* const CRLF = "\r\n";
// More than any mail server takes in one message.
constexpr qint64 kAttachmentBytes = 64 << 20;

// MIME allows 76 characters a line. 100 bytes make 136 characters, so lines of 76 and 60, each
// ended by CRLF; no data gives no line.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + CRLF;
    return out;
}

// Control characters other than tab count as not ASCII, so headerText puts a line break in a
// subject inside base64, where it cannot end the header line.
bool isAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 126 || (c.unicode() < 32 && c != u'\t'))
            return false;
    return true;
}

// A header text, as an encoded word where it is not plain ASCII.
QByteArray headerText(const QString& s)
{
    if (isAscii(s))
        return s.toLatin1();
    // "é" is the bytes C3 A9 and becomes =?UTF-8?B?w6k=?=.
    return "=?UTF-8?B?" + s.toUtf8().toBase64() + "?=";
}

QByteArray mailbox(const QString& name, const QString& address)
{
    if (name.trimmed().isEmpty())
        return address.toLatin1();
    QByteArray shown = headerText(name);
    // Only a plain name is quoted, since an encoded word is not decoded inside quotes. Backslashes
    // are doubled before quotes are escaped; the other way round would double the ones just added.
    if (isAscii(name))
        shown = '"' + QByteArray(shown).replace('\\', "\\\\").replace('"', "\\\"") + '"';
    return shown + " <" + address.toLatin1() + '>';
}

QByteArray boundary()
{
    // The underscore is not in the base64 alphabet, so the boundary cannot turn up in a part's
    // encoded body.
    return "=_qv_" + QByteArray::number(QRandomGenerator::global()->generate64(), 36)
        + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

QByteArray textPart(const QString& body, const char* type)
{
    return QByteArray("Content-Type: ") + type + "; charset=UTF-8" + CRLF + "Content-Transfer-Encoding: base64" + CRLF + CRLF
        + base64Lines(body.toUtf8());
}

// An attachment that cannot be read whole throws, so the message is not built without it. With a
// contentId the part is inline and the HTML can refer to it by that id; without one it is an
// ordinary attachment.
QByteArray filePart(const Attachment& a)
{
    const files::ReadFile read = files::readFile(a.path, kAttachmentBytes);
    if (read.refusal == files::Refusal::Database)
        throw Error(files::refusalWords(read) + u' ' + a.path);
    if (!read)
        throw Error(QStringLiteral("%1: %2").arg(a.path, files::refusalWords(read, QStringLiteral("não é um arquivo comum"))));
    const QByteArray name = headerText(QFileInfo(a.path).fileName());
    QByteArray head
        = "Content-Type: " + a.contentType + "; name=\"" + name + '"' + CRLF + "Content-Transfer-Encoding: base64" + CRLF;
    if (a.contentId.isEmpty())
        head += "Content-Disposition: attachment; filename=\"" + name + '"' + CRLF;
    else
        head += "Content-Disposition: inline; filename=\"" + name + '"' + CRLF + "Content-ID: <" + a.contentId.toLatin1() + '>'
            + CRLF;
    return head + CRLF + base64Lines(read.bytes);
}

// The result begins with its own Content-Type, so it can be a part of another multipart. Parts
// must end with CRLF, as a boundary has to start a line; textPart, filePart and this function see
// to that.
QByteArray multipart(const char* subtype, const QList<QByteArray>& parts)
{
    const QByteArray b = boundary();
    QByteArray out = QByteArray("Content-Type: multipart/") + subtype + "; boundary=\"" + b + '"' + CRLF + CRLF;
    for (const QByteArray& p : parts)
        out += "--" + b + CRLF + p;
    return out + "--" + b + "--" + CRLF;
}

} // namespace

QByteArray mimeText(const Message& m, const QDateTime& date)
{
    QByteArray head;
    const int offset = date.offsetFromUtc() / 60;
    // The C locale gives the English day and month names mail requires. An offset of -210 minutes
    // becomes 210 / 60 * 100 + 30 = 330, padded and signed as -0330.
    head += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1()
        + (offset < 0 ? '-' : '+') + QByteArray::number(qAbs(offset) / 60 * 100 + qAbs(offset) % 60).rightJustified(4, '0')
        + CRLF;
    head += "From: " + mailbox(m.fromName, m.fromAddress) + CRLF;
    // The bcc addresses are not written in any header; send gives them to the server as recipients
    // only.
    if (!m.to.isEmpty())
        head += "To: " + m.to.join(QStringLiteral(", ")).toLatin1() + CRLF;
    head += "Subject: " + headerText(m.subject) + CRLF;
    head += QByteArray("MIME-Version: 1.0") + CRLF;

    // When there is HTML it is the whole body, and m.text is not used.
    const bool html = !m.html.isEmpty();
    QByteArray body = html ? textPart(m.html, "text/html") : textPart(m.text, "text/plain");
    QList<QByteArray> shownInside, attached;
    for (const Attachment& a : m.attachments)
        (a.contentId.isEmpty() ? attached : shownInside) << filePart(a);
    // Related goes inside mixed: HTML with a picture and a PDF becomes mixed(related(html,
    // picture), pdf), which keeps the picture beside the HTML that shows it.
    if (!shownInside.isEmpty())
        body = multipart("related", QList<QByteArray> { body } + shownInside);
    if (!attached.isEmpty())
        body = multipart("mixed", QList<QByteArray> { body } + attached);
    return head + body;
}

ConnectionSetup connectionSetup(const Account& account, const Server& server)
{
    ConnectionSetup s;
    // With smtps the connection is TLS from its first byte, which is why Implicit asks for no
    // STARTTLS below.
    const QString scheme = account.tls == Tls::Implicit ? QStringLiteral("smtps") : QStringLiteral("smtp");
    s.url = QStringLiteral("%1://%2:%3").arg(scheme, server.host).arg(server.port).toUtf8();
    switch (account.tls) {
    case Tls::None:
    case Tls::Implicit:
        s.startTls = ConnectionSetup::StartTls::No;
        break;
    case Tls::Require:
        s.startTls = ConnectionSetup::StartTls::Required;
        break;
    case Tls::Explicit:
        s.startTls = ConnectionSetup::StartTls::IfOffered;
        break;
    }
    s.authenticate = account.user.has_value() && !account.user->trimmed().isEmpty();
    return s;
}

namespace {

struct Library {
    Library() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

size_t discard(char*, size_t size, size_t count, void*)
{
    // Any other count would make libcurl end the transfer as a failed write.
    return size * count;
}

struct Upload {
    QByteArray data;
    qsizetype at = 0;
};

// Called until the data runs out: 20000 bytes with a buffer of 16384 go as 16384, then 3616, and a
// further call returns 0, the end of the upload.
size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* u = static_cast<Upload*>(user);
    const size_t n = std::min(size * count, size_t(u->data.size() - u->at));
    memcpy(buffer, u->data.constData() + u->at, n);
    u->at += qsizetype(n);
    return n;
}

QByteArray angled(const QString& address)
{
    return '<' + address.trimmed().toUtf8() + '>';
}

} // namespace

Connection::Connection(const Account& account, const Server& server)
    : account_(account)
    , setup_(connectionSetup(account, server))
{
    // Made once, by the first Connection, so curl_global_init runs before any curl_easy_init here.
    static Library library;
}

Connection::~Connection()
{
    disconnect();
}

void Connection::connect()
{
    disconnect();
    CURL* h = curl_easy_init();
    if (!h)
        throw Error(QStringLiteral("curl_easy_init"));
    // Stored before anything can throw, so that disconnect frees it.
    handle_ = h;
    curl_easy_setopt(h, CURLOPT_URL, setup_.url.constData());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that stops answering ends the call instead of freezing the desk.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    const long useSsl = setup_.startTls == ConnectionSetup::StartTls::Required ? CURLUSESSL_ALL
        : setup_.startTls == ConnectionSetup::StartTls::IfOffered              ? CURLUSESSL_TRY
                                                                               : CURLUSESSL_NONE;
    curl_easy_setopt(h, CURLOPT_USE_SSL, useSsl);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, setup_.verifyPeer ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, setup_.verifyHost ? 2L : 0L);
    curl_easy_setopt(h, CURLOPT_SSLVERSION, setup_.tls12OrLater ? long(CURL_SSLVERSION_TLSv1_2) : long(CURL_SSLVERSION_DEFAULT));
    if (setup_.authenticate) {
        // libcurl copies string options, so these temporaries may go at the end of the line.
        curl_easy_setopt(h, CURLOPT_USERNAME, account_.user->toUtf8().constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, account_.password.toUtf8().constData());
    }
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
    // Greeting, EHLO, STARTTLS and login, closed by a NOOP; the connection
    // stays open for the messages that follow.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "NOOP");
    try {
        perform();
    } catch (const Error&) {
        // Leaves no handle behind, so a send after a failed login throws instead of using a
        // half-made connection.
        disconnect();
        throw;
    }
    // Otherwise the NOOP would stay set on the handle for the messages.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
}

void Connection::send(const Message& message)
{
    if (!handle_)
        throw Error(QStringLiteral("Não conectado"));
    CURL* h = static_cast<CURL*>(handle_);
    // Built before the handle is touched: an attachment that fails throws with nothing to undo.
    Upload upload { mimeText(message, QDateTime::currentDateTime()), 0 };
    curl_slist* recipients = nullptr;
    for (const QString& r : message.to + message.bcc)
        if (!r.trimmed().isEmpty())
            recipients = curl_slist_append(recipients, angled(r).constData());
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, angled(message.fromAddress).constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    // Runs when perform throws as well. libcurl keeps the recipients' list by pointer, so the
    // option is cleared before the list is freed.
    struct Reset {
        CURL* h;
        curl_slist* r;
        ~Reset()
        {
            curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
            curl_easy_setopt(h, CURLOPT_UPLOAD, 0L);
            curl_slist_free_all(r);
        }
    } reset { h, recipients };
    perform();
}

void Connection::perform()
{
    CURL* h = static_cast<CURL*>(handle_);
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    const CURLcode rc = curl_easy_perform(h);
    // The buffer is local while the handle lives on, so the pointer is taken back before returning
    // or throwing.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    if (rc != CURLE_OK)
        throw Error(QString::fromUtf8(*error ? error : curl_easy_strerror(rc)));
}

void Connection::disconnect()
{
    if (handle_)
        curl_easy_cleanup(static_cast<CURL*>(handle_));
    // Makes a second call harmless: connect, a failed login and the destructor all come through
    // here.
    handle_ = nullptr;
}

} // namespace qv::mail
