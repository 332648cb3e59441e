#pragma once
#include "core/paths.h"
#include "frame/maindatabase.h"
#include "support/safolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace qv::test {

// The program's start through its login takes some seconds alone (the splash
// alone four), many times that under the sanitizers on a loaded machine: it
// is awaited up to this.
constexpr int kProgramStartMs = 90'000;

// The built program, started as a person starts it, from a folder of its own
// with an SA folder of its own.
class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        makeFolders();
        prepare();
    }
    // The program's folder and its SA folder.
    void makeFolders()
    {
        ASSERT_TRUE(dir.isValid());
        exe = dir.filePath(QStringLiteral("quorvale"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVALE_EXE), exe));
        sa = dir.filePath(QStringLiteral("SA"));
        pointed.emplace(sa);
    }
    // The database made as the program makes it at its first start, and a
    // workstation whose ports are set up: its first login tells nothing of
    // the receipt port, whether this machine has its device or not.
    void prepare()
    {
        // The daily backup would put its own message box in the way of the typed keys.
        change(QStringLiteral("UPDATE Sacvar2 SET BACKUP_SISTEMA = 'Não'"));
        QFile ports(qv::saPath(QStringLiteral("portas.txt")));
        ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
        ports.write("# as the machine has them\n");
    }
    void change(const QString& sql)
    {
        QString error;
        auto db = qv::frame::openMainDatabase(&error);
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
        pointed.reset();
    }

    // Starts the program with the keys typed into its login and these
    // variables besides; null when it does not start.
    QProcess* launch(const QString& keys, const QList<QPair<QString, QString>>& variables = {})
    {
        running.push_back(std::make_unique<QProcess>());
        QProcess& p = *running.back();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUORVALE_SA"), sa);
        env.insert(QStringLiteral("QUORVALE_LOGIN_KEYS"), keys);
        for (const auto& [name, value] : variables)
            env.insert(name, value);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!workingFolder.isEmpty())
            p.setWorkingDirectory(workingFolder);
        if (wrapper.isEmpty())
            p.start(exe, {});
        else
            p.start(wrapper.first(), wrapper.mid(1) << exe);
        return p.waitForStarted(kProgramStartMs) ? &p : nullptr;
    }

    // Runs the program with the keys typed into its login; the exit code, or
    // -1 when it is still running after the time limit (it is left running,
    // holding its lock, until the test ends).
    int run(const QString& keys, int limitMs = kProgramStartMs)
    {
        QProcess* started = launch(keys);
        if (!started)
            return -2;
        QProcess& p = *started;
        if (!p.waitForFinished(limitMs)) {
            // Where it stood, for a run that never ended.
            QFile log(QDir(sa).filePath(QStringLiteral("quorvale.log")));
            const QByteArray logged = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
            std::cerr << "still running after " << limitMs << " ms; its output: " << p.readAllStandardOutput().toStdString()
                      << "; its log: " << logged.toStdString() << std::endl;
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> running;
    QString exe;
    QString sa;
    // The folder the program is started in; empty: the test's own.
    QString workingFolder;
    // A program that starts it (its arguments, the program's path last), as
    // one that gives it a mount of its own; empty: none.
    QStringList wrapper;
    std::optional<SaPointedAt> pointed;
};

// The program run with its test console (see frame/testconsole.h): lines
// sent to it are a person's actions, the lines it writes what is shown.
class Desk {
public:
    explicit Desk(QProcess& p)
        : p_(p)
    {
    }
    void send(const QString& line)
    {
        p_.write((line + u'\n').toUtf8());
        p_.waitForBytesWritten(1000);
    }
    // The next line written that starts with prefix, within the time; empty
    // when none came. Earlier lines are kept in seen().
    QString waitFor(const QString& prefix, int limitMs)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            while (p_.canReadLine()) {
                const QString line = QString::fromUtf8(p_.readLine()).trimmed();
                seen_ << line;
                if (line.startsWith(prefix))
                    return line;
            }
            const qint64 left = limitMs - t.elapsed();
            if (left <= 0 || p_.state() != QProcess::Running)
                return QString();
            p_.waitForReadyRead(int(qMin<qint64>(left, 200)));
        }
    }
    // Asks until the answer to the question is the one given.
    bool waitUntil(const QString& question, const QString& answer, int limitMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < limitMs) {
            send(question);
            if (waitFor(question + QStringLiteral(": "), 2000) == question + QStringLiteral(": ") + answer)
                return true;
            QThread::msleep(200);
        }
        return false;
    }
    // Until the user has logged in and the main window is in front.
    bool waitForLogin(const QString& user, int limitMs)
    {
        return waitUntil(QStringLiteral("user"), user, limitMs)
            && waitUntil(QStringLiteral("front"), QStringLiteral("FRMSAPRINCIPAL"), limitMs);
    }
    // Lets the program run on for a while, gathering what it writes.
    void idle(int ms) { waitFor(QStringLiteral("\x01"), ms); }
    const QStringList& seen() const { return seen_; }
    bool running() const { return p_.state() == QProcess::Running; }

private:
    QProcess& p_;
    QStringList seen_;
};

} // namespace qv::test
