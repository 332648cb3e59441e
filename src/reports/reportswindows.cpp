/*
 * Ties the names of the report windows to the code that creates them. Four windows are added here
 * directly, each with a lambda that makes the window on the connection of the context it is given;
 * the rest are added by the register functions of their own sources, which receive the same
 * registry. Registering creates no window: that happens when a lambda is called.
 */
#include "reports/reportswindows.h"

#include "platform/ui/functionwindows.h"
#include "reports/billingwindows.h"
#include "reports/cashmovementwindow.h"
#include "reports/chartwindows.h"
#include "reports/dynamicreportwindow.h"
#include "reports/evaluationwindows.h"
#include "reports/incomewindows.h"
#include "reports/memberchangewindows.h"
#include "reports/payerswindows.h"
#include "reports/productivitywindows.h"
#include "reports/shopreportwindows.h"

namespace qv::reports {

void registerWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMREMOVIMENTACAO"), [](ui::WindowContext& c) { return new TFRMREMOVIMENTACAO(c.db); });
    windows.add(QStringLiteral("TFRMRESUBDINHEIRO"), [](ui::WindowContext& c) { return new TFRMRESUBDINHEIRO(c.db); });
    windows.add(QStringLiteral("TFRMRELATORIODINAMICO"), [](ui::WindowContext& c) { return new TFRMRELATORIODINAMICO(c.db); });
    windows.add(QStringLiteral("TFRMPREVISAOMENSAL"), [](ui::WindowContext& c) { return new TFRMPREVISAOMENSAL(c.db); });
    registerShopReportWindows(windows);
    registerPayersWindows(windows);
    registerMemberChangeWindows(windows);
    registerProductivityWindows(windows);
    registerBillingWindows(windows);
    registerChartWindows(windows);
    registerEvaluationWindows(windows);
}

} // namespace qv::reports
