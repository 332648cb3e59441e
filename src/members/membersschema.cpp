#include "members/membersschema.h"

#include "members/paidmonths.h"

namespace qv::members {
namespace {

using db::ColumnSpec;

// One layout for AlunosAtivos, AlunosInativos and ALUNOS, in record order.
const ColumnSpec kMember[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "NOME", "nvarchar(35)", nullptr },
    { "SEXO", "nvarchar(1)", nullptr },
    { "ENDERECO", "nvarchar(45)", nullptr },
    { "CIDADE", "nvarchar(20)", nullptr },
    { "ESTADO", "nvarchar(2)", nullptr },
    { "CEP", "nvarchar(9)", nullptr },
    { "DATA_NASCIMENTO", "datetime", nullptr },
    { "CPF", "nvarchar(15)", nullptr },
    { "TELEFONE", "nvarchar(14)", nullptr },
    { "PROFISSAO", "nvarchar(20)", nullptr },
    { "RESPONSAVEL", "nvarchar(20)", nullptr },
    { "PUBLICIDADE", "nvarchar(20)", nullptr },
    { "DIA_VENCIMENTO", "smallint", nullptr },
    { "DATA_CADASTRADO", "datetime", nullptr },
    { "OBSERVACAO", "nvarchar(40)", nullptr },
    { "DESCONTO", "float", nullptr },
    { "SAIDA", "datetime", nullptr },
    { "DATA_MEDICA", "datetime", nullptr },
    { "DATA_FUNCIONAL", "datetime", nullptr },
    { "TURMA_A", "nvarchar(7)", nullptr },
    { "TURMA_B", "nvarchar(7)", nullptr },
    { "TURMA_C", "nvarchar(7)", nullptr },
    { "TURMA_D", "nvarchar(7)", nullptr },
    { "MENSAGEM", "nvarchar(40)", nullptr },
    { "TELEFONECOM", "nvarchar(14)", nullptr },
    { "IDENTIDADE", "nvarchar(15)", nullptr },
    { "PAGMATRICULA", "bit", nullptr },
    { "TURMA_E", "nvarchar(7)", nullptr },
    { "TURMA_F", "nvarchar(7)", nullptr },
    { "VALIDADE_BOLSA", "datetime", nullptr },
    { "BOLSISTA", "bit", nullptr },
    { "HISTORICO", "text", nullptr },
    { "DATA_INCLUSAO", "datetime", nullptr },
    { "TELEFONE_CELULAR", "nvarchar(14)", nullptr },
    { "CONVENIO", "nvarchar(2)", nullptr },
    { "NUMEROVIAS", "float", nullptr },
    { "CONTROLEALUNO", "nvarchar(10)", nullptr },
    { "MATRICULACLIENTE", "nvarchar(10)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "RADIO", "nvarchar(20)", nullptr },
    { "DATA_TRANCAMENTO", "datetime", nullptr },
    { "PRAZO_TRANCAMENTO", "datetime", nullptr },
    { "REPASSE", "datetime", nullptr },
    { "LIBERADO_TRANCAMENTO", "datetime", nullptr },
    { "DIAS_TRANCAMENTO", "float", nullptr },
    { "PAI", "nvarchar(30)", nullptr },
    { "PAI_NASCIMENTO", "datetime", nullptr },
    { "PAI_EMAIL", "nvarchar(40)", nullptr },
    { "MAE", "nvarchar(30)", nullptr },
    { "MAE_NASCIMENTO", "datetime", nullptr },
    { "MAE_EMAIL", "nvarchar(40)", nullptr },
    { "PENDENCIA", "money", nullptr },
    { "DATA_PENDENCIA", "datetime", nullptr },
    { "ARMARIO", "nvarchar(3)", nullptr },
    { "NFC", "bit", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "USUARIO_IMPORTA", "nvarchar(2)", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
    { "RECEPCIONISTA_IMPORTA", "nvarchar(2)", nullptr },
    { "DIGITAL", "varchar(1000)", nullptr },
    { "DATA_NUTRI", "datetime", nullptr },
    { "EMPRESA", "nvarchar(20)", nullptr },
    { "EMAIL", "nvarchar(60)", nullptr },
    { "BLOQUEIA_ROLETA", "bit", nullptr },
    { "RECEBER_EMAIL", "varchar(3)", nullptr },
    { "DIAS_PRAZO_TRANCAMENTO", "float", nullptr },
    { "BAIRRO", "varchar(20)", nullptr },
    { "Gympass", "bit", nullptr },
    { "MODALIDADE", "varchar(3)", nullptr },
    { "PLANOS", "varchar(3)", nullptr },
    { "Posicao_Dedo", "int", nullptr },
    { "Digital_Persona", "nvarchar(max)", nullptr },
};

const ColumnSpec kMatriculaSequencial[] = {
    { "MATRICULA", "nvarchar(10)", nullptr },
};

const ColumnSpec kAlunosAtividades[] = {
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "ATIVIDADE", "nvarchar(2)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
};

const ColumnSpec kPlanoMensalidade[] = {
    { "MATRICULA", "varchar(10)", nullptr },
    { "DATA", "date", nullptr },
    { "PLANO", "varchar(3)", nullptr },
    { "MODALIDADE", "varchar(3)", nullptr },
};

const ColumnSpec kFotosAlunos[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "FOTO1", "image", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
};
const ColumnSpec kHistoricoTrancamento[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "TRANCAMENTO", "datetime", nullptr },
    { "PRAZO", "datetime", nullptr },
    { "DIAS", "int", nullptr },
    { "LIBERADO", "datetime", nullptr },
    { "USUARIO_TRANCADO", "nvarchar(2)", nullptr },
    { "RECEPCIONISTA_TRANCADO", "nvarchar(2)", nullptr },
    { "USUARIO_LIBERADO", "nvarchar(2)", nullptr },
    { "RECEPCIONISTA_LIBERADO", "nvarchar(2)", nullptr },
    { "DIAS_PRAZO_TRANCAMENTO", "float", nullptr },
};

const ColumnSpec kEntradaSaida[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "INICIAL", "datetime", nullptr },
    { "FINAL", "datetime", nullptr },
    { "BOLSISTA", "nvarchar(1)", nullptr },
    { "ANOMESI", "nvarchar(6)", nullptr },
    { "ANOMESF", "nvarchar(6)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
};

// One row per dependant of a holder; the dependants window keeps the rules.
const ColumnSpec kAlunosDependentes[] = {
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DEPENDENTE", "nvarchar(10)", nullptr },
    { "DESCONTO", "float", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
};

const ColumnSpec kMudanca[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA", "datetime", nullptr },
    { "MODALIDADE_ANT", "varchar(40)", nullptr },
    { "VALOR_ANT", "money", nullptr },
    { "MODALIDADE_ATU", "varchar(40)", nullptr },
    { "VALOR_ATU", "money", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
};

const ColumnSpec kMarkintingOnLine[] = {
    { "ID", "identity", nullptr },
    { "Assunto", "nvarchar(50)", nullptr },
    { "Texto", "text", nullptr },
    { "IMAGEM_CORPO_MARKETING", "nvarchar(500)", nullptr },
    { "Email", "nvarchar(60)", nullptr },
};

const ColumnSpec kAlunosExcluidos[] = {
    { "Matricula", "nvarchar(10)", nullptr },
    { "Nome", "nvarchar(35)", nullptr },
    { "Data", "datetime", nullptr },
    { "Recepcionista", "nvarchar(2)", nullptr },
    { "Usuario", "nvarchar(2)", nullptr },
    { "Filial", "nvarchar(2)", nullptr },
};

// The street directory the academy loads; the program only reads it.
const ColumnSpec kRj[] = {
    { "NOME_LOG", "nvarchar(60)", nullptr },
    { "TIPO_LOG", "nvarchar(10)", nullptr },
    { "CEP_LOG", "nvarchar(8)", nullptr },
    { "BAIRRO", "nvarchar(16)", nullptr },
    { "CIDADE", "nvarchar(15)", nullptr },
    { "ESTADO", "nvarchar(2)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
};

const ColumnSpec kReceb[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "MES", "nvarchar(2)", nullptr },
    { "ANO", "nvarchar(4)", nullptr },
    { "DATA", "datetime", nullptr },
    { "VALOR", "money", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "ACRESCIMO", "money", nullptr },
    { "DESCONTO", "money", nullptr },
    { "MODALIDADE", "varchar(3)", nullptr },
    { "PLANO", "varchar(3)", nullptr },
    { "DESCRICAO", "varchar(40)", nullptr },
    { "VALOR_CADASTRO", "money", nullptr },
    { "TURMA_A", "nvarchar(7)", nullptr },
    { "TURMA_B", "nvarchar(7)", nullptr },
    { "TURMA_C", "nvarchar(7)", nullptr },
    { "TURMA_D", "nvarchar(7)", nullptr },
    { "TURMA_E", "nvarchar(7)", nullptr },
    { "TURMA_F", "nvarchar(7)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "PDR", "smallint", nullptr },
    { "NumeroSequencial", "int", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
    { "COMISSAO_MENSAL_PLANO", "money", nullptr },
    { "COMISSAO_RENOVACAO_PLANO", "money", nullptr },
    { "IdGalax", "varchar(20)", nullptr },
};

// One row per member and year: six columns for each month.
db::TableDef recebe()
{
    db::TableDef t(QStringLiteral("RECEBE"));
    t.col(QStringLiteral("ID"), QStringLiteral("identity"))
        .col(QStringLiteral("MATRICULA"), QStringLiteral("nvarchar(10)"))
        .col(QStringLiteral("ANO"), QStringLiteral("nvarchar(4)"));
    for (const MonthColumns& m : allMonthColumns())
        t.col(m.label, QStringLiteral("nvarchar(10)"))
            .col(m.value, QStringLiteral("money"))
            .col(m.receipt, QStringLiteral("int"))
            .col(m.receptionist, QStringLiteral("nvarchar(2)"))
            .col(m.operatorCode, QStringLiteral("nvarchar(2)"))
            .col(m.user, QStringLiteral("nvarchar(2)"));
    return t.col(QStringLiteral("FILIAL"), QStringLiteral("nvarchar(2)")).col(QStringLiteral("PDR"), QStringLiteral("smallint"));
}

QString indexName(const QString& table, const QString& what)
{
    return QStringLiteral("IX_%1_%2").arg(table.toUpper(), what);
}

// The look-ups of the member windows: number, name prefix and CPF. The
// member lists page through the plain name and the number: a stored key the
// program writes, so that the standard sqlite3 tool can check and read a copy
// of the database (the earlier index of a function of ours goes).
db::TableDef memberTable(const QString& name, bool uniqueNumber)
{
    return db::tableFromSpecs(name, kMember)
        .plainKey(kNameKeyColumn, QStringLiteral("NOME"), 35)
        .index(indexName(name, QStringLiteral("MATRICULA")), { QStringLiteral("MATRICULA") }, uniqueNumber)
        .index(indexName(name, QStringLiteral("NOME")), { QStringLiteral("NOME") })
        .dropIndex(indexName(name, QStringLiteral("NOMEKEY")))
        .index(
            { indexName(name, kNameKeyColumn), { kNameKeyColumn, QStringLiteral("MATRICULA") }, false, &db::Dialect::codeOrder })
        .index(indexName(name, QStringLiteral("CPF")), { QStringLiteral("CPF") });
}

// A table whose rows hang on a member, looked up by his number.
template <std::size_t N> db::TableDef byMember(const char* name, const ColumnSpec (&specs)[N], const QStringList& more = {})
{
    const QString table = QString::fromLatin1(name);
    return db::tableFromSpecs(table, specs)
        .index(indexName(table, QStringLiteral("MATRICULA")), QStringList { QStringLiteral("MATRICULA") } + more);
}

} // namespace

void registerSchema(db::SchemaRegistry& registry)
{
    // A member is in ALUNOS once and active once; the inactive table may hold
    // older rows of a member who came and went.
    // The debtors are found by their debt, among the active and among all members.
    const auto debtors = [](db::TableDef t) {
        return t.index(indexName(t.name(), QStringLiteral("PENDENCIA")), { QStringLiteral("PENDENCIA") });
    };
    registry.add(debtors(memberTable(QStringLiteral("AlunosAtivos"), true)));
    registry.add(memberTable(QStringLiteral("AlunosInativos"), false));
    // The month reports count the members who joined and who came back in
    // each month; the calendar of classes and the dropout lists find them by
    // their exit.
    registry.add(
        debtors(memberTable(QStringLiteral("ALUNOS"), true))
            // The processes report counts the members who joined in each month
            // and who paid an enrolment on their joining day from these alone:
            // read through the day alone, each member's wide row was a page of
            // its own, most of a first run read from the disk.
            .index(indexName(QStringLiteral("ALUNOS"), QStringLiteral("INCLUSAO_MATRICULA")),
                { QStringLiteral("DATA_INCLUSAO"), QStringLiteral("MATRICULA") })
            .dropIndex(indexName(QStringLiteral("ALUNOS"), QStringLiteral("DATA_INCLUSAO")))
            .index(indexName(QStringLiteral("ALUNOS"), QStringLiteral("MATRICULA_INCLUSAO")),
                { QStringLiteral("MATRICULA"), QStringLiteral("DATA_INCLUSAO") })
            .index(indexName(QStringLiteral("ALUNOS"), QStringLiteral("DATA_CADASTRADO")), { QStringLiteral("DATA_CADASTRADO") })
            .index(indexName(QStringLiteral("ALUNOS"), QStringLiteral("SAIDA")), { QStringLiteral("SAIDA") })
            // The active members who joined in a month: with the exit alone
            // the planner reads every active member.
            .index(indexName(QStringLiteral("ALUNOS"), QStringLiteral("SAIDA_DATA_INCLUSAO")),
                { QStringLiteral("SAIDA"), QStringLiteral("DATA_INCLUSAO") })
            // The settlement's list reads the members who owe from this
            // alone: their wide rows lie a page apart across the table.
            .index(db::IndexDef { indexName(QStringLiteral("ALUNOS"), QStringLiteral("DEVEDORES")),
                { QStringLiteral("MATRICULA"), QStringLiteral("NOME"), QStringLiteral("PENDENCIA"),
                    QStringLiteral("DATA_PENDENCIA") },
                false, nullptr, QStringLiteral("PENDENCIA > 0") })
            // The defaulter rule reads the paying members it finds unpaid from
            // this alone: the row of one due outside the days asked is never
            // read, nor any row for a list of names. Their wide rows lie a page
            // apart across the table.
            .index(db::IndexDef { indexName(QStringLiteral("ALUNOS"), QStringLiteral("COBRANCA")),
                { QStringLiteral("MATRICULA"), QStringLiteral("DIA_VENCIMENTO"), QStringLiteral("MODALIDADE"),
                    QStringLiteral("PLANOS"), QStringLiteral("NOME"), QStringLiteral("DATA_TRANCAMENTO"),
                    QStringLiteral("REPASSE"), QStringLiteral("BOLSISTA") },
                false, nullptr, QStringLiteral("DATA_TRANCAMENTO IS NULL AND REPASSE IS NULL AND BOLSISTA = 0") })
            // The class calendar matches the active members to the day's groups
            // from this alone, never from their wide rows.
            .index(indexName(QStringLiteral("ALUNOS"), QStringLiteral("SAIDA_TURMAS")),
                { QStringLiteral("SAIDA"), QStringLiteral("TURMA_A"), QStringLiteral("TURMA_B"), QStringLiteral("TURMA_C"),
                    QStringLiteral("TURMA_D"), QStringLiteral("TURMA_E"), QStringLiteral("TURMA_F"), QStringLiteral("MATRICULA"),
                    QStringLiteral("NOME") }));
    registry.add(db::tableFromSpecs(QStringLiteral("MatriculaSequencial"), kMatriculaSequencial));
    registry.add(byMember("AlunosAtividades", kAlunosAtividades));
    registry.add(byMember("PlanoMensalidade", kPlanoMensalidade));
    registry.add(byMember("FotosAlunos", kFotosAlunos));
    registry.add(byMember("HistoricoTrancamento", kHistoricoTrancamento, { QStringLiteral("TRANCAMENTO") }));
    // The month reports and the defaulter lists start from the open periods:
    // the index alone gives each one's member, month and start, without
    // reading the period rows spread over the whole table.
    registry.add(byMember("EntradaSaida", kEntradaSaida, { QStringLiteral("INICIAL") })
                     .index(indexName(QStringLiteral("EntradaSaida"), QStringLiteral("FINAL_BOLSISTA")),
                         { QStringLiteral("FINAL"), QStringLiteral("BOLSISTA"), QStringLiteral("ANOMESI"),
                             QStringLiteral("MATRICULA"), QStringLiteral("INICIAL") })
                     .dropIndex(indexName(QStringLiteral("EntradaSaida"), QStringLiteral("FINAL")))
                     .dropIndex(indexName(QStringLiteral("EntradaSaida"), QStringLiteral("FINAL_ANOMESF")))
                     // The month closing counts the periods that ended in its month.
                     .index(indexName(QStringLiteral("EntradaSaida"), QStringLiteral("ANOMESF")), { QStringLiteral("ANOMESF") }));
    // The itemised closing lists a day's changes of fee.
    registry.add(byMember("Mudanca", kMudanca)
                     .index(indexName(QStringLiteral("Mudanca"), QStringLiteral("DATA")), { QStringLiteral("DATA") }));
    // Looked up by holder and by dependant.
    const QString dependentes = QStringLiteral("AlunosDependentes");
    registry.add(byMember("AlunosDependentes", kAlunosDependentes)
                     .index(indexName(dependentes, QStringLiteral("DEPENDENTE")), { QStringLiteral("DEPENDENTE") }));
    registry.add(db::tableFromSpecs(QStringLiteral("MarkintingOnLine"), kMarkintingOnLine));
    const QString excluidos = QStringLiteral("AlunosExcluidos");
    registry.add(db::tableFromSpecs(excluidos, kAlunosExcluidos)
                     .index(indexName(excluidos, QStringLiteral("MATRICULA")), { QStringLiteral("Matricula") }));
    // The writers' look-up keeps one row per member and year; the index makes
    // two desks appending the same row at once fail instead of doubling it.
    registry.add(recebe().index(indexName(QStringLiteral("RECEBE"), QStringLiteral("MATRICULA")),
        { QStringLiteral("MATRICULA"), QStringLiteral("ANO") }, true));
    // The closings read an operator's fee rows of a cash day.
    registry.add(byMember("RECEB", kReceb, { QStringLiteral("ANO"), QStringLiteral("MES") })
                     .index(indexName(QStringLiteral("RECEB"), QStringLiteral("DATA")),
                         { QStringLiteral("DATA"), QStringLiteral("OPERADOR") })
                     // The management reports count each month's payers from the index alone.
                     .index(QStringLiteral("IX_RECEB_DATA_MATRICULA"),
                         { QStringLiteral("DATA"), QStringLiteral("MATRICULA"), QStringLiteral("ANO"), QStringLiteral("MES"),
                             QStringLiteral("MODALIDADE"), QStringLiteral("PLANO") })
                     // A reversal finds the members on a receipt's number.
                     .index(indexName(QStringLiteral("RECEB"), QStringLiteral("NUMEROSEQUENCIAL")),
                         { QStringLiteral("NumeroSequencial"), QStringLiteral("OPERADOR") })
                     // The payers' reports list the fees and plans ever paid.
                     .index(indexName(QStringLiteral("RECEB"), QStringLiteral("MODALIDADE")),
                         { QStringLiteral("MODALIDADE"), QStringLiteral("DESCRICAO") })
                     .index(indexName(QStringLiteral("RECEB"), QStringLiteral("PLANO")),
                         { QStringLiteral("PLANO"), QStringLiteral("DESCRICAO") })
                     // The management reports read the months of one year; the
                     // defaulter lists a month's payers, from the index alone.
                     .index(indexName(QStringLiteral("RECEB"), QStringLiteral("ANO_MES")),
                         { QStringLiteral("ANO"), QStringLiteral("MES"), QStringLiteral("MATRICULA") })
                     // The processes report looks up whether a member paid a plan
                     // for a month from this alone: the receipt rows, scattered
                     // between the other tables' on the disk, are never read.
                     .index(db::IndexDef { indexName(QStringLiteral("RECEB"), QStringLiteral("PLANOS")),
                         { QStringLiteral("MATRICULA"), QStringLiteral("ANO"), QStringLiteral("MES"), QStringLiteral("PLANO") },
                         false, nullptr, QStringLiteral("PLANO <> ''") })
                     // Its count of a range's renewals reads the plan rows paid
                     // in it by day, and its dropouts the fee rows each plan
                     // member paid in it, from these alone: not every receipt
                     // of the range.
                     .index(db::IndexDef { indexName(QStringLiteral("RECEB"), QStringLiteral("PLANOS_DATA")),
                         { QStringLiteral("DATA"), QStringLiteral("MATRICULA"), QStringLiteral("ANO"), QStringLiteral("MES"),
                             QStringLiteral("PLANO") },
                         false, nullptr, QStringLiteral("PLANO <> ''") })
                     .index(db::IndexDef { indexName(QStringLiteral("RECEB"), QStringLiteral("MENSAIS")),
                         { QStringLiteral("MATRICULA"), QStringLiteral("DATA"), QStringLiteral("ANO"), QStringLiteral("MES"),
                             QStringLiteral("MODALIDADE") },
                         false, nullptr, QStringLiteral("MODALIDADE <> ''") })
                     .dropIndex(indexName(QStringLiteral("RECEB"), QStringLiteral("ANO"))));
    registry.add(db::tableFromSpecs(QStringLiteral("Rj"), kRj)
                     .index(indexName(QStringLiteral("Rj"), QStringLiteral("CEP_LOG")), { QStringLiteral("CEP_LOG") }));
}

const QList<db::Column>& memberColumns()
{
    static const QList<db::Column> columns = memberTable(QStringLiteral("ALUNOS"), true).columns();
    return columns;
}

} // namespace qv::members
