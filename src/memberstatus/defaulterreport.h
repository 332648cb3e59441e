#pragma once
#include "memberstatus/defaulters.h"
#include "platform/report/document.h"
#include "platform/report/report.h"

#include <memory>
#include <optional>

// The printed defaulter lists: by fee or plan grouped by code and due day, by
// locker grouped by due day, by activity grouped by activity and due day.

namespace qv::memberstatus {

// "Todos" for every day, the day alone ("05"), or "01 a 15".
QString dueDayText(const DefaulterChoice& choice);

// A defaulter list's page header: title, academy, "Dia :" (QRLBLDIA) and the
// month and year on the line under it, from x = 0 to 52 mm.
report::Band& defaulterPageHeader(report::Report& r, const DefaulterChoice& choice);

// The layout of a choice's list: TFRMREIMPINADIMPLENTES by fee, plan or
// locker, TFRMREIMPINADIMPLENTESATIVIDADES by activity. dynamicFees: fees
// priced by activities (MODALIDADE_DINAMICA), when the fee and activity
// lists print no values but the per-fee sum.
std::unique_ptr<report::Report> defaulterLayout(const DefaulterChoice& choice, bool dynamicFees);

// Reads and lays out the list. An empty list prints as such (its totals at
// zero). A failed read throws db::DbError.
report::Document defaulterDocument(db::Connection& c, const DefaulterChoice& choice, bool dynamicFees);

} // namespace qv::memberstatus
