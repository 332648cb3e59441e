/*
 * Puts real files, links, pipes and folders into temporary folders, runs the files:: writers and
 * readers on them, and checks the refusal given and the bytes left on disk. Tests beside another
 * academy's database share one order: snapshot it, write, compare with the snapshot, and at the
 * end see that it still works. The kWays table feeds the same ways of writing to several of these
 * tests. Two settings outlast the call that makes them, the guarded database path and the hook run
 * after a folder is resolved, so the test that sets the hook must also take it off.
 */
#include "platform/files/filedoor.h"

#include "platform/files/databasefiles.h"
#include "support/filelocks.h"
#include "support/messages.h"
#include "support/otheracademy.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Its own namespace: the folder's test files are compiled together.
namespace filedoor_test {

using namespace qv;
using files::Refusal;
using files::WriteWay;
using Academy = test::OtherAcademy;

namespace {

// A file that can't be opened reads as empty, the same as one that holds nothing. Where a test
// must know that no file was made, it asks for existence as well.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns nothing because the ASSERT macros return from the function they stand in: a failure here
// is recorded and ends put, but the calling test goes on. The file is closed when f goes out of
// scope, so the bytes are there for whatever the caller does next.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Replace stands here three times because its answer depends on the kind of file already at the
// name. WriteWay::New is left out: it has no use for a file that exists, and is tried in tests of
// its own. The names go only into failure messages.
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
            // The counter runs through both loops, so each pair of way and target gets a fresh
            // name and meets nothing that an earlier spelling put in the folder.
            const QString at = QDir(dir.path()).filePath(QStringLiteral("%1-alvo.pdf").arg(++n));
            const QString given = Academy::spell(t, at);
            ASSERT_FALSE(given.isEmpty()) << t.what().toStdString();
            // Taken afresh before each write, so that a change is laid to the way and spelling
            // that caused it, not to a later one.
            const QList<QByteArray> before = b.snapshot();
            const files::Written w = files::writeFile(given, "%PDF-1.4\n\xFF\xD8\xFF texto\n", way.way, way.kind);
            EXPECT_EQ(w.refusal, Refusal::Database) << way.name << ", " << t.what().toStdString();
            EXPECT_EQ(b.snapshot(), before) << way.name << ", " << t.what().toStdString();
        }
    EXPECT_TRUE(b.stillWorks());
    // QDir::Hidden is needed: a name that begins with a dot is otherwise left out of the list, and
    // the check would pass with scratch files lying there.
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
        // Written counts as true when the write went through. Which refusal comes back is left
        // open here; that nothing was written is what matters.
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
    // The length 16 is given outright so that the closing zero byte is kept as part of the header.
    // With 4080 zero bytes after it the file comes to 4096 bytes, a whole SQLite page.
    put(sa.filePath(QStringLiteral("Quorvale.db")), QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0'));
    put(sa.filePath(QStringLiteral("Quorvale.db-wal")), QByteArray(64, '\x11'));
    files::guardDatabaseFile(sa.filePath(QStringLiteral("Quorvale.db")));
    // Both links are made after the guard is set, so a list of names drawn up beforehand could not
    // hold them. The symbolic link's target is relative and is looked up in the link's own folder.
    ASSERT_EQ(::symlink("Quorvale.db-wal", QFile::encodeName(sa.filePath(QStringLiteral("log.txt"))).constData()), 0);
    // A hard link has no target to resolve: outro.txt and the log are one file with two names, and
    // only the file's identity can show it.
    ASSERT_EQ(::link(QFile::encodeName(sa.filePath(QStringLiteral("Quorvale.db-wal"))).constData(),
                  QFile::encodeName(sa.filePath(QStringLiteral("outro.txt"))).constData()),
        0);
    // The -shm and -journal names have no file behind them, so they can be refused by name alone,
    // and the upper-case one shows that case makes no difference.
    for (const char* name :
        { "Quorvale.db", "Quorvale.db-wal", "QUORVALE.DB-SHM", "Quorvale.db-journal", "log.txt", "outro.txt" })
        for (const Way& way : kWays) {
            const QString path = sa.filePath(QString::fromLatin1(name));
            const QByteArray before = readAll(path);
            EXPECT_EQ(files::writeFile(path, "x", way.way, way.kind).refusal, Refusal::Database) << name << ", " << way.name;
            EXPECT_EQ(readAll(path), before) << name;
        }
    // Comparing bytes would not notice an empty file made at this name, since a missing file reads
    // as empty too.
    EXPECT_FALSE(QFile::exists(sa.filePath(QStringLiteral("Quorvale.db-journal"))));
}

// What else a writer meets at its name, each in a folder of its own.
TEST(FileDoor, WhatIsWrittenOverAndWhatIsNot)
{
    enum class There { Nothing, Bytes, Folder, Pipe, Link, SecondName };
    const QByteArray binary("\x01\x00\x02", 3);
    // The kind is held against what the file already contains, not against the new bytes: "novo"
    // is no PDF, yet it replaces "%PDF-1.4 antigo" under pdfKind, while "notas\n" under the same
    // kind is refused. An empty file is taken by any kind tried here.
    const struct Row {
        const char* what;
        There there;
        QByteArray before; // what the file holds before, for Bytes, and behind a link or a second name
        WriteWay way;
        files::FileKind kind;
        files::LinkAtName link;
        // More than one write lets the last meet what the one before it left. The port row with 2
        // starts from an empty file and must end as "novo", not "novonovo": a port's second write
        // takes the place of its own first, whereas text it did not write is kept and added to.
        int writes; // written that many times, one after the other
        Refusal refusal; // of the last write
        // Not looked at for a folder or a pipe, which have no bytes to compare.
        QByteArray after; // the file's bytes afterwards (behind a link: its target's)
    } rows[] = {
        { "a text over a text", There::Bytes, "notas\n", WriteWay::Replace, files::textKind(), files::LinkAtName::Followed, 1,
            Refusal::None, "novo" },
        { "a PDF over a text", There::Bytes, "notas\n", WriteWay::Replace, files::pdfKind(), files::LinkAtName::Followed, 1,
            Refusal::OtherKind, "notas\n" },
        { "a PDF over a PDF", There::Bytes, "%PDF-1.4 antigo", WriteWay::Replace, files::pdfKind(), files::LinkAtName::Followed,
            1, Refusal::None, "novo" },
        { "a text over a binary file", There::Bytes, binary, WriteWay::Replace, files::textKind(), files::LinkAtName::Followed, 1,
            Refusal::OtherKind, binary },
        { "anything over an empty file", There::Bytes, "", WriteWay::Replace, files::pdfKind(), files::LinkAtName::Followed, 1,
            Refusal::None, "novo" },
        { "a folder", There::Folder, {}, WriteWay::Replace, files::textKind(), files::LinkAtName::Followed, 1, Refusal::Folder,
            {} },
        { "a folder to a port", There::Folder, {}, WriteWay::Port, files::textKind(), files::LinkAtName::Followed, 1,
            Refusal::Folder, {} },
        { "a new file", There::Nothing, {}, WriteWay::Replace, files::textKind(), files::LinkAtName::Followed, 1, Refusal::None,
            "novo" },
        { "appended", There::Bytes, "notas\n", WriteWay::Append, files::textKind(), files::LinkAtName::Followed, 1, Refusal::None,
            "notas\nnovo" },
        { "made anew over a file", There::Bytes, "notas\n", WriteWay::New, files::textKind(), files::LinkAtName::Followed, 1,
            Refusal::Failed, "notas\n" },
        // A port's ordinary text file is written at its end, never cut.
        { "a port's ordinary text", There::Bytes, "%PDF-1.4 antigo", WriteWay::Port, files::textKind(),
            files::LinkAtName::Followed, 1, Refusal::None, "%PDF-1.4 antigonovo" },
        { "a port's text of another's", There::Bytes, binary, WriteWay::Port, files::textKind(), files::LinkAtName::Followed, 1,
            Refusal::None, binary + "novo" },
        { "a port's empty file", There::Bytes, "", WriteWay::Port, files::textKind(), files::LinkAtName::Followed, 1,
            Refusal::None, "novo" },
        { "a port's own file again", There::Bytes, "", WriteWay::Port, files::textKind(), files::LinkAtName::Followed, 2,
            Refusal::None, "novo" },
        // Nothing is opened that would wait for its other end.
        { "a pipe replaced", There::Pipe, {}, WriteWay::Replace, files::textKind(), files::LinkAtName::Followed, 1,
            Refusal::OtherKind, {} },
        { "a pipe appended to", There::Pipe, {}, WriteWay::Append, files::textKind(), files::LinkAtName::Followed, 1,
            Refusal::OtherKind, {} },
        { "a pipe as a port", There::Pipe, {}, WriteWay::Port, files::textKind(), files::LinkAtName::Followed, 1,
            Refusal::OtherKind, {} },
        { "a link to a text, followed", There::Link, "notas\n", WriteWay::Append, files::textKind(), files::LinkAtName::Followed,
            1, Refusal::None, "notas\nnovo" },
        { "a link to a text, where none is taken", There::Link, "notas\n", WriteWay::Append, files::textKind(),
            files::LinkAtName::Refused, 1, Refusal::OtherKind, "notas\n" },
        { "a second name of a text", There::SecondName, "notas\n", WriteWay::Append, files::textKind(),
            files::LinkAtName::Followed, 1, Refusal::Database, "notas\n" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Made inside the loop, so each row starts with an empty folder and its links and pipes
        // are gone before the next.
        QTemporaryDir dir;
        const QDir d(dir.path());
        const QString path = d.filePath(QStringLiteral("alvo"));
        const QString behind = d.filePath(QStringLiteral("outro"));
        switch (r.there) {
        case There::Nothing:
            break;
        case There::Bytes:
            put(path, r.before);
            break;
        case There::Folder:
            ASSERT_TRUE(d.mkpath(QStringLiteral("alvo")));
            break;
        case There::Pipe:
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case There::Link:
            put(behind, r.before);
            // The first argument is the file pointed at and the second the link, so the writer is
            // handed the link's name.
            ASSERT_TRUE(QFile::link(behind, path));
            break;
        case There::SecondName:
            put(behind, r.before);
            // This file is a mere text with no database near it, yet the row expects
            // Refusal::Database: having a second name is enough to be refused.
            ASSERT_EQ(::link(QFile::encodeName(behind).constData(), QFile::encodeName(path).constData()), 0);
            break;
        }
        Refusal last = Refusal::None;
        for (int i = 0; i < r.writes; ++i)
            last = files::writeFile(path, "novo", r.way, r.kind, r.link).refusal;
        EXPECT_EQ(last, r.refusal);
        // With a link, the bytes are read at the other name, which shows that an accepted write
        // reached the target and a refused one left it alone.
        const bool linked = r.there == There::Link || r.there == There::SecondName;
        // A pipe must stay out of readAll: opening one to read waits until somebody opens it to
        // write, and the test would hang.
        if (r.there != There::Folder && r.there != There::Pipe) {
            EXPECT_EQ(readAll(linked ? behind : path), r.after);
        }
        // A writer that renamed its scratch file onto the link's name would leave a plain file
        // there and the target unchanged.
        if (r.there == There::Link) {
            EXPECT_TRUE(QFileInfo(path).isSymLink()) << "the link itself replaced";
        }
        EXPECT_EQ(d.entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".qvtmp-")), QStringList());
    }
    // No such folder.
    QTemporaryDir dir;
    const QString nowhere = QDir(dir.path()).filePath(QStringLiteral("nada/novo.txt"));
    // The folder "nada" was never made, and the writer must not make it on the way.
    EXPECT_EQ(files::writeFile(nowhere, "novo").refusal, Refusal::Failed);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// The folder a write resolved swapped, before it is reached again, for a
// link to another academy's folder or for that folder itself: nothing is
// written there, whatever the way, and the academy goes on.
TEST(FileDoor, AFolderSwappedAfterItIsResolvedIsNeverWrittenIn)
{
    Academy b;
    ASSERT_TRUE(b.ok());
    const QString theirs = QFileInfo(b.files()[0]).absolutePath(); // the folder of its database in log mode
    QTemporaryDir dir;
    const QDir d(dir.path());
    ASSERT_TRUE(d.mkpath(QStringLiteral("race/lnk")));
    const QString ours = d.filePath(QStringLiteral("race/lnk"));
    const QString link = d.filePath(QStringLiteral("race/outra"));
    ASSERT_TRUE(QFile::link(theirs, link));
    // RENAME_EXCHANGE swaps the two names in one step, so neither is missing at any moment. Both
    // must exist and lie on the same file system. A link is moved as a link, not followed, and a
    // second call with the same names undoes the first.
    const auto exchange = [](const QString& a, const QString& b) {
        return ::renameat2(
                   AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(), RENAME_EXCHANGE)
            == 0;
    };
    // Takes the hook off even when an ASSERT leaves the test early. The hook holds references to
    // locals of the loop, and would reach for them after they are gone if a later write ran it.
    struct Unhooked {
        ~Unhooked() { files::setAfterResolving({}); }
    } unhooked;
    for (const bool byLink : { true, false }) {
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(way.name) + (byLink ? ", the folder swapped for a link" : ", for the folder itself"));
            const QString other = byLink ? link : theirs;
            bool swapped = false;
            // Swaps once per write, since a second exchange would put our own folder back before
            // the writer reaches it. The names are compared in canonical form because the
            // temporary folder's own path may run through links.
            files::setAfterResolving([&](const QString& folder) {
                if (!swapped && folder == QDir(ours).canonicalPath())
                    swapped = exchange(ours, other);
            });
            const QList<QByteArray> before = b.snapshot();
            // The other academy has no file of this name, so one made there by mistake shows up in
            // the existence check below.
            const files::Written w
                = files::writeFile(QDir(ours).filePath(QStringLiteral("Quorvale.db-journal")), "x", way.way, way.kind);
            files::setAfterResolving({});
            // Without a swap the write would have met an ordinary folder, and the checks below
            // would prove nothing.
            ASSERT_TRUE(swapped);
            // Must come before the snapshot. When the folders themselves were exchanged, the
            // academy's path leads to our folder until this is undone, and its files would not be
            // found there.
            ASSERT_TRUE(exchange(ours, other)) << "swapped back";
            // A link now standing at the resolved folder's name is refused as OtherKind. The real
            // folder of the academy is no link, so there it is the database inside that causes the
            // refusal.
            EXPECT_EQ(w.refusal, byLink ? Refusal::OtherKind : Refusal::Database);
            EXPECT_EQ(b.snapshot(), before);
            EXPECT_FALSE(QFileInfo::exists(QDir(theirs).filePath(QStringLiteral("Quorvale.db-journal"))));
            EXPECT_EQ(QDir(theirs).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".qvtmp-")), QStringList());
        }
    }
    EXPECT_TRUE(b.stillWorks());
}

