#include "app/bootstrap.h"
#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "frame/maindatabase.h"
#include "frame/mainwindow.h"
#include "frame/singleinstance.h"
#include "frame/splash.h"
#include "frame/startup.h"
#include "frame/testconsole.h"
#include "platform/ui/messagebox.h"
#include "printing/bematech_fi.h"
#include "printing/defineimpressora.h"
#include "printing/naofiscal.h"
#include "shell/application.h"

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
    qv::app::registerAllSchemas();
    qv::app::registerAllWindows();
    qv::printing::setFiscalAbortHandler([] { qv::shell::endProgram(1); });

    {
        qv::frame::TFRMVERSAO splash;
        splash.exec();
    }

    int code = 0;
    {
        qv::frame::TFRMSAPRINCIPAL frame;
        qv::frame::startTestConsole(frame);
        frame.showMaximized();
        frame.FormShow(); // when it fails, the login still runs to say why the program ends
        new TDMNAOFISCAL(&frame);
        new TDMBEMATECH_FI(&frame);
        new TDMDEFINEIMPRESSORA(&frame);
        instance.listen([&frame] { qv::frame::bringToFront(&frame); });

        qv::frame::runStartupLogin(frame);
        code = qv::shell::runMessageLoop();
    }
    // The frame has closed its connections with it.
    qv::frame::markCleanEnd();
    return code;
}
