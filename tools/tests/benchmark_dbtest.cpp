#include "asadesk.h"
#include "desk.h"
#include "pgproxy.h"
#include "rawsql.h"
#include "support/dbfixture.h"
#include "support/functionwindows.h"
#include "support/messages.h"
#include "support/widgets.h"
#include "timing.h"
#include "workingcopy.h"

#include "core/globals.h"
#include "frame/maindatabase.h"
#include "frame/mainwindow.h"
#include "frame/menus.h"
#include "platform/ui/functionwindows.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <unistd.h>

// Its own namespace: the folder's test files are compiled together.
namespace benchmark_dbtest {

using namespace qv;
using namespace qv::tools;

// Our code may add half the raw time, and never less than a millisecond.
TEST(BenchmarkVerdict, OursIsAllowedHalfTheRawTimeAndAtLeastAMillisecondOnTop)
{
    const struct {
        double ours, raw;
        bool within;
    } cases[] = {
        { 1.2, 0.2, true }, // 6 times the raw time, within the millisecond
        { 1.21, 0.2, false },
        { 15.0, 10.0, true },
        { 15.1, 10.0, false },
        { 0.9, 0.0, true },
        { 1.1, 0.0, false },
    };
    for (const auto& k : cases)
        EXPECT_EQ(withinRaw(k.ours, k.raw), k.within) << k.ours << " ms beside " << k.raw << " ms raw";
}

// Ours and raw alternate run by run, so that a change of load weighs on both.
TEST(BenchmarkVerdict, OursAndRawAreTimedInTurns)
{
    QStringList order;
    const Timings t = timeInterleaved([&order](int i) { order << QStringLiteral("o%1").arg(i); },
        [&order](int i) { order << QStringLiteral("r%1").arg(i); }, 4);
    EXPECT_EQ(order.join(u' '), QStringLiteral("o0 r0 o1 r1 o0 r0 r1 o1 o2 r2 r3 o3"));
    EXPECT_EQ(t.ours.size(), 4u);
    EXPECT_EQ(t.raw.size(), 4u);
    order.clear();
    (void)timeInterleaved([&order](int i) { order << QStringLiteral("o%1").arg(i); }, nullptr, 1, false);
    EXPECT_EQ(order.join(u' '), QStringLiteral("o0"));
    // With the raw statements sent together too, each of the three goes first in turn.
    order.clear();
    const Timings three = timeInterleaved([&order](int i) { order << QStringLiteral("o%1").arg(i); },
        [&order](int i) { order << QStringLiteral("r%1").arg(i); }, 3, true,
        [&order](int i) { order << QStringLiteral("b%1").arg(i); });
    EXPECT_EQ(order.join(u' '), QStringLiteral("o0 r0 b0 o1 r1 b1 o0 r0 b0 r1 b1 o1 b2 o2 r2"));
    EXPECT_EQ(three.batched.size(), 3u);
}

// A run's tail is told by its 90th percentile and its slowest run, each a run that happened.
TEST(BenchmarkVerdict, TheSpreadIsTheMedianTheNinetiethPercentileAndTheSlowest)
{
    const auto runs = [](int n) {
        std::vector<double> v;
        for (int i = n; i >= 1; --i) // given slowest first: the order given does not matter
            v.push_back(i);
        return v;
    };
    const struct {
        std::vector<double> times;
        double median, p90, max;
    } cases[] = {
        { runs(10), 5.5, 9, 10 },
        { runs(30), 15.5, 27, 30 },
        { runs(31), 16, 28, 31 },
        { { 7.0 }, 7, 7, 7 },
        { { 1.0, 50.0, 2.0 }, 2, 50, 50 },
    };
    for (const auto& k : cases) {
        const Spread s = spread(k.times);
        EXPECT_EQ(s.median, k.median) << k.times.size() << " runs";
        EXPECT_EQ(s.p90, k.p90) << k.times.size() << " runs";
        EXPECT_EQ(s.max, k.max) << k.times.size() << " runs";
    }
    EXPECT_EQ(spread({}).p90, 0);
}

class BenchmarkDatabase : public test::DbTest {
protected:
    // A small database of its own with one table of three rows, not held open.
    db::DataLink source(const QTemporaryDir& dir)
    {
        db::DataLink l = link();
        if (engine() == db::Engine::SQLite) {
            l.file = dir.filePath(QStringLiteral("source.db"));
            l.embeddedDefault = false;
        } else {
            l.database = QStringLiteral("qv_bench_source_%1").arg(QCoreApplication::applicationPid());
            test::postgresAdmin()->exec(QStringLiteral("CREATE DATABASE %1").arg(l.database));
            dropped_ = l.database;
        }
        auto c = db::Connection::open(l, QStringLiteral("source"), db::CreateIfMissing::Yes);
        c->exec(QStringLiteral("CREATE TABLE T (N INTEGER)"));
        c->exec(QStringLiteral("INSERT INTO T (N) VALUES (1), (2), (3)"));
        return l;
    }
    static int rows(const db::DataLink& l)
    {
        auto c = db::Connection::open(l, QStringLiteral("counted"), db::CreateIfMissing::No);
        return c->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt();
    }
    void TearDown() override
    {
        if (!dropped_.isEmpty())
            test::postgresAdmin()->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(dropped_));
        test::DbTest::TearDown();
    }
    QString dropped_;
};

