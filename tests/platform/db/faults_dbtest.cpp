/*
 * Exercises the database layer while something around it fails: a server that falls silent, a lock
 * held elsewhere, a session lost inside a transaction, a file moved away, a refused login. For the
 * network cases a PgProxy stands between the connection and the real server, and
 * setForwarding(false) leaves the connection open while nothing gets through. Tests tied to one
 * engine skip on the other. Elapsed times are compared with kHangMs, a bound that tells an ended
 * wait from a hang rather than measuring the limit exactly.
 */
#include "pgproxy.h"
#include "platform/db/backup.h"
#include "platform/db/schema.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"
#include "support/dbfixture.h"
#include "support/hang.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <latch>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>

// Its own namespace: the folder's test files are compiled together.
namespace faults_dbtest {

using namespace qv::db;
using qv::tools::PgProxy;

namespace {

class Faults : public qv::test::DbTest { };

const char* const kNoServer = "the embedded database has no server nor network";

// The sockets of this process connected to the given loopback port.
QList<int> socketsTo(quint16 port)
{
    QList<int> found;
    // Entries here are links named after descriptor numbers. A socket's link points at no real
    // path, so QDir lists it only with QDir::System.
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        sockaddr_in peer {};
        socklen_t size = sizeof peer;
        const int fd = name.toInt();
        // getpeername fails on descriptors that are not connected sockets, which filters out plain
        // files and pipes. The port is in network byte order, hence ntohs.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 && peer.sin_family == AF_INET
            && ntohs(peer.sin_port) == port)
            found << fd;
    }
    return found;
}

int option(int fd, int level, int name)
{
    // Stays -1 if getsockopt fails, so callers need a lower bound as well as an upper one.
    int value = -1;
    socklen_t size = sizeof value;
    getsockopt(fd, level, name, &value, &size);
    return value;
}

TEST_F(Faults, ProbeAnswersWithinItsDeadlineWhenTheServerStopsAnswering)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << kNoServer;
    PgProxy proxy(link());
    auto desk = Connection::open(proxy.link(), QStringLiteral("desk"));
    // Proves the path works first, so that the failures below can only come from the silence.
    ASSERT_TRUE(desk->ping(qv::test::kHangMs));
    proxy.setForwarding(false);
    for (int tick = 0; tick < 2; ++tick) { // the second finds the first round trip still out
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(desk->ping(300)) << "tick " << tick;
        // Nothing else ends it soon: the server never answers.
        EXPECT_LT(t.elapsed(), qv::test::kHangMs) << "tick " << tick << ": it waited past its deadline";
    }
    // The test calls no reconnect(): ping alone must cope with whatever the two unanswered probes
    // left behind.
    proxy.setForwarding(true);
    EXPECT_TRUE(desk->ping(qv::test::kHangMs)) << "the server answers again";
}

TEST_F(Faults, AStatementTheServerNeverAnswersEndsAtItsLimit)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << kNoServer;
    PgProxy proxy(link());
    auto desk = Connection::open(proxy.link(), QStringLiteral("desk"));
    // The statement limit comes first, the lock limit second, both in milliseconds.
    setTimeLimits(*desk, { 500, 500 });
    proxy.setForwarding(false);
    QElapsedTimer t;
    t.start();
    try {
        desk->exec(QStringLiteral("SELECT 1"));
        ADD_FAILURE() << "a statement nobody answered succeeded";
    } catch (const DbError& e) {
        // The wording tells a time-out from any other DbError, such as a refused connection.
        EXPECT_TRUE(e.message().contains(QStringLiteral("não respondeu"))) << e.message().toStdString();
    }
    // The server's limit, then the client's grace: not the network's own.
    EXPECT_LT(t.elapsed(), qv::test::kHangMs);
    proxy.setForwarding(true);
    ASSERT_TRUE(desk->reconnect());
    EXPECT_EQ(desk->scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    EXPECT_EQ(timeLimits(*desk).statementMs, 500) << "a new session gets the same limits";
}

