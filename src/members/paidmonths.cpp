/*
 * Reads and writes a member's yearly payment row in RECEBE, where each month has six columns, and
 * asks RECEB whether a month is paid. One table of column names, built once, serves both
 * readYearRow and writeMonth, so the two cannot disagree on a column. Writers update an existing
 * row and throw when there is none, so ensureYearRow has to come first for a member new to the
 * year. The conditions on member and year come from one shared text.
 */
#include "members/paidmonths.h"

#include "platform/db/rows.h"

#include <stdexcept>

namespace qv::members {
namespace {

std::array<MonthColumns, 12> buildMonthColumns()
{
    // Paid-date column, value column, then the abbreviation the other four
    // columns use (September's paid date is SEP, the others SET).
    static const char* const kNames[12][3]
        = { { "JAN", "VALOR_JAN", "JAN" }, { "FEV", "VALOR_FEV", "FEV" }, { "MAR", "VALOR_MAR", "MAR" },
              { "ABR", "VALOR_ABR", "ABR" }, { "MAI", "VALOR_MAI", "MAI" }, { "JUN", "VALOR_JUN", "JUN" },
              { "JUL", "VALOR_JUL", "JUL" }, { "AGO", "VALOR_AGO", "AGO" }, { "SEP", "VALOR_SET", "SET" },
              { "OUT", "VALOR_OUT", "OUT" }, { "NOV", "VALOR_NOV", "NOV" }, { "DEZ", "VALOR_DEZ", "DEZ" } };
    std::array<MonthColumns, 12> out;
    for (int i = 0; i < 12; ++i) {
        // Index 8 gives month 9 with SEP and VALOR_SET, then SET_NumeroSequencial, SET_RECEPC,
        // SET_OPE and SET_USU.
        const QString abbr = QString::fromLatin1(kNames[i][2]);
        out[i] = { i + 1, QString::fromLatin1(kNames[i][0]), QString::fromLatin1(kNames[i][1]),
            abbr + QStringLiteral("_NumeroSequencial"), abbr + QStringLiteral("_RECEPC"), abbr + QStringLiteral("_OPE"),
            abbr + QStringLiteral("_USU") };
    }
    return out;
}

// The placeholders :M and :A are filled by memberYear; a name changed here must change there too.
const QString kMemberYear = QStringLiteral("MATRICULA = :M AND ANO = :A");

db::Params memberYear(const QString& matricula, int year)
{
    return { { QStringLiteral(":M"), matricula }, { QStringLiteral(":A"), yearText(year) } };
}

} // namespace

const std::array<MonthColumns, 12>& allMonthColumns()
{
    // Built on the first call and kept until the program ends, so the references handed out by
    // monthColumns stay valid.
    static const std::array<MonthColumns, 12> columns = buildMonthColumns();
    return columns;
}

const MonthColumns& monthColumns(int month)
{
    // Checked before month - 1 is used as an index, since operator[] of std::array promises no
    // range check and month 0 would fall before January.
    if (month < 1 || month > 12)
        throw std::out_of_range("mês fora de 1 a 12");
    return allMonthColumns()[month - 1];
}

QString yearText(int year)
{
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

QString monthText(int month)
{
    return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

std::optional<YearRow> readYearRow(db::Connection& c, const QString& matricula, int year)
{
    // The first row is the one every writer edits.
    db::Query q(
        c, QStringLiteral("SELECT * FROM RECEBE WHERE ") + kMemberYear + QStringLiteral(" ORDER BY ID") + c.dialect().limit(1));
    q.bind(memberYear(matricula, year));
    if (!q.first())
        return std::nullopt;
    YearRow row;
    row.matricula = q.text(QStringLiteral("MATRICULA"));
    row.year = q.text(QStringLiteral("ANO"));
    row.filial = q.text(QStringLiteral("FILIAL"));
    row.pdr = q.integer(QStringLiteral("PDR"));
    for (const MonthColumns& m : allMonthColumns()) {
        PaidMonth& p = row.months[m.month - 1];
        p.label = q.text(m.label);
        p.value = q.money(m.value);
        p.receipt = q.integer(m.receipt);
        p.receptionist = q.text(m.receptionist);
        p.operatorCode = q.text(m.operatorCode);
        p.user = q.text(m.user);
    }
    return row;
}

bool ensureYearRow(db::Connection& c, const QString& matricula, int year, const QString& filial)
{
    // An existing row is left as it is, its FILIAL included, so calling this again for the same
    // year adds nothing.
    const QVariant found = c.scalar(
        QStringLiteral("SELECT 1 FROM RECEBE WHERE ") + kMemberYear + c.dialect().limit(1), memberYear(matricula, year));
    if (found.isValid())
        return false;
    db::insertRow(c, QStringLiteral("RECEBE"),
        { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("ANO"), yearText(year) },
            { QStringLiteral("FILIAL"), filial } });
    return true;
}

namespace {

void writeYearRow(db::Connection& c, const QString& matricula, int year, const db::Values& values)
{
    // The lowest ID is the row readYearRow finds with ORDER BY ID, so when a member has two rows
    // for a year, reads and writes meet on the same one.
    const int changed = db::updateRows(c, QStringLiteral("RECEBE"), values,
        QStringLiteral("ID = (SELECT MIN(ID) FROM RECEBE WHERE ") + kMemberYear + u')', memberYear(matricula, year));
    if (changed == 0)
        throw db::DbError(QStringLiteral("RECEBE sem a linha de %1 em %2").arg(matricula, yearText(year)));
}

} // namespace

void writeMonth(db::Connection& c, const QString& matricula, int year, int month, const PaidMonth& paid)
{
    // A bad month throws here, before any SQL runs. All six columns are replaced together, so a
    // default PaidMonth empties the label and the month reads as unpaid again.
    const MonthColumns& m = monthColumns(month);
    writeYearRow(c, matricula, year,
        { { m.label, paid.label }, { m.value, paid.value.toVariant() }, { m.receipt, paid.receipt },
            { m.receptionist, paid.receptionist }, { m.operatorCode, paid.operatorCode }, { m.user, paid.user } });
}

void stampYearRow(db::Connection& c, const QString& matricula, int year, const QString& filial, int pdr)
{
    writeYearRow(c, matricula, year, { { QStringLiteral("FILIAL"), filial }, { QStringLiteral("PDR"), pdr } });
}

bool monthPaid(db::Connection& c, const QString& matricula, int month, int year)
{
    db::Params params = memberYear(matricula, year);
    params.append({ QStringLiteral(":MES"), monthText(month) });
    return c
        .scalar(
            QStringLiteral("SELECT 1 FROM RECEB WHERE ") + kMemberYear + QStringLiteral(" AND MES = :MES") + c.dialect().limit(1),
            params)
        .isValid();
}

} // namespace qv::members
