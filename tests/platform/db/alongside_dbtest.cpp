#include "platform/db/alongside.h"
#include "platform/db/dberror.h"
#include "platform/progress/progress.h"
#include "support/dbfixture.h"

#include <QFile>
#include <atomic>
#include <thread>

// Its own namespace: the folder's test files are compiled together.
namespace alongside_dbtest {

using namespace qv;

namespace {

using Alongside = test::DbTest;

QString operatorName(db::Connection& c, const char* code)
{
    return c
        .scalar(QStringLiteral("SELECT NOME FROM Operadores WHERE CODIGO = :C"),
            { { QStringLiteral(":C"), QString::fromLatin1(code) } })
        .toString();
}

// The steps read on a connection of their own, one after another, what other
// desks committed, while the caller's connection goes on; a step's failure is
// the caller's, and the steps after it do not run.
TEST_F(Alongside, StepsReadBesideTheCallerInOrderAndTheirFailureIsTheCallers)
{
    db().exec(QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('07', 'ANA')"));
    QStringList seen;
    std::thread::id stepThread;
    db::Alongside side(db(),
        { [&](db::Connection& c) {
             stepThread = std::this_thread::get_id();
             seen << operatorName(c, "07");
         },
            [&](db::Connection& c) { seen << QString::number(&c == &db()); } });
    // The caller's own statements meanwhile.
    EXPECT_EQ(operatorName(db(), "07"), QStringLiteral("ANA"));
    int waits = 0;
    side.finish(db(), [&] { ++waits; });
    EXPECT_EQ(seen, QStringList({ QStringLiteral("ANA"), QStringLiteral("0") }));
    EXPECT_NE(stepThread, std::this_thread::get_id());
    EXPECT_GE(waits, 1);

    bool after = false;
    db::Alongside failing(db(),
        { [](db::Connection& c) { c.exec(QStringLiteral("SELECT NADA FROM TABELA_QUE_NAO_HA")); },
            [&](db::Connection&) { after = true; } });
    EXPECT_THROW(failing.finish(db(), {}), db::DbError);
    EXPECT_FALSE(after);
}

// A run cancelled while a step reads: the steps after it do not run, and the
// caller is not kept past the step under way, whose statement (here one that
// would never end) is stopped.
TEST_F(Alongside, ACancelledRunStopsAfterTheStepUnderWay)
{
    std::atomic<bool> reading = false, second = false;
    EXPECT_THROW(
        {
            db::Alongside side(db(),
                { [&](db::Connection& c) {
                     reading = true;
                     c.scalar(QStringLiteral(
                         "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) SELECT COUNT(*) FROM r"));
                 },
                    [&](db::Connection&) { second = true; } });
            side.finish(db(), [&] {
                if (reading)
                    throw progress::Cancelled();
            });
        },
        progress::Cancelled);
    EXPECT_FALSE(second);
}

// Run where the benchmark watches, or with no connection of their own to be
// had (here the embedded file moved away under the desk's open connection),
// the steps run on the caller's, in order.
TEST_F(Alongside, OnTheCallerOrWithoutAConnectionOfTheirOwnTheStepsRunOnTheCallers)
{
    const auto steps = [this] {
        QStringList ran;
        db::Alongside side(db(),
            { [&](db::Connection& c) { ran << QStringLiteral("1:%1").arg(&c == &db()); },
                [&](db::Connection& c) { ran << QStringLiteral("2:%1").arg(&c == &db()); } });
        side.finish(db(), {});
        return ran;
    };
    const QStringList onTheCaller { QStringLiteral("1:1"), QStringLiteral("2:1") };
    {
        const db::Alongside::OnTheCaller watched;
        EXPECT_EQ(steps(), onTheCaller);
    }
    if (engine() != db::Engine::SQLite)
        return; // the embedded file alone can be moved away under an open connection
    const QString file = link().file;
    const QString moved = file + QStringLiteral(".movido");
    ASSERT_TRUE(QFile::rename(file, moved));
    const QStringList ran = steps();
    ASSERT_TRUE(QFile::rename(moved, file));
    EXPECT_EQ(ran, onTheCaller);
}

} // namespace

} // namespace alongside_dbtest
