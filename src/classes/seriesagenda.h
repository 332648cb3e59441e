#pragma once
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "printing/receiptdocuments.h"
#include "receipts/daygrid.h"

#include <QDate>
#include <functional>
#include <optional>

// The training-series set-ups booked in the trainer program's database
// (Agenda, Agendado, Secvar), and the zero-value ledger row each booking
// writes in the main database.

namespace qv::classes {

// The trainer database's tables, as far as the desk uses them (tests make a
// stand-in of it from this).
db::SchemaRegistry trainerSchema();
// The data-link file of the trainer database in the SA folder.
inline const QString kTrainerLink = QStringLiteral("Calderin.udl");

// The member list the desk books from: AlunosAtivos when Secvar says "Sim".
bool activeMembersOnly(db::Connection& trainer);

// The trainer timetable in hour order, and the bookings of a day (done or not).
QList<receipts::TimetableRow> trainerTimetable(db::Connection& trainer);
QList<receipts::Booking> trainerBookingsOn(db::Connection& trainer, const QDate& day);

// A member's booking not yet done, on or after a day: the earliest.
struct SeriesBooking {
    QString matricula, treino, hora;
    QDate data;
};
std::optional<SeriesBooking> pendingBooking(db::Connection& trainer, const QString& matricula, const QDate& from);
// Deletes the booking; false after "Gravando na tabela !" with "Agendado".
bool deleteBooking(db::Connection& trainer, const SeriesBooking& booking);

struct NewBooking {
    QString matricula, memberName;
    QDate data;
    QString hora;
    QString evaluator, evaluatorName; // employee number and name
    std::optional<SeriesBooking> replaces;
};
// The booking (the replaced one deleted with it, when still not done), then
// the ledger row "MONTAGEM SERIE" with a new receipt number, then the slip
// when IMP_AGE_TREINO is "Sim" and the printer is not fiscal. A failed
// booking stops there (told, nothing written); a failed ledger row keeps the
// booking (told). An hour another desk booked on that day meanwhile is
// refused with "Registro já alocado" and "Agendado", nothing written, and
// hourTaken (when given) says so. Returns the receipt number of the ledger
// row, none when none was written. operatorCode: the receptionist or the
// register's operator. The slip goes to print, IMPRIME_MONTAGEM_SERIE unless
// another is given.
using SlipPrinter = std::function<void(const printing::AppointmentTicket&)>;
std::optional<QString> confirmBooking(db::Connection& trainer, db::Connection& main, const NewBooking& booking,
    const QDate& businessDay, const QString& operatorCode, const SlipPrinter& print = {}, bool* hourTaken = nullptr);

} // namespace qv::classes
