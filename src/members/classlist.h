#pragma once
#include "members/memberlookups.h"
#include "platform/report/report.h"

#include <memory>

namespace qv::members {

// "Consulta de Turmas": one line per class found, with its capacity, its
// active members and its hours.
std::unique_ptr<report::Report> TFRMIMPCONSULTATURMAS();
report::ListRows classListRows(const QList<MemberRow>& classes);

} // namespace qv::members
