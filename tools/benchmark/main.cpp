// qv-benchmark: times the desk's actions on a (large) academy's database.
#include "actions.h"
#include "toolsupport.h"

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
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/querywindow.h"
#include "receipts/receiptswindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

using namespace qv;
using namespace qv::tools;

const char kUsage[] = "usage: qv-benchmark (--link FILE.udl | --sqlite FILE.db) [--iterations N] [--program QUORVALE]\n"
                      "                    [--only TEXT] [--trace] [--no-startup] [--no-memory]\n"
                      "  Times each desk action through the program's code and as the same statements in raw SQL\n"
                      "  on the same connection, and prints the median of each and their ratio; then the program's\n"
                      "  start-up to its login window (an embedded database as after an unclean end) and its memory\n"
                      "  with the member, receipts and a member query window open.\n"
                      "  --only times just the actions whose name holds TEXT; --trace lists, after each action, the\n"
                      "  statements of one run with the time from each to the next (the statement and our code after it).\n";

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

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<double> timeIt(const std::function<void(int)>& f, int iterations)
{
    for (int i = 0; i < 2; ++i)
        f(i); // warm the caches as a desk that has been open a while
    std::vector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < iterations; ++i) {
        t.start();
        f(i);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return ms;
}

void setDeskGlobals()
{
    LoginGlobals& g = globals();
    g.NUMERO_PDR = 1;
    g.FILIAL_ATUAL = QStringLiteral("01");
    g.USUARIO_ATUAL = QStringLiteral("99");
    g.NOME_USUARIO_ATUAL = QStringLiteral("MASTER");
}

// One more run of the action, each statement listed with the time until the next one.
void trace(db::Connection& c, const DeskAction& a)
{
    struct Step {
        QString sql;
        double ms = 0;
    };
    QList<Step> steps;
    QElapsedTimer clock;
    double last = 0;
    clock.start();
    db::setStatementObserver(c, [&](const QString& sql, const db::Params&) {
        const double now = clock.nsecsElapsed() / 1e6;
        if (steps.isEmpty())
            steps.append({ QStringLiteral("(our code before the first statement)"), now });
        else
            steps.last().ms = now - last;
        last = now;
        steps.append({ sql.simplified().left(120), 0 });
    });
    a.project(0);
    const double end = clock.nsecsElapsed() / 1e6;
    db::setStatementObserver(c, nullptr);
    if (!steps.isEmpty())
        steps.last().ms = end - last;
    for (const Step& s : steps)
        std::printf("    %8.3f  %s\n", s.ms, qPrintable(s.sql));
}

bool runActions(db::Connection& c, int iterations, const QString& only, bool traced)
{
    BenchContext x { c, RawSql(c), sampleMembers(c, 25), sampleMembers(c, 25, QStringLiteral("AlunosInativos")), nullptr };
    if (x.members.isEmpty() || x.formerMembers.isEmpty()) {
        std::fprintf(stderr, "qv-benchmark: the database has no active or no inactive member: fill it with qv-generate first\n");
        return false;
    }
    setDeskGlobals();
    app::registerAllWindows();
    shell::TFRMSAPRINCIPAL main;
    main.show();
    if (!main.FormShow(&c)) {
        std::fprintf(stderr, "qv-benchmark: the main window did not open\n");
        return false;
    }
    x.main = &main;
    receipts::TFRMRECEBIMENTOS receiptsWindow(c);
    if (!receiptsWindow.FormShow()) {
        std::fprintf(stderr, "qv-benchmark: the receipts window did not open\n");
        return false;
    }
    receiptsWindow.show();
    x.receiptsWindow = &receiptsWindow;

    std::printf("%-58s %10s %10s %7s %9s  %s\n", "action", "ours ms", "raw ms", "ratio", "target", "verdict");
    bool allMet = true;
    for (const DeskAction& a : deskActions(x)) {
        if (!a.name.contains(only))
            continue;
        if (!a.notBuilt.isEmpty()) {
            std::printf(
                "%-58s %10s %10s %7s %7.0fms  %s\n", qPrintable(a.name), "-", "-", "-", a.targetMs, qPrintable(a.notBuilt));
            continue;
        }
        const int runs = a.iterations > 0 ? std::min(a.iterations, iterations) : iterations;
        if (a.replay)
            for (int i = 0; i < std::max(runs, 2); ++i)
                a.replay->record(i);
        const double ours = median(timeIt(a.project, runs));
        const double raw = a.raw ? median(timeIt(a.raw, runs)) : 0;
        const double ratio = raw > 0 ? ours / raw : 0;
        const bool met = ours < a.targetMs && (!a.raw || !a.withinRawRatio || ratio <= 1.5);
        allMet = allMet && met;
        std::printf("%-58s %10.3f %10.3f %7.2f %7.0fms  %s\n", qPrintable(a.name), ours, raw, ratio, a.targetMs,
            met                      ? "ok"
                : ours >= a.targetMs ? "SLOW"
                                     : "over 1.5x raw");
        if (traced)
            trace(c, a);
    }
    if (!QuietMessages::seen.isEmpty())
        std::printf("messages shown during the actions: %s\n",
            qPrintable(QuietMessages::seen.join(QStringLiteral(" | ")).replace(u'\n', u' ').replace(u'\r', u' ')));
    std::fflush(stdout);
    return allMet;
}