TEST_F(Faults, AWaitForAnotherDesksLockEndsAtTheLockLimitWithNothingWritten)
{
    auto other = openConnection(QStringLiteral("other"));
    Transaction holding(*other);
    lockTable(*other, QStringLiteral("Operadores"));
    other->exec(QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('01', 'ANA')"));

    // The statement limit is far above the lock limit, so the 300 ms run out first and the
    // exception must be LockWaitLimit.
    setTimeLimits(db(), { 5000, 300 });
    // The whole transaction sits inside the block because SQLite already waits when it starts,
    // PostgreSQL at lockTable. Either way commit() is not reached, and unwinding ends tx before
    // the count below.
    EXPECT_THROW(
        {
            Transaction tx(db());
            lockTable(db(), QStringLiteral("Operadores"));
            db().exec(QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('02', 'BETO')"));
            tx.commit();
        },
        LockWaitLimit);
    // ANA goes with this rollback, so a row counted next could only be BETO.
    holding.rollback();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Operadores")).toInt(), 0);
    setTimeLimits(db(), defaultTimeLimits());
}

TEST_F(Faults, AReconnectionInTheMiddleOfATransactionKeepsItsRestUnwritten)
{
    auto desk = openConnection(QStringLiteral("desk"));
    {
        // The inner block makes tx's destructor run before the connection is used again. ANA is
        // lost with the old session; without the refusals below, BETO would be written alone on
        // the new one, half of a posting.
        Transaction tx(*desk);
        desk->exec(QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('01', 'ANA')"));
        // The heartbeat reconnects while the posting's handler waits in a box.
        ASSERT_TRUE(desk->reconnect());
        EXPECT_THROW(desk->exec(QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('02', 'BETO')")), DbError);
        // A nested transaction must not quietly start as a fresh outer one on the new session.
        EXPECT_THROW(Transaction { *desk }, DbError);
        // commit() must throw too, or the caller would believe both rows were kept.
        EXPECT_THROW(tx.commit(), DbError);
    }
    // Once that transaction has ended the connection works again.
    EXPECT_EQ(desk->scalar(QStringLiteral("SELECT COUNT(*) FROM Operadores")).toInt(), 0);
    Transaction tx(*desk);
    desk->exec(QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('03', 'CÉLIA')"));
    tx.commit();
    // Counted over the fixture's own connection, so CÉLIA is seen only if she was really
    // committed.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Operadores")).toInt(), 1);
}

TEST_F(Faults, AClosedConnectionSaysSo)
{
    auto desk = openConnection(QStringLiteral("desk"));
    // Closes the underlying handle directly, leaving the Connection object in place to find out at
    // its next statement.
    desk->database().close();
    try {
        desk->exec(QStringLiteral("SELECT COUNT(*) FROM Operadores"));
        ADD_FAILURE() << "a closed connection ran a statement";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("conexão com o banco de dados fechada"));
    }
}

TEST_F(Faults, ProbeOfADatabaseFileThatIsGoneCreatesNothing)
{
    if (engine() != Engine::SQLite)
        GTEST_SKIP() << "a server keeps its own files";
    auto desk = openConnection(QStringLiteral("desk"));
    const QString file = link().file;
    // On Linux an open descriptor follows a renamed file, so a probe that only used the open
    // handle would still succeed. ping has to notice that the path itself is gone.
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".fora")));
    EXPECT_FALSE(desk->ping(10000));
    EXPECT_FALSE(QFile::exists(file));
    // QFile::rename refuses an existing target, so this step would also fail if the probe had
    // created a file.
    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".fora"), file));
    EXPECT_TRUE(desk->ping(qv::test::kHangMs)) << "the file is back";
}

