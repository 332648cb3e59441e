#include "reports/reportswindows.h"

#include "platform/ui/functionwindows.h"
#include "reports/billingwindows.h"
#include "reports/cashmovementwindow.h"
#include "reports/chartwindows.h"
#include "reports/dynamicreportwindow.h"
#include "reports/evaluationwindows.h"
#include "reports/incomewindows.h"
#include "reports/memberchangewindows.h"
#include "reports/payerswindows.h"
#include "reports/productivitywindows.h"
#include "reports/shopreportwindows.h"

namespace qv::reports {

void registerWindows(ui::FunctionWindows& windows)
{
    // Where these windows sit in the menus and the rights that guard them.
    using E = ui::MenuEntry;
    windows.declareEntries({
        { 610, E::Bar::Retaguarda, "Relatórios|Administrativos|Financeiro|Dinheiro", "MNRESUBDINHEIRO", "R_DINHEIRO",
            "TFRMRESUBDINHEIRO", E::Mode::Child, true, "DINHEIRO", 0, "", "" },
        { 640, E::Bar::Retaguarda, "Relatórios|Administrativos|Movimentação de Caixa", "MNREMOVIMENTACAODECAIXA",
            "RA_REMOVIMENTACAO", "TFRMREMOVIMENTACAO", E::Mode::Child, true, "MOVIMENTAÇÃO", 0, "", "" },
        { 690, E::Bar::Retaguarda, "Relatórios|Administrativos|Previsão de Faturamento Mensal", "MNREPREVISAOMENSAL",
            "RA_PREVISAOFATURA", "TFRMPREVISAOMENSAL", E::Mode::Child, true, "PREVISÃO DE FATURAMENTO", 0, "", "" },
        { 1190, E::Bar::Retaguarda, "Utilitários|Relatório Dinâmico", "MNRELATORIODINAMICO", "RELATORIO_DINAMICO",
            "TFRMRELATORIODINAMICO", E::Mode::Modal, true, "RELATÓRIO DINÂMICO", 0, "", "" },
    });
    windows.declareRights({
        { 610, "RELATORIO_DINAMICO", "Relatório Dinâmico", "Retaguarda", "Utilitários", "", "",
            "menu Utilitários, Relatório Dinâmico", 1, false, 0 },
        { 810, "RA_REMOVIMENTACAO", "Movimentação de Caixa", "Retaguarda", "Relatórios", "Administrativos", "",
            "menu Relatórios, Administrativos, Movimentação de Caixa", 1, true, 0 },
        { 840, "RA_PREVISAOFATURA", "Previsão de Faturmanento", "Retaguarda", "Relatórios", "Administrativos", "",
            "menu Relatórios, Administrativos, Previsão de Faturamento Mensal", 1, true, 0 },
        { 880, "R_DINHEIRO", "Dinheiro", "Retaguarda", "Relatórios", "Administrativos", "Financeiro",
            "menu Relatórios, Administrativos, Financeiro, Dinheiro", 1, false, 0 },
    });
    windows.add(QStringLiteral("TFRMREMOVIMENTACAO"), [](ui::WindowContext& c) { return new TFRMREMOVIMENTACAO(c.db); });
    windows.add(QStringLiteral("TFRMRESUBDINHEIRO"), [](ui::WindowContext& c) { return new TFRMRESUBDINHEIRO(c.db); });
    windows.add(QStringLiteral("TFRMRELATORIODINAMICO"), [](ui::WindowContext& c) { return new TFRMRELATORIODINAMICO(c.db); });
    windows.add(QStringLiteral("TFRMPREVISAOMENSAL"), [](ui::WindowContext& c) { return new TFRMPREVISAOMENSAL(c.db); });
    registerShopReportWindows(windows);
    registerPayersWindows(windows);
    registerMemberChangeWindows(windows);
    registerProductivityWindows(windows);
    registerBillingWindows(windows);
    registerChartWindows(windows);
    registerEvaluationWindows(windows);
}

} // namespace qv::reports
