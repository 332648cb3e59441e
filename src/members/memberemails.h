#pragma once
#include "platform/db/connection.h"

namespace qv::members {

// The e-mails the member windows queue for the marketing program, each with
// the switch, subject, text and picture of its own Sacvar2 columns.
enum class MemberEmail {
    Novo, // a new member
    Retorno, // a member reactivated
    Destrancamento, // a suspension lifted
    Evasao, // a member inactivated
};

// Appends the e-mail to MarkintingOnLine when its switch is 'Sim' and the
// member accepts e-mail (receberEmail 'Sim'). True when a row was queued.
// Throws db::DbError.
bool queueMemberEmail(db::Connection& c, MemberEmail kind, const QString& email, const QString& receberEmail);

} // namespace qv::members
