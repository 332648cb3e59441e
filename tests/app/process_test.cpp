#include "program.h"

#include <QCryptographicHash>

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

// A mistake in a function declaration file ends the start before anything
// touches the database, told on the screen with the file and the mistake
// (and in the log): on a fresh folder no database is made, an existing one
// is left as it was.
class DeclarationMistake : public qv::test::Program {
protected:
    void SetUp() override { makeFolders(); }
    // Every file of the SA folder but the log, with a digest of what it holds.
    QStringList saFiles() const
    {
        QStringList files;
        for (const QString& name : QDir(sa).entryList(QDir::Files)) {
            if (name == QStringLiteral("quorvale.log"))
                continue;
            QFile f(QDir(sa).filePath(name));
            const QByteArray held = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
            files << name + u' ' + QString::fromLatin1(QCryptographicHash::hash(held, QCryptographicHash::Sha256).toHex());
        }
        return files;
    }
};

TEST_F(DeclarationMistake, EndsTheStartToldBeforeAnyTableIsTouched)
{
    const QByteArray entry = R"({"place": 7, "bar": "Principal", "path": "Cadastro|Teste", "item": "MNTESTE")";
    const struct {
        const char* what;
        QByteArray declared;
        const char* told;
    } cases[] = {
        { "a key it does not know", "{\"entries\": [" + entry + ", \"windw\": \"TFRMALUNOS\"}]}", "unknown field windw" },
        { "a misspelt window", "{\"entries\": [" + entry + ", \"window\": \"TFRMALUNOSS\"}]}",
            "menu entry MNTESTE opens window TFRMALUNOSS, which no code registers" },
        { "an unknown right", "{\"entries\": [" + entry + ", \"right\": \"C_ALUNOSS\"}]}",
            "menu entry MNTESTE is guarded by right C_ALUNOSS, which no file declares" },
    };
    for (const bool existing : { false, true }) {
        if (existing)
            prepare();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (existing ? ", an existing database" : ", a fresh folder"));
            const QStringList before = saFiles();
            ASSERT_EQ(before.filter(QStringLiteral("Quorvale.db ")).size(), existing ? 1 : 0) << before.join(u' ').toStdString();
            QTemporaryDir declarations;
            const QString file = declarations.filePath(QStringLiteral("teste.json"));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.declared);
            f.close();
            QProcess* p = launch(QString(),
                { { QStringLiteral("QUORVALE_TEST_CONSOLE"), QStringLiteral("1") },
                    { QStringLiteral("QUORVALE_TEST_DECLARATIONS"), declarations.path() } });
            ASSERT_NE(p, nullptr);
            Desk desk(*p);
            const QString box = desk.waitFor(QStringLiteral("box: "), qv::test::kProgramStartMs);
            EXPECT_TRUE(box.startsWith(QStringLiteral("box: Entre em contato com SUPORTE !"))) << box.toStdString();
            EXPECT_TRUE(box.contains(file + QStringLiteral(": ") + QString::fromLatin1(c.told))) << box.toStdString();
            // While it is told, and after its OK has ended the program.
            EXPECT_EQ(saFiles(), before);
            desk.send(QStringLiteral("enter"));
            ASSERT_TRUE(p->waitForFinished(qv::test::kProgramStartMs)) << desk.seen().join(u'\n').toStdString();
            EXPECT_EQ(p->exitCode(), 1);
            EXPECT_EQ(saFiles(), before);
            QFile log(QDir(sa).filePath(QStringLiteral("quorvale.log")));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            const QStringList logged = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
            ASSERT_FALSE(logged.isEmpty());
            EXPECT_TRUE(logged.last().trimmed().endsWith(file + QStringLiteral(": ") + QString::fromLatin1(c.told)))
                << logged.last().toStdString();
            stopAll();
        }
    }
}

