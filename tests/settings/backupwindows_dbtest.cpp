/*
 * Drives the backup, restore and purge windows as a user would, finding their widgets by object
 * name, and checks the messages told, the files on disk and the rows left in a test database. A
 * base fixture holds the user, the drive helpers and the row helpers, and three fixtures build on
 * it, one per window. Each of those fixes the clock, so the name of a backup can be written out in
 * full beforehand. The message log is shared by the windows of a test, so it is cleared between
 * steps that compare it whole. A restore needs a backup taken first through the backup window,
 * while the purge takes its own before it deletes.
 */
#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "frame/mainwindow.h"
#include "platform/db/backup.h"
#include "platform/db/rows.h"
#include "platform/db/sqlitefile.h"
#include "platform/files/databasefiles.h"
#include "platform/ui/functionwindows.h"
#include "settings/backupwindows.h"
#include "shell/application.h"
#include "shell/backupfiles.h"
#include "support/dbfixture.h"
#include "support/hang.h"
#include "support/messages.h"
#include "support/smalldisk.h"
#include "support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <sys/stat.h>

// Its own namespace: the folder's test files are compiled together.
namespace backupwindows_dbtest {

using namespace qv;
using namespace qv::settings;
using namespace qv::settingsdata;
using qv::test::messages;

namespace {

// The 4096 bytes of 'x' have the size of a small file but are no backup, so these files serve the
// tests that go by name and age alone. The assertion leaves only this helper when the file cannot
// be opened; the calling test runs on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
}

// Builds a backup's name for a day at 08:00:00, so 16 September 2020 gives
// Quorvale20200916080000.bak. The suffix stands in for the whole extension, which lets a test name
// a purge's backup ("-2019.bak") or a scratch (".bak.k3Lm9Q").
QString backupOf(const QString& folder, const QDate& day, const char* suffix = ".bak")
{
    return QDir(folder).filePath(QStringLiteral("Quorvale") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("080000")
        + QString::fromLatin1(suffix));
}

class BackupWindows : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().USUARIO_ATUAL = "99";
    }
    void TearDown() override
    {
        // A restore leaves an exit code that outlives its window and its test. Without this, a
        // later test that expects no ending would find the code of an earlier one.
        shell::forgetProgramEnding();
        DbTest::TearDown();
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    void row(const char* table, const db::Values& values) { db::insertRow(db(), QString::fromLatin1(table), values); }
    QString drive(QWidget& w) { return w.findChild<QComboBox*>(QStringLiteral("CBDRIVE"))->currentText(); }
    // The text must match an item exactly: this suits the backup and purge windows, whose lists
    // hold bare letters such as "E". A letter not in the list gives index -1, which leaves nothing
    // selected. The restore window shows "A:" with a colon, and its tests set the edit text
    // instead.
    void pickDrive(QWidget& w, const QString& letter)
    {
        auto* c = w.findChild<QComboBox*>(QStringLiteral("CBDRIVE"));
        c->setCurrentIndex(c->findText(letter));
    }
    bool enabled(QWidget& w, const char* name) { return w.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled(); }
    // Visibility is asked relative to the window, so the answer is about the widget's own hidden
    // state and holds even when the window itself is not on screen.
    bool shown(QWidget& w, const char* name) { return w.findChild<QWidget*>(QString::fromLatin1(name))->isVisibleTo(&w); }

    GlobalsOverride globals_;
};

// ---------------------------------------------------------------- backup

class BackupOnDemand : public BackupWindows {
protected:
    // A backup taken on drive C under name, then moved aside: an earlier
    // backup of that name to put on a drive.
    QString earlierBackup(const QString& name)
    {
        // Kept in the SA folder rather than the backup folder, so a later listing of the backup
        // folder does not find it.
        const QString earlier = QDir(saDir()).filePath(QStringLiteral("anterior.bak"));
        TFRMBACKUP w(db());
        w.show();
        pickDrive(w, QStringLiteral("C"));
        test::click(w, "BBNCONFIRMA");
        EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(71) });
        // The rename works only if the given name is the one the fixed clock produces, and it does
        // not overwrite an existing target. It also frees the name, since the next backup in the
        // same test is made under the very same one.
        EXPECT_TRUE(QFile::rename(QDir(shell::backupFolder()).filePath(name), earlier));
        // The caller compares the whole message list later, so the success told here must not stay
        // in it.
        messages().clear();
        return earlier;
    }
    // Gives every backup of these tests the name Quorvale20200930140509.bak and sets the day from
    // which the fourteen days are counted.
    ClockOverride clock_ { QDateTime(QDate(2020, 9, 30), QTime(14, 5, 9)) };
};

