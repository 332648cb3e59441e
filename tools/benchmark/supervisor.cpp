#include "supervisor.h"

#include "actions.h"
#include "desk.h"
#include "workingcopy.h"

#include "platform/db/schema.h"
#include "platform/progress/progress.h"
#include "reports/processes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace qv::tools {
namespace {

volatile std::sig_atomic_t g_signal = 0;
volatile pid_t g_child = 0;

// Told to the process at work and every process it started, which end; the
// copy goes after them.
void onSignal(int signal)
{
    g_signal = signal;
    if (g_child > 0)
        ::kill(-g_child, signal);
}

void catchSignals()
{
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        sigaction(signal, &action, nullptr);
}

// A stage of the benchmark in a process of its own, its output the
// benchmark's; its exit code, or 128 and the signal that stopped us.
int runStage(const QStringList& args)
{
    QProcess p;
    startChild(p, args, QProcess::ForwardedChannels, true);
    if (!p.waitForStarted(-1)) {
        std::fprintf(stderr, "qv-benchmark: could not start a process of its own: %s\n", qPrintable(p.errorString()));
        return 1;
    }
    g_child = pid_t(p.processId());
    // A signal that came while it started.
    if (g_signal)
        ::kill(-g_child, g_signal);
    p.waitForFinished(-1);
    // What it started and left running (it crashed meanwhile) goes with it.
    ::kill(-g_child, SIGKILL);
    g_child = 0;
    if (g_signal)
        return 128 + g_signal;
    if (p.exitStatus() == QProcess::CrashExit) {
        std::fprintf(stderr, "qv-benchmark: the run ended abnormally (it crashed or was killed)\n");
        return 1;
    }
    return p.exitCode();
}

// The options given, but the database's: the stage gets its copy's.
QStringList withoutDatabase(QStringList args)
{
    args.removeFirst(); // the program
    for (const QString& option : { QStringLiteral("--link"), QStringLiteral("--sqlite") }) {
        const qsizetype i = args.indexOf(option);
        if (i >= 0)
            args.remove(i, std::min<qsizetype>(2, args.size() - i));
    }
    return args;
}

// A stage on a copy of the original made for it, removed once the stage's
// process has ended; stage gives its options from the copy's. A copy with
// uncached set has its pages put out of the system's file cache first.
int runOnCopy(
    const db::DataLink& original, const QString& kind, bool uncached, const std::function<QStringList(const QStringList&)>& stage)
{
    const WorkingCopy copy(original, kind);
    if (!copy.made()) {
        std::fprintf(stderr, "qv-benchmark: a copy of the database could not be made: %s\n", qPrintable(copy.error()));
        return g_signal ? 128 + g_signal : 1;
    }
    if (g_signal)
        return 128 + g_signal;
    if (uncached) {
        if (const QString why = copy.leaveUncached(); !why.isEmpty()) {
            std::printf("%-58s not measured: %s\n", kFreshFromDisk, qPrintable(why));
            return 0;
        }
    }
    QTemporaryDir dir;
    QString error;
    const QStringList database = databaseArgs(copy.link(), dir, &error);
    if (database.isEmpty()) {
        std::fprintf(stderr, "qv-benchmark: %s\n", qPrintable(error));
        return 1;
    }
    return runStage(stage(database));
}

// Delivered at each turn of the event loop the work lets run, and posted again:
// the longest stretch between two is how long the desk did not answer.
class Heartbeat : public QObject {
public:
    Heartbeat()
    {
        since_.start();
        beat();
    }
    qint64 longestMs() const { return std::max(longest_, since_.elapsed()); }

protected:
    void customEvent(QEvent*) override
    {
        longest_ = std::max(longest_, since_.restart());
        beat();
    }

private:
    void beat() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

} // namespace

int superviseRun(const DatabaseChoice& original, const QStringList& args)
{
    catchSignals();
    WorkingCopy::removeLeftBehind(original.link);
    // Timed on a copy, thrown away at the end: the database given is left as it was found.
    int code = runOnCopy(original.link, QString(), false, [&](const QStringList& database) {
        return QStringList { QStringLiteral("--worker"), QStringLiteral("--copy-of"), original.link.describe() } + database
            + withoutDatabase(args);
    });
    const QString only = optionValue(args, QStringLiteral("--only"));
    const bool sqlite = original.link.engine == db::Engine::SQLite;
    // Once as the copy left its files in the system's cache and once read from the disk.
    QList<bool> fromDisk;
    if (QString::fromLatin1(kFreshFirstRun).contains(only))
        fromDisk << false;
    if (QString::fromLatin1(kFreshFromDisk).contains(only))
        fromDisk << true;
    if (g_signal || fromDisk.isEmpty())
        return code;
    std::printf("\nThe long report's first run on a copy of %s made for it, in a process of its own after the program's "
                "start (%s):\n",
        qPrintable(original.link.describe()),
        sqlite ? "a new file, in the system's file cache as its copying left it, then another with its pages put out of "
                 "that cache"
               : "a new database, none of its pages in the server's shared buffers but the copying's own few, the "
                 "system's file cache as the copying left it, then another with its files put out of that cache");
    std::fflush(stdout);
    for (const bool disk : fromDisk) {
        const int freshCode = runOnCopy(original.link, QStringLiteral("_fresh"), disk, [disk](const QStringList& database) {
            return QStringList { QStringLiteral("--fresh-probe"), disk ? QStringLiteral("disk") : QStringLiteral("copy") }
            + database;
        });
        code = code ? code : freshCode;
        if (g_signal)
            break;
    }
    return code;
}

int freshFirstRunProbe(db::Connection& c, bool fromDisk)
{
    const char* const name = fromDisk ? kFreshFromDisk : kFreshFirstRun;
    Desk desk;
    if (!startProgram(c, desk))
        return 1;
    flushCopy(c);
    // An academy whose months were kept already has them no more, as on its first run.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + reports::kKeptProcessesTable).toInt() > 0)
        c.exec(QStringLiteral("DELETE FROM ") + reports::kKeptProcessesTable);
    db::createScratchTable(c, reports::processesTable()); // as the processes window makes it on opening
    QElapsedTimer t;
    t.start();
    qint64 unansweredMs = 0;
    try {
        // As its window runs it: in a run of its own, whose box comes after a second.
        Heartbeat heartbeat;
        progress::run(QStringLiteral("Relatório de Processos por Período"), QString(), [&c] { processesFirstRun(c); });
        unansweredMs = heartbeat.longestMs();
    } catch (const std::exception& e) {
        std::printf("%-58s FAILED: %s\n", name, e.what());
        return 0;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("%-58s %10.3f ms  target %.0f ms  %s\n", name, ms, kLongRangeMs, ms < kLongRangeMs ? "ok" : "SLOW");
    std::printf("  the desk meanwhile: at most %lld ms without answering  target %.0f ms  %s\n",
        static_cast<long long>(unansweredMs), kAnswerMs, unansweredMs <= kAnswerMs ? "ok" : "SLOW");
    std::fflush(stdout);
    return 0;
}

} // namespace qv::tools