// The same folder swapped in a loop by another thread while writes go on,
// each write begun only once the swapper has gone round again: whatever each
// write met, nothing of the other academy is written, and it goes on.
TEST(FileDoor, AFolderSwappedInALoopBesideTheWritesIsNeverWrittenIn)
{
    Academy b;
    ASSERT_TRUE(b.ok());
    const QString theirs = QFileInfo(b.files()[0]).absolutePath();
    QTemporaryDir dir;
    const QDir d(dir.path());
    ASSERT_TRUE(d.mkpath(QStringLiteral("race/lnk")));
    // Encoded once, before the thread starts, so both threads only read these bytes and the loop
    // does little besides the system call.
    const QByteArray ours = QFile::encodeName(d.filePath(QStringLiteral("race/lnk")));
    const QByteArray link = QFile::encodeName(d.filePath(QStringLiteral("race/outra")));
    ASSERT_EQ(::symlink(QFile::encodeName(theirs).constData(), link.constData()), 0);
    const QList<QByteArray> before = b.snapshot();
    std::atomic<bool> done { false };
    std::atomic<int> swaps { 0 };
    // From here to the join no ASSERT may be used: returning from the test with the thread still
    // running would end the whole program.
    std::thread swapper([&] {
        while (!done)
            if (::renameat2(AT_FDCWD, ours.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE) == 0)
                ++swaps;
    });
    int written = 0, refused = 0;
    constexpr int kTrials = 300;
    for (int i = 0; i < kTrials; ++i) {
        while (swaps < i && !done)
            std::this_thread::yield();
        // 300 trials over the five ways give each way 60 writes.
        const Way& way = kWays[i % std::size(kWays)];
        const files::Written w
            = files::writeFile(QFile::decodeName(ours) + QStringLiteral("/Quorvale.db-journal"), "x", way.way, way.kind);
        (w ? written : refused) += 1;
    }
    done = true;
    swapper.join();
    // Back as it was: the folder of our own at its name.
    if (QFileInfo(QFile::decodeName(ours)).isSymLink()) {
        // After an odd number of exchanges the link stands at our folder's name, and one more puts
        // it back. An ASSERT is allowed again because the thread has been joined.
        ASSERT_EQ(::renameat2(AT_FDCWD, ours.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE), 0);
    }
    // Write i waits until at least i swaps are counted, so the last one, i = 299, cannot begin
    // before 299. This shows that the folder really was moving while the writes ran.
    EXPECT_GE(swaps, kTrials - 1);
    // How many writes went through depends on timing, so neither count is checked by itself.
    EXPECT_EQ(written + refused, kTrials);
    EXPECT_EQ(b.snapshot(), before);
    EXPECT_FALSE(QFileInfo::exists(QDir(theirs).filePath(QStringLiteral("Quorvale.db-journal"))));
    EXPECT_TRUE(b.stillWorks());
}

