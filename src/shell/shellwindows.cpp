/*
 * Registers the shell's four windows by name, each with a function that builds it from the context
 * passed at the call, so nothing is captured here. The users' register is given only the
 * connection; the other three get the main frame as well.
 */
#include "shell/shellwindows.h"

#include "shell/about.h"
#include "platform/ui/functionwindows.h"
#include "shell/mainwindow.h"
#include "shell/news.h"
#include "shell/usersregister.h"
#include "shell/usersrights.h"

namespace qv::shell {

void registerWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMSOBRE"), [](ui::WindowContext& c) { return new TFRMSOBRE(c.db, c.main.frameWidget()); });
    windows.add(QStringLiteral("TFRMNOVIDADES"), [](ui::WindowContext& c) { return new TFRMNOVIDADES(c.main.frameWidget()); });
    windows.add(
        QStringLiteral("TFRMRECADASTRODEUSUARIOS"), [](ui::WindowContext& c) { return new TFRMRECADASTRODEUSUARIOS(c.db); });
    windows.add(QStringLiteral("TFRMREPARAMETRIZACAODOUSUARIO"),
        [](ui::WindowContext& c) { return new TFRMREPARAMETRIZACAODOUSUARIO(c.db, c.main.frameWidget()); });
}

} // namespace qv::shell
