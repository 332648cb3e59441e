#include "shell/shellwindows.h"

#include "shell/about.h"
#include "shell/functionwindows.h"
#include "shell/mainwindow.h"
#include "shell/news.h"
#include "shell/usersregister.h"
#include "shell/usersrights.h"

namespace qv::shell {

void registerWindows(FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMSOBRE"), [](WindowContext& c) { return new TFRMSOBRE(c.db, &c.main); });
    windows.add(QStringLiteral("TFRMNOVIDADES"), [](WindowContext& c) { return new TFRMNOVIDADES(&c.main); });
    windows.add(QStringLiteral("TFRMRECADASTRODEUSUARIOS"), [](WindowContext& c) { return new TFRMRECADASTRODEUSUARIOS(c.db); });
    windows.add(QStringLiteral("TFRMREPARAMETRIZACAODOUSUARIO"),
                [](WindowContext& c) { return new TFRMREPARAMETRIZACAODOUSUARIO(c.db, &c.main); });
}

} // namespace qv::shell
