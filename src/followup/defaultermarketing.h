#pragma once
#include "memberstatus/defaulters.h"

#include <memory>

namespace qv::report {
class Report;
}

// The defaulters of a month as a marketing list: by fee, plan or activity,
// one row per member grouped by due day, printed, on labels or as e-mail
// addresses. The run stamps the open periods with the month first, in the
// transaction that reads the list.

namespace qv::followup {

// The list of a choice (perMember): TFRMREMARKETINGIMPINADIMPLENTES by plan or
// fee, TFRMREMARKETINGIMPINADIMPLENTESATIVIDADES by activity; the residential
// telephone left out of the fee list when fees are dynamic.
std::unique_ptr<report::Report> defaulterMarketingLayout(const memberstatus::DefaulterChoice& choice, bool dynamicFees);

} // namespace qv::followup
