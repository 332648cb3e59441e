#include "platform/files/filedoor.h"

#include "platform/files/databasefiles.h"
#include "support/messages.h"
#include "support/otheracademy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// Its own namespace: the folder's test files are compiled together.
namespace filedoor_test {

using namespace qv;
using files::Refusal;
using files::WriteWay;
using Academy = test::OtherAcademy;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

const struct Way {
    const char* name;
    WriteWay way;
    files::FileKind kind;
} kWays[] = {
    { "a replaced text", WriteWay::Replace, files::textKind() },
    { "a replaced PDF", WriteWay::Replace, files::pdfKind() },
    { "a replaced picture", WriteWay::Replace, files::jpegKind() },
    { "an appended text", WriteWay::Append, files::textKind() },
    { "a port", WriteWay::Port, files::textKind() },
};

} // namespace

// Every way of writing, given each of another academy's files by each
// spelling: refused with the database's word, every byte of it as it was,
// both its databases whole and going on.
TEST(FileDoor, AnotherAcademysFilesAreRefusedByEverySpelling)
{
    Academy b;
    ASSERT_TRUE(b.ok());
    QTemporaryDir dir;
    int n = 0;
    for (const Way& way : kWays)
        for (const Academy::Target& t : b.targets()) {
            const QString at = QDir(dir.path()).filePath(QStringLiteral("%1-alvo.pdf").arg(++n));
            const QString given = Academy::spell(t, at);
            ASSERT_FALSE(given.isEmpty()) << t.what().toStdString();
            const QList<QByteArray> before = b.snapshot();
            const files::Written w = files::writeFile(given, "%PDF-1.4\n\xFF\xD8\xFF texto\n", way.way, way.kind);
            EXPECT_EQ(w.refusal, Refusal::Database) << way.name << ", " << t.what().toStdString();
            EXPECT_EQ(b.snapshot(), before) << way.name << ", " << t.what().toStdString();
        }
    EXPECT_TRUE(b.stillWorks());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".qvtmp-")), QStringList())
        << "no scratch left beside";
}

// A file made anew is never made over another academy's, whatever its name.
TEST(FileDoor, ANewFileIsNeverMadeOverOne)
{
    Academy b;
    ASSERT_TRUE(b.ok());
    QTemporaryDir dir;
    int n = 0;
    for (const Academy::Target& t : b.targets()) {
        const QString given = Academy::spell(t, QDir(dir.path()).filePath(QStringLiteral("%1-portas.txt").arg(++n)));
        const QList<QByteArray> before = b.snapshot();
        EXPECT_FALSE(files::writeFile(given, "LPT1=x\n", WriteWay::New)) << t.what().toStdString();
        EXPECT_EQ(b.snapshot(), before) << t.what().toStdString();
    }
    EXPECT_TRUE(b.stillWorks());
}

// The open database and its companions, present or still to come, by name
// and by link: refused before anything of them is opened.
TEST(FileDoor, TheOpenDatabaseIsRefusedByNameAndIdentity)
{
    QTemporaryDir dir;
    const QDir sa(dir.path());
    put(sa.filePath(QStringLiteral("Quorvale.db")), QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0'));
    put(sa.filePath(QStringLiteral("Quorvale.db-wal")), QByteArray(64, '\x11'));
    files::guardDatabaseFile(sa.filePath(QStringLiteral("Quorvale.db")));
    ASSERT_EQ(::symlink("Quorvale.db-wal", QFile::encodeName(sa.filePath(QStringLiteral("log.txt"))).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(sa.filePath(QStringLiteral("Quorvale.db-wal"))).constData(),
                  QFile::encodeName(sa.filePath(QStringLiteral("outro.txt"))).constData()),
        0);
    for (const char* name :
        { "Quorvale.db", "Quorvale.db-wal", "QUORVALE.DB-SHM", "Quorvale.db-journal", "log.txt", "outro.txt" })
        for (const Way& way : kWays) {
            const QString path = sa.filePath(QString::fromLatin1(name));
            const QByteArray before = readAll(path);
            EXPECT_EQ(files::writeFile(path, "x", way.way, way.kind).refusal, Refusal::Database) << name << ", " << way.name;
            EXPECT_EQ(readAll(path), before) << name;
        }
    EXPECT_FALSE(QFile::exists(sa.filePath(QStringLiteral("Quorvale.db-journal"))));
}

// What else a writer meets at its name.
TEST(FileDoor, WhatIsWrittenOverAndWhatIsNot)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    ASSERT_TRUE(d.mkpath(QStringLiteral("pasta")));
    put(d.filePath(QStringLiteral("notas.txt")), "notas\n");
    put(d.filePath(QStringLiteral("antigo.pdf")), "%PDF-1.4 antigo");
    put(d.filePath(QStringLiteral("vazio")), QByteArray());
    put(d.filePath(QStringLiteral("binario")), QByteArray("\x01\x00\x02", 3));
    const struct {
        const char* what;
        const char* name;
        WriteWay way;
        files::FileKind kind;
        Refusal refusal;
        QByteArray after; // the file's bytes afterwards
    } cases[] = {
        { "a text over a text", "notas.txt", WriteWay::Replace, files::textKind(), Refusal::None, "novo" },
        { "a PDF over a text", "notas.txt", WriteWay::Replace, files::pdfKind(), Refusal::OtherKind, "novo" },
        { "a PDF over a PDF", "antigo.pdf", WriteWay::Replace, files::pdfKind(), Refusal::None, "novo" },
        { "a text over a binary file", "binario", WriteWay::Replace, files::textKind(), Refusal::OtherKind,
            QByteArray("\x01\x00\x02", 3) },
        { "anything over an empty file", "vazio", WriteWay::Replace, files::pdfKind(), Refusal::None, "novo" },
        { "a folder", "pasta", WriteWay::Replace, files::textKind(), Refusal::Folder, QByteArray() },
        { "a folder to a port", "pasta", WriteWay::Port, files::textKind(), Refusal::Folder, QByteArray() },
        { "a new file", "novo.txt", WriteWay::Replace, files::textKind(), Refusal::None, "novo" },
        { "no such folder", "nada/novo.txt", WriteWay::Replace, files::textKind(), Refusal::Failed, QByteArray() },
        { "appended", "notas.txt", WriteWay::Append, files::textKind(), Refusal::None, "novonovo" },
        { "made anew over a file", "notas.txt", WriteWay::New, files::textKind(), Refusal::Failed, "novonovo" },
        // A port's ordinary text file is written at its end, never cut.
        { "a port's ordinary text", "antigo.pdf", WriteWay::Port, files::textKind(), Refusal::None, "novonovo" },
        { "a port's text of another's", "binario", WriteWay::Port, files::textKind(), Refusal::None,
            QByteArray("\x01\x00\x02novo", 7) },
        { "a port's empty file", "vazio2", WriteWay::Port, files::textKind(), Refusal::None, "novo" },
        { "a port's own file again", "vazio2", WriteWay::Port, files::textKind(), Refusal::None, "novo" },
    };
    put(d.filePath(QStringLiteral("vazio2")), QByteArray());
    for (const auto& c : cases) {
        const QString path = d.filePath(QString::fromLatin1(c.name));
        EXPECT_EQ(files::writeFile(path, "novo", c.way, c.kind).refusal, c.refusal) << c.what;
        EXPECT_EQ(readAll(path), c.after) << c.what;
    }
    EXPECT_EQ(d.entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".qvtmp-")), QStringList());
}

