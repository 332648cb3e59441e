/*
 * Describes the Estorno table and adds it to the schema registry, so the table exists only where
 * registerSchema has been called on that registry.
 */
#include "reversals/reversalsschema.h"

namespace qv::reversals {
namespace {

using db::ColumnSpec;

// One row per reversed receipt or shop sale; a sale has no member.
const ColumnSpec kEstorno[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA", "datetime", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "NumeroSequencial", "int", nullptr },
    { "VALOR", "money", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "PDR", "smallint", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
    { "SequencialEstornado", "int", nullptr },
};

} // namespace

void registerSchema(db::SchemaRegistry& registry)
{
    // DATA leads the index, so it serves a search by day or by day and operator, but not by
    // operator alone.
    registry.add(db::tableFromSpecs(QStringLiteral("Estorno"), kEstorno)
                     .index(QStringLiteral("IX_ESTORNO_DATA"), { QStringLiteral("DATA"), QStringLiteral("OPERADOR") }));
}

} // namespace qv::reversals
