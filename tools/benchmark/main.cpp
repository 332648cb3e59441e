// qv-benchmark: times the desk's actions on a (large) academy's database.
#include "actions.h"
#include "asadesk.h"
#include "desk.h"
#include "pgproxy.h"
#include "supervisor.h"
#include "timing.h"
#include "toolsupport.h"
#include "windows.h"
#include "workingcopy.h"

#include "app/bootstrap.h"
#include "cashregister/cashdesk.h"
#include "cashregister/settlement.h"
#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "finance/statement.h"
#include "frame/maindatabase.h"
#include "frame/mainwindow.h"
#include "members/memberwindow.h"
#include "memberstatus/memberqueries.h"
#include "memberstatus/memberquerywindows.h"
#include "platform/db/statementobserver.h"
#include "platform/report/preview.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/querywindow.h"
#include "receipts/receiptswindow.h"
#include "reports/billingwindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

using namespace qv;
using namespace qv::tools;

const char kUsage[] = "usage: qv-benchmark (--link FILE.udl | --sqlite FILE.db) [--iterations N] [--posting-iterations N]\n"
                      "                    [--program QUORVALE] [--only TEXT] [--trace] [--no-startup] [--no-memory]\n"
                      "                    [--no-proxy] [--no-windows] [--windows TEXT] [--window-processes N]\n"
                      "                    [--windows-per-process N] [--delay-ms MS] [--desk-windows N]\n"
                      "  Times each desk action on a copy of the database through the program's code and as the\n"
                      "  same statements in raw SQL on the same connection, in turns, and prints the median, 90th\n"
                      "  percentile and slowest of ours, the raw statements' median one by one and, on PostgreSQL,\n"
                      "  sent in the same exchanges as ours, and the ratio; N runs each (30), a posting's the more\n"
                      "  of N and --posting-iterations (30). On PostgreSQL each action's round trips, and the\n"
                      "  postings through a proxy adding MS (0.5) to each round trip. Every window of the menus is\n"
                      "  opened first in a process of its own after the program's start, then warm. Then the\n"
                      "  program's memory with the member, receipts and a member query window open, scrolled and\n"
                      "  closed, its start-up to its login window (an embedded database as after an unclean end),\n"
                      "  and the long processes report's first run on a copy made for it.\n"
                      "  --only times just the actions whose name holds TEXT; --trace lists, after each action, the\n"
                      "  statements of one run with the time from each to the next (the statement and our code after it);\n"
                      "  --windows opens just the windows whose class name holds TEXT, with --only too (with --trace,\n"
                      "  each one's statements as the actions'); --window-processes opens N windows' processes at once\n"
                      "  and --windows-per-process N windows in each, one after the other (1 and 1: where the figures\n"
                      "  matter). Last, the program itself as a desk runs it (normal priority, every core, on the\n"
                      "  display when there is one, logged in): the --desk-windows (10) slowest windows of the pass\n"
                      "  before, each the first opened after a start of its own, timed to its first paint; 0 leaves\n"
                      "  it out.\n";

// Timed as a desk feels them when the windows' own pass is left out: the
// slowest first openings the desk saw.
const QString kDeskFirstWindows[]
    = { QStringLiteral("TFRMRETELECONTROLEINADIMPLENTES"), QStringLiteral("TFRMARMARIO"), QStringLiteral("TFPMBAIXAPENDENCIA") };

// Messages the desk shows while the actions run are answered as a person
// would to go on (OK, No) and counted: a refusal would make a timing a lie.
class QuietMessages : public MessagePresenter {
public:
    int present(const MessageRequest& request) override
    {
        if (seen.size() < 5)
            seen << request.boxText;
        return request.isQuestion() ? IDNO : IDOK;
    }
    static inline QStringList seen;
};

// The table a statement writes to, if it writes.
const QRegularExpression& writeStatement()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM)\\s+\"?(\\w+)"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

// On PostgreSQL, the dead rows an action's runs left (its rolled-back runs
// and its updates) cleared before the next action, which would otherwise
// read past them: each action times the database the last one found.
void vacuum(db::Connection& c, const QSet<QString>& tables)
{
    if (tables.isEmpty())
        return;
    QStringList names(tables.begin(), tables.end());
    names.sort();
    for (const QString& table : names) {
        try {
            c.exec(QStringLiteral("VACUUM ") + table);
        } catch (const db::DbError&) {
            // a name the pattern took for a table (a statement's alias) is none
        }
    }
}

