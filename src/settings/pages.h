#pragma once
#include "settings/settingspage.h"

namespace qv::settings {

// "Configuração de Controle": discounts, terms, member-register rules, the
// branch, the e-mail account, the daily backup and the integrations.
PageConfig controlPage();

// "Configuração de Recebimentos": prices, fine and discount, holidays and
// the rules of the cash desk.
PageConfig receiptsPage();

} // namespace qv::settings
