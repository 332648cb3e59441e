#pragma once
#include "members/memberlookups.h"
#include "members/memberservices.h"

#include <QDate>

// The suspension group of the member window as rules over the member row
// (its edits are bound to DATA_TRANCAMENTO, PRAZO_TRANCAMENTO,
// DIAS_TRANCAMENTO, DIAS_PRAZO_TRANCAMENTO and REPASSE) and the window's
// SuspensionEdit. Refusals are told and change nothing.

namespace qv::members {

// The first day a new suspension may start, waitDays after the start of the
// last lifted one; null when any day will do.
QDate suspensionAllowedFrom(const QDate& LIBERADO_TRANCAMENTO, int waitDays);

enum class SuspensionStart {
    Started, // a start date with its kept period and credit days
    Cleared, // the start date left empty: no suspension
    Refused, // told; the focus goes back to the start date
};

// Leaving the start-date edit, whose date (or none) is the row's
// DATA_TRANCAMENTO: the kept period ends a month after the due date of the
// last paid month, or on the repasse date, and the days from the start to
// there are the credit. waitDays is Sacvar2.PRAZOTRANCAMENTO.
SuspensionStart leaveSuspensionStart(db::Connection& c, MemberRow& m, SuspensionEdit& s, const QDate& cashDate, int waitDays);

// "Destrancamento": the credit becomes a repasse date from the cash date,
// unless the term (DIAS_PRAZO_TRANCAMENTO days from the start) has run out.
// False (told) when no suspension start is set.
bool liftSuspension(MemberRow& m, SuspensionEdit& s, const QDate& cashDate);

// A suspension whose history row is still open while the member row keeps
// none (an insert of earlier versions wrote the one without the other): the
// row takes it back, its kept period never before its start, so that it is
// shown and can be lifted. False when the member has no such suspension.
bool takeOpenSuspension(db::Connection& c, MemberRow& m);

} // namespace qv::members
