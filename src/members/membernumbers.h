#pragma once
#include "platform/db/connection.h"

#include <QString>

namespace qv::members {

// A member number is stored as a text of 10 digits, left-padded with "0".
constexpr int kMemberNumberWidth = 10;

QString formatMemberNumber(qint64 number);
// A typed number padded on the left with "0" to 10 characters, for look-ups.
QString padMemberNumber(const QString& typed);
// Digits only, not empty, not zero and no longer than 10 digits: anything else
// is "Matrícula INCORRETA !".
bool isMemberNumberValid(const QString& typed);

// Sacvar.CODIGOSEQ is 'Sim': new members are numbered by the sequence.
bool automaticNumbering(db::Connection& c);

// The number an insert proposes: the highest active number plus one, or
// 0000000001 when there is no active member. Throws db::DbError.
QString proposedMemberNumber(db::Connection& c);

// The number a new member really gets, taken from MatriculaSequencial: its
// number plus one, or the proposed number while the sequence holds none (an
// empty table included). Runs inside the caller's transaction, so that a
// rolled-back save gives the number back; another workstation allocating at
// the same moment waits for that transaction to end. Throws db::DbError (also
// outside a transaction, and for a proposed or stored number that is not one).
QString allocateMemberNumber(db::Connection& c, const QString& proposed);

// The card code: "0", the installation's client number as "000", then
// characters 5 to 10 of the member number.
QString MATRICULACLIENTE(const QString& matricula, long double clientNumber);

} // namespace qv::members
