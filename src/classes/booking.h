#pragma once
#include "platform/db/connection.h"
#include "platform/db/rows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>

namespace qv::classes {

// One collective class of this installation, as the booking reads it.
struct CollectiveClass {
    QString code, description, teacher, activity, activityCode, branch;
    int places = 0;
    QTime start, end;
    int left = 0; // places left on the day listed
};

// The client's classes in code order, with the places left on the day (never
// below 0). On the connection the class data is kept on.
QList<CollectiveClass> Vagas(db::Connection& classes, const QDate& day);
// "05 - JUMP<blanks to 30> Horário: 07:00 à 08:00", and " Vagas : 3" when asked.
QString classEntry(const CollectiveClass& c, bool withPlaces);
// The class code of a list entry: the text before its first "-".
QString entryCode(const QString& entry);

// How a member stands on a booking day: 1 in order, 2 defaulting, 3 locked,
// 4 pass-on ended, 5 grant ended.
int SITUACAO_ALUNO(db::Connection& main, const QString& matricula, const QDate& day);
// The warning a situation shows at a booking; empty for 1.
QString situationWarning(int situation);

// The member's week of a day: Sunday to Saturday.
QDate weekStart(const QDate& day);
QDate weekEnd(const QDate& day);

// The week's limit of a member's class groups: one day per weekday set in
// each of TURMA_A..TURMA_F; 0 is no limit.
int weeklyAllowance(db::Connection& main, const QString& matricula);

struct WeekBookings {
    int count = 0;
    QString text; // the fee or plan and the week's bookings, as the notices show them
};
// The member's bookings from..to and the text that lists them.
WeekBookings weekBookings(
    db::Connection& main, db::Connection& classes, const QString& matricula, const QDate& from, const QDate& to);

// Bookings of a class on a day; of the member, when given.
int bookingsOf(db::Connection& classes, const QString& code, const QDate& day, const QString& matricula = QString());
// Asks whether a member's mark goes ("Deseja Excluir agendamento ?" under
// text), naming him on a line of his own: a Yes removes him and no other.
bool removalConfirmed(const QString& text, const QString& matricula, const QString& name);

// What stops a booking or an attendance, as the desk tells it.
struct Refusal {
    QString text, detail;
};

// Writes the row of a booking or an attendance unless refused() finds what
// stops it: its checks run again with the insert under one lock (the table's
// on PostgreSQL, the writer's on SQLite), so that what another desk wrote
// since they first ran counts (the last place taken, the same member booked
// at once). The refusal, with nothing written, is for the caller to tell once
// the lock is let go. Throws db::DbError.
std::optional<Refusal> insertUnlessRefused(
    db::Connection& c, const QString& table, const std::function<std::optional<Refusal>()>& refused, const db::Values& row);

// The member is booked that day in another class of the activity.
bool ALUNO_JA_AGENDADO_DIA(
    db::Connection& classes, const QString& matricula, const QDate& day, const QString& chosenCode, const QString& activity);

// The booking settings of the desk's Sacvar2 row.
struct BookingSettings {
    bool perReceptionist = false; // CONTROLEPORRECEPCIONISTA
    bool oneClassADay = false; // Controle_Agendamento_Dia
    QString oneClassActivity; // Atividade_Agendamento_Dia
    bool weeklyLimit = false; // Controle_Agendamento_Turma
    QString everyDayGroup; // Exclui_Turma_Agendamento
    static BookingSettings read(db::Connection& main); // throws db::DbError
};

enum class Booking { Stopped, Booked, Declined, Removed, Kept };

// The booking of a member into a class on a day, each check telling the
// user through the message box: one class a day, the member's situation (a
// warning only), the activity, an existing booking (offered for removal),
// the week's limit, the places, and the question. Throws db::DbError when a
// read or the write fails (nothing is then written).
class ClassBooking {
public:
    ClassBooking(db::Connection& main, db::Connection& classes, BookingSettings settings)
        : main_(main)
        , classes_(classes)
        , settings_(std::move(settings))
    {
    }
    // receptionist: the code found at the desk, stamped when per receptionist.
    Booking book(const QString& matricula, const CollectiveClass& c, const QDate& day, const QString& receptionist);
    // True (told) when the week holds the member's allowance already.
    bool Controle_Turma_Agendamento(const QString& matricula, const QDate& day);
    const BookingSettings& settings() const { return settings_; }

private:
    // The checks that read the bookings, each a refusal when it stops the booking.
    std::optional<Refusal> otherClassThatDay(const QString& matricula, const CollectiveClass& c, const QDate& day);
    // notice: the week's bookings of a member of the every-day group, when asked for.
    std::optional<Refusal> weekFull(const QString& matricula, const QDate& day, QString* notice);
    std::optional<Refusal> full(const CollectiveClass& c, const QDate& day);

    db::Connection& main_;
    db::Connection& classes_;
    BookingSettings settings_;
};

} // namespace qv::classes
