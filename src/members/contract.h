#pragma once
#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <memory>

// The member contract: the academy's one contract text (Sacvar.CONTRATO)
// printed on one A4 page per member of a range, under his identification
// and photo.

namespace qv::members {

// The members of the range in number order, with their photo when they have
// one (a member without a photo row is printed too).
std::unique_ptr<db::Query> contractMembers(db::Connection& c, const QString& first, const QString& last);

// The contract layout; the text is printed as stored, line by line.
std::unique_ptr<report::Report> TFRMIMPCONTRATO(const QString& academy, const QString& contractText);

} // namespace qv::members
