#include "frame/upgrade.h"

#include "core/exceptionlog.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "shell/usuarios.h"

#include <QSqlDriver>
#include <algorithm>
#include <mutex>
#include <sqlite3.h>
#include <stdexcept>

namespace qv::frame::upgrade {
namespace {

const char* const kNao = "Não";
const char* const kSim = "Sim";

// Writes the step table below one change at a time.
class Builder {
public:
    Builder& step(int number, const char* table, const char* marker)
    {
        Step s;
        s.number = number;
        s.markerTable = QString::fromLatin1(table);
        s.markerColumn = QString::fromLatin1(marker);
        steps_.append(s);
        return *this;
    }
    Builder& atWidth(int width)
    {
        steps_.last().markerWidth = width;
        return *this;
    }
    Builder& pendingWhile(const char* query)
    {
        steps_.last().pendingSql = QString::fromUtf8(query);
        return *this;
    }
    Builder& add(const char* table, const char* column, const char* type, const QVariant& value = QVariant())
    {
        Change c = change(Change::Kind::AddColumn, table, column);
        c.type = QString::fromLatin1(type);
        c.value = value;
        return push(c);
    }
    Builder& add(const char* table, const char* column, const char* type, const char* text)
    {
        return add(table, column, type, QVariant(QString::fromUtf8(text)));
    }
    Builder& addEach(
        std::initializer_list<const char*> tables, const char* column, const char* type, const QVariant& value = QVariant())
    {
        for (const char* t : tables)
            add(t, column, type, value);
        return *this;
    }
    Builder& addFilled(const char* table, const char* column, const char* type, const char* expr, const char* where)
    {
        Change c = change(Change::Kind::AddColumn, table, column);
        c.type = QString::fromLatin1(type);
        c.fillExpr = QString::fromUtf8(expr);
        c.fillWhere = QString::fromUtf8(where);
        return push(c);
    }
    Builder& widen(const char* table, const char* column, const char* from, const char* to)
    {
        Change c = change(Change::Kind::Widen, table, column);
        c.oldType = QString::fromLatin1(from);
        c.type = QString::fromLatin1(to);
        return push(c);
    }
    Builder& create(const char* table, const char* firstRow = nullptr)
    {
        Change c = change(Change::Kind::CreateTable, table, "");
        if (firstRow)
            c.sql = QString::fromUtf8(firstRow);
        return push(c);
    }
    Builder& pad(const char* table, const char* column, bool everyRow = false)
    {
        Change c = change(Change::Kind::PadCode, table, column);
        c.everyRow = everyRow;
        return push(c);
    }
    Builder& sql(const char* statement)
    {
        Change c = change(Change::Kind::Statement, "", "");
        c.sql = QString::fromUtf8(statement);
        return push(c);
    }
    Builder& report(const char* text, const char* query)
    {
        Change c = change(Change::Kind::Report, "", "");
        c.value = QString::fromUtf8(text);
        c.sql = QString::fromUtf8(query);
        return push(c);
    }
    Builder& phones(const char* table, const char* columns) { return push(change(Change::Kind::Phones, table, columns)); }
    Builder& hooks(const char* table) { return push(change(Change::Kind::Hooks, table, "")); }

