#pragma once
#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::staff {

// The choices of the employee query window.
struct EmployeeQuery {
    enum class Situation { Active, Inactive, All };
    QString first, last; // the number range, 10 characters each
    Situation situation = Situation::All;
    QChar sex = u'T'; // "M", "F", "T" (everyone)
    bool outsourced = false;
    bool byNumber = false; // else by name
    // The birthday list: a month and a day range.
    int month = 1;
    int firstDay = 0, lastDay = 0;
    bool telephone = false;
};

// CONSULTA_FUNCIONARIO: the employees of the range by job; CONSULTA_ANIV:
// the birthdays of a day range of a month (DIA, the day, first). The query
// is prepared with its values bound, ready to run.
db::Query employeeListQuery(db::Connection& c, const EmployeeQuery& q);
db::Query birthdayQuery(db::Connection& c, const EmployeeQuery& q);

// A typed day of the birthday list: the day of the month in the current
// year; none when that is no real day (29/02 outside a leap year).
std::optional<QDate> birthdayBound(const QString& day, int month);

// The addresses of the rows that have one; anyRow tells whether there was a row at all.
QStringList mailingAddresses(db::Query& rows, bool* anyRow = nullptr);

// TFRMREIMPFUNCIONARIO and TFRMREFUNCIONARIOCONSULTA.
void employeeListLayout(report::Report& r, const EmployeeQuery& q);
void birthdayLayout(report::Report& r, const EmployeeQuery& q);

} // namespace qv::staff