TEST_F(BackupOnDemand, ABackupOnDemandIsCopiedAndKeepsFourteenDays)
{
    const QString e = shell::driveFolder(u'E');
    ASSERT_TRUE(QDir().mkpath(e));
    ASSERT_TRUE(QDir().mkpath(shell::backupFolder()));
    const QDate today = Clock::today();
    // Today is 30 September 2020, so this file is of the 15th and the next of the 16th. They stand
    // on both sides of the limit: fifteen days old is deleted, fourteen is kept.
    touch(backupOf(shell::backupFolder(), today.addDays(-15)));
    touch(backupOf(shell::backupFolder(), today.addDays(-14)));
    // The drive has its own old copies, so the clearing has to be seen there as well as in the
    // backup folder.
    touch(backupOf(e, today.addDays(-20)));
    // Named Quorvale20190827080000-2019.bak, the form a purge gives its backup. It is far past
    // fourteen days and must still stay, because only ordinary backups grow old.
    touch(backupOf(e, today.addDays(-400), "-2019.bak"));
    // What a kill left of a backup in each folder.
    touch(backupOf(shell::backupFolder(), today, ".bak.k3Lm9Q"));
    // A scratch can leave a journal beside it, and the "*.bak.*" listing below matches that name
    // too, so both have to be gone.
    touch(backupOf(shell::backupFolder(), today, ".bak.k3Lm9Q-journal"));
    touch(backupOf(e, today, ".bak.Zx81pQ"));
    // Real tables whose names begin as the old scratch tables' did.
    schemaChanged();
    db().exec(QStringLiteral("CREATE TABLE Temporada (ID INTEGER)"));
    db().exec(QStringLiteral("CREATE TABLE TEMPX (ID INTEGER)"));

    TFRMBACKUP w(db());
    w.show();
    EXPECT_EQ(drive(w), QStringLiteral("A"));
    EXPECT_FALSE(shown(w, "LBLBACKUPRESTORE"));
    QStringList progress;
    // The label is hidden again by the time the click returns, so its text has to be collected
    // while the backup runs. The watch must therefore be set before the click.
    test::watchShownTexts(w.findChild<QLabel*>(QStringLiteral("LBLBACKUPRESTORE")), &progress);
    pickDrive(w, QStringLiteral("E"));
    test::click(w, "BBNCONFIRMA");

    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(71) });
    EXPECT_EQ(progress, QStringList { QStringLiteral("Aguarde... Backup sendo processado") });
    EXPECT_FALSE(shown(w, "LBLBACKUPRESTORE"));
    EXPECT_TRUE(enabled(w, "BBNCONFIRMA"));
    EXPECT_TRUE(enabled(w, "BBNRETORNA"));
    const QString name = QStringLiteral("Quorvale20200930140509.bak");
    // Each file is opened as a backup rather than only looked for, so a copy cut short on the
    // drive would fail here even with the right name.
    EXPECT_TRUE(db::backupIsSound(engine(), QDir(shell::backupFolder()).filePath(name)));
    EXPECT_TRUE(db::backupIsSound(engine(), QDir(e).filePath(name)));
    EXPECT_FALSE(QFile::exists(backupOf(shell::backupFolder(), today.addDays(-15))));
    EXPECT_TRUE(QFile::exists(backupOf(shell::backupFolder(), today.addDays(-14))));
    EXPECT_FALSE(QFile::exists(backupOf(e, today.addDays(-20))));
    EXPECT_TRUE(QFile::exists(backupOf(e, today.addDays(-400), "-2019.bak")));
    // The pattern wants a dot after ".bak", so the finished backups do not match and only
    // scratches would be listed.
    EXPECT_EQ(QDir(shell::backupFolder()).entryList({ QStringLiteral("*.bak.*") }, QDir::Files), QStringList());
    EXPECT_EQ(QDir(e).entryList({ QStringLiteral("*.bak.*") }, QDir::Files), QStringList());
    EXPECT_TRUE(db().dialect().tableExists(db(), QStringLiteral("Temporada")));
    EXPECT_TRUE(db().dialect().tableExists(db(), QStringLiteral("TEMPX")));
}

TEST_F(BackupOnDemand, TheDriveIsPickedOnlyAndOneThatIsNotThereIsTold)
{
    TFRMBACKUP w(db());
    // Key presses go to the widget with the focus, which needs an active window; merely showing it
    // would not be enough for the keys below.
    test::activate(w);
    w.findChild<QComboBox*>(QStringLiteral("CBDRIVE"))->setFocus();
    // None of these keys may change the list: a letter neither types nor jumps to its drive, and
    // the editing keys clear nothing. The arrow key pressed afterwards shows that the keys do
    // reach the list.
    for (Qt::Key k : { Qt::Key_F, Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Backspace })
        test::press(k);
    EXPECT_EQ(drive(w), QStringLiteral("A"));
    test::press(Qt::Key_Down);
    EXPECT_EQ(drive(w), QStringLiteral("B")) << "picked from the list";

    // No folder is made for F in this test, so the drive counts as absent.
    pickDrive(w, QStringLiteral("F"));
    test::click(w, "BBNCONFIRMA");
    ASSERT_EQ(messages().texts(), QStringList { MENSAGENS(73) });
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("\rUnidade inválida -> F"));
    // The drive is checked before the backup is taken: a missing one leaves no file in the backup
    // folder either.
    EXPECT_TRUE(QDir(shell::backupFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(enabled(w, "BBNCONFIRMA"));
}

TEST_F(BackupOnDemand, OnDriveCNothingIsCopiedNorSearched)
{
    ASSERT_TRUE(QDir().mkpath(shell::backupFolder()));
    // Thirty days old, so it would be deleted if the window cleared drive C's root as it clears
    // another drive.
    const QString old = backupOf(saDir(), Clock::today().addDays(-30));
    touch(old); // the SA folder is drive C's root
    TFRMBACKUP w(db());
    w.show();
    pickDrive(w, QStringLiteral("C"));
    test::click(w, "BBNCONFIRMA");
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(71) });
    EXPECT_EQ(QDir(shell::backupFolder()).entryList(QDir::Files), QStringList { QStringLiteral("Quorvale20200930140509.bak") });
    EXPECT_TRUE(QFile::exists(old));
    // The backup stays in its folder alone; a second copy in the root would mean that drive C was
    // treated as a target.
    EXPECT_FALSE(QFile::exists(QDir(saDir()).filePath(QStringLiteral("Quorvale20200930140509.bak"))));
}

