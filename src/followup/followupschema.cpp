#include "followup/followupschema.h"

#include "platform/db/connection.h"

namespace qv::followup {

void registerSchema(db::SchemaRegistry& registry)
{
    // One row; every list starts switched off.
    registry.add(db::TableDef(QStringLiteral("ProdutividadeRec"))
                     .col(QStringLiteral("ID"), QStringLiteral("identity"))
                     .col(QStringLiteral("Ausentes"), QStringLiteral("int"))
                     .col(QStringLiteral("Evasao"), QStringLiteral("int"))
                     .col(QStringLiteral("Novos"), QStringLiteral("int"))
                     .col(QStringLiteral("Retornos"), QStringLiteral("int"))
                     .col(QStringLiteral("Visitantes"), QStringLiteral("int"))
                     .col(QStringLiteral("Inadimplentes"), QStringLiteral("int"))
                     .seed([](db::Connection& c) {
                         c.exec(QStringLiteral("INSERT INTO ProdutividadeRec (Ausentes, Evasao, Novos, Retornos, Visitantes, "
                                               "Inadimplentes) VALUES (0, 0, 0, 0, 0, 0)"));
                     }));
}

} // namespace qv::followup
