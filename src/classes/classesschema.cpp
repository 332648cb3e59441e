#include "classes/classesschema.h"

#include "members/portal.h"

namespace qv::classes {
namespace {

using db::ColumnSpec;

// Written by the access-control program; created here so that a database of
// this program has them before that program first runs.
const ColumnSpec kAcesso[] = {
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA", "date", nullptr },
    { "HORA", "datetime", nullptr },
    { "STATUS", "nvarchar(1)", nullptr },
    { "NOME", "nvarchar(35)", nullptr },
    { "CODIGO_FILIAL", "float", nullptr },
    { "OBS", "nvarchar(30)", nullptr },
};

const ColumnSpec kAcessoDia[] = {
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA", "date", nullptr },
    { "HORA", "datetime", nullptr },
    { "STATUS", "nvarchar(1)", nullptr },
    { "NOME", "nvarchar(35)", nullptr },
    { "CODIGO_FILIAL", "float", nullptr },
    { "FOTO", "image", nullptr },
    { "DIA_VENCIMENTO", "smallint", nullptr },
};

const ColumnSpec kAcessoFuncionarios[] = {
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA", "date", nullptr },
    { "HORA", "datetime", nullptr },
    { "STATUS", "nvarchar(1)", nullptr },
    { "OBS", "nvarchar(30)", nullptr },
};

// Members marked present in their class group on a cash day.
const ColumnSpec kFrequenciaTurma[] = {
    { "ID", "identity", nullptr },
    { "Data", "datetime", nullptr },
    { "Turma", "nvarchar(7)", nullptr },
    { "Descricao_Turma", "nvarchar(20)", nullptr },
    { "Matricula", "nvarchar(10)", nullptr },
    { "Maximo_Alunos", "int", nullptr },
    { "Usuario", "nvarchar(2)", nullptr },
    { "Recepcionista", "nvarchar(2)", nullptr },
    { "Codigo_Professor", "nvarchar(10)", nullptr },
    { "Filial", "nvarchar(2)", nullptr },
};

const ColumnSpec kLiberaGympass[] = {
    { "ID", "identity", nullptr },
    { "Matricula", "nvarchar(10)", nullptr },
    { "Data", "datetime", nullptr },
    { "Operador", "nvarchar(2)", nullptr },
    { "Usuario", "nvarchar(2)", nullptr },
};

// The workouts outside personal trainers give at the academy, each owing
// its pass-through amount.
const ColumnSpec kControlePersonal[] = {
    { "ID", "identity", nullptr },
    { "Funcionario", "nvarchar(10)", nullptr },
    { "Aluno", "nvarchar(10)", nullptr },
    { "Data", "datetime", nullptr },
    { "Hora", "datetime", nullptr },
    { "Valor", "money", nullptr },
    { "Usuario", "nvarchar(2)", nullptr },
    { "Recepcionista", "nvarchar(2)", nullptr },
};

// The lockers; the member record keeps the one a member holds.
const ColumnSpec kArmario[] = {
    { "ID", "identity", nullptr },
    { "ARMARIO", "nvarchar(3)", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA", "datetime", nullptr },
};

// The evaluators' weekly timetables, one per kind of evaluation: one row per
// bookable hour, the evaluator on duty each weekday (no Sunday).
const ColumnSpec kAgenda[] = {
    { "HORA", "nvarchar(5)", nullptr },
    { "AVALIADOR_SEGUNDA", "nvarchar(10)", nullptr },
    { "AVALIADOR_TERCA", "nvarchar(10)", nullptr },
    { "AVALIADOR_QUARTA", "nvarchar(10)", nullptr },
    { "AVALIADOR_QUINTA", "nvarchar(10)", nullptr },
    { "AVALIADOR_SEXTA", "nvarchar(10)", nullptr },
    { "AVALIADOR_SABADO", "nvarchar(10)", nullptr },
};

} // namespace

void registerSchema(db::SchemaRegistry& registry)
{
    // The exit pass asks for a member's accesses since a day; the front desk,
    // the reports and the attendance charts read a day or a period.
    registry.add(db::tableFromSpecs(QStringLiteral("Acesso"), kAcesso)
                     .index(QStringLiteral("IX_Acesso_MATRICULA"), { QStringLiteral("MATRICULA"), QStringLiteral("DATA") })
                     .index(QStringLiteral("IX_Acesso_DATA"), { QStringLiteral("DATA"), QStringLiteral("STATUS") }));
    registry.add(db::tableFromSpecs(QStringLiteral("AcessoDia"), kAcessoDia)
                     .index(QStringLiteral("IX_AcessoDia_DATA"), { QStringLiteral("DATA"), QStringLiteral("MATRICULA") }));
    registry.add(db::tableFromSpecs(QStringLiteral("AcessoFuncionarios"), kAcessoFuncionarios)
                     .index(QStringLiteral("IX_AcessoFuncionarios_DATA"), { QStringLiteral("DATA") }));
    members::addClassTables(registry);
    registry.add(db::tableFromSpecs(QStringLiteral("FrequenciaTurma"), kFrequenciaTurma)
                     .index(QStringLiteral("IX_FrequenciaTurma_Turma"), { QStringLiteral("Turma"), QStringLiteral("Data") }));
    // The desk asks whether a member is released on a day; a member has one
    // release a day at most, whatever two desks do at once.
    registry.add(db::tableFromSpecs(QStringLiteral("LiberaGympass"), kLiberaGympass)
                     .index(QStringLiteral("IX_LiberaGympass_Data"), { QStringLiteral("Data"), QStringLiteral("Matricula") })
                     .index(db::IndexDef { QStringLiteral("UX_LiberaGympass_Dia"),
                         { QStringLiteral("Data"), QStringLiteral("Matricula") }, true, &db::Dialect::dateOf }));
    // The month report reads one trainer's month.
    registry.add(
        db::tableFromSpecs(QStringLiteral("ControlePersonal"), kControlePersonal)
            .index(QStringLiteral("IX_ControlePersonal_Funcionario"), { QStringLiteral("Funcionario"), QStringLiteral("Data") }));
    registry.add(db::tableFromSpecs(QStringLiteral("Armario"), kArmario)
                     .index(QStringLiteral("IX_Armario_ARMARIO"), { QStringLiteral("ARMARIO") }));
    for (const char* t : { "AgendaMedica", "AgendaFuncional", "AgendaNutricionista" })
        registry.add(db::tableFromSpecs(QString::fromLatin1(t), kAgenda));
}

} // namespace qv::classes
