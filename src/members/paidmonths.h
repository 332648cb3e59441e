#pragma once
#include "core/money.h"
#include "platform/db/connection.h"

#include <QString>
#include <array>
#include <optional>

namespace qv::members {

// The six columns of one month of RECEBE. Names come from this fixed list
// only: September's paid date is SEP while its other columns use SET.
struct MonthColumns {
    int month = 0;
    QString label; // paid date as dd/mm/yyyy text; empty = not paid
    QString value; // VALOR_...
    QString receipt; // ..._NumeroSequencial
    QString receptionist; // ..._RECEPC
    QString operatorCode; // ..._OPE
    QString user; // ..._USU
};

// Month 1 to 12; throws std::out_of_range for any other.
const MonthColumns& monthColumns(int month);
const std::array<MonthColumns, 12>& allMonthColumns();

// "2024" for RECEBE.ANO and RECEB.ANO; "09" for RECEB.MES.
QString yearText(int year);
QString monthText(int month);

// One month of a member's year row.
struct PaidMonth {
    QString label;
    Money value;
    int receipt = 0;
    QString receptionist;
    QString operatorCode;
    QString user;
    // NULL and the empty text alike mean not paid.
    bool isPaid() const { return !label.isEmpty(); }
};

// A member's RECEBE row of one year.
struct YearRow {
    QString matricula;
    QString year;
    QString filial;
    int pdr = 0;
    std::array<PaidMonth, 12> months;
    const PaidMonth& month(int m) const { return months.at(m - 1); }
};

std::optional<YearRow> readYearRow(db::Connection& c, const QString& matricula, int year);

// Appends the member's row of the year (MATRICULA, ANO and FILIAL only) when
// he has none. True when it was appended. Throws db::DbError.
bool ensureYearRow(db::Connection& c, const QString& matricula, int year, const QString& filial);

// Writes one month's six columns into the member's existing row of the year.
// Throws db::DbError, also when the row is missing.
void writeMonth(db::Connection& c, const QString& matricula, int year, int month, const PaidMonth& paid);

// The member's year row names the branch and workstation that last posted
// into it. Throws db::DbError, also when the row is missing.
void stampYearRow(db::Connection& c, const QString& matricula, int year, const QString& filial, int pdr);

// True when RECEB holds the month as paid by the member: the test of the
// defaulter and follow-up lists (a lock month, which has no RECEB row, is not).
bool monthPaid(db::Connection& c, const QString& matricula, int month, int year);

} // namespace qv::members