// The desk the actions run at: the main window and the receipts window, on one connection.
std::unique_ptr<BenchContext> openDesk(db::Connection& c, Desk& desk, int postingRuns)
{
    auto x = std::make_unique<BenchContext>(
        BenchContext { c, RawSql(c), sampleMembers(c, 25), sampleMembers(c, 25, QStringLiteral("AlunosInativos")), nullptr });
    if (x->members.isEmpty() || x->formerMembers.isEmpty()) {
        std::fprintf(stderr, "qv-benchmark: the database has no active or no inactive member: fill it with qv-generate first\n");
        return nullptr;
    }
    x->postingRuns = postingRuns;
    if (!startDesk(c, desk))
        return nullptr;
    x->main = desk.main.get();
    desk.receiptsWindow = std::make_unique<receipts::TFRMRECEBIMENTOS>(c);
    if (!desk.receiptsWindow->FormShow()) {
        std::fprintf(stderr, "qv-benchmark: the receipts window did not open\n");
        return nullptr;
    }
    desk.receiptsWindow->show();
    x->receiptsWindow = desk.receiptsWindow.get();
    return x;
}

// How many runs an action is timed: a posting's tail needs more of them.
int runsOf(const DeskAction& a, int iterations, int postingRuns)
{
    if (a.once)
        return 1;
    const int runs = a.posting ? postingRuns : iterations;
    return a.iterations > 0 ? std::min(a.iterations, runs) : runs;
}

// A raw replay's median, or "-" where there is none.
QString figure(const std::vector<double>& times)
{
    return times.empty() ? QStringLiteral("-") : QString::asprintf("%.3f", median(times));
}

// What an action's runs left, taken away; a failure to is told, and the
// figures after it may be an earlier action's.
void putBack(const DeskAction& a)
{
    if (!a.putBack)
        return;
    try {
        a.putBack();
    } catch (const std::exception& e) {
        std::printf("%-58s what its runs left stays: %s\n", qPrintable(a.name), e.what());
    }
}