// The drive's copy onto anything under its name but an earlier backup: told
// as failed, what was there as it was, no scratch left, never told as done.
TEST_F(BackupOnDemand, ACopyNotMadeIsToldAndReplacesNothing)
{
    const QString e = shell::driveFolder(u'E');
    ASSERT_TRUE(QDir().mkpath(e));
    const QString name = QStringLiteral("Quorvale20200930140509.bak");
    const QString target = QDir(e).filePath(name);
    // The other engine's backup.
    QString dump = QDir(saDir()).filePath(QStringLiteral("outro.bak"));
    // What counts as the other engine's backup depends on the engine under test. On SQLite it is a
    // file that begins with PGDMP, the mark of a PostgreSQL dump archive; otherwise it is a real
    // SQLite database with one table and one row.
    if (engine() == db::Engine::SQLite) {
        QFile f(dump);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("PGDMP") + QByteArray(4096, '\1'));
    } else {
        db::SqliteFile f(dump, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_exec(f.get(), "CREATE TABLE Grupo (GRUPO TEXT); INSERT INTO Grupo VALUES ('antigo')", nullptr, nullptr, nullptr);
    }
    const QString earlier = earlierBackup(name);
    // Opening for writing truncates, so an empty array gives a file of zero bytes, which is the
    // "empty file" case.
    const auto write = [&](const QByteArray& bytes) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    enum Thing { Folder, Text, Empty, Pdf, Dump };
    const struct {
        const char* what;
        Thing thing;
    } cases[] = {
        { "a folder", Folder },
        { "a text file", Text },
        { "an empty file", Empty },
        { "a PDF", Pdf },
        { "the other engine's backup", Dump },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages().clear();
        // The clock stands still, so every case makes a backup under the same name. Removing the
        // last one makes the soundness check below speak of this case's backup and not of an
        // earlier one.
        QFile::remove(QDir(shell::backupFolder()).filePath(name));
        switch (c.thing) {
        case Folder:
            ASSERT_TRUE(QDir().mkpath(target));
            break;
        case Text:
            write("notas da recepção\n");
            break;
        case Empty:
            write(QByteArray());
            break;
        case Pdf:
            write("%PDF-1.4\n%%EOF\n");
            break;
        case Dump:
            ASSERT_TRUE(QFile::copy(dump, target));
            break;
        }
        const bool folder = QFileInfo(target).isDir();
        QFile there(target);
        // Read before the click, to be compared byte for byte afterwards. A folder has no bytes
        // and gives an empty array, and its case is checked by its kind alone.
        const QByteArray before = folder || !there.open(QIODevice::ReadOnly) ? QByteArray() : there.readAll();
        there.close();

        TFRMBACKUP w(db());
        w.show();
        pickDrive(w, QStringLiteral("E"));
        test::click(w, "BBNCONFIRMA");
        ASSERT_EQ(messages().texts(), QStringList { MENSAGENS(73) });
        const QString detail = messages().shown()[0].detail;
        // The detail starts with a carriage return and ends with the target's path in the
        // platform's own separators; what lies between varies with the case.
        EXPECT_TRUE(detail.startsWith(u'\r') && detail.endsWith(QDir::toNativeSeparators(target))) << detail.toStdString();
        // The database file text is expected in one combination only: a SQLite file as the target
        // while another engine runs. The PGDMP file met under SQLite is refused without it.
        EXPECT_EQ(detail.contains(files::databaseFileText()), c.thing == Dump && engine() != db::Engine::SQLite)
            << detail.toStdString();
        EXPECT_TRUE(db::backupIsSound(engine(), QDir(shell::backupFolder()).filePath(name))) << "the backup itself stays";
        // A folder must still be a folder and a file still a file, so the copy may not clear its
        // way by removing what is there.
        EXPECT_EQ(QFileInfo(target).isDir(), folder);
        if (!folder) {
            QFile after(target);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll(), before) << "replaced";
        }
        // Directories are listed too, so the target shows up whether it is a folder or a file, and
        // any second entry would be a leftover.
        EXPECT_EQ(QDir(e).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList { name })
            << "a scratch left beside it";
        // Two removals for two kinds of target: the first clears a folder and does nothing to a
        // plain file, the second removes the file. The next case needs the name free.
        QDir(target).removeRecursively();
        QFile::remove(target);
    }
}

// The drive's copy onto a drive too full to take it, an earlier backup under
// the name: told in the drive's words, the earlier copy whole as it was, no
// scratch left, the backup itself kept.
TEST_F(BackupOnDemand, ACopyOntoAFullDriveIsToldAndReplacesNothing)
{
    const QString e = shell::driveFolder(u'E');
    ASSERT_TRUE(QDir().mkpath(e));
    const QString name = QStringLiteral("Quorvale20200930140509.bak");
    const QString earlier = earlierBackup(name);
    messages().clear();
    // Room for the earlier backup and a few pages more, then none.
    test::SmallDisk disk(e, (QFileInfo(earlier).size() / 4096 + 8) * 4096);
    if (!disk.mounted())
        GTEST_SKIP() << "the full drive is not tried: " << disk.why().toStdString();
    const QString target = QDir(e).filePath(name);
    ASSERT_TRUE(QFile::copy(earlier, target));
    // The order matters: the earlier backup is copied in while there is room, and only then is the
    // rest used up. Filled first, the disk could not take the copy that must survive.
    ASSERT_TRUE(disk.fill());
    const QByteArray before = [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Work since the earlier backup, so that the new one differs.
    row("Cartao", { { "CODIGO", "55" } });
    TFRMBACKUP w(db());
    w.show();
    pickDrive(w, QStringLiteral("E"));
    test::click(w, "BBNCONFIRMA");
    ASSERT_EQ(messages().texts(), QStringList { MENSAGENS(73) });
    // A failed write to the drive is told with both possible causes, the drive and its being full,
    // each after its own carriage return.
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("\rUnidade inválida -> E ou \rUnidade de Gravação cheia !!!"));
    EXPECT_TRUE(db::backupIsSound(engine(), QDir(shell::backupFolder()).filePath(name))) << "the backup itself stays";
    QFile after(target);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The bytes have to be the earlier backup's. A copy written straight over the target would
    // have damaged it before the disk ran out.
    EXPECT_EQ(after.readAll(), before) << "replaced";
    // Hidden files are listed as well, so a scratch whose name begins with a dot would not be
    // missed.
    EXPECT_EQ(QDir(e).entryList({ QStringLiteral("*.bak.*") }, QDir::Files | QDir::Hidden), QStringList()) << "a scratch left";
}

// The backup itself onto a folder with no room left: "Erro ao fazer o
// Backup !" with the drive's own words, nothing under the backup's name, no
// scratch left, nothing told as done.
TEST_F(BackupOnDemand, ABackupOntoAFullDriveIsToldInItsWords)
{
    ASSERT_TRUE(QDir().mkpath(shell::backupFolder()));
    // The small disk takes the place of the backup folder itself, which is why that folder is made
    // first. 64 KiB are then filled to the end.
    test::SmallDisk disk(shell::backupFolder(), 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "the full drive is not tried: " << disk.why().toStdString();
    ASSERT_TRUE(disk.fill());
    test::LoggedErrors logged;
    TFRMBACKUP w(db());
    w.show();
    // Drive C asks for no copy, so the failure told can only be that of the backup itself.
    pickDrive(w, QStringLiteral("C"));
    test::click(w, "BBNCONFIRMA");
    ASSERT_EQ(messages().texts(), QStringList { MENSAGENS(73) });
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("\rUnidade de Gravação cheia !!!"));
    // The pattern takes in the backup's own name and any scratch that begins with it, so one
    // listing covers both.
    EXPECT_EQ(QDir(shell::backupFolder()).entryList({ QStringLiteral("Quorvale*") }, QDir::Files | QDir::Hidden), QStringList());
    // One failure gives one line in the log, and it names the backup file; the message to the user
    // carries only the drive's words.
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].contains(QStringLiteral("Quorvale20200930140509.bak"))) << logged.lines()[0].toStdString();
    EXPECT_TRUE(enabled(w, "BBNCONFIRMA"));
}

// ---------------------------------------------------------------- restore

