#pragma once
#include "platform/db/connection.h"
#include "receipts/daygrid.h"

#include <optional>

namespace qv::receipts {

// The three kinds of evaluation booked on timetables; the functional
// evaluation and the re-evaluation are one kind.
enum class EvaluationKind { Medica, Funcional, Nutricional };

// "Médica", "Funcional", "Nutricion": as QUAL_AVALIACAO names the kind.
QString kindName(EvaluationKind kind);
QString timetableTable(EvaluationKind kind);
QString bookingTable(EvaluationKind kind);
// The setting (trimmed) books this kind on its timetable.
bool scheduled(const QString& qualAvaliacao, EvaluationKind kind);

// The evaluations a receipt prints, in the order of its lines.
enum class EvaluationItem { Medica, Funcional, Reavaliacao, Nutricional };
EvaluationKind kindOf(EvaluationItem item);
// The line a receipt and its evaluation notice print for an evaluation: its
// label, then when it takes place.
QString evaluationText(EvaluationItem item, const QString& when);
// The academy books this kind on its timetable and the timetable has hours:
// the evaluation's hour is printed with it.
bool bookedOnTimetable(db::Connection& c, const QString& qualAvaliacao, EvaluationKind kind);
// An evaluator's name by employee number; "" for none.
QString evaluatorName(db::Connection& c, const QString& matricula);

// The kind's timetable in hour order, and how many hours it has.
QList<TimetableRow> timetable(db::Connection& c, EvaluationKind kind);
int timetableRows(db::Connection& c, EvaluationKind kind);
// The bookings of one day, in the order they were made.
QList<Booking> bookingsOn(db::Connection& c, EvaluationKind kind, const QDate& day);

// The member's booking on or after a day that a new tick would move.
struct FutureBooking {
    QString matricula;
    QDate data;
    QString hora;
};
std::optional<FutureBooking> futureBooking(db::Connection& c, EvaluationKind kind, const QString& matricula, const QDate& from);

// The evaluators the calendars offer: employees still employed whose job
// title contains "PROF", as "NOME - MATRICULA" in number order.
QStringList evaluatorLines(db::Connection& c);

} // namespace qv::receipts