TEST_F(Faults, ServerConnectionNoticesADroppedNetwork)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << kNoServer;
    PgProxy proxy(link());
    auto desk = Connection::open(proxy.link(), QStringLiteral("desk"));
    const QList<int> sockets = socketsTo(proxy.port());
    // The proxy's end of this connection has the desk's ephemeral port as its peer, so only the
    // desk's socket matches.
    ASSERT_EQ(sockets.size(), 1);
    const int fd = sockets.first();
    EXPECT_EQ(option(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    // Zero or the -1 of a failed read would pass the upper bounds, hence the paired checks.
    // TCP_KEEPIDLE is in seconds and TCP_USER_TIMEOUT in milliseconds, so 60 and 60000 are both
    // one minute.
    EXPECT_GT(option(fd, IPPROTO_TCP, TCP_KEEPIDLE), 0);
    EXPECT_LE(option(fd, IPPROTO_TCP, TCP_KEEPIDLE), 60);
    EXPECT_GT(option(fd, IPPROTO_TCP, TCP_KEEPCNT), 0);
    EXPECT_GT(option(fd, IPPROTO_TCP, TCP_USER_TIMEOUT), 0);
    EXPECT_LE(option(fd, IPPROTO_TCP, TCP_USER_TIMEOUT), 60000);
}

TEST_F(Faults, ClientToolsThatHangAreStoppedAndSayWhy)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << kNoServer;
    const QString good = QDir(saDir()).filePath(QStringLiteral("good.bak"));
    // Made directly, before the proxy goes silent, so pg_restore has a valid file and can only get
    // stuck on the server.
    backupDatabase(db(), good);
    PgProxy proxy(link());
    auto desk = Connection::open(proxy.link(), QStringLiteral("desk"));
    proxy.setForwarding(false);

    const QString dump = QDir(saDir()).filePath(QStringLiteral("hung.bak"));
    struct Case {
        const char* tool;
        std::function<void()> run;
    } cases[] = {
        { "pg_dump", [&] { backupDatabase(*desk, dump, 1000); } },
        { "pg_restore", [&] { restoreDatabase(proxy.link(), good, 1000); } },
    };
    // Each tool gets 1000 ms, which its message must give as "1 s" after starting with the tool's
    // name.
    for (const Case& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.tool << " ended well through a server that does not answer";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(c.tool))) << e.message().toStdString();
            // Ended by its limit, which it names.
            EXPECT_TRUE(e.message().contains(QStringLiteral("1 s"))) << e.message().toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(dump)) << "no half-written backup is left";
}

// A database with no table at all, as a new installation's server has.
class EmptyDatabase {
public:
    // For SQLite only a path is chosen; the file appears when a connection opens it with
    // CreateIfMissing::Yes. For PostgreSQL the database is created here, with the process id in
    // its name so that parallel runs do not collide: process 4321 gets qvt_empty_4321.
    EmptyDatabase(Engine engine, const QString& folder)
    {
        if (engine == Engine::SQLite) {
            link_ = DataLink::sqlite(QDir(folder).filePath(QStringLiteral("novo.db")));
        } else {
            name_ = QStringLiteral("qvt_empty_%1").arg(QCoreApplication::applicationPid());
            auto admin = qv::test::postgresAdmin();
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name_));
            // template0 holds only the standard objects and accepts an encoding other than the
            // template's own.
            admin->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name_));
            link_ = admin->dataLink();
            link_.database = name_;
        }
    }
    ~EmptyDatabase()
    {
        // name_ stays empty for SQLite, where there is nothing to drop. FORCE ends sessions still
        // connected, which would otherwise make the server refuse.
        if (!name_.isEmpty())
            qv::test::postgresAdmin()->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    }
    const DataLink& link() const { return link_; }

private:
    QString name_;
    DataLink link_;
};

