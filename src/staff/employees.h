#pragma once
#include "platform/db/connection.h"
#include "platform/db/posting.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qv::staff {

// An employee as Funcionarios keeps him, column by column.
using EmployeeRow = QVariantHash;

// The number the register works on (MATRICULA_FUNCIONARIO): read by the
// photo capture for its scratch file.
QString& MATRICULA_FUNCIONARIO();
// The first two characters of the number of an employee being enrolled;
// cleared when a mode of the register ends.
QString& PREFIXO_DIGITAL();

// A typed number with zeros in front up to 10 ("45" -> "0000000045").
QString paddedNumber(const QString& typed);
// The greatest stored number plus one, padded ("0000000001" for the first
// employee). Throws db::DbError, and std::invalid_argument when a stored
// number is not a number.
QString nextEmployeeNumber(db::Connection& c);
bool employeeNumberTaken(db::Connection& c, const QString& matricula);
// The employee of that number; none when there is none. Throws db::DbError.
std::optional<EmployeeRow> readEmployee(db::Connection& c, const QString& matricula);
// The stored photo (FotosFuncionarios.FOTO1); empty without a row or a picture.
QByteArray employeePhoto(db::Connection& c, const QString& matricula);

// The coded card number: "9", the client number as "000", then the six
// characters of the number from the fifth.
QString clientCardNumber(const QString& matricula, long double clientNumber);
// The first two characters of the number, handed to the readers with the
// enrolment code.
QString fingerprintPrefix(const QString& matricula);

// Schooling: the texts of the drop-down, in code order ("01" to "06").
const QStringList& schoolingTexts();
QString schoolingCode(const QString& text); // "" for no such text
QString schoolingText(const QString& code); // "" for no such code

// The columns of the seven fixed daily hours, Sunday to Saturday.
const QStringList& hourColumns();

// What Confirma checks, on the texts of the boxes by column (dates as
// "dd/mm/yyyy", "" or the empty mask for none; TIPO "M", "H" or "").
struct Refusal {
    QString text; // the message
    QString detail; // its detail
    QString column; // the box that takes the focus
};
// The checks of an insert or a change, in the order the user meets them; a
// valid CPF comes back formatted and an empty week count as "0".
std::optional<Refusal> confirmChecks(QHash<QString, QString>& boxes);
// An hourly employee without a single fixed hour: the user is asked first.
bool asksForHours(const QHash<QString, QString>& boxes);

// One save of the register: the employee and his photo row, in one
// transaction. The photo row is written again (made when missing), so that
// every employee has exactly one.
struct EmployeeSave {
    EmployeeRow employee; // the columns to write, MATRICULA among them
    bool insert = true;
    // A new picture, or an empty one to clear it; none: the picture stays.
    std::optional<QByteArray> photo;
};
// "Matrícula já Cadastrada !" refuses an insert of a number another desk
// took meanwhile; a failed write is told and changes nothing.
db::PostingResult saveEmployee(db::Connection& c, const EmployeeSave& save);
// Deletes the employee and his photo row.
db::PostingResult deleteEmployee(db::Connection& c, const QString& matricula);

} // namespace qv::staff
