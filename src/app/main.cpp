#include "app/bootstrap.h"
#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/paths.h"
#include "frame/maindatabase.h"
#include "frame/mainwindow.h"
#include "frame/singleinstance.h"
#include "frame/splash.h"
#include "frame/startup.h"
#include "frame/testconsole.h"
#include "platform/db/connection.h"
#include "platform/printer/firstports.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "printing/bematech_fi.h"
#include "printing/defineimpressora.h"
#include "printing/naofiscal.h"
#include "shell/application.h"

#include <QFileInfo>

int main(int argc, char** argv)
{
    qv::pinLocalTimeZone();
    qv::shell::QuorvaleApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvale"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVALE_VERSION));

    // A second copy only brings the first one forward.
    qv::frame::SingleInstance instance;
    if (instance.anotherIsRunning())
        return 0;

    qv::installMessagePresenter(std::make_unique<qv::ui::QtMessagePresenter>());
    // This workstation's first start: a fresh SA folder (the start writes its
    // data link), or a data link written by hand for an academy made
    // elsewhere and no login here yet (the login writes PDR.txt).
    const bool firstStart = !QFileInfo::exists(qv::saPath(QStringLiteral("Quorvale.udl")))
        || !QFileInfo::exists(qv::saPath(QStringLiteral("PDR.txt")));

    // The splash comes first. What shows nothing is done while it shows: the
    // registrations, the main database's checks (on a thread of their own),
    // the main window built but not shown, the windows' glyphs and font read
    // ahead, memory for the first lists, the desk's connection.
    // A mistake in a declaration file ends the start before any of the rest:
    // nothing touches the database, and the mistake is told.
    QString mistake;
    std::unique_ptr<qv::frame::MainDatabaseOpening> opening;
    std::unique_ptr<qv::frame::TFRMSAPRINCIPAL> frame;
    {
        qv::frame::TFRMVERSAO splash;
        splash.whileShown({
            [&mistake, &splash] {
                mistake = qv::app::registerProgram();
                if (!mistake.isEmpty()) {
                    splash.stopWork();
                    return;
                }
                qv::printing::setFiscalAbortHandler([] { qv::shell::endProgram(1); });
            },
            [&opening] { opening = std::make_unique<qv::frame::MainDatabaseOpening>(); },
            [&frame] { frame = std::make_unique<qv::frame::TFRMSAPRINCIPAL>(); },
            [] { qv::ui::warmUp(); },
            [] { qv::db::reserveFirstListsMemory(); },
            [&opening] { opening->connectIfChecked(); },
        });
        splash.exec();
        splash.finishWork();
    }
    if (!mistake.isEmpty()) {
        qv::frame::startTestConsole(nullptr);
        qv::exceptionlog::append(mistake);
        MENSAGEM(qv::kInfo, MENSAGENS(6), mistake);
        return 1;
    }

    int code = 0;
    {
        qv::frame::startTestConsole(frame.get());
        frame->showMaximized();
        frame->FormShow(*opening); // when it fails, the login still runs to say why the program ends
        // The receipt port of a new academy, on a machine without its
        // printer, prints to a file of the SA folder: told once, at the
        // workstation's first start, once the person has logged in.
        const auto portToFile = firstStart ? qv::printer::sendAbsentPortToFile(QStringLiteral("LPT1")) : std::nullopt;
        new TDMNAOFISCAL(frame.get());
        new TDMBEMATECH_FI(frame.get());
        new TDMDEFINEIMPRESSORA(frame.get());
        instance.listen([&frame] { qv::frame::bringToFront(frame.get()); });

        qv::frame::runStartupLogin(*frame);
        if (portToFile && !qv::shell::programEnding())
            MENSAGEM(qv::kInfo, *portToFile);
        frame->takeKeyboard();
        code = qv::shell::runMessageLoop();
        frame.reset();
    }
    // The frame has closed its connections with it.
    qv::frame::markCleanEnd();
    return code;
}
