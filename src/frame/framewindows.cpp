#include "frame/framewindows.h"

#include "frame/about.h"
#include "frame/mainwindow.h"
#include "frame/news.h"
#include "frame/usersregister.h"
#include "frame/usersrights.h"
#include "platform/ui/functionwindows.h"

namespace qv::frame {

void registerWindows(ui::FunctionWindows& windows)
{
    // Where these windows sit in the menus and the rights that guard them.
    using E = ui::MenuEntry;
    windows.declareEntries({
        { 160, E::Bar::Principal, "Sobre", "MnSobre", "", "TFRMSOBRE", E::Mode::Modal, false, "", 0, "", "" },
        { 300, E::Bar::Retaguarda, "Cadastro|Usuários", "MNRECADASTRODEUSUARIOS", "U_RECADASTRODEUSUARIOS",
            "TFRMRECADASTRODEUSUARIOS", E::Mode::Child, true, "CADASTRO DE USUÁRIOS", 0, "", "" },
        { 1170, E::Bar::Retaguarda, "Utilitários|Nível de Acesso do Usuário", "MNREPARAMETRIZACAODOUSUARIO",
            "U_REPARAMETRIZACAOUSUARIO", "TFRMREPARAMETRIZACAODOUSUARIO", E::Mode::Modal, true, "PARAMETRIZAÇÃO DO USUÁRIO", 0,
            "", "" },
        { 1260, E::Bar::Atalho, "Muda Usuário", "SBMUDAUSUARIO", "", "", E::Mode::Special, false, "", 0, "", "" },
        { 1360, E::Bar::Atalho, "Novidades", "SBNOVIDADES", "", "TFRMNOVIDADES", E::Mode::Modal, true, "", E::Hourglass, "", "" },
    });
    windows.declareRights({
        { 430, "U_RECADASTRODEUSUARIOS", "Usuários", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Usuários", 1, true, 0 },
        { 580, "U_REACESSORETAGUARDA", "Acesso a Retaguarda", "Retaguarda", "Utilitários", "", "",
            "the main window's right-click menu that switches to the back-office menu (set up by the login)", 1, true, 0 },
        { 600, "U_REPARAMETRIZACAOUSUARIO", "Nível de Acesso do Usuário", "Retaguarda", "Utilitários", "", "",
            "menu Utilitários, Nível de Acesso do Usuário", 1, true, 0 },
    });
    windows.add(QStringLiteral("TFRMSOBRE"), [](ui::WindowContext& c) { return new TFRMSOBRE(c.db, c.main.frameWidget()); });
    windows.add(QStringLiteral("TFRMNOVIDADES"), [](ui::WindowContext& c) { return new TFRMNOVIDADES(c.main.frameWidget()); });
    windows.add(
        QStringLiteral("TFRMRECADASTRODEUSUARIOS"), [](ui::WindowContext& c) { return new TFRMRECADASTRODEUSUARIOS(c.db); });
    windows.add(QStringLiteral("TFRMREPARAMETRIZACAODOUSUARIO"),
        [](ui::WindowContext& c) { return new TFRMREPARAMETRIZACAODOUSUARIO(c.db, c.main.frameWidget()); });
}

} // namespace qv::frame
