#pragma once
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/db/posting.h"
#include "platform/report/report.h"

#include <QDate>
#include <QStringList>
#include <memory>
#include <optional>

namespace qv::classes {

// What the personal-trainer desk, its month report and the report's layout
// share; it keeps its last values between openings.
struct PersonalState {
    QString COMPETENCIA_ATUAL; // "yyyymm": the business month, or the month typed in the report
    QString COMPETENCIA_LIBERADA; // the trainer's paid-up "yyyymm"; then the fee line's "mm/yyyy", empty when paid
    QString PROFESSOR_ATUAL; // the chosen trainer's number
    QString RECEPCIONISTA_PERSONAL, NOME_RECEPCIONISTA_PERSONAL;
    // The chosen trainer as the report shows him: his list item, the month
    // he has paid up to ("yyyymm") and his monthly fee.
    QString trainerItem;
    QString paidUp;
    Money fee;
};
PersonalState& personalState();

// "number - name" of each personal trainer, by name. Throws db::DbError.
QStringList personalTrainerItems(db::Connection& c);

struct PersonalTrainer {
    QString number, name;
    QString ACESSOLIBERADO; // "mm/yyyy"
    Money MENSALIDADE, REPASSE;
};
// Throws db::DbError.
std::optional<PersonalTrainer> readPersonalTrainer(db::Connection& c, const QString& number);

// "yyyymm" of a day.
QString competence(const QDate& day);
// "yyyymm" of a typed "mm/yyyy"; empty when it is no month.
QString competenceOf(const QString& monthYear);
// The month the fee line of the report names ("mm/yyyy"), from the month
// reported and the month the trainer has paid up to ("yyyymm" both): the
// month after the paid one when they are the same, the month reported when
// it is later, none (the fee is paid) when it is earlier.
QString feeMonth(const QString& reported, const QString& paidUp);

enum class Workout { Logged, Refused, Declined, Failed };

// The workouts logged at the desk on the business day, each check telling
// the user. The receptionist stamps the row when the desk works per
// receptionist.
class PersonalDesk {
public:
    PersonalDesk(db::Connection& c, const QDate& cashDate, bool perReceptionist)
        : c_(c)
        , cashDate_(cashDate)
        , perReceptionist_(perReceptionist)
    {
    }

    // The chosen trainer (a list item) read into the shared state with the
    // business month; none after "Inativo !" or for a trainer no longer
    // there. Throws db::DbError.
    std::optional<PersonalTrainer> choose(const QString& item);
    // One workout of the member with the trainer: refused when the trainer
    // is inactive or behind with his fee, declined at the question; a failed
    // write is told and keeps nothing. Throws db::DbError when a read fails.
    Workout log(const QString& item, const QString& matricula, const QString& memberName, const QString& receptionist);
    // The trainer and the fee month of the business month, for the report;
    // false when refused. Throws db::DbError.
    bool prepareReport(const QString& item);

private:
    db::Connection& c_;
    QDate cashDate_;
    bool perReceptionist_;
};

// The trainer's workouts of the month of first, with the member's name, by day.
db::Query CONSULTAPERSONAL(db::Connection& c, const QString& trainer, const QDate& first);

// The month report's layout over the shared state; month is "mm/yyyy".
std::unique_ptr<report::Report> TFRMIMPCONTROLEPERSONAL(const PersonalState& state, bool perReceptionist, const QString& month);

} // namespace qv::classes
