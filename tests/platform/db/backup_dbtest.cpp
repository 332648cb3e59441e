#include "platform/db/backup.h"
#include "platform/db/rows.h"
#include "platform/db/sqlitefile.h"
#include "platform/files/databasefiles.h"
#include "support/dbfixture.h"
#include "support/filelocks.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Its own namespace: the folder's test files are compiled together.
namespace backup_dbtest {

using namespace qv;

namespace {

class Backup : public test::DbTest {
protected:
    QMap<QString, int> rowCounts()
    {
        QMap<QString, int> counts;
        for (const QString& t : db().dialect().tables(db()))
            counts[t.toLower()] = db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt();
        return counts;
    }
    QTemporaryDir dir_;
};

TEST_F(Backup, RestoredCopyHasTheSameTablesAndRows)
{
    for (const char* m : { "0000000001", "0000000002", "0000000003" })
        db::insertRow(db(), QStringLiteral("AlunosAtivos"), { { QStringLiteral("MATRICULA"), QString::fromLatin1(m) } });
    db::insertRow(db(), QStringLiteral("Cartao"),
        { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("DESCRICAO"), QStringLiteral("VISA") } });
    const QMap<QString, int> before = rowCounts();
    const QString file = dir_.filePath(QStringLiteral("Quorvale20240315102030.bak"));

    db::backupDatabase(db(), file);
    EXPECT_TRUE(db::backupIsSound(engine(), file));
    EXPECT_NO_THROW(db::backupDatabase(db(), file)) << "an earlier backup is replaced";
    EXPECT_TRUE(db::backupIsSound(engine(), file));

    // Work after the backup, then the way back.
    schemaChanged();
    db().exec(QStringLiteral("DELETE FROM AlunosAtivos"));
    db::insertRow(db(), QStringLiteral("Cartao"), { { QStringLiteral("CODIGO"), QStringLiteral("02") } });
    db().exec(QStringLiteral("DROP TABLE Mudanca"));
    db::restoreDatabase(link(), file);

