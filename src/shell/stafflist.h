#pragma once
#include "platform/db/connection.h"

#include <QList>
#include <QStringList>

namespace qv::shell {

// Whether the cash is kept per receptionist (CONTROLEPORRECEPCIONISTA).
bool perReceptionist(db::Connection& c);

// Whose work the follow-up and productivity windows count: the receptionists
// (operators) when the cash is kept per receptionist, else the users.
enum class StaffKind { Receptionists, Users };
StaffKind staffKind(db::Connection& c);

struct StaffMember {
    QString code;
    QString name;
};
// Everyone of that kind, in code order; withMaster false leaves the master
// user out. Throws db::DbError.
QList<StaffMember> staffList(db::Connection& c, StaffKind kind, bool withMaster = true);
// The items of a list to choose from: first (such as "TODOS"), then
// "code - name" of each one, in code order. Throws db::DbError.
QStringList staffItems(db::Connection& c, StaffKind kind, const QString& first, bool withMaster = true);

// The teachers and evaluators: employees not dismissed whose job title holds
// "PROF" as stored ("Prof" is not one), in number order; code is the
// employee number. Throws db::DbError.
QList<StaffMember> teacherList(db::Connection& c);
// The personal trainers: those teachers who pay the academy a monthly fee
// (MENSALIDADE above 0), in name order. Throws db::DbError.
QList<StaffMember> personalTrainers(db::Connection& c);

} // namespace qv::shell
