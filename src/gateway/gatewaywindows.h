#pragma once
#include "platform/ui/forward.h"
#include "settings/settingspage.h"

namespace qv::gateway {

// "GalaxPay" (TFRMCONFIGGALAXPAY): the payment gateway's address and
// credentials, its automatic synchronisation and the contract e-mail, with a
// connection test.
settings::PageConfig galaxPayPage();

// "Integração de pagamentos Recorrente" (TFRMINTREGRACAOGALAXPAY) for its shortcut.
void registerSyncWindow(ui::FunctionWindows& windows);

// The gateway's windows, and its page of the settings window.
void registerWindows(ui::FunctionWindows& windows);

} // namespace qv::gateway
