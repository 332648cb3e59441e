/*
 * Maps window class names to factories that build the subsystem's windows on request; registering
 * stores the factories and builds no window yet. The usual path is to construct the window on the
 * context's connection under the main frame, run its table-opening method, and then hand it over,
 * or delete it and return null. Report windows go through the report module's own factory instead.
 */
#include "classes/classeswindows.h"

#include "classes/accesswindows.h"
#include "classes/attendancesheetwindows.h"
#include "classes/attendancewindow.h"
#include "classes/bookingwindow.h"
#include "classes/lockerwindows.h"
#include "classes/personalwindow.h"
#include "classes/portalcopywindow.h"
#include "classes/seriesagendawindow.h"
#include "classes/timetablewindow.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/functionwindows.h"

namespace qv::classes {
namespace {

// A window over the main connection that checks its tables first: none when
// that failed (it has told the user).
template <class Window> ui::WindowFactory opened(bool (Window::*open)())
{
    // Only the method pointer is captured, so each call builds a fresh window from the context it
    // is given. On failure the window is deleted here, because the caller gets null and has
    // nothing to delete.
    return [open](ui::WindowContext& ctx) -> QWidget* {
        auto* window = new Window(ctx.db, ctx.main.frameWidget());
        if (!(window->*open)()) {
            delete window;
            return nullptr;
        }
        return window;
    };
}

// The setup is captured by value, since the factory runs after this call has returned and the
// reference may no longer hold. The template above does not fit, as its constructor call passes no
// setup.
ui::WindowFactory timetable(const TimetableWindow::Setup& setup)
{
    return [setup](ui::WindowContext& ctx) -> QWidget* {
        auto* window = new TimetableWindow(ctx.db, setup, ctx.main.frameWidget());
        if (!window->ABRE_TABELAS()) {
            delete window;
            return nullptr;
        }
        return window;
    };
}

} // namespace

void registerWindows(ui::FunctionWindows& windows)
{
    // Written out because this constructor takes a second connection from the main frame, which
    // the shared template has no place for.
    windows.add(QStringLiteral("TFRMATUALIZARCADASTROALUNOSWEB"), [](ui::WindowContext& ctx) -> QWidget* {
        auto* window = new TFRMATUALIZARCADASTROALUNOSWEB(ctx.db, ctx.main.ADOConnectionMirrowick(), ctx.main.frameWidget());
        if (!window->ABRE_TABELAS()) {
            delete window;
            return nullptr;
        }
        return window;
    });
    windows.add(QStringLiteral("TFRMFREQUENCIATURMAS"), opened<TFRMFREQUENCIATURMAS>(&TFRMFREQUENCIATURMAS::ABRE_TABELAS));
    windows.add(QStringLiteral("TFRMAGENDATURMAS"), opened<TFRMAGENDATURMAS>(&TFRMAGENDATURMAS::ABRE_TABELAS));
    windows.add(QStringLiteral("TFRMFREQUENCIAAULAS"), opened<TFRMFREQUENCIAAULAS>(&TFRMFREQUENCIAAULAS::ABRE_TABELAS));
    // Opened from the member window, which shows them modally.
    windows.add(QStringLiteral("TFRMPRESENCA"), opened<TFRMPRESENCA>(&TFRMPRESENCA::ABRE_TABELAS));
    // Three names share one window class; only the setup tells the timetables apart.
    windows.add(QStringLiteral("TFRMREAGENDA"), timetable(TimetableWindow::functional()));
    windows.add(QStringLiteral("TFRMAGENDAMEDICA"), timetable(TimetableWindow::medical()));
    windows.add(QStringLiteral("TFRMAGENDANUTRI"), timetable(TimetableWindow::nutritional()));
    windows.add(QStringLiteral("TFRMAGENDARTREINOS"), opened<TFRMAGENDARTREINOS>(&TFRMAGENDARTREINOS::ABRE_TABELAS));
    windows.add(QStringLiteral("TFRMACESSOONLINE"), opened<TFRMACESSOONLINE>(&TFRMACESSOONLINE::ABRE_TABELAS));
    windows.add(QStringLiteral("TFRMRECONTROLEACESSO"), reportwindow::opened<TFRMRECONTROLEACESSO>());
    windows.add(QStringLiteral("TFRMARMARIO"), opened<TFRMARMARIO>(&TFRMARMARIO::ABRE_TABELAS));
    windows.add(QStringLiteral("TFRMCONTROLEPERSONAL"), opened<TFRMCONTROLEPERSONAL>(&TFRMCONTROLEPERSONAL::ABRE_TABELAS));
    windows.add(QStringLiteral("TFRMLIBERAGYMPASS"), opened<TFRMLIBERAGYMPASS>(&TFRMLIBERAGYMPASS::ABRE_TABELAS));
    windows.add(QStringLiteral("TFRMMOVIMENTODODIA"), opened<TFRMMOVIMENTODODIA>(&TFRMMOVIMENTODODIA::ABRE_TABELAS));
    windows.add(QStringLiteral("TFRMREGESTORESTATISTICAFREQUENCIATURMAS"),
        reportwindow::opened<TFRMREGESTORESTATISTICAFREQUENCIATURMAS>());
    windows.add(QStringLiteral("TFRMPRESENCATURMA"), opened<TFRMPRESENCATURMA>(&TFRMPRESENCATURMA::ABRE_TABELAS));
}

} // namespace qv::classes