    QList<Step> steps_;

private:
    static Change change(Change::Kind kind, const char* table, const char* column)
    {
        Change c;
        c.kind = kind;
        c.table = QString::fromLatin1(table);
        c.column = QString::fromLatin1(column);
        return c;
    }
    Builder& push(const Change& c)
    {
        steps_.last().changes.append(c);
        return *this;
    }
};

// A row with more than one record, or a charge written for more than one
// row; each read in one pass, as the table may be large.
#define QV_REPEATED_ROWS                                                                                                         \
    "SELECT IdFormarecebe FROM CobrancaGalax WHERE IdFormarecebe IS NOT NULL GROUP BY IdFormarecebe HAVING COUNT(*) > 1"
#define QV_REPEATED_CHARGES                                                                                                      \
    "SELECT r.ID FROM CobrancaGalax r JOIN (SELECT IdGalax, Transacao FROM CobrancaGalax WHERE Transacao <> '' "                 \
    "GROUP BY IdGalax, Transacao HAVING COUNT(*) > 1) d ON d.IdGalax = r.IdGalax AND d.Transacao = r.Transacao"

// Codes of plans and fee types: widen to three characters, then pad.
void threeCharacterCodes(Builder& b)
{
    for (const char* t : { "ALUNOS", "ALUNOSATIVOS", "ALUNOSINATIVOS" })
        b.widen(t, "PLANOS", "varchar(2)", "varchar(3)")
            .widen(t, "MODALIDADE", "varchar(2)", "varchar(3)")
            .pad(t, "PLANOS")
            .pad(t, "MODALIDADE");
    b.widen("PLANOS", "CODIGO", "varchar(2)", "varchar(3)").pad("PLANOS", "CODIGO", true);
    b.widen("MENSALIDADES", "CODIGO", "varchar(2)", "varchar(3)").pad("MENSALIDADES", "CODIGO", true);
    b.widen("PLANOMENSALIDADE", "PLANO", "varchar(2)", "varchar(3)")
        .widen("PLANOMENSALIDADE", "MODALIDADE", "varchar(2)", "varchar(3)")
        .pad("PLANOMENSALIDADE", "PLANO")
        .pad("PLANOMENSALIDADE", "MODALIDADE");
    b.widen("RECEB", "PLANO", "varchar(2)", "varchar(3)")
        .widen("RECEB", "MODALIDADE", "varchar(2)", "varchar(3)")
        .widen("RECEB", "DESCRICAO", "varchar(30)", "varchar(40)")
        .pad("RECEB", "PLANO")
        .pad("RECEB", "MODALIDADE");
}

// Steps 1 to 11: printer port, suspension terms, marketing mail, the
// telemarketing lists and rights, the SMTP settings.
void mailAndTelemarketingSteps(Builder& b)
{
    b.step(1, "SACVAR2", "ENDERECO_LPT")
        .add("SACVAR2", "ENDERECO_LPT", "varchar(4)", "0378")
        .add("SACVAR2", "ZERA_REPASSE", "varchar(3)", kNao)
        .addEach(
            { "ALUNOS", "ALUNOSATIVOS", "ALUNOSINATIVOS", "VISITANTES" }, "RECEBER_EMAIL", "varchar(3)", QString::fromUtf8(kSim));
    b.step(2, "Alunos", "DIAS_PRAZO_TRANCAMENTO")
        .addEach({ "Alunos", "AlunosAtivos", "AlunosInativos", "HistoricoTrancamento" }, "DIAS_PRAZO_TRANCAMENTO", "float", 0);
    b.step(3, "Cartao", "CREDITO_DEBITO")
        .add("Cartao", "CREDITO_DEBITO", "varchar(1)", "X")
        .add("SACVAR2", "LIMITE_PENDENCIA", "money", 10);
    for (const char* group : { "AUSENTES", "EVASAO", "TRANCAMENTO", "DESTRANCAMENTO", "INADIMPLENTES", "FIDELIDADE" }) {
        const QByteArray g(group);
        b.add("SACVAR2", ("ASSUNTO_" + g).constData(), "varchar(50)")
            .add("SACVAR2", ("MARKETING_" + g).constData(), "varchar(3)", kNao)
            .add("SACVAR2", ("TEXTO_" + g).constData(), "text")
            .add("SACVAR2", ("ICORPO_MARKETING_" + g).constData(), "nvarchar(500)");
    }
    b.add("ControleEmail", "AUSENTES", "bit", 1)
        .add("ControleEmail", "TRANCAMENTO", "bit", 1)
        .add("ControleEmail", "INADIMPLENTES", "bit", 1)
        .add("ControleEmail", "FIDELIDADE", "bit", 1)
        .add("SACVAR2", "FIDELIDADE_MESES", "int", 0)
        .add("SACVAR2", "AUSENTES_DIAS", "int", 0)
        .add("SACVAR2", "TRANCAMENTO_DIAS", "int", 0);
    b.step(4, "USUARIOS", "Tele_ausentes").create("TeleAusentes").create("TeleNovos").create("TeleRetornos");
    b.step(5, "TeleAusentes", "RECEPCIONISTA")
        .addEach({ "TeleAusentes", "TeleNovos", "TeleRetornos" }, "RECEPCIONISTA", "nvarchar(2)", QStringLiteral("01"));
    b.step(6, "USUARIOS", "Tele_Evasao").create("TeleEvasao");
    b.step(7, "USUARIOS", "Tele_Visitantes")
        .add("Visitantes", "MOTIVO", "nvarchar(50)")
        .add("Visitantes", "FALTOU_ATIVIDADE", "nvarchar(50)")
        .add("Visitantes", "SUGESTOES", "nvarchar(50)")
        .add("Visitantes", "OBSERVACAO", "nvarchar(50)")
        .add("Visitantes", "DATA_TELE", "datetime")
        .add("Visitantes", "STATUS", "nvarchar(30)")
        .add("Visitantes", "USUARIO_TELE", "nvarchar(2)")
        .add("Visitantes", "RECEPCIONISTA_TELE", "nvarchar(2)");
    b.step(8, "USUARIOS", "Historico_trancamento");
    b.step(9, "SACVAR2", "COMUNICADO_HORAS").add("SACVAR2", "COMUNICADO_HORAS", "int", 24);
    b.step(10, "SACVAR2", "Tec12ouBiometria").add("SACVAR2", "Tec12ouBiometria", "varchar(3)", kNao);
    b.step(11, "SACVAR2", "IdSMTP_UseTLS").add("SACVAR2", "IdSMTP_UseTLS", "varchar(20)", "utUseExplicitTLS");
}

// Steps 12 to 22: branch units, the access rows, the three-character plan
// and fee codes with their longer descriptions, the wider district.
void branchAccessAndCodeSteps(Builder& b)
{
    b.step(12, "SACVAR2", "Multa_Sabado")
        .widen("FUNCIONARIOS", "CPF", "varchar(14)", "varchar(15)")
        .add("SACVAR2", "Multa_Sabado", "varchar(3)", kNao);
    b.step(13, "SACVAR2", "Agrupar_Plano").add("SACVAR2", "Agrupar_Plano", "varchar(3)", kNao);
    b.step(14, "Filial", "Nome_Unidade")
        .widen("FUNCIONARIOS", "CPF", "varchar(15)", "varchar(15)")
        .add("Filial", "Nome_Unidade", "varchar(35)")
        .add("Filial", "Caminho_Unidade", "varchar(50)");
    b.step(15, "ACESSO", "NOME")
        .add("ACESSO", "NOME", "nvarchar(35)")
        .add("ACESSO", "CODIGO_FILIAL", "float")
        .add("ACESSODIA", "NOME", "nvarchar(35)")
        .add("ACESSODIA", "CODIGO_FILIAL", "float");
    b.step(16, "ACESSODIA", "FOTO")
        .add("ACESSODIA", "FOTO", "image")
        .add("ACESSODIA", "DIA_VENCIMENTO", "smallint")
        .sql("DELETE FROM FILIAL");
    b.step(17, "SACVAR2", "Tipo_Recebimento").add("SACVAR2", "Tipo_Recebimento", "varchar(3)", kNao);
    b.step(18, "USUARIOS", "Tele_inadimplentes").create("TeleInadimplentes");
    b.step(19, "ProdutividadeRec", "Ausentes")
        .create("ProdutividadeRec",
            "INSERT INTO ProdutividadeRec (Ausentes, Evasao, Novos, Retornos, Visitantes, Inadimplentes) "
            "VALUES (0, 0, 0, 0, 0, 0)");
    threeCharacterCodes(b);
    b.widen("RECEB", "DESCRICAO", "varchar(40)", "varchar(40)")
        .widen("PLANOS", "DESCRICAO", "varchar(30)", "varchar(40)")
        .widen("Mensalidades", "DESCRICAO", "varchar(30)", "varchar(40)")
        .widen("Mudanca", "MODALIDADE_ANT", "varchar(30)", "varchar(40)")
        .widen("Mudanca", "MODALIDADE_ATU", "varchar(30)", "varchar(40)");
    b.step(20, "USUARIOS", "G_MesalPlano");
    b.step(21, "SACVAR2", "Dinamica_Perc_Valor").add("SACVAR2", "Dinamica_Perc_Valor", "varchar(3)", kSim);
    b.step(22, "SACVAR2", "Impressora_80").add("SACVAR2", "Impressora_80", "varchar(3)", kSim);
    for (const char* t : { "ALUNOS", "ALUNOSATIVOS", "ALUNOSINATIVOS", "Funcionarios", "Visitantes" })
        b.widen(t, "BAIRRO", "varchar(15)", "varchar(20)");
}

// Steps 23 to 35: Gympass, account transfers and investments, the payment
// gateway's columns, contracts, the recurring totals and the phones.
void gympassAndGatewaySteps(Builder& b)
{
    b.step(23, "ALUNOS", "Gympass")
        .addEach({ "ALUNOS", "ALUNOSATIVOS", "ALUNOSINATIVOS" }, "Gympass", "bit", 0)
        .add("SACVAR2", "Tec12USB", "varchar(3)", kNao)
        .add("Saldomes", "DinheiroR", "float", 0)
        .add("Saldomes", "ChequeR", "float", 0)
        .add("Saldomes", "CartaoR", "float", 0);
    for (const char* t : { "TeleAusentes", "TeleEvasao", "TeleNovos", "TeleRetornos", "Visitantes", "TeleInadimplentes" })
        b.add(t, "STATUS1", "varchar(30)").add(t, "STATUS2", "varchar(30)");
    b.step(24, "USUARIOS", "F_TransfContaCorrente").create("TransfCC");
    b.step(25, "TipoApagar", "Investimento").add("TipoApagar", "Investimento", "bit", 0);
    b.step(26, "SaldoMes", "Investimento").add("SaldoMes", "Investimento", "float", 0);
    b.step(27, "SACVAR2", "CatracaWireless")
        .add("SACVAR2", "CatracaWireless", "varchar(15)")
        .add("SACVAR2", "galaxId", "varchar(30)")
        .add("SACVAR2", "galaxHash", "varchar(255)")
        .add("FORMARECEBE", "IdGalax", "varchar(20)")
        .add("FORMARECEBE", "BaixaCartao", "bit", 1)
        .add("FORMARECEBE", "NumParcelasGalax", "int")
        .add("FORMARECEBE", "DataCapturaGalax", "datetime")
        // The recurring-card operator; an installation that already has it keeps its row.
        .sql("INSERT INTO Cartao (CODIGO, DESCRICAO, FILIAL, DIAS_PRAZO, TAXA_ADM, CONTA_CORRENTE, CREDITO_DEBITO) "
             "SELECT '99', 'RECORRENTE', '01', 30, 0, '', 'C' WHERE NOT EXISTS (SELECT 1 FROM Cartao WHERE CODIGO = '99')")
        .add("RECEB", "IdGalax", "varchar(20)")
        .add("RecebAtividade", "IdGalax", "varchar(20)")
        .create("RecorrenteDependentes");
    b.step(28, "SACVAR2", "GalaxIntAuto").add("SACVAR2", "GalaxIntAuto", "varchar(3)", kNao);
    b.step(29, "SACVAR2", "EnvioContrato")
        .add("SACVAR2", "EnvioContrato", "varchar(3)", kNao)
        .add("SACVAR2", "TEXTO_CONTRATO", "text");
    b.step(30, "Caixa", "Recorrente")
        .add("Caixa", "Recorrente", "money", 0)
        .add("Caixa", "Recorrente_OP", "money", 0)
        .phones("Alunos", "TELEFONE,TELEFONECOM,TELEFONE_CELULAR")
        .phones("AlunosAtivos", "TELEFONE,TELEFONECOM,TELEFONE_CELULAR")
        .phones("AlunosInativos", "TELEFONE,TELEFONECOM,TELEFONE_CELULAR")
        .phones("Funcionarios", "TELEFONE,TELEFONE_CELULAR")
        .phones("Visitantes", "TELEFONE");
    b.step(31, "SACVAR2", "MARKETING_AUTOMATICO").add("SACVAR2", "MARKETING_AUTOMATICO", "varchar(3)", kNao);
    b.step(32, "OutrosReceb", "DataVencimento")
        .addFilled("OutrosReceb", "DataVencimento", "datetime", "DATA", "")
        .add("Outros", "Parc_Meses", "int", 1)
        .add("SACVAR2", "Parc_Outros", "varchar(3)", kNao);
    b.step(33, "AcessoVisitantes", "MATRICULA")
        .add("AcessoVisitantes", "MATRICULA", "nvarchar(10)")
        .add("AcessoVisitantes", "NOME", "nvarchar(35)")
        .add("Visitantes", "CPF", "nvarchar(15)")
        .add("Visitantes", "IDENTIDADE", "nvarchar(15)");
    b.step(34, "SACVAR2", "Verificar_CPF").add("SACVAR2", "Verificar_CPF", "varchar(3)", kNao);
    b.step(35, "Formarecebe", "TransacaoGalax")
        .addFilled("Formarecebe", "Total_Parc", "int", "1", "IdGalax IS NOT NULL")
        .addFilled("Formarecebe", "TransacaoGalax", "varchar(13)", "'Parcelada'", "IdGalax IS NOT NULL");
}

// Steps 36 to 52: fingerprints, class bookings, the wider gateway ids, the
// reader's settings made whole, one Gympass release a day, the kept figures,
// the service's records of the recurring card rows, the card row of each
// take-back's call, the postings' keys.
void bookingAndKeptFigureSteps(Builder& b)
{
    b.step(36, "Alunos", "Posicao_Dedo");
    for (const char* t : { "Alunos", "AlunosAtivos", "AlunosInativos", "Funcionarios" })
        b.add(t, "Posicao_Dedo", "int").add(t, "Digital_Persona", "nvarchar(max)");
    b.add("SACVAR2", "Tipo_Leitor", "varchar(1)", "1");
    b.step(37, "LiberaGympass", "").create("LiberaGympass");
    b.step(38, "SACVAR2", "Inativa_Gympass").add("SACVAR2", "Inativa_Gympass", "float", 0);
    b.step(39, "SACVAR2", "AgendamentoAulaPortal")
        .add("SACVAR2", "AgendamentoAulaPortal", "varchar(3)", kNao)
        .add("AulasColetivas", "Cliente", "float")
        .add("FrequenciaAula", "Cliente", "float");
    b.step(40, "SACVAR2", "Acesso_Agendamento")
        .add("SACVAR2", "Acesso_Agendamento", "varchar(3)", kNao)
        .widen("AulasColetivas", "Descricao", "nvarchar(20)", "nvarchar(30)")
        .add("AulasColetivas", "HORA_INICIAL", "datetime")
        .add("AulasColetivas", "HORA_FINAL", "datetime")
        .add("AulasColetivas", "TOLERANCIA_ENTRADA", "float")
        .add("AulasColetivas", "TOLERANCIA_SAIDA", "float");
    b.step(41, "SACVAR2", "Controle_Agendamento_Turma")
        .add("SACVAR2", "Controle_Agendamento_Turma", "varchar(3)", kNao)
        .add("SACVAR2", "Exclui_Turma_Agendamento", "nvarchar(7)");
    b.step(42, "SACVAR2", "Controle_Agendamento_Dia").add("SACVAR2", "Controle_Agendamento_Dia", "varchar(3)", kNao);
    b.step(43, "SACVAR2", "Atividade_Agendamento_Dia").add("SACVAR2", "Atividade_Agendamento_Dia", "nvarchar(20)");
    // Bill ids of workstations 10 and on have 16 characters; databases whose
    // links were made 15 wide would cut them and lose the match.
    b.step(44, "SACVAR2", "galaxUrl")
        .add("SACVAR2", "galaxUrl", "varchar(255)")
        .widen("FORMARECEBE", "IdGalax", "varchar(15)", "varchar(20)")
        .widen("RECEB", "IdGalax", "varchar(15)", "varchar(20)")
        .widen("RecebAtividade", "IdGalax", "varchar(15)", "varchar(20)")
        .widen("RecorrenteDependentes", "IdGalax", "nvarchar(15)", "nvarchar(20)");
    // The reader's port and type were declared narrower than the values the
    // access page stores; values cut by them are made whole again.
    b.step(45, "SACVAR", "PADRAOTEC12")
        .atWidth(10)
        .pendingWhile("SELECT 1 FROM Sacvar WHERE PINPAD = 'Nenh' OR PADRAOTEC12 IN ('Tec', 'Min')")
        .widen("SACVAR", "PINPAD", "nvarchar(4)", "nvarchar(10)")
        .widen("SACVAR", "PADRAOTEC12", "nvarchar(3)", "nvarchar(10)")
        .sql("UPDATE Sacvar SET PINPAD = 'Nenhum' WHERE PINPAD = 'Nenh'")
        .sql("UPDATE Sacvar SET PADRAOTEC12 = 'Tec12' WHERE PADRAOTEC12 = 'Tec'")
        .sql("UPDATE Sacvar SET PADRAOTEC12 = 'Mini Scan' WHERE PADRAOTEC12 = 'Min'");
    // Two desks at once could release a member twice on one day before the
    // day became a key of the releases; the first release of the day stays,
    // so that the key can be made.
    b.step(46, "LiberaGympass", "Matricula")
        .pendingWhile("SELECT 1 FROM LiberaGympass WHERE Matricula IS NOT NULL AND Data IS NOT NULL "
                      "GROUP BY date(Data), Matricula HAVING COUNT(*) > 1")
        .sql("DELETE FROM LiberaGympass WHERE Matricula IS NOT NULL AND Data IS NOT NULL AND ID NOT IN "
             "(SELECT MIN(ID) FROM LiberaGympass WHERE Matricula IS NOT NULL AND Data IS NOT NULL GROUP BY date(Data), "
             "Matricula)");
    // Balances kept per account and month, dropped by the hooks on every
    // write of a movement; the paid months read by payment day from their
    // index alone; returned cheques in an index of their own, which the
    // planner cannot take for the account's other rows.
    // The start-up creates the table before the login upgrades: its
    // presence proves nothing of the steps before it.
    b.step(47, "SaldoContaMes", "")
        .pendingWhile("SELECT 1 FROM SaldoContaMes WHERE 1 = 0")
        .create("SaldoContaMes")
        .hooks("SaldoContaMes")
        .sql("CREATE INDEX IF NOT EXISTS IX_RECEB_DATA_MATRICULA ON RECEB (DATA, MATRICULA, ANO, MES, MODALIDADE, PLANO)")
        .sql("CREATE INDEX IF NOT EXISTS IX_FORMARECEBE_DEVOLVIDOS ON Formarecebe (CONTA_CORRENTE, DATA_VENCIMENTO, VALOR) "
             "WHERE BAIXACHEQUE = 'X'");
    // The processes report's counts that receipts alone decide, kept per
    // month and dropped by the hook on every write of a receipt.
    b.step(48, "ProcessosMes", "")
        .pendingWhile("SELECT 1 FROM ProcessosMes WHERE 1 = 0")
        .create("ProcessosMes")
        .hooks("ProcessosMes");
    // What the payment service's answers said of each recurring card row,
    // and the charge a person picked for a row of older data.
    b.step(49, "CobrancaGalax", "").pendingWhile("SELECT 1 FROM CobrancaGalax WHERE 1 = 0").create("CobrancaGalax");
    // Before a row's record and a charge's row were keys, the settling could
    // write one charge as the record of several rows, and a row could keep a
    // record beside a person's pick. A charge written for more than one row
    // is no row's: those records go, their rows told as older data are; a
    // person's pick stays (the first, of a charge picked twice), the row's
    // other record goes.
    b.step(50, "CobrancaGalax", "IdFormarecebe")
        .pendingWhile(
            "SELECT 1 FROM CobrancaGalax WHERE IdFormarecebe IN (" QV_REPEATED_ROWS ") OR ID IN (" QV_REPEATED_CHARGES ")")
        .report("registro de cobrança repetido (linha, fatura, parcela, transação, escolhido por): ",
            "SELECT IdFormarecebe, IdGalax, ParcelaGalax, Transacao, EscolhidoPor FROM CobrancaGalax "
            "WHERE IdFormarecebe IN (" QV_REPEATED_ROWS ") OR ID IN (" QV_REPEATED_CHARGES ") ORDER BY ID")
        .sql("DELETE FROM CobrancaGalax WHERE EscolhidoPor IS NULL AND ID IN (" QV_REPEATED_CHARGES ")")
        .sql("DELETE FROM CobrancaGalax WHERE ID IN (" QV_REPEATED_CHARGES ") AND ID NOT IN (SELECT MIN(ID) FROM "
             "CobrancaGalax WHERE Transacao <> '' GROUP BY IdGalax, Transacao)")
        .sql("DELETE FROM CobrancaGalax WHERE EscolhidoPor IS NULL AND IdFormarecebe IN (" QV_REPEATED_ROWS ")")
        .sql("DELETE FROM CobrancaGalax WHERE IdFormarecebe IS NOT NULL AND ID NOT IN (SELECT MAX(ID) FROM "
             "CobrancaGalax WHERE IdFormarecebe IS NOT NULL GROUP BY IdFormarecebe)");
    // Each call and pick of a take-back names the card row it is for, so
    // that a reversal kept ties only its own; rows written before name none.
    // The start-up creates the journal with the column where it lacks the
    // table: the column proves nothing of the steps before it.
    b.step(51, "GalaxPayDiario", "IdFormarecebe")
        .pendingWhile("SELECT 1 FROM GalaxPayDiario WHERE 1 = 0")
        .add("GalaxPayDiario", "IdFormarecebe", "int");
    // The key each posting writes with its commit, so that one whose answer
    // was lost is known kept or not before the desk posts again.
    b.step(52, "ChavesPostagem", "").pendingWhile("SELECT 1 FROM ChavesPostagem WHERE 1 = 0").create("ChavesPostagem");
}

// The rights come from their declarations: each opens the changes of the
// step it names, in the rights' order; a step no one above has is the
// right's own, marked by its column.
void addDeclaredRights(QList<Step>& steps)
{
    for (const RightDef& r : shell::rights()) {
        if (r.addedByUpgrade <= 0)
            continue;
        auto at = std::find_if(steps.begin(), steps.end(), [&](const Step& s) { return s.number >= r.addedByUpgrade; });
        if (at == steps.end() || at->number != r.addedByUpgrade) {
            Step own;
            own.number = r.addedByUpgrade;
            own.markerTable = QStringLiteral("USUARIOS");
            own.markerColumn = QString::fromLatin1(r.column);
            at = steps.insert(at, own);
        }
        Change c;
        c.kind = Change::Kind::Right;
        c.table = QStringLiteral("Usuarios");
        c.column = QString::fromLatin1(r.column);
        const auto firstOther
            = std::find_if(at->changes.begin(), at->changes.end(), [](const Change& x) { return x.kind != Change::Kind::Right; });
        at->changes.insert(firstOther, c);
    }
}

// Every step in the order it runs; a step's number never changes.
QList<Step> buildSteps()
{
    Builder b;
    mailAndTelemarketingSteps(b);
    branchAccessAndCodeSteps(b);
    gympassAndGatewaySteps(b);
    bookingAndKeptFigureSteps(b);
    addDeclaredRights(b.steps_);
    return b.steps_;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A step whose marker is a table it creates proves nothing by that marker on
// an older database: the program's start-up creates every missing table at
// its final layout before the login upgrades. Such a step runs until the
// database is current; its changes find their own results and leave them.
bool markerIsOwnTable(const Step& s)
{
    for (const Change& c : s.changes)
        if (c.kind == Change::Kind::CreateTable && sameName(c.table, s.markerTable))
            return true;
    return false;
}

// ---------------------------------------------------------------- applying

const db::Column* registeredColumn(const QString& table, const QString& column)
{
    const db::TableDef* t = db::SchemaRegistry::global().find(table);
    return t ? t->column(column) : nullptr;
}

int textWidth(db::Connection& c, const QString& table, const QString& column)
{
    return c
        .scalar(QStringLiteral("SELECT character_maximum_length FROM information_schema.columns WHERE table_schema = "
                               "current_schema() AND lower(table_name) = lower(:T) AND lower(column_name) = lower(:C)"),
            { { QStringLiteral(":T"), table }, { QStringLiteral(":C"), column } })
        .toInt();
}

void addColumn(db::Connection& c, const Change& ch)
{
    const db::Dialect& d = c.dialect();
    if (d.columnExists(c, ch.table, ch.column))
        return;
    const db::Column col = db::parseColumn(ch.column, ch.type);
    c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(ch.table, d.ident(ch.column), db::sqlType(col, d)));
    const QString where = ch.fillWhere.isEmpty() ? QString() : QStringLiteral(" WHERE ") + ch.fillWhere;
    if (ch.value.isValid())
        c.exec(QStringLiteral("UPDATE %1 SET %2 = :V").arg(ch.table, d.ident(ch.column)) + where,
            { { QStringLiteral(":V"), ch.value } });
    else if (!ch.fillExpr.isEmpty())
        c.exec(QStringLiteral("UPDATE %1 SET %2 = %3").arg(ch.table, d.ident(ch.column), ch.fillExpr) + where);
}

void widen(db::Connection& c, const Change& ch)
{
    const db::Column col = db::parseColumn(ch.column, ch.type);
    if (c.engine() == db::Engine::PostgreSQL && col.type == db::ColumnType::Text) {
        const int now = textWidth(c, ch.table, ch.column);
        if (now == 0 || now >= col.width)
            return; // unlimited already, or wide enough
    }
    for (const QString& sql : widenColumnSql(c.dialect(), ch.table, col))
        c.exec(sql);
}

void createTable(db::Connection& c, const Step& s, const Change& ch)
{
    if (c.dialect().tableExists(c, ch.table))
        return;
    const db::SchemaRegistry layout = layoutBefore(s.number + 1);
    const db::TableDef* def = layout.find(ch.table);
    if (!def)
        throw db::DbError(QStringLiteral("tabela desconhecida: ") + ch.table);
    for (const QString& sql : def->createStatements(c.dialect()))
        c.exec(sql);
    if (!ch.sql.isEmpty())
        c.exec(ch.sql);
}

void right(db::Connection& c, const Change& ch)
{
    Change add = ch;
    add.type = QStringLiteral("varchar(3)");
    addColumn(c, add);
    const QString col = c.dialect().ident(ch.column);
    c.exec(QStringLiteral("UPDATE Usuarios SET %1 = :V WHERE %1 IS NULL AND (TIPO_USUARIO IS NULL OR TIPO_USUARIO <> "
                          "'ADMINISTRADOR')")
               .arg(col),
        { { QStringLiteral(":V"), QString::fromUtf8(kNao) } });
    c.exec(QStringLiteral("UPDATE Usuarios SET %1 = :V WHERE %1 IS NULL AND TIPO_USUARIO = 'ADMINISTRADOR'").arg(col),
        { { QStringLiteral(":V"), QString::fromUtf8(kSim) } });
}

void padCode(db::Connection& c, const Change& ch)
{
    const QString col = c.dialect().ident(ch.column);
    QString sql
        = QStringLiteral("UPDATE %1 SET %2 = substr('000', 1, 3 - length(%2)) || %2 WHERE length(%2) < 3").arg(ch.table, col);
    if (!ch.everyRow)
        sql += QStringLiteral(" AND %1 <> ''").arg(col);
    c.exec(sql);
}

void sqliteDigits(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    const QString digits = PegarNumeros(QString::fromUtf16(text, bytes / 2));
    sqlite3_result_text16(ctx, digits.utf16(), int(digits.size() * 2), SQLITE_TRANSIENT);
}

// The digits of a text expression, in SQL.
QString digitsOf(db::Connection& c, const QString& expr)
{
    if (c.engine() == db::Engine::PostgreSQL)
        return QStringLiteral("regexp_replace(%1, '[^0-9]', '', 'g')").arg(expr);
    const QVariant handle = c.database().driver()->handle();
    sqlite3* h = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(handle.data())
                                                                                 : nullptr;
    if (!h
        || sqlite3_create_function_v2(
               h, "QV_DIGITS", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, sqliteDigits, nullptr, nullptr, nullptr)
            != SQLITE_OK)
        throw db::DbError(QStringLiteral("função QV_DIGITS indisponível"));
    return QStringLiteral("QV_DIGITS(%1)").arg(expr);
}

void phones(db::Connection& c, const Change& ch)
{
    for (const QString& name : ch.column.split(u',')) {
        const QString col = c.dialect().ident(name);
        QString value = QStringLiteral("'021' || ") + digitsOf(c, QStringLiteral("TRIM(%1)").arg(col));
        // A number with more digits than the column holds is cut, as a text always was.
        const db::Column* def = registeredColumn(ch.table, name);
        if (def && def->type == db::ColumnType::Text)
            value = QStringLiteral("substr(%1, 1, %2)").arg(value).arg(def->width);
        c.exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NOT NULL AND TRIM(%2) <> ''").arg(ch.table, col, value));
    }
}

void apply(db::Connection& c, const Step& s, const Change& ch)
{
    switch (ch.kind) {
    case Change::Kind::AddColumn:
        addColumn(c, ch);
        break;
    case Change::Kind::Widen:
        widen(c, ch);
        break;
    case Change::Kind::CreateTable:
        createTable(c, s, ch);
        break;
    case Change::Kind::Right:
        right(c, ch);
        break;
    case Change::Kind::PadCode:
        padCode(c, ch);
        break;
    case Change::Kind::Statement:
        c.exec(ch.sql);
        break;
    case Change::Kind::Phones:
        phones(c, ch);
        break;
    case Change::Kind::Report: {
        db::Query q(c, ch.sql);
        q.exec();
        const int columns = q.record().count();
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < columns; ++i)
                values << q.value(i).toString().trimmed();
            exceptionlog::append(ch.value.toString() + values.join(QStringLiteral(", ")));
        }
        break;
    }
    case Change::Kind::Hooks:
        for (const db::RowHook& h : db::SchemaRegistry::global().hooks())
            if (sameName(h.target, ch.table))
                for (const QString& sql : db::hookStatements(c.dialect(), h))
                    c.exec(sql);
        break;
    }
}

