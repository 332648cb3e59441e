#pragma once
#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <memory>

// "Relatório de Pendência de Recebimentos": every member who still owes, one
// line each with the amount, its date and the debt row it came from.

namespace qv::cashregister {

struct PendingFilter {
    enum class Sex { Male, Female, All } sex = Sex::All;
    enum class Status { Active, Inactive, All } status = Status::All;
    bool byName = false;
};

// The report's query: one row per debtor, the description, receptionist and
// user of the newest debt row of the member's debt date (none when there is none).
QString pendingReportSql(const db::Dialect& d, const PendingFilter& filter);
std::unique_ptr<report::Report> TFRMREIMPPENDENCIARECEBIMENTOS();

} // namespace qv::cashregister
