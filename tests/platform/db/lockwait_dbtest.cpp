#include "core/messages.h"
#include "pgproxy.h"
#include "platform/db/posting.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"
#include "platform/progress/progress.h"
#include "support/dbfixture.h"
#include "support/hang.h"
#include "support/progressbox.h"
#include "support/stalls.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

// Its own namespace: the folder's test files are compiled together.
namespace lockwait_dbtest {

using namespace qv::db;
namespace progress = qv::progress;

namespace {

const QString kTable = QStringLiteral("Operadores");
const QString kWaiting = QStringLiteral("Aguardando a tabela Operadores, em uso em outra estação");

// Desk B, on a connection of its own, holds the table as a posting of its
// own would, until it lets go.
class LockWait : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A limit far beyond what a loaded machine takes to show the box.
        setTimeLimits(db(), { 30000, 20000 });
        other = openConnection(QStringLiteral("deskB"));
        holding.emplace(*other, kTable);
        lockTable(*other, kTable);
        other->exec(QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('01', 'ANA')"));
    }
    void TearDown() override
    {
        holding.reset();
        other.reset();
        setTimeLimits(db(), defaultTimeLimits());
        DbTest::TearDown();
    }
    int rows(const QString& where = QStringLiteral("1 = 1"))
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Operadores WHERE ") + where).toInt();
    }
    // What desk A writes: a row before the lock, the table's lock, a row after.
    void deskA()
    {
        Transaction tx(db(), kTable);
        db().exec(QStringLiteral("INSERT INTO Grupo (GRUPO, DESCRICAO) VALUES ('9', 'ANTES')"));
        lockTable(db(), kTable);
        db().exec(QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('02', 'BETO')"));
        tx.commit();
    }

    std::unique_ptr<Connection> other;
    std::optional<Transaction> holding;
};

TEST_F(LockWait, TheBoxShowsAfterAboutASecondNamingTheTableAndCancelaKeepsNothing)
{
    QElapsedTimer t;
    qint64 shownAt = -1;
    qv::test::ProgressBoxWatch box([&](const QString&) {
        shownAt = t.elapsed();
        return true;
    });
    box.shot = "lockwait-box.png";
    progress::setShowDelayMs(1000); // as at a desk
    t.start();
    try {
        deskA();
        ADD_FAILURE() << "desk A went on past another desk's lock";
    } catch (const LockWaitCancelled& e) {
        EXPECT_EQ(e.waitedFor(), QStringLiteral("a tabela Operadores"));
    }
    ASSERT_FALSE(box.seen.isEmpty()) << "no box while waiting for another desk";
    EXPECT_GE(shownAt, 900) << "the box came before its delay";
    EXPECT_TRUE(box.seen.first().startsWith(kWaiting + QStringLiteral(" | ") + kWaiting + QStringLiteral(" | ")))
        << box.seen.first().toStdString();
    EXPECT_TRUE(box.seen.first().endsWith(QStringLiteral(" de 20 s"))) << box.seen.first().toStdString();

    holding->commit();
    EXPECT_EQ(rows(), 1) << "only desk B's row";
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Grupo WHERE GRUPO = '9'")).toInt(), 0);
    if (engine() == Engine::PostgreSQL) {
        EXPECT_EQ(db().scalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("20s"));
    }
    // The desk writes again as usual.
    deskA();
    EXPECT_EQ(rows(QStringLiteral("CODIGO = '02'")), 1);
}

TEST_F(LockWait, WhenTheOtherDeskLetsGoTheWaitGoesOnAndFinishes)
{
    int steps = 0;
    qv::test::ProgressBoxWatch box([&](const QString&) {
        if (++steps == 3)
            holding->commit();
        return false;
    });
    deskA();
    EXPECT_GE(steps, 3);
    EXPECT_EQ(rows(), 2) << "both desks' rows: the wait ended when the lock was let go, not at the limit";
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Grupo WHERE GRUPO = '9'")).toInt(), 1);
    if (engine() == Engine::PostgreSQL) {
        EXPECT_EQ(db().scalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("20s"));
    }
}

// Whoever pressed it, the posting not kept is told as a write that did not
// happen: the cashier may have taken the money already.
TEST_F(LockWait, APostingCancelledInTheBoxIsToldWithNothingKept)
{
    qv::test::ProgressBoxWatch box([](const QString&) { return true; });
    const PostingEnd end = postUntold(db(), [](Posting& p) {
        p.insert(QStringLiteral("Grupo"),
            { { QStringLiteral("GRUPO"), QStringLiteral("9") }, { QStringLiteral("DESCRICAO"), QStringLiteral("ANTES") } });
        p.step(kTable, [&] { lockTable(p.db(), kTable); });
        p.insert(
            kTable, { { QStringLiteral("CODIGO"), QStringLiteral("02") }, { QStringLiteral("NOME"), QStringLiteral("BETO") } });
        return true;
    });
    EXPECT_EQ(end.result, PostingResult::Refused);
    EXPECT_TRUE(end.message);
    EXPECT_EQ(end.text, MENSAGENS(65));
    // SQLite waits at the transaction's start, before any table; PostgreSQL at the table's lock.
    EXPECT_EQ(end.detail, engine() == Engine::SQLite ? QStringLiteral("Banco de Dados") : kTable);
    ASSERT_FALSE(box.seen.isEmpty());
    holding->commit();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Grupo WHERE GRUPO = '9'")).toInt(), 0);
}

TEST_F(LockWait, CancelaInsideARunStopsTheWholeRun)
{
    qv::test::ProgressBoxWatch box([](const QString& line) { return line.contains(QStringLiteral("Operadores")); });
    bool after = false;
    const bool whole = progress::run(QStringLiteral("Processos por Período"), QString(), [&] {
        try {
            deskA();
        } catch (const DbError&) {
            // As a caller that only counts again what it could not keep.
        }
        after = true;
    });
    EXPECT_FALSE(whole);
    EXPECT_FALSE(after) << "the run went on after Cancela";
    ASSERT_FALSE(box.seen.isEmpty());
    EXPECT_TRUE(box.seen.first().startsWith(QStringLiteral("Processos por Período | ") + kWaiting))
        << box.seen.first().toStdString();
    holding->commit();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Grupo WHERE GRUPO = '9'")).toInt(), 0);
}

// Desk B, on a connection of its own, has changed one row of Operadores and
// holds it, as a posting of its own holds what it wrote, until it lets go.
// PostgreSQL only: SQLite's desks wait for each other at the transaction's
// start, whose box the tests above show.
class RowWait : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (engine() != Engine::PostgreSQL)
            GTEST_SKIP() << "rows are locked one by one on PostgreSQL only";
        setTimeLimits(db(), { 30000, 20000 });
        db().exec(QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('01', 'ANA')"));
        other = openConnection(QStringLiteral("deskB"));
        holding.emplace(*other);
        other->exec(QStringLiteral("UPDATE Operadores SET NOME = 'ANA B' WHERE CODIGO = '01'"));
    }
    void TearDown() override
    {
        holding.reset();
        other.reset();
        setTimeLimits(db(), defaultTimeLimits());
        DbTest::TearDown();
    }
    QString name() { return db().scalar(QStringLiteral("SELECT NOME FROM Operadores WHERE CODIGO = '01'")).toString(); }
    int groups() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Grupo WHERE GRUPO = '9'")).toInt(); }
    // A posting that writes a row of its own, then the row desk B holds; its
    // writes go to the server together, with its COMMIT.
    PostingEnd deskA()
    {
        return postUntold(db(), [](Posting& p) {
            p.insert(QStringLiteral("Grupo"),
                { { QStringLiteral("GRUPO"), QStringLiteral("9") }, { QStringLiteral("DESCRICAO"), QStringLiteral("ANTES") } });
            p.update(kTable, { { QStringLiteral("NOME"), QStringLiteral("ANA A") } }, QStringLiteral("CODIGO = '01'"));
            return true;
        });
    }
    // The row alone, on a desk of the test's own: which of several
    // statements waits, nobody tells.
    static PostingEnd theRowAlone(Connection& desk)
    {
        return postUntold(desk, [](Posting& p) {
            p.update(kTable, { { QStringLiteral("NOME"), QStringLiteral("ANA A") } }, QStringLiteral("CODIGO = '01'"));
            return true;
        });
    }

