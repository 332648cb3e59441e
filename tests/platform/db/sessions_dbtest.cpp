#include "core/messages.h"
#include "platform/db/connection_p.h"
#include "platform/db/posting.h"
#include "platform/db/rows.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "support/dbfixture.h"
#include "support/hang.h"
#include "support/pgserver.h"
#include "support/progressbox.h"
#include "support/stalls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

// Its own namespace: the folder's test files are compiled together.
namespace sessions_dbtest {

using namespace qv::db;

namespace {

const QString kScratch = QStringLiteral("TempKept");

// A scratch table of the connection and the rows written to it, as a
// window keeps them: made again with those rows on a fresh session.
struct KeptScratch {
    explicit KeptScratch(Connection& c)
        : kept(c, [this](Connection& again) { make(again); })
    {
        make(c);
    }
    void make(Connection& c)
    {
        createScratchTable(c, kScratch, QStringLiteral("(CODIGO varchar(3), VALOR numeric(19,4))"));
        QList<Values> rows;
        for (const auto& [codigo, valor] : written)
            rows << Values { { QStringLiteral("CODIGO"), codigo }, { QStringLiteral("VALOR"), valor } };
        insertRows(c, kScratch, rows);
    }
    QList<QPair<QString, double>> written { { QStringLiteral("001"), 12.5 }, { QStringLiteral("002"), 30 } };
    KeptInSession kept;
};

QStringList scratchRows(Connection& c)
{
    QStringList out;
    Query q(c, QStringLiteral("SELECT CODIGO, VALOR FROM %1 ORDER BY CODIGO").arg(kScratch));
    q.exec();
    while (q.next())
        out << q.text(QStringLiteral("CODIGO")) + u' ' + q.money(QStringLiteral("VALOR")).format(QStringLiteral("0.00"));
    return out;
}

class Sessions : public qv::test::DbTest { };

} // namespace

// What a window keeps in its session comes with every session made again,
// as long as it keeps it; the connection's own settings too.
TEST_F(Sessions, WhatASessionKeepsIsMadeAgainOnEveryFreshSession)
{
    auto desk = openConnection(QStringLiteral("desk"));
    setTimeLimits(*desk, { 40000, 7000 });
    {
        KeptScratch scratch(*desk);
        const QStringList rows { QStringLiteral("001 12,50"), QStringLiteral("002 30,00") };
        ASSERT_EQ(scratchRows(*desk), rows);
        ASSERT_TRUE(desk->reconnect());
        EXPECT_EQ(scratchRows(*desk), rows) << "after the heartbeat's reconnection";
        if (engine() == Engine::PostgreSQL) {
            EXPECT_EQ(desk->scalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("7s"));
            // The server ends the session while the desk stands idle: its
            // next read finds it dead and runs on a session made again.
            const int pid = desk->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
            ASSERT_TRUE(qv::test::endSession(*desk, db()));
            EXPECT_EQ(scratchRows(*desk), rows) << "after the server ended the session";
            EXPECT_NE(desk->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt(), pid);
            EXPECT_EQ(desk->scalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("7s"));
        }
    }
    // Let go, it is not made again.
    ASSERT_TRUE(desk->reconnect());
    EXPECT_THROW(scratchRows(*desk), DbError);
}

// A making again that fails fails the statement that needed the session,
// and is tried again at the next one.
TEST_F(Sessions, ASessionThatCannotBeMadeWholeRunsNothing)
{
    auto desk = openConnection(QStringLiteral("desk"));
    bool refuse = true;
    KeptInSession kept(*desk, [&](Connection&) {
        if (refuse)
            throw DbError(QStringLiteral("recusado"));
    });
    QString why;
    EXPECT_FALSE(desk->reconnect(&why));
    EXPECT_EQ(why, QStringLiteral("recusado"));
    refuse = false;
    EXPECT_TRUE(desk->reconnect());
    EXPECT_EQ(desk->scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

// The schema's lock the upgrade holds across its steps is taken again by a
// fresh session before its next statement: no other desk upgrades meanwhile.
TEST_F(Sessions, TheSchemasLockIsTakenAgainByAFreshSession)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite's lock of the schema is a transaction of the file";
    auto desk = openConnection(QStringLiteral("desk"));
    const auto held = [&] {
        const int pid = desk->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        return db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = %1").arg(pid))
            .toInt();
    };
    {
        SchemaLock lock(*desk);
        ASSERT_EQ(held(), 1);
        ASSERT_TRUE(qv::test::endSession(*desk, db()));
        EXPECT_EQ(held(), 1) << "the session made again runs without the schema's lock";
    }
    EXPECT_EQ(held(), 0);
}

// A desk's session over TCP has the server probe its client after 30 s of
// silence, every 10 s, three times, as the desk probes its server: a desk
// whose machine vanished without a word is gone at the server within about
// a minute. So has every session made again.
TEST_F(Sessions, TheServerProbesADesksSessionOverTcp)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "an embedded database has no server";
    // A port of the loopback interface nobody holds.
    quint16 port = 0;
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
            && ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            port = ntohs(a.sin_port);
        ::close(probe);
    }
    ASSERT_NE(port, 0);
    qv::test::ThrowawayServer server;
    ASSERT_TRUE(server.usable()) << server.error().toStdString();
    ASSERT_TRUE(server.start({ QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("port=%1").arg(port) }))
        << server.error().toStdString();
    DataLink tcp = server.link();
    tcp.host = QStringLiteral("127.0.0.1");
    tcp.port = port;
    auto desk = Connection::open(tcp, QStringLiteral("desk"));
    const auto probes = [&] {
        QStringList out;
        for (const char* setting : { "tcp_keepalives_idle", "tcp_keepalives_interval", "tcp_keepalives_count" })
            out << desk->scalar(QStringLiteral("SHOW ") + QString::fromLatin1(setting)).toString();
        return out;
    };
    const QStringList chosen { QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("3") };
    EXPECT_EQ(probes(), chosen);
    ASSERT_TRUE(desk->reconnect());
    EXPECT_EQ(probes(), chosen) << "on a session made again";
}

