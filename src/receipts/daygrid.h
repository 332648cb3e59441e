#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace qv::receipts {

// One bookable hour of an evaluators' timetable: the evaluator on duty from
// Monday (0) to Saturday (5); blank means no evaluation then.
struct TimetableRow {
    QString hora;
    std::array<QString, 6> avaliadores;
};

// A booked evaluation as the day grid marks it.
struct Booking {
    QString hora;
    QString matricula;
};

// What a chosen and a booked hour show in the evaluator column.
inline const QString kChosenHour = QStringLiteral("A G E N D A D O");
inline const QString kBookedPrefix = QStringLiteral(" MT ");

// A day of a timetable: the weekday over the evaluator column, then one row
// per hour (rows are numbered from 1, as the grid shows them under row 0).
struct DayGrid {
    QString weekday;
    QStringList hours;
    QStringList cells;

    int rows() const { return int(hours.size()); }
    // Column 0 is the hour, column 1 the evaluator or the booking.
    QString cell(int column, int row) const;
    // A cell already taken: booked, or the hour just chosen.
    bool taken(int column, int row) const;
};

// VERIFICA_DIA: the day's weekday, its hours with that weekday's evaluators,
// and every booking of the day over the hour it holds (a later booking of one
// hour shows over an earlier one). A Sunday has no evaluators: the hours
// shown stay and only the bookings are marked on them.
DayGrid VERIFICA_DIA(
    const QDate& day, const QList<TimetableRow>& timetable, const QList<Booking>& bookings, const DayGrid& shown = {});

// A click on a cell of the day grid, with the row of the hour marked last (0
// for none): whether the day must be rebuilt first (which takes that mark
// away) and whether the clicked hour becomes the chosen one.
struct HourClick {
    bool rebuild = false;
    bool choose = false;
};
HourClick chooseHour(const DayGrid& grid, int column, int row, int markedRow);

// The weekday names the grid shows, Monday = 1 ... Sunday = 7.
QString weekdayName(int dayOfWeek);

} // namespace qv::receipts
