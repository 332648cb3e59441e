#include "classes/classeswindows.h"

#include "classes/attendancewindow.h"
#include "classes/bookingwindow.h"
#include "classes/portalcopywindow.h"
#include "shell/functionwindows.h"
#include "shell/mainwindow.h"

namespace qv::classes {

void registerWindows(shell::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMATUALIZARCADASTROALUNOSWEB"), [](shell::WindowContext& ctx) -> QWidget* {
        auto* window = new TFRMATUALIZARCADASTROALUNOSWEB(ctx.db, ctx.main.ADOConnectionMirrowick(), &ctx.main);
        if (!window->ABRE_TABELAS()) {
            delete window;
            return nullptr;
        }
        return window;
    });
    windows.add(QStringLiteral("TFRMFREQUENCIATURMAS"), [](shell::WindowContext& ctx) -> QWidget* {
        auto* window = new TFRMFREQUENCIATURMAS(ctx.db, &ctx.main);
        if (!window->ABRE_TABELAS()) {
            delete window;
            return nullptr;
        }
        return window;
    });
    windows.add(QStringLiteral("TFRMAGENDATURMAS"), [](shell::WindowContext& ctx) -> QWidget* {
        auto* window = new TFRMAGENDATURMAS(ctx.db, &ctx.main);
        if (!window->VERIFICA_DIA()) {
            delete window;
            return nullptr;
        }
        return window;
    });
    windows.add(QStringLiteral("TFRMFREQUENCIAAULAS"), [](shell::WindowContext& ctx) -> QWidget* {
        auto* window = new TFRMFREQUENCIAAULAS(ctx.db, &ctx.main);
        if (!window->ABRE_TABELAS()) {
            delete window;
            return nullptr;
        }
        return window;
    });
}

} // namespace qv::classes
