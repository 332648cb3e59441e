#include "asadesk.h"

#include "platform/ui/functionwindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <vector>

namespace qv::tools {
namespace {

// A window's target at its first opening.
constexpr double kFirstPaintMs = 50;
// Each step of a start (the splash, the login, a window's paint) is awaited up to this.
constexpr int kDeskStepMs = 60000;

bool g_display = false;

// The program started as a person starts it, its test console answering
// (frame/testconsole.h), each line it writes with the time it was read.
class Started {
public:
    Started(const QString& program, const QString& sa)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (g_display)
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        else
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUORVALE_SA"), sa);
        env.insert(QStringLiteral("QUORVALE_TEST_CONSOLE"), QStringLiteral("1"));
        env.insert(QStringLiteral("QUORVALE_LOGIN_KEYS"), QStringLiteral("99\nQUORVA\n"));
        p_.setProcessEnvironment(env);
        p_.setStandardErrorFile(QProcess::nullDevice());
        // A desk's priority on every core, whatever the benchmark was given.
        p_.setChildProcessModifier([] {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const sched_param normal {};
            sched_setscheduler(0, SCHED_OTHER, &normal);
            setpriority(PRIO_PROCESS, 0, 0);
            cpu_set_t every;
            CPU_ZERO(&every);
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                CPU_SET(cpu, &every);
            sched_setaffinity(0, sizeof every, &every);
        });
        clock_.start();
        p_.start(program, {});
        p_.waitForStarted(10000);
    }
    ~Started()
    {
        p_.kill();
        p_.waitForFinished(5000);
    }
    void send(const QByteArray& line) { p_.write(line + '\n'); }
    // The next line that starts with prefix and the time it was read; boxes
    // on the way are answered with Enter. Empty when none came in time.
    QByteArray next(const QByteArray& prefix, double* at)
    {
        const qint64 limit = clock_.elapsed() + kDeskStepMs;
        while (clock_.elapsed() < limit && p_.state() == QProcess::Running) {
            for (qsizetype end; (end = pending_.indexOf('\n')) >= 0;) {
                const QByteArray line = pending_.left(end).trimmed();
                pending_.remove(0, end + 1);
                if (line.startsWith("box: "))
                    send("enter");
                if (line.startsWith(prefix)) {
                    *at = clock_.nsecsElapsed() / 1e6;
                    return line.mid(prefix.size());
                }
            }
            if (p_.waitForReadyRead(100))
                pending_ += p_.readAllStandardOutput();
        }
        return {};
    }
    // Asks which window is in front until the main window is, with a user logged in.
    bool awaitLogin(double* at)
    {
        const qint64 limit = clock_.elapsed() + kDeskStepMs;
        while (clock_.elapsed() < limit) {
            send("front");
            const QByteArray front = next("front: ", at);
            if (front.isEmpty())
                return false;
            if (front == "FRMSAPRINCIPAL") {
                // The code typed is the user's only once the login has closed.
                send("user");
                if (!next("user:", at).trimmed().isEmpty())
                    return true;
            }
            QThread::msleep(100);
        }
        return false;
    }
    // Ended in order, so that the next start finds the file as a desk's
    // closing leaves it (on SQLite no whole-file check beside the desk).
    bool quit(int limitMs)
    {
        send("quit");
        return p_.waitForFinished(limitMs) && p_.exitStatus() == QProcess::NormalExit && p_.exitCode() == 0;
    }
    double residentMb() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(p_.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.simplified().split(' ').value(1).toDouble() / 1024;
        return -1;
    }

private:
    QProcess p_;
    QElapsedTimer clock_;
    QByteArray pending_;
};

} // namespace

bool writeSaFolder(const QString& folder, const db::DataLink& link)
{
    QString error;
    if (!link.write(QDir(folder).filePath(QStringLiteral("Quorvale.udl")), &error)) {
        std::fprintf(stderr, "qv-benchmark: %s\n", qPrintable(error));
        return false;
    }
    QFile pdr(QDir(folder).filePath(QStringLiteral("PDR.txt")));
    if (!pdr.open(QIODevice::WriteOnly))
        return false;
    pdr.write("3\n");
    return true;
}

QStringList deskPicks(const QString& windowClass)
{
    for (const ui::MenuEntry& e : ui::FunctionWindows::global().entries()) {
        if (!e.window || windowClass != QLatin1String(e.window)
            || (e.mode != ui::MenuEntry::Mode::Child && e.mode != ui::MenuEntry::Mode::Modal))
            continue;
        const QString item = QString::fromLatin1(e.item);
        if (e.bar == ui::MenuEntry::Bar::Retaguarda || e.has(ui::MenuEntry::BackOfficeOnly))
            return { QStringLiteral("MnRetaguardaP"), item };
        return { item };
    }
    return {};
}

