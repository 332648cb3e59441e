#include "app/bootstrap.h"

#include "cashregister/cashdesk.h"
#include "cashregister/cashschema.h"
#include "cashregister/cashwindows.h"
#include "catalogue/catalogueschema.h"
#include "catalogue/registers.h"
#include "classes/classesschema.h"
#include "classes/classeswindows.h"
#include "finance/entrywindows.h"
#include "finance/financeschema.h"
#include "followup/defaultermarketing.h"
#include "followup/followupschema.h"
#include "followup/labelwindows.h"
#include "followup/memberflowwindows.h"
#include "followup/peoplelistwindows.h"
#include "followup/presencewindows.h"
#include "followup/retentionlistwindows.h"
#include "followup/telewindows.h"
#include "followup/visitorwindow.h"
#include "frame/login.h"
#include "frame/maintenance.h"
#include "frame/mainwindow.h"
#include "frame/shellwindows.h"
#include "gateway/gatewayschema.h"
#include "gateway/gatewaywindows.h"
#include "gateway/settlementbox.h"
#include "members/inactivationwindows.h"
#include "members/membersschema.h"
#include "members/memberwindow.h"
#include "memberstatus/statuswindow.h"
#include "platform/net/paymentjournal.h"
#include "platform/ui/functionwindows.h"
#include "receipts/pendingwindow.h"
#include "receipts/receiptsschema.h"
#include "receipts/receiptswindow.h"
#include "reports/reportsschema.h"
#include "reports/reportswindows.h"
#include "reversals/reversalsschema.h"
#include "reversals/samedaywindow.h"
#include "settings/settingshub.h"
#include "settingsdata/filialtable.h"
#include "settingsdata/parametertables.h"
#include "shell/usuarios.h"
#include "shop/shopschema.h"
#include "shop/shopwindow.h"
#include "staff/employeewindow.h"
#include "staff/staffschema.h"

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
    net::galaxpay::registerSchema(registry);
    classes::registerSchema(registry);
    staff::registerSchema(registry);
    finance::registerSchema(registry);
    reports::registerSchema(registry);
    settings::registerFilialSchema(registry);
}

void registerAllWindows()
{
    shell::TFRMSAPRINCIPAL::setLoginRunner(shell::runLoginDialog);
    shell::registerWindows(ui::FunctionWindows::global());
    shell::installMaintenance(shell::loginServices());
    cashregister::installLoginServices(shell::loginServices());
    cashregister::registerWindows(ui::FunctionWindows::global());
    catalogue::registerWindows(ui::FunctionWindows::global());
    settings::registerWindows(ui::FunctionWindows::global());
    members::registerWindows(ui::FunctionWindows::global());
    members::registerExitPassWindows(ui::FunctionWindows::global());
    members::installExitPass(shell::loginServices());
    receipts::registerWindows(ui::FunctionWindows::global());
    reversals::registerWindows(ui::FunctionWindows::global());
    cashregister::registerPendingDebtWindows(ui::FunctionWindows::global());
    staff::registerWindows(ui::FunctionWindows::global());
    finance::registerWindows(ui::FunctionWindows::global());
    shop::registerWindows(ui::FunctionWindows::global());
    classes::registerWindows(ui::FunctionWindows::global());
    gateway::registerWindows(ui::FunctionWindows::global());
    gateway::installJournalSettling(shell::loginServices());
    reports::registerWindows(ui::FunctionWindows::global());
    memberstatus::registerWindows(ui::FunctionWindows::global());
    followup::registerVisitorWindows(ui::FunctionWindows::global());
    followup::registerLabelWindows(ui::FunctionWindows::global());
    followup::registerCallWindows(ui::FunctionWindows::global());
    followup::registerMarketingLists(ui::FunctionWindows::global());
    followup::registerRetentionLists(ui::FunctionWindows::global());
    followup::registerDefaulterMarketing(ui::FunctionWindows::global());
    followup::registerMemberFlowLists(ui::FunctionWindows::global());
    followup::registerPresenceLists(ui::FunctionWindows::global());
}

} // namespace qv::app
