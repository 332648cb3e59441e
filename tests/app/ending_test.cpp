#include "program.h"

#include "core/messages.h"
#include "platform/db/connection.h"
#include "platform/db/sqlitefile.h"
#include "platform/db/transaction.h"
#include "platform/progress/progress.h"
#include "support/pgserver.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

// Its own namespace: the folder's test files are compiled together.
namespace ending_test {

namespace {

using namespace qv;
using qv::test::Desk;

// How the person ends the program.
enum class Ending { Quit, Close };
// What stands open when he does.
enum class Open { Report, Preview, Run };

// The processes report of a desk with receipts in months that are over, so
// that its run keeps them, under the lock of the kept months' table.
class ProgramEnd : public qv::test::Program {
protected:
    void SetUp() override
    {
        makeFolders();
        ASSERT_TRUE(QDir().mkpath(sa));
    }
    // The database of the engine made as the program makes it, with receipts
    // of March and June of this year.
    // The program started on the engine with its console, logged in, the
    // processes report in front.
    void openTheProcessesReport(db::Engine engine, std::optional<Desk>& desk, QProcess*& p)
    {
        prepareOn(engine);
        p = launch(QStringLiteral("99\nQUORVA\n"),
            { { QStringLiteral("QUORVALE_TEST_CONSOLE"), QStringLiteral("1") },
                { QStringLiteral("QUORVALE_DB_TIMEOUT_MS"), QStringLiteral("30000") } });
        ASSERT_NE(p, nullptr);
        desk.emplace(*p);
        ASSERT_TRUE(desk->waitForLogin(QStringLiteral("99"), qv::test::kProgramStartMs))
            << desk->seen().join(u'\n').toStdString();
        desk->send(QStringLiteral("menu MNRG_PROCESSOS_PERIODO"));
        ASSERT_TRUE(desk->waitUntil(QStringLiteral("front"), QStringLiteral("TFRMREPROCESSOS"), qv::test::kHangMs));
    }
    void prepareOn(db::Engine engine)
    {
        if (engine == db::Engine::PostgreSQL) {
            if (!server_) {
                server_ = std::make_unique<qv::test::ThrowawayServer>();
                ASSERT_TRUE(server_->usable() && server_->start()) << server_->error().toStdString();
            }
            const QString name = QStringLiteral("ending%1").arg(++databases_);
            ASSERT_TRUE(server_->createDatabase(name)) << server_->error().toStdString();
            ASSERT_TRUE(server_->link(name).write(QDir(sa).filePath(QStringLiteral("Quorvale.udl"))));
        } else {
            QFile::remove(QDir(sa).filePath(QStringLiteral("Quorvale.udl")));
            for (const QString& f : QDir(sa).entryList({ QStringLiteral("Quorvale.db*") }, QDir::Files))
                QFile::remove(QDir(sa).filePath(f));
        }
        prepare();
        const int year = QDate::currentDate().year();
        for (const int month : { 3, 6 })
            change(QStringLiteral("INSERT INTO RECEB (MATRICULA, MES, ANO, DATA, VALOR, MODALIDADE) VALUES "
                                  "('0000000001', '%1', '%2', '%2-%1-10', 100, '01')")
                       .arg(month, 2, 10, QLatin1Char('0'))
                       .arg(year));
    }
    // Another desk holds the kept months' table until the returned hold goes.
    std::function<void()> holdKeptMonths(db::Engine engine)
    {
        if (engine == db::Engine::SQLite) {
            auto file = std::make_shared<db::SqliteFile>(QDir(sa).filePath(QStringLiteral("Quorvale.db")), SQLITE_OPEN_READWRITE);
            sqlite3_exec(file->get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            return [file] { sqlite3_exec(file->get(), "ROLLBACK", nullptr, nullptr, nullptr); };
        }
        QString error;
        std::shared_ptr<db::Connection> c(frame::openMainDatabase(&error).release());
        auto tx = std::make_shared<std::optional<db::Transaction>>();
        tx->emplace(*c, QStringLiteral("ProcessosMes"));
        c->exec(QStringLiteral("LOCK TABLE ProcessosMes IN ACCESS EXCLUSIVE MODE"));
        return [c, tx] { tx->reset(); };
    }
    // Closes the main window as the window manager does, answering what
    // it asks, a preview closed first (it holds the input), until the
    // program has ended.
    static void closeToTheEnd(Desk& desk, QProcess& p)
    {
        desk.send(QStringLiteral("close"));
        QElapsedTimer t;
        t.start();
        while (p.state() == QProcess::Running && t.elapsed() < 60000) {
            const QString box = desk.waitFor(QStringLiteral("box: "), 3000);
            if (box == QStringLiteral("box: ") + MENSAGENS(1)) {
                desk.send(QStringLiteral("enter"));
                desk.send(QStringLiteral("close"));
            } else if (box == QStringLiteral("box: ") + MENSAGENS(2)) {
                desk.send(QStringLiteral("enter"));
            } else if (box.isEmpty() && p.state() == QProcess::Running) {
                desk.send(QStringLiteral("front"));
                if (desk.waitFor(QStringLiteral("front: "), 3000) == QLatin1String("front: PreviewDialog"))
                    desk.send(QStringLiteral("click closeButton"));
                desk.send(QStringLiteral("close"));
            }
        }
        p.waitForFinished(5000);
    }

    std::unique_ptr<qv::test::ThrowawayServer> server_;
    int databases_ = 0;
};

// The program ends in order, with code 0 and its clean-end note, however the
// person ends it and whatever stands open: the processes report, its
// preview, or its run waiting for another desk's lock.
TEST_F(ProgramEnd, TheProgramEndsInOrderFromTheProcessesReport)
{
    const struct {
        db::Engine engine;
        Ending ending;
        Open open;
    } cases[] = {
        { db::Engine::SQLite, Ending::Quit, Open::Report },
        { db::Engine::SQLite, Ending::Quit, Open::Preview },
        { db::Engine::SQLite, Ending::Quit, Open::Run },
        { db::Engine::SQLite, Ending::Close, Open::Report },
        { db::Engine::SQLite, Ending::Close, Open::Preview },
        { db::Engine::SQLite, Ending::Close, Open::Run },
        { db::Engine::PostgreSQL, Ending::Quit, Open::Report },
        { db::Engine::PostgreSQL, Ending::Quit, Open::Preview },
        { db::Engine::PostgreSQL, Ending::Quit, Open::Run },
        { db::Engine::PostgreSQL, Ending::Close, Open::Run },
    };
    for (const auto& c : cases) {
        const char* names[] = { "the report", "its preview", "its run" };
        SCOPED_TRACE(std::string(c.engine == db::Engine::SQLite ? "SQLite" : "PostgreSQL") + ", "
            + (c.ending == Ending::Quit ? "quit" : "the main window's close") + " with " + names[int(c.open)] + " open");
        if (c.engine == db::Engine::PostgreSQL && !qv::test::ThrowawayServer().usable()) {
            if (!qEnvironmentVariableIsEmpty("QV_REQUIRE_PG"))
                FAIL() << "no PostgreSQL server";
            continue;
        }
        QProcess* p = nullptr;
        std::optional<Desk> started;
        ASSERT_NO_FATAL_FAILURE(openTheProcessesReport(c.engine, started, p));
        Desk& desk = *started;
        std::function<void()> letGo;
        if (c.open == Open::Run)
            letGo = holdKeptMonths(c.engine);
        if (c.open != Open::Report)
            desk.send(QStringLiteral("click BBNVIDEO"));
        if (c.open == Open::Preview) {
            ASSERT_TRUE(desk.waitUntil(QStringLiteral("front"), QStringLiteral("PreviewDialog"), qv::test::kHangMs));
        }
        if (c.open == Open::Run) {
            // Within the run's first moment, and with its box up.
            if (c.ending == Ending::Close)
                desk.send(QStringLiteral("close"));
            ASSERT_TRUE(desk.waitUntil(QStringLiteral("front"), QStringLiteral("progressBox"), qv::test::kHangMs))
                << desk.seen().join(u'\n').toStdString();
        }
        if (c.ending == Ending::Quit)
            desk.send(QStringLiteral("quit"));
        if (c.open == Open::Run) {
            desk.idle(1000);
            EXPECT_TRUE(desk.running()) << "the program ended under its run";
            letGo();
        }
        if (c.ending == Ending::Close)
            closeToTheEnd(desk, *p);
        ASSERT_TRUE(p->state() == QProcess::NotRunning || p->waitForFinished(60000)) << desk.seen().join(u'\n').toStdString();
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << desk.seen().join(u'\n').toStdString();
        EXPECT_EQ(p->exitCode(), 0);
        if (c.engine == db::Engine::SQLite) {
            EXPECT_TRUE(QFileInfo::exists(QDir(sa).filePath(QStringLiteral("Quorvale.db-clean"))))
                << "the next start would read the whole file";
        }
        stopAll();
    }
}

// The window manager's close of the main window, sent through the platform
// in the first moment of the processes report's run and again while its box
// is up: each refused at once, with a beep and the box saying why; the run
// goes on to its preview, and nothing is asked when the preview closes. A
// close once the run is over is asked as ever.
TEST_F(ProgramEnd, TheWindowManagersCloseDuringARunIsRefusedWithAWord)
{
    for (const db::Engine engine : { db::Engine::SQLite, db::Engine::PostgreSQL }) {
        SCOPED_TRACE(engine == db::Engine::SQLite ? "SQLite" : "PostgreSQL");
        if (engine == db::Engine::PostgreSQL && !qv::test::ThrowawayServer().usable()) {
            if (!qEnvironmentVariableIsEmpty("QV_REQUIRE_PG"))
                FAIL() << "no PostgreSQL server";
            continue;
        }
        QProcess* p = nullptr;
        std::optional<Desk> started;
        ASSERT_NO_FATAL_FAILURE(openTheProcessesReport(engine, started, p));
        Desk& desk = *started;
        // The run waits for another desk's lock until it is let go.
        std::function<void()> letGo = holdKeptMonths(engine);
        // In the run's first moment, before its box shows.
        desk.send(QStringLiteral("click BBNVIDEO\nclose"));
        EXPECT_EQ(desk.waitFor(QStringLiteral("beep"), qv::test::kHangMs), QStringLiteral("beep"))
            << desk.seen().join(u'\n').toStdString();
        ASSERT_TRUE(desk.waitUntil(QStringLiteral("front"), QStringLiteral("progressBox"), qv::test::kHangMs))
            << desk.seen().join(u'\n').toStdString();
        desk.send(QStringLiteral("text progressRefused"));
        EXPECT_EQ(
            desk.waitFor(QStringLiteral("text: "), qv::test::kHangMs), QStringLiteral("text: ") + progress::closeRefusedText());
        // With the box up, the main window under it.
        desk.send(QStringLiteral("close"));
        EXPECT_EQ(desk.waitFor(QStringLiteral("beep"), qv::test::kHangMs), QStringLiteral("beep"))
            << "the close under the box was lost";
        desk.send(QStringLiteral("front"));
        EXPECT_EQ(desk.waitFor(QStringLiteral("front: "), qv::test::kHangMs), QStringLiteral("front: progressBox"));
        letGo();
        ASSERT_TRUE(desk.waitUntil(QStringLiteral("front"), QStringLiteral("PreviewDialog"), 60000))
            << desk.seen().join(u'\n').toStdString();
        desk.send(QStringLiteral("click closeButton"));
        ASSERT_TRUE(desk.waitUntil(QStringLiteral("front"), QStringLiteral("TFRMREPROCESSOS"), qv::test::kHangMs));
        // Whatever the closes had left posted has come by now: nothing asked.
        desk.send(QStringLiteral("windows"));
        desk.waitFor(QStringLiteral("windows: "), qv::test::kHangMs);
        EXPECT_FALSE(desk.seen().join(u'\n').contains(QStringLiteral("box: "))) << desk.seen().join(u'\n').toStdString();
        EXPECT_TRUE(desk.running());
        // Now the close is the person's as ever: a window is open.
        desk.send(QStringLiteral("close"));
        EXPECT_EQ(desk.waitFor(QStringLiteral("box: "), qv::test::kHangMs), QStringLiteral("box: ") + MENSAGENS(1));
        desk.send(QStringLiteral("enter"));
        desk.send(QStringLiteral("quit"));
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0);
        stopAll();
    }
}

} // namespace

} // namespace ending_test