class Restore : public BackupWindows {
protected:
    void SetUp() override
    {
        BackupWindows::SetUp();
        // The main window opens its entries by class name through this global registry, so the
        // backup windows have to be in it before a test opens one from the menu.
        registerBackupWindows(ui::FunctionWindows::global());
        main_ = std::make_unique<frame::TFRMSAPRINCIPAL>();
        // Gives the main window the fixture's connection by pointer. The tests read that pointer
        // back to tell whether the desk kept its database or let go of it.
        ASSERT_TRUE(main_->FormShow(&db()));
    }
    void TearDown() override
    {
        // The main window goes first, because it may still point to the connection that the base
        // fixture takes down afterwards.
        main_.reset();
        // The registry is global to the process, so what SetUp put in is taken out again under the
        // same three names.
        for (const char* w : { "TFRMBACKUP", "TFRMRESTAURACAODOBACKUP", "TFRMREESVAZIARARQUIVOS" })
            ui::FunctionWindows::global().remove(QString::fromLatin1(w));
        BackupWindows::TearDown();
    }
    // Confirma with the file dialog answered by choosing file ("" cancels it).
    void choose(TFRMRESTAURACAODOBACKUP& w, const QString& file)
    {
        bool answered = false;
        // The click below does not return while the dialog is open, so the answer has to be queued
        // before it. The timer fires inside the dialog's own event loop, and the captured locals
        // are still alive there because the click has not returned.
        QTimer::singleShot(0, [&] {
            QFileDialog* d = w.OpenDialog1();
            answered = d->isVisible();
            // Noted before the choice, since selecting a file could move the dialog to another
            // folder.
            openedIn_ = d->directory().absolutePath();
            if (file.isEmpty()) {
                d->reject();
                return;
            }
            d->selectFile(file);
            // QFileDialog keeps accept protected, while QDialog has it public. The call is
            // virtual, so the file dialog's own version still runs and checks the selection.
            static_cast<QDialog*>(d)->accept();
        });
        test::click(w, "BBNCONFIRMA");
        EXPECT_TRUE(answered) << "the file dialog was not shown";
    }
    // Takes the connection as a parameter because, after a restore, the rows have to be read
    // through a new one. The fixed order lets the result be compared with a plain list.
    QStringList members(db::Connection& c)
    {
        QStringList out;
        db::Query q(c, QStringLiteral("SELECT MATRICULA FROM AlunosAtivos ORDER BY MATRICULA"));
        q.exec();
        while (q.next())
            out << q.text(QStringLiteral("MATRICULA"));
        return out;
    }
    // A backup taken through the backup window, on drive C.
    QString takeBackup()
    {
        TFRMBACKUP b(db());
        pickDrive(b, QStringLiteral("C"));
        test::click(b, "BBNCONFIRMA");
        EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(71) });
        messages().clear();
        // The name is worked out again from the clock instead of being asked of the window. The
        // two agree because the clock does not move between the click and this line.
        return QDir(shell::backupFolder()).filePath(shell::backupFileName(Clock::now()));
    }

    // Backups of these tests are named Quorvale20200923140509.bak.
    ClockOverride clock_ { QDateTime(QDate(2020, 9, 23), QTime(14, 5, 9)) };
    std::unique_ptr<frame::TFRMSAPRINCIPAL> main_;
    QString openedIn_;
};

TEST_F(Restore, TheRowsOfTheBackupComeBackAndTheProgramEnds)
{
    for (const char* m : { "0000000001", "0000000002", "0000000003" })
        row("AlunosAtivos", { { "MATRICULA", m } });
    const QString file = takeBackup();
    ASSERT_EQ(QFileInfo(file).fileName(), QStringLiteral("Quorvale20200923140509.bak"));

    // Leaves only the second member, and a ninth is added after it. The restore then has to bring
    // back what was deleted and also drop what came after the backup, so merely adding missing
    // rows would not pass.
    db().exec(QStringLiteral("DELETE FROM AlunosAtivos WHERE MATRICULA <> '0000000002'"));
    row("AlunosAtivos", { { "MATRICULA", "0000000009" } });
    ASSERT_EQ(members(db()), (QStringList { "0000000002", "0000000009" }));

    TFRMRESTAURACAODOBACKUP w(*main_);
    w.show();
    EXPECT_EQ(drive(w), QStringLiteral("A:"));
    // This list can be edited, so the drive is given as text with its colon.
    w.findChild<QComboBox*>(QStringLiteral("CBDRIVE"))->setEditText(QStringLiteral("C:"));
    QStringList progress;
    test::watchShownTexts(w.findChild<QLabel*>(QStringLiteral("LBLBACKUPRESTORE")), &progress);
    choose(w, file);

    EXPECT_EQ(QDir(openedIn_), QDir(saDir())) << "drive C is the SA folder";
    EXPECT_EQ(w.PStrArquivo(), file);
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(72) });
    EXPECT_EQ(progress, QStringList { QStringLiteral("Aguarde... Restore sendo processado") });
    // The restore leaves the main window without a connection, and that is why the program must
    // end instead of going on.
    EXPECT_EQ(main_->ADOConnectionQuorvale(), nullptr) << "the program let go of the database";
    // Zero is the code of a restore that worked; one that fails half-way leaves 1.
    EXPECT_EQ(shell::programEnding(), std::optional<int>(0));
    // Read through a connection of its own, as the next start of the program would see the
    // database.
    auto after = openConnection(QStringLiteral("next start"));
    EXPECT_EQ(members(*after), (QStringList { "0000000001", "0000000002", "0000000003" }));
}

TEST_F(Restore, OnlyAnOrdinaryBackupIsTaken)
{
    row("AlunosAtivos", { { "MATRICULA", "0000000001" } });
    const QString good = takeBackup();
    // Both copies hold the same sound backup, so they can be refused for their names alone: one
    // carries a purge's year suffix, the other lacks the usual name.
    const QString purge = QDir(shell::backupFolder()).filePath(QStringLiteral("Quorvale20200923140509-2018.bak"));
    const QString other = QDir(shell::backupFolder()).filePath(QStringLiteral("copia.bak"));
    ASSERT_TRUE(QFile::copy(good, purge));
    ASSERT_TRUE(QFile::copy(good, other));
    // With the table emptied, a restore that went through in spite of the refusal would show as
    // one row in the count at the end.
    db().exec(QStringLiteral("DELETE FROM AlunosAtivos"));

    TFRMRESTAURACAODOBACKUP w(*main_);
    w.show();
    for (const QString& file : { purge, other }) {
        messages().clear();
        choose(w, file);
        ASSERT_EQ(messages().texts(), QStringList { MENSAGENS(12) }) << file.toStdString();
        EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Extensão Inaválida"));
        EXPECT_EQ(main_->ADOConnectionQuorvale(), &db()) << file.toStdString();
        EXPECT_FALSE(shell::programEnding().has_value()) << file.toStdString();
        EXPECT_TRUE(enabled(w, "BBNCONFIRMA"));
    }
    messages().clear();
    // Cancelling the dialog counts as no choice: nothing is told, and the desk keeps its
    // connection.
    choose(w, QString());
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(main_->ADOConnectionQuorvale(), &db());
    EXPECT_FALSE(shell::programEnding().has_value());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AlunosAtivos")), 0);
}

