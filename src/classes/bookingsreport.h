#pragma once
#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <QDate>
#include <memory>

namespace qv::classes {

// The bookings of a period, per class and member: the class "99" is every class.
db::Query CONSULTAFREQUENCIA(
    db::Connection& classes, const QString& classCode, const QDate& first, const QDate& last, bool byName);
// The member lines of an attendance listing under its group's heading (the
// group header's second line): number, name, user or receptionist, count,
// and the group's count in its footer.
void attendanceLines(
    report::Report& r, report::Group& group, report::Band& head, bool perReceptionist, const QString& totalLabel);
// Its layout; the user column is the receptionist's when the desk works per receptionist.
std::unique_ptr<report::Report> TFRMIMPFREQUENCIAAULAS(bool perReceptionist, const QString& first, const QString& last);

} // namespace qv::classes
