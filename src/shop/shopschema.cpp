#include "shop/shopschema.h"

namespace qv::shop {

void registerSchema(db::SchemaRegistry& registry)
{
    // One row per stock count; the count in force is the most recent one.
    registry.add(db::TableDef(QStringLiteral("Balanco"))
                     .col(QStringLiteral("ID"), QStringLiteral("identity"))
                     .col(QStringLiteral("DATA"), QStringLiteral("datetime"))
                     .col(QStringLiteral("BALANCO_ABERTO"), QStringLiteral("bit"))
                     .col(QStringLiteral("HISTORICO"), QStringLiteral("nvarchar(50)")));
}

} // namespace qv::shop
