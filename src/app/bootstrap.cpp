#include "app/bootstrap.h"

#include "cashregister/cashdesk.h"
#include "cashregister/cashschema.h"
#include "cashregister/cashwindows.h"
#include "cashregister/pendingwindow.h"
#include "catalogue/catalogueschema.h"
#include "catalogue/registers.h"
#include "classes/classesschema.h"
#include "classes/classeswindows.h"
#include "finance/entrywindows.h"
#include "finance/financeschema.h"
#include "followup/followupschema.h"
#include "followup/labelwindows.h"
#include "followup/memberflowwindows.h"
#include "followup/peoplelistwindows.h"
#include "followup/presencewindows.h"
#include "followup/retentionlistwindows.h"
#include "followup/telewindows.h"
#include "followup/visitorwindow.h"
#include "gateway/gatewayschema.h"
#include "gateway/gatewaywindows.h"
#include "members/inactivationwindows.h"
#include "members/membersschema.h"
#include "members/memberwindow.h"
#include "memberstatus/statuswindow.h"
#include "receipts/receiptsschema.h"
#include "reports/reportswindows.h"
#include "receipts/receiptswindow.h"
#include "reversals/reversalsschema.h"
#include "reversals/samedaywindow.h"
#include "settings/filialtable.h"
#include "shell/maintenance.h"
#include "staff/employeewindow.h"
#include "staff/staffschema.h"
#include "shell/login.h"
#include "shell/mainwindow.h"
#include "shop/shopschema.h"
#include "shop/shopwindow.h"
#include "settings/parametertables.h"
#include "settings/settingshub.h"
#include "shell/functionwindows.h"
#include "shell/shellwindows.h"
#include "shell/usuarios.h"

namespace qv::app {

void registerAllSchemas(db::SchemaRegistry& registry)
{
    settings::registerSchema(registry);
    shell::registerSchema(registry);
    catalogue::registerSchema(registry);
    cashregister::registerSchema(registry);
    shop::registerSchema(registry);
    followup::registerSchema(registry);
    members::registerSchema(registry);
    receipts::registerSchema(registry);
    reversals::registerSchema(registry);
    gateway::registerSchema(registry);
    classes::registerSchema(registry);
    staff::registerSchema(registry);
    finance::registerSchema(registry);
    settings::registerFilialSchema(registry);
}

void registerAllWindows()
{
    shell::TFRMSAPRINCIPAL::setLoginRunner(shell::runLoginDialog);
    shell::registerWindows(shell::FunctionWindows::global());
    shell::installMaintenance(shell::loginServices());
    cashregister::installLoginServices(shell::loginServices());
    cashregister::registerWindows(shell::FunctionWindows::global());
    catalogue::registerWindows(shell::FunctionWindows::global());
    settings::registerWindows(shell::FunctionWindows::global());
    members::registerWindows(shell::FunctionWindows::global());
    members::registerExitPassWindows(shell::FunctionWindows::global());
    members::installExitPass(shell::loginServices());
    receipts::registerWindows(shell::FunctionWindows::global());
    reversals::registerWindows(shell::FunctionWindows::global());
    cashregister::registerPendingDebtWindows(shell::FunctionWindows::global());
    staff::registerWindows(shell::FunctionWindows::global());
    finance::registerWindows(shell::FunctionWindows::global());
    shop::registerWindows(shell::FunctionWindows::global());
    classes::registerWindows(shell::FunctionWindows::global());
    gateway::registerWindows(shell::FunctionWindows::global());
    reports::registerWindows(shell::FunctionWindows::global());
    memberstatus::registerWindows(shell::FunctionWindows::global());
    followup::registerVisitorWindows(shell::FunctionWindows::global());
    followup::registerLabelWindows(shell::FunctionWindows::global());
    followup::registerCallWindows(shell::FunctionWindows::global());
    followup::registerMarketingLists(shell::FunctionWindows::global());
    followup::registerRetentionLists(shell::FunctionWindows::global());
    followup::registerMemberFlowLists(shell::FunctionWindows::global());
    followup::registerPresenceLists(shell::FunctionWindows::global());
}

} // namespace qv::app
