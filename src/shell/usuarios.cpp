#include "shell/usuarios.h"

#include "platform/db/connection.h"
#include "platform/db/rows.h"
#include "shell/workstation.h"

namespace qv::shell {
namespace {

const RightDef kRights[] = {
    { "C_ALUNOS", "Alunos", "Principal", "Cadastro", "", "", "menu Cadastro, Alunos", 7, true, false },
    { "C_EXCLUI_ALUNOS", "Excluir Alunos", "Principal", "Cadastro", "", "", "member window: deleting a member", 1, true, false },
    { "C_BLOQUEIAVENCIMENTO", "Alterar vencimento", "Principal", "Cadastro", "", "",
        "member window: changing a member's due date", 5, true, false },
    { "C_TRANCAMENTO", "Trancamento", "Principal", "Cadastro", "", "", "member window: locking (suspending) a member", 3, true,
        false },
    { "C_ALUNOSLIMPAFOTO", "Limpa Foto", "Principal", "Cadastro", "", "", "member window: clearing a member's photo", 7, true,
        false },
    { "C_BOLSISTA", "Bolsista", "Principal", "Cadastro", "", "", "member window: marking a scholarship holder", 3, true, false },
    { "C_VISITANTE", "Visitantes", "Principal", "Cadastro", "", "", "menu Cadastro, Visitantes", 7, true, false },
    { "C_REPASSE", "Repasse", "Principal", "Cadastro", "", "", "member window: its \"Repasse\" function", 3, true, false },
    { "C_INATIVAR", "Inativar Alunos", "Principal", "Cadastro", "", "", "member window: inactivating a member", 1, false, false },
    { "ALT_USU_RECEP", "Altera Usuário / Recepcionista", "Principal", "Cadastro", "", "",
        "member window: changing the user or receptionist of a member", 1, false, false },
    { "M_SUBABERTURADEOPERADOR", "Abertura de Operador", "Principal", "Movimentação", "", "",
        "menu Movimentação, Abertura de Caixa, Abertura de Operador", 7, true, false },
    { "M_SUBFECHAMENTODEOPERADOR", "Fechamento de Operador", "Principal", "Movimentação", "", "",
        "menu Movimentação, Abertura de Caixa, Fechamento de Operador", 7, true, false },
    { "M_SUPRIMENTODECAIXA", "Suprimento de Caixa", "Principal", "Movimentação", "", "", "menu Movimentação, Suprimento de Caixa",
        7, true, false },
    { "M_SANGRIADECAIXA", "Sangria de Caixa", "Principal", "Movimentação", "", "", "menu Movimentação, Sangria de Caixa", 7, true,
        false },
    { "M_RECEBIMENTOS", "Recebimentos", "Principal", "Movimentação", "", "", "menu Movimentação, Recebimentos", 7, true, false },
    { "M_ESTORNOS", "Estornos", "Principal", "Movimentação", "", "", "reversal windows: confirming a reversal", 3, true, false },
    { "M_SHOP", "Shop", "Principal", "Movimentação", "", "", "menu Movimentação, Shop", 7, true, false },
    { "C_PENDENCIA_BAIXA", "Pendência / Baixa Pendência", "Principal", "Movimentação", "", "",
        "menu Movimentação, Baixa de Pendência", 1, true, false },
    { "M_FECHAMENTODECAIXA", "Fechamento de Caixa", "Principal", "Movimentação", "", "", "menu Movimentação, Fechamento de Caixa",
        7, true, false },
    { "LX_ANTERIORES", "Movimento do Dia (Anteriores)", "Principal", "Movimentação", "", "", "day-movement viewer: earlier days",
        1, false, false },
    { "R_RECEBE_DESC_MATRICULA", "Matrícula", "Principal", "Movimentação", "", "Mostra botões de desconto no Recebimento",
        "receipts window: discount button of the enrolment fee", 3, true, false },
    { "R_RECEBE_DESC_MEDICA", "Médica", "Principal", "Movimentação", "", "Mostra botões de desconto no Recebimento",
        "receipts window: discount button of the medical evaluation", 3, true, false },
    { "R_RECEBE_DESC_FISICA", "Reavaliação Funcional", "Principal", "Movimentação", "",
        "Mostra botões de desconto no Recebimento", "receipts window: discount button of the functional re-evaluation", 3, true,
        false },
    { "R_RECEBE_DESC_FUNCIONAL", "Funcional", "Principal", "Movimentação", "", "Mostra botões de desconto no Recebimento",
        "receipts window: discount button of the functional evaluation", 3, true, false },
    { "R_RECEBE_DESC_NUTRICIO", "Nutricionista", "Principal", "Movimentação", "", "Mostra botões de desconto no Recebimento",
        "receipts window: discount button of the nutritionist", 3, true, false },
    { "R_RECEBE_DESC_MENSALIDADE", "Mensalidade", "Principal", "Movimentação", "", "Mostra botões de desconto no Recebimento",
        "receipts window: discount button of the monthly fee", 3, true, false },
    { "U_BACKUP", "Backup", "Principal", "Utilitários", "", "", "menu Utilitários, Backup", 7, true, false },
    { "U_RESTAURACAODOBACKUP", "Restauração do Backup", "Principal", "Utilitários", "", "",
        "menu Utilitários, Restauração do Backup", 0, true, false },
    { "U_RPS", "Geração do Arquivo RPS em Lote", "Principal", "Utilitários", "", "",
        "menu Utilitários, Geração do Arquivo RPS em Lote", 3, true, false },
    { "C_ATIVIDADE", "Atividades", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Atividades", 1, true, false },
    { "C_MODALIDADE", "Mensalidades", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Mensalidades", 1, true, false },
    { "C_PLANOS", "Planos", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Planos", 1, true, false },
    { "C_TURMAS", "Turmas", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Turmas", 1, true, false },
    { "C_CONVENIO", "Convênios", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Convênios", 1, true, false },
    { "RG_OUTROS", "Outros Recebimentos", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Outros Recebimentos", 1, true,
        false },
    { "S_REFORNECEDOR", "Fornecedores", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Fornecedores", 1, true, false },
    { "S_REGRUPOS", "Grupos", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Grupos", 1, true, false },
    { "S_REPRODUTOS", "Produtos", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Produtos", 1, true, false },
    { "S_REEVENTOS", "Eventos", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Eventos", 1, true, false },
    { "F_RECARTAO", "Cartões", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Cartões", 1, true, false },
    { "F_CONTACORRENTE", "Contas Corrente", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Contas Correntes", 1, true, false },
    { "C_OPERADORES", "Operadores", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Operadores", 1, true, false },
    { "U_RECADASTRODEUSUARIOS", "Usuários", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Usuários", 1, true, false },
    { "PLANO_CONTAS_APAGAR", "Plano de Contas a Pagar", "Retaguarda", "Financeiro", "", "",
        "menu Financeiro, Contas a Pagar, Plano de Contas a Pagar", 1, true, false },
    { "F_RECONTASAPAGAR", "Lançamentos de Contas a Pagar", "Retaguarda", "Financeiro", "", "",
        "menu Financeiro, Contas a Pagar, Lançamentos de Contas a Pagar; shortcut \"Revisor\"", 1, true, false },
    { "BAIXA_CONTAS_APAGAR", "Baixa de Contas a Pagar", "Retaguarda", "Financeiro", "", "",
        "menu Financeiro, Contas a Pagar, Baixa de Contas a Pagar", 1, true, false },
    { "PLANO_CONTAS_ARECEBER", "Plano de Contas a Receber", "Retaguarda", "Financeiro", "", "",
        "menu Financeiro, Contas a Receber, Plano de Contas a Receber", 1, true, false },
    { "F_RECONTASARECEBER", "Lançamentos de Contas a Receber", "Retaguarda", "Financeiro", "", "",
        "menu Financeiro, Contas a Receber, Lançamentos de Contas a Receber", 1, true, false },
    { "BAIXA_CONTAS_ARECEBER", "Baixa de Contas a Receber", "Retaguarda", "Financeiro", "", "",
        "menu Financeiro, Contas a Receber, Baixa de Contas a Receber", 1, true, false },
    { "F_REDEPOSITOSBANCARIOS", "Depósito Bancário", "Retaguarda", "Financeiro", "", "", "menu Financeiro, Depósitos Bancários",
        1, true, false },
    { "F_DEVOLUCAO_CHEQUE", "Devolução de Cheques", "Retaguarda", "Financeiro", "", "",
        "menu Financeiro, Controle de Cheques, Devolução de Cheques", 1, true, false },
    { "F_TransfContaCorrente", "Transferência de Contas Corrente", "Retaguarda", "Financeiro", "", "",
        "menu Financeiro, Transferência entre Contas Corrente", 1, true, true },
    { "F_SALDO_EXTRATO", "Saldo / Extrato Conta Corrente", "Retaguarda", "Financeiro", "", "",
        "menu Financeiro, Saldo / Extrato Conta Corrente", 1, true, false },
    { "F_FACTORY", "Observação no Cheque / Factory", "Retaguarda", "Financeiro", "", "",
        "menu Financeiro, Controle de Cheques, Observação no Cheque / Factory", 1, true, false },
    { "R_ESTORNO", "Reemissão / Estorno Anteriores", "Retaguarda", "Financeiro", "", "",
        "menu Financeiro, Estorno Recebimentos Anteriores, Recebimentos; menu Financeiro, Estorno Recebimentos Anteriores, Shop",
        1, true, false },
    { "F_FECHAMENTO_MES", "Fechamento de Mês", "Retaguarda", "Financeiro", "", "", "menu Financeiro, Fechamento de Mês", 1, true,
        false },
    { "CORTESIA", "Mês de Cortesia", "Retaguarda", "Financeiro", "", "", "menu Financeiro, Mês de Cortesia", 1, false, false },
    { "U_REACESSORETAGUARDA", "Acesso a Retaguarda", "Retaguarda", "Utilitários", "", "",
        "the main window's right-click menu that switches to the back-office menu (set up by the login)", 1, true, false },
    { "U_REPARAMETRIZACAOSISTEMA", "Configuração do Sistema", "Retaguarda", "Utilitários", "", "",
        "menu Utilitários, Configuração do Sistema", 1, true, false },
    { "U_REPARAMETRIZACAOUSUARIO", "Nível de Acesso do Usuário", "Retaguarda", "Utilitários", "", "",
        "menu Utilitários, Nível de Acesso do Usuário", 1, true, false },
    { "RELATORIO_DINAMICO", "Relatório Dinâmico", "Retaguarda", "Utilitários", "", "", "menu Utilitários, Relatório Dinâmico", 1,
        false, false },
    { "U_REESVAZIARMOVIMENTACAO", "Esvaziar Arquivos", "Retaguarda", "Utilitários", "", "",
        "menu Utilitários, Esvaziar Arquivos de Movimentação", 0, true, false },
    { "RG_AVALIACAOAGENDADA", "Avaliações Agendadas", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Avaliações, Avaliações Agendadas", 1, true, false },
    { "RG_AVALIACAOFEITA", "Avaliações Feitas", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Avaliações, Avaliações Feitas", 1, true, false },
    { "RG_CONTROLEACESSO", "Acesso Alunos/Funcionários/Visitantes", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Controle de Acesso, Alunos / Funcionários", 1, true, false },
    { "RG_REINADIMPLENTE_MOD", "Inadimplente Mensalidade / Plano / Armário", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Inadimplentes, Mensalidades/Planos/Armários", 1, true, false },
    { "RG_REINADIMPLENTE_ATIV", "Inadimplente Atividade", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Inadimplentes, Atividades", 1, true, false },
    { "RG_MOVIMENTACAOESTOQUE", "Movimentação de Estoque", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Estoque, Movimentação de Estoque", 1, true, false },
    { "RG_POSICAOESTOQUE", "Posição Estoque", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Estoque, Posição de Estoque", 1, true, false },
    { "RG_RECONFERENCIA", "Conferência de Caixa", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Conferência do Movimento de Caixa, Movimento de Caixa; menu Relatórios, Gerenciais, "
        "Conferência do Movimento de Caixa, Movimento de Caixa Descriminado",
        1, true, false },
    { "RELATORIO_MIGRACAO", "Migração Mensal / Plano / Mensal", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Migração Mensal / Plano / Mensal", 1, false, false },
    { "RG_PENDENCIA_RECEB", "Pendência de Recebimentos", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Pendência de Recebimentos", 1, true, false },
    { "PROD_VIS_ALU", "Cadastro de Visitantes / Alunos", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Produtividade Recepcionista, Cadastro de Visitantes / Alunos", 1, false, false },
    { "PROD_IMP_VIS", "Importação de Visitantes", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Produtividade Recepcionista, Importação de Visitantes", 1, false, false },
    { "PROD_TRA_DES", "Trancamento/Destrancamento", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Produtividade Recepcionista, Trancamento / Destrancamento", 1, false, false },
    { "R_PRODUTIVIDADE_RECEB", "Recebimentos", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Produtividade Recepcionista, Recebimentos", 1, false, false },
    { "RG_PROCESSOS", "Processos por Período", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Processos por Período", 1, false, false },
    { "Historico_trancamento", "Histórico Trancamento", "Retaguarda", "Relatórios", "Gerenciais", "",
        "menu Relatórios, Gerenciais, Histórico de Trancamento", 1, true, true },
    { "RA_REFATURAMENTO", "Faturamento", "Retaguarda", "Relatórios", "Administrativos", "",
        "menu Relatórios, Administrativos, Faturamento Mensal/Período", 1, true, false },
    { "RA_MUDANCA", "Mudança Plano / Mensalidade", "Retaguarda", "Relatórios", "Administrativos", "",
        "menu Relatórios, Administrativos, Mudança de Plano/Mensalidade", 1, true, false },
    { "RA_REMOVIMENTACAO", "Movimentação de Caixa", "Retaguarda", "Relatórios", "Administrativos", "",
        "menu Relatórios, Administrativos, Movimentação de Caixa", 1, true, false },
    { "RA_REPRODUTOSVENDIDOS", "Produtos Vendidos  por Grupo", "Retaguarda", "Relatórios", "Administrativos", "",
        "menu Relatórios, Administrativos, Produtos Vendidos, Por Grupo", 1, true, false },
    { "R_VENDAVINCULADA", "Produtos Vendidos por Aluno", "Retaguarda", "Relatórios", "Administrativos", "",
        "menu Relatórios, Administrativos, Produtos Vendidos, Por Aluno", 1, true, false },
    { "RA_PREVISAOFATURA", "Previsão de Faturmanento", "Retaguarda", "Relatórios", "Administrativos", "",
        "menu Relatórios, Administrativos, Previsão de Faturamento Mensal", 1, true, false },
    { "RA_TOTALATIVIDADE", "Atividade", "Retaguarda", "Relatórios", "Administrativos", "Total por Atividade / Modalidade",
        "menu Relatórios, Administrativos, Total de Pagantes, Atividades", 1, true, false },
    { "RA_TOTALMODALIDADE", "Mensalidade", "Retaguarda", "Relatórios", "Administrativos", "Total por Atividade / Modalidade",
        "menu Relatórios, Administrativos, Total de Pagantes, Mensalidades/Planos", 1, true, false },
    { "RA_RESUBCHEQUESRECEBIDOS", "Cheques Recebidos", "Retaguarda", "Relatórios", "Administrativos", "Financeiro",
        "menu Relatórios, Administrativos, Financeiro, Cheques Recebidos", 1, true, false },
    { "R_DINHEIRO", "Dinheiro", "Retaguarda", "Relatórios", "Administrativos", "Financeiro",
        "menu Relatórios, Administrativos, Financeiro, Dinheiro", 1, false, false },
    { "R_DEVOLUCAO_CHEQUE", "Cheques Devolvidos", "Retaguarda", "Relatórios", "Administrativos", "Financeiro",
        "menu Relatórios, Administrativos, Financeiro, Devolução de Cheques", 1, true, false },
    { "RA_RESUBCONTASAPAGARRECEB", "Contas a Pagar e a Receber", "Retaguarda", "Relatórios", "Administrativos", "Financeiro",
        "menu Relatórios, Administrativos, Financeiro, Contas a Pagar / Receber", 1, true, false },
    { "RA_RESUBCARTAODECREDITO", "Cartões de  Crédito Recebidos", "Retaguarda", "Relatórios", "Administrativos", "Financeiro",
        "menu Relatórios, Administrativos, Financeiro, Cartão", 1, true, false },
    { "RA_RESUBDEPOSITOBANCARIO", "Depósitos Bancários", "Retaguarda", "Relatórios", "Administrativos", "Financeiro",
        "menu Relatórios, Administrativos, Financeiro, Depósitos Bancários", 1, true, false },
    { "RA_OUTROS_RECEB", "Outros Recebimentos", "Retaguarda", "Relatórios", "Administrativos", "",
        "menu Relatórios, Administrativos, Outros Recebimentos", 1, true, false },
    { "G_MENSAL", "Faturamento Mensal", "Retaguarda", "Gráficos", "", "", "menu Gráficos, Faturamento Mensal", 1, true, false },
    { "G_ANUAL", "Faturamento Anual", "Retaguarda", "Gráficos", "", "", "menu Gráficos, Faturamento Anual", 1, true, false },
    { "G_MesalPlano", "Total Alunos por Mensalidade / Planos", "Retaguarda", "Gráficos", "", "",
        "menu Gráficos, Total Alunos por Mensalidade / Planos", 1, true, true },
    { "G_FREQ_QXH_PERIODO", "Período", "Retaguarda", "Gráficos", "", "Frequência (Qauntidade X Hora)",
        "menu Gráficos, Frequência , Quantidade X Hora - Período", 1, true, false },
    { "G_FREQ_QXH_DIA_MES", "Dia da Semana no Período", "Retaguarda", "Gráficos", "", "Frequência (Qauntidade X Hora)",
        "menu Gráficos, Frequência , Quantidade X Hora - Dia da Semana no Período", 1, true, false },
    { "E_REFUNCIONARIO", "Funcionário", "Retaguarda", "Estabelecimento", "", "", "menu Estabelecimento, Funcionários", 1, true,
        false },
    { "E_REPAGFUNCIONARIO", "Pagamento de Funcionário", "Retaguarda", "Estabelecimento", "", "",
        "menu Estabelecimento, Pagamento de Funcionários", 1, true, false },
    { "E_REAVALIACAO", "Agenda de Avaliações", "Retaguarda", "Estabelecimento", "", "",
        "menu Estabelecimento, Agenda de Avaliações", 1, true, false },
    { "S_REMOVIMENTACAO", "Movimentação de Estoque", "Retaguarda", "Controle de Estoque", "", "",
        "menu Controle de Estoque, Movimentação de Estoque", 1, true, false },
    { "ABERTURA_BALANCO", "Abertura de Balanço", "Retaguarda", "Controle de Estoque", "", "",
        "menu Controle de Estoque, Balanço, Abertura de Balanço", 1, true, false },
    { "MAPA_CONTAGEM", "Mapa de Contagem", "Retaguarda", "Controle de Estoque", "", "",
        "menu Controle de Estoque, Balanço, Lançamento, Mapa Contagem de Estoque", 1, true, false },
    { "LANCAMENTO_ESTOQUE", "Lançamento de Estoque", "Retaguarda", "Controle de Estoque", "", "",
        "menu Controle de Estoque, Balanço, Lançamento, Lançamento de Estoque", 1, true, false },
    { "FECHAMENTO_BALANCO", "Fechamento de Estoque", "Retaguarda", "Controle de Estoque", "", "",
        "menu Controle de Estoque, Balanço, Fechamento de Balanço", 1, true, false },
    { "RG_CONTROLEAUSENTE", "Alunos Ausentes", "Retaguarda", "Marketing", "", "Relatórios Marketing",
        "menu Marketing, Relatórios Marketing, Alunos Ausentes", 1, true, false },
    { "RG_REEVASAO", "Evasão de Alunos", "Retaguarda", "Marketing", "", "Relatórios Marketing",
        "menu Marketing, Relatórios Marketing, Evasão de Alunos", 1, true, false },
    { "R_TRANCAMENTO", "Trancamento / Destrancamento", "Retaguarda", "Marketing", "", "Relatórios Marketing",
        "menu Marketing, Relatórios Marketing, Trancamento / Destrancamento", 1, true, false },
    { "RG_REALUNOSNOVOS", "Alunos Novos / Retornos", "Retaguarda", "Marketing", "", "Relatórios Marketing",
        "menu Marketing, Relatórios Marketing, Alunos Novos / Retornos", 1, true, false },
    { "RG_PRESENCAALUNO", "Presença Alunos", "Retaguarda", "Marketing", "", "Relatórios Marketing",
        "menu Marketing, Relatórios Marketing, Presença de Alunos", 1, true, false },
    { "MARKETING_INADIMPLENTES", "Inadimplentes Mensalidade / Plano", "Retaguarda", "Marketing", "", "Relatórios Marketing",
        "menu Marketing, Relatórios Marketing, Inadimplentes por, Mensalidade / Plano", 1, true, false },
    { "MARKETING_INADIMPATIV", "Inadimplentes Atividades", "Retaguarda", "Marketing", "", "Relatórios Marketing",
        "menu Marketing, Relatórios Marketing, Inadimplentes por, Atividade", 1, true, false },
    { "RG_REAVALIACAOVENCIDA", "Avaliações Vencidas", "Retaguarda", "Marketing", "", "Relatórios Marketing",
        "menu Marketing, Relatórios Marketing, Avaliações Vencidas", 1, true, false },
    { "MARKETING_PLANOSAVENCER", "Planos à vencer", "Retaguarda", "Marketing", "", "Relatórios Marketing",
        "menu Marketing, Relatórios Marketing, Planos à vencer", 1, true, false },
    { "MARKETING_FEDELIDADE", "Fidelidade", "Retaguarda", "Marketing", "", "Relatórios Marketing",
        "menu Marketing, Relatórios Marketing, Fidelidade", 1, true, false },
    { "MARKETING_ALUNOS", "Alunos", "Retaguarda", "Marketing", "", "Relatórios Marketing",
        "menu Marketing, Relatórios Marketing, Alunos", 1, false, false },
    { "MARKETING_VISITANTES", "Visitantes", "Retaguarda", "Marketing", "", "Relatórios Marketing",
        "menu Marketing, Relatórios Marketing, Visitantes", 1, false, false },
    { "Tele_Ausentes", "Alunos Ausentes", "Retaguarda", "Marketing", "", "Tele-Marketing",
        "menu Marketing, Tele-Marketing, Alunos Ausentes", 1, true, true },
    { "Tele_Evasao", "Evasão de Alunos", "Retaguarda", "Marketing", "", "Tele-Marketing",
        "menu Marketing, Tele-Marketing, Evasão de Alunos", 1, true, true },
    { "Tele_Novos_Retornos", "Alunos Novos / Retornos", "Retaguarda", "Marketing", "", "Tele-Marketing",
        "menu Marketing, Tele-Marketing, Alunos Novos / Retornos", 1, true, true },
    { "Tele_Visitantes", "Visitantes", "Retaguarda", "Marketing", "", "Tele-Marketing",
        "menu Marketing, Tele-Marketing, Visitantes", 1, true, true },
    { "Tele_inadimplentes", "Alunos Inadimplentes", "Retaguarda", "Marketing", "", "Tele-Marketing",
        "menu Marketing, Tele-Marketing, Alunos Inadimplentes", 1, true, true },
    { "Gestor_Marketing", "Gestor de Marketing", "Retaguarda", "Marketing", "", "Tele-Marketing",
        "menu Marketing, Gestor de Marketing, Configuração de Produtividade; menu Marketing, Gestor de Marketing, Estatistica de "
        "Frequência de Turmas; menu Marketing, Gestor de Marketing, Processos; menu Marketing, Gestor de Marketing, Relatórios "
        "de Tele-Marketing",
        1, true, true },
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
    t.index(QStringLiteral("IX_USUARIOS_CODIGO"), { QStringLiteral("CODIGO") }, true);
    t.seed([](db::Connection& c) {
        db::Values v { { QStringLiteral("CODIGO"), QString::fromLatin1(MASTER_USER) },
            { QStringLiteral("NOME"), QStringLiteral("MASTER") },
            { QStringLiteral("SENHA"), QString::fromLatin1(MASTER_FIRST_PASSWORD) },
            { QStringLiteral("TIPO_USUARIO"), QStringLiteral("ADMINISTRADOR") } };
        for (const RightDef& r : rights())
            v.append({ QString::fromLatin1(r.column), QStringLiteral("Sim") });
        db::insertRow(c, QStringLiteral("Usuarios"), v);
    });
    registry.add(t);
    registerWorkstationSchema(registry);
}

} // namespace qv::shell
