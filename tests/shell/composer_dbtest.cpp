/*
 * Drives the mailing window TFRMONLINE from the hand-over file to the messages that a loopback
 * SMTP server receives. The window takes its addresses from that file as it opens, so a test
 * writes the file first, then calls open(), and only then clicks. File dialogs are answered from
 * chosen_, and questions from answers queued before the click that raises them. What the user was
 * told is read from messages(), and what really went out from server_, whose connection count also
 * proves that nothing was tried.
 */
#include "core/clock.h"
#include "core/messages.h"
#include "shell/composer.h"
#include "shell/mailing.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/smtpserver.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace composer_dbtest {

using namespace qv;
using namespace qv::shell;
using qv::test::messages;
using qv::test::SmtpServer;

namespace {

// The composer against a loopback SMTP server named in Sacvar2.
class Composer : public qv::test::DbTest {
protected:
    // The base class comes first, since the settings are written to the database it prepares.
    void SetUp() override
    {
        DbTest::SetUp();
        useServer(server_.setting());
    }
    // EMAIL_PROVEDOR is both the sender and the recipient of the academy's copy. With USERNAME
    // NULL no login is made, and TLS is off, so the exchange with the test server stays plain.
    void useServer(const QString& setting)
    {
        db().exec(QStringLiteral("UPDATE Sacvar2 SET STMP_PROVEDOR = '%1', EMAIL_PROVEDOR = 'academia@corpo.com.br', "
                                 "NOME_PROVEDOR = 'Academia Corpo', USERNAME = NULL, IdSMTP_UseTLS = 'utNoTLSSupport'")
                      .arg(setting));
    }
    // Numbered from 1, so addresses(23).mid(20) is aluno21 to aluno23.
    static QStringList addresses(int n)
    {
        QStringList list;
        for (int i = 1; i <= n; ++i)
            list << QStringLiteral("aluno%1@mail.com.br").arg(i);
        return list;
    }
    std::unique_ptr<TFRMONLINE> open()
    {
        auto w = std::make_unique<TFRMONLINE>(db());
        // chosen_ is read when a dialog is asked for, not when the window opens, so a test may
        // refill it later. An empty entry, like an empty list, answers as a cancelled dialog.
        w->setFileChooser([this](const QString&, const QString&) { return chosen_.isEmpty() ? QString() : chosen_.takeFirst(); });
        w->show();
        return w;
    }
    // ASSERT cannot be used in a function that returns a value, so a missing child is reported by
    // EXPECT, with its name, and null is handed back.
    template <class T> static T* child(TFRMONLINE& w, const char* name)
    {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static bool enabled(TFRMONLINE& w, const char* name) { return child<QPushButton>(w, name)->isEnabled(); }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = files_.filePath(name);
        // Closed when the function returns, so the bytes are on disk before the composer reads the
        // path.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    SmtpServer server_;
    QTemporaryDir files_;
    QStringList chosen_; // what the file dialogs answer, in turn
    // Fixes the day, since the subject of the academy's copy carries it as 14/03/2025.
    ClockOverride clock_ { QDateTime(QDate(2025, 3, 14), QTime(10, 30)) };
};

TEST_F(Composer, HandOverKeepsTheValidAddresses)
{
    QFile f(handOverPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The second address has no "." after its "@" and is dropped. The line breaks after the
    // semicolons must not reach the address field.
    f.write("primeiro@mail.com.br;\r\nsemponto@mailcombr;\r\nultimo@mail.com");
    // f stays in scope while the window opens, so it is closed here by hand to get the text
    // written out first.
    f.close();
    auto w = open();
    EXPECT_EQ(child<QPlainTextEdit>(*w, "MemoEmails")->toPlainText(), QStringLiteral("primeiro@mail.com.br;ultimo@mail.com"));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(Composer, WithoutHandOverFileTheWindowCloses)
{
    auto w = open();
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("E-mail(s) inválidos !!!") });
    // Lets pending events run, so that a close asked for while the window was opening has taken
    // effect before it is checked.
    qv::test::settle();
    EXPECT_FALSE(w->isVisible());
}

// Twenty-three addresses: one copy to the academy, then blind copies in groups
// of 10, 10 and 3, each message with its picture inside and its attachment.
TEST_F(Composer, MailsInGroupsOfTenAfterTheAcademysCopy)
{
    ASSERT_TRUE(writeHandOver(addresses(23)));
    const QByteArray pdf("%PDF-1.4 tabela de precos\n");
    // 13 is the 4 bytes of the JPEG start plus the 9 characters of " logotipo".
    const QByteArray jpeg("\xff\xd8\xff\xe0 logotipo", 13);
    // The answers are used in order: the first two by the clicks on the file button, the third by
    // the picture button.
    chosen_ = { file(QStringLiteral("precos.pdf"), pdf), file(QStringLiteral("outra.jpg"), "jpg"),
        file(QStringLiteral("logo.jpg"), jpeg) };
    auto w = open();
    child<QLineEdit>(*w, "EDTASSUNTO")->setText(QStringLiteral("Horários de março"));
    child<QPlainTextEdit>(*w, "MemMensagem")->setPlainText(QStringLiteral("Novas aulas <spinning> & yoga\nVenha!"));
    w->BBNARQUIVOSClick();
    w->BBNARQUIVOSClick();
    w->BBNCORPOEMAILClick();
    EXPECT_EQ(child<QListWidget>(*w, "TLBARQUIVOS")->count(), 2);
    EXPECT_EQ(child<QLabel>(*w, "LBLCORPOEMAIL")->text(), files_.filePath(QStringLiteral("logo.jpg")));

    // A real click here, which also covers the button's connection to its handler; the other tests
    // call the handler directly.
    QTest::mouseClick(child<QPushButton>(*w, "BBNENVIAR"), Qt::LeftButton);

    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(68) });
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // The count is of student groups only: 23 addresses make 3, while the server gets 4 messages
    // with the academy's copy.
    EXPECT_EQ(child<QLabel>(*w, "LBLEMAIL")->text(), QStringLiteral("Enviando e-mail... 00003/00003"));
    EXPECT_TRUE(child<QPlainTextEdit>(*w, "MemoEmails")->toPlainText().isEmpty());