// The desk idle while its server stops and starts again: its next action,
// a read or a posting, runs as if nothing had happened, on a session made
// again with what the desk kept in it. A server that stops in the middle of
// a posting has it told as every failed write is, nothing of it kept, and
// the desk goes on. With the server still down a read fails and says why.
TEST_F(Sessions, ADeskIdleThroughAServerStopWorksAtItsNextAction)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "an embedded database has no server to stop";
    qv::test::LoggedErrors logged;
    qv::test::ThrowawayServer server;
    ASSERT_TRUE(server.usable()) << server.error().toStdString();
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    auto desk = Connection::open(server.link(), QStringLiteral("desk"));
    desk->exec(QStringLiteral("CREATE TABLE Caixa (ID integer, VALOR numeric(19,4))"));
    KeptScratch scratch(*desk);
    const auto restart = [&] { return server.stop() && server.start(); };
    const auto rows = [&] { return desk->scalar(QStringLiteral("SELECT COUNT(*) FROM Caixa")).toInt(); };
    const auto row = [](Posting& p, int id) {
        p.insert(QStringLiteral("Caixa"), { { QStringLiteral("ID"), id }, { QStringLiteral("VALOR"), 50.0 } });
    };
    const auto post = [&](int id) {
        return postUntold(*desk, QStringLiteral("Caixa"), [&](Posting& p) {
            row(p, id);
            return true;
        });
    };

    ASSERT_TRUE(restart()) << server.error().toStdString();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(scratchRows(*desk).size(), 2) << "the session made again has what the desk kept in it";
    ASSERT_TRUE(restart()) << server.error().toStdString();
    EXPECT_EQ(post(1).result, PostingResult::Committed);
    EXPECT_EQ(rows(), 1);

    const PostingEnd cut = postUntold(*desk, QStringLiteral("Caixa"), [&](Posting& p) {
        row(p, 2);
        p.step(
            QStringLiteral("Caixa"), [&] { EXPECT_EQ(p.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Caixa")).toInt(), 2); });
        EXPECT_TRUE(restart()) << server.error().toStdString();
        row(p, 3);
        return true;
    });
    EXPECT_EQ(cut.result, PostingResult::Failed);
    EXPECT_EQ(cut.text + QStringLiteral(" / ") + cut.detail, MENSAGENS(65) + QStringLiteral(" / Caixa"));
    EXPECT_EQ(rows(), 1) << "nothing of the posting the server's stop cut short";
    EXPECT_EQ(post(4).result, PostingResult::Committed);
    EXPECT_EQ(rows(), 2);

    ASSERT_TRUE(server.stop()) << server.error().toStdString();
    EXPECT_THROW(rows(), DbError);
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(scratchRows(*desk).size(), 2);
}

// A session given up while its COMMIT may still go through is known at the
// server by its process's id and start: once that process has gone, the
// server may give its id to another desk's. The desk ends its own process
// and goes on only once it has gone; another's under the same id it
// neither ends nor waits for. A session of the test's own stands for the
// process, live at the server with a write not yet committed.
TEST_F(Sessions, ASessionGivenUpIsEndedAndWaitedForByItsProcessNeverByItsIdAlone)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "an embedded database has no server process";
    const struct {
        const char* name;
        bool idGivenAgain; // the desk's process went; the one with its id started later
    } cases[] = { { "its own process", false }, { "another desk's process under its id", true } };
    const auto groups = [&] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Grupo WHERE GRUPO = '9'")).toInt(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto desk = openConnection(QStringLiteral("desk"));
        auto there = openConnection(QStringLiteral("there"));
        std::optional<Transaction> writing(std::in_place, *there);
        there->exec(QStringLiteral("INSERT INTO Grupo (GRUPO, DESCRICAO) VALUES ('9', 'ANTES')"));
        Backend left = backendOf(*there);
        ASSERT_NE(left.startUs, 0) << "the session's start was not read";
        if (c.idGivenAgain)
            --left.startUs;
        giveUpSession(*desk, left, true, true, QString());
        // A wait for the process shows the box at once, and Cancela there ends it with an error.
        qv::test::ProgressBoxWatch box([&](const QString&) { return c.idGivenAgain; });
        EXPECT_NO_THROW(settleGivenUp(*desk));
        const int present
            = db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1").arg(left.pid)).toInt();
        if (c.idGivenAgain) {
            EXPECT_TRUE(box.seen.isEmpty()) << "the desk waited for another desk's process";
            EXPECT_EQ(present, 1);
            EXPECT_NO_THROW(writing->commit()) << "another desk's process was ended";
            EXPECT_EQ(groups(), 1);
        } else {
            EXPECT_EQ(present, 0) << "the desk went on while its process was still at the server";
            EXPECT_THROW(writing->commit(), DbError);
            EXPECT_EQ(groups(), 0) << "the process given up kept its write";
        }
        writing.reset();
        there.reset();
        db().exec(QStringLiteral("DELETE FROM Grupo WHERE GRUPO = '9'"));
        EXPECT_EQ(desk->scalar(QStringLiteral("SELECT 1")).toInt(), 1) << "the desk's fresh session";
    }
}

} // namespace sessions_dbtest