// ------------------------------------------------------------ the program as a whole

// The SA folder a started program uses: the benchmark's data link, and a
// workstation number of its own that is not 1 (workstation 1 may take the
// daily backup at login).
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

// The program started as a person starts it, up to its login window. Its
// login is then given four empty codes, each message answered, which ends it:
// nine keys at the login's fixed pace of one per 50 ms. Those and the
// splash's fixed four seconds are taken off the process's time. An embedded
// database is started on as after an unclean end (a power cut, another
// workstation's writes): the note of the last orderly end is taken away.
void measureStartup(const QString& program, const db::DataLink& link, int runs)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !writeSaFolder(dir.path(), link))
        return;
    const QString keys = QStringLiteral("\n\n\n\n\n\n\n\n\n");
    const double splashMs = 4000;
    const double keyMs = 50.0 * keys.size();
    std::vector<double> totals;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUORVALE_SA"), dir.path());
        env.insert(QStringLiteral("QUORVALE_LOGIN_KEYS"), keys);
        p.setProcessEnvironment(env);
        p.setStandardErrorFile(QProcess::nullDevice());
        if (link.engine == db::Engine::SQLite)
            QFile::remove(link.file + QStringLiteral("-clean"));
        QElapsedTimer t;
        t.start();
        p.start(program, {});
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(5000);
            std::printf("start-up to the login window: the program did not end its login (still running after 60 s)\n");
            return;
        }
        totals.push_back(t.nsecsElapsed() / 1e6);
    }
    const double total = median(totals);
    const double login = std::max(0.0, total - splashMs - keyMs);
    std::printf("start-up to the login window: %.0f ms (process %.0f ms less the %.0f ms splash and %.0f ms of typed keys%s)"
                "  target 1000 ms  %s\n",
        login, total, splashMs, keyMs, link.engine == db::Engine::SQLite ? ", after an unclean end" : "",
        login < 1000 ? "ok" : "SLOW");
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
    shell::TFRMSAPRINCIPAL main;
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
    cashregister::refreshPendingDebts(c);
    (void)cashregister::debtors(c, false);
    const QString account
        = c.scalar(QStringLiteral("SELECT NCONTA FROM Apagar GROUP BY NCONTA ORDER BY COUNT(*) DESC") + c.dialect().limit(1))
              .toString();
    const QDate day = cashregister::newestCashDay(c);
    (void)finance::RELATORIO_CONTA_CORRENTE(c, account, day.addMonths(-1), day);
    printResident("worked");
    delete membersWindow;
    return 0;
}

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
            std::pair("  and after the debtors and a month of an account's statements", kb.value("worked")) })
        std::printf("%s: %.1f MB resident  target 100 MB  %s\n", what, kb / 1024.0, kb < 100 * 1024 ? "ok" : "OVER");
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Qt takes the user's locale for the C library too; figures are printed the same under any.
    std::setlocale(LC_NUMERIC, "C");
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
    if (iterations < 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    installMessagePresenter(std::make_unique<QuietMessages>());
    app::registerAllSchemas();
    ui::installDeskKeys();
    try {
        auto c = openDatabase(*choice);
        if (args.contains(QStringLiteral("--memory-probe")))
            return memoryProbe(*c);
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
        // The layout the program's own start-up leaves: its upgrade steps,
        // new tables, indexes and hooks.
        if (const shell::upgrade::Result r = shell::prepareSchema(*c); !r.ok) {
            std::fprintf(stderr, "qv-benchmark: upgrade step %d failed: %s\n", r.failedStep, qPrintable(r.error));
            return 1;
        }
        std::printf("Desk actions on %s, median of %d runs each\n", qPrintable(choice->link.describe()), iterations);
        std::fflush(stdout);
        if (!runActions(*c, iterations, optionValue(args, QStringLiteral("--only")), args.contains(QStringLiteral("--trace"))))
            std::printf("some actions miss their targets\n");
        QStringList databaseArgs;
        for (const char* option : { "--link", "--sqlite" })
            if (args.contains(QString::fromLatin1(option)))
                databaseArgs << QString::fromLatin1(option) << optionValue(args, QString::fromLatin1(option));
        if (!args.contains(QStringLiteral("--no-memory")))
            measureMemory(databaseArgs);
        if (!args.contains(QStringLiteral("--no-startup")))
            measureStartup(optionValue(args, QStringLiteral("--program"), QStringLiteral(QUORVALE_EXE)), choice->link,
                iterations >= 10 ? 3 : 1);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "qv-benchmark: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qv-benchmark: %s\n", e.what());
        return 1;
    }
    return 0;
}
