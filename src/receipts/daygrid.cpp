/*
 * Builds the two-column picture of one timetable day and decides what a click on it does.
 * VERIFICA_DIA fills hours and cells side by side, then writes the bookings over the evaluators.
 * The methods cell and taken read that grid back, and chooseHour rests its answer on them without
 * changing the grid.
 */
#include "receipts/daygrid.h"

namespace qv::receipts {

QString DayGrid::cell(int column, int row) const
{
    if (row < 1 || row > rows())
        return row == 0 && column == 1 ? weekday : (row == 0 && column == 0 ? QStringLiteral("Hora") : QString());
    return column == 0 ? hours.at(row - 1) : cells.at(row - 1);
}

bool DayGrid::taken(int column, int row) const
{
    const QString c = cell(column, row);
    return c == kChosenHour || c.startsWith(kBookedPrefix);
}

QString weekdayName(int dayOfWeek)
{
    static const char* const names[] = { "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado", "Domingo" };
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf8(names[dayOfWeek - 1]) : QString();
}

DayGrid VERIFICA_DIA(const QDate& day, const QList<TimetableRow>& timetable, const QList<Booking>& bookings, const DayGrid& shown)
{
    DayGrid g;
    const int n = int(timetable.size());
    const int weekday = day.dayOfWeek();
    g.weekday = weekdayName(weekday);
    if (weekday == Qt::Sunday) {
        g.hours = shown.hours.mid(0, n);
        while (g.hours.size() < n)
            g.hours.append(QString());
        for (int i = 0; i < n; ++i)
            g.cells.append(QString());
    } else {
        for (const TimetableRow& row : timetable) {
            g.hours.append(row.hora);
            // The day must be valid here: dayOfWeek() gives 0 for an invalid date, and the index
            // -1 would make std::array::at throw.
            const QString& evaluator = row.avaliadores.at(weekday - 1);
            g.cells.append(evaluator.trimmed().isEmpty() ? QString() : evaluator);
        }
    }
    for (const Booking& b : bookings)
        for (int i = 0; i < n; ++i)
            if (g.hours.at(i) == b.hora)
                g.cells[i] = kBookedPrefix + b.matricula;
    return g;
}

HourClick chooseHour(const DayGrid& grid, int column, int row, int markedRow)
{
    HourClick click;
    // With row 2 marked, a click on free row 5 asks for a rebuild; one on row 2 itself or on a
    // booked row does not.
    click.rebuild = markedRow > 0 && row != markedRow && !grid.taken(column, row);
    click.choose = row > 0 && column > 0 && !grid.cell(column, row).isEmpty() && !grid.taken(column, row);
    return click;
}

} // namespace qv::receipts
