/*
 * Reads, numbers, checks and stores employee rows in Funcionarios together with their photo rows
 * in FotosFuncionarios. Numbers travel as text padded to ten characters, and the lookups compare
 * them as given, so callers pad first. The register window gives its box texts to confirmChecks,
 * which may rewrite some of them, builds an EmployeeRow from the result and hands that to
 * saveEmployee. Saving and deleting each run as one posting that treats the photo row before the
 * employee row. Two function-level statics share the number in work and the enrolment prefix with
 * other code.
 */
#include "staff/employees.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "members/memberlookups.h"
#include "platform/db/rows.h"
#include "platform/ui/entry.h"

#include <QDate>
#include <stdexcept>

namespace qv::staff {
namespace {

const QString kEmployees = QStringLiteral("Funcionarios");
const QString kPhotos = QStringLiteral("FotosFuncionarios");

// MENSAGENS(12) is the common text; the detail names the field, and the column must be one the
// window's focusColumn knows, or no box takes the focus.
Refusal incorrect(const QString& detail, const QString& column)
{
    return { MENSAGENS(12), detail, column };
}

} // namespace

// The reference leads to one static for the whole process, empty at first, so an assignment
// through it is seen by later callers.
QString& MATRICULA_FUNCIONARIO()
{
    static QString number;
    return number;
}

QString& PREFIXO_DIGITAL()
{
    static QString prefix;
    return prefix;
}

// Pads but does not cut: a text longer than 10 characters comes back whole, and an empty one
// becomes ten zeros, so callers rule out "no number" beforehand.
QString paddedNumber(const QString& typed)
{
    return typed.trimmed().rightJustified(10, u'0');
}

QString nextEmployeeNumber(db::Connection& c)
{
    // Padding to one width lets even a text comparison rank the numbers properly: "0000000099"
    // stays below "0000000100".
    const QVariant greatest = c.scalar(QStringLiteral("SELECT MAX(MATRICULA) FROM Funcionarios"));
    // MAX over an empty table is NULL, which makes this the first employee.
    if (greatest.isNull() || greatest.toString().trimmed().isEmpty())
        return QStringLiteral("0000000001");
    bool ok = false;
    // "0000000045" is read as 45, raised to 46 and padded back to "0000000046".
    const qlonglong n = greatest.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument("número de funcionário não numérico");
    return QString::number(n + 1).rightJustified(10, u'0');
}

// The key column itself is selected, so a null result means that no row matched.
bool employeeNumberTaken(db::Connection& c, const QString& matricula)
{
    return !c.scalar(QStringLiteral("SELECT MATRICULA FROM Funcionarios WHERE (MATRICULA = :MMATRICULA)"),
                 { { QStringLiteral(":MMATRICULA"), matricula } })
                .isNull();
}

std::optional<EmployeeRow> readEmployee(db::Connection& c, const QString& matricula)
{
    db::Query q(c, QStringLiteral("SELECT * FROM Funcionarios WHERE MATRICULA = :M"));
    q.bind(QStringLiteral(":M"), matricula).exec();
    if (!q.next())
        return std::nullopt;
    return members::rowOf(q);
}

QByteArray employeePhoto(db::Connection& c, const QString& matricula)
{
    // Should a number have several photo rows, the one with the lowest ID is taken, so the choice
    // stays the same from call to call.
    db::Query q(c, QStringLiteral("SELECT FOTO1 FROM FotosFuncionarios WHERE MATRICULA = :M ORDER BY ID"));
    q.bind(QStringLiteral(":M"), matricula).exec();
    return q.next() ? q.blob(QStringLiteral("FOTO1")) : QByteArray();
}

QString clientCardNumber(const QString& matricula, long double clientNumber)
{
    // Adding one half before the cast rounds a positive number to the nearest integer; the cast
    // alone would cut 11.9999 to 11.
    const qlonglong client = qlonglong(clientNumber + 0.5L);
    // Client 12 and "0000000045" give "9" + "012" + "000045" = "9012000045". The first four
    // characters of the number are dropped.
    return QStringLiteral("9") + QString::number(client).rightJustified(3, u'0') + matricula.mid(4, 6);
}

QString fingerprintPrefix(const QString& matricula)
{
    return matricula.left(2);
}

const QStringList& schoolingTexts()
{
    // The position is the stored code: index 0 is "01", index 5 is "06". Reordering or inserting a
    // text would change the meaning of codes already stored.
    static const QStringList texts { QStringLiteral("1º grau incompleto"), QStringLiteral("1º grau completo"),
        QStringLiteral("2º grau incompleto"), QStringLiteral("2º grau completo"), QStringLiteral("3º grau incompleto"),
        QStringLiteral("3º grau completo") };
    return texts;
}

QString schoolingCode(const QString& text)
{
    // The text must match an entry exactly: "2º grau completo" stands at index 3 and gives "04".
    const qsizetype i = schoolingTexts().indexOf(text);
    return i < 0 ? QString() : QString::number(i + 1).rightJustified(2, u'0');
}

QString schoolingText(const QString& code)
{
    bool ok = false;
    // The code is read as a number, so "4" and "04" name the same text; 0, 7 or letters give an
    // empty text.
    const int n = code.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= schoolingTexts().size() ? schoolingTexts().at(n - 1) : QString();
}

const QStringList& hourColumns()
{
    // The window pairs its hour box and day label of index i with entry i, so the order must stay
    // Sunday first.
    static const QStringList columns { QStringLiteral("DOMINGO_HORA"), QStringLiteral("SEGUNDA_HORA"),
        QStringLiteral("TERCA_HORA"), QStringLiteral("QUARTA_HORA"), QStringLiteral("QUINTA_HORA"), QStringLiteral("SEXTA_HORA"),
        QStringLiteral("SABADO_HORA") };
    return columns;
}

// Stops at the first failing check, so the order of the tests is the order in which the user is
// told. Boxes may already have been rewritten when a later check refuses.
std::optional<Refusal> confirmChecks(QHash<QString, QString>& boxes)
{
    auto text = [&boxes](const char* column) { return boxes.value(QString::fromLatin1(column)).trimmed(); };
    const QString cpf = text("CPF");
    // Digits are tested rather than text, so a box holding mere punctuation counts as empty and
    // the CPF stays optional.
    if (!digitsOf(cpf).isEmpty()) {
        if (!VALIDA_CPF(cpf))
            return incorrect(QStringLiteral("CPF"), QStringLiteral("CPF"));
        boxes.insert(QStringLiteral("CPF"), FORMATA_CPF(cpf));
    }
    if (text("SEMANA").isEmpty())
        boxes.insert(QStringLiteral("SEMANA"), QStringLiteral("0"));

    if (text("MATRICULA").isEmpty())
        return Refusal { MENSAGENS(20), QString(), QStringLiteral("MATRICULA") };
    static const char* const required[][2] = { { "NOME", "Nome!" }, { "ENDERECO", "Endereço!" }, { "BAIRRO", "Bairro!" },
        { "CIDADE", "Cidade!" }, { "ESTADO", "Estado!" }, { "SEXO", "Sexo" } };
    for (const auto& r : required)
        if (text(r[0]).isEmpty())
            return incorrect(QString::fromUtf8(r[1]), QString::fromLatin1(r[0]));
    // The box's mask leaves its "-" in the text, so digits are counted instead of characters.
    const QString cep = boxes.value(QStringLiteral("CEP"));
    if (digitsOf(cep).size() != 8)
        return incorrect(QStringLiteral("CEP!"), QStringLiteral("CEP"));

    // A date box holds a real day or nothing; a day that is none (31/02) is
    // refused like an empty one instead of being stored as NULL.
    struct DateBox {
        const char* column;
        // Also the message for a day that does not exist.
        const char* empty;
        // The message for a year before 1900.
        const char* year;
        bool required;
    };
    static const DateBox dates[] = {
        { "DATA_NASCIMENTO", "Data de Nascimento !", "Data de Nascimento - Ano !", true },
        { "DATA_ADMISSAO", "Data de Admissão !", "Data de Admissão - Ano !", true },
        { "DATA_DEMISSAO", "Data de Demissão - Ano !", "Data de Demissão - Ano !", false },
    };
    for (const DateBox& d : dates) {
        const QString typed = boxes.value(QString::fromLatin1(d.column));
        const QString column = QString::fromLatin1(d.column);
        if (digitsOf(typed).isEmpty()) {
            if (d.required)
                return incorrect(QString::fromUtf8(d.empty), column);
            continue;
        }
        const QDate day = parseDate(typed);
        if (!day.isValid())
            return incorrect(QString::fromUtf8(d.empty), column);
    }
    // The years are tested in a second pass, once the dates have proved readable: an impossible
    // dismissal date is told before a birth year of 1850. An empty dismissal date parses as
    // invalid and is passed over.
    for (const DateBox& d : dates) {
        const QDate day = parseDate(boxes.value(QString::fromLatin1(d.column)));
        if (day.isValid() && day.year() < 1900)
            return incorrect(QString::fromUtf8(d.year), QString::fromLatin1(d.column));
    }
    // The test asks whether the text is a number, not whether it is above zero; a parsed zero
    // passes.
    if (text("SALARIO").isEmpty() || !ui::numberOf(text("SALARIO")))
        return incorrect(QStringLiteral("Salário!"), QStringLiteral("SALARIO"));
    if (text("TIPO") != QLatin1String("M") && text("TIPO") != QLatin1String("H"))
        return incorrect(QStringLiteral("Tipo!"), QStringLiteral("TIPO"));
    if (text("CARGO").isEmpty())
        return incorrect(QStringLiteral("Cargo"), QStringLiteral("CARGO"));
    if (text("MENSALIDADE").isEmpty() || !ui::numberOf(text("MENSALIDADE")))
        return incorrect(QStringLiteral("Mensalidade!"), QStringLiteral("MENSALIDADE"));
    if (text("REPASSE").isEmpty() || !ui::numberOf(text("REPASSE")))
        return incorrect(QStringLiteral("Repasse!"), QStringLiteral("REPASSE"));
    // The box holds the text of the drop-down, so a text without a code counts as no schooling.
    if (schoolingCode(boxes.value(QStringLiteral("ESCOLARIDADE"))).isEmpty())
        return incorrect(QStringLiteral("Escolaridade"), QStringLiteral("ESCOLARIDADE"));
    return std::nullopt;
}

bool asksForHours(const QHash<QString, QString>& boxes)
{
    if (boxes.value(QStringLiteral("TIPO")) != QLatin1String("H"))
        return false;
    // "00:00" counts as an hour given, so the question is not asked once a box holds it.
    for (const QString& column : hourColumns())
        if (!boxes.value(column).trimmed().isEmpty())
            return false;
    return true;
}

db::PostingResult saveEmployee(db::Connection& c, const EmployeeSave& save)
{
    const QString number = save.employee.value(QStringLiteral("MATRICULA")).toString();
    const QString branch = globals().FILIAL_ATUAL;
    return db::post(c, [&](db::Posting& p) {
        // Tested again inside the posting, because the check made on Enter may be out of date by
        // now. A change skips it, since its own number is in the table.
        if (save.insert && employeeNumberTaken(c, number))
            return p.refuse(MENSAGENS(14));
        p.step(kPhotos, [&] {
            // FILIAL is set in each case, so the update has a column to write even when the
            // picture stays.
            db::Values photo { { QStringLiteral("FILIAL"), branch } };
            // No value leaves FOTO1 out of the statement, an empty array writes NULL, and other
            // content is stored as it is.
            if (save.photo)
                photo.append({ QStringLiteral("FOTO1"),
                    save.photo->isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(*save.photo) });
            // No row updated means that the photo row is missing; it is then inserted, with the
            // number added as a column.
            if (db::updateRows(c, kPhotos, photo, QStringLiteral("MATRICULA = :M"), { { QStringLiteral(":M"), number } }) == 0) {
                photo.prepend({ QStringLiteral("MATRICULA"), number });
                db::insertRow(c, kPhotos, photo);
            }
        });
        db::Values row;
        // The number is the key of the update and is not rewritten there; the insert puts it back
        // in front.
        for (auto it = save.employee.cbegin(); it != save.employee.cend(); ++it)
            if (it.key() != QLatin1String("MATRICULA"))
                row.append({ it.key(), it.value() });
        row.append({ QStringLiteral("FILIAL"), branch });
        // Worked out anew on each save, so the card number follows the client number in the
        // globals.
        row.append({ QStringLiteral("MATRICULACLIENTE"), clientCardNumber(number, globals().NUMERO_CLIENTE) });
        if (save.insert) {
            row.prepend({ QStringLiteral("MATRICULA"), number });
            p.insert(kEmployees, row);
        } else {
            p.update(kEmployees, row, QStringLiteral("MATRICULA = :M"), { { QStringLiteral(":M"), number } });
        }
        return true;
    });
}

db::PostingResult deleteEmployee(db::Connection& c, const QString& matricula)
{
    return db::post(c, [&](db::Posting& p) {
        const db::Params key { { QStringLiteral(":M"), matricula } };
        // The count of deleted photo rows is ignored, so an employee without one can still be
        // deleted.
        p.step(kPhotos, [&] { c.exec(QStringLiteral("DELETE FROM FotosFuncionarios WHERE MATRICULA = :M"), key); });
        p.step(kEmployees, [&] {
            // No row means that the employee is already gone; the exception makes the posting fail
            // instead of reporting a deletion.
            if (c.exec(QStringLiteral("DELETE FROM Funcionarios WHERE MATRICULA = :M"), key) == 0)
                throw db::DbError(QStringLiteral("nenhuma linha excluída"));
        });
        return true;
    });
}

} // namespace qv::staff
