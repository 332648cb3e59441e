#include "shell/maindatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The built program, started as a person starts it, from a folder of its own
// with an SA folder of its own.
class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        exe = dir.filePath(QStringLiteral("quorvale"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVALE_EXE), exe));
        sa = dir.filePath(QStringLiteral("SA"));
        qputenv("QUORVALE_SA", sa.toLocal8Bit());
        // The daily backup would put its own message box in the way of the typed keys.
        change(QStringLiteral("UPDATE Sacvar2 SET BACKUP_SISTEMA = 'Não'"));
    }
    void change(const QString& sql)
    {
        QString error;
        auto db = qv::shell::openMainDatabase(&error);
        ASSERT_TRUE(db) << error.toStdString();
        db->exec(sql);
    }
    void stopAll()
    {
        for (auto& p : running) {
            p->kill();
            p->waitForFinished(5000);
        }
        running.clear();
    }
    void TearDown() override
    {
        stopAll();
        qunsetenv("QUORVALE_SA");
    }

    // Runs the program with the keys typed into its login; the exit code, or
    // -1 when it is still running after the time limit (it is left running,
    // holding its lock, until the test ends).
    int run(const QString& keys, int limitMs = 40000)
    {
        running.push_back(std::make_unique<QProcess>());
        QProcess& p = *running.back();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUORVALE_SA"), sa);
        env.insert(QStringLiteral("QUORVALE_LOGIN_KEYS"), keys);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(exe, {});
        if (!p.waitForStarted(10000))
            return -2;
        // The splash alone takes four seconds.
        if (!p.waitForFinished(limitMs))
            return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> running;
    QString exe;
    QString sa;
};

TEST_F(Program, ALoginThatFailsThreeTimesEndsTheProcess)
{
    // Three unregistered codes, each message answered with Enter, then "Usuário sem acesso !".
    EXPECT_EQ(run(QStringLiteral("11\n\n12\n\n13\n\n\n")), 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(sa).filePath(QStringLiteral("PDR.txt")))) << "the login never ran";
    // An installed program's folder is not writable, and workstations on one machine share it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("quorvale")});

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

} // namespace