bool runActions(db::Connection& c, int iterations, int postingRuns, const QString& only, bool traced)
{
    Desk desk;
    const std::unique_ptr<BenchContext> x = openDesk(c, desk, postingRuns);
    if (!x)
        return false;
    std::printf("ours: the median of the runs, their 90th percentile and the slowest; raw: the same statements sent one\n"
                "by one, and sent in the same exchanges as ours (PostgreSQL; the ratio is taken against these);\n"
                "a posting is judged by its 90th percentile, any other action by its median\n");
    std::printf("%-58s %10s %9s %9s %10s %10s %7s %9s %11s  %s\n", "action", "ours ms", "p90 ms", "max ms", "raw 1by1",
        "raw batch", "ratio", "allowed", "target", "verdict");
    bool allMet = true;
    for (const DeskAction& a : deskActions(*x)) {
        if (!a.name.contains(only))
            continue;
        if (!a.notBuilt.isEmpty()) {
            std::printf("%-58s %10s %9s %9s %10s %10s %7s %9s %9.0fms  %s\n", qPrintable(a.name), "-", "-", "-", "-", "-", "-",
                "-", a.targetMs, qPrintable(a.notBuilt));
            continue;
        }
        const int runs = runsOf(a, iterations, postingRuns);
        Timings t;
        QSet<QString> written;
        try {
            // Recorded after a first run, so that what that run keeps (a month's
            // sums that a posting dropped) is not written again by the replay.
            if (a.replay) {
                if (a.prepare)
                    a.prepare(0);
                a.project(0);
                for (int i = 0; i < std::max(runs, 2); ++i)
                    a.replay->record(i);
            }
            std::function<void(int)> batched;
            if (a.replay && a.replay->sendsTogether())
                batched = [replay = a.replay](int i) { replay->runTogether(i); };
            if (c.engine() == db::Engine::PostgreSQL)
                db::setStatementObserver(c, [&written](const QString& sql, const db::Params&) {
                    const QRegularExpressionMatch m = writeStatement().match(sql);
                    if (m.hasMatch())
                        written.insert(m.captured(1).toLower());
                });
            t = timeInterleaved(a.project, a.raw, runs, !a.once, batched, a.prepare);
            putBack(a);
        } catch (const std::exception& e) {
            // One action that fails must not hide the others' figures, nor
            // leave the transaction of a replay open.
            db::setStatementObserver(c, nullptr);
            try {
                c.exec(QStringLiteral("ROLLBACK"));
            } catch (const std::exception&) {
            }
            allMet = false;
            std::printf("%-58s FAILED: %s\n", qPrintable(a.name), e.what());
            putBack(a);
            continue;
        }
        db::setStatementObserver(c, nullptr);
        vacuum(c, written);
        const Spread ours = spread(t.ours);
        // Like with like: the raw statements in the exchanges ours took, where they were seen.
        const double raw = median(t.batched.empty() ? t.raw : t.batched);
        const double ratio = raw > 0 ? ours.median / raw : 0;
        const bool judged = a.raw && a.withinRawRatio;
        const bool fast = (a.posting ? ours.p90 : ours.median) < a.targetMs;
        const bool near = !judged || withinRaw(ours.median, raw);
        allMet = allMet && fast && near;
        char allowed[32] = "-";
        if (judged)
            std::snprintf(allowed, sizeof allowed, "%.3f", raw + allowedOverRaw(raw));
        const QString target
            = QStringLiteral("%1ms%2").arg(a.targetMs, 0, 'f', 0).arg(a.posting ? QStringLiteral(" p90") : QString());
        std::printf("%-58s %10.3f %9.3f %9.3f %10s %10s %7s %9s %11s  %s\n", qPrintable(a.name), ours.median, ours.p90, ours.max,
            qPrintable(figure(t.raw)), qPrintable(figure(t.batched)), a.raw ? qPrintable(QString::asprintf("%.2f", ratio)) : "-",
            allowed, qPrintable(target),
            !fast       ? "SLOW"
                : !near ? "over raw + max(0.5 x raw, 1 ms)"
                        : "ok");
        if (traced && a.prepare)
            a.prepare(0);
        if (traced && !traceStatements(c, [&a] { a.project(0); }))
            allMet = false;
        if (traced)
            putBack(a);
    }
    if (!QuietMessages::seen.isEmpty())
        std::printf("messages shown during the actions: %s\n",
            qPrintable(QuietMessages::seen.join(QStringLiteral(" | ")).replace(u'\n', u' ').replace(u'\r', u' ')));
    std::fflush(stdout);
    return allMet;
}

