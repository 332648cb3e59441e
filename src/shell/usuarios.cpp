#include "shell/usuarios.h"

#include "platform/db/connection.h"
#include "platform/db/rows.h"

namespace qv::shell {
namespace {

const RightDef kRights[] = {
    {"C_ALUNOS", "Alunos", "Principal", "Cadastro", "", "", 7, true, false},
    {"C_EXCLUI_ALUNOS", "Excluir Alunos", "Principal", "Cadastro", "", "", 1, true, false},
    {"C_BLOQUEIAVENCIMENTO", "Alterar vencimento", "Principal", "Cadastro", "", "", 5, true, false},
    {"C_TRANCAMENTO", "Trancamento", "Principal", "Cadastro", "", "", 3, true, false},
    {"C_ALUNOSLIMPAFOTO", "Limpa Foto", "Principal", "Cadastro", "", "", 7, true, false},
    {"C_BOLSISTA", "Bolsista", "Principal", "Cadastro", "", "", 3, true, false},
    {"C_VISITANTE", "Visitantes", "Principal", "Cadastro", "", "", 7, true, false},
    {"C_REPASSE", "Repasse", "Principal", "Cadastro", "", "", 3, true, false},
    {"C_INATIVAR", "Inativar Alunos", "Principal", "Cadastro", "", "", 1, false, false},
    {"ALT_USU_RECEP", "Altera Usuário / Recepcionista", "Principal", "Cadastro", "", "", 1, false, false},
    {"M_SUBABERTURADEOPERADOR", "Abertura de Operador", "Principal", "Movimentação", "", "", 7, true, false},
    {"M_SUBFECHAMENTODEOPERADOR", "Fechamento de Operador", "Principal", "Movimentação", "", "", 7, true, false},
    {"M_SUPRIMENTODECAIXA", "Suprimento de Caixa", "Principal", "Movimentação", "", "", 7, true, false},
    {"M_SANGRIADECAIXA", "Sangria de Caixa", "Principal", "Movimentação", "", "", 7, true, false},
    {"M_RECEBIMENTOS", "Recebimentos", "Principal", "Movimentação", "", "", 7, true, false},
    {"M_ESTORNOS", "Estornos", "Principal", "Movimentação", "", "", 3, true, false},
    {"M_SHOP", "Shop", "Principal", "Movimentação", "", "", 7, true, false},
    {"C_PENDENCIA_BAIXA", "Pendência / Baixa Pendência", "Principal", "Movimentação", "", "", 1, true, false},
    {"M_FECHAMENTODECAIXA", "Fechamento de Caixa", "Principal", "Movimentação", "", "", 7, true, false},
    {"LX_ANTERIORES", "Movimento do Dia (Anteriores)", "Principal", "Movimentação", "", "", 1, false, false},
    {"R_RECEBE_DESC_MATRICULA", "Matrícula", "Principal", "Movimentação", "", "Mostra botões de desconto no Recebimento", 3, true, false},
    {"R_RECEBE_DESC_MEDICA", "Médica", "Principal", "Movimentação", "", "Mostra botões de desconto no Recebimento", 3, true, false},
    {"R_RECEBE_DESC_FISICA", "Reavaliação Funcional", "Principal", "Movimentação", "", "Mostra botões de desconto no Recebimento", 3, true, false},
    {"R_RECEBE_DESC_FUNCIONAL", "Funcional", "Principal", "Movimentação", "", "Mostra botões de desconto no Recebimento", 3, true, false},
    {"R_RECEBE_DESC_NUTRICIO", "Nutricionista", "Principal", "Movimentação", "", "Mostra botões de desconto no Recebimento", 3, true, false},
    {"R_RECEBE_DESC_MENSALIDADE", "Mensalidade", "Principal", "Movimentação", "", "Mostra botões de desconto no Recebimento", 3, true, false},
    {"U_BACKUP", "Backup", "Principal", "Utilitários", "", "", 7, true, false},
    {"U_RESTAURACAODOBACKUP", "Restauração do Backup", "Principal", "Utilitários", "", "", 0, true, false},
    {"U_RPS", "Geração do Arquivo RPS em Lote", "Principal", "Utilitários", "", "", 3, true, false},
    {"C_ATIVIDADE", "Atividades", "Retaguarda", "Cadastro", "", "", 1, true, false},
    {"C_MODALIDADE", "Mensalidades", "Retaguarda", "Cadastro", "", "", 1, true, false},
    {"C_PLANOS", "Planos", "Retaguarda", "Cadastro", "", "", 1, true, false},
    {"C_TURMAS", "Turmas", "Retaguarda", "Cadastro", "", "", 1, true, false},
    {"C_CONVENIO", "Convênios", "Retaguarda", "Cadastro", "", "", 1, true, false},
    {"RG_OUTROS", "Outros Recebimentos", "Retaguarda", "Cadastro", "", "", 1, true, false},
    {"S_REFORNECEDOR", "Fornecedores", "Retaguarda", "Cadastro", "", "", 1, true, false},
    {"S_REGRUPOS", "Grupos", "Retaguarda", "Cadastro", "", "", 1, true, false},
    {"S_REPRODUTOS", "Produtos", "Retaguarda", "Cadastro", "", "", 1, true, false},
    {"S_REEVENTOS", "Eventos", "Retaguarda", "Cadastro", "", "", 1, true, false},
    {"F_RECARTAO", "Cartões", "Retaguarda", "Cadastro", "", "", 1, true, false},
    {"F_CONTACORRENTE", "Contas Corrente", "Retaguarda", "Cadastro", "", "", 1, true, false},
    {"C_OPERADORES", "Operadores", "Retaguarda", "Cadastro", "", "", 1, true, false},
    {"U_RECADASTRODEUSUARIOS", "Usuários", "Retaguarda", "Cadastro", "", "", 1, true, false},
    {"PLANO_CONTAS_APAGAR", "Plano de Contas a Pagar", "Retaguarda", "Financeiro", "", "", 1, true, false},
    {"F_RECONTASAPAGAR", "Lançamentos de Contas a Pagar", "Retaguarda", "Financeiro", "", "", 1, true, false},
    {"BAIXA_CONTAS_APAGAR", "Baixa de Contas a Pagar", "Retaguarda", "Financeiro", "", "", 1, true, false},
    {"PLANO_CONTAS_ARECEBER", "Plano de Contas a Receber", "Retaguarda", "Financeiro", "", "", 1, true, false},
    {"F_RECONTASARECEBER", "Lançamentos de Contas a Receber", "Retaguarda", "Financeiro", "", "", 1, true, false},
    {"BAIXA_CONTAS_ARECEBER", "Baixa de Contas a Receber", "Retaguarda", "Financeiro", "", "", 1, true, false},
    {"F_REDEPOSITOSBANCARIOS", "Depósito Bancário", "Retaguarda", "Financeiro", "", "", 1, true, false},
    {"F_DEVOLUCAO_CHEQUE", "Devolução de Cheques", "Retaguarda", "Financeiro", "", "", 1, true, false},
    {"F_TransfContaCorrente", "Transferência de Contas Corrente", "Retaguarda", "Financeiro", "", "", 1, true, true},
    {"F_SALDO_EXTRATO", "Saldo / Extrato Conta Corrente", "Retaguarda", "Financeiro", "", "", 1, true, false},
    {"F_FACTORY", "Observação no Cheque / Factory", "Retaguarda", "Financeiro", "", "", 1, true, false},
    {"R_ESTORNO", "Reemissão / Estorno Anteriores", "Retaguarda", "Financeiro", "", "", 1, true, false},
    {"F_FECHAMENTO_MES", "Fechamento de Mês", "Retaguarda", "Financeiro", "", "", 1, true, false},
    {"CORTESIA", "Mês de Cortesia", "Retaguarda", "Financeiro", "", "", 1, false, false},
    {"U_REACESSORETAGUARDA", "Acesso a Retaguarda", "Retaguarda", "Utilitários", "", "", 1, true, false},
    {"U_REPARAMETRIZACAOSISTEMA", "Configuração do Sistema", "Retaguarda", "Utilitários", "", "", 1, true, false},
    {"U_REPARAMETRIZACAOUSUARIO", "Nível de Acesso do Usuário", "Retaguarda", "Utilitários", "", "", 1, true, false},
    {"RELATORIO_DINAMICO", "Relatório Dinâmico", "Retaguarda", "Utilitários", "", "", 1, false, false},
    {"U_REESVAZIARMOVIMENTACAO", "Esvaziar Arquivos", "Retaguarda", "Utilitários", "", "", 0, true, false},
    {"RG_AVALIACAOAGENDADA", "Avaliações Agendadas", "Retaguarda", "Relatórios", "Gerenciais", "", 1, true, false},
    {"RG_AVALIACAOFEITA", "Avaliações Feitas", "Retaguarda", "Relatórios", "Gerenciais", "", 1, true, false},
    {"RG_CONTROLEACESSO", "Acesso Alunos/Funcionários/Visitantes", "Retaguarda", "Relatórios", "Gerenciais", "", 1, true, false},
    {"RG_REINADIMPLENTE_MOD", "Inadimplente Mensalidade / Plano / Armário", "Retaguarda", "Relatórios", "Gerenciais", "", 1, true, false},
    {"RG_REINADIMPLENTE_ATIV", "Inadimplente Atividade", "Retaguarda", "Relatórios", "Gerenciais", "", 1, true, false},
    {"RG_MOVIMENTACAOESTOQUE", "Movimentação de Estoque", "Retaguarda", "Relatórios", "Gerenciais", "", 1, true, false},
    {"RG_POSICAOESTOQUE", "Posição Estoque", "Retaguarda", "Relatórios", "Gerenciais", "", 1, true, false},
    {"RG_RECONFERENCIA", "Conferência de Caixa", "Retaguarda", "Relatórios", "Gerenciais", "", 1, true, false},
    {"RELATORIO_MIGRACAO", "Migração Mensal / Plano / Mensal", "Retaguarda", "Relatórios", "Gerenciais", "", 1, false, false},
    {"RG_PENDENCIA_RECEB", "Pendência de Recebimentos", "Retaguarda", "Relatórios", "Gerenciais", "", 1, true, false},
    {"PROD_VIS_ALU", "Cadastro de Visitantes / Alunos", "Retaguarda", "Relatórios", "Gerenciais", "", 1, false, false},
    {"PROD_IMP_VIS", "Importação de Visitantes", "Retaguarda", "Relatórios", "Gerenciais", "", 1, false, false},
    {"PROD_TRA_DES", "Trancamento/Destrancamento", "Retaguarda", "Relatórios", "Gerenciais", "", 1, false, false},
    {"R_PRODUTIVIDADE_RECEB", "Recebimentos", "Retaguarda", "Relatórios", "Gerenciais", "", 1, false, false},
    {"RG_PROCESSOS", "Processos por Período", "Retaguarda", "Relatórios", "Gerenciais", "", 1, false, false},
    {"Historico_trancamento", "Histórico Trancamento", "Retaguarda", "Relatórios", "Gerenciais", "", 1, true, true},
    {"RA_REFATURAMENTO", "Faturamento", "Retaguarda", "Relatórios", "Administrativos", "", 1, true, false},
    {"RA_MUDANCA", "Mudança Plano / Mensalidade", "Retaguarda", "Relatórios", "Administrativos", "", 1, true, false},
    {"RA_REMOVIMENTACAO", "Movimentação de Caixa", "Retaguarda", "Relatórios", "Administrativos", "", 1, true, false},
    {"RA_REPRODUTOSVENDIDOS", "Produtos Vendidos  por Grupo", "Retaguarda", "Relatórios", "Administrativos", "", 1, true, false},
    {"R_VENDAVINCULADA", "Produtos Vendidos por Aluno", "Retaguarda", "Relatórios", "Administrativos", "", 1, true, false},
    {"RA_PREVISAOFATURA", "Previsão de Faturmanento", "Retaguarda", "Relatórios", "Administrativos", "", 1, true, false},
    {"RA_TOTALATIVIDADE", "Atividade", "Retaguarda", "Relatórios", "Administrativos", "Total por Atividade / Modalidade", 1, true, false},
    {"RA_TOTALMODALIDADE", "Mensalidade", "Retaguarda", "Relatórios", "Administrativos", "Total por Atividade / Modalidade", 1, true, false},
    {"RA_RESUBCHEQUESRECEBIDOS", "Cheques Recebidos", "Retaguarda", "Relatórios", "Administrativos", "Financeiro", 1, true, false},
    {"R_DINHEIRO", "Dinheiro", "Retaguarda", "Relatórios", "Administrativos", "Financeiro", 1, false, false},
    {"R_DEVOLUCAO_CHEQUE", "Cheques Devolvidos", "Retaguarda", "Relatórios", "Administrativos", "Financeiro", 1, true, false},
    {"RA_RESUBCONTASAPAGARRECEB", "Contas a Pagar e a Receber", "Retaguarda", "Relatórios", "Administrativos", "Financeiro", 1, true, false},
    {"RA_RESUBCARTAODECREDITO", "Cartões de  Crédito Recebidos", "Retaguarda", "Relatórios", "Administrativos", "Financeiro", 1, true, false},
    {"RA_RESUBDEPOSITOBANCARIO", "Depósitos Bancários", "Retaguarda", "Relatórios", "Administrativos", "Financeiro", 1, true, false},
    {"RA_OUTROS_RECEB", "Outros Recebimentos", "Retaguarda", "Relatórios", "Administrativos", "", 1, true, false},
    {"G_MENSAL", "Faturamento Mensal", "Retaguarda", "Gráficos", "", "", 1, true, false},
    {"G_ANUAL", "Faturamento Anual", "Retaguarda", "Gráficos", "", "", 1, true, false},
    {"G_MesalPlano", "Total Alunos por Mensalidade / Planos", "Retaguarda", "Gráficos", "", "", 1, true, true},
    {"G_FREQ_QXH_PERIODO", "Período", "Retaguarda", "Gráficos", "", "Frequência (Qauntidade X Hora)", 1, true, false},
    {"G_FREQ_QXH_DIA_MES", "Dia da Semana no Período", "Retaguarda", "Gráficos", "", "Frequência (Qauntidade X Hora)", 1, true, false},
    {"E_REFUNCIONARIO", "Funcionário", "Retaguarda", "Estabelecimento", "", "", 1, true, false},
    {"E_REPAGFUNCIONARIO", "Pagamento de Funcionário", "Retaguarda", "Estabelecimento", "", "", 1, true, false},
    {"E_REAVALIACAO", "Agenda de Avaliações", "Retaguarda", "Estabelecimento", "", "", 1, true, false},
    {"S_REMOVIMENTACAO", "Movimentação de Estoque", "Retaguarda", "Controle de Estoque", "", "", 1, true, false},
    {"ABERTURA_BALANCO", "Abertura de Balanço", "Retaguarda", "Controle de Estoque", "", "", 1, true, false},
    {"MAPA_CONTAGEM", "Mapa de Contagem", "Retaguarda", "Controle de Estoque", "", "", 1, true, false},
    {"LANCAMENTO_ESTOQUE", "Lançamento de Estoque", "Retaguarda", "Controle de Estoque", "", "", 1, true, false},
    {"FECHAMENTO_BALANCO", "Fechamento de Estoque", "Retaguarda", "Controle de Estoque", "", "", 1, true, false},
    {"RG_CONTROLEAUSENTE", "Alunos Ausentes", "Retaguarda", "Marketing", "", "Relatórios Marketing", 1, true, false},
    {"RG_REEVASAO", "Evasão de Alunos", "Retaguarda", "Marketing", "", "Relatórios Marketing", 1, true, false},
    {"R_TRANCAMENTO", "Trancamento / Destrancamento", "Retaguarda", "Marketing", "", "Relatórios Marketing", 1, true, false},
    {"RG_REALUNOSNOVOS", "Alunos Novos / Retornos", "Retaguarda", "Marketing", "", "Relatórios Marketing", 1, true, false},
    {"RG_PRESENCAALUNO", "Presença Alunos", "Retaguarda", "Marketing", "", "Relatórios Marketing", 1, true, false},
    {"MARKETING_INADIMPLENTES", "Inadimplentes Mensalidade / Plano", "Retaguarda", "Marketing", "", "Relatórios Marketing", 1, true, false},
    {"MARKETING_INADIMPATIV", "Inadimplentes Atividades", "Retaguarda", "Marketing", "", "Relatórios Marketing", 1, true, false},
    {"RG_REAVALIACAOVENCIDA", "Avaliações Vencidas", "Retaguarda", "Marketing", "", "Relatórios Marketing", 1, true, false},
    {"MARKETING_PLANOSAVENCER", "Planos à vencer", "Retaguarda", "Marketing", "", "Relatórios Marketing", 1, true, false},
    {"MARKETING_FEDELIDADE", "Fidelidade", "Retaguarda", "Marketing", "", "Relatórios Marketing", 1, true, false},
    {"MARKETING_ALUNOS", "Alunos", "Retaguarda", "Marketing", "", "Relatórios Marketing", 1, false, false},
    {"MARKETING_VISITANTES", "Visitantes", "Retaguarda", "Marketing", "", "Relatórios Marketing", 1, false, false},
    {"Tele_Ausentes", "Alunos Ausentes", "Retaguarda", "Marketing", "", "Tele-Marketing", 1, true, true},
    {"Tele_Evasao", "Evasão de Alunos", "Retaguarda", "Marketing", "", "Tele-Marketing", 1, true, true},
    {"Tele_Novos_Retornos", "Alunos Novos / Retornos", "Retaguarda", "Marketing", "", "Tele-Marketing", 1, true, true},
    {"Tele_Visitantes", "Visitantes", "Retaguarda", "Marketing", "", "Tele-Marketing", 1, true, true},
    {"Tele_inadimplentes", "Alunos Inadimplentes", "Retaguarda", "Marketing", "", "Tele-Marketing", 1, true, true},
    {"Gestor_Marketing", "Gestor de Marketing", "Retaguarda", "Marketing", "", "Tele-Marketing", 1, true, true},
};

} // namespace

const QList<RightDef>& rights()
{
    static const QList<RightDef> list(std::begin(kRights), std::end(kRights));
    return list;
}

const RightDef* findRight(const QString& column)
{
    for (const RightDef& r : rights())
        if (column.compare(QLatin1String(r.column), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

unsigned userTypeFromText(const QString& type)
{
    if (type == QLatin1String("ADMINISTRADOR"))
        return ADMINISTRADOR;
    if (type == QLatin1String("GERENTE"))
        return GERENTE;
    if (type == QLatin1String("RECEPCIONISTA"))
        return RECEPCIONISTA;
    return 0;
}

void registerSchema(db::SchemaRegistry& registry)
{
    db::TableDef t(QStringLiteral("Usuarios"));
    t.col(QStringLiteral("ID"), QStringLiteral("identity"))
        .col(QStringLiteral("CODIGO"), QStringLiteral("nvarchar(2)"), true)
        .col(QStringLiteral("NOME"), QStringLiteral("nvarchar(26)"))
        .col(QStringLiteral("SENHA"), QStringLiteral("nvarchar(6)"))
        .col(QStringLiteral("TIPO_USUARIO"), QStringLiteral("nvarchar(20)"))
        .col(QStringLiteral("FILIAL"), QStringLiteral("nvarchar(2)"));
    for (const RightDef& r : rights())
        t.col(QString::fromLatin1(r.column), r.unicode ? QStringLiteral("nvarchar(3)") : QStringLiteral("varchar(3)"));
    // Two workstations must never create the same user code.
    t.index(QStringLiteral("IX_USUARIOS_CODIGO"), {QStringLiteral("CODIGO")}, true);
    t.seed([](db::Connection& c) {
        db::Values v{{QStringLiteral("CODIGO"), QString::fromLatin1(MASTER_USER)},
                     {QStringLiteral("NOME"), QStringLiteral("MASTER")},
                     {QStringLiteral("SENHA"), QString::fromLatin1(MASTER_FIRST_PASSWORD)},
                     {QStringLiteral("TIPO_USUARIO"), QStringLiteral("ADMINISTRADOR")}};
        for (const RightDef& r : rights())
            v.append({QString::fromLatin1(r.column), QStringLiteral("Sim")});
        db::insertRow(c, QStringLiteral("Usuarios"), v);
    });
    registry.add(t);
}

} // namespace qv::shell