// What the benchmark writes goes to its copy: the database it was given is
// found as it was, and the copy is gone when the benchmark ends.
TEST_F(BenchmarkDatabase, TheBenchmarkWritesToACopyThatGoesWithIt)
{
    QTemporaryDir dir;
    const db::DataLink original = source(dir);
    db::DataLink copied;
    {
        const WorkingCopy copy(original);
        ASSERT_TRUE(copy.made()) << qPrintable(copy.error());
        copied = copy.link();
        {
            auto c = db::Connection::open(copied, QStringLiteral("copy"), db::CreateIfMissing::No);
            EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);
            c->exec(QStringLiteral("DELETE FROM T"));
        }
        EXPECT_EQ(rows(copied), 0);
        EXPECT_EQ(rows(original), 3);
    }
    if (engine() == db::Engine::SQLite)
        EXPECT_FALSE(QFile::exists(copied.file));
    else
        EXPECT_EQ(test::postgresAdmin()
                      ->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = '%1'").arg(copied.database))
                      .toInt(),
            0);
}

// What the copy's start wrote is in its file before anything is timed: no
// posting pays for the log's first checkpoint.
TEST_F(BenchmarkDatabase, TheCopyIsFlushedBeforeItIsTimed)
{
    QTemporaryDir dir;
    const WorkingCopy copy(source(dir));
    ASSERT_TRUE(copy.made()) << qPrintable(copy.error());
    auto c = db::Connection::open(copy.link(), QStringLiteral("copy"), db::CreateIfMissing::No);
    c->exec(QStringLiteral("CREATE INDEX IX_T_N ON T (N)"));
    c->exec(QStringLiteral("INSERT INTO T (N) SELECT N + 3 FROM T"));
    const QString log = copy.link().file + QStringLiteral("-wal");
    if (engine() == db::Engine::SQLite) {
        ASSERT_GT(QFileInfo(log).size(), 0);
    }
    flushCopy(*c);
    if (engine() == db::Engine::SQLite) {
        EXPECT_EQ(QFileInfo(log).size(), 0);
    }
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 6);
}

// Each exchange with the server is counted once, and held the delay asked.
TEST_F(BenchmarkDatabase, TheProxyCountsAndDelaysEachRoundTrip)
{
    if (engine() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "round trips are a server's";
    for (const double delayMs : { 0.0, 5.0 }) {
        PgProxy proxy(link(), PgProxy::Mode::Forward, delayMs);
        ASSERT_TRUE(proxy.listening());
        auto c = db::Connection::open(proxy.link(), QStringLiteral("proxied"), db::CreateIfMissing::No);
        const long long before = proxy.roundTrips();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 10; ++i)
            c->exec(QStringLiteral("SELECT 1"));
        const double ms = t.nsecsElapsed() / 1e6;
        EXPECT_EQ(proxy.roundTrips() - before, 10) << "at " << delayMs << " ms";
        EXPECT_GE(ms, 10 * delayMs);
        // Desks that come while one is connected are each put through.
        std::vector<std::unique_ptr<db::Connection>> more;
        for (int i = 0; i < 3; ++i) {
            more.push_back(db::Connection::open(proxy.link(), QStringLiteral("proxied%1").arg(i), db::CreateIfMissing::No));
            EXPECT_EQ(more.back()->scalar(QStringLiteral("SELECT %1").arg(i)).toInt(), i);
        }
    }
}