// ---------------------------------------------------------------- older layouts

// The table with its columns passed through edit (false drops a column),
// its indexes on the columns left, and no first rows.
db::TableDef rebuilt(const db::TableDef& t, const std::function<bool(db::Column&)>& edit)
{
    db::TableDef out(t.name());
    QStringList kept;
    for (db::Column col : t.columns()) {
        if (!edit(col))
            continue;
        out.col(col);
        kept << col.name.toLower();
    }
    auto allKept = [&kept](const QStringList& cols) {
        for (const QString& k : cols)
            if (!kept.contains(k.toLower()))
                return false;
        return true;
    };
    if (allKept(t.primaryKeyColumns()))
        out.primaryKey(t.primaryKeyColumns());
    for (const db::IndexDef& ix : t.indexes())
        if (allKept(ix.columns))
            out.index(ix);
    return out;
}

} // namespace

const QList<Step>& steps()
{
    // Built again only when rights were declared since: the list is read
    // after the registrations, and from more than one thread.
    static std::mutex mutex;
    static QList<Step> list;
    static qsizetype rightsSeen = -1;
    const std::lock_guard<std::mutex> lock(mutex);
    if (rightsSeen != shell::rights().size()) {
        list = buildSteps();
        rightsSeen = shell::rights().size();
    }
    return list;
}

