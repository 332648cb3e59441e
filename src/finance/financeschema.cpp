/*
 * Declares the columns of the back office's tables and adds each table to the schema registry with
 * its indexes. Every array of specs is turned into a table by tableFromSpecs, and the index calls
 * are chained on the result. registerSchema then passes the same registry on to
 * registerKeptBalances and registerMonthClosing, which add the tables of kept sums and the row
 * hooks that empty them. Those hooks and the queries name these columns as text, so a column
 * renamed here must be renamed there too.
 */
#include "finance/financeschema.h"

#include "finance/keptbalances.h"
#include "finance/monthclosing.h"

namespace qv::finance {
namespace {

using db::ColumnSpec;

// Has the bit Investimento, which kTipoAreceber lacks. TIPO is unique in this table by its index,
// while the index of TipoAreceber admits a repeated TIPO.
const ColumnSpec kTipoApagar[] = {
    { "TIPO", "nvarchar(2)", nullptr },
    { "DESCRICAO", "nvarchar(20)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "Investimento", "bit", nullptr },
};

const ColumnSpec kTipoAreceber[] = {
    { "TIPO", "nvarchar(2)", nullptr },
    { "DESCRICAO", "nvarchar(20)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
};

// DATA and VALOR stand apart from DATA_PAGO and VALOR_PAGO. The kept account sums follow
// DATA_PAGO: their hook compares with that column, so a row whose DATA_PAGO is null drops no kept
// sum.
const ColumnSpec kApagar[] = {
    { "ID", "identity", nullptr },
    { "LANCAMENTO", "nvarchar(5)", nullptr },
    { "DATA", "datetime", nullptr },
    { "HISTORICO", "nvarchar(35)", nullptr },
    { "NCONTA", "nvarchar(15)", nullptr },
    { "BANCO", "nvarchar(3)", nullptr },
    { "AGENCIA", "nvarchar(5)", nullptr },
    { "NCHEQUE", "nvarchar(10)", nullptr },
    { "VALOR", "money", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "TIPO", "nvarchar(2)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "DATA_PAGO", "datetime", nullptr },
    { "VALOR_PAGO", "money", nullptr },
};

// Names no account, unlike kApagar, and so no hook of the kept balances is set on this table.
const ColumnSpec kAreceber[] = {
    { "ID", "identity", nullptr },
    { "LANCAMENTO", "nvarchar(5)", nullptr },
    { "DATA", "datetime", nullptr },
    { "HISTORICO", "nvarchar(35)", nullptr },
    { "VALOR", "money", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "TIPO", "nvarchar(2)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "DATA_RECEBIDO", "datetime", nullptr },
    { "VALOR_RECEBIDO", "money", nullptr },
};

// One row carries two amounts, VALOR_D and VALOR_C, for the single account in NCONTA.
const ColumnSpec kDeposito[] = {
    { "ID", "identity", nullptr },
    { "LANCAMENTO", "nvarchar(5)", nullptr },
    { "DATA", "datetime", nullptr },
    { "HISTORICO", "nvarchar(35)", nullptr },
    { "NCONTA", "nvarchar(15)", nullptr },
    { "BANCO", "nvarchar(3)", nullptr },
    { "AGENCIA", "nvarchar(5)", nullptr },
    { "VALOR_D", "money", nullptr },
    { "VALOR_C", "money", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
};

// One row names both accounts, so the same transfer goes out of Conta_Origem and into
// Conta_Destino. LANCAMENTO is 15 characters wide here and 5 in the other tables numbered by it.
const ColumnSpec kTransfCC[] = {
    { "ID", "identity", nullptr },
    { "LANCAMENTO", "nvarchar(15)", nullptr },
    { "Data", "datetime", nullptr },
    { "HISTORICO", "nvarchar(35)", nullptr },
    { "Conta_Origem", "nvarchar(15)", nullptr },
    { "Banco_Origem", "nvarchar(3)", nullptr },
    { "Agencia_Origem", "nvarchar(5)", nullptr },
    { "Conta_Destino", "nvarchar(15)", nullptr },
    { "Banco_Destino", "nvarchar(3)", nullptr },
    { "Agencia_Destino", "nvarchar(5)", nullptr },
    { "Valor", "money", nullptr },
    { "Usuario", "nvarchar(2)", nullptr },
    { "Filial", "nvarchar(2)", nullptr },
};

// The names must stay equal to those listed in kMoney, kFloat and kCounts of the month closing,
// TOTALTRACANMENTO with its spelling included, since rows are read and written by these texts.
// ANOMES holds the year and the month as six digits, 202403 for March 2024, so that ordering it as
// text orders the months. The last four columns are floats and are turned into Money when read.
const ColumnSpec kSaldoMes[] = {
    { "ANOMES", "nvarchar(6)", nullptr },
    { "SALDO_ANT", "money", nullptr },
    { "SALDO", "money", nullptr },
    { "DINHEIRO", "money", nullptr },
    { "CHEQUE", "money", nullptr },
    { "CARTAO", "money", nullptr },
    { "PENDENCIA", "money", nullptr },
    { "FECHAMENTO", "bit", nullptr },
    { "MATRICULA", "money", nullptr },
    { "MEDICA", "money", nullptr },
    { "FUNCIONAL", "money", nullptr },
    { "REAVALIACAO", "money", nullptr },
    { "NUTRICIONAL", "money", nullptr },
    { "MENSAL", "money", nullptr },
    { "PLANO", "money", nullptr },
    { "TRANCAMENTO", "money", nullptr },
    { "SHOP", "money", nullptr },
    { "ARMARIO", "money", nullptr },
    { "OUTROSRECEBIMENTOS", "money", nullptr },
    { "RECEBIMENTOS", "money", nullptr },
    { "BAIXAPENDENCIA", "money", nullptr },
    { "SUPRIMENTO", "money", nullptr },
    { "SANGRIA", "money", nullptr },
    { "APAGAR", "money", nullptr },
    { "ARECEBER", "money", nullptr },
    { "TOTALMENSAL", "int", nullptr },
    { "TOTALPLANO", "int", nullptr },
    { "TOTALNOVOS", "int", nullptr },
    { "TOTALRETORNO", "int", nullptr },
    { "TOTALTRACANMENTO", "int", nullptr },
    { "TOTALEVASAO", "int", nullptr },
    { "DinheiroR", "float", nullptr },
    { "ChequeR", "float", nullptr },
    { "CartaoR", "float", nullptr },
    { "Investimento", "float", nullptr },
};

} // namespace

void registerSchema(db::SchemaRegistry& registry)
{
    registry.add(db::tableFromSpecs(QStringLiteral("TipoApagar"), kTipoApagar)
                     .index(QStringLiteral("IX_TIPOAPAGAR_TIPO"), { QStringLiteral("TIPO") }, true));
    registry.add(db::tableFromSpecs(QStringLiteral("TipoAreceber"), kTipoAreceber)
                     .index(QStringLiteral("IX_TIPOARECEBER_TIPO"), { QStringLiteral("TIPO") }));
    // NCONTA leads IX_APAGAR_CONTA_PAGO, so a search by account alone can use that index too once
    // IX_APAGAR_NCONTA is dropped.
    registry.add(db::tableFromSpecs(QStringLiteral("Apagar"), kApagar)
                     .index(QStringLiteral("IX_APAGAR_LANCAMENTO"), { QStringLiteral("LANCAMENTO") })
                     .index(QStringLiteral("IX_APAGAR_DATA"), { QStringLiteral("DATA") })
                     .index(QStringLiteral("IX_APAGAR_DATA_PAGO"), { QStringLiteral("DATA_PAGO") })
                     // An account's balance sums what was paid from it out of the index alone.
                     .index(QStringLiteral("IX_APAGAR_CONTA_PAGO"),
                         { QStringLiteral("NCONTA"), QStringLiteral("DATA_PAGO"), QStringLiteral("VALOR_PAGO") })
                     .dropIndex(QStringLiteral("IX_APAGAR_NCONTA")));
    registry.add(db::tableFromSpecs(QStringLiteral("Areceber"), kAreceber)
                     .index(QStringLiteral("IX_ARECEBER_LANCAMENTO"), { QStringLiteral("LANCAMENTO") })
                     .index(QStringLiteral("IX_ARECEBER_DATA"), { QStringLiteral("DATA") })
                     .index(QStringLiteral("IX_ARECEBER_DATA_RECEBIDO"), { QStringLiteral("DATA_RECEBIDO") }));
    // The account comes first and the date second, which suits the sums of one account between two
    // dates.
    registry.add(db::tableFromSpecs(QStringLiteral("Deposito"), kDeposito)
                     .index(QStringLiteral("IX_DEPOSITO_LANCAMENTO"), { QStringLiteral("LANCAMENTO") })
                     .index(QStringLiteral("IX_DEPOSITO_DATA"), { QStringLiteral("DATA") })
                     .index(QStringLiteral("IX_DEPOSITO_NCONTA"), { QStringLiteral("NCONTA"), QStringLiteral("DATA") }));
    // A transfer is looked for from either side, hence one index for each account column, both
    // followed by Data.
    registry.add(db::tableFromSpecs(QStringLiteral("TransfCC"), kTransfCC)
                     .index(QStringLiteral("IX_TRANSFCC_LANCAMENTO"), { QStringLiteral("LANCAMENTO") })
                     .index(QStringLiteral("IX_TRANSFCC_ORIGEM"), { QStringLiteral("Conta_Origem"), QStringLiteral("Data") })
                     .index(QStringLiteral("IX_TRANSFCC_DESTINO"), { QStringLiteral("Conta_Destino"), QStringLiteral("Data") }));
    // One row per month.
    registry.add(db::tableFromSpecs(QStringLiteral("SaldoMes"), kSaldoMes)
                     .index(QStringLiteral("IX_SALDOMES_ANOMES"), { QStringLiteral("ANOMES") }, true));
    // Sets hooks on Apagar, Deposito and TransfCC, added above, and on Formarecebe and Cartao,
    // which are not added in this function.
    registerKeptBalances(registry);
    // Adds the table of sums by due month and its hook on Formarecebe; SaldoMes itself is added
    // above.
    registerMonthClosing(registry);
}

} // namespace qv::finance
