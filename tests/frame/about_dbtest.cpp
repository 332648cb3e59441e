/*
 * Tests the about window against a fixture database and an in-process mail server. The fixture
 * writes the academy's details and mail account into the tables and points the account at that
 * server, so a support request sent from the window ends where the test can read it. One test
 * compares the labels with those rows and globals, one follows the request through refusal and
 * consent, and one makes the sending fail. Answers to message boxes are queued before the double
 * click that raises them.
 */
#include "core/globals.h"
#include "core/messages.h"
#include "frame/about.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/smtpserver.h"

#include <QLabel>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace about_dbtest {

using namespace qv;
using namespace qv::frame;
using qv::test::messages;
using qv::test::SmtpServer;

namespace {

class About : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().exec(QStringLiteral("UPDATE Sacvar SET ACADEMIA = 'ACADEMIA CORPO ATIVO', ENDERACADEMIA = 'RUA DAS FLORES, 10', "
                                 "COMPLEMENTO1 = 'CENTRO - CAMPINAS', CNPJCPF = '12.345.678/0001-90', CLIENTE = 1234"));
        // The mail host is the test server's own setting, so nothing leaves the machine; the user
        // and password here are what SupportRequest expects the server to have been given.
        db().exec(QStringLiteral("UPDATE Sacvar2 SET INSC_MUNICIPAL = '998877', NOME_PROVEDOR = 'Corpo Ativo', "
                                 "EMAIL_PROVEDOR = 'contato@corpoativo.com.br', USERNAME = 'contato', PASSWORD = 'segredo', "
                                 "IdSMTP_UseTLS = 'utNoTLSSupport', STMP_PROVEDOR = '%1'")
                      .arg(server_.setting()));
        server_.setAuthentication(true);
        globals().FILIAL_ATUAL = QStringLiteral("01");
        globals().NUMERO_PDR = 3;
    }
    // A name with no matching label gives a null pointer and crashes the test instead of failing
    // it.
    QString text(TFRMSOBRE& w, const char* name) { return w.findChild<QLabel*>(QString::fromLatin1(name))->text(); }

    // GoogleTest builds a new fixture for each test, so connection counts and received mail start
    // afresh.
    SmtpServer server_;
};

TEST_F(About, ShowsTheAcademyAndRebuildsTheBranchLine)
{
    TFRMSOBRE w(db());
    w.show();
    EXPECT_EQ(w.size(), QSize(421, 239));
    EXPECT_EQ(text(w, "Label1"), QStringLiteral("Versão: 9.84"));
    EXPECT_EQ(text(w, "DBText1"), QStringLiteral("ACADEMIA CORPO ATIVO"));
    EXPECT_EQ(text(w, "DBText3"), QStringLiteral("CENTRO - CAMPINAS"));
    EXPECT_EQ(text(w, "DBText4"), QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(text(w, "DBText5"), QStringLiteral("1234"));
    EXPECT_EQ(text(w, "DBText6"), QStringLiteral("998877"));
    EXPECT_EQ(text(w, "LBLFILIAL"), QStringLiteral("Filial: 01 PDR: 3"));
    EXPECT_EQ(text(w, "Label5"), TFRMSOBRE::supportAddress());
    // Hiding and showing the same window proves that the branch line is rebuilt at each show, not
    // only at construction.
    w.hide();
    globals().FILIAL_ATUAL = QStringLiteral("02");
    w.show();
    EXPECT_EQ(text(w, "LBLFILIAL"), QStringLiteral("Filial: 02 PDR: 3"));
    EXPECT_TRUE(messages().shown().isEmpty());
}

TEST_F(About, SupportRequest)
{
    TFRMSOBRE w(db());
    w.show();
    messages().answer(IDNO);
    w.Label5DblClick();
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Solicitação de Suporte") });
    EXPECT_EQ(messages().shown()[0].detail, MENSAGENS(76));
    EXPECT_EQ(server_.connections(), 0);

    // Without this the refused question would still be listed and the next comparison would see
    // three texts.
    messages().clear();
    messages().answer(IDYES);
    w.Label5DblClick();
    EXPECT_EQ(messages().texts(), (QStringList { QStringLiteral("Solicitação de Suporte"), MENSAGENS(68) }));
    const auto got = server_.received();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].from, QStringLiteral("contato@corpoativo.com.br"));
    EXPECT_EQ(got[0].recipients, QStringList { TFRMSOBRE::supportAddress() });
    EXPECT_EQ(got[0].user, QStringLiteral("contato"));
    EXPECT_EQ(got[0].password, QStringLiteral("segredo"));
    // The address must be in the envelope's recipients, checked above, yet nowhere in the message
    // itself.
    EXPECT_FALSE(got[0].data.contains(TFRMSOBRE::supportAddress().toUtf8())) << "a blind copy";
    EXPECT_TRUE(got[0].data.contains("Subject: Suporte Urgente !!!\r\n"));
    EXPECT_TRUE(got[0].data.contains("text/plain"));
    // The text is 45 bytes, a multiple of three, so it encodes to 60 characters without padding
    // and matches even when more body follows. Fixture names of another length could end in
    // padding and match only at the body's end.
    EXPECT_TRUE(got[0].data.contains(QByteArray("1234 - ACADEMIA CORPO ATIVO\nCENTRO - CAMPINAS").toBase64()));
}

TEST_F(About, SupportRequestFailures)
{
    struct Case {
        const char* server; // empty: the test server's
        SmtpServer::Refuse refuse;
        const char* detail; // empty: the server's error text
    } cases[] = {
        { "smtp.corpoativo.com.br", SmtpServer::Refuse::Nothing, "Endereço de Porta" },
        { "", SmtpServer::Refuse::Greeting, "" },
        { "", SmtpServer::Refuse::Sender, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        messages().clear();
        db().exec(QStringLiteral("UPDATE Sacvar2 SET STMP_PROVEDOR = '%1'")
                      .arg(*c.server ? QString::fromUtf8(c.server) : server_.setting()));
        server_.setRefuse(c.refuse);
        // The server lives through the whole loop, so its count is compared with the value at the
        // start of the case.
        const int before = server_.connections();
        TFRMSOBRE w(db());
        w.show();
        messages().answer(IDYES);
        w.Label5DblClick();
        // The question comes first and the failure second; a missing one must stop here, before
        // index 1 is read.
        ASSERT_EQ(messages().shown().size(), 2);
        EXPECT_EQ(messages().shown()[1].text, MENSAGENS(69));
        if (*c.detail) {
            EXPECT_EQ(messages().shown()[1].detail, QString::fromUtf8(c.detail));
            // This case has to fail before the test server is contacted.
            EXPECT_EQ(server_.connections(), before);
        } else {
            EXPECT_FALSE(messages().shown()[1].detail.isEmpty());
        }
        EXPECT_TRUE(server_.received().isEmpty());
        // A failed request leaves the window open.
        EXPECT_TRUE(w.isVisible());
    }
}

} // namespace

} // namespace about_dbtest
