#include "catalogue/catalogueschema.h"

namespace qv::catalogue {

void registerSchema(db::SchemaRegistry& registry)
{
    // Cash operators and receptionists.
    registry.add(db::TableDef(QStringLiteral("Operadores"))
                     .col(QStringLiteral("CODIGO"), QStringLiteral("nvarchar(2)"), true)
                     .col(QStringLiteral("NOME"), QStringLiteral("nvarchar(20)"))
                     .col(QStringLiteral("FILIAL"), QStringLiteral("nvarchar(2)"))
                     .index(QStringLiteral("IX_OPERADORES_CODIGO"), {QStringLiteral("CODIGO")}, true));
    // Stock events; the heartbeat also reads it to know the database answers.
    registry.add(db::TableDef(QStringLiteral("Eventos"))
                     .col(QStringLiteral("ID"), QStringLiteral("identity"))
                     .col(QStringLiteral("CODIGO"), QStringLiteral("nvarchar(2)"), true)
                     .col(QStringLiteral("DESCRICAO"), QStringLiteral("nvarchar(30)"))
                     .col(QStringLiteral("TIPO"), QStringLiteral("nvarchar(1)"))
                     .index(QStringLiteral("IX_EVENTOS_CODIGO"), {QStringLiteral("CODIGO")}, true));
}

} // namespace qv::catalogue
