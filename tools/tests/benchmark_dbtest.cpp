#include "pgproxy.h"
#include "support/dbfixture.h"
#include "timing.h"
#include "workingcopy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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

} // namespace benchmark_dbtest
