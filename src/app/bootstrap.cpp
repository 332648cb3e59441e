#include "app/bootstrap.h"

#include "platform/db/datalink.h"
#include "catalogue/catalogueschema.h"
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
}

void registerAllWindows()
{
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
