/*
 * Drives the mail client from its settings to the bytes on the wire. The settings tests call plain
 * functions with tables of cases. The connection tests put the setting of a local SMTP server into
 * an account, read it back with serverOf, open a connection from both and compare what the server
 * recorded with the message sent. Failures arrive as exceptions that carry their text, so those
 * tests check both the throw and that nothing was delivered.
 */
#include "platform/files/databasefiles.h"
#include "platform/mail/smtp.h"
#include "support/filelocks.h"
#include "support/smtpserver.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace smtp_test {

using namespace qv;
using namespace qv::mail;
using qv::test::SmtpServer;

namespace {

// Host and port stand around the star and blanks on either side are dropped. The port must be a
// whole number: "25.5" gives no server at all, not port 25.
TEST(SmtpSettings, ServerIsHostStarPort)
{
    struct Case {
        const char* setting;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        { "smtp.academia.com.br * 587", true, "smtp.academia.com.br", 587 },
        { "  smtp.x.com    *25", true, "smtp.x.com", 25 },
        { "smtp.x.com*465 ", true, "smtp.x.com", 465 },
        { "smtp.x.com", false, "", 0 }, // no "*": no port
        { "smtp.x.com * porta", false, "", 0 },
        { "smtp.x.com * ", false, "", 0 },
        { "smtp.x.com * 25.5", false, "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const auto s = serverOf(QString::fromUtf8(c.setting));
        // This must end the test on a mismatch, because the lines below dereference the optional.
        ASSERT_EQ(s.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(s->host, QString::fromUtf8(c.host));
            EXPECT_EQ(s->port, c.port);
        }
    }
}

// Every mode verifies the server's certificate and its name and takes
// nothing older than TLS 1.2; the modes differ in how TLS begins.
TEST(SmtpSettings, TlsModesAndVerification)
{
    using St = ConnectionSetup::StartTls;
    // An empty or unknown setting falls back to Explicit, never to plain None. Implicit shows only
    // in the scheme: it becomes smtps while the port stays the one given, 25 here, and STARTTLS is
    // off because TLS begins with the connection itself.
    struct Case {
        const char* setting;
        Tls mode;
        const char* url;
        St startTls;
    } cases[] = {
        { "utNoTLSSupport", Tls::None, "smtp://mail.x:25", St::No },
        { "utUseImplicitTLS", Tls::Implicit, "smtps://mail.x:25", St::No },
        { "utUseRequireTLS", Tls::Require, "smtp://mail.x:25", St::Required },
        { "utUseExplicitTLS", Tls::Explicit, "smtp://mail.x:25", St::IfOffered },
        { "", Tls::Explicit, "smtp://mail.x:25", St::IfOffered },
        { "qualquer", Tls::Explicit, "smtp://mail.x:25", St::IfOffered },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Account a;
        a.tls = tlsMode(QString::fromUtf8(c.setting));
        EXPECT_EQ(a.tls, c.mode);
        const ConnectionSetup s = connectionSetup(a, Server { QStringLiteral("mail.x"), 25 });
        EXPECT_EQ(s.url, QByteArray(c.url));
        EXPECT_EQ(s.startTls, c.startTls);
        EXPECT_TRUE(s.verifyPeer);
        EXPECT_TRUE(s.verifyHost);
        EXPECT_TRUE(s.tls12OrLater);
        // The account has no user, so no login is asked for. Below, a user name alone, without a
        // password, turns it on.
        EXPECT_FALSE(s.authenticate);
    }
    Account a;
    a.user = QStringLiteral("academia");
    EXPECT_TRUE(connectionSetup(a, Server { QStringLiteral("mail.x"), 25 }).authenticate);
}

TEST(SmtpMessage, HtmlEscapesMarkup)
{
    // Only the ampersand and the angle brackets are replaced; quotes and accented letters pass
    // unchanged.
    EXPECT_EQ(escapeHtml(QStringLiteral("Preço < 10 & > 5 \"já\"")), QStringLiteral("Preço &lt; 10 &amp; &gt; 5 \"já\""));
}

// The body of the MIME part whose headers contain marker, decoded.
QByteArray partBody(const QByteArray& mime, const QByteArray& marker)
{
    // The first blank line after the marker ends that part's headers, and the 4 skips its two line
    // ends. The body runs to the next line that starts with two hyphens, the boundary; base64 has
    // no hyphen, so the body cannot end early.
    const qsizetype at = mime.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype start = mime.indexOf("\r\n\r\n", at) + 4;
    const qsizetype end = mime.indexOf("\r\n--", start);
    return QByteArray::fromBase64(mime.mid(start, end - start).replace("\r\n", ""));
}

// There is no user here, so a test that wants a login adds the name and password itself.
Account plainAccount(const SmtpServer& server)
{
    Account a;
    a.server = server.setting();
    a.senderName = QStringLiteral("Academia Ação");
    a.senderAddress = QStringLiteral("academia@x.com.br");
    a.tls = Tls::None;
    return a;
}

TEST(SmtpConnection, SendsEnvelopeHeadersPartsAndLogin)
{
    QTemporaryDir dir;
    // Control and non-ASCII bytes are included, so a part handled as text would not come back
    // equal.
    const QByteArray pdf = QByteArrayLiteral("%PDF-1.4 contrato\n\x01\x02\xff");
    const QByteArray jpeg = QByteArrayLiteral("\xff\xd8\xff\xe0 foto");
    for (auto [name, bytes] : { std::pair { "contrato.pdf", pdf }, std::pair { "foto.jpg", jpeg } }) {
        // The file closes, and so is flushed, at the end of each pass, before send reads it.
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    SmtpServer server;
    server.setAuthentication(true);
    Account a = plainAccount(server);
    a.user = QStringLiteral("usuario");
    a.password = QStringLiteral("senha");
    Message m;
    m.fromAddress = a.senderAddress;
    m.fromName = a.senderName;
    m.to = { QStringLiteral("copia@x.com.br") };
    m.bcc = { QStringLiteral("a@y.com"), QStringLiteral("b@y.com") };
    m.subject = QStringLiteral("Promoção de março");
    // The cid in the page is the third field of the photo's attachment. That id makes the photo a
    // part with a Content-ID, while the contract, with an empty id, goes under its file name.
    m.html = QStringLiteral("<HTML><BODY><H2>Olá</H2><IMG SRC=\"cid:ABC123\">");
    m.attachments = { { dir.filePath(QStringLiteral("contrato.pdf")), "application/pdf", QString() },
        { dir.filePath(QStringLiteral("foto.jpg")), "image/jpeg", QStringLiteral("ABC123") } };

    Connection c(a, *serverOf(a.server));
    c.connect();
    c.send(m);
    m.subject = QStringLiteral("segunda");
    c.send(m); // the same connection goes on
    c.disconnect();

    const auto got = server.received();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(got[0].from, QStringLiteral("academia@x.com.br"));
    // The envelope names the direct recipient first and then the blind copies, which appear
    // nowhere else.
    EXPECT_EQ(got[0].recipients, (QStringList { "copia@x.com.br", "a@y.com", "b@y.com" }));
    EXPECT_EQ(got[0].user, QStringLiteral("usuario"));
    EXPECT_EQ(got[0].password, QStringLiteral("senha"));
    const QByteArray& mime = got[0].data;
    EXPECT_FALSE(mime.contains("a@y.com")) << "blind copies must stay out of the headers";
    EXPECT_TRUE(mime.contains("To: copia@x.com.br\r\n"));
    EXPECT_TRUE(mime.contains("Subject: =?UTF-8?B?" + QStringLiteral("Promoção de março").toUtf8().toBase64() + "?="));
    EXPECT_TRUE(mime.contains("multipart/related"));
    EXPECT_EQ(partBody(mime, "text/html"), m.html.toUtf8());
    EXPECT_EQ(partBody(mime, "Content-ID: <ABC123>"), jpeg);
    EXPECT_EQ(partBody(mime, "attachment; filename=\"contrato.pdf\""), pdf);
}

TEST(SmtpConnection, FailuresCarryTheirText)
{
    SmtpServer server;
    {
        server.setRefuse(SmtpServer::Refuse::Sender);
        Account a = plainAccount(server);
        Connection c(a, *serverOf(a.server));
        // Connecting succeeds even though the sender will be refused; the refusal comes only in
        // send, with the server's code in its text.
        c.connect();
        Message m;
        m.fromAddress = a.senderAddress;
        m.bcc = { QStringLiteral("a@y.com") };
        try {
            c.send(m);
            FAIL() << "a refused sender must fail";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(QLatin1String("554"))) << e.text().toStdString();
        }
    }
    // The refusal is lifted so that the failures below can come from TLS alone.
    server.setRefuse(SmtpServer::Refuse::Nothing);
    // TLS demanded from a server that has none is no connection.
    for (Tls mode : { Tls::Require, Tls::Implicit }) {
        Account a = plainAccount(server);
        a.tls = mode;
        Connection c(a, *serverOf(a.server));
        EXPECT_THROW(c.connect(), Error);
        EXPECT_FALSE(c.isConnected());
    }
    // Offered TLS only: a server without it is spoken to in plain text.
    Account a = plainAccount(server);
    a.tls = Tls::Explicit;
    Connection c(a, *serverOf(a.server));
    EXPECT_NO_THROW(c.connect());
}

// An attachment that is the open database or a companion of it, however its
// path is spelt, is never read: the message fails naming it, nothing is sent
// and nothing of the database's files was opened.
TEST(SmtpConnection, TheOpenDatabaseIsNoAttachment)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Quorvale.db"));
    // The companions exist as real files, so a refusal cannot be mistaken for a missing file.
    for (const QString& f : { db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm") }) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SQLite format 3");
    }
    ASSERT_EQ(QFile::link(db, dir.filePath(QStringLiteral("foto.jpg"))), true);
    // Only the main path is handed over; the "-wal" and "-shm" files must be refused on the
    // strength of it.
    files::guardDatabaseFile(db); // as the desk's connection does when it opens it

    SmtpServer server;
    Account a = plainAccount(server);
    Connection c(a, *serverOf(a.server));
    c.connect();
    for (const QString& path : { db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm"),
             dir.path() + QStringLiteral("/./Quorvale.db"), dir.filePath(QStringLiteral("foto.jpg")) }) {
        SCOPED_TRACE(path.toStdString());
        // The watch begins after the files were written, so those opens are not counted, and each
        // path gets a fresh one.
        qv::test::FileOpens opens(dir.path());
        // Without a working watch the empty set expected below would prove nothing.
        ASSERT_TRUE(opens.watching());
        Message m;
        m.fromAddress = a.senderAddress;
        m.bcc = { QStringLiteral("a@y.com") };
        m.html = QStringLiteral("<HTML><BODY>foto");
        m.attachments = { { path, "image/jpeg", QString() } };
        try {
            c.send(m);
            // This does not end the test, so the check on opened files still runs.
            ADD_FAILURE() << "the database was sent as an attachment";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().startsWith(files::databaseFileText())) << e.text().toStdString();
        }
        EXPECT_EQ(opens.files(), QSet<QString>());
    }
    // The connection stood open through all five attempts, so a message could have gone out.
    EXPECT_TRUE(server.received().isEmpty());
}

} // namespace

} // namespace smtp_test
