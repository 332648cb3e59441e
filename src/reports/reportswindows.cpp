#include "reports/reportswindows.h"

#include "reports/cashmovementwindow.h"
#include "shell/functionwindows.h"

namespace qv::reports {

void registerWindows(shell::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMREMOVIMENTACAO"), [](shell::WindowContext& c) { return new TFRMREMOVIMENTACAO(c.db); });
}

} // namespace qv::reports