// On PostgreSQL: every action once more on a connection of its own through a
// loopback proxy that counts the round trips and holds each for delayMs;
// each action's round trips per run, and the postings timed there.
bool runThroughProxy(const db::DataLink& link, double delayMs, int postingRuns, const QString& only)
{
    PgProxy proxy(link, PgProxy::Mode::Forward, delayMs);
    if (!proxy.listening()) {
        std::printf("round trips: the proxy could not listen on the loopback interface\n");
        return false;
    }
    auto c = db::Connection::open(proxy.link(), QStringLiteral("proxied"), db::CreateIfMissing::No);
    bool allMet = true;
    {
        Desk desk;
        const std::unique_ptr<BenchContext> x = openDesk(*c, desk, postingRuns);
        if (!x)
            return false;
        std::printf("\nThrough a loopback proxy adding %.2f ms to each round trip; a posting's round trips are its timed\n"
                    "runs' (the most of any), the desk's steps before its Confirma apart (the most, untimed)\n",
            delayMs);
        std::printf("%-58s %12s %10s %9s %9s %11s %7s  %s\n", "action", "round trips", "ms", "p90 ms", "max ms", "target",
            "trips", "verdict");
        for (const DeskAction& a : deskActions(*x)) {
            if (!a.name.contains(only) || !a.notBuilt.isEmpty())
                continue;
            try {
                if (!a.posting) {
                    if (!a.once)
                        a.project(0);
                    const long long before = proxy.roundTrips();
                    a.project(1);
                    std::printf("%-58s %12lld\n", qPrintable(a.name), proxy.roundTrips() - before);
                    putBack(a);
                    continue;
                }
            } catch (const std::exception& e) {
                std::printf("%-58s FAILED: %s\n", qPrintable(a.name), e.what());
                putBack(a);
                continue;
            }
            const int runs = runsOf(a, postingRuns, postingRuns);
            // Each run's own round trips, and those of the desk's steps before
            // it; the two warming runs read what a desk has read by then.
            std::vector<long long> trips, before;
            const auto counted = [&proxy](const std::function<void(int)>& f, std::vector<long long>& each) {
                return [&proxy, &each, f](int i) {
                    const long long at = proxy.roundTrips();
                    f(i);
                    each.push_back(proxy.roundTrips() - at);
                };
            };
            Timings t;
            try {
                std::function<void(int)> prepare;
                if (a.prepare)
                    prepare = counted(a.prepare, before);
                t = timeInterleaved(counted(a.project, trips), nullptr, runs, true, nullptr, prepare);
                putBack(a);
            } catch (const std::exception& e) {
                allMet = false;
                std::printf("%-58s FAILED: %s\n", qPrintable(a.name), e.what());
                putBack(a);
                continue;
            }
            const auto most = [](const std::vector<long long>& each) {
                return each.size() > 2 ? *std::max_element(each.begin() + 2, each.end()) : 0LL;
            };
            const Spread ours = spread(t.ours);
            const double target = a.proxyTargetMs > 0 ? a.proxyTargetMs : a.targetMs;
            const bool fast = ours.p90 < target;
            const bool few = a.roundTripLimit <= 0 || most(trips) <= a.roundTripLimit;
            allMet = allMet && fast && few;
            const QString limit = a.roundTripLimit > 0 ? QString::number(a.roundTripLimit) : QStringLiteral("-");
            std::printf("%-58s %12lld %10.3f %9.3f %9.3f %9.0fms p90 %7s  %s%s\n", qPrintable(a.name), most(trips), ours.median,
                ours.p90, ours.max, target, qPrintable(limit),
                !fast      ? "SLOW"
                    : !few ? "TOO MANY ROUND TRIPS"
                           : "ok",
                a.prepare ? qPrintable(QStringLiteral("   (the desk before its Confirma: %1 round trips)").arg(most(before)))
                          : "");
        }
    }
    std::fflush(stdout);
    return allMet;
}

// ------------------------------------------------------------ the program as a whole

// The program started as a person starts it, timed from its start to its
// login window in front, then killed (kill -9), so that an embedded database
// is found after an unclean end at the next start, as after a power cut. Its
// test console is asked which window is in front until the login is: the
// console starts with the main window, after the splash, so its first answer
// says when the splash was over; before that the console only says when the
// splash is on screen.
// How long the splash stays up, as the program shows it.
constexpr double kSplashMs = 4000;

void measureStartup(const QString& program, const db::DataLink& link, int runs)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !writeSaFolder(dir.path(), link))
        return;
    std::vector<double> logins, splashes, shown;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUORVALE_SA"), dir.path());
        env.insert(QStringLiteral("QUORVALE_TEST_CONSOLE"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setStandardErrorFile(QProcess::nullDevice());
        if (link.engine == db::Engine::SQLite)
            QFile::remove(link.file + QStringLiteral("-clean"));
        QElapsedTimer t;
        t.start();
        p.start(program, {});
        double splashShown = -1, splashOver = -1, login = -1;
        if (p.waitForStarted(10000)) {
            p.write("front\n");
            QByteArray pending;
            while (login < 0 && t.elapsed() < 60000 && p.state() == QProcess::Running) {
                if (!p.waitForReadyRead(100))
                    continue;
                const double now = t.nsecsElapsed() / 1e6;
                pending += p.readAllStandardOutput();
                for (qsizetype end; login < 0 && (end = pending.indexOf('\n')) >= 0;) {
                    const QByteArray line = pending.left(end).trimmed();
                    pending.remove(0, end + 1);
                    if (line == "shown: TFRMVERSAO" && splashShown < 0)
                        splashShown = now;
                    if (!line.startsWith("front: "))
                        continue;
                    if (splashOver < 0)
                        splashOver = now;
                    if (line == "front: PDLGACESSO")
                        login = now;
                    else
                        p.write("front\n");
                }
            }
        }
        p.kill();
        p.waitForFinished(5000);
        if (login < 0) {
            std::printf("start-up to the login window: the login window was not shown within 60 s\n");
            return;
        }
        logins.push_back(login);
        splashes.push_back(splashOver);
        shown.push_back(splashShown);
    }
    // The whole time is judged: the splash's own time and a second for the rest.
    const double login = median(logins);
    const double target = kSplashMs + 1000;
    std::printf("start-up to the login window: %.0f ms from the process's start%s (the splash over and the main window up at "
                "%.0f ms; the splash is shown %.0f ms)  target %.0f ms  %s\n",
        login, link.engine == db::Engine::SQLite ? ", after an unclean end" : "", median(splashes), kSplashMs, target,
        login < target ? "ok" : "SLOW");
    // The splash is the first thing a person sees: before it only the
    // libraries' loading, Qt's start and the single-instance lock run.
    constexpr double kSplashTarget = 300;
    const double splash = median(shown);
    std::printf("start-up to the splash on screen: %.0f ms from the process's start (slowest %.0f ms)  target %.0f ms  %s\n",
        splash, *std::max_element(shown.begin(), shown.end()), kSplashTarget,
        splash >= 0 && splash < kSplashTarget ? "ok" : "SLOW");
}

