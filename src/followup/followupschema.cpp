/*
 * Describes the follow-up tables to the schema registry. The column lists stand as constant arrays
 * that registerSchema turns into table definitions, adding the indexes by member or visitor
 * number, name and CPF. ProdutividadeRec is spelled out column by column instead and brings its
 * own first row. Four telephone logs are built from one array, so a column added to it reaches all
 * four tables, while the log of new members has an array of its own.
 */
#include "followup/followupschema.h"

#include "platform/db/connection.h"

namespace qv::followup {
namespace {

using db::ColumnSpec;

// The table has no identity column: a visitor is known by MATRICULA, which the unique index in
// registerSchema keeps from repeating. The number is text of up to ten characters, the same type
// as in the photo and release tables, so a value that fits here fits there too. MATRICULA and
// FILIAL must keep matching types in all three when one is changed.
const ColumnSpec kVisitantesColumns[] = {
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "NOME", "nvarchar(35)", nullptr },
    { "SEXO", "nvarchar(1)", nullptr },
    { "ENDERECO", "nvarchar(45)", nullptr },
    { "BAIRRO", "varchar(20)", nullptr },
    { "CIDADE", "nvarchar(20)", nullptr },
    { "ESTADO", "nvarchar(2)", nullptr },
    { "CEP", "nvarchar(9)", nullptr },
    { "TELEFONE", "nvarchar(14)", nullptr },
    { "PUBLICIDADE", "nvarchar(14)", nullptr },
    { "DATA_CADASTRADO", "datetime", nullptr },
    { "AREA", "nvarchar(40)", nullptr },
    { "TIPO", "nvarchar(20)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "FILHOS", "nvarchar(3)", nullptr },
    { "CASADO", "nvarchar(3)", nullptr },
    { "PERTO_ACADEMIA", "nvarchar(3)", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
    { "DATA_NASCIMENTO", "datetime", nullptr },
    { "EMAIL", "nvarchar(60)", nullptr },
    { "RECEBER_EMAIL", "varchar(3)", nullptr },
    { "CPF", "nvarchar(15)", nullptr },
    { "IDENTIDADE", "nvarchar(15)", nullptr },
    { "MOTIVO", "nvarchar(50)", nullptr },
    { "FALTOU_ATIVIDADE", "nvarchar(50)", nullptr },
    { "SUGESTOES", "nvarchar(50)", nullptr },
    { "OBSERVACAO", "nvarchar(50)", nullptr },
    { "DATA_TELE", "datetime", nullptr },
    { "STATUS", "nvarchar(30)", nullptr },
    { "USUARIO_TELE", "nvarchar(2)", nullptr },
    { "RECEPCIONISTA_TELE", "nvarchar(2)", nullptr },
    { "STATUS1", "varchar(30)", nullptr },
    { "STATUS2", "varchar(30)", nullptr },
};

// One photo row per visitor; FOTO is NULL while there is no picture.
const ColumnSpec kFotosVisitantesColumns[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "FOTO", "image", nullptr },
};

// One row per release, told apart by ID, so a visitor may have many. The row holds NOME beside the
// number, at the same 35 characters as in Visitantes, and so can be read without a join. The day
// and the time have a datetime column each.
const ColumnSpec kAcessoVisitantesColumns[] = {
    { "ID", "identity", nullptr },
    { "DATA", "datetime", nullptr },
    { "HORA", "datetime", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "OBS", "nvarchar(30)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "NOME", "nvarchar(35)", nullptr },
};

// The follow-up log of absent members; the returning members' and the
// dropouts' and defaulters' logs share it.
const ColumnSpec kTeleAusentes[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "ATIVIDDES", "nvarchar(50)", nullptr },
    { "MOTIVO", "nvarchar(50)", nullptr },
    { "ATENDIMENTO", "nvarchar(50)", nullptr },
    { "ATENDIMENTO_QUE", "nvarchar(50)", nullptr },
    { "SUGESTOES", "nvarchar(50)", nullptr },
    { "RETORNO", "nvarchar(3)", nullptr },
    { "Data", "datetime", nullptr },
    { "STATUS", "nvarchar(30)", nullptr },
    { "Filial", "nvarchar(2)", nullptr },
    { "Usuario", "nvarchar(2)", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
    { "STATUS1", "varchar(30)", nullptr },
    { "STATUS2", "varchar(30)", nullptr },
};

// Differs from kTeleAusentes in the questions asked: PROFESSOR, ACOMPANHANDO, SERIE and ATENCAO
// stand where the other has MOTIVO, ATENDIMENTO_QUE, SUGESTOES and RETORNO. The columns from Data
// onward are the same in both. ATIVIDDES is spelled alike in the two arrays, and SQL that reads or
// writes these logs must use that spelling.
const ColumnSpec kTeleNovos[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "ATIVIDDES", "nvarchar(50)", nullptr },
    { "PROFESSOR", "nvarchar(50)", nullptr },
    { "ACOMPANHANDO", "nvarchar(50)", nullptr },
    { "SERIE", "nvarchar(50)", nullptr },
    { "ATENDIMENTO", "nvarchar(50)", nullptr },
    { "ATENCAO", "nvarchar(50)", nullptr },
    { "Data", "datetime", nullptr },
    { "STATUS", "nvarchar(30)", nullptr },
    { "Filial", "nvarchar(2)", nullptr },
    { "Usuario", "nvarchar(2)", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
    { "STATUS1", "varchar(30)", nullptr },
    { "STATUS2", "varchar(30)", nullptr },
};

// The log of marketing e-mails; only the columns below are known of it.
const ColumnSpec kControleEmail[] = {
    { "DATA", "datetime", nullptr },
    { "AUSENTES", "bit", nullptr },
    { "TRANCAMENTO", "bit", nullptr },
    { "INADIMPLENTES", "bit", nullptr },
    { "FIDELIDADE", "bit", nullptr },
};

} // namespace

// Only adds descriptions to the registry. The one statement written here sits in the seed
// function, which needs a connection and so runs when it is handed one. No definition refers to
// another table, so nothing here depends on the order of the calls.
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
                         // ID is left out of the column list because the server fills an identity
                         // column itself. The six zeros match the six named columns; a list added
                         // above needs its name and value here as well.
                         c.exec(QStringLiteral("INSERT INTO ProdutividadeRec (Ausentes, Evasao, Novos, Retornos, Visitantes, "
                                               "Inadimplentes) VALUES (0, 0, 0, 0, 0, 0)"));
                     }));
    // Visitors are found by number, name and CPF, and their photo by number;
    // no two visitors share a number.
    registry.add(db::tableFromSpecs(QStringLiteral("Visitantes"), kVisitantesColumns)
                     .index(QStringLiteral("UX_VISITANTES_MATRICULA"), { QStringLiteral("MATRICULA") }, true)
                     .dropIndex(QStringLiteral("IX_VISITANTES_MATRICULA"))
                     .index(QStringLiteral("IX_VISITANTES_NOME"), { QStringLiteral("NOME") })
                     .index(QStringLiteral("IX_VISITANTES_CPF"), { QStringLiteral("CPF") }));
    // This index is not unique, unlike the one on the visitors' number, so keeping one photo row
    // per visitor is up to the code that writes the photos.
    registry.add(db::tableFromSpecs(QStringLiteral("FotosVisitantes"), kFotosVisitantesColumns)
                     .index(QStringLiteral("IX_FOTOSVISITANTES_MATRICULA"), { QStringLiteral("MATRICULA") }));
    registry.add(db::tableFromSpecs(QStringLiteral("AcessoVisitantes"), kAcessoVisitantesColumns));
    // Each call finds the person's row by number, and each list asks whether it holds a contact made.
    for (const char* table : { "TeleAusentes", "TeleRetornos", "TeleEvasao", "TeleInadimplentes" })
        registry.add(
            db::tableFromSpecs(QString::fromLatin1(table), kTeleAusentes)
                .index(QStringLiteral("IX_%1_MATRICULA").arg(QString::fromLatin1(table)), { QStringLiteral("MATRICULA") }));
    // Stands outside the loop because its columns differ, but follows the same naming: the loop's
    // first index comes out as IX_TeleAusentes_MATRICULA.
    registry.add(db::tableFromSpecs(QStringLiteral("TeleNovos"), kTeleNovos)
                     .index(QStringLiteral("IX_TeleNovos_MATRICULA"), { QStringLiteral("MATRICULA") }));
    // Has neither a key nor an index; two rows with the same date and flags cannot be told apart.
    registry.add(db::tableFromSpecs(QStringLiteral("ControleEmail"), kControleEmail));
}

} // namespace qv::followup
