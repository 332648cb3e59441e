/*
 * Puts the program together at its start: function windows with their rights, then database
 * schemas, then what the login needs. registerProgram is the way in from main, and turns a
 * declaration error into text before a schema is registered. The window registration is wanted by
 * all three public functions, so it sits behind a run-once guard and whichever of them comes first
 * does the work. The order of the calls matters: rights before schemas, and schemas in the order
 * of table creation.
 */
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
#include "followup/defaultermarketingwindows.h"
#include "followup/followupschema.h"
#include "followup/labelwindows.h"
#include "followup/memberflowwindows.h"
#include "followup/peoplelistwindows.h"
#include "followup/presencewindows.h"
#include "followup/retentionlistwindows.h"
#include "followup/telewindows.h"
#include "followup/visitorwindow.h"
#include "frame/framewindows.h"
#include "frame/login.h"
#include "frame/maintenance.h"
#include "frame/mainwindow.h"
#include "frame/testconsole.h"
#include "gateway/gatewayschema.h"
#include "gateway/gatewaywindows.h"
#include "gateway/settlementbox.h"
#include "members/inactivationwindows.h"
#include "members/membersschema.h"
#include "members/memberwindow.h"
#include "memberstatus/statuswindow.h"
#include "platform/db/posting.h"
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

#include <stdexcept>

namespace qv::app {
namespace {

// Every subsystem's windows with their menu entries and rights, once: the
// users table takes its columns from the rights.
void registerFunctionWindows()
{
    // The static's initialiser runs once, and later calls pass straight through. When it throws,
    // the static stays uninitialised, so the next call starts again from the top and can throw
    // again.
    static const bool done = [] {
        ui::FunctionWindows& w = ui::FunctionWindows::global();
        w.declareFrom();
        // A test of the program as a process gives it a folder of declarations
        // of its own, read after the program's; only with the test console.
        if (const QString more = qEnvironmentVariable("QUORVALE_TEST_DECLARATIONS");
            !more.isEmpty() && frame::testConsoleWanted())
            w.declareFrom(more);
        frame::registerWindows(w);
        cashregister::registerWindows(w);
        catalogue::registerWindows(w);
        settings::registerWindows(w);
        members::registerWindows(w);
        members::registerExitPassWindows(w);
        receipts::registerWindows(w);
        reversals::registerWindows(w);
        receipts::registerPendingDebtWindows(w);
        staff::registerWindows(w);
        finance::registerWindows(w);
        shop::registerWindows(w);
        classes::registerWindows(w);
        gateway::registerWindows(w);
        reports::registerWindows(w);
        memberstatus::registerWindows(w);
        followup::registerVisitorWindows(w);
        followup::registerLabelWindows(w);
        followup::registerCallWindows(w);
        followup::registerMarketingLists(w);
        followup::registerRetentionLists(w);
        followup::registerDefaulterMarketing(w);
        followup::registerMemberFlowLists(w);
        followup::registerPresenceLists(w);
        // The check sees just what has been registered by then, so a new subsystem's call belongs
        // above this line.
        w.checkDeclarations();
        return true;
    }();
    (void)done;
}

} // namespace

void registerAllSchemas(db::SchemaRegistry& registry)
{
    // Does nothing after registerProgram. It serves a caller that comes here directly, since the
    // rights must be known before the users table is described.
    registerFunctionWindows();
    settingsdata::registerSchema(registry);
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
    db::registerSchema(registry);
    classes::registerSchema(registry);
    staff::registerSchema(registry);
    finance::registerSchema(registry);
    reports::registerSchema(registry);
    // The second part of settingsdata, kept apart from the first so that its tables come after
    // those of the other subsystems.
    settingsdata::registerFilialSchema(registry);
}

QString registerProgram()
{
    try {
        // Run on its own first, so that a mistake is caught here and not halfway through the
        // schemas.
        registerFunctionWindows();
    } catch (const std::logic_error& e) {
        // main takes an empty string as success, so a thrown error has to carry a text. Exceptions
        // other than std::logic_error pass on to the caller.
        return QString::fromUtf8(e.what());
    }
    registerAllSchemas();
    registerAllWindows();
    return QString();
}

void registerAllWindows()
{
    // A static call, because no main window exists yet: main builds the frame in a later step of
    // the splash.
    frame::TFRMSAPRINCIPAL::setLoginRunner(frame::runLoginDialog);
    registerFunctionWindows();
    frame::installMaintenance(frame::loginServices());
    cashregister::installLoginServices(frame::loginServices());
    members::installExitPass(frame::loginServices());
    gateway::installJournalSettling(frame::loginServices());
}

} // namespace qv::app
