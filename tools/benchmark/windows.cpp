#include "windows.h"

#include "desk.h"
#include "timing.h"

#include "app/bootstrap.h"
#include "frame/mainwindow.h"
#include "platform/ui/functionwindows.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace qv::tools {
namespace {

// A window's target, first opening or warm.
constexpr double kWindowMs = 50;
// Runs of the warm figure, after the first opening.
constexpr int kWarmRuns = 3;
// A probe that has not ended by then is stopped: its window never came up.
constexpr int kProbeLimitMs = 180000;
// The main window's first paint is awaited up to this.
constexpr int kPaintedLimitMs = 30000;

struct Opened {
    QString windowClass;
    double first = 0, warm = 0;
};

// A person opens a window from a main window already on the screen: its first paint, which the
// platform asks for only after it is shown, is not the window's to pay.
void awaitPainted(QWidget& main)
{
    struct Painted : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            seen = seen || event->type() == QEvent::Paint;
            return false;
        }
    } painted;
    main.installEventFilter(&painted);
    QElapsedTimer waited;
    waited.start();
    while (!painted.seen && waited.elapsed() < kPaintedLimitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    main.removeEventFilter(&painted);
    QApplication::processEvents();
}

} // namespace

int windowProbe(db::Connection& c, const QStringList& windowClasses, bool traced)
{
    Desk desk;
    if (!startProgram(c, desk))
        return 1;
    awaitPainted(*desk.main);
    auto* area = desk.main->findChild<QMdiArea*>();
    // Made as the main window makes it, a child of its area (a dialog on its own), shown and painted,
    // then closed: false when it refused to open. A window of its own would take the focus from the
    // main window, which would then paint itself whole again, as it never does when a child opens.
    const auto open = [&](const ui::WindowFactory* factory) {
        if (!factory)
            return false;
        ui::WindowContext context { *desk.main, c };
        QPointer<QWidget> w;
        try {
            w = (*factory)(context);
        } catch (const std::exception&) {
        }
        if (!w)
            return false;
        QPointer<QMdiSubWindow> sub;
        if (area && !qobject_cast<QDialog*>(w.data()))
            sub = area->addSubWindow(w);
        w->show();
        QApplication::processEvents();
        delete w.data();
        delete sub.data();
        QApplication::processEvents();
        return true;
    };
    for (const QString& windowClass : windowClasses) {
        const ui::WindowFactory* factory = ui::FunctionWindows::global().find(windowClass);
        std::printf("@window %s\n", qPrintable(windowClass));
        // The first opening, then the warm ones.
        std::vector<double> runs;
        QElapsedTimer t;
        while (runs.size() < std::size_t(1 + kWarmRuns)) {
            t.start();
            if (!open(factory))
                break;
            runs.push_back(t.nsecsElapsed() / 1e6);
        }
        if (runs.size() < std::size_t(1 + kWarmRuns)) {
            std::printf("refused\n");
            continue;
        }
        std::printf("first %.3f\nwarm %.3f\n", runs.front(), median(std::vector<double>(runs.begin() + 1, runs.end())));
        if (traced) {
            std::printf("window %s opened once more, its statements:\n", qPrintable(windowClass));
            traceStatements(c, [&] { open(factory); });
        }
    }
    return 0;
}