// A drive with no room left: every way of writing fails, told in the
// drive's own words, and a file replaced is left whole as it was.
TEST(FileDoor, AFullDriveIsAFailedWriteToldAsSuch)
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("disco"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const test::SmallDisk disk(folder, 64 * 1024);
    // Where the small disk can't be mounted the test is skipped, since filling the folder would
    // then mean filling the real drive.
    if (!disk.mounted())
        GTEST_SKIP() << "the full drive is not tried: " << disk.why().toStdString();
    const QString kept = QDir(folder).filePath(QStringLiteral("config.txt"));
    // Written before the disk is filled, as there would be no room for it afterwards.
    put(kept, "Epson*LPT1|01/0378\r\n");
    ASSERT_TRUE(const_cast<test::SmallDisk&>(disk).fill());
    // Four times the 64 * 1024 the disk was made with, so it could not fit even if the filling
    // were given back.
    const QByteArray lots(256 * 1024, 'x');
    // Replace comes first on purpose of its check: config.txt is compared with its first contents
    // before the append and the port have tried to add to it. WriteWay::New needs a name that is
    // still free, hence novo.txt.
    const struct {
        const char* what;
        WriteWay way;
        const char* name;
    } ways[] = {
        { "replaced", WriteWay::Replace, "config.txt" },
        { "appended", WriteWay::Append, "config.txt" },
        { "a port", WriteWay::Port, "config.txt" },
        { "made anew", WriteWay::New, "novo.txt" },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        const files::Written w = files::writeFile(QDir(folder).filePath(QString::fromLatin1(way.name)), lots, way.way);
        EXPECT_EQ(w.refusal, Refusal::Failed);
        EXPECT_TRUE(w.driveFull()) << w.error;
        // The caller's own words, "Gravando", are passed in but give way: a full drive is told the
        // same whatever was being written.
        EXPECT_EQ(files::refusalWords(w, QString(), QStringLiteral("Gravando")), QStringLiteral("Unidade de Gravação cheia !!!"));
        if (way.way == WriteWay::Replace) {
            EXPECT_EQ(readAll(kept), QByteArray("Epson*LPT1|01/0378\r\n"));
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".qvtmp-")), QStringList());
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("novo.txt")))) << "a file made and not written left";
}

