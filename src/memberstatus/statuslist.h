#pragma once
#include "platform/db/builtquery.h"
#include "platform/report/report.h"

#include <QDate>
#include <array>
#include <memory>

// The printed status list: members of a range with one code a month for a
// year ("PG" paid, "NP" due and unpaid, "BO" scholarship, "XX" not counted).

namespace qv::memberstatus {

struct StatusListChoice {
    QString first, last; // member numbers, 10 characters
    enum Situation { Ativos, Inativos, Todos } situation = Todos;
    bool byName = true;
    QChar sex = u'T'; // 'M', 'F' or 'T'
    QString year; // "yyyy"
};

// CONSULTAALUNOSONLINE: the members of the range with their RECEBE row of
// the year (a member without one is not listed).
db::BuiltQuery CONSULTAALUNOSONLINE(const db::Dialect& dialect, const StatusListChoice& choice);

// The twelve codes of one row of that query, with today's date.
std::array<QString, 12> statusCodes(const report::Row& row, int year, const QDate& today);

// TFRMIMPALUNOSONLINEMAT: A4, the codes in their colours, the member count.
std::unique_ptr<report::Report> statusListLayout(const StatusListChoice& choice);

} // namespace qv::memberstatus
