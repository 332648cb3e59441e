/*
 * Pairs the name of each cash-day window with a small factory that builds a new window from the
 * context it is given, so a window comes into being when its factory is called. The same function
 * also hands over what shows the itemised closing report, so one call sets up both.
 */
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
    // The function itself is stored here, not called; its signature has to stay assignable to this
    // hook.
    itemisedClosingReport() = showItemisedClosingReport;
}

} // namespace qv::cashregister
