#include "program.h"
#include "support/hang.h"

#include "platform/db/sqlitefile.h"
#include "platform/files/databasefiles.h"
#include "support/filelocks.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <optional>
#include <unistd.h>

// Its own namespace: the folder's test files are compiled together.
namespace desklocks_test {

namespace {

using qv::test::Desk;

// A desk on its embedded database, started in its SA folder (a workstation
// whose program runs from there: each file dialog of the program lists
// that folder, the database, its log and its shared memory among the files).
class DeskLocks : public qv::test::Program {
protected:
    void SetUp() override
    {
        Program::SetUp();
        // The member register opens only over a catalogue with an activity and a fee.
        change(QStringLiteral("INSERT INTO Atividades (CODIGO, DESCRICAO) VALUES ('01', 'MUSCULACAO')"));
        change(QStringLiteral("INSERT INTO Mensalidades (CODIGO, DESCRICAO) VALUES ('01', 'MENSAL')"));
        workingFolder = sa;
        db = QDir(sa).filePath(QStringLiteral("Quorvale.db"));
    }
    // The locks the desk holds on the database and its shared memory.
    int locks(const QString& suffix = QString()) const { return qv::test::locksHeldOn(db + suffix, pid); }
    // Another workstation reads the database and goes: while the desk holds
    // its locks, the last to leave is not this one, and the log stays.
    bool anotherDeskLeavesTheLog()
    {
        {
            qv::db::SqliteFile other(db, SQLITE_OPEN_READWRITE);
            sqlite3_exec(other.get(), "SELECT COUNT(*) FROM Grupo", nullptr, nullptr, nullptr);
        }
        return QFileInfo::exists(db + QStringLiteral("-wal"));
    }
    // What another workstation reads of the groups the desk posted.
    QString groupsSeen()
    {
        qv::db::SqliteFile other(db, SQLITE_OPEN_READONLY);
        sqlite3_stmt* st = nullptr;
        QString seen;
        if (sqlite3_prepare_v2(other.get(), "SELECT GRUPO FROM Grupo ORDER BY GRUPO", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                seen += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + u' ';
        sqlite3_finalize(st);
        return seen.trimmed();
    }

    QString db;
    // The desk started with its console and logged in, holding its locks.
    void startDesk(std::optional<Desk>& desk, QProcess*& p)
    {
        p = launch(QStringLiteral("99\nQUORVA\n"), { { QStringLiteral("QUORVALE_TEST_CONSOLE"), QStringLiteral("1") } });
        ASSERT_NE(p, nullptr);
        pid = p->processId();
        desk.emplace(*p);
        ASSERT_TRUE(desk->waitForLogin(QStringLiteral("99"), qv::test::kProgramStartMs))
            << desk->seen().join(u'\n').toStdString();
        ASSERT_GT(locks(), 0) << "the desk holds no lock on its database";
    }
    qint64 pid = 0;
    // A group posted is seen by another workstation before the desk ends;
    // then the desk ends cleanly.
    void postAGroupThenQuit(Desk& desk, QProcess* p)
    {
        for (const char* step :
            { "menu MNSUBREGRUPOS", "click SBINCLUIR", "type 77", "enter", "type TESTE", "enter", "click BBNCONFIRMA" })
            desk.send(QString::fromLatin1(step));
        QElapsedTimer waited;
        waited.start();
        while (groupsSeen() != QLatin1String("77") && waited.elapsed() < qv::test::kHangMs)
            QThread::msleep(100);
        EXPECT_EQ(groupsSeen(), QStringLiteral("77")) << desk.seen().join(u'\n').toStdString();
        EXPECT_TRUE(desk.running());
        desk.send(QStringLiteral("quit"));
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0);
    }
};

// Each file dialog of the program, open on the SA folder and once closed:
// the desk keeps its locks on the database, so that another workstation
// leaving it does not take the log for its own, and what the desk posts
// next is seen by the others at once.
TEST_F(DeskLocks, EveryFileDialogLeavesTheDesksLocksOnItsDatabase)
{
    QProcess* p = nullptr;
    std::optional<Desk> started;
    ASSERT_NO_FATAL_FAILURE(startDesk(started, p));
    Desk& desk = *started;
    ASSERT_GT(locks(QStringLiteral("-shm")), 0);

    const struct {
        const char* what;
        QStringList open; // the desk's steps to the dialog
        const char* front; // the dialog, in front
        bool toTheFolder; // it starts elsewhere: the SA folder typed into it
        QStringList after; // the steps out of what opened it
    } dialogs[] = {
        { "the report's PDF export", { "menu MNRG_PROCESSOS_PERIODO", "click BBNVIDEO", "click pdfButton" }, "QFileDialog", false,
            { "click closeButton", "click BBNRETORNA" } },
        { "the restore's backup folder", { "menu MNRESTAURACAODOBACKUP", "click BBNCONFIRMA" }, "OpenDialog1", true,
            { "click BBNRETORNA" } },
        { "the member's photo", { "menu MNALUNOS", "click SBINCLUIR", "click BBNFOTO" }, "QFileDialog", false,
            { "click SBCANCELA", "click SBSAIR" } },
        { "the visitor's photo", { "menu MNVisitante", "click SBINCLUIR", "click BBNFOTO" }, "QFileDialog", false,
            { "click SBCANCELA", "click SBSAIR" } },
        { "the logo of the settings", { "menu MNREPARAMETRIZACAODOSISTEMA", "click RGLOGOS", "click BBNLOGOTIPO" }, "QFileDialog",
            false, { "key Escape", "key Escape" } },
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.what);
        for (const QString& step : d.open)
            desk.send(step);
        ASSERT_TRUE(desk.waitUntil(QStringLiteral("front"), QString::fromLatin1(d.front), qv::test::kHangMs))
            << desk.seen().join(u'\n').toStdString();
        if (d.toTheFolder) {
            desk.send(QStringLiteral("type ") + sa);
            desk.send(QStringLiteral("enter"));
        }
        desk.send(QStringLiteral("listed"));
        const QString listed = desk.waitFor(QStringLiteral("listed: "), qv::test::kHangMs);
        EXPECT_TRUE(listed.endsWith(QStringLiteral(" in ") + QDir(sa).absolutePath())) << listed.toStdString();
        const QStringList counts = listed.section(u' ', 1, 3).split(QStringLiteral(" of "));
        EXPECT_TRUE(counts.size() == 2 && counts.at(0) == counts.at(1) && counts.at(1).toInt() >= 4) << listed.toStdString();
        EXPECT_GT(locks(), 0) << "with the dialog open";
        EXPECT_GT(locks(QStringLiteral("-shm")), 0) << "with the dialog open";
        EXPECT_TRUE(anotherDeskLeavesTheLog()) << "another desk took the log for its own";
        desk.send(QStringLiteral("key Escape"));
        for (const QString& step : d.after)
            desk.send(step);
        desk.send(QStringLiteral("front"));
        EXPECT_NE(
            desk.waitFor(QStringLiteral("front: "), qv::test::kHangMs), QStringLiteral("front: ") + QString::fromLatin1(d.front));
        EXPECT_GT(locks(), 0) << "once the dialog closed";
        EXPECT_GT(locks(QStringLiteral("-shm")), 0) << "once the dialog closed";
        EXPECT_TRUE(anotherDeskLeavesTheLog()) << "another desk took the log for its own";
    }