    const auto got = server_.received();
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0].recipients, QStringList { QStringLiteral("academia@corpo.com.br") });
    EXPECT_TRUE(got[0].data.contains("Subject: Envio de e-mail para aluno. 14/03/2025\r\n"));
    EXPECT_TRUE(got[0].data.contains("To: academia@corpo.com.br\r\n"));
    EXPECT_EQ(got[1].recipients, addresses(23).mid(0, 10));
    EXPECT_EQ(got[2].recipients, addresses(23).mid(10, 10));
    EXPECT_EQ(got[3].recipients, addresses(23).mid(20));
    for (const auto& m : got) {
        EXPECT_EQ(m.from, QStringLiteral("academia@corpo.com.br"));
        EXPECT_TRUE(m.user.isEmpty()) << "no USERNAME, no login";
    }
    // Starts at 1 because message 0 is the academy's copy.
    for (int i = 1; i < 4; ++i) {
        const QByteArray& mime = got[i].data;
        // The students' addresses appear only as recipients given to the server, checked above,
        // and never in the text of the message.
        EXPECT_FALSE(mime.contains("\r\nTo:")) << "the students see no one else";
        // The accented subject has to travel as a base64 encoded word; the academy's own subject
        // is plain ASCII and is found as it stands.
        EXPECT_TRUE(mime.contains("Subject: =?UTF-8?B?" + QStringLiteral("Horários de março").toUtf8().toBase64() + "?="));
        EXPECT_TRUE(mime.contains("filename=\"precos.pdf\""));
        EXPECT_TRUE(mime.contains(pdf.toBase64()));
        EXPECT_FALSE(mime.contains("outra.jpg")) << "pictures in the file list are not attached";
        const qsizetype cid = mime.indexOf("Content-ID: <");
        ASSERT_GE(cid, 0);
        // "Content-ID: <" has 13 characters, and the identifier after it has 14.
        const QByteArray id = mime.mid(cid + 13, 14);
        EXPECT_TRUE(mime.contains(jpeg.toBase64()));
        const QByteArray html = QStringLiteral("<HTML><BODY>\r\n<H2>Novas aulas &lt;spinning&gt; &amp; yoga</H2>\r\n"
                                               "<H2>Venha!</H2>\r\n<IMG SRC=\"cid:")
                                    .toUtf8()
            + id + "\">";
        // Base64 in a mail is broken into lines of at most 76 characters, so only the beginning
        // can be found in one piece. Sixty characters stand for the first 45 bytes, enough to
        // cover the escaped "spinning" of the first heading.
        EXPECT_TRUE(mime.contains(html.toBase64().left(60))) << "the body as escaped HTML naming the picture";
    }
}