// The raw replay sends what our code sent in each exchange with the server,
// taken from libpq's own trace of the connection: statements sent together
// are one exchange, and a text is kept whole, its line breaks and quotes too.
TEST_F(BenchmarkDatabase, TheReplaySendsTheStatementsInTheExchangesOurCodeHad)
{
    if (engine() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite has no exchanges to keep together";
    db().exec(QStringLiteral("CREATE TABLE Sent (N INTEGER, T VARCHAR(20))"));
    db().exec(QStringLiteral("INSERT INTO Sent (N, T) VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
    const auto ourCode = [this](int) {
        db::Query all(db(), QStringLiteral("SELECT N FROM Sent ORDER BY N"));
        db::Query one(db(), QStringLiteral("SELECT T FROM Sent\nWHERE N = :N AND T <> 'it''s'"));
        one.bind(QStringLiteral(":N"), 2);
        db::execTogether({ &all, &one });
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM Sent"));
    };
    QList<QByteArray> sent;
    {
        ExchangeLog log(db());
        ASSERT_TRUE(log.active());
        ourCode(0);
        sent = log.exchanges();
    }
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0), QByteArray("SELECT N FROM Sent ORDER BY N;\nSELECT T FROM Sent\nWHERE N = '2' AND T <> 'it''s'"));
    EXPECT_EQ(sent.at(1), QByteArray("SELECT COUNT(*) FROM Sent"));
    // Sent again as they went, every answer's rows read.
    RawSql raw(db());
    EXPECT_EQ(raw.together(sent.at(0)), 4);
    Replay replay(raw, ourCode);
    replay.record(0);
    EXPECT_TRUE(replay.sendsTogether());
    PgProxy proxy(link());
    auto counted = db::Connection::open(proxy.link(), QStringLiteral("counted"), db::CreateIfMissing::No);
    RawSql rawCounted(*counted);
    Replay countedReplay(rawCounted, [&counted](int) {
        db::Query all(*counted, QStringLiteral("SELECT N FROM Sent ORDER BY N"));
        db::Query one(*counted, QStringLiteral("SELECT T FROM Sent WHERE N = 2"));
        db::execTogether({ &all, &one });
        counted->scalar(QStringLiteral("SELECT COUNT(*) FROM Sent"));
    });
    countedReplay.record(0);
    long long before = proxy.roundTrips();
    countedReplay.runTogether(0);
    EXPECT_EQ(proxy.roundTrips() - before, 2);
    before = proxy.roundTrips();
    countedReplay.run(0);
    EXPECT_EQ(proxy.roundTrips() - before, 3);
}

// Whatever ends a run (an action that throws, one more traced run that
// throws, a failed assertion, Ctrl-C, a stop asked of the benchmark), the
// copy it worked on is gone when it has ended, and so is the database
// it was given as it was.
class BenchmarkRun : public BenchmarkDatabase {
protected:
    // A small academy of the generator's in a database of its own.
    db::DataLink academy(const QTemporaryDir& dir)
    {
        db::DataLink l = link();
        QStringList where;
        if (engine() == db::Engine::SQLite) {
            l.file = dir.filePath(QStringLiteral("academy.db"));
            l.embeddedDefault = false;
            where << QStringLiteral("--sqlite") << l.file;
        } else {
            l.database = QStringLiteral("qv_bench_academy_%1").arg(QCoreApplication::applicationPid());
            test::postgresAdmin()->exec(QStringLiteral("CREATE DATABASE %1").arg(l.database));
            dropped_ = l.database;
            QString error;
            const QString file = dir.filePath(QStringLiteral("academy.udl"));
            EXPECT_TRUE(l.write(file, &error)) << qPrintable(error);
            where << QStringLiteral("--link") << file;
        }
        QProcess generate;
        generate.setProcessChannelMode(QProcess::MergedChannels);
        generate.start(QStringLiteral(QV_GENERATE_EXE),
            where
                + QStringList { QStringLiteral("--members"), QStringLiteral("40"), QStringLiteral("--active"),
                    QStringLiteral("15"), QStringLiteral("--years"), QStringLiteral("1"), QStringLiteral("--workstations"),
                    QStringLiteral("1"), QStringLiteral("--end"), QStringLiteral("2026-06-10") });
        EXPECT_TRUE(generate.waitForFinished(180000));
        EXPECT_EQ(generate.exitCode(), 0) << generate.readAll().constData();
        where_ = where;
        return l;
    }
    // What is left of the benchmark's copies: files in its temporary folder, databases on the server.
    QStringList copiesLeft(const QTemporaryDir& temp, const db::DataLink& academy)
    {
        QStringList left = QDir(temp.path()).entryList(QDir::Files);
        if (engine() == db::Engine::PostgreSQL)
            left += test::queryRows(*test::postgresAdmin(),
                QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE '%1\\_bench%%'").arg(academy.database));
        return left;
    }
    QStringList where_;
};

TEST_F(BenchmarkRun, TheWorkingCopyGoesWhateverEndsTheRun)
{
    QTemporaryDir dir;
    const db::DataLink source = academy(dir);
    ASSERT_FALSE(where_.isEmpty());
    // A traced run that ends well lists its statement and, on PostgreSQL, the one exchange it took.
    const char* traced = engine() == db::Engine::PostgreSQL ? "  SELECT 1\n    1 exchange with the server\n" : "  SELECT 1\n";
    const struct Case {
        const char* fault;
        QStringList more;
        int exitCode; // -1: any failure
        const char* said;
        bool stopped = false; // stopped from outside once the actions begin
    } cases[] = {
        { "throw@2", {}, 0, "injected fault .*FAILED: a fault injected at run 2" },
        { "throw@4", { QStringLiteral("--trace") }, 0, "the run failed: a fault injected at run 4" },
        { "throw@99", { QStringLiteral("--trace") }, 0, traced },
        { "abort@1", {}, -1, "" },
        { "interrupt@1", {}, 128 + SIGINT, "" },
        { "hang@1", {}, 128 + SIGTERM, "", true },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fault);
        QTemporaryDir temp;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_BENCHMARK_FAULT"), QString::fromLatin1(k.fault));
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // A group of its own, as a terminal gives a command: Ctrl-C reaches the benchmark's processes alone.
        p.setChildProcessModifier([] { ::setpgid(0, 0); });
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(QV_BENCHMARK_EXE),
            where_
                + QStringList { QStringLiteral("--only"), QStringLiteral("injected fault"), QStringLiteral("--iterations"),
                    QStringLiteral("1"), QStringLiteral("--posting-iterations"), QStringLiteral("1"),
                    QStringLiteral("--no-windows"), QStringLiteral("--no-proxy"), QStringLiteral("--no-startup"),
                    QStringLiteral("--no-memory") }
                + k.more);
        ASSERT_TRUE(p.waitForStarted(60000));
        QByteArray said;
        if (k.stopped) {
            // Its actions' table begins once the copy is made and the desk is up.
            QElapsedTimer waited;
            waited.start();
            while (!said.contains("verdict") && waited.elapsed() < 120000 && p.state() == QProcess::Running) {
                p.waitForReadyRead(1000);
                said += p.readAll();
            }
            ASSERT_TRUE(said.contains("verdict")) << said.constData();
            ::kill(pid_t(p.processId()), SIGTERM);
        }
        ASSERT_TRUE(p.waitForFinished(180000));
        said += p.readAll();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << said.constData();
        if (k.exitCode >= 0)
            EXPECT_EQ(p.exitCode(), k.exitCode) << said.constData();
        else
            EXPECT_NE(p.exitCode(), 0) << said.constData();
        EXPECT_TRUE(QString::fromUtf8(said).contains(QRegularExpression(QString::fromLatin1(k.said)))) << said.constData();
        EXPECT_EQ(copiesLeft(temp, source), QStringList()) << said.constData();
    }
}