// A source that is no backup to restore, however it is no backup: told
// with its reason while the desk still holds its database, which stays as it
// was; the window and the program go on. (A pipe, which the dialog does not
// offer, is the restore's own test's.)
TEST_F(Restore, ASourceThatIsNoBackupIsToldWithItsReasonAndTheDeskGoesOn)
{
    row("AlunosAtivos", { { "MATRICULA", "0000000001" } });
    const QString good = takeBackup();
    const QByteArray whole = [&] {
        QFile f(good);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(whole.isEmpty());
    const QDir folder(shell::backupFolder());
    int n = 0;
    // Counts up in the seconds part: the first call gives Quorvale20200101080001.bak. These are
    // ordinary backup names, so the files pass the check on names and are refused for what they
    // are.
    const auto named
        = [&] { return folder.filePath(QStringLiteral("Quorvale2020010108%1.bak").arg(++n, 4, 10, QLatin1Char('0'))); };
    const auto put = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // Each case makes its file in another way and expects the start of its own reason. The huge
    // one is an empty file stretched to 64 GiB, which a restore must turn down without reading it
    // through. The short copy keeps the first half of a good backup, so it begins like one and is
    // told as damaged rather than as no backup.
    const struct {
        const char* what;
        std::function<bool(const QString&)> make;
        const char* reason; // the start of the detail told
    } cases[] = {
        { "a file of another kind", [&](const QString& f) { return put(f, QByteArray(4096, 'x')); }, "não é um backup:" },
        { "a huge file of nothing", [&](const QString& f) { return put(f, QByteArray()) && QFile(f).resize(qint64(64) << 30); },
            "não é um backup:" },
        { "a copy cut short", [&](const QString& f) { return put(f, whole.left(whole.size() / 2)); }, "cópia com defeito:" },
        { "a link to the backup", [&](const QString& f) { return QFile::link(good, f); }, "não é um arquivo comum:" },
    };
    // Each made before the dialog lists the folder.
    QStringList made;
    for (const auto& c : cases) {
        made << named();
        ASSERT_TRUE(c.make(made.last())) << c.what;
    }
    // The backup holds member 1 and the desk now holds member 2, so the rows show at once which of
    // the two is in place after each refusal.
    db().exec(QStringLiteral("DELETE FROM AlunosAtivos"));
    row("AlunosAtivos", { { "MATRICULA", "0000000002" } });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The files were made in the order of the cases, so taking the first each time keeps the
        // file and its expected reason together.
        const QString file = made.takeFirst();
        TFRMRESTAURACAODOBACKUP w(*main_);
        w.show();
        messages().clear();
        choose(w, file);
        ASSERT_EQ(messages().texts(), QStringList { MENSAGENS(12) });
        EXPECT_TRUE(messages().shown()[0].detail.startsWith(QString::fromUtf8(c.reason)))
            << messages().shown()[0].detail.toStdString();
        EXPECT_TRUE(messages().shown()[0].detail.contains(file)) << messages().shown()[0].detail.toStdString();
        // The source is examined before the desk releases its connection. In the other order a bad
        // file would leave the program without a database and force it to end.
        EXPECT_EQ(main_->ADOConnectionQuorvale(), &db()) << "the desk let go of its database";
        EXPECT_FALSE(shell::programEnding().has_value());
        EXPECT_TRUE(enabled(w, "BBNCONFIRMA"));
        EXPECT_TRUE(enabled(w, "BBNRETORNA"));
        EXPECT_FALSE(shown(w, "LBLBACKUPRESTORE"));
        EXPECT_EQ(members(db()), QStringList { "0000000002" });
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM AlunosAtivos")).toInt(), 1);
}

// The source sound, the restore refused by the server half-way (a view of
// the desk's own depends on a table the backup replaces): told, the
// database as it was in one transaction, and the program ends.
TEST_F(Restore, ARestoreThatFailsIsToldChangesNothingAndTheProgramEnds)
{
    if (engine() == db::Engine::SQLite)
        GTEST_SKIP() << "SQLite's restore copies pages: nothing of the database can refuse it half-way";
    row("AlunosAtivos", { { "MATRICULA", "0000000001" } });
    const QString file = takeBackup();
    // Added after the backup, so a restore rolled back leaves both members, while one that went
    // through would leave only the first.
    row("AlunosAtivos", { { "MATRICULA", "0000000002" } });
    schemaChanged();
    // The view depends on the table, so the server refuses to drop the table while the view
    // exists.
    db().exec(QStringLiteral("CREATE VIEW VistaAlunos AS SELECT MATRICULA FROM AlunosAtivos"));
    TFRMRESTAURACAODOBACKUP w(*main_);
    w.show();
    test::LoggedErrors logged;
    choose(w, file);
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(74) });
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].contains(file)) << logged.lines()[0].toStdString();
    // The connection is already gone when the restore fails, so the program ends here too, with 1
    // to mark the failure.
    EXPECT_EQ(shell::programEnding(), std::optional<int>(1));
    auto after = openConnection(QStringLiteral("next start"));
    EXPECT_EQ(members(*after), (QStringList { "0000000001", "0000000002" }));
    // Left in place, the view would go on refusing any later drop of its table.
    after->exec(QStringLiteral("DROP VIEW VistaAlunos"));
}