// A file read from a named place, each in a folder of its own: only a plain
// file, no link followed at its name, never waited on, never more than its
// bound; the open database's files refused before anything of them is opened.
TEST(FileDoor, TheReaderTakesOnlyAPlainFileAtItsName)
{
    // What is put at the name before it is read.
    enum class There { Nothing, Text, Folder, Pipe, Link, Large, OwnDatabase };
    const struct {
        const char* what;
        There there;
        Refusal refusal;
    } rows[] = {
        { "a text", There::Text, Refusal::None },
        { "nothing", There::Nothing, Refusal::Failed },
        { "a folder", There::Folder, Refusal::Folder },
        { "a pipe", There::Pipe, Refusal::OtherKind },
        { "a link to a text", There::Link, Refusal::OtherKind },
        { "more than its bound", There::Large, Refusal::OtherKind },
        { "the open database's log", There::OwnDatabase, Refusal::Database },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        QTemporaryDir dir;
        const QDir d(dir.path());
        // Not const, because the database row points it at the log instead.
        QString path = d.filePath(QStringLiteral("PDR.txt"));
        switch (r.there) {
        case There::Nothing:
            break;
        case There::Text:
            put(path, "1\r\n");
            break;
        case There::Folder:
            ASSERT_TRUE(d.mkpath(QStringLiteral("PDR.txt")));
            break;
        case There::Pipe:
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case There::Link:
            put(d.filePath(QStringLiteral("outro.txt")), "1\r\n");
            ASSERT_TRUE(QFile::link(d.filePath(QStringLiteral("outro.txt")), path));
            break;
        case There::Large:
            // 100 bytes against the bound of 64 used below. The file is refused whole: no bytes
            // come back, not even the first 64.
            put(path, QByteArray(100, '1'));
            break;
        case There::OwnDatabase:
            put(d.filePath(QStringLiteral("Quorvale.db")), QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0'));
            put(d.filePath(QStringLiteral("Quorvale.db-wal")), QByteArray(64, '\x11'));
            files::guardDatabaseFile(d.filePath(QStringLiteral("Quorvale.db")));
            path = d.filePath(QStringLiteral("Quorvale.db-wal"));
            break;
        }
        // Built after the files are put in place, so that the test's own opening of them is not
        // counted against the reader.
        test::FileOpens opens(dir.path());
        const files::ReadFile read = files::readFile(path, 64);
        EXPECT_EQ(read.refusal, r.refusal);
        // Tells a file that isn't there from other failures, so a caller can treat absence as
        // ordinary.
        EXPECT_EQ(read.missing(), r.there == There::Nothing);
        EXPECT_EQ(read.bytes, r.refusal == Refusal::None ? QByteArray("1\r\n") : QByteArray());
        if (r.there == There::OwnDatabase) {
            EXPECT_EQ(opens.files(), QSet<QString>()) << "a file of the open database was opened";
        }
    }
}

// A copy to check and use is a file of no name: nothing in its folder
// stands for it, and it holds what was copied.
TEST(FileDoor, APrivateFileHasNoName)
{
    QTemporaryDir dir;
    const QString source = QDir(dir.path()).filePath(QStringLiteral("origem.bak"));
    put(source, "conteudo do backup");
    // The source is opened before the copy is made, and copyFrom takes the opened reader, not a
    // path, so the bytes come from the file that was checked.
    files::FileReader reader(source);
    ASSERT_EQ(reader.open(), Refusal::None);
    files::PrivateFile copy(dir.path());
    ASSERT_EQ(copy.open(), Refusal::None);
    ASSERT_TRUE(copy.copyFrom(reader));
    // The copy was opened in this same folder, yet the source alone is listed, even with hidden
    // and system entries asked for.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList { QStringLiteral("origem.bak") });
    QByteArray held(64, '\0');
    // pread starts at offset 0 wherever copying left the file position. It returns the 18 bytes
    // held, and the 64-byte buffer is cut to that length, so surplus bytes in the copy would show.
    held.truncate(int(::pread(copy.descriptor(), held.data(), size_t(held.size()), 0)));
    EXPECT_EQ(held, QByteArray("conteudo do backup"));
}

// The port's ordinary text named by a setting keeps what it held.
TEST(FileDoor, APortAppendsToAFileItDidNotWrite)
{
    QTemporaryDir dir;
    const QString notes = QDir(dir.path()).filePath(QStringLiteral("recados.txt"));
    put(notes, "ligar para o fornecedor\n");
    // Nothing is put between old and new: the receipt begins right after the last byte the file
    // held.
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
        // From the second round on the name is still a link to the academy's log. Removing it
        // takes away only the link; without this, put would follow it and empty the log.
        QFile::remove(name);
        // Left empty so that text, PDF and picture kinds all agree to open it.
        put(name, QByteArray());
        // The writer is used in its separate steps, open, write and commit, because the name has
        // to change between the first two.
        files::FileWriter writer(name, way.way, way.kind);
        ASSERT_EQ(writer.open(), Refusal::None) << way.name;
        const QList<QByteArray> before = b.snapshot();
        // The name becomes a link to the other academy's log.
        const QString swapped = name + QStringLiteral(".link");
        // symlink fails if the name is taken, so the link is made beside it and renamed over it,
        // which replaces the file in one step.
        ASSERT_EQ(::symlink(QFile::encodeName(wal).constData(), QFile::encodeName(swapped).constData()), 0);
        ASSERT_EQ(::rename(QFile::encodeName(swapped).constData(), QFile::encodeName(name).constData()), 0);
        EXPECT_TRUE(writer.write("escrito"));
        const Refusal committed = writer.commit();
        EXPECT_EQ(b.snapshot(), before) << way.name;
        // Only Replace has to come back to the name at commit, and so it is the one whose answer
        // is checked. For the others it is enough that the log is unchanged and the link is still
        // there.
        if (way.way == WriteWay::Replace) {
            EXPECT_EQ(committed, Refusal::OtherKind) << way.name << ": a link found at the name";
        }
        EXPECT_TRUE(QFileInfo(name).isSymLink()) << way.name;
    }
    EXPECT_TRUE(b.stillWorks());
}