// Twenty addresses are split into 10, 10 and 0. The progress still runs to 3 of 3, but the empty
// group is not mailed, so the server gets the academy's copy and two groups.
TEST_F(Composer, TwentyAddressesCountAnEmptyThirdGroup)
{
    ASSERT_TRUE(writeHandOver(addresses(20)));
    auto w = open();
    w->BBNENVIARClick();
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(68) });
    EXPECT_EQ(child<QLabel>(*w, "LBLEMAIL")->text(), QStringLiteral("Enviando e-mail... 00003/00003"));
    EXPECT_EQ(server_.received().size(), 3);
}

// Nothing to send is no success.
TEST_F(Composer, NoValidAddressSendsNothing)
{
    // Unlike a missing file, a file with only invalid addresses leaves the window open; the
    // complaint comes when sending is tried, before any connection.
    ASSERT_TRUE(writeHandOver({ QStringLiteral("semarroba.com"), QStringLiteral("x@.com") }));
    auto w = open();
    EXPECT_TRUE(child<QPlainTextEdit>(*w, "MemoEmails")->toPlainText().isEmpty());
    w->BBNENVIARClick();
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("E-mail(s) inválidos !!!") });
    EXPECT_EQ(server_.connections(), 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(enabled(*w, "BBNENVIAR"));
}

TEST_F(Composer, ServerWithoutPortStopsBeforeConnecting)
{
    // Replaces the setting made in SetUp, before the window is opened.
    useServer(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(writeHandOver(addresses(3)));
    auto w = open();
    w->BBNENVIARClick();
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, MENSAGENS(69));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Endereço de Porta"));
    EXPECT_EQ(server_.connections(), 0);
    // With unusable server settings the sending buttons stay off, and only Cancela is left to the
    // user.
    EXPECT_FALSE(enabled(*w, "BBNENVIAR"));
    EXPECT_FALSE(enabled(*w, "BBNARQUIVOS"));
    EXPECT_FALSE(enabled(*w, "BBNCORPOEMAIL"));
    EXPECT_TRUE(enabled(*w, "BBNCANCELA"));
}

// A refusing server: every failure is told with its text and asked about;
// Yes goes on, and the mailing ends with message 69, never 68.
TEST_F(Composer, RefusingServerEndsInFailure)
{
    server_.setRefuse(SmtpServer::Refuse::Sender);
    ASSERT_TRUE(writeHandOver(addresses(23)));
    auto w = open();
    auto* progress = child<QLabel>(*w, "LBLEMAIL");
    QStringList progressAtQuestion;
    // Called as each message is presented, so the label is read while the question is still up.
    // The last 11 characters are the counter, such as "00001/00003".
    messages().onPresent([&](const MessageRequest& r) {
        if (r.isQuestion())
            progressAtQuestion << progress->text().right(11);
    });
    // One Yes for each of the four messages: the academy's copy and three groups.
    for (int i = 0; i < 4; ++i)
        messages().answer(IDYES);
    w->BBNENVIARClick();
    // "00001" comes twice because the academy's copy already fails under the first group's count.
    // Each later group is asked about once, so Yes moves on to the next and does not repeat the
    // failed one.
    EXPECT_EQ(progressAtQuestion, (QStringList { "00001/00003", "00001/00003", "00002/00003", "00003/00003" }));
    const auto shown = messages().shown();
    // Four failures, each a message and a question, and the closing message 69: 4 x 2 + 1 = 9.
    ASSERT_EQ(shown.size(), 9);
    for (int i = 0; i < 8; i += 2) {
        EXPECT_EQ(shown[i].text, MENSAGENS(69));
        EXPECT_TRUE(shown[i].detail.contains(QLatin1String("554"))) << shown[i].detail.toStdString();
        EXPECT_EQ(shown[i + 1].text, QStringLiteral("Deseja tentar novamente ?"));
    }
    EXPECT_EQ(shown[8].text, MENSAGENS(69));
    EXPECT_FALSE(messages().sawText(MENSAGENS(68)));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(enabled(*w, "BBNENVIAR"));
    EXPECT_TRUE(server_.received().isEmpty());
}