    auto again = openConnection(QStringLiteral("after"));
    QMap<QString, int> after;
    for (const QString& t : again->dialect().tables(*again))
        after[t.toLower()] = again->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt();
    EXPECT_EQ(after, before);
}

TEST_F(Backup, AFileThatIsNoBackupChangesNothing)
{
    const QString file = dir_.filePath(QStringLiteral("Quorvale20240315102030.bak"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
    f.close();
    const QMap<QString, int> before = rowCounts();
    EXPECT_FALSE(db::backupIsSound(engine(), file));
    EXPECT_THROW(db::restoreDatabase(link(), file), db::DbError);
    EXPECT_EQ(rowCounts(), before);
}

// A backup written onto the open database or a companion of it, or a restore
// read from one, however the path is spelt: refused naming the file, the
// database's file as it was.
TEST_F(Backup, NeitherABackupNorARestoreTakesTheOpenDatabasesFiles)
{
    if (engine() != db::Engine::SQLite)
        GTEST_SKIP() << "a server's database has no file here";
    const QString file = link().file;
    const QString spelt = QFileInfo(file).absolutePath() + QStringLiteral("/./") + QFileInfo(file).fileName();
    const auto digest = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    };
    db().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QByteArray before = digest();
    const QMap<QString, int> rows = rowCounts();
    for (const QString& target : { file, spelt, file + QStringLiteral("-wal"), file + QStringLiteral("-journal") }) {
        SCOPED_TRACE(target.toStdString());
        for (const bool restore : { false, true }) {
            try {
                if (restore)
                    db::restoreDatabase(link(), target);
                else
                    db::backupDatabase(db(), target);
                ADD_FAILURE() << (restore ? "restored from " : "backed up onto ") << "the open database's file";
            } catch (const db::DbError& e) {
                EXPECT_TRUE(e.message().startsWith(files::databaseFileText())) << e.message().toStdString();
                EXPECT_TRUE(e.message().endsWith(target)) << e.message().toStdString();
            }
        }
    }
    EXPECT_EQ(digest(), before);
    EXPECT_EQ(rowCounts(), rows);
}

// Another academy's database beside ours: a file of its own, and while its
// desk works, its log beside it.
struct OtherAcademy {
    explicit OtherAcademy(const QString& folder)
        : file(QDir(folder).filePath(QStringLiteral("Quorvale.db")))
    {
        open.emplace(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_exec(open->get(), "PRAGMA journal_mode = WAL; CREATE TABLE Grupo (GRUPO TEXT); INSERT INTO Grupo VALUES ('B')",
            nullptr, nullptr, nullptr);
    }
    void close() { open.reset(); }
    QString check() const
    {
        db::SqliteFile f(file, SQLITE_OPEN_READONLY);
        sqlite3_stmt* st = nullptr;
        QString said;
        if (sqlite3_prepare_v2(f.get(),
                "SELECT (SELECT quick_check FROM pragma_quick_check) || ' ' || (SELECT GROUP_CONCAT(GRUPO) FROM Grupo)", -1, &st,
                nullptr)
                == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            said = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return said;
    }
    QString file;
    std::optional<db::SqliteFile> open;
};

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A backup, or its copy onto a drive, replaces an earlier backup of its name
// that no desk has open, once the new one is whole; nothing else: another
// academy's database open or closed, by its name or through a link named as
// a backup, a backup a desk has open, a file of another kind. The restore
// takes no database some desk has open.
TEST_F(Backup, ABackupReplacesAnEarlierBackupAndNothingElse)
{
    QTemporaryDir other;
    OtherAcademy b(other.path());
    const QString earlier = dir_.filePath(QStringLiteral("Quorvale20240315102030.bak"));
    db::backupDatabase(db(), earlier);
    const QDir d(dir_.path());
    const QString linked = d.filePath(QStringLiteral("Quorvale20240315102031.bak"));
    ASSERT_EQ(::symlink(QFile::encodeName(b.file).constData(), QFile::encodeName(linked).constData()), 0);
    const QString opened = d.filePath(QStringLiteral("Quorvale20240315102032.bak"));
    ASSERT_TRUE(QFile::copy(earlier, opened));
    QFile(opened + QStringLiteral("-journal")).open(QIODevice::WriteOnly);
    const QString text = d.filePath(QStringLiteral("Quorvale20240315102033.bak"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("notas da recepção\n");
    }
    const QString hard = d.filePath(QStringLiteral("Quorvale20240315102034.bak"));
    ASSERT_EQ(::link(QFile::encodeName(b.file).constData(), QFile::encodeName(hard).constData()), 0);

    // Another academy's log and its shared memory by second names.
    const QString hardLog = d.filePath(QStringLiteral("Quorvale20240315102035.bak"));
    ASSERT_EQ(::link(QFile::encodeName(b.file + QStringLiteral("-wal")).constData(), QFile::encodeName(hardLog).constData()), 0);
    const QString hardShm = d.filePath(QStringLiteral("Quorvale20240315102036.bak"));
    ASSERT_EQ(::link(QFile::encodeName(b.file + QStringLiteral("-shm")).constData(), QFile::encodeName(hardShm).constData()), 0);
    // What a rollback journal begins with once it is synced, under a backup's name.
    const QString journal = d.filePath(QStringLiteral("Quorvale20240315102037.bak"));
    {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("d9d505f920a163d7") + QByteArray(504, '\0'));
    }
    // Names of an earlier backup of another name: a backup still, in use by no
    // desk, but not this name's to replace.
    const QString kept = d.filePath(QStringLiteral("Quorvale20240315102040.bak"));
    ASSERT_TRUE(QFile::copy(earlier, kept));
    const QString keptLinked = d.filePath(QStringLiteral("Quorvale20240315102041.bak"));
    ASSERT_TRUE(QFile::link(kept, keptLinked));
    const QString keptHard = d.filePath(QStringLiteral("Quorvale20240315102042.bak"));
    ASSERT_EQ(::link(QFile::encodeName(kept).constData(), QFile::encodeName(keptHard).constData()), 0);

    int posted = 10;
    const struct {
        const char* what;
        QString target;
        bool replaced;
        bool database; // refused with the database's words
    } cases[] = {
        { "an earlier backup", earlier, true, false },
        { "another academy's open database", b.file, false, true },
        { "a link named as a backup to it", linked, false, true },
        { "a second name of it", hard, false, true },
        { "a backup a desk has open", opened, false, true },
        { "a file of another kind", text, false, false },
        { "a second name of its log", hardLog, false, true },
        { "a second name of its log's shared memory", hardShm, false, true },
        { "a rollback journal", journal, false, true },
        { "a link to an earlier backup of another name", keptLinked, false, false },
        { "a second name of an earlier backup", keptHard, false, false },
    };
    for (const bool copy : { false, true }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (copy ? ", copied" : ""));
            const QByteArray before = bytesOf(c.target);
            // Work since the earlier backup, so that the new one differs.
            db::insertRow(db(), QStringLiteral("Cartao"), { { QStringLiteral("CODIGO"), QString::number(++posted) } });
            try {
                if (copy) {
                    const QString fresh = d.filePath(QStringLiteral("fresh.bak"));
                    QFile::remove(fresh);
                    db::backupDatabase(db(), fresh);
                    db::copyBackup(engine(), fresh, c.target);
                } else {
                    db::backupDatabase(db(), c.target);
                }
                EXPECT_TRUE(c.replaced) << "written over";
            } catch (const db::DbError& e) {
                EXPECT_FALSE(c.replaced) << e.message().toStdString();
                EXPECT_EQ(e.message().startsWith(files::databaseFileText()), c.database) << e.message().toStdString();
            }
            if (c.replaced) {
                EXPECT_NE(bytesOf(c.target), before);
                EXPECT_TRUE(db::backupIsSound(engine(), c.target));
                EXPECT_TRUE(QFileInfo(c.target).isFile() && !QFileInfo(c.target).isSymLink());
            } else {
                EXPECT_EQ(bytesOf(c.target), before);
            }
        }
    }
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(b.check(), QStringLiteral("ok B"));
    // Nothing left beside the backups but what was there.
    EXPECT_EQ(d.entryList({ QStringLiteral("*.bak.*") }, QDir::Files), QStringList());

    // The restore takes no database a desk has open, nor its log, by its
    // name, a link or a second name; nothing is made beside the name.
    for (const QString& source : { b.file, linked, hard, hardLog, hardShm, journal }) {
        SCOPED_TRACE(source.toStdString());
        const QByteArray before = bytesOf(source);
        try {
            db::restoreDatabase(link(), source);
            ADD_FAILURE() << "restored from a database a desk has open";
        } catch (const db::BackupError& e) {
            EXPECT_EQ(e.refusal(), files::Refusal::Database) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(files::databaseFileText())) << e.message().toStdString();
        }
        EXPECT_EQ(bytesOf(source), before);
        if (source != b.file) {
            for (const char* companion : { "-wal", "-shm", "-journal" })
                EXPECT_FALSE(QFileInfo::exists(source + QLatin1String(companion))) << companion;
        }
    }
    b.close();
    EXPECT_EQ(b.check(), QStringLiteral("ok B"));
}

struct NoHook {
    ~NoHook() { db::setBeforeNaming({}); }
};

// SQLite is handed no name of the disk and pg_dump none either: the only
// file of the backup's folder opened is the scratch the door made, by the
// door itself; nothing is made beside it.
TEST_F(Backup, TheScratchIsWrittenThroughItsDescriptorAlone)
{
    const QString file = dir_.filePath(QStringLiteral("Quorvale20240315102030.bak"));
    test::FileOpens opens(dir_.path());
    ASSERT_TRUE(opens.watching());
    db::backupDatabase(db(), file);
    const QSet<QString> opened = opens.files();
    ASSERT_EQ(opened.size(), 1) << QStringList(opened.begin(), opened.end()).join(u' ').toStdString();
    EXPECT_TRUE(opened.begin()->startsWith(QFileInfo(file).fileName() + QStringLiteral(".qvtmp-")))
        << opened.begin()->toStdString();
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QFileInfo(file).fileName() });
    EXPECT_TRUE(db::backupIsSound(engine(), file));
}

