/*
 * Reads the evaluation timetables and their bookings, and maps each kind of evaluation to its
 * setting name and its two tables. The queries take their table names from timetableTable and
 * bookingTable, while member and date are bound as parameters. The rows from timetable and
 * bookingsOn are what the day grid's VERIFICA_DIA combines into one day.
 */
#include "receipts/evaluationagenda.h"

#include "shell/stafflist.h"

namespace qv::receipts {

// These texts are compared with the stored setting by scheduled, so "Nutricion" must keep exactly
// this spelling.
QString kindName(EvaluationKind kind)
{
    switch (kind) {
    case EvaluationKind::Medica:
        return QStringLiteral("Médica");
    case EvaluationKind::Funcional:
        return QStringLiteral("Funcional");
    case EvaluationKind::Nutricional:
        return QStringLiteral("Nutricion");
    }
    return {};
}

// A table name cannot be a bound parameter in SQL, so it is put into the statement text; it comes
// from these fixed strings.
QString timetableTable(EvaluationKind kind)
{
    switch (kind) {
    case EvaluationKind::Medica:
        return QStringLiteral("AgendaMedica");
    case EvaluationKind::Funcional:
        return QStringLiteral("AgendaFuncional");
    case EvaluationKind::Nutricional:
        return QStringLiteral("AgendaNutricionista");
    }
    return {};
}

QString bookingTable(EvaluationKind kind)
{
    switch (kind) {
    case EvaluationKind::Medica:
        return QStringLiteral("AgendadoMedica");
    case EvaluationKind::Funcional:
        return QStringLiteral("AgendadoFuncional");
    case EvaluationKind::Nutricional:
        return QStringLiteral("AgendadoNutricionista");
    }
    return {};
}

// "Todas" books every kind; otherwise the trimmed setting must equal the kind's name, case and
// accent included.
bool scheduled(const QString& qualAvaliacao, EvaluationKind kind)
{
    const QString q = qualAvaliacao.trimmed();
    return q == kindName(kind) || q == QLatin1String("Todas");
}

EvaluationKind kindOf(EvaluationItem item)
{
    switch (item) {
    case EvaluationItem::Medica:
        return EvaluationKind::Medica;
    case EvaluationItem::Funcional:
    case EvaluationItem::Reavaliacao:
        return EvaluationKind::Funcional;
    case EvaluationItem::Nutricional:
        return EvaluationKind::Nutricional;
    }
    return EvaluationKind::Medica;
}

QString evaluationText(EvaluationItem item, const QString& when)
{
    // The labels follow the order of EvaluationItem, whose value is the index, so a new or moved
    // item needs the same change here. Each is padded to 23 characters so that the times line up.
    static const char* const labels[]
        = { "Avaliacao Medica     : ", "Avaliacao Funcional  : ", "Reavaliacao Funcional: ", "Avaliacao Nutricional: " };
    return QString::fromLatin1(labels[int(item)]) + when;
}

bool bookedOnTimetable(db::Connection& c, const QString& qualAvaliacao, EvaluationKind kind)
{
    // The timetable is counted only when the setting books this kind.
    return scheduled(qualAvaliacao, kind) && timetableRows(c, kind) > 0;
}

QString evaluatorName(db::Connection& c, const QString& matricula)
{
    // A blank number is answered without a query.
    if (matricula.trimmed().isEmpty())
        return QString();
    return c.scalar(QStringLiteral("SELECT NOME FROM Funcionarios WHERE MATRICULA = :M"), { { QStringLiteral(":M"), matricula } })
        .toString();
}

QList<TimetableRow> timetable(db::Connection& c, EvaluationKind kind)
{
    db::Query q(c,
        QStringLiteral("SELECT HORA, AVALIADOR_SEGUNDA, AVALIADOR_TERCA, AVALIADOR_QUARTA, AVALIADOR_QUINTA, "
                       "AVALIADOR_SEXTA, AVALIADOR_SABADO FROM %1 ORDER BY HORA")
            .arg(timetableTable(kind)));
    q.exec();
    QList<TimetableRow> rows;
    while (q.next()) {
        TimetableRow row;
        row.hora = q.value(0).toString();
        // Column 0 is the hour, so day d is in column d + 1: Thursday, index 3, comes from column
        // 4.
        for (int d = 0; d < 6; ++d)
            row.avaliadores[d] = q.value(d + 1).toString();
        rows.append(row);
    }
    return rows;
}

int timetableRows(db::Connection& c, EvaluationKind kind)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(timetableTable(kind))).toInt();
}

QList<Booking> bookingsOn(db::Connection& c, EvaluationKind kind, const QDate& day)
{
    // The range runs up to but not including the next day, so a DATA that carries a time of day is
    // still found. Ordering by ID lets the later booking win when the grid writes them in turn.
    db::Query q(
        c, QStringLiteral("SELECT HORA, MATRICULA FROM %1 WHERE DATA >= :D AND DATA < :N ORDER BY ID").arg(bookingTable(kind)));
    q.bind(QStringLiteral(":D"), day);
    q.bind(QStringLiteral(":N"), day.addDays(1));
    q.exec();
    QList<Booking> rows;
    while (q.next())
        rows.append({ q.value(0).toString(), q.value(1).toString() });
    return rows;
}

std::optional<FutureBooking> futureBooking(db::Connection& c, EvaluationKind kind, const QString& matricula, const QDate& from)
{
    // The latest of them, when there are several.
    db::Query q(c,
        QStringLiteral("SELECT MATRICULA, DATA, HORA FROM %1 WHERE MATRICULA = :M AND DATA >= :D ORDER BY DATA DESC, ID DESC")
                .arg(bookingTable(kind))
            + c.dialect().limit(1));
    q.bind(QStringLiteral(":M"), matricula);
    q.bind(QStringLiteral(":D"), from);
    if (!q.first())
        return std::nullopt;
    return FutureBooking { q.text(QStringLiteral("MATRICULA")), q.date(QStringLiteral("DATA")), q.text(QStringLiteral("HORA")) };
}

QStringList evaluatorLines(db::Connection& c)
{
    QStringList lines;
    // The code must stay at the end of the line: the calendar gets it back by cutting off the last
    // ten characters of the chosen text.
    for (const shell::StaffMember& m : shell::teacherList(c))
        lines.append(m.name + QStringLiteral(" - ") + m.code);
    return lines;
}

} // namespace qv::receipts
