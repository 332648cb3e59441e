#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

// E-mail through the academy's SMTP server: the account as the settings keep
// it, the message and its MIME text, and one connection that sends messages
// until it is closed.

namespace qv::mail {

// The TLS modes the settings name; any other value keeps Explicit.
enum class Tls {
    None, // "utNoTLSSupport": plain text
    Implicit, // "utUseImplicitTLS": TLS from the first byte (smtps)
    Require, // "utUseRequireTLS": STARTTLS, refused when the server lacks it
    Explicit, // "utUseExplicitTLS": STARTTLS when the server offers it
};
Tls tlsMode(const QString& setting);

struct Server {
    QString host;
    int port = 0;
};
// "host * port": blanks around the host dropped, the port a whole number;
// none when there is no "*" or no port.
std::optional<Server> serverOf(const QString& setting);

// The SMTP columns of the parameter table.
struct Account {
    QString server; // STMP_PROVEDOR, "host * port"
    QString senderName; // NOME_PROVEDOR
    QString senderAddress; // EMAIL_PROVEDOR
    std::optional<QString> user; // USERNAME; none: no authentication
    QString password; // PASSWORD
    Tls tls = Tls::Explicit;
};

struct Attachment {
    QString path;
    QByteArray contentType = "application/octet-stream";
    QString contentId; // set: shown inside the HTML body as "cid:<contentId>"
};

struct Message {
    QString fromAddress;
    QString fromName;
    QStringList to;
    QStringList bcc; // envelope only, never in the headers
    QString subject;
    QString text; // the body as plain text, or
    QString html; // as HTML when set
    QList<Attachment> attachments;
};

// The message as it goes over the wire (CR LF lines, UTF-8 parts in base64);
// throws Error when a file cannot be read.
QByteArray mimeText(const Message& message, const QDateTime& date);

// "<", ">" and "&" as HTML writes them.
QString escapeHtml(const QString& text);

class Error : public std::runtime_error {
public:
    explicit Error(const QString& text)
        : std::runtime_error(text.toStdString())
        , text_(text)
    {
    }
    const QString& text() const { return text_; }

private:
    QString text_;
};

// How a connection is set up for an account: the URL, the TLS demands and
// whether it logs in. Certificates are always verified and nothing below
// TLS 1.2 is accepted, whatever the mode.
struct ConnectionSetup {
    QByteArray url;
    enum class StartTls { No, IfOffered, Required } startTls = StartTls::No;
    bool verifyPeer = true;
    bool verifyHost = true;
    bool tls12OrLater = true;
    bool authenticate = false;
};
ConnectionSetup connectionSetup(const Account& account, const Server& server);

// One connection to the server. Every call throws Error with the server's or
// the library's text when it fails.
class Connection {
public:
    Connection(const Account& account, const Server& server);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ConnectionSetup& setup() const { return setup_; }
    void connect();
    void send(const Message& message);
    void disconnect();
    bool isConnected() const { return handle_ != nullptr; }

private:
    void perform();
    Account account_;
    ConnectionSetup setup_;
    void* handle_ = nullptr;
};

} // namespace qv::mail
