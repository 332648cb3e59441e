#pragma once
#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <QHash>
#include <QTime>
#include <array>
#include <memory>

// The printed attendance sheets: blank squares per member, by class, fee,
// activity, plan or teacher. Nothing here writes to the database.

namespace qv::classes {

// A class as the sheets read it. days: Sunday first, as the digits "1" to "7".
struct ClassMeeting {
    QString code, description, teacher;
    QTime start, end;
    std::array<bool, 7> days {};
};
using ClassMeetings = QHash<QString, ClassMeeting>;
// Every class of the register (a small catalogue). Throws db::DbError.
ClassMeetings classMeetings(db::Connection& c);

// The member's six class codes TURMA_A … TURMA_F of a row (NULL kept null).
QStringList memberClasses(const std::function<QVariant(const QString&)>& value);

// The weekday digits of a class sheet line: with allClasses every class
// counts, otherwise one whose code begins with the typed text.
QString ANOTA_DIAS(const QStringList& classes, const ClassMeetings& meetings, const QString& typed, bool allClasses);
// The digits of a teacher sheet line: the teacher's classes starting within the hours.
QString PROFESSOR_ANOTA_DIAS(
    const QStringList& classes, const ClassMeetings& meetings, const QString& teacher, const QTime& first, const QTime& last);

// "Atividade", "Mensalidade", "Plano": the order of the window's kinds.
enum class SheetKind { Activity, Fee, Plan };
// The kind's members with the code "99" for all of them, streamed.
db::Query LISTA_PRESENCA(db::Connection& c, const QString& code, bool byName);
db::Query LISTA_PRESENCAATIV(db::Connection& c, const QString& code, bool byName);
db::Query LISTA_PRESENCA_PLANO1(db::Connection& c, const QString& code, bool byName);
db::Query sheetQuery(db::Connection& c, SheetKind kind, const QString& code, bool byName);
// Present members of one class (its code, or part of it) or of any class.
db::Query UMA_TURMA(db::Connection& c, const QString& typed, bool partOfCode, bool byName);
db::Query TODAS_TURMAS(db::Connection& c, bool byName);

// What the teacher window chose. days: Monday first, as its boxes (SEG … DOM).
struct TeacherChoice {
    QString teacher;
    QTime first, last;
    std::array<bool, 7> days {};
    bool emailOnly = false;
    bool byName = false;
};
db::Query PROFESSOR_TODAS_TURMAS(db::Connection& c, const TeacherChoice& choice);
// The addresses of the rows in order, a repeat of the row before left out.
QStringList emailList(db::Query& q);

// An hour as typed ("7:5", "18.30"): invalid when it is no time of day.
QTime typedHour(const QString& text);

// The class sheet's criterion text (QRLBLTURMA).
QString classSheetCaption(db::Connection& c, const QString& typed, bool partOfCode, bool allClasses);

std::unique_ptr<report::Report> TFRMIMPPRESENCA(SheetKind kind, const QString& code);
// The two reports of TFRMIMPTODASTURMAS: the class sheet and the teacher sheet.
namespace TFRMIMPTODASTURMAS {
std::unique_ptr<report::Report> classSheet(
    const ClassMeetings& meetings, const QString& typed, bool partOfCode, bool allClasses, const QString& caption);
struct TeacherSheetColumns {
    bool age = false;
    bool phone = false;
};
std::unique_ptr<report::Report> teacherSheet(
    const ClassMeetings& meetings, const TeacherChoice& choice, const QString& teacherText, TeacherSheetColumns columns);
} // namespace TFRMIMPTODASTURMAS

} // namespace qv::classes
