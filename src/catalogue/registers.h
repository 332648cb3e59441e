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
ui::RegisterConfig plansRegister();
ui::QueryConfig plansQuery();
ui::RegisterConfig accountsRegister();
ui::QueryConfig accountsQuery();
ui::RegisterConfig productsRegister();
ui::QueryConfig productsQuery();
ui::RegisterConfig eventsRegister();
ui::QueryConfig eventsQuery();
ui::RegisterConfig groupsRegister();
ui::QueryConfig groupsQuery();
ui::RegisterConfig cardsRegister();
ui::QueryConfig cardsQuery();
ui::RegisterConfig suppliersRegister();
ui::QueryConfig suppliersQuery();
ui::RegisterConfig classesRegister();
ui::QueryConfig classesQuery();
ui::RegisterConfig agreementsRegister();
ui::QueryConfig agreementsQuery();
ui::RegisterConfig otherItemsRegister();
ui::QueryConfig otherItemsQuery();

// Set when the card-operators register closed itself for want of a current
// account; the members menu entry reads it.
extern bool CARTAO_SEM_CONTA;

// Plugs every built register into its menu entry.
void registerWindows(shell::FunctionWindows& windows);

// A code completed with zeros in front up to the width ("7" to "07").
QString zeroPadded(const QString& code, int width);
// A code read as a whole number and written with three digits ("7" to "007").
QString threeDigits(const QString& code);
// The value of a setting of Sacvar2 ("Sim", "Não"); empty when there is none.
QString sacvar2(db::Connection& db, const QString& column);

} // namespace qv::catalogue