// The first start of a fresh SA folder, as a newcomer's `./build.sh run`,
// on a machine without /dev/lp0: once logged in, the person is told once that
// LPT1 prints into a file of the SA folder, which portas.txt now names. The
// next start tells nothing and leaves portas.txt as it is; a workstation
// that has never logged in is told again.
class FirstStart : public qv::test::Program {
protected:
    void SetUp() override { makeFolders(); } // nothing of the SA folder made before
    // Every box answered by Enter until the window is in front and, when
    // given, a box saying that was told: states, however long the start takes.
    static bool answerBoxesUntil(qv::test::Desk& desk, const QString& window, const QString& toldFirst = QString())
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < qv::test::kProgramStartMs && desk.running()) {
            desk.send(QStringLiteral("front"));
            const QString front = desk.waitFor(QStringLiteral("front: "), qv::test::kHangMs);
            if (front == QStringLiteral("front: QMessageBox"))
                desk.send(QStringLiteral("enter"));
            else if (front == QStringLiteral("front: ") + window
                && (toldFirst.isEmpty() || !desk.seen().filter(QStringLiteral("box: ") + toldFirst).isEmpty()))
                return true;
            else
                QThread::msleep(100);
        }
        return false;
    }
    // The start through its login by the console's lines: what was told.
    QStringList startAndLogIn(const QString& toldAfterLogin = QString(), bool workstationOne = true)
    {
        QProcess* p = launch(QString(), { { QStringLiteral("QUORVALE_TEST_CONSOLE"), QStringLiteral("1") } });
        EXPECT_NE(p, nullptr);
        if (!p)
            return {};
        qv::test::Desk desk(*p);
        // The run's backup is told over the login's dialog, before its keys;
        // only the first workstation takes it.
        EXPECT_TRUE(answerBoxesUntil(
            desk, QStringLiteral("PDLGACESSO"), workstationOne ? QStringLiteral("Backup realizado com sucesso !") : QString()))
            << desk.seen().join(u'\n').toStdString();
        for (const char* line : { "type 99", "enter", "type QUORVA", "enter" })
            desk.send(QString::fromLatin1(line));
        // What the login brings is answered until the main window is in front.
        EXPECT_TRUE(answerBoxesUntil(desk, QStringLiteral("FRMSAPRINCIPAL"), toldAfterLogin))
            << desk.seen().join(u'\n').toStdString();
        const bool in = desk.waitForLogin(QStringLiteral("99"), qv::test::kProgramStartMs);
        EXPECT_TRUE(in) << desk.seen().join(u'\n').toStdString();
        stopAll();
        QStringList told;
        for (const QString& line : desk.seen())
            if (line.startsWith(QStringLiteral("box: ")))
                told << line;
        return told;
    }
};

TEST_F(FirstStart, AReceiptPortWithoutItsDeviceGoesToAFileOfTheSaFolderToldOnce)
{
    if (QFileInfo::exists(QStringLiteral("/dev/lp0")))
        GTEST_SKIP() << "this machine has /dev/lp0";
    const QString portas = QDir(sa).filePath(QStringLiteral("portas.txt"));
    const QString file = QDir(sa).filePath(QStringLiteral("impressora-LPT1.txt"));
    const QStringList first = startAndLogIn(QStringLiteral("Porta LPT1"));
    EXPECT_EQ(first.filter(QStringLiteral("Porta LPT1")).size(), 1) << first.join(u'\n').toStdString();
    EXPECT_TRUE(first.filter(QStringLiteral("Porta LPT1")).value(0).contains(file));
    QFile f(portas);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    f.close();
    EXPECT_TRUE(written.contains(QStringLiteral("LPT1=%1").arg(file).toUtf8())) << written.toStdString();
    const QStringList second = startAndLogIn();
    EXPECT_TRUE(second.filter(QStringLiteral("Porta LPT1")).isEmpty()) << second.join(u'\n').toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), written);
    f.close();
    // Another workstation of the same academy, its data link written by hand
    // (a generated academy's desk): at its first login it gets the same file.
    ASSERT_TRUE(QFile::remove(portas));
    ASSERT_TRUE(QFile::remove(QDir(sa).filePath(QStringLiteral("PDR.txt"))));
    const QStringList workstation = startAndLogIn(QStringLiteral("Porta LPT1"), false);
    EXPECT_EQ(workstation.filter(QStringLiteral("Porta LPT1")).size(), 1) << workstation.join(u'\n').toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), written);
}

} // namespace

} // namespace process_test
