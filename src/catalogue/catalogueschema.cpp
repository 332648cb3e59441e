/*
 * Declares the columns, unique keys and starting rows of the catalogue tables and hands them to
 * the schema registry. Most tables go the same way: a static column list becomes a table through
 * tableFromSpecs, keyed adds the unique index, and registry.add takes the result. Operadores and
 * Eventos are written out column by column instead. Cartao and Convenio also carry a seed for the
 * reserved code 99, which the edit windows protect. Column names and sizes are repeated as plain
 * strings and numbers in the register code, so a change here has to be made there too.
 */
#include "catalogue/catalogueschema.h"

#include "platform/db/rows.h"

namespace qv::catalogue {
namespace {

using db::ColumnSpec;

// The text sizes match the edit window: its description field is made with 20. CODIGO is text of
// two characters, so codes compare by character, not by number.
const ColumnSpec kAtividades[] = {
    { "ID", "identity", nullptr },
    { "CODIGO", "nvarchar(2)", nullptr },
    { "DESCRICAO", "nvarchar(20)", nullptr },
    { "VALOR", "money", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
};

const ColumnSpec kMensalidades[] = {
    { "CODIGO", "varchar(3)", nullptr },
    { "DESCRICAO", "varchar(40)", nullptr },
    { "NUMERO", "smallint", nullptr },
    { "VALOR", "money", nullptr },
    { "DESCONTO", "float", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "ACESSOLIVRE", "bit", nullptr },
    { "VALOR_PILATES", "money", nullptr },
};

// Differs from the fee types above by MESES, and has neither DESCONTO nor ACESSOLIVRE. CODIGO is
// three characters wide in both tables.
const ColumnSpec kPlanos[] = {
    { "CODIGO", "varchar(3)", nullptr },
    { "DESCRICAO", "varchar(40)", nullptr },
    { "MESES", "smallint", nullptr },
    { "VALOR", "money", nullptr },
    { "NUMERO", "smallint", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "VALOR_PILATES", "money", nullptr },
};

// CONTACORRENTE is the key of this table, which has no CODIGO. Its 15 characters must stay equal
// to CONTA_CORRENTE in kCartao, which stores the same number.
const ColumnSpec kConta[] = {
    { "CONTACORRENTE", "nvarchar(15)", nullptr },
    { "NUMEROBANCO", "nvarchar(3)", nullptr },
    { "NOMEBANCO", "nvarchar(20)", nullptr },
    { "AGENCIA", "nvarchar(5)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "TIPO_CONTA", "bit", nullptr },
};

// GRUPO holds the key of a row in Grupo and has the same size of two characters there. Nothing in
// these lists declares a foreign key, so the database is not told of the link here.
const ColumnSpec kProdutos[] = {
    { "CODIGO", "nvarchar(13)", nullptr },
    { "DESCRICAO", "nvarchar(30)", nullptr },
    { "GRUPO", "nvarchar(2)", nullptr },
    { "PRECO_VENDA", "money", nullptr },
    { "ULTIMO_CUSTO", "float", nullptr },
    { "SALDO", "float", nullptr },
    { "SALDO_INICIAL", "float", nullptr },
    { "VENDAS", "float", nullptr },
    { "COMPRAS", "float", nullptr },
    { "ENTRADAS", "float", nullptr },
    { "SAIDAS", "float", nullptr },
    { "DIFERENCA_BALANCO", "float", nullptr },
};

// The key column has the name of the table itself, so registerSchema has to pass it to keyed
// instead of using the default.
const ColumnSpec kGrupo[] = {
    { "GRUPO", "nvarchar(2)", nullptr },
    { "DESCRICAO", "nvarchar(20)", nullptr },
};

// The names are those that cardsRegister reads and writes. CREDITO_DEBITO has room for the one
// letter C or D. DIAS_PRAZO is a number, so the two-digit form 05 exists only in the edit field
// and is stored as 5.
const ColumnSpec kCartao[] = {
    { "CODIGO", "nvarchar(2)", nullptr },
    { "DESCRICAO", "nvarchar(20)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "DIAS_PRAZO", "int", nullptr },
    { "TAXA_ADM", "float", nullptr },
    { "CONTA_CORRENTE", "nvarchar(15)", nullptr },
    { "CREDITO_DEBITO", "varchar(1)", nullptr },
};

const ColumnSpec kFornecedor[] = {
    { "CODIGO", "nvarchar(4)", nullptr },
    { "FANTASIA", "nvarchar(20)", nullptr },
    { "RAZAO", "nvarchar(35)", nullptr },
    { "ENDERECO", "nvarchar(35)", nullptr },
    { "TELEFONE", "nvarchar(20)", nullptr },
    { "CONTATO", "nvarchar(20)", nullptr },
};

// Several limits in the class window come from these types: seven characters of code, ten of
// employee number in CODIGO_PROF, and a smallint for MAXIMO, which ends at 32767. The seven day
// columns must keep the names listed in kWeekdays. ATIVOS is a stored count, not one worked out
// when it is read.
const ColumnSpec kTurma[] = {
    { "ID", "identity", nullptr },
    { "CODIGO", "nvarchar(7)", nullptr },
    { "DESCRICAO", "nvarchar(20)", nullptr },
    { "MAXIMO", "smallint", nullptr },
    { "ATIVOS", "smallint", nullptr },
    { "HORA_INICIAL", "datetime", nullptr },
    { "HORA_FINAL", "datetime", nullptr },
    { "TOLERANCIA", "float", nullptr },
    { "SEG", "bit", nullptr },
    { "TER", "bit", nullptr },
    { "QUA", "bit", nullptr },
    { "QUI", "bit", nullptr },
    { "SEX", "bit", nullptr },
    { "SAB", "bit", nullptr },
    { "DOM", "bit", nullptr },
    { "TOLERANCIA_ENTRADA", "float", nullptr },
    { "TOLERANCIA_SAIDA", "float", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "CODIGO_PROF", "nvarchar(10)", nullptr },
};

// Sized for the reserved code 99 and its name; DESCONTO is a percentage below 100, a limit that
// the edit window keeps and the column does not.
const ColumnSpec kConvenio[] = {
    { "CODIGO", "nvarchar(2)", nullptr },
    { "DESCRICAO", "nvarchar(20)", nullptr },
    { "DESCONTO", "float", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
};

const ColumnSpec kOutros[] = {
    { "CODIGO", "nvarchar(3)", nullptr },
    { "DESCRICAO", "nvarchar(35)", nullptr },
    { "VALOR", "money", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "Parc_Meses", "int", nullptr },
};

// Each register refuses a code it already has; the index keeps two desks
// that add the same code at the same moment apart.
db::TableDef keyed(db::TableDef table, const QString& key = QStringLiteral("CODIGO"))
{
    // The name is built from table and key in upper case: Conta with CONTACORRENTE gives
    // IX_CONTA_CONTACORRENTE. The key column must exist in the table passed in. The table is
    // returned, so a caller can chain a further index or a seed.
    return table.index(QStringLiteral("IX_%1_%2").arg(table.name().toUpper(), key.toUpper()), { key }, true);
}

} // namespace

// The order of the calls is the order in which the tables reach the registry. Operadores and
// Eventos name their index by hand, in the same pattern that keyed produces.
void registerSchema(db::SchemaRegistry& registry)
{
    // Cash operators and receptionists.
    registry.add(db::TableDef(QStringLiteral("Operadores"))
                     .col(QStringLiteral("CODIGO"), QStringLiteral("nvarchar(2)"), true)
                     .col(QStringLiteral("NOME"), QStringLiteral("nvarchar(20)"))
                     .col(QStringLiteral("FILIAL"), QStringLiteral("nvarchar(2)"))
                     .index(QStringLiteral("IX_OPERADORES_CODIGO"), { QStringLiteral("CODIGO") }, true));
    registry.add(keyed(db::tableFromSpecs(QStringLiteral("Atividades"), kAtividades)));
    registry.add(keyed(db::tableFromSpecs(QStringLiteral("Mensalidades"), kMensalidades)));
    registry.add(keyed(db::tableFromSpecs(QStringLiteral("Planos"), kPlanos)));
    // Conta is identified by its account number, so the default key CODIGO would name a column
    // that it does not have.
    registry.add(keyed(db::tableFromSpecs(QStringLiteral("Conta"), kConta), QStringLiteral("CONTACORRENTE")));
    // The second index is for looking up by description. It is not marked unique, so two products
    // may share a description while their codes must differ.
    registry.add(keyed(db::tableFromSpecs(QStringLiteral("Produtos"), kProdutos))
                     .index(QStringLiteral("IX_PRODUTOS_DESCRICAO"), { QStringLiteral("DESCRICAO") }));
    // Stock events; the heartbeat also reads it to know the database answers.
    registry.add(db::TableDef(QStringLiteral("Eventos"))
                     .col(QStringLiteral("ID"), QStringLiteral("identity"))
                     .col(QStringLiteral("CODIGO"), QStringLiteral("nvarchar(2)"), true)
                     .col(QStringLiteral("DESCRICAO"), QStringLiteral("nvarchar(30)"))
                     .col(QStringLiteral("TIPO"), QStringLiteral("nvarchar(1)"))
                     .index(QStringLiteral("IX_EVENTOS_CODIGO"), { QStringLiteral("CODIGO") }, true));
    registry.add(keyed(db::tableFromSpecs(QStringLiteral("Grupo"), kGrupo), QStringLiteral("GRUPO")));
    // Recurring card charges of the payment gateway go to the reserved operator "99".
    registry.add(keyed(db::tableFromSpecs(QStringLiteral("Cartao"), kCartao)).seed([](db::Connection& c) {
        // The code must stay equal to the one tested by canDelete in cardsRegister. The term and
        // the rate are passed as numbers, 30 days and 0 percent, to suit their int and float
        // columns.
        db::insertRow(c, QStringLiteral("Cartao"),
            { { QStringLiteral("CODIGO"), QStringLiteral("99") }, { QStringLiteral("DESCRICAO"), QStringLiteral("RECORRENTE") },
                { QStringLiteral("FILIAL"), QStringLiteral("01") }, { QStringLiteral("DIAS_PRAZO"), 30 },
                { QStringLiteral("TAXA_ADM"), 0 }, { QStringLiteral("CONTA_CORRENTE"), QStringLiteral("") },
                { QStringLiteral("CREDITO_DEBITO"), QStringLiteral("C") } });
    }));
    registry.add(keyed(db::tableFromSpecs(QStringLiteral("Fornecedor"), kFornecedor)));
    registry.add(keyed(db::tableFromSpecs(QStringLiteral("Turma"), kTurma)));
    // Members without an agreement hold the reserved agreement "99".
    registry.add(keyed(db::tableFromSpecs(QStringLiteral("Convenio"), kConvenio)).seed([](db::Connection& c) {
        // The same 99 is tested by isNoAgreement, which keeps the row from being altered or
        // deleted. A discount of 0 means that members who hold it pay the full price.
        db::insertRow(c, QStringLiteral("Convenio"),
            { { QStringLiteral("CODIGO"), QStringLiteral("99") }, { QStringLiteral("DESCRICAO"), QStringLiteral("SEM CONVÊNIO") },
                { QStringLiteral("DESCONTO"), 0 }, { QStringLiteral("FILIAL"), QStringLiteral("01") } });
    }));
    registry.add(keyed(db::tableFromSpecs(QStringLiteral("Outros"), kOutros)));
}

} // namespace qv::catalogue