// Run in a process of its own (--memory-probe): the main window with the
// member and receipts windows open on a member and a member query window
// open over the whole register, then the resident memory; and again once
// the desk has run its largest lists (the debtors, a month of the busiest
// account's statements), which fill the database's page cache as a working
// day does.
void printResident(const char* what)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            std::printf("%s %s\n", what, line.simplified().constData());
}

int memoryProbe(db::Connection& c)
{
    setDeskGlobals();
    app::registerAllWindows();
    splashWork();
    frame::TFRMSAPRINCIPAL main;
    main.show();
    if (!main.FormShow(&c))
        return 1;
    const QList<SampleMember> sample = sampleMembers(c, 1);
    if (sample.isEmpty())
        return 1;
    ui::WindowContext context { main, c };
    auto* membersWindow = new members::TFRMALUNOS(context);
    membersWindow->show();
    membersWindow->standOn(sample.first().matricula);
    main.setItemEnabled(QStringLiteral("MNRECEBIMENTOS"), true);
    main.openEntry(QStringLiteral("MNRECEBIMENTOS"));
    auto* receiptsWindow = qobject_cast<receipts::TFRMRECEBIMENTOS*>(main.openWindow(QStringLiteral("TFRMRECEBIMENTOS")));
    if (!receiptsWindow)
        return 1;
    receiptsWindow->findChild<QLineEdit*>(QStringLiteral("EDTMATRICULA"))
        ->setText(QString::number(sample.first().matricula.toLongLong()));
    bool taken = false;
    QMetaObject::invokeMethod(receiptsWindow, "EDTMATRICULAKeyPress", Q_RETURN_ARG(bool, taken), Q_ARG(int, 13));
    std::unique_ptr<ui::QueryWindow> query(memberstatus::TFRMCONSULTAPORALUNOS(c, memberstatus::memberQueryOptions()));
    query->show();
    QApplication::processEvents();
    printResident("opened");
    // The query window's grid dragged to the last member, then the window closed.
    scrolledToTheEnd(*query, c.scalar(QStringLiteral("SELECT MAX(MATRICULA) FROM Alunos")).toString());
    printResident("scrolled");
    query.reset();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    printResident("closed");
    (void)cashregister::debtors(c, false);
    const QString account
        = c.scalar(QStringLiteral("SELECT NCONTA FROM Apagar GROUP BY NCONTA ORDER BY COUNT(*) DESC") + c.dialect().limit(1))
              .toString();
    const QDate day = cashregister::newestCashDay(c);
    (void)finance::RELATORIO_CONTA_CORRENTE(c, account, day.addMonths(-1), day);
    printResident("worked");
    // The processes report over the longest range its edits take, as its
    // window runs it, its preview read while it stands and then closed.
    main.setItemEnabled(QStringLiteral("MNRG_PROCESSOS_PERIODO"), true);
    main.openEntry(QStringLiteral("MNRG_PROCESSOS_PERIODO"));
    auto* processes = qobject_cast<reports::TFRMREPROCESSOS*>(main.openWindow(QStringLiteral("TFRMREPROCESSOS")));
    auto* period = processes ? processes->findChild<ui::PeriodEdits*>() : nullptr;
    if (!period)
        return 1;
    period->setDates(QDate(1900, 1, 1), QDate(2099, 12, 1));
    bool previewed = false;
    QTimer standing;
    QObject::connect(&standing, &QTimer::timeout, [&previewed] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<report::PreviewDialog*>(w); preview && preview->isVisible() && !previewed) {
                previewed = true;
                printResident("preview");
                preview->accept();
            }
    });
    standing.start(50);
    processes->VIDEO_IMPRESSORA(QStringLiteral("V"));
    standing.stop();
    delete membersWindow;
    return previewed ? 0 : 1;
}

