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
    return [open](ui::WindowContext& ctx) -> QWidget* {
        auto* window = new Window(ctx.db, ctx.main.frameWidget());
        if (!(window->*open)()) {
            delete window;
            return nullptr;
        }
        return window;
    };
}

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
    // Where these windows sit in the menus and the rights that guard them.
    using E = ui::MenuEntry;
    windows.declareEntries({
        // The agenda entries are guarded by the agenda's own right: a refused user
        // must not get into them through the submenu.
        { 530, E::Bar::Retaguarda, "Estabelecimento|Agenda de Avaliações", "MNREAGENDA", "", "", E::Mode::Submenu, false, "", 0,
            "", "" },
        { 540, E::Bar::Retaguarda, "Estabelecimento|Agenda de Avaliações|Médica", "MNSUMEDICA", "E_REAVALIACAO",
            "TFRMAGENDAMEDICA", E::Mode::Modal, true, "AGENDA DE AVALIAÇÕES", 0, "", "MNREAGENDA" },
        { 550, E::Bar::Retaguarda, "Estabelecimento|Agenda de Avaliações|Funcional", "MNSUBFUNCIONAL", "E_REAVALIACAO",
            "TFRMREAGENDA", E::Mode::Modal, true, "AGENDA DE AVALIAÇÕES", 0, "", "MNREAGENDA" },
        { 560, E::Bar::Retaguarda, "Estabelecimento|Agenda de Avaliações|Nutricional", "MNRENUTRICIONAL", "E_REAVALIACAO",
            "TFRMAGENDANUTRI", E::Mode::Modal, true, "AGENDA DE AVALIAÇÕES", 0, "", "MNREAGENDA" },
        { 740, E::Bar::Retaguarda, "Relatórios|Gerenciais|Controle de Acesso|Alunos / Funcionários", "MNRECONTROLEACESSO",
            "RG_CONTROLEACESSO", "TFRMRECONTROLEACESSO", E::Mode::Child, true, "ALUNOS/FUNCIONÁRIOS", 0, "", "" },
        { 1130, E::Bar::Retaguarda, "Marketing|Gestor de Marketing|Estatistica de Frequência de Turmas",
            "MNGESTORESTATISCAFREQUENCIATURMAS", "Gestor_Marketing", "TFRMREGESTORESTATISTICAFREQUENCIATURMAS", E::Mode::Child,
            true, "GESTOR DE MARKETING", 0, "", "" },
        { 1200, E::Bar::Retaguarda, "Utilitários|Atualizar Cadastro de Alunos na Web", "MNATUALIZACADASTROALUNOSWEB", "",
            "TFRMATUALIZARCADASTROALUNOSWEB", E::Mode::Modal, false, "Configurar Treino Web", E::NewEachTime | E::NeedsPortal, "",
            "" },
        { 1240, E::Bar::Atalho, "Movimento do Dia", "SBMOVIMENTODIA", "", "TFRMMOVIMENTODODIA", E::Mode::Modal, false, "",
            E::Hourglass, "", "" },
        { 1270, E::Bar::Atalho, "Armários On Line", "SBARMARIO", "", "TFRMARMARIO", E::Mode::Modal, false, "", E::Hourglass, "",
            "" },
        { 1280, E::Bar::Atalho, "Acesso On Line", "SBACESSO", "", "TFRMACESSOONLINE", E::Mode::Modal, false, "", E::Hourglass, "",
            "" },
        { 1290, E::Bar::Atalho, "Calendário de Turmas", "SBCALENDARIOTURMAS", "", "TFRMAGENDATURMAS", E::Mode::Modal, false, "",
            E::NewEachTime | E::Hourglass, "", "" },
        { 1300, E::Bar::Atalho, "Agendar Montagem de Serie", "SBAGENDARTREINOS", "", "TFRMAGENDARTREINOS", E::Mode::Modal, false,
            "", E::NewEachTime | E::NeedsExercicio | E::Hourglass, "", "" },
        { 1310, E::Bar::Atalho, "Controle Personal", "SBCONTROLEPERSONAL", "", "TFRMCONTROLEPERSONAL", E::Mode::Modal, false, "",
            E::Hourglass, "", "" },
        { 1320, E::Bar::Atalho, "Agendamento de Aula Coletiva", "SBFRQUENCIAAULAS", "", "TFRMFREQUENCIAAULAS", E::Mode::Modal,
            false, "", E::Hourglass, "", "" },
        { 1330, E::Bar::Atalho, "Libera Gympass", "SBLIBERAGYMPASS", "", "TFRMLIBERAGYMPASS", E::Mode::Modal, false, "",
            E::Hourglass, "", "" },
        { 1370, E::Bar::Atalho, "Frequência de Turmas", "SBFRQUENCIATURMAS", "", "TFRMFREQUENCIATURMAS", E::Mode::Modal, false,
            "", E::Invisible | E::Hourglass, "", "" },
    });
    windows.declareRights({
        { 200, "LX_ANTERIORES", "Movimento do Dia (Anteriores)", "Principal", "Movimentação", "", "",
            "day-movement viewer: earlier days", 1, false, 0 },
        { 650, "RG_CONTROLEACESSO", "Acesso Alunos/Funcionários/Visitantes", "Retaguarda", "Relatórios", "Gerenciais", "",
            "menu Relatórios, Gerenciais, Controle de Acesso, Alunos / Funcionários", 1, true, 0 },
        { 1010, "E_REAVALIACAO", "Agenda de Avaliações", "Retaguarda", "Estabelecimento", "", "",
            "menu Estabelecimento, Agenda de Avaliações", 1, true, 0 },
    });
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