TEST_F(Faults, TwoWorkstationsStartingOnAnEmptyDatabaseBothStart)
{
    EmptyDatabase empty(engine(), saDir());
    // Holds both desks until each has its connection open, so that their ensureSchema calls really
    // compete.
    std::latch ready(2);
    // Each thread writes only its own slot, and both are read after the joins, so no lock is
    // needed.
    QString errors[2];
    auto start = [&](int desk) {
        bool arrived = false;
        try {
            auto c = Connection::open(empty.link(), QStringLiteral("desk"), CreateIfMissing::Yes);
            // Set before the latch is touched, so each thread counts it down exactly once, even if
            // ensureSchema throws later.
            arrived = true;
            ready.arrive_and_wait();
            ensureSchema(*c);
        } catch (const DbError& e) {
            errors[desk] = e.message();
        }
        // A desk that could not open must not leave the other one waiting.
        if (!arrived)
            ready.count_down();
    };
    std::thread a(start, 0), b(start, 1);
    a.join();
    b.join();
    EXPECT_EQ(errors[0], QString());
    EXPECT_EQ(errors[1], QString());
    auto c = Connection::open(empty.link(), QStringLiteral("check"));
    // Two rows would mean that both desks filled the table, none that neither did.
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM Sacvar")).toInt(), 1);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM Sacvar2")).toInt(), 1);
}

TEST_F(Faults, SchemaLockLetsOneWorkstationInAtATime)
{
    std::atomic<bool> firstInside { false }, secondInside { false }, overlapped { false }, secondSawTheWork { false };
    std::latch firstHasIt(1);
    QString error;
    std::thread second([&] {
        try {
            auto c = openConnection(QStringLiteral("second"));
            firstHasIt.wait();
            SchemaLock lock(*c);
            secondInside = true;
            // The first desk clears firstInside before releasing its lock, so reading true here
            // means both were inside together.
            overlapped = firstInside.load();
            secondSawTheWork = c->dialect().tableExists(*c, QStringLiteral("EnsaioTrava"));
        } catch (const DbError& e) {
            error = e.message();
        }
    });
    {
        SchemaLock lock(db());
        firstInside = true;
        firstHasIt.count_down();
        db().exec(QStringLiteral("CREATE TABLE EnsaioTrava (X INTEGER)"));
        // Gives the second desk time to reach its SchemaLock; otherwise the next check could pass
        // merely because it had not tried yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_FALSE(secondInside.load());
        // Must come before the closing brace releases the lock, or the second desk could enter and
        // record a false overlap.
        firstInside = false;
    }
    second.join();
    EXPECT_EQ(error, QString());
    EXPECT_TRUE(secondInside.load());
    EXPECT_FALSE(overlapped.load());
    EXPECT_TRUE(secondSawTheWork.load()) << "the work done under the lock is kept when it is released";
}

TEST_F(Faults, OpeningFailuresSayWhatAndWhy)
{
    // The proxy itself refuses the login, so this case runs under SQLite as well; the engine and
    // login fields are therefore set by hand.
    PgProxy refusing(link(), PgProxy::Mode::RefuseLogin);
    DataLink wrongPassword = refusing.link();
    wrongPassword.engine = Engine::PostgreSQL;
    wrongPassword.database = QStringLiteral("quorvale");
    wrongPassword.user = QStringLiteral("recepcao");
    wrongPassword.password = QStringLiteral("errada");

    DataLink missing = link();
    if (engine() == Engine::SQLite)
        missing.file = QDir(saDir()).filePath(QStringLiteral("compartilhado/Quorvale.db"));
    else
        missing.database = QStringLiteral("qvt_inexistente");

    struct Case {
        const char* what;
        DataLink link;
        QStringList said;
    } cases[] = {
        { "wrong password", wrongPassword,
            { QStringLiteral("password authentication failed"), QStringLiteral("recepcao"), QStringLiteral("127.0.0.1") } },
        { "missing database", missing, { engine() == Engine::SQLite ? missing.file : missing.database, missing.describe() } },
    };
    for (const Case& c : cases) {
        try {
            // Without CreateIfMissing::Yes, opening must fail rather than create the database.
            Connection::open(c.link, QStringLiteral("desk"));
            ADD_FAILURE() << c.what << ": opened";
        } catch (const DbError& e) {
            for (const QString& part : c.said)
                EXPECT_TRUE(e.message().contains(part))
                    << c.what << ": " << e.message().toStdString() << " lacks " << part.toStdString();
        }
    }
    if (engine() == Engine::SQLite) {
        EXPECT_FALSE(QFile::exists(missing.file)) << "a link naming a missing file creates nothing";
    }
}

} // namespace

} // namespace faults_dbtest
