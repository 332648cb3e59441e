#include "frame/menus.h"

#include <QHash>
#include <QSet>

namespace qv::shell {
namespace {

using Bar = MenuEntry::Bar;
using Mode = MenuEntry::Mode;

// The agenda entries are guarded by the agenda's own right: a refused user
// must not get into them through the submenu.
const MenuEntry kEntries[] = {
    { Bar::Principal, "Cadastro|Visitantes", "MNVisitante", "C_VISITANTE", "TFRMALUNOSVIS", Mode::Child, true, "Visitantes", 0,
        "", "" },
    { Bar::Principal, "Cadastro|Alunos", "MNALUNOS", "C_ALUNOS", "TFRMALUNOS", Mode::Child, true, "Alunos", MenuEntry::Hourglass,
        "SBALUNOS", "" },
    { Bar::Principal, "Movimentação|Abertura de Caixa|Abertura de Operador", "MNSUBABERTURADEOPERADOR", "M_SUBABERTURADEOPERADOR",
        "TFRMSUBABERTURADEOPERADOR", Mode::Modal, true, "ABERTURA DE OPERADOR", MenuEntry::KeepEnabled, "", "" },
    { Bar::Principal, "Movimentação|Abertura de Caixa|Fechamento de Operador", "MNSUBFECHAMENTODEOPERADOR",
        "M_SUBFECHAMENTODEOPERADOR", "TFRMSUBFECHAMENTODEOPERADOR", Mode::Modal, true, "FECHAMENTO DE OPERADOR",
        MenuEntry::ItemByWindow, "", "" },
    { Bar::Principal, "Movimentação|Suprimento de Caixa", "MNSUPRIMENTODECAIXA", "M_SUPRIMENTODECAIXA", "TFRMSUPRIMENTODECAIXA",
        Mode::Child, true, "SUPRIMENTO DE CAIXA", 0, "", "" },
    { Bar::Principal, "Movimentação|Sangria de Caixa", "MNSANGRIADECAIXA", "M_SANGRIADECAIXA", "TFRMSANGRIADECAIXA", Mode::Child,
        true, "SANGRIA DE CAIXA", 0, "", "" },
    { Bar::Principal, "Movimentação|Recebimentos", "MNRECEBIMENTOS", "M_RECEBIMENTOS", "TFRMRECEBIMENTOS", Mode::Child, true,
        "RECEBIMENTOS", MenuEntry::Hourglass, "SBRECEBIMENTO,SBAGENDARTREINOS,SBGALAXPAY", "" },
    { Bar::Principal, "Movimentação|Shop", "MNSHOP", "M_SHOP", "TFRMSHOP", Mode::Child, true, "SHOP", 0, "", "" },
    { Bar::Principal, "Movimentação|Baixa de Pendência", "MNBAIXAPENDENCIA", "C_PENDENCIA_BAIXA", "TFPMBAIXAPENDENCIA",
        Mode::Child, true, "BAIXA DE PENDÊNCIA", 0, "", "" },
    { Bar::Principal, "Movimentação|Reemissão / Estorno|Recebimentos", "MNESTORNORECEBIMENTOS", "", "TFRMESTORNO", Mode::Modal,
        false, "", 0, "", "" },
    { Bar::Principal, "Movimentação|Reemissão / Estorno|Shop", "MNESTORNOSHOP", "", "TFRMESTORNOSHOP", Mode::Modal, false, "", 0,
        "", "" },
    { Bar::Principal, "Movimentação|Fechamento de Caixa", "MNFECHAMENTODECAIXA", "M_FECHAMENTODECAIXA", "TFRMFECHAMENTODECAIXA",
        Mode::Modal, true, "FECHAMENTO DE CAIXA", MenuEntry::ItemByWindow, "", "" },
    { Bar::Principal, "Utilitários|Backup", "MNBACKUP", "U_BACKUP", "TFRMBACKUP", Mode::Modal, true, "BACKUP", 0, "", "" },
    { Bar::Principal, "Utilitários|Restauração do Backup", "MNRESTAURACAODOBACKUP", "U_RESTAURACAODOBACKUP",
        "TFRMRESTAURACAODOBACKUP", Mode::Modal, true, "RESTAURAÇÃO DE BACKUP", MenuEntry::StopsTimer, "", "" },
    { Bar::Principal, "Utilitários|Geração do Arquivo RPS em Lote", "MNRPS", "U_RPS", "TFRMRPS", Mode::Child, true,
        "GERAÇÃO DO ARQUIVO RPS EM LOTE", 0, "", "" },
    { Bar::Principal, "Sobre", "MnSobre", "", "TFRMSOBRE", Mode::Modal, false, "", 0, "", "" },
    { Bar::Retaguarda, "Cadastro|Atividades", "MnAtividades", "C_ATIVIDADE", "TFRMATIVIDADES", Mode::Child, true, "Atividades", 0,
        "", "" },
    { Bar::Retaguarda, "Cadastro|Mensalidades", "MNMODALIDADES", "C_MODALIDADE", "TFRMMODALIDADES", Mode::Child, true,
        "Mensalidades", 0, "", "" },
    { Bar::Retaguarda, "Cadastro|Planos", "MNPLANOS", "C_PLANOS", "TFRMPLANOS", Mode::Child, true, "Planos", 0, "", "" },
    { Bar::Retaguarda, "Cadastro|Turmas", "MNTURMAS", "C_TURMAS", "TFRMTURMAS", Mode::Child, true, "TURMAS", 0, "", "" },
    { Bar::Retaguarda, "Cadastro|Convênios", "MNCONVENIO", "C_CONVENIO", "TFRMCONVENIO", Mode::Child, true, "Convenio", 0, "",
        "" },
    { Bar::Retaguarda, "Cadastro|Outros Recebimentos", "MNOUTROS", "RG_OUTROS", "TFRMOUTROSRECEBIMENTOS", Mode::Child, true,
        "OUTROS RECEBIMENTOS", 0, "", "" },
    { Bar::Retaguarda, "Cadastro|Fornecedores", "MNSUBREFORNECEDOR", "S_REFORNECEDOR", "TFRMREFORNECEDOR", Mode::Child, true,
        "FORNECEDOR", 0, "", "" },
    { Bar::Retaguarda, "Cadastro|Grupos", "MNSUBREGRUPOS", "S_REGRUPOS", "TFRMREGRUPOS", Mode::Child, true, "GRUPOS", 0, "", "" },
    { Bar::Retaguarda, "Cadastro|Produtos", "MNSUBREPRODUTOS", "S_REPRODUTOS", "TFRMREPRODUTOS", Mode::Child, true, "PRODUTOS", 0,
        "", "" },
    { Bar::Retaguarda, "Cadastro|Eventos", "MNSUBREEVENTOS", "S_REEVENTOS", "TFRMREEVENTOS", Mode::Child, true, "EVENTOS", 0, "",
        "" },
    { Bar::Retaguarda, "Cadastro|Contas Correntes", "MNRECONTACORRENTE", "F_CONTACORRENTE", "TFRMCONTACORRENTE", Mode::Child,
        true, "CONTA CORRENTE", 0, "", "" },
    { Bar::Retaguarda, "Cadastro|Cartões", "MNSUBRECARTAO", "F_RECARTAO", "TFRMRECARTAO", Mode::Child, true, "CARTÃO DE CRÉDITO",
        0, "", "" },
    { Bar::Retaguarda, "Cadastro|Operadores", "MNOPERADORES", "C_OPERADORES", "TFRMOPERADORES", Mode::Child, true, "Operadores",
        0, "", "" },
    { Bar::Retaguarda, "Cadastro|Usuários", "MNRECADASTRODEUSUARIOS", "U_RECADASTRODEUSUARIOS", "TFRMRECADASTRODEUSUARIOS",
        Mode::Child, true, "CADASTRO DE USUÁRIOS", 0, "", "" },
    { Bar::Retaguarda, "Controle de Estoque|Movimentação de Estoque", "MNSUBREMOVESTOQUE", "S_REMOVIMENTACAO", "TFRMREMOVESTOQUE",
        Mode::Child, true, "MOVIMENTAÇÃO DE ESTOQUE", 0, "", "" },
    { Bar::Retaguarda, "Controle de Estoque|Balanço|Abertura de Balanço", "MNSUBREABERTUTABALANCO", "ABERTURA_BALANCO",
        "TFRMREABERTURABALANCO", Mode::Child, true, "Abertura de Balanço", MenuEntry::ItemByWindow, "", "" },
    { Bar::Retaguarda, "Controle de Estoque|Balanço|Lançamento|Mapa Contagem de Estoque", "MNSUBREMAPACONTAGEM", "MAPA_CONTAGEM",
        "TFRMRELISTAGEM", Mode::Child, true, "Mapa Contagem de Estoque", 0, "", "" },
    { Bar::Retaguarda, "Controle de Estoque|Balanço|Lançamento|Lançamento de Estoque", "MNSUBRELANCAMENTOESTOQUE",
        "LANCAMENTO_ESTOQUE", "TFRMRECONTAGEM", Mode::Modal, true, "Lançamento de Estoque", 0, "", "" },
    { Bar::Retaguarda, "Controle de Estoque|Balanço|Fechamento de Balanço", "MNSUBREFECHAMENTOBALANCO", "FECHAMENTO_BALANCO",
        "TFRMREGERACALCULO", Mode::Modal, true, "Fechamento de Balanço", MenuEntry::ItemByWindow, "", "" },
    { Bar::Retaguarda, "Financeiro|Contas a Pagar|Plano de Contas a Pagar", "MNPlanodeContasaPagar", "PLANO_CONTAS_APAGAR",
        "TFRMRETIPOCONTASAPAGAR", Mode::Child, true, "PLANO DE CONTAS A PAGAR", 0, "", "" },
    { Bar::Retaguarda, "Financeiro|Contas a Pagar|Lançamentos de Contas a Pagar", "MNLanamentosdeContasaPagar",
        "F_RECONTASAPAGAR", "TFRMRECONTASAPAGAR", Mode::Child, true, "CONTAS A PAGAR", 0, "", "" },
    { Bar::Retaguarda, "Financeiro|Contas a Pagar|Baixa de Contas a Pagar", "MNBaixadeContasaPagar", "BAIXA_CONTAS_APAGAR",
        "TFRMREBAIXACONTASAPAGAR", Mode::Child, true, "BAIXA DE LANÇAMENTOS DE CONTAS A PAGAR", 0, "", "" },
    { Bar::Retaguarda, "Financeiro|Contas a Receber|Plano de Contas a Receber", "MNPlanodeContasaReceber",
        "PLANO_CONTAS_ARECEBER", "TFRMRETIPOCONTASARECEBER", Mode::Child, true, "PLANO DE CONTAS A RECEBER", 0, "", "" },
    { Bar::Retaguarda, "Financeiro|Contas a Receber|Lançamentos de Contas a Receber", "MNLanamentosdeContasaReceber",
        "F_RECONTASARECEBER", "TFRMRECONTASARECEBER", Mode::Child, true, "CONTAS A RECEBER", 0, "", "" },
    { Bar::Retaguarda, "Financeiro|Contas a Receber|Baixa de Contas a Receber", "MNBaixadeContasaReceber",
        "BAIXA_CONTAS_ARECEBER", "TFRMREBAIXACONTASARECEBER", Mode::Child, true, "BAIXA DE LANÇAMENTOS DE CONTAS A RECEBER", 0,
        "", "" },
    { Bar::Retaguarda, "Financeiro|Depósitos Bancários", "MNREDEPOSITOSBANCARIOS", "F_REDEPOSITOSBANCARIOS",
        "TFRMREDEPOSITOSBANCARIOS", Mode::Child, true, "DEPÓSITOS BANCÁRIOS", 0, "", "" },
    { Bar::Retaguarda, "Financeiro|Controle de Cheques|Devolução de Cheques", "MNChequeDevolvidos", "F_DEVOLUCAO_CHEQUE",
        "TFRMDEVOLUCAODECHEQUES", Mode::Child, true, "DEVOLUÇÃO DE CHEQUES", 0, "", "" },
    { Bar::Retaguarda, "Financeiro|Controle de Cheques|Observação no Cheque / Factory", "MNFactry", "F_FACTORY", "TFRMCHEQUESOBS",
        Mode::Child, true, "OBSERVAÇÃO NO CHEQUE / FACTORY", 0, "", "" },
    { Bar::Retaguarda, "Financeiro|Transferência entre Contas Corrente", "MNTrasnfernciaentreContaCorrente",
        "F_TransfContaCorrente", "TFRMTRANSCONTACORRENTE", Mode::Child, true, "Transferência entre Contas Corrente", 0, "", "" },
    { Bar::Retaguarda, "Financeiro|Saldo / Extrato Conta Corrente", "MNSALDOEXTRATOCONTACORRENTE", "F_SALDO_EXTRATO",
        "TFRMRESALDOEXTRATOCONTACORRENTE", Mode::Child, true, "SALDO / EXTRATO CONTA CORRENTE", 0, "", "" },
    { Bar::Retaguarda, "Financeiro|Estorno Recebimentos Anteriores|Recebimentos", "MNSubRecebimentos", "R_ESTORNO",
        "TFRMREESTORNO", Mode::Modal, true, "ESTORNO DE RECEBIMENTOS", 0, "", "" },
    { Bar::Retaguarda, "Financeiro|Estorno Recebimentos Anteriores|Shop", "MNSubShop", "R_ESTORNO", "TFRMREESTORNOSHOP",
        Mode::Modal, true, "ESTORNO DE RECEBIMENTOS", 0, "", "" },
    { Bar::Retaguarda, "Financeiro|Fechamento de Mês", "MNFECHAMENTOMES", "F_FECHAMENTO_MES", "TFRMREFECHAMENTOMES", Mode::Child,
        true, "FECHAMENTO DE MÊS", 0, "", "" },
    { Bar::Retaguarda, "Financeiro|Mês de Cortesia", "MNMESCORTESIA", "CORTESIA", "TFRMCORTESIA", Mode::Modal, true,
        "MÊS DE CORTESIA", 0, "", "" },
    { Bar::Retaguarda, "Estabelecimento|Funcionários", "MNSUBREFUNCIONARIO", "E_REFUNCIONARIO", "TFRMREFUNCIONARIO", Mode::Child,
        true, "FUNCIONÁRIOS", 0, "", "" },
    { Bar::Retaguarda, "Estabelecimento|Pagamento de Funcionários", "MNSUBREPAGFUNCIONARIO", "E_REPAGFUNCIONARIO",
        "TFRMREPAGFUNCIONARIO", Mode::Child, true, "PAGAMENTO DE FUNCIONÁRIOS", 0, "", "" },
    { Bar::Retaguarda, "Estabelecimento|Agenda de Avaliações", "MNREAGENDA", "", "", Mode::Submenu, false, "", 0, "", "" },
    { Bar::Retaguarda, "Estabelecimento|Agenda de Avaliações|Médica", "MNSUMEDICA", "E_REAVALIACAO", "TFRMAGENDAMEDICA",
        Mode::Modal, true, "AGENDA DE AVALIAÇÕES", 0, "", "MNREAGENDA" },
    { Bar::Retaguarda, "Estabelecimento|Agenda de Avaliações|Funcional", "MNSUBFUNCIONAL", "E_REAVALIACAO", "TFRMREAGENDA",
        Mode::Modal, true, "AGENDA DE AVALIAÇÕES", 0, "", "MNREAGENDA" },
    { Bar::Retaguarda, "Estabelecimento|Agenda de Avaliações|Nutricional", "MNRENUTRICIONAL", "E_REAVALIACAO", "TFRMAGENDANUTRI",
        Mode::Modal, true, "AGENDA DE AVALIAÇÕES", 0, "", "MNREAGENDA" },
    { Bar::Retaguarda, "Relatórios|Administrativos|Faturamento Mensal/Período", "MNREFATURAMENTO", "RA_REFATURAMENTO",
        "TFRMREFATURAMENTO", Mode::Child, true, "FATURAMENTO", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Administrativos|Financeiro|Cheques Recebidos", "MNRESUBCHEQUESRECEBIDOS",
        "RA_RESUBCHEQUESRECEBIDOS", "TFRMRESUBCHEQUESRECEBIDOS", Mode::Child, true, "CHEQUES RECEBIDOS", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Administrativos|Financeiro|Devolução de Cheques", "MNRESUBCHEQUESDEVOLVIDOS",
        "R_DEVOLUCAO_CHEQUE", "TFRMRESUBCHEQUESDEVOLVIDOS", Mode::Child, true, "CHEQUES DEVOLVIDOS", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Administrativos|Financeiro|Cartão", "MNRESUBCARTAODECREDITO", "RA_RESUBCARTAODECREDITO",
        "TFRMRESUBCARTAODECREDITO", Mode::Child, true, "CARTÃO DE CRÉDITO", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Administrativos|Financeiro|Dinheiro", "MNRESUBDINHEIRO", "R_DINHEIRO", "TFRMRESUBDINHEIRO",
        Mode::Child, true, "DINHEIRO", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Administrativos|Financeiro|Contas a Pagar / Receber", "MNRESUBCONTAS",
        "RA_RESUBCONTASAPAGARRECEB", "TFRMRESUBCONTAS", Mode::Child, true, "CONTAS A PAGAR / RECEBER", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Administrativos|Financeiro|Depósitos Bancários", "MNRESUBDEPOSITOBANCARIO",
        "RA_RESUBDEPOSITOBANCARIO", "TFRMRESUBDEPOSITOBANCARIO", Mode::Child, true, "DEPÓSITO BANCÁRIO", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Administrativos|Movimentação de Caixa", "MNREMOVIMENTACAODECAIXA", "RA_REMOVIMENTACAO",
        "TFRMREMOVIMENTACAO", Mode::Child, true, "MOVIMENTAÇÃO", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Administrativos|Produtos Vendidos|Por Grupo", "MNRESUBPORGRUPO", "RA_REPRODUTOSVENDIDOS",
        "TFRMPRODUTOSVENDIDOS", Mode::Child, true, "PRODUTOS VENDIDOS POR GRUPO", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Administrativos|Produtos Vendidos|Por Aluno", "MNRESUBPORALUNO", "R_VENDAVINCULADA",
        "TFRMPRODUTOSVENDIDOSALUNO", Mode::Child, true, "PRODUTOS VENDIDOS POR ALUNO", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Administrativos|Total de Pagantes|Atividades", "MNRESUBATIVIDADES", "RA_TOTALATIVIDADE",
        "TFRMRESUBATIVIDADES", Mode::Child, true, "PAGANTES POR ATIVIDADES", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Administrativos|Total de Pagantes|Mensalidades/Planos", "MNRESUBMODALIDADES",
        "RA_TOTALMODALIDADE", "TFRMRESUBMODALIDADES", Mode::Child, true, "PAGANTES POR MODALIDADES", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Administrativos|Previsão de Faturamento Mensal", "MNREPREVISAOMENSAL", "RA_PREVISAOFATURA",
        "TFRMPREVISAOMENSAL", Mode::Child, true, "PREVISÃO DE FATURAMENTO", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Administrativos|Mudança de Plano/Mensalidade", "MNREMUDANCAPLANO", "RA_MUDANCA",
        "TFRMREMUDANCA", Mode::Child, true, "MUDANÇA DE PLANO", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Administrativos|Outros Recebimentos", "MNREOutrosRecebimentos", "RA_OUTROS_RECEB",
        "TFRMREOUTROSRECEBIMENTOS", Mode::Child, true, "OUTROS DE RECEBIMENTOS", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Avaliações|Avaliações Agendadas", "MNREAVALIACAOAGENDADA", "RG_AVALIACAOAGENDADA",
        "TFRMREAVALIACAOAGENDADA", Mode::Child, true, "AVALIAÇÕES AGENDADAS", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Avaliações|Avaliações Feitas", "MnAvaliaoFeita", "RG_AVALIACAOFEITA",
        "TFRMREAVALIACAOFEITA", Mode::Child, true, "AVALIAÇÕES FEITAS", MenuEntry::NeedsAvaliacao, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Controle de Acesso|Alunos / Funcionários", "MNRECONTROLEACESSO",
        "RG_CONTROLEACESSO", "TFRMRECONTROLEACESSO", Mode::Child, true, "ALUNOS/FUNCIONÁRIOS", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Inadimplentes|Mensalidades/Planos/Armários", "MNRESUBINADIMPLENTESMODALIDADES",
        "RG_REINADIMPLENTE_MOD", "TFRMREINADIMPLENTES", Mode::Child, true, "INADIMPLENTES POR MODALIDADE", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Inadimplentes|Atividades", "MNRESUBINADIMPLENTESATIVIDADES",
        "RG_REINADIMPLENTE_ATIV", "TFRMREINADIMPLENTESATIVIDADES", Mode::Child, true, "INADIMPLENTES POR ATIVIDADES", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Estoque|Movimentação de Estoque", "MNRESUBMOVIMENTACAOESTOQUE",
        "RG_MOVIMENTACAOESTOQUE", "TFRMRESUBMOVESTOQUE", Mode::Child, true, "MOVIMENTAÇÃO DE ESTOQUE", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Estoque|Posição de Estoque", "MNRESUBPOSICAOESTOQUE", "RG_POSICAOESTOQUE",
        "TFRMRESUBPOSICAOESTOQUE", Mode::Child, true, "POSIÇÃO DE ESTOQUE", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Conferência do Movimento de Caixa|Movimento de Caixa", "MNREMOVIMENTOCAIXA",
        "RG_RECONFERENCIA", "TFRMRECONFERENCIA", Mode::Child, true, "MOVIMENTO DE CAIXA", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Conferência do Movimento de Caixa|Movimento de Caixa Descriminado",
        "MNREMOVIMENTOCAIXADESCRIMINADO", "RG_RECONFERENCIA", "TFRMRECONFERENCIADESCRIMINADO", Mode::Child, true,
        "MOVIMENTO DE CAIXA DESCRIMINADO", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Pendência de Recebimentos", "MNREPendnciadeRecebimentos", "RG_PENDENCIA_RECEB",
        "TFRMREPENDENCIARECEBIMENTOS", Mode::Child, true, "PENDÊNCIA DE RECEBIMENTOS", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Produtividade Recepcionista|Cadastro de Visitantes / Alunos", "MNSUBVisitantes",
        "PROD_VIS_ALU", "TFRMREPRODUTIVIDADECADASTRO", Mode::Child, true, "CADASTRO DE VISITANTES / ALUNOS", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Produtividade Recepcionista|Importação de Visitantes", "MNSUBImportaodeVisitantes",
        "PROD_IMP_VIS", "TFRMREPRODIMPORTACAO", Mode::Child, true, "IMPORTAÇÃO de VISITANTES", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Produtividade Recepcionista|Trancamento / Destrancamento", "MNSUBTrancDesc",
        "PROD_TRA_DES", "TFRMREPRODTRACDESC", Mode::Child, true, "TRANCAMENTO / DESTRANCAMENTO", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Produtividade Recepcionista|Recebimentos", "MNSUBUSU_RECEP_RECEBIMENTOS",
        "R_PRODUTIVIDADE_RECEB", "TFRMRESUBPRODUTIVIDADE_USU_RECEP", Mode::Child, true, "RECEBIMENTOS", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Processos por Período", "MNRG_PROCESSOS_PERIODO", "RG_PROCESSOS", "TFRMREPROCESSOS",
        Mode::Child, true, "PROCESSOS POR PERÍODO", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Migração Mensal / Plano / Mensal", "MNMIGRACAO", "RELATORIO_MIGRACAO",
        "TFRMMIGRACAO", Mode::Child, true, "MIGRAÇÃO MENSAL / PLANO / MENSAL", 0, "", "" },
    { Bar::Retaguarda, "Relatórios|Gerenciais|Histórico de Trancamento", "MNHISTORICO_TRANC", "Historico_trancamento",
        "TFRMHISTORICOTRACAMENTO", Mode::Child, true, "Histórico de Trancamento", 0, "", "" },
    { Bar::Retaguarda, "Gráficos|Faturamento Mensal", "MNGMENSAL", "G_MENSAL", "TFRMREGMENSAL", Mode::Child, true,
        "GRÁFICO MENSAL", 0, "", "" },
    { Bar::Retaguarda, "Gráficos|Faturamento Anual", "MNGANUAL", "G_ANUAL", "TFRMREGANUAL", Mode::Child, true, "GRÁFICO ANUAL", 0,
        "", "" },
    { Bar::Retaguarda, "Gráficos|Total Alunos por Mensalidade / Planos", "MNGMENSALPLANO", "G_MesalPlano", "TFRMREGMENSALPLANO",
        Mode::Child, true, "GRÁFICO TOTAL AUNOS POR MENSALIDADE / PLANOS - PERÍODO", 0, "", "" },
    { Bar::Retaguarda, "Gráficos|Frequência|Quantidade X Hora - Período", "MNGFREQUENCIAQTDXHORA", "G_FREQ_QXH_PERIODO",
        "TFRMREGFREQUENCIA", Mode::Child, true, "GRÁFICO FRENQUÊNCIA (QUANTIDADE X HORA) - PERÍODO", 0, "", "" },
    { Bar::Retaguarda, "Gráficos|Frequência|Quantidade X Hora - Dia da Semana no Período", "MNGFREQUENCIAQTDXHORADIASEMANA",
        "G_FREQ_QXH_DIA_MES", "TFRMGFREQUENCIADIASEMANA", Mode::Child, true,
        "GRÁFICO FRENQUÊNCIA (QUANTIDADE X HORA) - DIA DA SEMANA NO PERÍODO", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Relatórios Marketing|Alunos Ausentes", "MNREALUNOSAUSENTES", "RG_CONTROLEAUSENTE",
        "TFRMRECONTROLEAUSENTE", Mode::Child, true, "ALUNOS AUSENTES", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Relatórios Marketing|Evasão de Alunos", "MNREEVASAO", "RG_REEVASAO", "TFRMREEVASAO",
        Mode::Child, true, "EVASÃO DE ALUNOS", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Relatórios Marketing|Trancamento / Destrancamento", "MNR_TRANCAMENTO", "R_TRANCAMENTO",
        "TFRMRETRANCAMENTO", Mode::Child, true, "TRANCAMENTO / DESTRANCAMENTO", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Relatórios Marketing|Alunos Novos / Retornos", "MnAlunosNovos", "RG_REALUNOSNOVOS",
        "TFRMREALUNOSNOVOS", Mode::Child, true, "ALUNOS NOVOS", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Relatórios Marketing|Presença de Alunos", "MnPresencadeAluno", "RG_PRESENCAALUNO",
        "TFRMREREPRESENCAALUNO", Mode::Child, true, "PRESENÇA DE ALUNOS", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Relatórios Marketing|Inadimplentes por|Mensalidade / Plano", "MnMensalPlano",
        "MARKETING_INADIMPLENTES", "TFRMREMARKETINGINADIMPLENTES", Mode::Child, true, "INADIMPLENTES POR MENSAL/PLANO", 0, "",
        "" },
    { Bar::Retaguarda, "Marketing|Relatórios Marketing|Inadimplentes por|Atividade", "MnMarketingAtividades",
        "MARKETING_INADIMPATIV", "TFRMREMARKETINGINADIMPLENTESATIVIDADES", Mode::Child, true, "INADIMPLENTES POR ATIVIDADE", 0,
        "", "" },
    { Bar::Retaguarda, "Marketing|Relatórios Marketing|Avaliações Vencidas", "MNREAVALIACAOVENCIDA", "RG_REAVALIACAOVENCIDA",
        "TFRMREAVALIACAOVENCIDA", Mode::Child, true, "AVALIAÇÃO VENCIDA", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Relatórios Marketing|Planos à vencer", "MNMARKETINGPLANOSAVENCER", "MARKETING_PLANOSAVENCER",
        "TFRMREMARKETINGPLANOSAVENCER", Mode::Child, true, "PLANOS À VENCER", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Relatórios Marketing|Fidelidade", "MNMARKETINGFEDELIDADE", "MARKETING_FEDELIDADE",
        "TFRMREMARKETINGFEDELIDADE", Mode::Child, true, "FIDELIDADE", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Relatórios Marketing|Alunos", "MNMARKETINGALUNOS", "MARKETING_ALUNOS", "TFRMREMARKETINGALUNOS",
        Mode::Child, true, "ALUNOS", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Relatórios Marketing|Visitantes", "MNMARKETINGVISITANTES", "MARKETING_VISITANTES",
        "TFRMREMARKETINGVISITANTES", Mode::Child, true, "VISITANTES", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Tele-Marketing|Produtividade do Dia", "MNPRODUTIVIDADEDODIA", "", "TFRMPRODUTIVIDADEREC",
        Mode::Modal, false, "", MenuEntry::KeepEnabled, "", "" },
    { Bar::Retaguarda, "Marketing|Tele-Marketing|Alunos Ausentes", "MNTELEALUNOSAUSENTES", "Tele_Ausentes",
        "TFRMRETELECONTROLEAUSENTE", Mode::Child, true, "ALUNOS AUSENTES", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Tele-Marketing|Evasão de Alunos", "MNTELEEVASAO", "Tele_Evasao", "TFRMRETELECONTROLEEVASAO",
        Mode::Child, true, "EVASÃO DE ALUNOS", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Tele-Marketing|Alunos Novos / Retornos", "MNTELEALUNOSNOVOS", "Tele_Novos_Retornos",
        "TFRMRETELECONTROLEALUNOSNOVOS", Mode::Child, true, "ALUNOS NOVOS / RETORNOS", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Tele-Marketing|Visitantes", "MNTELEVISITANTES", "Tele_Visitantes", "TFRMRETELEVISITANTES",
        Mode::Child, true, "ALUNOS VISITANTES", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Tele-Marketing|Alunos Inadimplentes", "MNTELEINADIMPLENTES", "Tele_inadimplentes",
        "TFRMRETELECONTROLEINADIMPLENTES", Mode::Child, true, "ALUNOS INADIMPLENTES", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Gestor de Marketing|Relatórios de Tele-Marketing", "MNGESTORRELATORIOS", "Gestor_Marketing",
        "TFRMREGESTORMARKETING", Mode::Child, true, "GESTOR DE MARKETING", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Gestor de Marketing|Estatistica de Frequência de Turmas", "MNGESTORESTATISCAFREQUENCIATURMAS",
        "Gestor_Marketing", "TFRMREGESTORESTATISTICAFREQUENCIATURMAS", Mode::Child, true, "GESTOR DE MARKETING", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Gestor de Marketing|Processos", "MNGESTORPROCESSOS", "Gestor_Marketing",
        "TFRMREGESTORPROCESSOS", Mode::Modal, true, "GESTOR DE MARKETING", 0, "", "" },
    { Bar::Retaguarda, "Marketing|Gestor de Marketing|Configuração de Produtividade", "MNCONFIGPRODUTIVIDADE", "Gestor_Marketing",
        "TFRMRECONFIGPRODUTIVIDADE", Mode::Modal, true, "GESTOR DE MARKETING", 0, "", "" },
    { Bar::Retaguarda, "Utilitários|Configuração do Sistema", "MNREPARAMETRIZACAODOSISTEMA", "U_REPARAMETRIZACAOSISTEMA",
        "TFRMREPARAMETRIZACAODOSISTEMA", Mode::Child, true, "PARAMETRIZAÇÃO DO SISTEMA", 0, "", "" },
    { Bar::Retaguarda, "Utilitários|Nível de Acesso do Usuário", "MNREPARAMETRIZACAODOUSUARIO", "U_REPARAMETRIZACAOUSUARIO",
        "TFRMREPARAMETRIZACAODOUSUARIO", Mode::Modal, true, "PARAMETRIZAÇÃO DO USUÁRIO", 0, "", "" },
    { Bar::Retaguarda, "Utilitários|Esvaziar Arquivos de Movimentação", "MNESVAZIARARQUIVOS", "U_REESVAZIARMOVIMENTACAO",
        "TFRMREESVAZIARARQUIVOS", Mode::Modal, true, "ESVAZIAR ARQUIVOS", 0, "", "" },
    { Bar::Retaguarda, "Utilitários|Relatório Dinâmico", "MNRELATORIODINAMICO", "RELATORIO_DINAMICO", "TFRMRELATORIODINAMICO",
        Mode::Modal, true, "RELATÓRIO DINÂMICO", 0, "", "" },
    { Bar::Retaguarda, "Utilitários|Atualizar Cadastro de Alunos na Web", "MNATUALIZACADASTROALUNOSWEB", "",
        "TFRMATUALIZARCADASTROALUNOSWEB", Mode::Modal, false, "Configurar Treino Web",
        MenuEntry::NewEachTime | MenuEntry::NeedsPortal, "", "" },
    { Bar::Atalho, "Alunos ON LINE", "SBALUNOSONLINE", "", "TFRMALUNOSONLINE", Mode::Modal, true, "", MenuEntry::Hourglass, "",
        "" },
    { Bar::Atalho, "Recebimentos", "SBRECEBIMENTO", "", "", Mode::Alias, false, "RECEBIMENTOS", 0, "", "MNRECEBIMENTOS" },
    { Bar::Atalho, "Cadastro de Alunos", "SBALUNOS", "", "", Mode::Alias, false, "Alunos", 0, "", "MNALUNOS" },
    { Bar::Atalho, "Movimento do Dia", "SBMOVIMENTODIA", "", "TFRMMOVIMENTODODIA", Mode::Modal, false, "", MenuEntry::Hourglass,
        "", "" },
    { Bar::Atalho, "Produtividade do Dia", "SBPRODUTIVIDADEREC", "", "TFRMPRODUTIVIDADEREC", Mode::Modal, false, "",
        MenuEntry::Hourglass, "", "" },
    { Bar::Atalho, "Muda Usuário", "SBMUDAUSUARIO", "", "", Mode::Special, false, "", 0, "", "" },
    { Bar::Atalho, "Armários On Line", "SBARMARIO", "", "TFRMARMARIO", Mode::Modal, false, "", MenuEntry::Hourglass, "", "" },
    { Bar::Atalho, "Acesso On Line", "SBACESSO", "", "TFRMACESSOONLINE", Mode::Modal, false, "", MenuEntry::Hourglass, "", "" },
    { Bar::Atalho, "Calendário de Turmas", "SBCALENDARIOTURMAS", "", "TFRMAGENDATURMAS", Mode::Modal, false, "",
        MenuEntry::NewEachTime | MenuEntry::Hourglass, "", "" },
    { Bar::Atalho, "Agendar Montagem de Serie", "SBAGENDARTREINOS", "", "TFRMAGENDARTREINOS", Mode::Modal, false, "",
        MenuEntry::NewEachTime | MenuEntry::NeedsExercicio | MenuEntry::Hourglass, "", "" },
    { Bar::Atalho, "Controle Personal", "SBCONTROLEPERSONAL", "", "TFRMCONTROLEPERSONAL", Mode::Modal, false, "",
        MenuEntry::Hourglass, "", "" },
    { Bar::Atalho, "Agendamento de Aula Coletiva", "SBFRQUENCIAAULAS", "", "TFRMFREQUENCIAAULAS", Mode::Modal, false, "",
        MenuEntry::Hourglass, "", "" },
    { Bar::Atalho, "Libera Gympass", "SBLIBERAGYMPASS", "", "TFRMLIBERAGYMPASS", Mode::Modal, false, "", MenuEntry::Hourglass, "",
        "" },
    { Bar::Atalho, "Integração de pagamentos Recorrente", "SBGALAXPAY", "", "TFRMINTREGRACAOGALAXPAY", Mode::Modal, false, "",
        MenuEntry::NewEachTime | MenuEntry::Hourglass, "", "" },
    { Bar::Atalho, "Revisor", "SBREVISOR", "F_RECONTASAPAGAR", "TFRMREVISOR", Mode::Child, true, "REVISOR - CONTAS A PAGAR",
        MenuEntry::BackOfficeOnly, "", "" },
    { Bar::Atalho, "Novidades", "SBNOVIDADES", "", "TFRMNOVIDADES", Mode::Modal, true, "", MenuEntry::Hourglass, "", "" },
    { Bar::Atalho, "Frequência de Turmas", "SBFRQUENCIATURMAS", "", "TFRMFREQUENCIATURMAS", Mode::Modal, false, "",
        MenuEntry::Invisible | MenuEntry::Hourglass, "", "" },
};

// The shortcut bar's keys, left to right, then the hidden button. F2 is the
// grids' edit key, F4 and F10 are the frame's (Ctrl+F4, the menu bar) and F1
// is left free; no window takes a function key of its own.
const std::pair<const char*, QKeyCombination> kShortcutKeys[] = {
    { "SBALUNOSONLINE", Qt::Key_F3 },
    { "SBRECEBIMENTO", Qt::Key_F5 },
    { "SBALUNOS", Qt::Key_F6 },
    { "SBMOVIMENTODIA", Qt::Key_F7 },
    { "SBPRODUTIVIDADEREC", Qt::Key_F8 },
    { "SBMUDAUSUARIO", Qt::Key_F9 },
    { "SBARMARIO", Qt::Key_F11 },
    { "SBACESSO", Qt::Key_F12 },
    { "SBCALENDARIOTURMAS", Qt::SHIFT | Qt::Key_F3 },
    { "SBAGENDARTREINOS", Qt::SHIFT | Qt::Key_F5 },
    { "SBCONTROLEPERSONAL", Qt::SHIFT | Qt::Key_F6 },
    { "SBFRQUENCIAAULAS", Qt::SHIFT | Qt::Key_F7 },
    { "SBLIBERAGYMPASS", Qt::SHIFT | Qt::Key_F8 },
    { "SBGALAXPAY", Qt::SHIFT | Qt::Key_F9 },
    { "SBREVISOR", Qt::SHIFT | Qt::Key_F11 },
    { "SBNOVIDADES", Qt::SHIFT | Qt::Key_F12 },
    { "SBFRQUENCIATURMAS", Qt::SHIFT | Qt::Key_F2 },
};

// Captions whose Alt letter was chosen, keyed by bar ("P" front desk, "R"
// back office) and path; every other title and item gets the first free
// letter of its words, then of the rest of its caption.
const std::pair<const char*, const char*> kMnemonics[] = {
    { "P:Movimentação|Abertura de Caixa|Abertura de Operador", "Abertura de &Operador" },
    { "P:Movimentação|Abertura de Caixa|Fechamento de Operador", "F&echamento de Operador" },
    { "P:Movimentação|Baixa de Pendência", "&Baixa de Pendência" },
    { "P:Movimentação|Fechamento de Caixa", "&Fechamento de Caixa" },
    { "P:Movimentação|Recebimentos", "&Recebimentos" },
    { "P:Movimentação|Reemissão / Estorno", "Reemissão / &Estorno" },
    { "P:Movimentação|Reemissão / Estorno|Recebimentos", "&Recebimentos" },
    { "P:Movimentação|Reemissão / Estorno|Shop", "&Shop" },
    { "P:Movimentação|Sangria de Caixa", "Sangria de &Caixa" },
    { "P:Movimentação|Shop", "S&hop" },
    { "P:Movimentação|Suprimento de Caixa", "&Suprimento de Caixa" },
    { "P:Utilitários", "&Utilitários" },
    { "P:Utilitários|Backup", "&Backup" },
    { "P:Utilitários|Restauração do Backup", "&Restauração do Backup" },
    { "R:Cadastro|Atividades", "&Atividades" },
    { "R:Cadastro|Cartões", "&Cartões" },
    { "R:Cadastro|Contas Correntes", "Co&ntas Correntes" },
    { "R:Cadastro|Convênios", "Con&vênios" },
    { "R:Cadastro|Eventos", "&Eventos" },
    { "R:Cadastro|Fornecedores", "&Fornecedores" },
    { "R:Cadastro|Grupos", "&Grupos" },
    { "R:Cadastro|Mensalidades", "&Mensalidades" },
    { "R:Cadastro|Operadores", "&Operadores" },
    { "R:Cadastro|Outros Recebimentos", "Outros &Recebimentos" },
    { "R:Cadastro|Planos", "&Planos" },
    { "R:Cadastro|Produtos", "Pro&dutos" },
    { "R:Cadastro|Turmas", "&Turmas" },
    { "R:Controle de Estoque|Balanço|Abertura de Balanço", "&Abertura de Balanço" },
    { "R:Controle de Estoque|Balanço|Fechamento de Balanço", "&Fechamento de Balanço" },
    { "R:Controle de Estoque|Balanço|Lançamento|Lançamento de Estoque", "&Lançamento de Estoque" },
    { "R:Controle de Estoque|Balanço|Lançamento|Mapa Contagem de Estoque", "&Mapa Contagem de Estoque" },
    { "R:Controle de Estoque|Movimentação de Estoque", "&Movimentação de Estoque" },
    { "R:Financeiro", "&Financeiro" },
    { "R:Financeiro|Contas a Pagar", "&Contas a Pagar" },
    { "R:Financeiro|Contas a Pagar|Baixa de Contas a Pagar", "&Baixa de Contas a Pagar" },
    { "R:Financeiro|Contas a Pagar|Lançamentos de Contas a Pagar", "&Lançamentos de Contas a Pagar" },
    { "R:Financeiro|Contas a Pagar|Plano de Contas a Pagar", "&Plano de Contas a Pagar" },
    { "R:Financeiro|Contas a Receber", "Contas a &Receber" },
    { "R:Financeiro|Contas a Receber|Baixa de Contas a Receber", "&Baixa de Contas a Receber" },
    { "R:Financeiro|Contas a Receber|Lançamentos de Contas a Receber", "&Lançamentos de Contas a Receber" },
    { "R:Financeiro|Contas a Receber|Plano de Contas a Receber", "&Plano de Contas a Receber" },
    { "R:Financeiro|Controle de Cheques", "Controle de C&heques" },
    { "R:Financeiro|Controle de Cheques|Devolução de Cheques", "&Devolução de Cheques" },
    { "R:Financeiro|Controle de Cheques|Observação no Cheque / Factory", "&Observação no Cheque / Factory" },
    { "R:Financeiro|Depósitos Bancários", "&Depósitos Bancários" },
    { "R:Financeiro|Fechamento de Mês", "&Fechamento de Mês" },
    { "R:Financeiro|Mês de Cortesia", "&Mês de Cortesia" },
    { "R:Financeiro|Saldo / Extrato Conta Corrente", "&Saldo / Extrato Conta Corrente" },
    { "R:Financeiro|Transferência entre Contas Corrente", "&Transferência entre Contas Corrente" },
    { "R:Gráficos|Faturamento Anual", "Faturamento &Anual" },
    { "R:Gráficos|Faturamento Mensal", "Faturamento &Mensal" },
    { "R:Gráficos|Frequência", "&Frequência" },
    { "R:Gráficos|Frequência|Quantidade X Hora - Dia da Semana no Período", "Quantidade X Hora - &Dia da Semana no Período" },
    { "R:Gráficos|Frequência|Quantidade X Hora - Período", "Quantidade X Hora - &Período" },
    { "R:Gráficos|Total Alunos por Mensalidade / Planos", "&Total Alunos por Mensalidade / Planos" },
    { "R:Marketing|Gestor de Marketing", "&Gestor de Marketing" },
    { "R:Marketing|Gestor de Marketing|Configuração de Produtividade", "&Configuração de Produtividade" },
    { "R:Marketing|Gestor de Marketing|Processos", "&Processos" },
    { "R:Marketing|Gestor de Marketing|Relatórios de Tele-Marketing", "&Relatórios de Tele-Marketing" },
    { "R:Marketing|Relatórios Marketing|Alunos Ausentes", "A&lunos Ausentes" },
    { "R:Marketing|Relatórios Marketing|Alunos Novos / Retornos", "Alunos &Novos / Retornos" },
    { "R:Marketing|Relatórios Marketing|Evasão de Alunos", "&Evasão de Alunos" },
    { "R:Marketing|Relatórios Marketing|Inadimplentes por|Atividade", "&Atividade" },
    { "R:Marketing|Relatórios Marketing|Inadimplentes por|Mensalidade / Plano", "&Mensalidade / Plano" },
    { "R:Marketing|Relatórios Marketing|Presença de Alunos", "&Presença de Alunos" },
    { "R:Marketing|Tele-Marketing", "&Tele-Marketing" },
    { "R:Marketing|Tele-Marketing|Alunos Ausentes", "A&lunos Ausentes" },
    { "R:Marketing|Tele-Marketing|Alunos Inadimplentes", "&Alunos Inadimplentes" },
    { "R:Marketing|Tele-Marketing|Alunos Novos / Retornos", "Alunos &Novos / Retornos" },
    { "R:Marketing|Tele-Marketing|Evasão de Alunos", "&Evasão de Alunos" },
    { "R:Marketing|Tele-Marketing|Produtividade do Dia", "&Produtividade do Dia" },
    { "R:Marketing|Tele-Marketing|Visitantes", "&Visitantes" },
    { "R:Relatórios", "&Relatórios" },
    { "R:Relatórios|Administrativos", "&Administrativos" },
    { "R:Relatórios|Administrativos|Faturamento Mensal/Período", "&Faturamento Mensal/Período" },
    { "R:Relatórios|Administrativos|Financeiro", "F&inanceiro" },
    { "R:Relatórios|Administrativos|Financeiro|Cartão", "C&artão" },
    { "R:Relatórios|Administrativos|Financeiro|Cheques Recebidos", "&Cheques Recebidos" },
    { "R:Relatórios|Administrativos|Financeiro|Contas a Pagar / Receber", "Contas a &Pagar / Receber" },
    { "R:Relatórios|Administrativos|Financeiro|Depósitos Bancários", "D&epósitos Bancários" },
    { "R:Relatórios|Administrativos|Financeiro|Devolução de Cheques", "&Devolução de Cheques" },
    { "R:Relatórios|Administrativos|Financeiro|Dinheiro", "D&inheiro" },
    { "R:Relatórios|Administrativos|Movimentação de Caixa", "&Movimentação de Caixa" },
    { "R:Relatórios|Administrativos|Mudança de Plano/Mensalidade", "M&udança de Plano/Mensalidade" },
    { "R:Relatórios|Administrativos|Outros Recebimentos", "&Outros Recebimentos" },
    { "R:Relatórios|Administrativos|Previsão de Faturamento Mensal", "P&revisão de Faturamento Mensal" },
    { "R:Relatórios|Administrativos|Produtos Vendidos", "&Produtos Vendidos" },
    { "R:Relatórios|Administrativos|Produtos Vendidos|Por Aluno", "Por &Aluno" },
    { "R:Relatórios|Administrativos|Produtos Vendidos|Por Grupo", "Por &Grupo" },
    { "R:Relatórios|Administrativos|Total de Pagantes", "&Total de Pagantes" },
    { "R:Relatórios|Administrativos|Total de Pagantes|Atividades", "&Atividades" },
    { "R:Relatórios|Administrativos|Total de Pagantes|Mensalidades/Planos", "&Mensalidades/Planos" },
    { "R:Relatórios|Gerenciais", "&Gerenciais" },
    { "R:Relatórios|Gerenciais|Avaliações", "&Avaliações" },
    { "R:Relatórios|Gerenciais|Avaliações|Avaliações Agendadas", "A&valiações Agendadas" },
    { "R:Relatórios|Gerenciais|Avaliações|Avaliações Feitas", "Avaliações &Feitas" },
    { "R:Relatórios|Gerenciais|Conferência do Movimento de Caixa", "Con&ferência do Movimento de Caixa" },
    { "R:Relatórios|Gerenciais|Conferência do Movimento de Caixa|Movimento de Caixa Descriminado",
        "Movimento de Caixa &Descriminado" },
    { "R:Relatórios|Gerenciais|Controle de Acesso|Alunos / Funcionários", "&Alunos / Funcionários" },
    { "R:Relatórios|Gerenciais|Estoque", "Es&toque" },
    { "R:Relatórios|Gerenciais|Estoque|Movimentação de Estoque", "&Movimentação de Estoque" },
    { "R:Relatórios|Gerenciais|Estoque|Posição de Estoque", "&Posição de Estoque" },
    { "R:Relatórios|Gerenciais|Histórico de Trancamento", "&Histórico de Trancamento" },
    { "R:Relatórios|Gerenciais|Inadimplentes|Atividades", "&Atividades" },
    { "R:Relatórios|Gerenciais|Inadimplentes|Mensalidades/Planos/Armários", "&Mensalidades/Planos/Armários" },
    { "R:Relatórios|Gerenciais|Migração Mensal / Plano / Mensal", "&Migração Mensal / Plano / Mensal" },
    { "R:Relatórios|Gerenciais|Processos por Período", "Pr&ocessos por Período" },
    { "R:Relatórios|Gerenciais|Produtividade Recepcionista", "&Produtividade Recepcionista" },
    { "R:Relatórios|Gerenciais|Produtividade Usuário", "&Produtividade Usuário" },
    { "R:Relatórios|Gerenciais|Produtividade Recepcionista|Cadastro de Visitantes / Alunos", "&Cadastro de Visitantes / Alunos" },
    { "R:Relatórios|Gerenciais|Produtividade Recepcionista|Importação de Visitantes", "&Importação de Visitantes" },
    { "R:Relatórios|Gerenciais|Produtividade Recepcionista|Trancamento / Destrancamento", "&Trancamento / Destrancamento" },
    { "R:Utilitários", "&Utilitários" },
    { "R:Utilitários|Atualizar Cadastro de Alunos na Web", "&Atualizar Cadastro de Alunos na Web" },
    { "R:Utilitários|Configuração do Sistema", "&Configuração do Sistema" },
};

const TopTitle kFrontTop[]
    = { { "Cadastro", "" }, { "Movimentação", "" }, { "Utilitários", "" }, { "Retaguarda", "MnRetaguardaP" },
          { "Ostrevane", "MnMarketing" }, { "Pellucor", "Pellucor1" }, { "Sobre", "MnSobre" }, { "Sair", "Sair1" } };
const TopTitle kBackTop[] = { { "Cadastro", "" }, { "Controle de Estoque", "" }, { "Financeiro", "" }, { "Estabelecimento", "" },
    { "Relatórios", "" }, { "Gráficos", "" }, { "Marketing", "" }, { "Utilitários", "" }, { "Principal", "Principal1" } };

QString barKey(MenuEntry::Bar bar)
{
    return bar == MenuEntry::Bar::Principal ? QStringLiteral("P:") : QStringLiteral("R:");
}

// The letter a caption is reached by, upper case; none when it has no mark.
QChar mnemonicOf(const QString& caption)
{
    for (qsizetype i = caption.indexOf(u'&'); i >= 0 && i + 1 < caption.size(); i = caption.indexOf(u'&', i + 2))
        if (caption.at(i + 1) != u'&')
            return caption.at(i + 1).toUpper();
    return QChar();
}

// The caption with a mark on the first letter no sibling has taken: the
// first letters of its words first, then the others; plain ASCII letters
// only, which every keyboard types with Alt.
QString markFreeLetter(const QString& name, QSet<QChar>& taken)
{
    QList<qsizetype> order;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (i == 0 || name.at(i - 1) == u' ')
            order << i;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (!order.contains(i))
            order << i;
    for (const qsizetype i : order) {
        const QChar c = name.at(i);
        if (c.unicode() >= 128 || !c.isLetter() || taken.contains(c.toUpper()))
            continue;
        taken.insert(c.toUpper());
        return name.left(i) + u'&' + name.mid(i);
    }
    return name;
}

// Every caption of both bars by key ("P:Movimentação|Recebimentos"), each
// menu's letters told apart: the chosen ones first, then the free ones in
// the menu's order.
const QHash<QString, QString>& captions()
{
    static const QHash<QString, QString> all = [] {
        QHash<QString, QString> chosen;
        for (const auto& [k, caption] : kMnemonics)
            chosen.insert(QString::fromUtf8(k), QString::fromUtf8(caption));
        // The children of each menu in the order they are built.
        QHash<QString, QStringList> children;
        auto add = [&](const QString& key) {
            const QString parent = key.section(u'|', 0, -2);
            QStringList& list = children[parent.isEmpty() ? key.left(2) : parent];
            if (!list.contains(key))
                list << key;
        };
        for (const MenuEntry::Bar bar : { MenuEntry::Bar::Principal, MenuEntry::Bar::Retaguarda })
            for (const TopTitle& t : topTitles(bar))
                add(barKey(bar) + QString::fromUtf8(t.caption));
        for (const MenuEntry& e : menuEntries()) {
            if (e.bar == MenuEntry::Bar::Atalho)
                continue;
            const QStringList path = QString::fromUtf8(e.path).split(u'|');
            for (int i = 1; i <= path.size(); ++i)
                add(barKey(e.bar) + path.mid(0, i).join(u'|'));
        }
        // The productivity submenu changes its name with the settings.
        add(QStringLiteral("R:Relatórios|Gerenciais|Produtividade Usuário"));
        QHash<QString, QString> result;
        for (const QStringList& keys : std::as_const(children)) {
            QSet<QChar> taken;
            for (const QString& k : keys)
                if (chosen.contains(k))
                    taken.insert(mnemonicOf(chosen.value(k)));
            for (const QString& k : keys)
                result.insert(k, chosen.contains(k) ? chosen.value(k) : markFreeLetter(k.mid(2).section(u'|', -1), taken));
        }
        return result;
    }();
    return all;
}

} // namespace

QList<TopTitle> topTitles(MenuEntry::Bar bar)
{
    if (bar == MenuEntry::Bar::Principal)
        return QList<TopTitle>(std::begin(kFrontTop), std::end(kFrontTop));
    if (bar == MenuEntry::Bar::Retaguarda)
        return QList<TopTitle>(std::begin(kBackTop), std::end(kBackTop));
    return {};
}

QString menuCaption(MenuEntry::Bar bar, const QString& path)
{
    return captions().value(barKey(bar) + path, path.section(u'|', -1));
}

QKeySequence shortcutKey(const QString& item)
{
    for (const auto& [name, key] : kShortcutKeys)
        if (item == QLatin1String(name))
            return QKeySequence(key);
    return {};
}

const QList<MenuEntry>& menuEntries()
{
    static const QList<MenuEntry> list(std::begin(kEntries), std::end(kEntries));
    return list;
}

const MenuEntry* findMenuEntry(const QString& item)
{
    for (const MenuEntry& e : menuEntries())
        if (item == QLatin1String(e.item))
            return &e;
    return nullptr;
}

} // namespace qv::shell
