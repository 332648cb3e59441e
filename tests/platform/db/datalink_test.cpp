/*
 * Checks how a data link file is turned into a DataLink and back. The tests write raw bytes into a
 * temporary folder, read them with DataLink::read, and compare the fields of the result or the
 * text of the refusal. Two tests go through findOrWriteDataLink instead, which writes a link for
 * the embedded database when the path has none and marks whether the link points to the program's
 * own file. Each test has its own QTemporaryDir, so no link passes from one test to another.
 */
#include "platform/db/datalink.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace datalink_test {

using qv::db::DataLink;
using qv::db::Engine;

namespace {

// Bytes are written as given, with no text conversion, so that a test controls the encoding
// exactly. The QFile closes when the function returns, which flushes the bytes before the caller
// reads them. A failed ASSERT_TRUE leaves only this helper: the calling test is marked failed but
// goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(DataLink, ReadsUtf16WithByteOrderMark)
{
    QTemporaryDir dir;
    // The password is quoted because it holds a semicolon: a reader that cut the line at every
    // semicolon would end it after "se".
    const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                        "Provider=PostgreSQL;Password=\"se;nhã\";User ID=recepção;"
                                        "Initial Catalog=quorvale;Data Source=servidor;Port=5433\r\n");
    // QStringEncoder writes no byte order mark by default, so the little-endian one is put in
    // front by hand.
    QByteArray bytes("\xFF\xFE", 2);
    bytes += QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    writeBytes(dir.filePath(QStringLiteral("Quorvale.udl")), bytes);

    const auto link = DataLink::read(dir.filePath(QStringLiteral("Quorvale.udl")));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->engine, Engine::PostgreSQL);
    EXPECT_EQ(link->host, QStringLiteral("servidor"));
    EXPECT_EQ(link->port, 5433);
    EXPECT_EQ(link->database, QStringLiteral("quorvale"));
    EXPECT_EQ(link->user, QStringLiteral("recepção"));
    EXPECT_EQ(link->password, QStringLiteral("se;nhã"));
}

TEST(DataLink, ReadsUtf16SavedWithoutByteOrderMark)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("[oledb]\r\nProvider=PostgreSQL;User ID=recepção;Initial Catalog=quorvale;"
                                        "Data Source=servidor;Port=5433\r\n");
    // Only the position of the zero bytes tells the two orders apart: "[" is 5B 00 in the first
    // and 00 5B in the second. Both rounds use one file name, as opening with WriteOnly truncates
    // what the first left.
    for (const auto encoding : { QStringEncoder::Utf16LE, QStringEncoder::Utf16BE }) {
        writeBytes(dir.filePath(QStringLiteral("Quorvale.udl")), QStringEncoder(encoding).encode(text));
        QString error;
        const auto link = DataLink::read(dir.filePath(QStringLiteral("Quorvale.udl")), &error);
        ASSERT_TRUE(link) << error.toStdString();
        EXPECT_EQ(link->host, QStringLiteral("servidor"));
        EXPECT_EQ(link->user, QStringLiteral("recepção"));
        EXPECT_EQ(link->port, 5433);
    }
}

TEST(DataLink, ReadsUtf8AndResolvesTheSqliteFileBesideTheLink)
{
    QTemporaryDir dir;
    // A UTF-8 byte order mark comes right before the first key, and there is no [oledb] line. The
    // relative Data Source must resolve against the link's folder, not the working directory.
    writeBytes(dir.filePath(QStringLiteral("a.udl")), "\xEF\xBB\xBFProvider=SQLite;Data Source=dados/Quorvale.db\n");
    const auto link = DataLink::read(dir.filePath(QStringLiteral("a.udl")));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->engine, Engine::SQLite);
    EXPECT_EQ(link->file, dir.filePath(QStringLiteral("dados/Quorvale.db")));
}

TEST(DataLink, RefusesWhatItCannotUse)
{
    QTemporaryDir dir;
    QString error;
    writeBytes(dir.filePath(QStringLiteral("b.udl")), "Provider=SQLOLEDB.1;Data Source=SERVER\n");
    EXPECT_FALSE(DataLink::read(dir.filePath(QStringLiteral("b.udl")), &error));
    // The comparison is case-sensitive, so the message must give the provider in lower case
    // although the file has it in capitals.
    EXPECT_TRUE(error.contains(QStringLiteral("sqloledb")));
    EXPECT_FALSE(DataLink::read(dir.filePath(QStringLiteral("missing.udl")), &error));
    writeBytes(dir.filePath(QStringLiteral("c.udl")), "Provider=SQLite\n");
    EXPECT_FALSE(DataLink::read(dir.filePath(QStringLiteral("c.udl")), &error));
}