// The scratch's name exchanged, as soon as it appears, with a link to
// another academy's live database (a thread that watches the folder): the
// pages still go into the file the door made and holds, nothing of the
// academy is written, and nothing is named as the backup.
TEST_F(Backup, AScratchSwappedAsItAppearsIsNeitherWrittenThroughNorNamed)
{
    QTemporaryDir other;
    OtherAcademy b(other.path());
    const QByteArray before = bytesOf(b.file), beforeLog = bytesOf(b.file + QStringLiteral("-wal"));
    const QString file = dir_.filePath(QStringLiteral("Quorvale20240315102030.bak"));
    const QByteArray lure = QFile::encodeName(dir_.filePath(QStringLiteral("isca")));
    ASSERT_EQ(::symlink(QFile::encodeName(b.file).constData(), lure.constData()), 0);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir_.path()).constData(), IN_CREATE), 0);
    std::mutex m;
    std::condition_variable cv;
    bool swapped = false, tried = false;
    // Until the end's mark appears: the first scratch swapped as it appears.
    std::thread swapper([&] {
        alignas(inotify_event) char buffer[4096];
        for (bool end = false; !end;) {
            const ssize_t n = ::read(watch, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;
                 at += ssize_t(sizeof(inotify_event) + reinterpret_cast<const inotify_event*>(buffer + at)->len)) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                const QByteArray name = e->len ? QByteArray(e->name) : QByteArray();
                end = end || name == "fim";
                if (!name.contains(".qvtmp-") || tried)
                    continue;
                const QByteArray scratch = QFile::encodeName(dir_.filePath(QFile::decodeName(name)));
                const bool exchanged
                    = ::renameat2(AT_FDCWD, scratch.constData(), AT_FDCWD, lure.constData(), RENAME_EXCHANGE) == 0;
                std::lock_guard hold(m);
                swapped = exchanged;
                tried = true;
                cv.notify_all();
            }
        }
    });
    const NoHook unhooked;
    // The backup is named only once the swap was tried.
    db::setBeforeNaming([&](const QString&) {
        std::unique_lock hold(m);
        cv.wait(hold, [&] { return tried; });
    });
    EXPECT_THROW(db::backupDatabase(db(), file), db::BackupError);
    QFile(dir_.filePath(QStringLiteral("fim"))).open(QIODevice::WriteOnly);
    swapper.join();
    ::close(watch);
    EXPECT_TRUE(swapped);
    EXPECT_FALSE(QFileInfo::exists(file)) << "named as the backup";
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(bytesOf(b.file), before);
    EXPECT_EQ(bytesOf(b.file + QStringLiteral("-wal")), beforeLog);
    EXPECT_EQ(b.check(), QStringLiteral("ok B"));
    // The pages went into the file the door made, now under the lure's name.
    EXPECT_TRUE(db::backupIsSound(engine(), QFile::decodeName(lure)));
}

