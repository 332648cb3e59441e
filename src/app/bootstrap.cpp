#include "app/bootstrap.h"

#include "platform/db/datalink.h"
#include "cashregister/cashschema.h"
#include "catalogue/catalogueschema.h"
#include "followup/followupschema.h"
#include "shell/login.h"
#include "shell/mainwindow.h"
#include "shop/shopschema.h"
#include "settings/parametertables.h"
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
}

void registerAllWindows()
{
    shell::TFRMSAPRINCIPAL::setLoginRunner(shell::runLoginDialog);
    shell::registerWindows(shell::FunctionWindows::global());
}

std::unique_ptr<db::Connection> openMainDatabase(QString* error)
{
    const auto link = db::mainDataLink(error);
    if (!link)
        return nullptr;
    auto connection = db::Connection::open(*link);
    db::ensureSchema(*connection);
    return connection;
}

} // namespace qv::app
