#include "shell/shellwindows.h"

#include "shell/functionwindows.h"
#include "shell/mainwindow.h"
#include "shell/news.h"

namespace qv::shell {

void registerWindows(FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMNOVIDADES"), [](WindowContext& c) { return new TFRMNOVIDADES(&c.main); });
}

} // namespace qv::shell
