#include "shop/shopschema.h"

namespace qv::shop {
namespace {

using db::ColumnSpec;

// One row per line of a sale; a sale is found by its number, workstation and day.
const ColumnSpec kVendas[] = {
    { "NUMEROSEQUENCIAL", "int", nullptr },
    { "ITEM", "int", nullptr },
    { "PRODUTO", "nvarchar(13)", nullptr },
    { "DATA_VENDA", "datetime", nullptr },
    { "QUANTIDADE", "float", nullptr },
    { "VALOR_UNITARIO", "float", nullptr },
    { "DESCONTO", "float", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "PDR", "smallint", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
    { "COMISSAO_SHOP", "money", nullptr },
};

// One row per product moved outside a sale.
const ColumnSpec kMovimentacao[] = {
    { "DATA_MOV", "datetime", nullptr },
    { "HISTORICO", "nvarchar(30)", nullptr },
    { "EVENTO", "nvarchar(2)", nullptr },
    { "PRODUTO", "nvarchar(13)", nullptr },
    { "QUANTIDADE", "float", nullptr },
    { "VALOR_UNITARIO", "float", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "FORNECEDOR", "nvarchar(4)", nullptr },
};

// One row per product and count date.
const ColumnSpec kLancamentoBalanco[] = {
    { "CODIGO", "nvarchar(13)", nullptr },
    { "DESCRICAO", "nvarchar(30)", nullptr },
    { "DATA", "datetime", nullptr },
    { "SALDO_INICIAL", "float", nullptr },
    { "COMPRAS", "float", nullptr },
    { "VENDAS", "float", nullptr },
    { "ENTRADAS", "float", nullptr },
    { "SAIDAS", "float", nullptr },
    { "SALDO_ATUAL", "float", nullptr },
    { "CONTAGEM", "float", nullptr },
    { "DIFERENCA_SALDO", "float", nullptr },
};

// A table of those columns after a surrogate key.
template <std::size_t N> db::TableDef withId(const QString& name, const ColumnSpec (&specs)[N])
{
    db::TableDef t(name);
    t.col(QStringLiteral("ID"), QStringLiteral("identity"));
    for (const ColumnSpec& s : specs)
        t.col(QString::fromUtf8(s.name), QString::fromUtf8(s.type));
    return t;
}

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
                     .index(QStringLiteral("IX_VENDAS_DATA_VENDA"),
                         { QStringLiteral("DATA_VENDA"), QStringLiteral("PDR"), QStringLiteral("NUMEROSEQUENCIAL") })
                     // The back office's list of earlier sales is read by pages of numbers.
                     .index(QStringLiteral("IX_VENDAS_NUMEROSEQUENCIAL"),
                         { QStringLiteral("NUMEROSEQUENCIAL"), QStringLiteral("DATA_VENDA") }));
    registry.add(
        withId(QStringLiteral("Movimentacao"), kMovimentacao)
            .index(QStringLiteral("IX_MOVIMENTACAO_DATA_MOV"), { QStringLiteral("DATA_MOV"), QStringLiteral("EVENTO") }));
    registry.add(withId(QStringLiteral("LancamentoBalanco"), kLancamentoBalanco)
                     .index(QStringLiteral("IX_LANCAMENTOBALANCO_DATA"), { QStringLiteral("DATA"), QStringLiteral("CODIGO") }));
}

} // namespace qv::shop