    // A desk of the test's own reached through a proxy, its limits such
    // that only a hang reaches them: the desk must not wait for them.
    struct Proxied {
        explicit Proxied(const DataLink& server)
            : proxy(server)
        {
        }
        qv::tools::PgProxy proxy;
        std::unique_ptr<Connection> desk;
        int session = 0; // its server process
    };
    std::unique_ptr<Proxied> throughProxy()
    {
        auto p = std::make_unique<Proxied>(link());
        EXPECT_TRUE(p->proxy.listening());
        p->desk = Connection::open(p->proxy.link(), QStringLiteral("desk"));
        setTimeLimits(*p->desk, { 4 * qv::test::kHangMs, 4 * qv::test::kHangMs });
        p->session = p->desk->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        return p;
    }
    // deskA on a desk of the test's own.
    static PostingEnd deskAOn(Connection& desk)
    {
        return postUntold(desk, [](Posting& p) {
            p.insert(QStringLiteral("Grupo"),
                { { QStringLiteral("GRUPO"), QStringLiteral("9") }, { QStringLiteral("DESCRICAO"), QStringLiteral("ANTES") } });
            p.update(kTable, { { QStringLiteral("NOME"), QStringLiteral("ANA A") } }, QStringLiteral("CODIGO = '01'"));
            return true;
        });
    }
    // Until the server process of a session is gone, or the hang limit.
    bool sessionEnds(int pid)
    {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1").arg(pid);
        QDeadlineTimer deadline(qv::test::kHangMs);
        while (!deadline.hasExpired() && db().scalar(sql).toInt() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return db().scalar(sql).toInt() == 0;
    }

    std::unique_ptr<Connection> other;
    std::optional<Transaction> holding;
};

using qv::test::StoppedProcess;
using qv::test::Unstick;

TEST_F(RowWait, WritesHeldForOneExchangeShowTheBoxNamingTheTableAndCancelaKeepsNothing)
{
    qv::test::ProgressBoxWatch box([](const QString&) { return true; });
    box.shot = "lockwait-row-box.png";
    const PostingEnd end = deskA();
    EXPECT_EQ(end.result, PostingResult::Refused);
    EXPECT_EQ(end.text + QStringLiteral(" / ") + end.detail, MENSAGENS(65) + QStringLiteral(" / ") + kTable);
    ASSERT_FALSE(box.seen.isEmpty()) << "no box while a held write waited for another desk's row";
    EXPECT_TRUE(box.seen.first().startsWith(kWaiting + QStringLiteral(" | ") + kWaiting + QStringLiteral(" | ")))
        << box.seen.first().toStdString();
    EXPECT_EQ(db().transactionDepth(), 0);
    holding->commit();
    EXPECT_EQ(name(), QStringLiteral("ANA B"));
    EXPECT_EQ(groups(), 0);
    // The desk posts again as usual.
    EXPECT_EQ(deskA().result, PostingResult::Committed);
    EXPECT_EQ(name(), QStringLiteral("ANA A"));
}

// Desk B has added a row whose key desk A adds too, and not yet committed:
// the server holds desk A back on B's transaction, which names no table. The
// box names the table the waiting statement writes, not the database.
TEST_F(RowWait, AWaitOnAKeyNotYetCommittedNamesTheStatementsTable)
{
    other->exec(QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('07', 'BETO')"));
    qv::test::ProgressBoxWatch box([](const QString&) { return true; });
    const PostingEnd end = postUntold(db(), [](Posting& p) {
        p.step(kTable, [&] {
            Query q(p.db(), QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('07', 'CAIO')"));
            q.exec();
        });
        return true;
    });
    EXPECT_EQ(end.result, PostingResult::Refused);
    ASSERT_FALSE(box.seen.isEmpty()) << "no box while the key was waited for";
    EXPECT_TRUE(box.seen.first().startsWith(kWaiting + QStringLiteral(" | ") + kWaiting)) << box.seen.first().toStdString();
    holding->commit();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NOME FROM Operadores WHERE CODIGO = '07'")).toString(), QStringLiteral("BETO"));
}

TEST_F(RowWait, AReadForUpdateWaitsInTheBoxAndGoesOnWhenTheRowIsLetGo)
{
    int steps = 0;
    qv::test::ProgressBoxWatch box([&](const QString&) {
        if (++steps == 3)
            holding->commit();
        return false;
    });
    Transaction tx(db());
    const QString read
        = db().scalar(QStringLiteral("SELECT NOME FROM Operadores WHERE CODIGO = '01'") + db().dialect().forUpdate()).toString();
    tx.commit();
    EXPECT_GE(steps, 3);
    EXPECT_EQ(read, QStringLiteral("ANA B")) << "the row as the other desk left it";
    ASSERT_FALSE(box.seen.isEmpty());
    EXPECT_TRUE(box.seen.first().startsWith(kWaiting)) << box.seen.first().toStdString();
}

TEST_F(RowWait, TheLockLimitStillEndsAWaitNobodyCancels)
{
    setTimeLimits(db(), { 30000, 1500 });
    qv::test::LoggedErrors logged;
    qv::test::ProgressBoxWatch box;
    const PostingEnd end = deskA();
    EXPECT_EQ(end.result, PostingResult::Failed);
    EXPECT_EQ(end.text, QStringLiteral("Gravando na tabela !"));
    EXPECT_EQ(end.detail, kTable);
    holding->commit();
    EXPECT_EQ(groups(), 0);
}

// A server that takes no new connection for a while: the desk asks what
// it waits for on a connection of its own, which cannot be had. The box
// shows all the same, naming the statement's table, the desk answers
// meanwhile, and Cancela stops the posting once the server takes it.
TEST_F(RowWait, WithNoConnectionToBeHadTheBoxStillShowsAndCancelaWorks)
{
    qv::tools::PgProxy proxy(link());
    ASSERT_TRUE(proxy.listening());
    auto desk = Connection::open(proxy.link(), QStringLiteral("desk"));
    setTimeLimits(*desk, { qv::test::kHangMs, qv::test::kHangMs });
    std::atomic<bool> held = true;
    bool shownWhileHeld = false, shown = false;
    std::atomic<int> stepsAfter = 0;
    qv::test::ProgressBoxWatch box([&](const QString&) {
        if (!shown) {
            shown = true;
            shownWhileHeld = held;
        } else {
            ++stepsAfter;
        }
        return true;
    });
    progress::setShowDelayMs(1000); // as at a desk
    std::atomic<bool> ended = false;
    proxy.setHoldingLogins(true);
    // The server takes connections again once the desk has been seen to
    // answer while Cancela waited for it.
    std::thread takesAgain([&] {
        QDeadlineTimer hang(qv::test::kHangMs);
        while (stepsAfter < 3 && !ended && !hang.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        held = false;
        proxy.setHoldingLogins(false);
    });
    const PostingEnd end = theRowAlone(*desk);
    ended = true;
    takesAgain.join();
    ASSERT_FALSE(box.seen.isEmpty()) << "no box while the server took no connection";
    EXPECT_TRUE(shownWhileHeld) << "the box waited for the server to take a connection";
    EXPECT_GE(stepsAfter, 3) << "the desk stood still while Cancela waited for the server";
    EXPECT_TRUE(box.seen.first().startsWith(kWaiting + QStringLiteral(" | ") + kWaiting + QStringLiteral(" | ")))
        << box.seen.first().toStdString();
    EXPECT_EQ(end.result, PostingResult::Refused);
    EXPECT_EQ(end.text + QStringLiteral(" / ") + end.detail, MENSAGENS(65) + QStringLiteral(" / ") + kTable);
    holding->commit();
    EXPECT_EQ(name(), QStringLiteral("ANA B"));
}

// Desk B lets go as Cancela is pressed: the desk's writes reach their
// COMMIT before the cancel reaches the server, where it would stop whatever
// the desk ran next. The server takes no new connection, and so not the
// cancel either, until the desk's posting is seen committed.
TEST_F(RowWait, ACancelComingAfterItsStatementEndedStopsNothingTheDeskRunsNext)
{
    qv::tools::PgProxy proxy(link());
    ASSERT_TRUE(proxy.listening());
    auto desk = Connection::open(proxy.link(), QStringLiteral("desk"));
    setTimeLimits(*desk, { qv::test::kHangMs, qv::test::kHangMs });
    qv::test::ProgressBoxWatch box([&](const QString&) {
        if (!holding)
            return false;
        proxy.setHoldingLogins(true);
        holding->commit();
        holding.reset();
        return true;
    });
    std::atomic<bool> taken = false;
    std::thread server([&] {
        auto watching = Connection::open(link(), QStringLiteral("watching"));
        QDeadlineTimer hang(qv::test::kHangMs);
        while (!hang.hasExpired()
            && watching->scalar(QStringLiteral("SELECT NOME FROM Operadores WHERE CODIGO = '01'")).toString()
                != QStringLiteral("ANA A"))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        taken = true;
        proxy.setHoldingLogins(false);
    });
    const PostingEnd end = theRowAlone(*desk);
    const bool wentOnAfterTheCancelWasTaken = taken;
    server.join();
    ASSERT_FALSE(box.seen.isEmpty()) << "no box while a held write waited for another desk's row";
    // Its COMMIT went through before the cancel: kept, as it ran.
    EXPECT_EQ(end.result, PostingResult::Committed);
    EXPECT_EQ(name(), QStringLiteral("ANA A"));
    EXPECT_TRUE(wentOnAfterTheCancelWasTaken) << "the desk went on while its cancel was still on its way";
    EXPECT_NO_THROW(desk->scalar(QStringLiteral("SELECT pg_sleep(0.3)")));
}

// As above, but the server takes no new connection for good: the COMMIT that
// went through is kept all the same, and the cancel, taken once the server
// takes connections again, finds the session it was meant for gone.
TEST_F(RowWait, ACommitThroughBeforeACancelNeverTakenIsKept)
{
    qv::tools::PgProxy proxy(link());
    ASSERT_TRUE(proxy.listening());
    auto desk = Connection::open(proxy.link(), QStringLiteral("desk"));
    setTimeLimits(*desk, { 4 * qv::test::kHangMs, 4 * qv::test::kHangMs });
    const int session = desk->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    qv::test::ProgressBoxWatch box([&](const QString&) {
        if (!holding)
            return false;
        proxy.setHoldingLogins(true);
        holding->commit();
        holding.reset();
        return true;
    });
    std::atomic<bool> ended = false, letGo = false;
    std::thread hang([&] {
        QDeadlineTimer deadline(qv::test::kHangMs);
        while (!ended && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!ended) {
            letGo = true;
            proxy.setHoldingLogins(false);
        }
    });
    const PostingEnd end = theRowAlone(*desk);
    ended = true;
    hang.join();
    ASSERT_FALSE(box.seen.isEmpty()) << "no box while a held write waited for another desk's row";
    EXPECT_FALSE(letGo) << "the desk waited until its cancel could be taken";
    EXPECT_EQ(end.result, PostingResult::Committed);
    EXPECT_EQ(name(), QStringLiteral("ANA A"));
    proxy.setHoldingLogins(false);
    EXPECT_NE(desk->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt(), session);
    EXPECT_NO_THROW(desk->scalar(QStringLiteral("SELECT pg_sleep(0.3)")));
}

// Cancela pressed as the server stops taking new connections for good: its
// cancel is never taken. The desk gives the session up within the box's
// scale, far from its limits, its COMMIT told as not known to be kept; the
// server ends the session it sees closed while desk B still holds the row,
// so that nothing it wrote is kept once B lets go, and the desk's next
// statement runs on a session made again.
TEST_F(RowWait, ACancelTheServerNeverTakesGivesTheSessionUpWithNothingKept)
{
    const auto through = throughProxy();
    qv::tools::PgProxy& proxy = through->proxy;
    Connection* desk = through->desk.get();
    const int session = through->session;
    qv::test::ProgressBoxWatch box([&](const QString&) {
        proxy.setHoldingLogins(true);
        return true;
    });
    // Past the hang limit the server takes connections again, and so the
    // cancel: the desk then went on only because it was taken.
    Unstick unstick([&] { proxy.setHoldingLogins(false); });
    const PostingEnd end = deskAOn(*desk);
    EXPECT_FALSE(unstick.done()) << "the desk waited until its cancel could be taken";
    ASSERT_FALSE(box.seen.isEmpty()) << "no box while a held write waited for another desk's row";
    EXPECT_EQ(end.result, PostingResult::Refused);
    EXPECT_EQ(end.text + QStringLiteral(" / ") + end.detail, MENSAGENS(65) + QStringLiteral(" / ") + kTable);
    EXPECT_TRUE(end.outcomeUnknown) << "its COMMIT was on its way";
    EXPECT_EQ(desk->transactionDepth(), 0);
    EXPECT_TRUE(sessionEnds(session)) << "the session given up lives on at the server";
    holding->commit();
    holding.reset();
    EXPECT_EQ(name(), QStringLiteral("ANA B"));
    EXPECT_EQ(groups(), 0);
    // The server takes connections again: the desk's next statement has a session of its own.
    proxy.setHoldingLogins(false);
    EXPECT_NE(desk->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt(), session);
    EXPECT_EQ(theRowAlone(*desk).result, PostingResult::Committed);
    EXPECT_EQ(name(), QStringLiteral("ANA A"));
}

// The desk's own server process stops (SIGSTOP) while its writes wait for
// desk B's row, and Cancela is pressed: the cancel reaches the server but
// nothing comes back. The desk is free within the box's scale; once the
// process runs again, with B gone meanwhile, what the desk told as not kept
// is not kept, and the desk posts again once.
TEST_F(RowWait, ACancelAtAStoppedServerProcessIsAnsweredWithinTheBoxsScale)
{
    auto desk = openConnection(QStringLiteral("desk"));
    setTimeLimits(*desk, { 4 * qv::test::kHangMs, 4 * qv::test::kHangMs });
    const pid_t session = pid_t(desk->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt());
    StoppedProcess stopped;
    qv::test::ProgressBoxWatch box([&](const QString&) {
        stopped.stop(session);
        return true;
    });
    Unstick unstick([&] { stopped.resume(); });
    const PostingEnd end = deskAOn(*desk);
    EXPECT_FALSE(unstick.done()) << "the desk waited for its stopped server process";
    ASSERT_TRUE(stopped.wasStopped()) << "no box while a held write waited for another desk's row";
    EXPECT_EQ(end.result, PostingResult::Refused);
    EXPECT_EQ(end.text + QStringLiteral(" / ") + end.detail, MENSAGENS(65) + QStringLiteral(" / ") + kTable);
    EXPECT_TRUE(end.outcomeUnknown);
    // B lets go while the process stands stopped: the row is its own when it runs again.
    holding->commit();
    holding.reset();
    stopped.resume();
    settleGivenUp(*desk);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1").arg(session)).toInt(), 0);
    EXPECT_EQ(name(), QStringLiteral("ANA B"));
    EXPECT_EQ(groups(), 0);
    EXPECT_EQ(deskAOn(*desk).result, PostingResult::Committed);
    EXPECT_EQ(name(), QStringLiteral("ANA A"));
    EXPECT_EQ(groups(), 1);
}

// The path to the server passes nothing any more (the connection open, no
// byte either way, the cancel's connection too) while the writes and their
// COMMIT wait for desk B's row: the desk is free within the box's scale,
// told its posting is not known to be kept. B lets go while the path still
// passes nothing, and the server, which has all of it, commits it: once the
// path is back, the desk's next posting, the same one confirmed again,
// finds it kept by its key, says so and writes nothing; the one after it is
// kept as usual.
TEST_F(RowWait, ACancelOnAPathThatPassesNothingIsAnsweredAndItsCommitIsReadBeforeTheNextPosting)
{
    const auto through = throughProxy();
    qv::tools::PgProxy& proxy = through->proxy;
    Connection* desk = through->desk.get();
    const int session = through->session;
    qv::test::ProgressBoxWatch box([&](const QString&) {
        proxy.setForwarding(false);
        return true;
    });
    Unstick unstick([&] { proxy.setForwarding(true); });
    const PostingEnd end = deskAOn(*desk);
    EXPECT_FALSE(unstick.done()) << "the desk waited for a path that passes nothing";
    ASSERT_FALSE(box.seen.isEmpty());
    EXPECT_EQ(end.result, PostingResult::Refused);
    EXPECT_EQ(end.text + QStringLiteral(" / ") + end.detail, MENSAGENS(65) + QStringLiteral(" / ") + kTable);
    EXPECT_TRUE(end.outcomeUnknown);
    holding->commit();
    holding.reset();
    QDeadlineTimer deadline(qv::test::kHangMs);
    while (!deadline.hasExpired() && groups() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(groups(), 1) << "the server never finished what it had";
    proxy.setForwarding(true);
    const PostingEnd again = deskAOn(*desk);
    EXPECT_TRUE(sessionEnds(session)) << "the key was read before the session given up was gone";
    EXPECT_EQ(again.result, PostingResult::Refused);
    EXPECT_TRUE(again.keptBefore);
    EXPECT_EQ(again.key, end.key);
    EXPECT_NE(end.key, 0);
    EXPECT_EQ(again.text + QStringLiteral(" / ") + again.detail, QStringLiteral("Já gravado na tabela ! / ") + kTable);
    EXPECT_EQ(groups(), 1) << "posted twice";
    EXPECT_EQ(name(), QStringLiteral("ANA A"));
    db().exec(QStringLiteral("UPDATE Operadores SET NOME = 'ANA' WHERE CODIGO = '01'"));
    EXPECT_EQ(theRowAlone(*desk).result, PostingResult::Committed);
    EXPECT_EQ(name(), QStringLiteral("ANA A"));
}

TEST_F(RowWait, AStatementSlowForAnotherReasonShowsNoBox)
{
    holding->commit();
    qv::test::ProgressBoxWatch box([](const QString&) { return true; });
    Transaction tx(db());
    db().scalar(QStringLiteral("SELECT pg_sleep(0.6)"));
    tx.commit();
    EXPECT_TRUE(box.seen.isEmpty()) << box.seen.join(u'\n').toStdString();
}

} // namespace
} // namespace lockwait_dbtest
