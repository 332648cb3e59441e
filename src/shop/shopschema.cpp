#include "shop/shopschema.h"

namespace qv::shop {
namespace {

using db::ColumnSpec;

// One row per line of a sale; a sale is found by its number, workstation and day.
const ColumnSpec kVendas[] = {
    {"NUMEROSEQUENCIAL", "int", nullptr},
    {"ITEM", "int", nullptr},
    {"PRODUTO", "nvarchar(13)", nullptr},
    {"DATA_VENDA", "datetime", nullptr},
    {"QUANTIDADE", "float", nullptr},
    {"VALOR_UNITARIO", "float", nullptr},
    {"DESCONTO", "float", nullptr},
    {"OPERADOR", "nvarchar(2)", nullptr},
    {"USUARIO", "nvarchar(2)", nullptr},
    {"FILIAL", "nvarchar(2)", nullptr},
    {"PDR", "smallint", nullptr},
    {"MATRICULA", "nvarchar(10)", nullptr},
    {"RECEPCIONISTA", "nvarchar(2)", nullptr},
    {"COMISSAO_SHOP", "money", nullptr},
};

} // namespace

void registerSchema(db::SchemaRegistry& registry)
{
    // One row per stock count; the count in force is the most recent one.
    registry.add(db::TableDef(QStringLiteral("Balanco"))
                     .col(QStringLiteral("ID"), QStringLiteral("identity"))
                     .col(QStringLiteral("DATA"), QStringLiteral("datetime"))
                     .col(QStringLiteral("BALANCO_ABERTO"), QStringLiteral("bit"))
                     .col(QStringLiteral("HISTORICO"), QStringLiteral("nvarchar(50)")));
    registry.add(db::tableFromSpecs(QStringLiteral("Vendas"), kVendas)
                     .index(QStringLiteral("IX_VENDAS_DATA_VENDA"), {QStringLiteral("DATA_VENDA"), QStringLiteral("PDR"), QStringLiteral("NUMEROSEQUENCIAL")}));
}

} // namespace qv::shop