void noteDisplay()
{
    // Told on to the benchmark's own processes, which draw offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QV_BENCHMARK_DISPLAY", "1");
    g_display = !qEnvironmentVariableIsEmpty("QV_BENCHMARK_DISPLAY");
}

bool measureAsADesk(const QString& program, const db::DataLink& link, const QStringList& windowClasses, int count)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !writeSaFolder(dir.path(), link))
        return false;
    std::printf("\nAs a desk feels it: the program itself (%s), at normal priority on every core, on %s, its login typed;\n"
                "a start of its own for each window, picked from its menu once the main window is up; the first paint\n"
                "timed from the pick by the program's clock:\n",
        qPrintable(program),
        g_display ? qPrintable(QStringLiteral("the display %1").arg(qEnvironmentVariable("DISPLAY")))
                  : "Qt's offscreen platform (no display here)");
    std::fflush(stdout);
    bool allMet = true;
    // The benchmark's own starts were killed: the first start after them
    // reads the whole SQLite file beside the desk, half a minute on a full
    // academy. One start ends in order once that is over, and so does each
    // timed one.
    if (link.engine == db::Engine::SQLite) {
        Started first(program, dir.path());
        double at = -1;
        if (!first.awaitLogin(&at) || !first.quit(kDeskStepMs * 3))
            std::printf("  (the start before the timed ones did not end in order: the first timed start may check the "
                        "whole file beside the desk)\n");
    }
    std::vector<double> splashes, mains, memories;
    int timed = 0;
    for (const QString& windowClass : windowClasses) {
        if (timed == count)
            break;
        const QStringList picks = deskPicks(windowClass);
        if (picks.isEmpty()) {
            std::printf("  window %-40s opened by no menu entry of its own: not timed here\n", qPrintable(windowClass));
            continue;
        }
        Started desk(program, dir.path());
        double splash = -1, main = -1, painted = -1, picked = -1;
        QByteArray said;
        QString offHere;
        desk.next("shown: TFRMVERSAO", &splash);
        if (splash >= 0) {
            if (desk.awaitLogin(&main)) {
                const double memory = desk.residentMb();
                // Each item picked as a person picks it, shown and enabled
                // where it is: one this academy leaves off opens nothing.
                for (qsizetype i = 0; i < picks.size() && offHere.isEmpty(); ++i) {
                    const QByteArray item = picks.at(i).toLatin1();
                    double asked = -1;
                    desk.send("pickable " + item);
                    if (desk.next("pickable: " + item + ' ', &asked) != "yes")
                        offHere = picks.at(i);
                    else
                        desk.send((i + 1 < picks.size() ? "menu " : "timed ") + item);
                }
                if (offHere.isEmpty()) {
                    said = desk.next("painted: ", &picked);
                    const QList<QByteArray> words = said.split(' ');
                    bool ok = false;
                    painted = words.size() == 2 ? words.at(1).toDouble(&ok) : -1;
                    if (!ok)
                        painted = -1;
                    splashes.push_back(splash);
                    mains.push_back(main);
                    memories.push_back(memory);
                }
            }
        }
        desk.quit(kDeskStepMs);
        if (!offHere.isEmpty()) {
            std::printf("  window %-40s not opened by a desk here: %s cannot be picked (%s): not timed here\n",
                qPrintable(windowClass), qPrintable(offHere), qPrintable(picks.join(QStringLiteral(" > "))));
            continue;
        }
        ++timed;
        if (painted < 0) {
            allMet = false;
            std::printf("  window %-40s no first paint seen (splash at %.0f ms, main window at %.0f ms)\n",
                qPrintable(windowClass), splash, main);
            continue;
        }
        allMet = allMet && painted < kFirstPaintMs;
        std::printf("  window %-40s first paint %8.1f ms  target %.0f ms  %s   (%s painted; splash at %.0f ms, logged in "
                    "at %.0f ms, %.1f MB resident then)\n",
            qPrintable(windowClass), painted, kFirstPaintMs, painted < kFirstPaintMs ? "ok" : "SLOW",
            qPrintable(QString::fromUtf8(said.split(' ').value(0))), splash, main, memories.back());
        std::fflush(stdout);
    }
    if (!splashes.empty())
        std::printf("as a desk: the splash on screen %.0f to %.0f ms from the process's start, the main window after the "
                    "login at %.0f to %.0f ms, %.1f to %.1f MB resident then\n",
            *std::min_element(splashes.begin(), splashes.end()), *std::max_element(splashes.begin(), splashes.end()),
            *std::min_element(mains.begin(), mains.end()), *std::max_element(mains.begin(), mains.end()),
            *std::min_element(memories.begin(), memories.end()), *std::max_element(memories.begin(), memories.end()));
    std::fflush(stdout);
    return allMet;
}

} // namespace qv::tools