    ASSERT_NO_FATAL_FAILURE(postAGroupThenQuit(desk, p));
}

// Each picker and save dialog of the desk given the database's own file by
// its name, its log's or its shared memory's, or by a link: refused with a
// word naming the file before anything of it is opened, the desk's locks
// held, and what the desk posts next seen by another workstation at once.
// The PDF export named Quorvale.db, "replace it?" answered Sim, leaves the
// database whole.
TEST_F(DeskLocks, NoPickerTakesTheDatabasesOwnFiles)
{
    // A picture that is the database under another name.
    ASSERT_EQ(::symlink(QFile::encodeName(db).constData(),
                  QFile::encodeName(QDir(sa).filePath(QStringLiteral("Logotipo.jpg"))).constData()),
        0);
    QProcess* p = nullptr;
    std::optional<Desk> started;
    ASSERT_NO_FATAL_FAILURE(startDesk(started, p));
    Desk& desk = *started;
    const QByteArray header = [&] {
        QFile f(db);
        return f.open(QIODevice::ReadOnly) ? f.read(100) : QByteArray();
    }();

    const struct {
        const char* what;
        QStringList open; // the desk's steps to the window, the last one opening the dialog
        const char* front; // the dialog, in front
        bool fullPath; // it starts elsewhere: the whole path typed into it
        bool save; // Qt asks whether to replace the file
        QStringList after; // the steps out of what opened it ("wait NAME": until NAME is in front)
    } dialogs[] = {
        { "the report's PDF export", { "menu MNRG_PROCESSOS_PERIODO", "click BBNVIDEO", "click pdfButton" }, "QFileDialog", false,
            true,
            { "wait PreviewDialog", "click closeButton", "wait TFRMREPROCESSOS", "click BBNRETORNA", "wait FRMSAPRINCIPAL" } },
        { "the restore's backup", { "menu MNRESTAURACAODOBACKUP", "click BBNCONFIRMA" }, "OpenDialog1", true, false,
            { "wait TFRMRESTAURACAODOBACKUP", "click BBNRETORNA", "wait FRMSAPRINCIPAL" } },
        { "the member's photo", { "menu MNALUNOS", "click SBINCLUIR", "click BBNFOTO" }, "QFileDialog", false, false,
            { "wait TFRMALUNOS", "click BBNCANCELA", "click SBSAIR", "wait FRMSAPRINCIPAL" } },
        { "the visitor's photo", { "menu MNVisitante", "click SBINCLUIR", "click BBNFOTO" }, "QFileDialog", false, false,
            { "wait TFRMALUNOSVIS", "click BBNCANCELA", "click SBSAIR", "wait FRMSAPRINCIPAL" } },
        { "the logo of the settings", { "menu MNREPARAMETRIZACAODOSISTEMA", "click RGLOGOS", "click BBNLOGOTIPO" }, "QFileDialog",
            false, false,
            { "wait TFRMCONFIGURALOGO", "key Escape", "wait TFRMREPARAMETRIZACAODOSISTEMA", "click BBNSAIR",
                "wait FRMSAPRINCIPAL" } },
    };
    const QStringList names { QStringLiteral("Quorvale.db"), QStringLiteral("Quorvale.db-wal"), QStringLiteral("Quorvale.db-shm"),
        QStringLiteral("Logotipo.jpg") };
    const QSet<QString> ours(names.cbegin(), names.cend());
    for (const auto& d : dialogs) {
        for (const QString& step : d.open.mid(0, d.open.size() - 1))
            desk.send(step);
        for (const QString& name : names) {
            SCOPED_TRACE(std::string(d.what) + ", " + name.toStdString());
            desk.send(d.open.last());
            ASSERT_TRUE(desk.waitUntil(QStringLiteral("front"), QString::fromLatin1(d.front), qv::test::kHangMs))
                << desk.seen().join(u'\n').toStdString();
            qv::test::FileOpens opens(sa);
            desk.send(QStringLiteral("type ") + (d.fullPath ? QDir(sa).filePath(name) : name));
            desk.send(QStringLiteral("enter"));
            if (d.save) {
                ASSERT_TRUE(desk.waitUntil(QStringLiteral("front"), QStringLiteral("QMessageBox"), qv::test::kHangMs))
                    << "Qt did not ask to replace the file";
                desk.send(QStringLiteral("click Sim"));
            }
            const QString told = desk.waitFor(QStringLiteral("box: "), qv::test::kHangMs);
            EXPECT_TRUE(told.startsWith(QStringLiteral("box: ") + qv::files::databaseFileText()) && told.endsWith(u'/' + name))
                << told.toStdString();
            EXPECT_EQ(opens.files() & ours, QSet<QString>()) << "a file of the database was opened";
            desk.send(QStringLiteral("enter"));
            EXPECT_GT(locks(), 0);
            EXPECT_GT(locks(QStringLiteral("-shm")), 0);
        }
        for (const QString& step : d.after) {
            if (step.startsWith(QLatin1String("wait ")))
                EXPECT_TRUE(desk.waitUntil(QStringLiteral("front"), step.mid(5), qv::test::kHangMs))
                    << desk.seen().join(u'\n').toStdString();
            else
                desk.send(step);
        }
        EXPECT_TRUE(anotherDeskLeavesTheLog()) << d.what << ": another desk took the log for its own";
    }
    {
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.read(100), header) << "the database's file was written";
    }

    EXPECT_TRUE(desk.waitUntil(QStringLiteral("front"), QStringLiteral("FRMSAPRINCIPAL"), qv::test::kHangMs))
        << desk.seen().join(u'\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(postAGroupThenQuit(desk, p));
    // The database whole, as the desk left it.
    qv::db::SqliteFile after(db, SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    QString check;
    if (sqlite3_prepare_v2(after.get(), "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        check = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    EXPECT_EQ(check, QStringLiteral("ok"));
    EXPECT_EQ(groupsSeen(), QStringLiteral("77"));
}

} // namespace

} // namespace desklocks_test
