#pragma once
#include "platform/db/connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

namespace qv::classes {

// A class group of the catalogue, as the attendance desk reads it.
struct ClassGroup {
    QString code, description, teacher, branch;
    int places = 0;
};

// Every group in code order.
QList<ClassGroup> classGroups(db::Connection& main);
// "G1 - TRES DIAS": the list entry of a group; its code is the text before the first "-".
QString groupEntry(const ClassGroup& g);
// Members marked present in the group on the day.
int presentIn(db::Connection& main, const QString& group, const QDate& day, const QString& matricula = QString());

enum class Attendance { Stopped, Marked, Declined, Removed, Kept };

// A member marked present in a group on the cash day, each check telling the
// user: a teacher, the enrolment, an existing mark (offered for removal, the
// member named), the places and the question. Throws db::DbError when a read
// or the write fails (nothing is then written).
class GroupAttendance {
public:
    GroupAttendance(db::Connection& main, bool perReceptionist, const QDate& cashDate)
        : main_(main)
        , perReceptionist_(perReceptionist)
        , cashDate_(cashDate)
    {
    }
    Attendance mark(const QString& matricula, const ClassGroup& group, const QString& receptionist);

private:
    db::Connection& main_;
    bool perReceptionist_;
    QDate cashDate_;
};

// The month's attendance per group and member; the group "9999999" is every group.
db::Query attendanceOfMonth(db::Connection& main, const QString& group, int month, int year);

// One line of the class calendar.
struct CalendarRow {
    enum class Kind { Group, Member, Total };
    Kind kind;
    QString time; // the group's start, on its header only
    QString text;
};
// The groups meeting on the day's weekday, each with its members (no exit
// date) and the places left, which may be negative.
QList<CalendarRow> calendarRows(db::Connection& main, const QDate& day);
// Its statement.
QString calendarSql(const QDate& day);
// "Domingo" .. "Sábado".
QString weekdayName(const QDate& day);
// "10 de dezembro de 2026".
QString longDate(const QDate& day);

} // namespace qv::classes
