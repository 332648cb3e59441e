#pragma once
#include "platform/ui/forward.h"
#include "platform/ui/registerwindow.h"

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

// Every catalogue register with its query window.
struct CatalogueRegister {
    ui::RegisterConfig (*window)();
    ui::QueryConfig (*query)();
};
inline constexpr CatalogueRegister kCatalogueRegisters[] = {
    { operatorsRegister, operatorsQuery },
    { activitiesRegister, activitiesQuery },
    { feeTypesRegister, feeTypesQuery },
    { plansRegister, plansQuery },
    { accountsRegister, accountsQuery },
    { productsRegister, productsQuery },
    { eventsRegister, eventsQuery },
    { groupsRegister, groupsQuery },
    { cardsRegister, cardsQuery },
    { suppliersRegister, suppliersQuery },
    { classesRegister, classesQuery },
    { agreementsRegister, agreementsQuery },
    { otherItemsRegister, otherItemsQuery },
};

// A typed whole number from low to high.
bool wholeNumberWithin(const QString& text, int low, int high);

// Fees and activities priced by the member's choices ("Modalidade dinâmica").
bool dynamicPricing();

// Plugs every built register into its menu entry.
void registerWindows(ui::FunctionWindows& windows);

// A code read as a whole number and written with three digits ("7" to "007").
QString threeDigits(const QString& code);

} // namespace qv::catalogue
