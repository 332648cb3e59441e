#include "app/bootstrap.h"

#include "platform/db/datalink.h"
#include "settings/parametertables.h"

namespace qv::app {

void registerAllSchemas(db::SchemaRegistry& registry)
{
    settings::registerSchema(registry);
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