TEST_F(Restore, TheRunningProgramEndsAfterTheRestore)
{
    row("AlunosAtivos", { { "MATRICULA", "0000000001" } });
    const QString file = takeBackup();
    db().exec(QStringLiteral("DELETE FROM AlunosAtivos"));
    // A loop that does not end is ended here, with a code no restore gives.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    limit.start(30000);
    // Two timers, one inside the other. The outer fires once the message loop runs and opens the
    // menu entry, which blocks in the window's modal loop. The inner one, queued just before,
    // fires within that loop, when the restore window is the active modal one.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            auto* w = dynamic_cast<TFRMRESTAURACAODOBACKUP*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            choose(*w, file);
        });
        main_->openEntry(QStringLiteral("MNRESTAURACAODOBACKUP"));
    });
    // Returns only when something ends the loop: 0 comes from the restore, 99 from the limit of
    // thirty seconds.
    EXPECT_EQ(shell::runMessageLoop(), 0);
    limit.stop();

    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(72) });
    EXPECT_EQ(main_->openWindow(QStringLiteral("TFRMRESTAURACAODOBACKUP")), nullptr);
    // The temporary connection lives until the end of the whole expression, long enough for the
    // rows to be read.
    EXPECT_EQ(members(*openConnection(QStringLiteral("next start"))), QStringList { "0000000001" });
}

TEST_F(Restore, TheMenuStopsTheHeartbeatAndSairStartsItAgain)
{
    const QString entry = QStringLiteral("MNRESTAURACAODOBACKUP");
    ASSERT_TRUE(main_->Timer1()->isActive());
    // The checks run inside a timer, so without this flag the test would pass unnoticed if the
    // window never opened.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* w = dynamic_cast<TFRMRESTAURACAODOBACKUP*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        seen = true;
        EXPECT_FALSE(main_->Timer1()->isActive());
        EXPECT_FALSE(main_->menuItem(entry)->isEnabled());
        // The open window counts itself in this global, and the count has to be back at 0 once it
        // is left; the purge window looks at the same number.
        EXPECT_EQ(globals().JANELAS_ABERTAS, 1);
        w->findChild<QComboBox*>(QStringLiteral("CBDRIVE"))->setEditText(QStringLiteral("E:"));
        test::click(*w, "BBNRETORNA");
    });
    main_->openEntry(entry);
    EXPECT_TRUE(seen) << messages().texts().join(u',').toStdString();
    EXPECT_TRUE(main_->Timer1()->isActive());
    EXPECT_TRUE(main_->menuItem(entry)->isEnabled());
    EXPECT_EQ(globals().JANELAS_ABERTAS, 0);
    // The next opening shows the folder last left in the list.
    TFRMRESTAURACAODOBACKUP again(*main_);
    EXPECT_EQ(drive(again), QStringLiteral("E:"));
    // The last text of the list outlives the window, so it is set back to the "A:" that other
    // tests expect to find at first.
    again.findChild<QComboBox*>(QStringLiteral("CBDRIVE"))->setEditText(QStringLiteral("A:"));
}

// Esc is the window's Sair: nothing while the work runs (Sair off), the
// window gone when nothing is under way; the drive list keeps what it shows.
TEST_F(Restore, EscLeavesAsSairDoesAndNothingWhileTheWorkRuns)
{
    const QString entry = QStringLiteral("MNRESTAURACAODOBACKUP");
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* w = dynamic_cast<TFRMRESTAURACAODOBACKUP*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        seen = true;
        test::activate(*w);
        auto* list = w->findChild<QComboBox*>(QStringLiteral("CBDRIVE"));
        auto* sair = w->findChild<QToolButton*>(QStringLiteral("BBNRETORNA"));
        list->setFocus();
        sair->setEnabled(false); // as while a restore runs
        test::press(Qt::Key_Escape);
        // Lets pending events run, so a close that had only been queued by Esc would have happened
        // before the visibility is checked.
        test::settle();
        EXPECT_TRUE(w->isVisible());
        sair->setEnabled(true);
        test::press(Qt::Key_Escape);
        // Closing may take a few turns of the event loop, so it is awaited, but no longer than the
        // hang limit.
        const bool gone = QTest::qWaitFor([w] { return !w->isVisible(); }, qv::test::kHangMs);
        EXPECT_TRUE(gone) << "Esc left the window open";
        EXPECT_EQ(list->currentText(), QStringLiteral("A:"));
        // A window still open is closed by force, since openEntry would otherwise not return and
        // the test would hang instead of failing.
        if (!gone)
            w->reject();
    });
    main_->openEntry(entry);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(main_->Timer1()->isActive());
    EXPECT_TRUE(main_->menuItem(entry)->isEnabled());
    EXPECT_EQ(globals().JANELAS_ABERTAS, 0);
}

// ---------------------------------------------------------------- purge

class Purge : public BackupWindows {
protected:
    void SetUp() override
    {
        BackupWindows::SetUp();
        window_ = std::make_unique<TFRMREESVAZIARARQUIVOS>(db());
        window_->show();
    }
    void TearDown() override
    {
        window_.reset();
        BackupWindows::TearDown();
    }
    TFRMREESVAZIARARQUIVOS& w() { return *window_; }
    QLineEdit* year() { return w().findChild<QLineEdit*>(QStringLiteral("EDTANO")); }
    // Goes through key presses, so the filtering and completing of the year apply. confirm sets
    // the text directly and passes the keys by, which lets a value such as "19/5" reach the check
    // made on confirming.
    void typeYear(const QString& text)
    {
        year()->clear();
        test::type(w(), "EDTANO", text);
    }
    // The boxes are numbered from 1, and the list holds the numbers of the ticked ones in rising
    // order.
    QList<int> ticked()
    {
        QList<int> out;
        for (int n = 1; n <= TFRMREESVAZIARARQUIVOS::kBoxes; ++n)
            if (w().box(n)->isChecked())
                out << n;
        return out;
    }
    // Rows dated in each year given, in a table with that date column.
    void rows(const char* table, const char* column, std::initializer_list<int> years)
    {
        // The middle of the year, well away from both ends, so a row belongs to its year beyond
        // doubt.
        for (int y : years)
            row(table, { { column, QDate(y, 6, 30) } });
    }
    // Counts by a half-open range: for 2020, from '2020-01-01' up to but not including
    // '2021-01-01'. This also takes in a time of day on 31 December. The bounds are written into
    // the text because count takes plain SQL without parameters.
    int yearsLeft(const char* table, const char* column, int year)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 >= :A AND %2 < :B")
                         .arg(QString::fromLatin1(table), QString::fromLatin1(column))
                         .replace(QStringLiteral(":A"), QStringLiteral("'%1-01-01'").arg(year))
                         .replace(QStringLiteral(":B"), QStringLiteral("'%1-01-01'").arg(year + 1)));
    }
    void confirm(const QString& text)
    {
        year()->setText(text);
        test::click(w(), "BBNCONFIRMA");
    }

    // Makes 2020 the current year, 2019 the previous one, which gets special treatment, and 2018
    // the year first shown in the box.
    ClockOverride clock_ { QDateTime(QDate(2020, 3, 2), QTime(10, 0, 0)) };
    std::unique_ptr<TFRMREESVAZIARARQUIVOS> window_;
};

