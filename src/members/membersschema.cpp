#include "members/membersschema.h"

namespace qv::members {
namespace {

using db::ColumnSpec;

// One layout for AlunosAtivos, AlunosInativos and ALUNOS, in record order.
const ColumnSpec kMember[] = {
    {"ID", "identity", nullptr},
    {"MATRICULA", "nvarchar(10)", nullptr},
    {"NOME", "nvarchar(35)", nullptr},
    {"SEXO", "nvarchar(1)", nullptr},
    {"ENDERECO", "nvarchar(45)", nullptr},
    {"CIDADE", "nvarchar(20)", nullptr},
    {"ESTADO", "nvarchar(2)", nullptr},
    {"CEP", "nvarchar(9)", nullptr},
    {"DATA_NASCIMENTO", "datetime", nullptr},
    {"CPF", "nvarchar(15)", nullptr},
    {"TELEFONE", "nvarchar(14)", nullptr},
    {"PROFISSAO", "nvarchar(20)", nullptr},
    {"RESPONSAVEL", "nvarchar(20)", nullptr},
    {"PUBLICIDADE", "nvarchar(20)", nullptr},
    {"DIA_VENCIMENTO", "smallint", nullptr},
    {"DATA_CADASTRADO", "datetime", nullptr},
    {"OBSERVACAO", "nvarchar(40)", nullptr},
    {"DESCONTO", "float", nullptr},
    {"SAIDA", "datetime", nullptr},
    {"DATA_MEDICA", "datetime", nullptr},
    {"DATA_FUNCIONAL", "datetime", nullptr},
    {"TURMA_A", "nvarchar(7)", nullptr},
    {"TURMA_B", "nvarchar(7)", nullptr},
    {"TURMA_C", "nvarchar(7)", nullptr},
    {"TURMA_D", "nvarchar(7)", nullptr},
    {"MENSAGEM", "nvarchar(40)", nullptr},
    {"TELEFONECOM", "nvarchar(14)", nullptr},
    {"IDENTIDADE", "nvarchar(15)", nullptr},
    {"PAGMATRICULA", "bit", nullptr},
    {"TURMA_E", "nvarchar(7)", nullptr},
    {"TURMA_F", "nvarchar(7)", nullptr},
    {"VALIDADE_BOLSA", "datetime", nullptr},
    {"BOLSISTA", "bit", nullptr},
    {"HISTORICO", "text", nullptr},
    {"DATA_INCLUSAO", "datetime", nullptr},
    {"TELEFONE_CELULAR", "nvarchar(14)", nullptr},
    {"CONVENIO", "nvarchar(2)", nullptr},
    {"NUMEROVIAS", "float", nullptr},
    {"CONTROLEALUNO", "nvarchar(10)", nullptr},
    {"MATRICULACLIENTE", "nvarchar(10)", nullptr},
    {"FILIAL", "nvarchar(2)", nullptr},
    {"RADIO", "nvarchar(20)", nullptr},
    {"DATA_TRANCAMENTO", "datetime", nullptr},
    {"PRAZO_TRANCAMENTO", "datetime", nullptr},
    {"REPASSE", "datetime", nullptr},
    {"LIBERADO_TRANCAMENTO", "datetime", nullptr},
    {"DIAS_TRANCAMENTO", "float", nullptr},
    {"PAI", "nvarchar(30)", nullptr},
    {"PAI_NASCIMENTO", "datetime", nullptr},
    {"PAI_EMAIL", "nvarchar(40)", nullptr},
    {"MAE", "nvarchar(30)", nullptr},
    {"MAE_NASCIMENTO", "datetime", nullptr},
    {"MAE_EMAIL", "nvarchar(40)", nullptr},
    {"PENDENCIA", "money", nullptr},
    {"DATA_PENDENCIA", "datetime", nullptr},
    {"ARMARIO", "nvarchar(3)", nullptr},
    {"NFC", "bit", nullptr},
    {"USUARIO", "nvarchar(2)", nullptr},
    {"USUARIO_IMPORTA", "nvarchar(2)", nullptr},
    {"RECEPCIONISTA", "nvarchar(2)", nullptr},
    {"RECEPCIONISTA_IMPORTA", "nvarchar(2)", nullptr},
    {"DIGITAL", "varchar(1000)", nullptr},
    {"DATA_NUTRI", "datetime", nullptr},
    {"EMPRESA", "nvarchar(20)", nullptr},
    {"EMAIL", "nvarchar(60)", nullptr},
    {"BLOQUEIA_ROLETA", "bit", nullptr},
    {"RECEBER_EMAIL", "varchar(3)", nullptr},
    {"DIAS_PRAZO_TRANCAMENTO", "float", nullptr},
    {"BAIRRO", "varchar(20)", nullptr},
    {"Gympass", "bit", nullptr},
    {"MODALIDADE", "varchar(3)", nullptr},
    {"PLANOS", "varchar(3)", nullptr},
    {"Posicao_Dedo", "int", nullptr},
    {"Digital_Persona", "nvarchar(max)", nullptr},
};

const ColumnSpec kPlanoMensalidade[] = {
    {"MATRICULA", "varchar(10)", nullptr},
    {"DATA", "date", nullptr},
    {"PLANO", "varchar(3)", nullptr},
    {"MODALIDADE", "varchar(3)", nullptr},
};

const ColumnSpec kHistoricoTrancamento[] = {
    {"ID", "identity", nullptr},
    {"MATRICULA", "nvarchar(10)", nullptr},
    {"TRANCAMENTO", "datetime", nullptr},
    {"PRAZO", "datetime", nullptr},
    {"DIAS", "int", nullptr},
    {"LIBERADO", "datetime", nullptr},
    {"USUARIO_TRANCADO", "nvarchar(2)", nullptr},
    {"RECEPCIONISTA_TRANCADO", "nvarchar(2)", nullptr},
    {"USUARIO_LIBERADO", "nvarchar(2)", nullptr},
    {"RECEPCIONISTA_LIBERADO", "nvarchar(2)", nullptr},
    {"DIAS_PRAZO_TRANCAMENTO", "float", nullptr},
};

const ColumnSpec kEntradaSaida[] = {
    {"ID", "identity", nullptr},
    {"MATRICULA", "nvarchar(10)", nullptr},
    {"INICIAL", "datetime", nullptr},
    {"FINAL", "datetime", nullptr},
    {"BOLSISTA", "nvarchar(1)", nullptr},
    {"ANOMESI", "nvarchar(6)", nullptr},
    {"ANOMESF", "nvarchar(6)", nullptr},
    {"FILIAL", "nvarchar(2)", nullptr},
};

const ColumnSpec kMudanca[] = {
    {"ID", "identity", nullptr},
    {"MATRICULA", "nvarchar(10)", nullptr},
    {"DATA", "datetime", nullptr},
    {"MODALIDADE_ANT", "varchar(40)", nullptr},
    {"VALOR_ANT", "money", nullptr},
    {"MODALIDADE_ATU", "varchar(40)", nullptr},
    {"VALOR_ATU", "money", nullptr},
    {"USUARIO", "nvarchar(2)", nullptr},
    {"FILIAL", "nvarchar(2)", nullptr},
    {"RECEPCIONISTA", "nvarchar(2)", nullptr},
};

} // namespace

void registerSchema(db::SchemaRegistry& registry)
{
    for (const char* table : {"AlunosAtivos", "AlunosInativos", "ALUNOS"})
        registry.add(db::tableFromSpecs(QString::fromLatin1(table), kMember));
    registry.add(db::tableFromSpecs(QStringLiteral("PlanoMensalidade"), kPlanoMensalidade));
    registry.add(db::tableFromSpecs(QStringLiteral("HistoricoTrancamento"), kHistoricoTrancamento));
    registry.add(db::tableFromSpecs(QStringLiteral("EntradaSaida"), kEntradaSaida));
    registry.add(db::tableFromSpecs(QStringLiteral("Mudanca"), kMudanca));
}

} // namespace qv::members