// The port's ordinary text named by a setting keeps what it held.
TEST(FileDoor, APortAppendsToAFileItDidNotWrite)
{
    QTemporaryDir dir;
    const QString notes = QDir(dir.path()).filePath(QStringLiteral("recados.txt"));
    put(notes, "ligar para o fornecedor\n");
    ASSERT_TRUE(files::writeFile(notes, "recibo\r\n", WriteWay::Port));
    EXPECT_EQ(readAll(notes), QByteArray("ligar para o fornecedor\nrecibo\r\n"));
}

// The name resolved, the file opened once with no link followed at its
// name: a link put at the name once it is open is never written through, and
// a replacement renames over no link made meanwhile.
TEST(FileDoor, ALinkPutAtTheNameAfterItIsOpenIsNeverFollowed)
{
    Academy b;
    ASSERT_TRUE(b.ok());
    QTemporaryDir dir;
    const QString wal = b.files()[1];
    for (const Way& way : kWays) {
        const QString name = QDir(dir.path()).filePath(QStringLiteral("troca.txt"));
        QFile::remove(name);
        put(name, QByteArray());
        files::FileWriter writer(name, way.way, way.kind);
        ASSERT_EQ(writer.open(), Refusal::None) << way.name;
        const QList<QByteArray> before = b.snapshot();
        // The name becomes a link to the other academy's log.
        const QString swapped = name + QStringLiteral(".link");
        ASSERT_EQ(::symlink(QFile::encodeName(wal).constData(), QFile::encodeName(swapped).constData()), 0);
        ASSERT_EQ(::rename(QFile::encodeName(swapped).constData(), QFile::encodeName(name).constData()), 0);
        EXPECT_TRUE(writer.write("escrito"));
        const Refusal committed = writer.commit();
        EXPECT_EQ(b.snapshot(), before) << way.name;
        if (way.way == WriteWay::Replace) {
            EXPECT_EQ(committed, Refusal::OtherKind) << way.name << ": a link found at the name";
        }
        EXPECT_TRUE(QFileInfo(name).isSymLink()) << way.name;
    }
    EXPECT_TRUE(b.stillWorks());
}

TEST(FileDoor, TheRefusalIsToldWithItsOwnWords)
{
    test::messages().clear();
    files::tellRefusal({ Refusal::Database, QStringLiteral("/a/Quorvale.db-wal") });
    files::tellRefusal({ Refusal::OtherKind, QStringLiteral("/a/b.txt") }, QStringLiteral("Não é PDF"));
    files::tellRefusal({ Refusal::None, QStringLiteral("/a/c.txt") });
    ASSERT_EQ(test::messages().shown().size(), 2);
    EXPECT_EQ(test::messages().shown()[0].text, QStringLiteral("Arquivo em uso pelo Banco de Dados !"));
    EXPECT_EQ(test::messages().shown()[0].detail, QStringLiteral("/a/Quorvale.db-wal"));
    EXPECT_EQ(test::messages().shown()[1].text, QStringLiteral("Não é PDF"));
}

} // namespace filedoor_test
