#pragma once
#include "followup/groupedlists.h"
#include "platform/db/builtquery.h"

#include <QDate>
#include <memory>

// The members first included in a period (new), or registered again in it
// (returning).

namespace qv::followup {

struct NewMembersChoice {
    bool returning = false; // RGTIPOALUNOS "Retornos"
    QDate first, last; // both days included
    Grouping grouping = Grouping::Activity;
    bool byName = false;
};

// The date a list of the choice groups and orders by: DATA_INCLUSAO for new
// members, DATA_CADASTRADO for returning ones.
QString newMembersDate(const NewMembersChoice& c);

// QRYALUNOSNOVOS, QRYALUNOSMOD, QRYALUNOSPLANOS or QRYLISTAGEM: active
// members without an exit date; locked ones only in the plain list of new
// members. With email only the members who take e-mail.
db::BuiltQuery RELATORIO_ALUNOSNOVOS(const NewMembersChoice& c, bool email, const db::Dialect& d);

// TFRMREIMPALUNOSNOVOS, the period as typed; the labels.
std::unique_ptr<report::Report> newMembersListLayout(
    const NewMembersChoice& c, const QString& firstText, const QString& lastText);
std::unique_ptr<report::Report> newMembersLabelsLayout(double headerMm);

} // namespace qv::followup
