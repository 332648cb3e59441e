#pragma once
#include "memberstatus/memberqueries.h"

// The member queries by activity, by member data, by due day and by
// publicity or profession: each statement built without a widget, and its
// listing.

namespace qv::memberstatus {

// Members of the activities of the code range, once per activity.
db::BuiltQuery activityQuery(const db::Dialect& d, const MemberQueryOptions& options, const QString& first, const QString& last,
    bool emailList, const QDate& exitFrom = {}, const QDate& exitTo = {});
// Landscape, per activity; the phones only for "Marketing".
std::unique_ptr<report::Report> TFRMIMPPORATIV(const QString& first, const QString& last, bool phones);

// The member-data lists: the activities of each member of the range
// (TFRMIMPPORALUN), or one of the four kinds of member (TFRMCONSULTAPORBOLSISTA).
enum class MemberList { Atividades, Bolsistas, Trancados, Repasses, Gympass };
db::BuiltQuery memberDataQuery(const db::Dialect& d, const MemberQueryOptions& options, MemberList list, const QString& first,
    const QString& last, bool emailList, const QDate& exitFrom = {}, const QDate& exitTo = {});
std::unique_ptr<report::Report> memberDataLayout(MemberList list, const QString& first, const QString& last);

// Members by due day ("99": every day), of a fee, a plan or either.
db::BuiltQuery dueDayQuery(const MemberQueryOptions& options, const QString& day, bool emailList);
std::unique_ptr<report::Report> TFRMIMPPORDIA(const QString& day);

// Members by publicity (or by profession): the typed text, with or without
// the blank ones; no text: every filled one, or everybody with the blanks.
db::BuiltQuery publicityQuery(
    const MemberQueryOptions& options, bool byPublicity, const QString& text, bool withBlanks, bool emailList);
std::unique_ptr<report::Report> TFRMIMPPORPUBLICIDADE(bool byPublicity, const QString& text);

} // namespace qv::memberstatus

namespace qv::memberstatus {

// The plan window's listings: members of a range of fee or plan codes, or the
// active ones registered in a period (new, returning or all), each
// optionally grouped by the user or receptionist who registered them.
struct PlanChoice {
    bool plans = false; // plan codes, else fee codes
    QString first, last; // 3-character codes
    bool byPerson = false; // the outer group
    bool receptionist = false; // CONTROLEPORRECEPCIONISTA: by receptionist, else by user
    QDate from, to; // the period, or the exit dates of "Inativo(s)"
};
// The plan listing (no registration period, or "Inativo(s)").
bool newMembersListing(const MemberQueryOptions& options);
db::BuiltQuery planQuery(const db::Dialect& d, const MemberQueryOptions& options, const PlanChoice& choice, bool emailList);
db::BuiltQuery CONSULTA_NOVOS(const db::Dialect& d, const MemberQueryOptions& options, const PlanChoice& choice, bool emailList);
// The names of the outer groups are read on c as the layout is made.
std::unique_ptr<report::Report> TFRMIMPPORPLAN(db::Connection& c, const MemberQueryOptions& options, const PlanChoice& choice);

} // namespace qv::memberstatus
