#pragma once
#include "platform/ui/registerwindow.h"

namespace qv::shell {
class FunctionWindows;
}

namespace qv::catalogue {

// Each register is a configuration of the register window, its query window
// and its help window.
ui::RegisterConfig operatorsRegister();
ui::QueryConfig operatorsQuery();
ui::RegisterConfig activitiesRegister();
ui::QueryConfig activitiesQuery();
ui::RegisterConfig feeTypesRegister();
ui::QueryConfig feeTypesQuery();

// Plugs every built register into its menu entry.
void registerWindows(shell::FunctionWindows& windows);

// A code completed with zeros in front up to the width ("7" to "07").
QString zeroPadded(const QString& code, int width);
// A code read as a whole number and written with three digits ("7" to "007").
QString threeDigits(const QString& code);

} // namespace qv::catalogue
