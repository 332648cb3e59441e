#pragma once
#include "core/money.h"
#include "platform/report/document.h"
#include "reports/builtquery.h"

#include <memory>
#include <optional>

namespace qv::report {
class Report;
}

// "Previsão de Faturamento Mensal": what the monthly fees of the active
// members due on a range of days will bring in, by due day.

namespace qv::reports {

// A member's fee less his discount: a percentage when the setting
// DESCONTOCADASTRO is "Sim" (the result rounded to the cent, half to even),
// else an amount in reais; no discount when it is zero or below.
Money forecastValue(const Money& fee, double discount, bool percentDiscount);

BuiltQuery PREVISAO_FATURAMENTO_MENSAL(int firstDay, int lastDay, bool byName, const db::Dialect& d);
std::unique_ptr<report::Report> TFRMREIMPPREVISAOMENSAL(const QString& firstText, const QString& lastText);
// None when no member is due in the range. Throws db::DbError.
std::optional<report::Document> forecastDocument(
    db::Connection& c, int firstDay, int lastDay, bool byName, const QString& firstText, const QString& lastText);

} // namespace qv::reports
