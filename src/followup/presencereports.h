#pragma once
#include "followup/presence.h"

#include <memory>

namespace qv::report {
class Report;
}

// The print layouts of the absent-members list and of the month's presence.

namespace qv::followup {

// TFRMREIMPCONTROLEACESSO1's absent list: two lines a member, the latest
// access and the days since then over the telephones; daysText as typed.
std::unique_ptr<report::Report> absentListLayout(bool payersOnly, const QString& daysText, const QDate& today);
std::unique_ptr<report::Report> absentLabelsLayout(double headerMm);

// The presence grid of the month, one line per member (and code) with 31
// day cells (PresenceLines' rows): plain (TFRMREIMPCONTROLEACESSO1) or
// grouped by code (TFRMREIMPPRESENCAMAKETING); the month and year as typed.
std::unique_ptr<report::Report> presenceGridLayout(const PresenceChoice& c, const QString& monthText, const QString& yearText);
std::unique_ptr<report::Report> presenceLabelsLayout(double headerMm);

} // namespace qv::followup
