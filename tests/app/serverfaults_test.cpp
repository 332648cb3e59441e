#include "program.h"

#include "cashregister/cashday.h"
#include "cashregister/receiptnumbers.h"
#include "core/globals.h"
#include "platform/db/connection.h"
#include "support/hang.h"
#include "support/pgserver.h"

#include <QDate>
#include <csignal>
#include <functional>

// Its own namespace: the folder's test files are compiled together.
namespace serverfaults_test {

using namespace qv;
using qv::test::Desk;

namespace {

const QString kDatabase = QStringLiteral("desk");
// The statement limit these tests give the program, instead of its default of minutes.
constexpr int kLimitMs = 3000;

// The desk of workstation 1 on a PostgreSQL server of the test's own, its
// cash register open, started by each test as a person starts it.
class ServerFaults : public qv::test::Program {
protected:
    void SetUp() override
    {
        if (!server.usable()) {
            if (!qEnvironmentVariableIsEmpty("QV_REQUIRE_PG"))
                FAIL() << server.error().toStdString();
            GTEST_SKIP() << server.error().toStdString();
        }
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        ASSERT_TRUE(server.createDatabase(kDatabase)) << server.error().toStdString();
        makeFolders();
        ASSERT_TRUE(QDir().mkpath(sa));
        ASSERT_TRUE(server.link(kDatabase).write(QDir(sa).filePath(QStringLiteral("Quorvale.udl"))));
        prepare();

        QString error;
        auto db = frame::openMainDatabase(&error);
        ASSERT_TRUE(db) << error.toStdString();
        db->exec(QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('01', 'ANA')"));
        GlobalsOverride scope;
        LoginGlobals& g = globals();
        g.NUMERO_PDR = 1;
        g.USUARIO_ATUAL = "99";
        g.FILIAL_ATUAL = db->scalar(QStringLiteral("SELECT FILIAL FROM Sacvar2")).toString();
        cashregister::ensureSequencialTable(*db, 1);
        ASSERT_EQ(cashregister::postOpening(*db, { QDate::currentDate(), QStringLiteral("01 - ANA"), Money() }),
            db::PostingResult::Committed);
    }

    // Starts the desk, the master user's code and password typed into its login.
    Desk start(const QList<QPair<QString, QString>>& variables = {})
    {
        QProcess* p = launch(QStringLiteral("99\nQUORVA\n"),
            QList<QPair<QString, QString>> { { QStringLiteral("QUORVALE_TEST_CONSOLE"), QStringLiteral("1") } } + variables);
        EXPECT_NE(p, nullptr);
        return Desk(*p);
    }
    // Suprimento de Caixa with 50 and "TROCO" typed, the focus on Confirma.
    static void typeSupply(Desk& desk)
    {
        desk.send(QStringLiteral("menu MNSUPRIMENTODECAIXA"));
        desk.send(QStringLiteral("type 50"));
        desk.send(QStringLiteral("enter"));
        desk.send(QStringLiteral("type TROCO"));
        desk.send(QStringLiteral("enter"));
    }
    int supplies()
    {
        auto c = db::Connection::open(server.link(kDatabase), QStringLiteral("check"));
        return c->scalar(QStringLiteral("SELECT COUNT(*) FROM Suprimento")).toInt();
    }
    // Waits until the count of supplies is n.
    bool suppliesReach(int n, int limitMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < limitMs) {
            if (supplies() == n)
                return true;
            QThread::msleep(250);
        }
        return false;
    }
    // Answers every box in front until the main window is.
    static bool answerBoxes(Desk& desk)
    {
        for (int i = 0; i < 6; ++i) {
            desk.send(QStringLiteral("front"));
            const QString front = desk.waitFor(QStringLiteral("front: "), qv::test::kHangMs);
            if (front == QLatin1String("front: FRMSAPRINCIPAL") || front == QLatin1String("front: TFRMSUPRIMENTODECAIXA"))
                return true;
            desk.send(QStringLiteral("enter"));
            desk.idle(500);
        }
        return false;
    }
    // A supply typed and confirmed afterwards is committed.
    void supplyCommits(Desk& desk, int before)
    {
        desk.send(QStringLiteral("windows"));
        EXPECT_EQ(desk.waitFor(QStringLiteral("windows:"), qv::test::kHangMs), QStringLiteral("windows:"))
            << "the fault closes every window";
        typeSupply(desk);
        desk.send(QStringLiteral("click BBNCONFIRMA"));
        EXPECT_TRUE(suppliesReach(before + 1, qv::test::kHangMs)) << desk.seen().join(u'\n').toStdString();
        EXPECT_TRUE(desk.running());
    }
    bool shown(const Desk& desk, const QString& text) const
    {
        return std::any_of(desk.seen().cbegin(), desk.seen().cend(),
            [&](const QString& l) { return l.startsWith(QStringLiteral("box: ")) && l.contains(text); });
    }