// What a closed window may leave above the figure before it scrolled: the
// allocator's and the database's caches keep a little.
constexpr double kGivenBackMb = 5;

void measureMemory(const QStringList& databaseArgs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QCoreApplication::applicationFilePath(), QStringList { QStringLiteral("--memory-probe") } + databaseArgs);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        std::printf("memory with the member, receipts and a member query window open: the probe failed\n");
        return;
    }
    QHash<QByteArray, qint64> kb;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' '); // "opened VmRSS: 65360 kB"
        if (words.size() >= 3)
            kb.insert(words.value(0), words.value(2).toLongLong());
    }
    for (const auto& [what, kb] :
        { std::pair("memory with the member, receipts and a member query window open", kb.value("opened")),
            std::pair("  and with its grid scrolled to the last member", kb.value("scrolled")),
            std::pair("  and after the query window closed", kb.value("closed")),
            std::pair("  and after the debtors and a month of an account's statements", kb.value("worked")),
            std::pair("  and with the processes of 01/1900 to 12/2099 in their preview", kb.value("preview")) })
        std::printf("%s: %.1f MB resident  target 100 MB  %s\n", what, kb / 1024.0, kb < 100 * 1024 ? "ok" : "OVER");
    // What closing the window kept of what scrolling took.
    const double keptMb = (kb.value("closed") - kb.value("opened")) / 1024.0;
    std::printf("memory given back when the query window closed: %.1f MB above the figure before scrolling  "
                "allowed %.0f MB  %s\n",
        keptMb, kGivenBackMb, keptMb <= kGivenBackMb ? "ok" : "NOT GIVEN BACK");
}

} // namespace