TEST_F(Purge, TheYearIsTypedAsADateYearAndOnlyAPastOneIsTaken)
{
    EXPECT_EQ(year()->text(), QStringLiteral("2018"));
    EXPECT_TRUE(w().findChild<QCheckBox*>(QStringLiteral("CBTODOS"))->isChecked());
    EXPECT_EQ(ticked().size(), 50);
    EXPECT_EQ(w().box(50)->text(), QStringLiteral("Agendamento Aula"));
    EXPECT_FALSE(shown(w(), "PNLBACKUP"));

    // The x is dropped, which leaves "19" and so 2019. The next entry, "75", becomes 1975, so two
    // digits can fall in either century.
    typeYear(QStringLiteral("1x9"));
    EXPECT_EQ(year()->text(), QStringLiteral("2019")) << "the letter is swallowed";
    typeYear(QStringLiteral("75"));
    EXPECT_EQ(year()->text(), QStringLiteral("1975"));
    EXPECT_TRUE(messages().shown().isEmpty());

    // Years that cannot be read are told as "Ano"; the current year and later ones as years that
    // cannot be emptied. "20" belongs to the second kind because it is completed to 2020, the
    // current year.
    const struct {
        const char* text;
        const char* detail;
    } refused[] = {
        { "", "Ano" },
        { "19/5", "Ano" },
        { "0000", "Ano" },
        { "2020", "Ano selecionado não pode ser esvaziado" },
        { "2021", "Ano selecionado não pode ser esvaziado" },
        { "20", "Ano selecionado não pode ser esvaziado" },
    };
    for (const auto& r : refused) {
        messages().clear();
        confirm(QString::fromLatin1(r.text));
        ASSERT_EQ(messages().texts(), QStringList { MENSAGENS(12) }) << r.text;
        EXPECT_EQ(messages().shown()[0].detail, QString::fromUtf8(r.detail)) << r.text;
        // A refused year is also wiped from the box, so the user starts from an empty one.
        EXPECT_EQ(year()->text(), QString()) << r.text;
        EXPECT_FALSE(shown(w(), "PNLBACKUP")) << r.text;
    }

    // An earlier year asks nothing and leaves the boxes to the user.
    messages().clear();
    w().box(7)->setChecked(false);
    confirm(QStringLiteral("2017"));
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_TRUE(shown(w(), "PNLBACKUP"));
    EXPECT_FALSE(enabled(w(), "EDTANO"));
    EXPECT_FALSE(enabled(w(), "BBNCONFIRMA"));
    EXPECT_FALSE(enabled(w(), "BBNCANCELA"));
    EXPECT_TRUE(enabled(w(), "BBNBACKUP"));
    EXPECT_TRUE(w().box(8)->isEnabled());
    // One less than the fifty: the box unticked by hand stays that way, since an earlier year
    // changes no ticks.
    EXPECT_EQ(ticked().size(), 49);
}

TEST_F(Purge, AllTablesTicksAndUnticksEveryBox)
{
    auto* all = w().findChild<QCheckBox*>(QStringLiteral("CBTODOS"));
    all->click();
    EXPECT_TRUE(ticked().isEmpty());
    // One box ticked by hand among empty ones, so the next click has to tick them all rather than
    // turn each over.
    w().box(3)->setChecked(true);
    all->click();
    EXPECT_EQ(ticked().size(), 50);
}

TEST_F(Purge, ThePreviousYearAsksAndOnNoNothingMoves)
{
    // The answer has to be waiting before confirm, because the question is asked during the click.
    messages().answer(IDNO);
    confirm(QStringLiteral("2019"));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_TRUE(messages().shown()[0].isQuestion());
    EXPECT_EQ(messages().shown()[0].text, QString());
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Realmente deseja esvaziar os dados do ano 2019 ?"));
    EXPECT_EQ(year()->text(), QString());
    // The ticks are cut down to the previous year's tables only after a yes, so a no leaves all
    // fifty.
    EXPECT_EQ(ticked().size(), 50);
    EXPECT_FALSE(shown(w(), "PNLBACKUP"));
}

TEST_F(Purge, ThePreviousYearLosesOnlyItsAccessLogsAndClosedPeriods)
{
    // One row each side of 2019 as well as in it. The purge goes through the end of that year, so
    // the 2018 row is lost too and only the one of 2020 remains.
    rows("Acesso", "DATA", { 2018, 2019, 2020 });
    rows("AcessoFuncionarios", "DATA", { 2019, 2020 });
    rows("AcessoVisitantes", "DATA", { 2019 });
    rows("RECEB", "DATA", { 2018, 2019 });
    rows("Caixa", "DATAABERTURA", { 2019 });
    // Three periods for one rule: closed in 2019 goes, begun in 2017 but still open stays, and
    // closed in 2020 stays. Two are therefore left.
    row("EntradaSaida", { { "MATRICULA", "0000000001" }, { "INICIAL", QDate(2019, 2, 1) }, { "FINAL", QDate(2019, 5, 1) } });
    row("EntradaSaida", { { "MATRICULA", "0000000002" }, { "INICIAL", QDate(2017, 3, 1) } });
    row("EntradaSaida", { { "MATRICULA", "0000000003" }, { "INICIAL", QDate(2020, 1, 2) }, { "FINAL", QDate(2020, 2, 1) } });
    schemaChanged();
    db().exec(QStringLiteral("CREATE TABLE Temporada (ID INTEGER)"));
    w().box(20)->setChecked(false); // by hand, before: stays as it was

    messages().answer(IDYES);
    confirm(QStringLiteral("2019"));
    // Only these boxes stay ticked for the previous year, and all the boxes checked below are
    // locked so the user cannot widen the choice.
    EXPECT_EQ(ticked(), (QList<int> { 1, 2, 3, 16 }));
    EXPECT_FALSE(w().findChild<QCheckBox*>(QStringLiteral("CBTODOS"))->isEnabled());
    EXPECT_FALSE(w().box(1)->isEnabled());
    EXPECT_FALSE(w().box(30)->isEnabled());
    pickDrive(w(), QStringLiteral("C"));
    // Drops the question already answered, so the list below holds only the backup's message and
    // then the purge's, in that order.
    messages().clear();
    test::click(w(), "BBNBACKUP");

    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(71), MENSAGENS(27) }));
    // A purge's backup carries the year emptied after its time, and that suffix also keeps it out
    // of the ordinary restore and of the clearing after fourteen days.
    EXPECT_TRUE(
        db::backupIsSound(engine(), QDir(shell::backupFolder()).filePath(QStringLiteral("Quorvale20200302100000-2019.bak"))));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Acesso")), 1);
    EXPECT_EQ(yearsLeft("Acesso", "DATA", 2020), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AcessoFuncionarios")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AcessoVisitantes")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RECEB")), 2) << "receipts are not the previous year's to lose";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EntradaSaida")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EntradaSaida WHERE MATRICULA = '0000000001'")), 0);
    EXPECT_TRUE(db().dialect().tableExists(db(), QStringLiteral("Temporada")));

    // Back to the year box; the boxes stay as the previous year left them.
    EXPECT_TRUE(enabled(w(), "EDTANO"));
    EXPECT_TRUE(enabled(w(), "BBNCONFIRMA"));
    EXPECT_TRUE(enabled(w(), "BBNCANCELA"));
    EXPECT_FALSE(shown(w(), "PNLBACKUP"));
    EXPECT_FALSE(w().box(1)->isEnabled());
}

