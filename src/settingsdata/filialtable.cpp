#include "settingsdata/filialtable.h"

namespace qv::settingsdata {

void registerFilialSchema(db::SchemaRegistry& registry)
{
    // The unit's code is CLIENTE; the page tests it before an insert and the
    // index keeps two desks apart.
    registry.add(db::TableDef(QStringLiteral("Filial"))
                     .col(QStringLiteral("id"), QStringLiteral("identity"))
                     .col(QStringLiteral("FILIAL"), QStringLiteral("nvarchar(2)"))
                     .col(QStringLiteral("CLIENTE"), QStringLiteral("float"))
                     .col(QStringLiteral("Nome_Unidade"), QStringLiteral("varchar(35)"))
                     .col(QStringLiteral("Caminho_Unidade"), QStringLiteral("varchar(50)"))
                     .index(QStringLiteral("IX_FILIAL_CLIENTE"), { QStringLiteral("CLIENTE") }, true));
}

} // namespace qv::settingsdata
