#pragma once
#include "platform/report/listing.h"

namespace qv::report {

// A listing of several lines a row (a member's number and name over his
// telephones): each line's heads under the one before, its fields likewise,
// headings over captions on a line of their own; returns the detail band.
// listingColumns is the one-line case.
Band& listingLines(Report& report, const QList<QList<Column>>& lines);

} // namespace qv::report