// No stops the mailing; after a failed connection the picture button stays off.
TEST_F(Composer, NoStopsTheMailing)
{
    struct Case {
        SmtpServer::Refuse refuse;
        bool pictureButton;
    } cases[] = { { SmtpServer::Refuse::Sender, true }, { SmtpServer::Refuse::Greeting, false } };
    // Written once for both rounds: opening the window does not use the file up.
    ASSERT_TRUE(writeHandOver(addresses(23)));
    for (const Case& c : cases) {
        // The messages of the first round would otherwise be counted in the second.
        messages().clear();
        server_.setRefuse(c.refuse);
        auto w = open();
        messages().answer(IDNO);
        w->BBNENVIARClick();
        // A single pair, although 23 addresses wait: the No after the first failure ends the
        // mailing.
        EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(69), QStringLiteral("Deseja tentar novamente ?") }));
        EXPECT_TRUE(enabled(*w, "BBNENVIAR"));
        EXPECT_TRUE(enabled(*w, "BBNARQUIVOS"));
        EXPECT_EQ(enabled(*w, "BBNCORPOEMAIL"), c.pictureButton);
        EXPECT_FALSE(child<QLabel>(*w, "LBLEMAIL")->isVisible());
        EXPECT_TRUE(w->isVisible());
    }
}

TEST_F(Composer, FileListAndPicture)
{
    ASSERT_TRUE(writeHandOver(addresses(1)));
    // The empty entry in the middle is the cancelled dialog, which must add no line to the list.
    chosen_ = { QStringLiteral("/tmp/a.pdf"), QString(), QStringLiteral("/tmp/b.pdf") };
    auto w = open();
    auto* list = child<QListWidget>(*w, "TLBARQUIVOS");
    w->BBNARQUIVOSClick();
    w->BBNARQUIVOSClick(); // cancelled
    w->BBNARQUIVOSClick();
    ASSERT_EQ(list->count(), 2);
    // The double click acts on the current row, so the first file is selected. No keeps it; Yes
    // removes it and leaves b.pdf as the only entry.
    list->setCurrentRow(0);
    messages().answer(IDNO);
    w->TLBARQUIVOSDblClick();
    EXPECT_EQ(list->count(), 2);
    messages().answer(IDYES);
    w->TLBARQUIVOSDblClick();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("/tmp/b.pdf"));
    EXPECT_EQ(messages().count(QStringLiteral("Excluir este arquivo da lista ?")), 2);

    auto* picture = child<QLabel>(*w, "LBLCORPOEMAIL");
    chosen_ = { QStringLiteral("/tmp/logo.jpg"), QString() };
    w->BBNCORPOEMAILClick();
    EXPECT_EQ(picture->text(), QStringLiteral("/tmp/logo.jpg"));
    // Cancelling also takes back the picture chosen before: the label returns to its caption.
    w->BBNCORPOEMAILClick(); // a cancel is no picture
    EXPECT_EQ(picture->text(), QStringLiteral("Imagem no corpo do e-mail"));

    w->BBNCANCELAClick();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(server_.connections(), 0);
}

TEST_F(Composer, UnreadableSettingsCloseTheWindow)
{
    ASSERT_TRUE(writeHandOver(addresses(1)));
    // Dropped after the hand-over file is written, so the addresses are fine and the settings are
    // the only thing that fails.
    db().exec(QStringLiteral("DROP TABLE Sacvar2"));
    schemaChanged();
    qv::test::LoggedErrors logged;
    auto w = open();
    // Stops here if the count is wrong, since the lines below index both messages.
    ASSERT_EQ(messages().shown().size(), 2);
    EXPECT_EQ(messages().shown()[0].text, MENSAGENS(64));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Controle2"));
    EXPECT_EQ(messages().shown()[1].text, MENSAGENS(0));
    qv::test::settle();
    EXPECT_FALSE(w->isVisible());
}

// The caller's side: the addresses handed over, the question, the composer.
TEST_F(Composer, OfferedMailingAsksFirst)
{
    messages().answer(IDNO);
    offerMailing(db(), addresses(2), nullptr);
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(58) });
    // The file is written even though the answer was No, with a semicolon after each address, the
    // last one included.
    EXPECT_EQ(readHandOver(), std::optional<QString>(QStringLiteral("aluno1@mail.com.br;aluno2@mail.com.br;")));
}

} // namespace

} // namespace composer_dbtest