QString stepsText()
{
    QStringList lines;
    for (const Step& s : steps()) {
        lines << QStringList { QString::number(s.number), s.markerTable, s.markerColumn, QString::number(s.markerWidth),
            s.pendingSql }
                     .join(u'|');
        for (const Change& c : s.changes)
            lines << QStringList { QString::number(int(c.kind)), c.table, c.column, c.type, c.oldType,
                QString::fromLatin1(c.value.typeName()), c.value.toString(), c.fillExpr, c.fillWhere, c.sql,
                QString::number(c.everyRow) }
                         .join(u'|');
    }
    return lines.join(u'\n');
}

QString PegarNumeros(const QString& text)
{
    QString digits;
    for (const QChar ch : text)
        if (ch >= u'0' && ch <= u'9')
            digits += ch;
    return digits;
}

bool markerPresent(db::Connection& c, const Step& step)
{
    const db::Dialect& d = c.dialect();
    try {
        if (step.markerColumn.isEmpty())
            return d.tableExists(c, step.markerTable);
        if (!d.columnExists(c, step.markerTable, step.markerColumn))
            return false;
        if (step.markerWidth > 0 && c.engine() == db::Engine::PostgreSQL) {
            const int width = textWidth(c, step.markerTable, step.markerColumn);
            if (width != 0 && width < step.markerWidth)
                return false;
        }
        return step.pendingSql.isEmpty() || !c.scalar(step.pendingSql).isValid();
    } catch (const db::DbError&) {
        return false; // the step then runs and meets the cause itself
    }
}

