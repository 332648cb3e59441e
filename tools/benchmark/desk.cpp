/*
 * Brings the program's main window up inside the benchmark process, lists where a run's time goes
 * statement by statement, and starts the benchmark's own executable again as a child. startProgram
 * prepares the schema and then hands over to startDesk, which fills the login globals, registers
 * the windows, warms up and shows the main window on the caller's connection. The globals are
 * shared by the whole process, so they must be set before anything reads them.
 */
#include "desk.h"

#include "rawsql.h"

#include "app/bootstrap.h"
#include "cashregister/cashdesk.h"
#include "core/globals.h"
#include "frame/maindatabase.h"
#include "frame/mainwindow.h"
#include "platform/db/alongside.h"
#include "platform/db/connection.h"
#include "platform/db/statementobserver.h"
#include "platform/ui/widgets.h"
#include "receipts/receiptswindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace qv::tools {

void setDeskGlobals()
{
    LoginGlobals& g = globals();
    g.NUMERO_PDR = 1;
    g.FILIAL_ATUAL = QStringLiteral("01");
    g.USUARIO_ATUAL = QStringLiteral("99");
    g.NOME_USUARIO_ATUAL = QStringLiteral("MASTER");
}

// Defaulted here, where mainwindow.h is included: deleting the window through its unique_ptr needs
// the complete type.
Desk::Desk() = default;
Desk::~Desk() = default;

void splashWork()
{
    ui::warmUp();
    db::reserveFirstListsMemory();
}

bool startDesk(db::Connection& c, Desk& desk)
{
    // Comes first because the register lookup below reads NUMERO_PDR; with no open register,
    // OPERADOR_ATUAL keeps the value it had.
    setDeskGlobals();
    app::registerAllWindows();
    splashWork();
    // The desk serves under the open register's operator, as its login leaves it.
    if (const std::optional<cashregister::CashRow> reg = cashregister::currentRegister(c, globals().NUMERO_PDR))
        globals().OPERADOR_ATUAL = reg->operador;
    desk.main = std::make_unique<frame::TFRMSAPRINCIPAL>();
    desk.main->show();
    if (!desk.main->FormShow(&c)) {
        std::fprintf(stderr, "qv-benchmark: the main window did not open\n");
        return false;
    }
    return true;
}

bool startProgram(db::Connection& c, Desk& desk)
{
    // A failed upgrade step ends the start before any window is built on that schema.
    if (const frame::upgrade::Result r = frame::prepareSchema(c); !r.ok) {
        std::fprintf(stderr, "qv-benchmark: upgrade step %d failed: %s\n", r.failedStep, qPrintable(r.error));
        return false;
    }
    return startDesk(c, desk);
}

// Returns false when the run throws a std::exception, yet still prints the steps reached until
// then.
bool traceStatements(db::Connection& c, const std::function<void()>& run)
{
    struct Step {
        QString sql;
        double ms = 0;
    };
    QList<Step> steps;
    QElapsedTimer clock;
    double last = 0;
    QString failed;
    int exchanges = 0;
    bool exchangesSeen = false;
    {
        ExchangeLog sent(c);
        clock.start();
        db::setStatementObserver(c, [&](const QString& sql, const db::Params&) {
            // Each call closes the step before it and opens its own. With calls at 2 and 5 ms and
            // the end at 9, the list reads 2 for our code, 3 for the first statement and 4 for the
            // second, so a statement's figure includes the code that follows it.
            const double now = clock.nsecsElapsed() / 1e6;
            if (steps.isEmpty())
                steps.append({ QStringLiteral("(our code before the first statement)"), now });
            else
                steps.last().ms = now - last;
            last = now;
            steps.append({ sql.simplified().left(120), 0 });
        });
        // The observer holds this frame's lists: it goes before they do, whatever the run does.
        struct Unobserved {
            db::Connection& c;
            ~Unobserved() { db::setStatementObserver(c, nullptr); }
        } unobserved { c };
        // Every statement listed, those the program runs alongside too: here one after another.
        const db::Alongside::OnTheCaller onTheCaller;
        try {
            run();
        } catch (const std::exception& e) {
            failed = QString::fromUtf8(e.what());
        }
        exchanges = int(sent.exchanges().size());
        exchangesSeen = sent.active();
    }
    const double end = clock.nsecsElapsed() / 1e6;
    // The last statement has no later call to close it; a run without statements lists no steps.
    if (!steps.isEmpty())
        steps.last().ms = end - last;
    for (const Step& s : steps)
        std::printf("    %8.3f  %s\n", s.ms, qPrintable(s.sql));
    if (exchangesSeen)
        std::printf("    %d exchange%s with the server\n", exchanges, exchanges == 1 ? "" : "s");
    if (!failed.isEmpty())
        std::printf("    the run failed: %s\n", qPrintable(failed));
    std::fflush(stdout);
    return failed.isEmpty();
}

void startChild(QProcess& p, const QStringList& args, QProcess::ProcessChannelMode mode, bool ownGroup)
{
    p.setProcessChannelMode(mode);
    p.setChildProcessModifier([ownGroup] {
        // Runs in the child before the executable is loaded, so the child is killed if the thread
        // that started it ends. With ownGroup it leads a new process group, which can be signalled
        // as a whole.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (ownGroup)
            ::setpgid(0, 0);
    });
    p.start(QCoreApplication::applicationFilePath(), args);
}

} // namespace qv::tools
