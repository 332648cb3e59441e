#include "reports/reportswindows.h"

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
#include "shell/functionwindows.h"

namespace qv::reports {

void registerWindows(shell::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMREMOVIMENTACAO"), [](shell::WindowContext& c) { return new TFRMREMOVIMENTACAO(c.db); });
    windows.add(QStringLiteral("TFRMRESUBDINHEIRO"), [](shell::WindowContext& c) { return new TFRMRESUBDINHEIRO(c.db); });
    windows.add(QStringLiteral("TFRMRELATORIODINAMICO"), [](shell::WindowContext& c) { return new TFRMRELATORIODINAMICO(c.db); });
    windows.add(QStringLiteral("TFRMPREVISAOMENSAL"), [](shell::WindowContext& c) { return new TFRMPREVISAOMENSAL(c.db); });
    registerShopReportWindows(windows);
    registerPayersWindows(windows);
    registerMemberChangeWindows(windows);
    registerProductivityWindows(windows);
    registerBillingWindows(windows);
    registerChartWindows(windows);
    registerEvaluationWindows(windows);
}

} // namespace qv::reports