TEST_F(Purge, AnEarlierYearTakesEveryTickedTableThroughThatYear)
{
    const std::pair<const char*, const char*> tables[] = {
        { "Acesso", "DATA" },
        { "Caixa", "DATAABERTURA" },
        { "RECEB", "DATA" },
        { "Formarecebe", "DATA_PAGTO" },
        { "FrequenciaAula", "DATA" },
        { "TeleAusentes", "DATA" },
        { "TransfCC", "DATA" },
        { "AlunosExcluidos", "DATA" },
    };
    // With 2018 as the year, 2016 and 2018 go and 2019 stays, so each ticked table ends with one
    // row.
    for (const auto& [t, c] : tables)
        rows(t, c, { 2016, 2018, 2019 });
    row("EntradaSaida", { { "MATRICULA", "0000000002" }, { "INICIAL", QDate(2017, 3, 1) } });
    row("EntradaSaida", { { "MATRICULA", "0000000003" }, { "INICIAL", QDate(2017, 3, 1) }, { "FINAL", QDate(2017, 9, 1) } });
    // Left out by hand: keeps its rows.
    w().box(11)->setChecked(false);

    confirm(QStringLiteral("2018"));
    pickDrive(w(), QStringLiteral("C"));
    test::click(w(), "BBNBACKUP");
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(71), MENSAGENS(27) }));
    for (const auto& [t, c] : tables) {
        const int left = count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t)));
        // Box 11 belongs to Caixa and was unticked, so its three rows are all still there.
        if (QByteArray(t) == "Caixa") {
            EXPECT_EQ(left, 3) << t;
        } else {
            EXPECT_EQ(left, 1) << t;
            EXPECT_EQ(yearsLeft(t, c, 2019), 1) << t;
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EntradaSaida")), 1) << "the open period of 2017 stays";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EntradaSaida WHERE FINAL IS NULL")), 1);
}

TEST_F(Purge, AFailingDeleteUndoesTheWholePurgeAndTheBackupStays)
{
    // These tables come before the failing one, so their deletes have already run when it fails.
    // Finding their rows again shows that the deletes were undone.
    rows("Acesso", "DATA", { 2017 });
    rows("RECEB", "DATA", { 2017 });
    row("EntradaSaida", { { "MATRICULA", "0000000003" }, { "INICIAL", QDate(2017, 3, 1) }, { "FINAL", QDate(2017, 9, 1) } });
    // The last but one table of another layout than the purge expects: its DELETE fails.
    schemaChanged();
    db().exec(QStringLiteral("DROP TABLE TransfCC"));
    db().exec(QStringLiteral("CREATE TABLE TransfCC (CODIGO INTEGER)"));

    confirm(QStringLiteral("2018"));
    pickDrive(w(), QStringLiteral("C"));
    test::LoggedErrors logged;
    test::click(w(), "BBNBACKUP");
    // The backup is told as done before the purge fails, since it is complete by then and is not
    // part of what is undone.
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(71), MENSAGENS(65) }));
    // Read with value, which gives an empty entry when there is no second message, because the
    // check above does not stop the test.
    EXPECT_EQ(messages().shown().value(1).detail, QStringLiteral("Banco de Dados"));
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].contains(QStringLiteral("TransfCC"), Qt::CaseInsensitive)) << logged.lines()[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Acesso")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RECEB")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EntradaSaida")), 1);
    EXPECT_TRUE(QFile::exists(QDir(shell::backupFolder()).filePath(QStringLiteral("Quorvale20200302100000-2018.bak"))));
    // The window closes through the event loop and not within the click, so the events must run
    // first.
    test::settle();
    EXPECT_FALSE(w().isVisible()) << "the window closes";
}

TEST_F(Purge, ABackupThatFailsPurgesNothing)
{
    rows("Acesso", "DATA", { 2017 });
    confirm(QStringLiteral("2018"));
    pickDrive(w(), QStringLiteral("G"));
    test::click(w(), "BBNBACKUP");
    ASSERT_EQ(messages().texts(), QStringList { MENSAGENS(73) });
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("\rUnidade inválida -> G"));
    // No backup, no delete: the row of 2017 would have been lost if the purge had gone on after
    // the failed drive.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Acesso")), 1);
    EXPECT_FALSE(shown(w(), "PNLBACKUP"));
    EXPECT_TRUE(enabled(w(), "BBNCONFIRMA"));
    EXPECT_TRUE(enabled(w(), "BBNCANCELA"));
    EXPECT_TRUE(enabled(w(), "BBNBACKUP"));
    // The year box stays locked after a failed backup, unlike after a finished purge, where it can
    // be used again.
    EXPECT_FALSE(enabled(w(), "EDTANO"));
}

TEST_F(Purge, AnotherOpenWindowKeepsItShut)
{
    // The fixture's own window goes first, so the message and the closing can only come from the
    // one opened below, which finds the count of open windows at 2.
    window_.reset();
    globals().JANELAS_ABERTAS = 2;
    TFRMREESVAZIARARQUIVOS other(db());
    other.show();
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(28) });
    // The refusal is told while the window is being shown, and it leaves the screen only once the
    // pending events have run.
    test::settle();
    EXPECT_FALSE(other.isVisible());
}

} // namespace

} // namespace backupwindows_dbtest
