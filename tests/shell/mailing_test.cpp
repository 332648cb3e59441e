#include "shell/mailing.h"

#include "support/otheracademy.h"
#include "support/safolder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace mailing_test {

using namespace qv::shell;

namespace {

TEST(ComposerAddresses, ValidaEMail)
{
    struct Case {
        const char* address;
        bool ok;
    } cases[] = {
        { "", true }, { "joao.silva@academia.com.br", true }, { "maria@gmail.com", true }, { "ana_souza@x.org", true },
        { "joao@.com", false }, // "." right after "@"
        { "@academia.com", false }, { "joao@academia.com.", false }, { "joao silva@x.com", false }, { "joao@x@y.com", false },
        { "joao..silva@x.com", false }, { "-joao@x.com", false }, { "_joao@x.com", false },
        { "joao@comercial.net", false }, // domain begins with "com" right after "@"
        { "joao-@x.com", false }, { "joao@-x.com", false }, { "joao@academia", false }, // no "."
        { "joaoacademia.com", false }, // no "@"
        { "joão#1@x.com", false }, { "ação@x.com", false }, // "ç"
        { "josé@x.com", true }, // "é" is no forbidden character
        { "joao(1)@x.com", false }, { "joao@x.com;", false }, { "名@x.com", false }, // outside the code page
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidaEMail(QString::fromUtf8(c.address)), c.ok) << c.address;
}

TEST(ComposerAddresses, KeptAddressesDropTheInvalidSilently)
{
    EXPECT_EQ(keptAddresses(QStringLiteral("a@x.com;semponto@xcom; b@y.com ;;@z.com;c@w.com")),
        (QStringList { "a@x.com", "b@y.com", "c@w.com" }));
    EXPECT_TRUE(keptAddresses(QStringLiteral(";;")).isEmpty());
}

// The progress line counts the full groups plus one; with exactly twenty
// addresses that last group is empty.
TEST(ComposerAddresses, GroupsOfTen)
{
    struct Case {
        int addresses;
        QList<int> sizes;
    } cases[] = { { 23, { 10, 10, 3 } }, { 20, { 10, 10, 0 } }, { 1, { 1 } }, { 10, { 10, 0 } }, { 0, { 0 } } };
    for (const Case& c : cases) {
        QStringList list;
        for (int i = 0; i < c.addresses; ++i)
            list << QStringLiteral("a%1@x.com").arg(i);
        const QList<QStringList> groups = addressGroups(list);
        QList<int> sizes;
        for (const QStringList& g : groups)
            sizes << int(g.size());
        EXPECT_EQ(sizes, c.sizes) << c.addresses;
        if (!groups.isEmpty() && !groups[0].isEmpty()) {
            EXPECT_EQ(groups[0][0], QStringLiteral("a0@x.com"));
        }
    }
    EXPECT_EQ(progressText(1, 3), QStringLiteral("Enviando e-mail... 00001/00003"));
    EXPECT_EQ(progressText(12, 104), QStringLiteral("Enviando e-mail... 00012/00104"));
}

TEST(ComposerMessage, UniqueIdAndBody)
{
    // 01/01/2000 12:00 is day 36526.5 after 30/12/1899.
    EXPECT_EQ(CreateUniqueID(QDateTime(QDate(2000, 1, 1), QTime(12, 0))),
        QStringLiteral("%1").arg(3652650000000LL, 14, 16, QLatin1Char('0')).toUpper());
    EXPECT_EQ(CreateUniqueID(QDateTime(QDate(2024, 6, 30), QTime(18, 30))).size(), 14);

    // The text cannot break the markup.
    EXPECT_EQ(composerHtml({ QStringLiteral("Aulas <novas> & horários"), QString() }, QStringLiteral("00AB")),
        QStringLiteral("<HTML><BODY>\r\n<H2>Aulas &lt;novas&gt; &amp; horários</H2>\r\n<H2></H2>\r\n<IMG SRC=\"cid:00AB\">"));
}

TEST(ComposerMessage, PicturesInTheFileListAreNotAttached)
{
    struct Case {
        const char* path;
        bool attached;
    } cases[] = {
        { "/home/recepcao/contrato.pdf", true }, { "/home/recepcao/foto.jpg", false }, { "/tmp/FOTO.JPEG", false },
        { "/tmp/a.gif", false }, { "/tmp/planilha.xlsx", true }, { "/tmp/semtipo", true },
        { "/home/joao.silva/foto.jpg", true }, // the type is read after the path's first "."
    };
    for (const Case& c : cases)
        EXPECT_EQ(attachedAsFile(QString::fromUtf8(c.path)), c.attached) << c.path;
}

} // namespace

// The hand-over file a link to another academy's database or one of its
// companions: refused with the database's word, nothing of it written.
TEST(MailingHandOver, NeverReplacesAnotherAcademysFile)
{
    QTemporaryDir sa;
    const qv::test::SaPointedAt pointed(sa.path());
    const QStringList to { QStringLiteral("ana@x.org") };
    qv::test::expectEachRefused(
        handOverPath(), [&](const QString&) { return writeHandOver(to).refusal != qv::files::Refusal::Database; }, false);
    ASSERT_TRUE(writeHandOver(to));
    EXPECT_EQ(readHandOver().value_or(QString()), QStringLiteral("ana@x.org;"));
}

} // namespace mailing_test
