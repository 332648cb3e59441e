/*
 * Describes four staff tables as column arrays and hands them to the schema registry with their
 * indexes: employees, their photos, the day rows of a pay month and its credit and debit lines. No
 * foreign key is declared here; the tables are tied by MATRICULA, and the two pay tables by ANO
 * and MES as well. Code that renumbers an employee or removes a month therefore has to treat the
 * related tables itself.
 */
#include "staff/staffschema.h"

namespace qv::staff {
namespace {

using db::ColumnSpec;

// MATRICULA is text of the same width, nvarchar(10), in all four tables, so a number that fits
// here fits in the others. Being text, it sorts character by character: "10" comes before "9"
// unless the numbers are padded to equal length.
const ColumnSpec kFuncionarios[] = {
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "NOME", "nvarchar(35)", nullptr },
    { "ENDERECO", "nvarchar(45)", nullptr },
    { "BAIRRO", "varchar(20)", nullptr },
    { "CIDADE", "nvarchar(20)", nullptr },
    { "ESTADO", "nvarchar(2)", nullptr },
    { "CEP", "nvarchar(9)", nullptr },
    { "SEXO", "nvarchar(1)", nullptr },
    { "TELEFONE", "nvarchar(15)", nullptr },
    { "TEL2", "nvarchar(20)", nullptr },
    { "TELEFONE_CELULAR", "nvarchar(14)", nullptr },
    { "RADIO", "nvarchar(20)", nullptr },
    { "EMAIL", "nvarchar(40)", nullptr },
    { "IDENTIDADE", "nvarchar(15)", nullptr },
    { "CPF", "varchar(15)", nullptr },
    { "PIS", "nvarchar(20)", nullptr },
    { "CTPF", "nvarchar(10)", nullptr },
    { "DATA_NASCIMENTO", "datetime", nullptr },
    { "DATA_ADMISSAO", "datetime", nullptr },
    { "DATA_DEMISSAO", "datetime", nullptr },
    { "ESCOLARIDADE", "nvarchar(2)", nullptr },
    { "CARGO", "nvarchar(15)", nullptr },
    { "SALARIO", "money", nullptr },
    { "TIPO", "nvarchar(1)", nullptr },
    { "DOMINGO_HORA", "datetime", nullptr },
    { "SEGUNDA_HORA", "datetime", nullptr },
    { "TERCA_HORA", "datetime", nullptr },
    { "QUARTA_HORA", "datetime", nullptr },
    { "QUINTA_HORA", "datetime", nullptr },
    { "SEXTA_HORA", "datetime", nullptr },
    { "SABADO_HORA", "datetime", nullptr },
    { "SEMANA", "float", nullptr },
    { "MATRICULACLIENTE", "nvarchar(10)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "TERCERIZADO", "bit", nullptr },
    { "HISTORICO", "text", nullptr },
    { "MENSALIDADE", "money", nullptr },
    { "REPASSE", "money", nullptr },
    { "ACESSOLIBERADO", "nvarchar(7)", nullptr },
    { "DIGITAL", "varchar(1000)", nullptr },
    { "Posicao_Dedo", "int", nullptr },
    { "Digital_Persona", "nvarchar(max)", nullptr },
};

// One photo row per employee, joined to the employee by number.
const ColumnSpec kFotosFuncionarios[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "FOTO1", "image", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
};

// A pay month: one row per day line, or one marker row (DIA "" or "32").
const ColumnSpec kPagFuncionario[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "ANO", "nvarchar(4)", nullptr },
    { "MES", "nvarchar(2)", nullptr },
    { "DIA", "nvarchar(2)", nullptr },
    { "DATA", "datetime", nullptr },
    { "HORA_ENTRADA", "datetime", nullptr },
    { "HORA_SAIDA", "datetime", nullptr },
    { "HORA_DIA", "datetime", nullptr },
    { "TOTAL_HORA", "nvarchar(6)", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "SALARIO", "money", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
};

// The credit and debit lines of a pay month.
const ColumnSpec kPagFuncionarioCD[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "ANO", "nvarchar(4)", nullptr },
    { "MES", "nvarchar(2)", nullptr },
    { "DATA", "datetime", nullptr },
    { "DESCRICAO", "nvarchar(40)", nullptr },
    { "TIPO", "nvarchar(1)", nullptr },
    { "VALOR", "money", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
};

} // namespace

// The final true makes the employee index unique, so a second row with the same MATRICULA is
// refused on insert. SQL Server counts NULL as a value here, which leaves room for at most one
// employee without a number.
void registerSchema(db::SchemaRegistry& registry)
{
    // Employees are ordered and searched by number, and no number is stored twice.
    registry.add(db::tableFromSpecs(QStringLiteral("Funcionarios"), kFuncionarios)
                     .index(QStringLiteral("IX_FUNCIONARIOS_MATRICULA"), { QStringLiteral("MATRICULA") }, true));
    // This index is not unique: it speeds the lookup by number, while keeping one photo per
    // employee is left to the code that writes the rows.
    registry.add(db::tableFromSpecs(QStringLiteral("FotosFuncionarios"), kFotosFuncionarios)
                     .index(QStringLiteral("IX_FOTOSFUNCIONARIOS_MATRICULA"), { QStringLiteral("MATRICULA") }));
    // A pay month is read, deleted and listed by employee, year and month.
    const QStringList month { QStringLiteral("ANO"), QStringLiteral("MES"), QStringLiteral("MATRICULA") };
    // Not unique, since a month with several day lines repeats the same three values. With ANO and
    // MES leading, the index serves a whole month across employees as well as one employee's
    // month, but not a search by MATRICULA alone. The parts are text, so "3" and "03" are
    // different months.
    registry.add(db::tableFromSpecs(QStringLiteral("PagFuncionario"), kPagFuncionario)
                     .index(QStringLiteral("IX_PAGFUNCIONARIO_MES"), month));
    // The same key order as the day rows lets both halves of a month be found with identical
    // conditions.
    registry.add(db::tableFromSpecs(QStringLiteral("PagFuncionarioCD"), kPagFuncionarioCD)
                     .index(QStringLiteral("IX_PAGFUNCIONARIOCD_MES"), month));
}

} // namespace qv::staff