// The second argument words an OtherKind refusal and the third a Failed one, but ENOSPC brings the
// full-drive message in place of the third while EACCES keeps it. Refusal::None shows nothing, so
// five calls leave four messages.
TEST(FileDoor, TheRefusalIsToldWithItsOwnWords)
{
    // The recorded messages are shared between tests, and any left from before would upset the
    // count.
    test::messages().clear();
    files::tellRefusal({ Refusal::Database, QStringLiteral("/a/Quorvale.db-wal") });
    files::tellRefusal({ Refusal::OtherKind, QStringLiteral("/a/b.txt") }, QStringLiteral("Não é PDF"));
    files::tellRefusal({ Refusal::None, QStringLiteral("/a/c.txt") });
    files::tellRefusal(
        { Refusal::Failed, QStringLiteral("/a/d.txt"), ENOSPC }, QString(), QStringLiteral("Gravando na tabela !"));
    files::tellRefusal(
        { Refusal::Failed, QStringLiteral("/a/e.txt"), EACCES }, QString(), QStringLiteral("Gravando na tabela !"));
    const QList<QPair<QString, QString>> told { { QStringLiteral("Arquivo em uso pelo Banco de Dados !"),
                                                    QStringLiteral("/a/Quorvale.db-wal") },
        { QStringLiteral("Não é PDF"), QStringLiteral("/a/b.txt") },
        { QStringLiteral("Unidade de Gravação cheia !!!"), QStringLiteral("/a/d.txt") },
        { QStringLiteral("Gravando na tabela !"), QStringLiteral("/a/e.txt") } };
    // Asserted, not just expected, because the loop below indexes the shown messages up to this
    // size.
    ASSERT_EQ(test::messages().shown().size(), told.size());
    for (int i = 0; i < told.size(); ++i) {
        EXPECT_EQ(test::messages().shown()[i].text, told[i].first);
        EXPECT_EQ(test::messages().shown()[i].detail, told[i].second);
    }
}

} // namespace filedoor_test
