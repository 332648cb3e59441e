#pragma once
#include "core/money.h"
#include "platform/charts/chartdata.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// What the management charts count, read without a widget and laid out as
// chart set-ups.

namespace qv::reports {

// ---- one month's revenue per kind of receipt

struct RevenueKind {
    QString title;
    std::optional<Money> value; // none: no row in the month, no bar
};

// The ten kinds in legend order; the month and year as typed ("08", "2020"):
// a month outside 1 to 12 or a year that is no number finds nothing.
QList<RevenueKind> monthlyRevenue(db::Connection& c, const QString& month, const QString& year);
charts::ChartSpec monthlyRevenueChart(const QList<RevenueKind>& kinds, const QString& month, const QString& year);

// ---- each month of a year from the cash registers' totals

// January to December; a month without registers is 0. One query grouped by
// month in place of the twelve month queries QRYJANEIRO to QRYDEZEMBRO.
std::array<Money, 12> yearlyRevenue(db::Connection& c, int year);
charts::ChartSpec yearlyRevenueChart(const std::array<Money, 12>& before, const std::array<Money, 12>& chosen, int year);

// ---- paid months per fee and plan length

struct MonthsSlice {
    int months = 0; // 1: monthly fees (and one-month plans, a slice of their own)
    int total = 0;
};
// The paid months whose reference month lies from first's to last's month.
QList<MonthsSlice> membersPerFeeAndPlan(db::Connection& c, const QDate& first, const QDate& last);
charts::ChartSpec membersPerFeeAndPlanChart(const QList<MonthsSlice>& slices, const QString& firstText, const QString& lastText);

// ---- accesses per hour

struct Attendance {
    std::array<int, 24> hours {};
    int total = 0;
    bool any = false; // the period had accesses at all (before the weekday)
};
// The let-through accesses of the period per hour; weekday 1 (Monday) to 7
// (Sunday) keeps only the days of that weekday, 0 every day.
Attendance attendance(db::Connection& c, const QDate& first, const QDate& last, int weekday = 0);

enum class HourOrder { Default, Crescente, Decrescente };
// weekdayName: the weekday window's ending of the title ("Quata"); empty for the hour window.
charts::ChartSpec attendanceChart(
    const Attendance& a, HourOrder order, const QDate& first, const QDate& last, const QString& weekdayName = QString());

// TempFrequencia: the hours with accesses, kept per connection.
inline const QString kFrequencyTable = QStringLiteral("TempFrequencia");
db::TableDef frequencyTable();
// Emptied, then one row per hour with accesses, in hour order. Throws db::DbError.
void fillFrequencyTable(db::Connection& c, const Attendance& a);

} // namespace qv::reports