// The newest step that adds something proves every step before it; the
// steps after it that only widen or mend prove nothing of the others.
bool isCurrent(db::Connection& c)
{
    const QList<Step>& all = steps();
    for (auto s = all.crbegin(); s != all.crend(); ++s) {
        if (!markerPresent(c, *s))
            return false;
        if (s->markerWidth == 0 && s->pendingSql.isEmpty())
            return true;
    }
    return true;
}

Result run(db::Connection& c, const std::function<void(int)>& beforeStep)
{
    Result r;
    if (isCurrent(c))
        return r;
    for (const Step& s : steps()) {
        if (markerPresent(c, s) && !markerIsOwnTable(s))
            continue;
        if (beforeStep)
            beforeStep(s.number);
        bool failed = true;
        try {
            db::Transaction tx(c);
            for (const Change& ch : s.changes)
                apply(c, s, ch);
            tx.commit();
            failed = false;
        } catch (const db::DbError& e) {
            r.error = e.message();
        } catch (const std::exception& e) {
            r.error = QString::fromUtf8(e.what());
        }
        if (failed) {
            r.ok = false;
            r.failedStep = s.number;
            return r;
        }
        r.ran << s.number;
    }
    return r;
}

db::SchemaRegistry layoutBefore(int step, const db::SchemaRegistry& registry)
{
    db::SchemaRegistry out = registry;
    QStringList touched;
    auto edit = [&](const QString& table, const std::function<bool(db::Column&)>& f) {
        if (const db::TableDef* t = out.find(table)) {
            touched << t->name();
            out.add(rebuilt(*t, f));
        }
    };
    const QList<Step>& all = steps();
    for (auto s = all.crbegin(); s != all.crend() && s->number >= step; ++s) {
        for (auto ch = s->changes.crbegin(); ch != s->changes.crend(); ++ch) {
            switch (ch->kind) {
            case Change::Kind::AddColumn:
            case Change::Kind::Right:
                edit(ch->table, [&](db::Column& col) { return !sameName(col.name, ch->column); });
                break;
            case Change::Kind::Widen:
                edit(ch->table, [&](db::Column& col) {
                    if (sameName(col.name, ch->column)) {
                        const db::Column older = db::parseColumn(col.name, ch->oldType);
                        col.type = older.type;
                        col.width = older.width;
                        col.unicode = older.unicode;
                    }
                    return true;
                });
                break;
            case Change::Kind::CreateTable:
                out.remove(ch->table);
                break;
            default:
                break;
            }
        }
    }
    // What is left of a touched table is its older layout without first rows.
    for (const QString& name : touched)
        if (const db::TableDef* t = out.find(name))
            out.add(rebuilt(*t, [](db::Column&) { return true; }));
    return out;
}

QStringList widenColumnSql(const db::Dialect& dialect, const QString& table, const db::Column& column)
{
    if (dialect.engine() == db::Engine::SQLite)
        return {};
    return { QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                 .arg(table, dialect.ident(column.name), db::sqlType(column, dialect)) };
}

} // namespace qv::frame::upgrade
