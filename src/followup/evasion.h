#pragma once
#include "followup/groupedlists.h"
#include "platform/db/builtquery.h"

#include <QDate>
#include <memory>

// The members who left the academy in a month: a paying period closed in
// the month and no new open paying period begun in it.

namespace qv::followup {

struct EvasionChoice {
    int month = 1;
    int year = 2000;
    Grouping grouping = Grouping::Activity;
    bool byName = false;
};

// The first and the last day of the month examined.
QDate evasionFirstDay(const EvasionChoice& c);
QDate evasionLastDay(const EvasionChoice& c);

// QRYATIVIDADES, QRYMODALIDADES, QRYPLANOS or QRYLISTAGEM by the grouping.
// Grouped: once per member, end date and code (the fee only for members
// without a plan); the plain list once per member. With email only the
// members who take e-mail.
db::BuiltQuery CONSULTA_EVAZAO(const EvasionChoice& c, bool email, const db::Dialect& d);

// TFRMIMPREEVAZAO: the grouped lists or the plain one, with the month and
// year as typed; the labels.
std::unique_ptr<report::Report> evasionListLayout(Grouping g, const QString& monthText, const QString& yearText);
std::unique_ptr<report::Report> evasionLabelsLayout(double headerMm);

} // namespace qv::followup