// The restore is of the copy taken when the source was chosen: the file at
// its name swapped afterwards for a link to another academy's live database,
// or written over, changes nothing of what comes back.
TEST_F(Backup, TheRestoreIsOfTheCopyTakenWhateverIsAtTheNameAfter)
{
    QTemporaryDir other;
    OtherAcademy b(other.path());
    db::insertRow(db(), QStringLiteral("AlunosAtivos"), { { QStringLiteral("MATRICULA"), QStringLiteral("0000000001") } });
    const QString file = dir_.filePath(QStringLiteral("Quorvale20240315102030.bak"));
    db::backupDatabase(db(), file);
    schemaChanged();
    db().exec(QStringLiteral("DELETE FROM AlunosAtivos"));
    const QByteArray before = bytesOf(b.file);
    for (const bool linked : { true, false }) {
        SCOPED_TRACE(linked ? "a link put at its name" : "written over");
        std::optional<db::RestoreSource> source;
        ASSERT_NO_THROW(source.emplace(engine(), file));
        const QString kept = dir_.filePath(QStringLiteral("guardado.bak"));
        ASSERT_TRUE(QFile::rename(file, kept));
        if (linked) {
            ASSERT_TRUE(QFile::link(b.file, file));
        } else {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, 'x'));
        }
        db::restoreDatabase(link(), *source);
        source.reset();
        auto again = openConnection(QStringLiteral("after"));
        EXPECT_EQ(again->scalar(QStringLiteral("SELECT COUNT(*) FROM AlunosAtivos")).toInt(), 1);
        again->exec(QStringLiteral("DELETE FROM AlunosAtivos"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::rename(kept, file));
    }
    EXPECT_EQ(bytesOf(b.file), before);
    EXPECT_EQ(b.check(), QStringLiteral("ok B"));
}