TEST(DataLink, RefusalsNameTheFileTheCauseAndTheLine)
{
    QTemporaryDir dir;
    struct Case {
        const char* file;
        // The entry with a zero byte inside gives its size, 26, because a QByteArray built from a
        // plain literal would stop at that byte.
        QByteArray bytes;
        // Fragments that must all appear in the message: the cause and, where there is one, text
        // from the offending line.
        QStringList said;
    } cases[] = {
        { "provedor.udl", "[oledb]\r\nProvider=SQLOLEDB.1;Password=segredo;User ID=sa;Data Source=SERVIDOR\r\n",
            { QStringLiteral("provedor desconhecido: sqloledb.1"), QStringLiteral("Data Source=SERVIDOR") } },
        { "lixo.udl", QByteArray("PK\x03\x04\x00\x14 conteudo\xC3 qualquer", 26),
            { QStringLiteral("nenhum provedor"), QStringLiteral("conteudo") } },
        { "porta.udl", "Provider=PostgreSQL;Data Source=srv;Port=54x2\n",
            { QStringLiteral("porta inválida: 54x2"), QStringLiteral("Data Source=srv") } },
        { "vazio.udl", "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n",
            { QStringLiteral("nenhuma linha de conexão") } },
        { "semarquivo.udl", "Provider=SQLite;PWD='a;b'\n",
            { QStringLiteral("(Data Source)"), QStringLiteral("Provider=SQLite") } },
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        writeBytes(path, c.bytes);
        QString error;
        EXPECT_FALSE(DataLink::read(path, &error)) << c.file;
        EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
        for (const QString& part : c.said)
            EXPECT_TRUE(error.contains(part)) << error.toStdString() << " lacks " << part.toStdString();
        // The message quotes the line but must leave out the password, whether its key is Password
        // or PWD and even when the quoted value holds a semicolon.
        EXPECT_FALSE(error.contains(QStringLiteral("segredo")) || error.contains(QStringLiteral("a;b"))) << error.toStdString();
        // The zero byte in lixo.udl must not reach the message.
        EXPECT_FALSE(error.contains(QChar(0))) << c.file;
    }
    // The system's reason follows the file (in the workstation's language).
    QString error;
    const QString missing = dir.filePath(QStringLiteral("nenhum.udl"));
    EXPECT_FALSE(DataLink::read(missing, &error));
    const QString cannotRead = QStringLiteral("não foi possível ler ") + missing + QStringLiteral(": ");
    EXPECT_TRUE(error.startsWith(cannotRead) && error.size() > cannotRead.size()) << error.toStdString();
}

TEST(DataLink, OnlyTheProgramsOwnLinkMayCreateItsDatabase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SA/Quorvale.udl"));
    const QString own = dir.filePath(QStringLiteral("SA/Quorvale.db"));
    // The SA folder does not exist yet, so this call has to create it along with the link; the
    // writes in the loop below rely on it.
    auto first = qv::db::findOrWriteDataLink(path, QStringLiteral("Quorvale.db"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->embeddedDefault) << "the first start writes the link";

    DataLink pg;
    pg.engine = Engine::PostgreSQL;
    pg.host = QStringLiteral("servidor");
    // The server's database bears the embedded file's name, so a match on the name alone would
    // wrongly mark this link as the program's own.
    pg.database = QStringLiteral("Quorvale.db");
    struct Case {
        const char* what;
        DataLink link;
        bool own;
    } cases[] = {
        { "as the program wrote it", DataLink::sqlite(QStringLiteral("Quorvale.db")), true },
        { "the same file by its full path", DataLink::sqlite(own), true },
        { "a database elsewhere", DataLink::sqlite(QStringLiteral("/mnt/servidor/SA/Quorvale.db")), false },
        { "another name beside the link", DataLink::sqlite(QStringLiteral("Outro.db")), false },
        { "a server", pg, false },
    };
    for (const Case& c : cases) {
        // Replaces the link at the same path, so the next call finds a link to judge rather than
        // writing the default one.
        ASSERT_TRUE(c.link.write(path));
        const auto link = qv::db::findOrWriteDataLink(path, QStringLiteral("Quorvale.db"));
        ASSERT_TRUE(link) << c.what;
        EXPECT_EQ(link->embeddedDefault, c.own) << c.what;
    }
}

TEST(DataLink, MissingLinkIsWrittenForTheEmbeddedDatabase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SA/Quorvale.udl"));
    const auto link = qv::db::findOrWriteDataLink(path, QStringLiteral("Quorvale.db"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->engine, Engine::SQLite);
    EXPECT_EQ(link->file, dir.filePath(QStringLiteral("SA/Quorvale.db")));
    ASSERT_TRUE(QFile::exists(path));
    // A plain read of the written link must give the same full path as the call that created it.
    const auto again = DataLink::read(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->file, link->file);
}

TEST(DataLink, WritesWhatItReads)
{
    QTemporaryDir dir;
    DataLink pg;
    pg.engine = Engine::PostgreSQL;
    pg.host = QStringLiteral("/run/pg sock");
    pg.port = 6543;
    pg.database = QStringLiteral("q");
    pg.user = QStringLiteral("u");
    // The equals sign and semicolon are separators in the link's syntax, so the value survives
    // only if write quotes it and read undoes the quoting. The space in the host must survive too.
    pg.password = QStringLiteral("a=b;c");
    ASSERT_TRUE(pg.write(dir.filePath(QStringLiteral("p.udl"))));
    const auto back = DataLink::read(dir.filePath(QStringLiteral("p.udl")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->host, pg.host);
    EXPECT_EQ(back->port, pg.port);
    EXPECT_EQ(back->password, pg.password);
}

} // namespace

} // namespace datalink_test
