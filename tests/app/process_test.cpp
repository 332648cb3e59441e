#include "program.h"

// Its own namespace: the folder's test files are compiled together.
namespace process_test {

namespace {

using Program = qv::test::Program;
using qv::test::Desk;

TEST_F(Program, ALoginThatFailsThreeTimesEndsTheProcess)
{
    // Three unregistered codes, each message answered with Enter, then "Usuário sem acesso !".
    EXPECT_EQ(run(QStringLiteral("11\n\n12\n\n13\n\n\n")), 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(sa).filePath(QStringLiteral("PDR.txt")))) << "the login never ran";
    // An installed program's folder is not writable, and workstations on one machine share it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("quorvale") });

    // The next start gets past the single-instance check (a second copy would
    // end at once with 0) and reaches the login: three wrong passwords.
    EXPECT_EQ(run(QStringLiteral("99\nAAAAAA\n\nBBBBBB\n\nCCCCCC\n\n\n")), 1);
}

TEST_F(Program, ParametersWithoutTheirRowAreToldBeforeTheProcessEnds)
{
    change(QStringLiteral("DELETE FROM Sacvar"));
    // With no key to answer it, the message waits on screen: the program did not end unheard.
    EXPECT_EQ(run(QString(), 12000), -1);
    stopAll();
    // Its OK ends the process.
    EXPECT_EQ(run(QStringLiteral("\n")), 1);
}

// The splash is the first thing shown, and stays its four seconds: the
// database and the main window are made meanwhile, and the login comes after.
TEST_F(Program, TheSplashComesFirstAndTheLoginAfterItsTime)
{
    QProcess* p = launch(QString(), { { QStringLiteral("QUORVALE_TEST_CONSOLE"), QStringLiteral("1") } });
    ASSERT_NE(p, nullptr);
    Desk desk(*p);
    ASSERT_EQ(desk.waitFor(QStringLiteral("shown: "), qv::test::kProgramStartMs), QStringLiteral("shown: TFRMVERSAO"));
    EXPECT_EQ(desk.seen(), QStringList { QStringLiteral("shown: TFRMVERSAO") }) << "nothing before the splash";
    QElapsedTimer sinceSplash;
    sinceSplash.start();
    ASSERT_TRUE(desk.waitUntil(QStringLiteral("front"), QStringLiteral("PDLGACESSO"), qv::test::kProgramStartMs))
        << desk.seen().join(u'\n').toStdString();
    // Its timer starts as it is shown, before this test reads that it was:
    // a busy machine's delay in reading is left room.
    EXPECT_GE(sinceSplash.elapsed(), 3000) << "the login came before the splash had its time";
    for (const QString& line : desk.seen())
        EXPECT_FALSE(line.startsWith(QStringLiteral("box: "))) << line.toStdString();
}

// A database that cannot be reached while the splash shows is told once it has gone.
TEST_F(Program, AnUnreachableDatabaseIsToldAfterTheSplash)
{
    qv::db::DataLink link;
    link.engine = qv::db::Engine::PostgreSQL;
    link.host = dir.filePath(QStringLiteral("sem-servidor"));
    link.database = QStringLiteral("quorvale");
    link.user = QStringLiteral("recepcao");
    ASSERT_TRUE(link.write(QDir(sa).filePath(QStringLiteral("Quorvale.udl"))));
    QProcess* p = launch(QString(), { { QStringLiteral("QUORVALE_TEST_CONSOLE"), QStringLiteral("1") } });
    ASSERT_NE(p, nullptr);
    Desk desk(*p);
    ASSERT_EQ(desk.waitFor(QStringLiteral("shown: "), qv::test::kProgramStartMs), QStringLiteral("shown: TFRMVERSAO"));
    QElapsedTimer sinceSplash;
    sinceSplash.start();
    const QString box = desk.waitFor(QStringLiteral("box: "), qv::test::kProgramStartMs);
    EXPECT_TRUE(box.startsWith(QStringLiteral("box: Entre em contato com SUPORTE !"))) << desk.seen().join(u'\n').toStdString();
    EXPECT_GE(sinceSplash.elapsed(), 3000) << "told while the splash showed";
    // Each message answered, the program ends.
    for (int i = 0; i < 5 && desk.running(); ++i) {
        desk.send(QStringLiteral("enter"));
        p->waitForFinished(3000);
    }
    ASSERT_EQ(p->state(), QProcess::NotRunning) << desk.seen().join(u'\n').toStdString();
    EXPECT_EQ(p->exitCode(), 1);
}

} // namespace

} // namespace process_test
