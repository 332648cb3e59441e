#include "cashregister/cashwindows.h"

#include "cashregister/cashclosingwindow.h"
#include "cashregister/closingreport.h"
#include "cashregister/conferencewindow.h"
#include "cashregister/movementwindows.h"
#include "cashregister/openingwindow.h"
#include "cashregister/operatorclosingwindow.h"
#include "platform/ui/functionwindows.h"

namespace qv::cashregister {

void registerWindows(ui::FunctionWindows& windows)
{
    // Where these windows sit in the menus and the rights that guard them.
    using E = ui::MenuEntry;
    windows.declareEntries({
        { 30, E::Bar::Principal, "Movimentação|Abertura de Caixa|Abertura de Operador", "MNSUBABERTURADEOPERADOR",
            "M_SUBABERTURADEOPERADOR", "TFRMSUBABERTURADEOPERADOR", E::Mode::Modal, true, "ABERTURA DE OPERADOR", E::KeepEnabled,
            "", "" },
        { 40, E::Bar::Principal, "Movimentação|Abertura de Caixa|Fechamento de Operador", "MNSUBFECHAMENTODEOPERADOR",
            "M_SUBFECHAMENTODEOPERADOR", "TFRMSUBFECHAMENTODEOPERADOR", E::Mode::Modal, true, "FECHAMENTO DE OPERADOR",
            E::ItemByWindow, "", "" },
        { 50, E::Bar::Principal, "Movimentação|Suprimento de Caixa", "MNSUPRIMENTODECAIXA", "M_SUPRIMENTODECAIXA",
            "TFRMSUPRIMENTODECAIXA", E::Mode::Child, true, "SUPRIMENTO DE CAIXA", 0, "", "" },
        { 60, E::Bar::Principal, "Movimentação|Sangria de Caixa", "MNSANGRIADECAIXA", "M_SANGRIADECAIXA", "TFRMSANGRIADECAIXA",
            E::Mode::Child, true, "SANGRIA DE CAIXA", 0, "", "" },
        { 120, E::Bar::Principal, "Movimentação|Fechamento de Caixa", "MNFECHAMENTODECAIXA", "M_FECHAMENTODECAIXA",
            "TFRMFECHAMENTODECAIXA", E::Mode::Modal, true, "FECHAMENTO DE CAIXA", E::ItemByWindow, "", "" },
        { 790, E::Bar::Retaguarda, "Relatórios|Gerenciais|Conferência do Movimento de Caixa|Movimento de Caixa",
            "MNREMOVIMENTOCAIXA", "RG_RECONFERENCIA", "TFRMRECONFERENCIA", E::Mode::Child, true, "MOVIMENTO DE CAIXA", 0, "",
            "" },
        { 800, E::Bar::Retaguarda, "Relatórios|Gerenciais|Conferência do Movimento de Caixa|Movimento de Caixa Descriminado",
            "MNREMOVIMENTOCAIXADESCRIMINADO", "RG_RECONFERENCIA", "TFRMRECONFERENCIADESCRIMINADO", E::Mode::Child, true,
            "MOVIMENTO DE CAIXA DESCRIMINADO", 0, "", "" },
    });
    windows.declareRights({
        { 110, "M_SUBABERTURADEOPERADOR", "Abertura de Operador", "Principal", "Movimentação", "", "",
            "menu Movimentação, Abertura de Caixa, Abertura de Operador", 7, true, 0 },
        { 120, "M_SUBFECHAMENTODEOPERADOR", "Fechamento de Operador", "Principal", "Movimentação", "", "",
            "menu Movimentação, Abertura de Caixa, Fechamento de Operador", 7, true, 0 },
        { 130, "M_SUPRIMENTODECAIXA", "Suprimento de Caixa", "Principal", "Movimentação", "", "",
            "menu Movimentação, Suprimento de Caixa", 7, true, 0 },
        { 140, "M_SANGRIADECAIXA", "Sangria de Caixa", "Principal", "Movimentação", "", "", "menu Movimentação, Sangria de Caixa",
            7, true, 0 },
        { 190, "M_FECHAMENTODECAIXA", "Fechamento de Caixa", "Principal", "Movimentação", "", "",
            "menu Movimentação, Fechamento de Caixa", 7, true, 0 },
        { 700, "RG_RECONFERENCIA", "Conferência de Caixa", "Retaguarda", "Relatórios", "Gerenciais", "",
            "menu Relatórios, Gerenciais, Conferência do Movimento de Caixa, Movimento de Caixa; menu Relatórios, Gerenciais, "
            "Conferência do Movimento de Caixa, Movimento de Caixa Descriminado",
            1, true, 0 },
    });
    windows.add(
        QStringLiteral("TFRMSUBABERTURADEOPERADOR"), [](ui::WindowContext& c) { return new TFRMSUBABERTURADEOPERADOR(c); });
    windows.add(
        QStringLiteral("TFRMSUBFECHAMENTODEOPERADOR"), [](ui::WindowContext& c) { return new TFRMSUBFECHAMENTODEOPERADOR(c); });
    windows.add(QStringLiteral("TFRMFECHAMENTODECAIXA"), [](ui::WindowContext& c) { return new TFRMFECHAMENTODECAIXA(c); });
    windows.add(QStringLiteral("TFRMSUPRIMENTODECAIXA"), [](ui::WindowContext& c) { return new TFRMSUPRIMENTODECAIXA(c); });
    windows.add(QStringLiteral("TFRMSANGRIADECAIXA"), [](ui::WindowContext& c) { return new TFRMSANGRIADECAIXA(c); });
    windows.add(QStringLiteral("TFRMRECONFERENCIA"), [](ui::WindowContext& c) { return new TFRMRECONFERENCIA(c); });
    windows.add(QStringLiteral("TFRMRECONFERENCIADESCRIMINADO"),
        [](ui::WindowContext& c) { return new TFRMRECONFERENCIADESCRIMINADO(c); });
    itemisedClosingReport() = showItemisedClosingReport;
}

} // namespace qv::cashregister