// A pipe named as a backup is refused at once, as no backup: nothing waits
// for its other end, and the copy of no name is never made.
TEST_F(Backup, ARestoreFromAPipeIsRefusedAtOnce)
{
    const QString pipe = dir_.filePath(QStringLiteral("Quorvale20240315102030.bak"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    try {
        db::RestoreSource source(engine(), pipe);
        ADD_FAILURE() << "a pipe taken as a backup";
    } catch (const db::BackupError& e) {
        EXPECT_EQ(e.refusal(), files::Refusal::OtherKind);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("não é um arquivo comum:"))) << e.message().toStdString();
    }
    EXPECT_FALSE(db::backupIsSound(engine(), pipe));
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// A backup or its copy with no earlier file of its name: nothing under the
// name until the whole backup is, so that a kill at any moment leaves no
// part of one named as a backup; one stopped there leaves nothing at all.
TEST_F(Backup, AFirstBackupIsNamedOnlyOnceWhole)
{
    const NoHook unhooked;
    QTemporaryDir drive;
    const QString file = dir_.filePath(QStringLiteral("Quorvale20240315102030.bak"));
    const QString copy = QDir(drive.path()).filePath(QStringLiteral("Quorvale20240315102030.bak"));
    for (const bool stopped : { true, false }) {
        for (const QString& target : { file, copy }) {
            SCOPED_TRACE((stopped ? "stopped: " : "") + target.toStdString());
            int asked = 0;
            db::setBeforeNaming([&](const QString& scratch) {
                ++asked;
                EXPECT_TRUE(scratch.startsWith(target + u'.')) << scratch.toStdString();
                EXPECT_FALSE(QFileInfo::exists(target)) << "named before it was whole";
                EXPECT_TRUE(db::backupIsSound(engine(), scratch)) << "named before it was whole";
                if (stopped)
                    throw db::DbError(QStringLiteral("parado"));
            });
            const auto take = [&] {
                if (target == file)
                    db::backupDatabase(db(), file);
                else
                    db::copyBackup(engine(), file, copy);
            };
            if (stopped)
                EXPECT_THROW(take(), db::DbError);
            else
                EXPECT_NO_THROW(take());
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(filesIn(QFileInfo(target).path()), stopped ? QStringList() : QStringList { QFileInfo(target).fileName() });
            if (!stopped) {
                EXPECT_TRUE(db::backupIsSound(engine(), target));
            }
            if (stopped && target == file) {
                // The copy needs the backup itself.
                db::setBeforeNaming({});
                db::backupDatabase(db(), file);
            }
        }
        QFile::remove(file);
        QFile::remove(copy);
    }
}

// A desk killed at the last moment of a first backup, the whole of it
// written: nothing under its name; what it left is the expiry's.
TEST_F(Backup, AKillDuringAFirstBackupLeavesNothingUnderItsName)
{
    if (engine() != db::Engine::SQLite)
        GTEST_SKIP() << "a desk of its own is forked only on SQLite: the server's tool runs as a child of it";
    const QString file = dir_.filePath(QStringLiteral("Quorvale20240315102030.bak"));
    const pid_t desk = ::fork();
    ASSERT_GE(desk, 0);
    if (desk == 0) {
        db::setBeforeNaming([](const QString&) { ::raise(SIGKILL); });
        try {
            db::backupDatabase(db(), file);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(desk, &status, 0), desk);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_FALSE(QFileInfo::exists(file));
    const QStringList left = filesIn(dir_.path());
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(left.first().startsWith(QFileInfo(file).fileName() + u'.'));
    EXPECT_EQ(db::removeLeftScratches(dir_.path()), left);
    EXPECT_EQ(filesIn(dir_.path()), QStringList());
}

// The expiry removes what a kill left of a backup (its scratch and the
// scratch's journal or log) and nothing else: another desk's backup being
// written now goes on to its name.
TEST_F(Backup, TheExpiryRemovesTheScratchesAKillLeft)
{
    const NoHook unhooked;
    const QDir d(dir_.path());
    const QStringList left { QStringLiteral("Quorvale20240315102030.bak.Ab12Cd"),
        QStringLiteral("Quorvale20240315102030.bak.Ab12Cd-journal"), QStringLiteral("Quorvale20240315102031.bak.Zz99Yy-journal"),
        QStringLiteral("Quorvale20240315102032-2023.bak.q1W2e3"), QStringLiteral("Quorvale20240315102032-2023.bak.q1W2e3-wal") };
    const QStringList kept { QStringLiteral("Quorvale20240315102033.bak"), QStringLiteral("Quorvale20240315102034.bak.txt"),
        QStringLiteral("notas.txt") };
    for (const QString& name : left + kept) {
        QFile f(d.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(512, 'x'));
    }
    const QString written = d.filePath(QStringLiteral("Quorvale20240315102035.bak"));
    QStringList removed, during;
    db::setBeforeNaming([&](const QString& scratch) {
        removed = db::removeLeftScratches(d.path());
        during = filesIn(d.path());
        EXPECT_TRUE(during.contains(QFileInfo(scratch).fileName())) << "another desk's backup taken from under it";
    });
    db::backupDatabase(db(), written);
    EXPECT_EQ(QSet<QString>(removed.begin(), removed.end()), QSet<QString>(left.begin(), left.end()));
    EXPECT_TRUE(db::backupIsSound(engine(), written));
    QSet<QString> now(kept.begin(), kept.end());
    now << QFileInfo(written).fileName();
    const QStringList there = filesIn(d.path());
    EXPECT_EQ(QSet<QString>(there.begin(), there.end()), now);
}

} // namespace

} // namespace backup_dbtest