    qv::test::ThrowawayServer server;
};

const QString kSupport = QStringLiteral("Entre em contato com SUPORTE");

// The server stops while a message box of a window waits, and starts again:
// both ways the box came to be (a posting that failed, a typing error).
TEST_F(ServerFaults, AnOutageWhileAMessageBoxWaitsLeavesTheDeskWorking)
{
    struct Case {
        const char* name;
        bool postingHeld;
    };
    for (const Case& c : { Case { "posting held on a lock", true }, Case { "validation box", false } }) {
        SCOPED_TRACE(c.name);
        const int before = supplies();
        Desk desk = start();
        ASSERT_TRUE(desk.waitForLogin(QStringLiteral("99"), qv::test::kProgramStartMs)) << desk.seen().join(u'\n').toStdString();
        std::unique_ptr<db::Connection> holder;
        if (c.postingHeld) {
            typeSupply(desk);
            holder = db::Connection::open(server.link(kDatabase), QStringLiteral("holder"));
            holder->exec(QStringLiteral("BEGIN"));
            holder->exec(QStringLiteral("LOCK TABLE recebimentodiario IN ACCESS EXCLUSIVE MODE"));
            desk.send(QStringLiteral("click BBNCONFIRMA"));
            desk.idle(1500); // the posting waits on the lock
        } else {
            desk.send(QStringLiteral("menu MNSUPRIMENTODECAIXA"));
            desk.send(QStringLiteral("click BBNCONFIRMA")); // no value: "Dado INCORRETO !"
            ASSERT_FALSE(desk.waitFor(QStringLiteral("box: Dado INCORRETO"), qv::test::kHangMs).isEmpty())
                << desk.seen().join(u'\n').toStdString();
        }
        ASSERT_TRUE(server.stop()) << server.error().toStdString();
        holder.reset();
        ASSERT_FALSE(desk.waitFor(QStringLiteral("box: ") + kSupport, qv::test::kHangMs).isEmpty())
            << desk.seen().join(u'\n').toStdString();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        ASSERT_TRUE(answerBoxes(desk)) << desk.seen().join(u'\n').toStdString();
        desk.idle(2500);
        ASSERT_TRUE(desk.running()) << desk.seen().join(u'\n').toStdString();
        EXPECT_EQ(supplies(), before) << "nothing of the failed posting is kept";
        supplyCommits(desk, before);
        stopAll();
    }
}

// The desk's own server process stops (as a stalled server does) in the
// middle of a posting for longer than the statement limit.
TEST_F(ServerFaults, AStalledPostingEndsWithinTheLimitAndTheSamePostingThenSucceeds)
{
    Desk desk = start({ { QStringLiteral("QUORVALE_DB_TIMEOUT_MS"), QString::number(kLimitMs) } });
    ASSERT_TRUE(desk.waitForLogin(QStringLiteral("99"), qv::test::kProgramStartMs)) << desk.seen().join(u'\n').toStdString();
    typeSupply(desk);
    const QList<qint64> backends = server.sessions(kDatabase, QStringLiteral("quorvale_main"));
    ASSERT_EQ(backends.size(), 1) << server.error().toStdString();
    const pid_t backend = pid_t(backends.front());
    // Held on a lock first, so that the posting is under way when its server process stops.
    auto holder = db::Connection::open(server.link(kDatabase), QStringLiteral("holder"));
    holder->exec(QStringLiteral("BEGIN"));
    holder->exec(QStringLiteral("LOCK TABLE recebimentodiario IN ACCESS EXCLUSIVE MODE"));
    desk.send(QStringLiteral("click BBNCONFIRMA"));
    desk.idle(500);
    ASSERT_EQ(::kill(backend, SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume { backend };
    holder->exec(QStringLiteral("ROLLBACK"));

    // Told while the server process still stands stopped: without the limit
    // the desk would wait for it as long as it stands.
    const QString box = desk.waitFor(QStringLiteral("box: "), qv::test::kHangMs);
    ASSERT_FALSE(box.isEmpty()) << desk.seen().join(u'\n').toStdString();
    EXPECT_EQ(supplies(), 0);

    ::kill(backend, SIGCONT);
    desk.idle(1000);
    EXPECT_EQ(supplies(), 0) << "the resumed server process must not finish the posting";
    ASSERT_TRUE(answerBoxes(desk)) << desk.seen().join(u'\n').toStdString();
    desk.idle(1500);
    answerBoxes(desk);
    supplyCommits(desk, 0);
}

// The server ends the desk's session while the desk stands idle (as a
// server restarted ends every session): its next action opens its window
// and posts, with no box in between, on a session made again.
TEST_F(ServerFaults, ADeskWhoseSessionTheServerEndedWhileIdleWorksAtItsNextAction)
{
    Desk desk = start();
    ASSERT_TRUE(desk.waitForLogin(QStringLiteral("99"), qv::test::kProgramStartMs)) << desk.seen().join(u'\n').toStdString();
    const QList<qint64> backends = server.sessions(kDatabase, QStringLiteral("quorvale_main"));
    ASSERT_EQ(backends.size(), 1) << server.error().toStdString();
    {
        auto admin = db::Connection::open(server.link(kDatabase), QStringLiteral("admin"));
        admin->scalar(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backends.front()));
    }
    QElapsedTimer gone;
    gone.start();
    while (server.sessions(kDatabase, QStringLiteral("quorvale_main")).contains(backends.front())
        && gone.elapsed() < qv::test::kHangMs)
        QThread::msleep(20);
    // The heartbeat's ticks go by meanwhile.
    desk.idle(2500);
    typeSupply(desk);
    ASSERT_TRUE(desk.waitUntil(QStringLiteral("front"), QStringLiteral("TFRMSUPRIMENTODECAIXA"), qv::test::kHangMs))
        << desk.seen().join(u'\n').toStdString();
    desk.send(QStringLiteral("click BBNCONFIRMA"));
    EXPECT_TRUE(suppliesReach(1, qv::test::kHangMs)) << desk.seen().join(u'\n').toStdString();
    EXPECT_FALSE(std::any_of(desk.seen().cbegin(), desk.seen().cend(), [](const QString& l) {
        return l.startsWith(QStringLiteral("box: "));
    })) << desk.seen().join(u'\n').toStdString();
    EXPECT_TRUE(desk.running());
}

// Every connection takes three seconds to open (a slow link).
TEST_F(ServerFaults, ADeskWhoseConnectionsOpenSlowlyStartsWithoutTheDatabaseMessage)
{
    ASSERT_TRUE(server.stop());
    ASSERT_TRUE(server.start({ QStringLiteral("pre_auth_delay=3") })) << server.error().toStdString();
    Desk desk = start();
    ASSERT_TRUE(desk.waitForLogin(QStringLiteral("99"), 2 * qv::test::kProgramStartMs)) << desk.seen().join(u'\n').toStdString();
    desk.idle(6000);
    EXPECT_FALSE(shown(desk, kSupport)) << desk.seen().join(u'\n').toStdString();
    EXPECT_TRUE(desk.running());
}

} // namespace

} // namespace serverfaults_test