// Qt's offscreen platform warns of what it cannot do at every window shown.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg
        && (message.contains(QLatin1String("propagateSizeHints")) || message.contains(QLatin1String("XDG_RUNTIME_DIR"))))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietQt);
    pinLocalTimeZone(); // as the program does
    noteDisplay();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Qt takes the user's locale for the C library too; figures are printed the same under any.
    std::setlocale(LC_NUMERIC, "C");
    // Each line out as it is printed: a process started meanwhile must not write it again.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = application.arguments();
    if (args.contains(QStringLiteral("--help"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    QString error;
    const std::optional<DatabaseChoice> choice = databaseChoice(args, false, &error);
    if (!choice) {
        std::fprintf(stderr, "qv-benchmark: %s\n%s", qPrintable(error), kUsage);
        return 2;
    }
    const int iterations = optionValue(args, QStringLiteral("--iterations"), QStringLiteral("30")).toInt();
    const int postingIterations = optionValue(args, QStringLiteral("--posting-iterations"), QStringLiteral("30")).toInt();
    if (iterations < 1 || postingIterations < 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // A posting's tail (its 90th percentile, its slowest) needs its runs.
    const int postingRuns = std::max(iterations, postingIterations);
    const bool traced = args.contains(QStringLiteral("--trace"));
    installMessagePresenter(std::make_unique<QuietMessages>());
    app::registerAllSchemas();
    ui::installDeskKeys();
    try {
        auto c = openDatabase(*choice);
        if (args.contains(QStringLiteral("--memory-probe")))
            return memoryProbe(*c);
        if (args.contains(QStringLiteral("--window-probe")))
            return windowProbe(*c, optionValue(args, QStringLiteral("--window-probe")).split(QLatin1Char(',')), traced);
        if (args.contains(QStringLiteral("--fresh-probe")))
            return freshFirstRunProbe(*c, optionValue(args, QStringLiteral("--fresh-probe")) == QLatin1String("disk"));
        if (!args.contains(QStringLiteral("--worker"))) {
            // A database without the member tables holds no academy either.
            bool academy = false;
            try {
                academy = !sampleMembers(*c, 1).isEmpty();
            } catch (const db::DbError&) {
            }
            if (!academy) {
                std::fprintf(stderr,
                    "qv-benchmark: %s holds no academy (no active member): fill an empty database with qv-generate first\n",
                    qPrintable(choice->link.describe()));
                return 1;
            }
            c.reset();
            return superviseRun(*choice, args);
        }
        // Here the database is the working copy the benchmark's first process made.
        const DatabaseChoice& working = *choice;
        // The layout the program's own start-up leaves: its upgrade steps,
        // new tables, indexes and hooks.
        if (const frame::upgrade::Result r = frame::prepareSchema(*c); !r.ok) {
            std::fprintf(stderr, "qv-benchmark: upgrade step %d failed: %s\n", r.failedStep, qPrintable(r.error));
            return 1;
        }
        flushCopy(*c);
        std::printf("Desk actions on %s (timed on a copy), %d runs each, a posting's %d\n",
            qPrintable(optionValue(args, QStringLiteral("--copy-of"), working.link.describe())), iterations, postingRuns);
        std::fflush(stdout);
        const QString only = optionValue(args, QStringLiteral("--only"));
        if (!runActions(*c, iterations, postingRuns, only, traced))
            std::printf("some actions miss their targets\n");
        const QStringList databaseArgs = working.link.engine == db::Engine::SQLite
            ? QStringList { QStringLiteral("--sqlite"), working.link.file }
            : QStringList { QStringLiteral("--link"), optionValue(args, QStringLiteral("--link")) };
        const QString windows = optionValue(args, QStringLiteral("--windows"));
        const bool windowsWanted = only.isEmpty() || !windows.isEmpty();
        // The windows a desk opens first in the program itself: the slowest of the probes'.
        QStringList slowest;
        if (!args.contains(QStringLiteral("--no-windows")) && windowsWanted
            && !openEveryWindow(databaseArgs, windows, traced,
                std::max(1, optionValue(args, QStringLiteral("--window-processes"), QStringLiteral("1")).toInt()),
                std::max(1, optionValue(args, QStringLiteral("--windows-per-process"), QStringLiteral("1")).toInt()), &slowest))
            std::printf("some windows miss their targets\n");
        if (slowest.isEmpty())
            for (const QString& w : kDeskFirstWindows)
                if (w.contains(windows, Qt::CaseInsensitive))
                    slowest << w;
        if (working.link.engine == db::Engine::PostgreSQL && !args.contains(QStringLiteral("--no-proxy"))) {
            const double delayMs = optionValue(args, QStringLiteral("--delay-ms"), QStringLiteral("0.5")).toDouble();
            if (!runThroughProxy(working.link, delayMs, postingRuns, only))
                std::printf("some postings miss their targets through the proxy\n");
        }
        c.reset();
        std::printf("\nThe benchmark's own figures: its processes draw offscreen, at the priority and on the cores it was "
                    "given, and do not log in; the program as a desk runs it is timed last.\n");
        if (!args.contains(QStringLiteral("--no-memory")))
            measureMemory(databaseArgs);
        const QString program = optionValue(args, QStringLiteral("--program"), QStringLiteral(QUORVALE_EXE));
        if (!args.contains(QStringLiteral("--no-startup")))
            measureStartup(program, working.link, iterations >= 10 ? 3 : 1);
        const int deskWindows = optionValue(args, QStringLiteral("--desk-windows"), QStringLiteral("10")).toInt();
        if (deskWindows > 0 && windowsWanted && !measureAsADesk(program, working.link, slowest, deskWindows))
            std::printf("some windows miss their targets as a desk feels them\n");
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "qv-benchmark: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qv-benchmark: %s\n", e.what());
        return 1;
    }
    return 0;
}
