/*
 * Describes the cash tables and hands them to the schema registry with their indexes. The column
 * lists are constant arrays, except for supplies and withdrawals, which get theirs from a function
 * because only the date column's name differs; registerSchema turns each list into a table
 * definition. The posting code spells the same column names out as text in its inserts and its
 * UPDATE, so a rename has to be made in both places.
 */
#include "cashregister/cashschema.h"

namespace qv::cashregister {
namespace {

using db::ColumnSpec;

// DINHEIRO, CHEQUE, CARTAO, Recorrente and PENDENCIA each need their _OP twin, since moveRegister
// raises both in one UPDATE. MATRICULA is an amount of money here, while in the daily tables and
// BaixaPendencia the same name is a text of up to ten characters. ATIVO is the flag moveRegister
// tests when the register must be open.
const ColumnSpec kCaixa[] = {
    { "ID", "identity", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "DATAABERTURA", "datetime", nullptr },
    { "HORAINICIAL", "datetime", nullptr },
    { "ATIVO", "bit", nullptr },
    { "TERMINO", "bit", nullptr },
    { "SUPRIMENTO", "money", nullptr },
    { "SANGRIA", "money", nullptr },
    { "SANGRIAFECHAMENTO", "money", nullptr },
    { "MATRICULA", "money", nullptr },
    { "MEDICA", "money", nullptr },
    { "FUNCIONAL", "money", nullptr },
    { "REAVALIACAOFUNCIONAL", "money", nullptr },
    { "NUTRICIONISTA", "money", nullptr },
    { "MENSAL", "money", nullptr },
    { "PLANO", "money", nullptr },
    { "OUTROS", "money", nullptr },
    { "ARMARIO", "money", nullptr },
    { "SHOP", "money", nullptr },
    { "BAIXA_PENDENCIA", "money", nullptr },
    { "ESTORNO", "money", nullptr },
    { "DINHEIRO", "money", nullptr },
    { "CHEQUE", "money", nullptr },
    { "CARTAO", "money", nullptr },
    { "Recorrente", "money", nullptr },
    { "PENDENCIA", "money", nullptr },
    { "DINHEIRO_OP", "money", nullptr },
    { "CHEQUE_OP", "money", nullptr },
    { "CARTAO_OP", "money", nullptr },
    { "Recorrente_OP", "money", nullptr },
    { "PENDENCIA_OP", "money", nullptr },
    { "SALDO_INICIAL", "money", nullptr },
    { "SALDO_FINAL", "money", nullptr },
    { "DATAFECHAMENTO", "datetime", nullptr },
    { "HORAFINAL", "datetime", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "PDR", "smallint", nullptr },
    { "NumeroSequencialAbertura", "int", nullptr },
    { "NumeroSequencialFechamento", "int", nullptr },
    { "NumeroSequencialFechamentoCaixa", "int", nullptr },
};

// ABERTO is a flag of its own: moveRegister goes by ATIVO in Caixa and does not look at this
// table.
const ColumnSpec kCaixaControle[] = {
    { "ID", "identity", nullptr },
    { "DATA", "datetime", nullptr },
    { "CONTADORPDR", "smallint", nullptr },
    { "ABERTO", "bit", nullptr },
};

// Has the same columns as RecebimentoDiario, except for OPERACAO with up to 30 characters where
// the other has TipoRecebimento.
const ColumnSpec kLancamentoDiario[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA_PAGTO", "datetime", nullptr },
    { "HORA", "datetime", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "OPERACAO", "nvarchar(30)", nullptr },
    { "NumeroSequencial", "int", nullptr },
    { "VALOR", "money", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "PDR", "smallint", nullptr },
};

// TipoRecebimento holds ten characters, so a new kind of receipt needs a name that fits.
const ColumnSpec kRecebimentoDiario[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA_PAGTO", "datetime", nullptr },
    { "HORA", "datetime", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "NumeroSequencial", "int", nullptr },
    { "TipoRecebimento", "nvarchar(10)", nullptr },
    { "Valor", "money", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "PDR", "smallint", nullptr },
};

// Supplies and withdrawals share their columns but for the date's name.
QList<ColumnSpec> movement(const char* dateColumn)
{
    // Neither table gets an identity column, unlike the others here; NumeroSequencial, the receipt
    // number, ties a row to its posting. The date name must be the one movementRows is given for
    // that table, DATASUPRIMENTO or DATASANGRIA. DESCRICAO takes up to 30 characters.
    return { { "NumeroSequencial", "int", nullptr }, { dateColumn, "datetime", nullptr }, { "VALOR", "money", nullptr },
        { "DESCRICAO", "nvarchar(30)", nullptr }, { "OPERADOR", "nvarchar(2)", nullptr }, { "USUARIO", "nvarchar(2)", nullptr },
        { "FILIAL", "nvarchar(2)", nullptr }, { "PDR", "smallint", nullptr }, { "RECEPCIONISTA", "nvarchar(2)", nullptr } };
}

// Has the columns of a movement without DESCRICAO, plus an identity and the member, and its date
// column is plainly DATA.
const ColumnSpec kBaixaPendencia[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA", "datetime", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "VALOR", "money", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "PDR", "smallint", nullptr },
    { "NumeroSequencial", "int", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
};

} // namespace

void registerSchema(db::SchemaRegistry& registry)
{
    // With PDR before ID, a workstation's latest register sits at the end of its range in the
    // index. The filtered index can serve only a query whose own condition implies ATIVO = 1, so a
    // lookup of open registers has to state it.
    registry.add(db::tableFromSpecs(QStringLiteral("Caixa"), kCaixa)
                     .index(QStringLiteral("IX_CAIXA_PDR"), { QStringLiteral("PDR"), QStringLiteral("ID") })
                     .index(QStringLiteral("IX_CAIXA_DATAABERTURA"), { QStringLiteral("DATAABERTURA") })
                     // Whether a workstation's register is open, asked as a member window opens
                     // and after each of its actions: the open registers alone, not a register
                     // a day of the workstation's history.
                     .index(db::IndexDef { QStringLiteral("IX_CAIXA_ABERTO"), { QStringLiteral("PDR") }, false, nullptr,
                         QStringLiteral("ATIVO = 1") }));
    registry.add(db::tableFromSpecs(QStringLiteral("CaixaControle"), kCaixaControle));
    // With the day first, the index serves a search by day or by day and workstation, but cannot
    // narrow one by workstation alone.
    registry.add(db::tableFromSpecs(QStringLiteral("LancamentoDiario"), kLancamentoDiario)
                     .index(QStringLiteral("IX_LANCAMENTODIARIO_DATA"), { QStringLiteral("DATA_PAGTO"), QStringLiteral("PDR") }));
    registry.add(
        db::tableFromSpecs(QStringLiteral("RecebimentoDiario"), kRecebimentoDiario)
            .index(QStringLiteral("IX_RECEBIMENTODIARIO_DATA"), { QStringLiteral("DATA_PAGTO"), QStringLiteral("PDR") }));
    // The date column is named twice, in the column list and in the index, and the two must agree.
    registry.add(db::tableFromSpecs(QStringLiteral("Suprimento"), movement("DATASUPRIMENTO"))
                     .index(QStringLiteral("IX_SUPRIMENTO_DATA"), { QStringLiteral("DATASUPRIMENTO") }));
    registry.add(db::tableFromSpecs(QStringLiteral("Sangria"), movement("DATASANGRIA"))
                     .index(QStringLiteral("IX_SANGRIA_DATA"), { QStringLiteral("DATASANGRIA") }));
    registry.add(db::tableFromSpecs(QStringLiteral("BaixaPendencia"), kBaixaPendencia)
                     .index(QStringLiteral("IX_BAIXAPENDENCIA_DATA"), { QStringLiteral("DATA") }));
}

} // namespace qv::cashregister
