#include "cashregister/cashwindows.h"

#include "cashregister/cashclosingwindow.h"
#include "cashregister/closingreport.h"
#include "cashregister/conferencewindow.h"
#include "cashregister/movementwindows.h"
#include "cashregister/openingwindow.h"
#include "cashregister/operatorclosingwindow.h"
#include "shell/functionwindows.h"

namespace qv::cashregister {

void registerWindows(shell::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMSUBABERTURADEOPERADOR"), [](shell::WindowContext& c) { return new TFRMSUBABERTURADEOPERADOR(c); });
    windows.add(QStringLiteral("TFRMSUBFECHAMENTODEOPERADOR"), [](shell::WindowContext& c) { return new TFRMSUBFECHAMENTODEOPERADOR(c); });
    windows.add(QStringLiteral("TFRMFECHAMENTODECAIXA"), [](shell::WindowContext& c) { return new TFRMFECHAMENTODECAIXA(c); });
    windows.add(QStringLiteral("TFRMSUPRIMENTODECAIXA"), [](shell::WindowContext& c) { return new TFRMSUPRIMENTODECAIXA(c); });
    windows.add(QStringLiteral("TFRMSANGRIADECAIXA"), [](shell::WindowContext& c) { return new TFRMSANGRIADECAIXA(c); });
    windows.add(QStringLiteral("TFRMRECONFERENCIA"), [](shell::WindowContext& c) { return new TFRMRECONFERENCIA(c); });
    windows.add(QStringLiteral("TFRMRECONFERENCIADESCRIMINADO"), [](shell::WindowContext& c) { return new TFRMRECONFERENCIADESCRIMINADO(c); });
    itemisedClosingReport() = showItemisedClosingReport;
}

} // namespace qv::cashregister
