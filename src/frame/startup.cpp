/*
 * Runs the login and then, unless the program is ending, opens the closing windows that login
 * asked for.
 */
#include "frame/startup.h"

#include "core/globals.h"
#include "frame/mainwindow.h"
#include "shell/application.h"

namespace qv::frame {

void runPostLoginAction(TFRMSAPRINCIPAL& main)
{
    LoginGlobals& g = globals();
    if (g.ACAO_POS_ACESSO == 1)
        main.openPostLoginWindow(QStringLiteral("MNSUBFECHAMENTODEOPERADOR"));
    // With 1 both conditions hold, so the order of these ifs is the order of the windows.
    if (g.ACAO_POS_ACESSO == 1 || g.ACAO_POS_ACESSO == 2)
        main.openPostLoginWindow(QStringLiteral("MNFECHAMENTODECAIXA"));
    g.ACAO_POS_ACESSO = 0;
}

void runStartupLogin(TFRMSAPRINCIPAL& main)
{
    main.runLogin();
    if (!shell::programEnding())
        runPostLoginAction(main);
}

} // namespace qv::frame