bool openEveryWindow(
    const QStringList& databaseArgs, const QString& only, bool traced, int atOnce, int perProcess, QStringList* slowest)
{
    app::registerAllWindows();
    QStringList classes = ui::FunctionWindows::global().classes();
    if (!only.isEmpty())
        classes = classes.filter(only, Qt::CaseInsensitive);
    classes.sort();
    const QString process
        = perProcess > 1 ? QStringLiteral("%1 windows opened one after the other").arg(perProcess) : QStringLiteral("its own");
    std::printf("\nEvery window of the menus, each opened first in a process of %s (the program's start done) "
                "and then warm (median of %d more)%s:\n",
        qPrintable(process), kWarmRuns, atOnce > 1 ? qPrintable(QStringLiteral(", %1 processes at once").arg(atOnce)) : "");
    std::fflush(stdout);
    QElapsedTimer pass;
    pass.start();
    std::vector<Opened> opened;
    QStringList refused, broken;
    // What a probe said of its windows, told once it has ended.
    const auto told = [&](const QStringList& windowClasses, QProcess& p) {
        struct Said {
            Opened o;
            bool first = false, warm = false, refused = false;
            QStringList traceLines;
        };
        std::vector<Said> said;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            if (line.startsWith("@window ")) {
                said.push_back({ Opened { QString::fromUtf8(line.mid(8)) } });
            } else if (said.empty()) {
                continue;
            } else if (line.startsWith("first ")) {
                said.back().o.first = line.mid(6).toDouble(&said.back().first);
            } else if (line.startsWith("warm ")) {
                said.back().o.warm = line.mid(5).toDouble(&said.back().warm);
            } else if (line == "refused") {
                said.back().refused = true;
            } else if (!line.isEmpty()) {
                said.back().traceLines << QString::fromUtf8(line);
            }
        }
        const bool ended = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        for (qsizetype i = 0; i < windowClasses.size(); ++i) {
            const QString& windowClass = windowClasses.at(i);
            // A window the process did not get through, or whose process failed after it, has no sure figure.
            const Said* s = i < qsizetype(said.size()) && said[i].o.windowClass == windowClass ? &said[i] : nullptr;
            if (s && s->first && s->warm && ended) {
                opened.push_back(s->o);
                std::printf("  window %-40s first %10.3f ms  warm %10.3f ms  target %.0f ms  %s\n", qPrintable(windowClass),
                    s->o.first, s->o.warm, kWindowMs, s->o.first < kWindowMs ? "ok" : "SLOW");
            } else if (s && s->refused && ended) {
                refused << windowClass;
            } else {
                broken << windowClass;
                std::printf("  window %-40s its process ended without a figure (%s)\n", qPrintable(windowClass),
                    p.exitStatus() == QProcess::CrashExit ? "it crashed or was stopped"
                                                          : qPrintable(QStringLiteral("exit %1").arg(p.exitCode())));
            }
            if (s) {
                for (const QString& line : s->traceLines)
                    std::printf("%s\n", qPrintable(line));
            }
        }
        std::fflush(stdout);
    };
    struct Probe {
        QStringList windowClasses;
        std::unique_ptr<QProcess> p;
        QElapsedTimer started;
    };
    std::vector<Probe> running;
    qsizetype next = 0;
    while (next < classes.size() || !running.empty()) {
        while (int(running.size()) < atOnce && next < classes.size()) {
            Probe probe { classes.mid(next, perProcess), std::make_unique<QProcess>() };
            next += probe.windowClasses.size();
            QStringList args { QStringLiteral("--window-probe"), probe.windowClasses.join(QLatin1Char(',')) };
            args += databaseArgs;
            if (traced)
                args << QStringLiteral("--trace");
            // What the probe says on its error output goes to the benchmark's.
            startChild(*probe.p, args, QProcess::ForwardedErrorChannel);
            probe.started.start();
            running.push_back(std::move(probe));
        }
        for (auto it = running.begin(); it != running.end();) {
            const bool alone = running.size() == 1;
            const int limitMs = kProbeLimitMs * int(it->windowClasses.size());
            if (!it->p->waitForFinished(alone ? limitMs : 10) && it->started.elapsed() < limitMs
                && it->p->state() != QProcess::NotRunning) {
                ++it;
                continue;
            }
            // A probe still running at its limit never got its window up.
            if (it->p->state() != QProcess::NotRunning) {
                it->p->kill();
                it->p->waitForFinished(5000);
            }
            told(it->windowClasses, *it->p);
            it = running.erase(it);
        }
    }
    const double seconds = pass.elapsed() / 1000.0;
    std::sort(opened.begin(), opened.end(), [](const Opened& a, const Opened& b) { return a.first > b.first; });
    const auto over = std::count_if(opened.begin(), opened.end(), [](const Opened& o) { return o.first >= kWindowMs; });
    const auto warmOver = std::count_if(opened.begin(), opened.end(), [](const Opened& o) { return o.warm >= kWindowMs; });
    std::printf("\nEvery window of the menus opened: %zu windows in %.0f s, each first in a process of %s; %lld over "
                "%.0f ms at the first opening, %lld warm; the ten slowest at the first opening:\n",
        opened.size(), seconds, qPrintable(process), static_cast<long long>(over), kWindowMs, static_cast<long long>(warmOver));
    if (slowest)
        for (const Opened& o : opened)
            *slowest << o.windowClass;
    for (std::size_t i = 0; i < opened.size() && i < 10; ++i)
        std::printf("  window %-40s first %10.3f ms  warm %10.3f ms  target %.0f ms  %s\n", qPrintable(opened[i].windowClass),
            opened[i].first, opened[i].warm, kWindowMs, opened[i].first < kWindowMs ? "ok" : "SLOW");
    // Those that need a service this academy has not set up (the portal, the payment service) refuse to open.
    if (!refused.isEmpty())
        std::printf("windows that did not open here: %s\n", qPrintable(refused.join(QStringLiteral(", "))));
    if (!broken.isEmpty())
        std::printf("windows whose process failed: %s\n", qPrintable(broken.join(QStringLiteral(", "))));
    std::fflush(stdout);
    return over == 0 && broken.isEmpty();
}

} // namespace qv::tools