// Picked as the program's test console picks it.
void pick(frame::TFRMSAPRINCIPAL& main, const QString& name)
{
    if (QAction* a = main.menuItem(name))
        a->trigger();
    else if (QToolButton* b = main.button(name))
        b->click();
}

// The program as the benchmark times it as a desk, on a small academy of the
// generator's: every window its own windows' pass opens, and so may pick for
// that, opens where the desk is sent to open it, from a start of its own,
// each item picked where a person can pick it. A window is passed over only
// where no entry of its own can be picked, on either bar.
TEST_F(BenchmarkRun, EveryWindowTimedAsADeskOpensWhereItIsPicked)
{
    QTemporaryDir dir;
    const db::DataLink source = academy(dir);
    ASSERT_FALSE(where_.isEmpty());
    auto c = db::Connection::open(source, QStringLiteral("desk"), db::CreateIfMissing::No);
    ASSERT_TRUE(frame::prepareSchema(*c).ok);
    const GlobalsOverride loginState;
    qv::test::AnswerEverything answers; // whatever a window asks or tells as it opens is let by
    qv::test::LoggedErrors logged; // windows whose side databases are not there
    int opened = 0;
    QStringList faults, passedOver;
    for (const QString& windowClass : ui::FunctionWindows::global().classes()) {
        const QStringList picks = tools::deskPicks(windowClass);
        if (picks.isEmpty() || qv::test::touchesTheDatabaseFile(windowClass))
            continue;
        Desk desk;
        ASSERT_TRUE(startDesk(*c, desk));
        frame::TFRMSAPRINCIPAL& main = *desk.main;
        // Only a window the benchmark's own pass opens is timed as a desk.
        {
            ui::WindowContext context { main, *c };
            QPointer<QWidget> made;
            try {
                made = (*ui::FunctionWindows::global().find(windowClass))(context);
            } catch (const std::exception&) {
            }
            if (!made)
                continue;
            delete made.data();
            qv::test::settle();
        }
        // Whether any entry of the window can be picked, at the front desk or in the back office.
        bool anywhere = false;
        for (const bool backOffice : { false, true }) {
            if (backOffice)
                main.RetaguardaClick();
            for (const ui::MenuEntry& e : ui::FunctionWindows::global().entries())
                anywhere = anywhere || (windowClass == QLatin1String(e.window) && main.canPick(QString::fromLatin1(e.item)));
        }
        main.RetornaaomeupricipalClick();
        ASSERT_FALSE(main.inBackOffice());
        QString fault;
        for (qsizetype i = 0; i < picks.size() && fault.isEmpty(); ++i) {
            const QString& item = picks.at(i);
            if (!main.canPick(item)) {
                fault = item + QStringLiteral(" cannot be picked there");
                break;
            }
            // A dialog is seen while it waits for the person, then put away:
            // the window's own, or another that would hold the pick for ever.
            bool dialogSeen = false;
            QString otherDialog;
            qv::test::whenAModalWaits(
                [&] {
                    pick(main, item);
                    qv::test::settle();
                },
                [&](QDialog& d) {
                    if (d.objectName() == windowClass || QByteArray(d.metaObject()->className()).endsWith(windowClass.toLatin1()))
                        dialogSeen = true;
                    else
                        otherDialog
                            = d.objectName().isEmpty() ? QString::fromLatin1(d.metaObject()->className()) : d.objectName();
                });
            if (i + 1 < picks.size())
                continue;
            if (dialogSeen || main.openWindow(windowClass))
                ++opened;
            else
                fault = item + QStringLiteral(" opened ") + (otherDialog.isEmpty() ? QStringLiteral("nothing") : otherDialog);
        }
        const QString where = windowClass + QStringLiteral(": ") + picks.join(QStringLiteral(" > ")) + QStringLiteral(": ");
        if (!fault.isEmpty() && anywhere)
            faults << where + fault;
        else if (!fault.isEmpty())
            passedOver << where + fault;
    }
    EXPECT_EQ(faults, QStringList());
    // This academy has no payment service: its window is reached by no desk.
    EXPECT_EQ(
        passedOver, QStringList { QStringLiteral("TFRMINTREGRACAOGALAXPAY: SBGALAXPAY: SBGALAXPAY cannot be picked there") });
    EXPECT_GT(opened, 100);
}

} // namespace benchmark_dbtest
