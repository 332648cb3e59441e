/*
 * Builds the SQL and the printed layouts of two employee reports, the list by job and the
 * birthdays of a month, both driven by one EmployeeQuery. The query functions return a bound query
 * that has not run yet; its rows then feed a report or mailingAddresses. Each layout relies on the
 * sort order of its query: the list breaks its groups on CARGO and the birthdays on DIA, so the
 * ORDER BY and the group have to change together. Fields are read by column name, so the SELECT
 * lists must keep the names the layouts use.
 */
#include "staff/employeequeries.h"

#include "core/clock.h"
#include "platform/report/listing.h"

namespace qv::staff {
namespace {

// The fragments end in a space so that the next condition or the ORDER BY can be appended
// directly. The column carries no table prefix, which also suits the aliased birthday query
// because each statement reads a single table.
QString situationLine(EmployeeQuery::Situation s)
{
    switch (s) {
    case EmployeeQuery::Situation::Active:
        return QStringLiteral("AND (DATA_DEMISSAO IS NULL) ");
    case EmployeeQuery::Situation::Inactive:
        return QStringLiteral("AND (DATA_DEMISSAO IS NOT NULL) ");
    case EmployeeQuery::Situation::All:
        break;
    }
    return QString();
}

} // namespace

db::Query employeeListQuery(db::Connection& c, const EmployeeQuery& q)
{
    QString sql = QStringLiteral("SELECT CARGO, MATRICULA, NOME, TELEFONE, SALARIO, DATA_DEMISSAO, EMAIL "
                                 "FROM Funcionarios "
                                 "WHERE (MATRICULA >= :MINICIAL) AND (MATRICULA <= :MFINAL) ");
    // The placeholder is in the SQL only when a sex is chosen, and the bind further down repeats
    // this test. The two must stay in step, or a value and its placeholder would no longer match.
    if (q.sex != u'T')
        sql += QStringLiteral("AND (SEXO = :MSEXO) ");
    sql += situationLine(q.situation);
    // Rows written before the column had a value are not outsourced.
    sql += q.outsourced ? QStringLiteral("AND (TERCERIZADO = 1) ") : QStringLiteral("AND (COALESCE(TERCERIZADO, 0) = 0) ");
    sql += q.byNumber ? QStringLiteral("ORDER BY CARGO, MATRICULA")
                      : QStringLiteral("ORDER BY CARGO, %1").arg(c.dialect().nameOrder(QStringLiteral("NOME")));
    db::Query query(c, sql);
    query.bind(QStringLiteral(":MINICIAL"), q.first).bind(QStringLiteral(":MFINAL"), q.last);
    if (q.sex != u'T')
        query.bind(QStringLiteral(":MSEXO"), QString(q.sex));
    return query;
}

db::Query birthdayQuery(db::Connection& c, const EmployeeQuery& q)
{
    const db::Dialect& d = c.dialect();
    const QString day = d.datePart(db::DatePart::Day, QStringLiteral("A.DATA_NASCIMENTO"));
    // The day expression fills %1 in three places and the month expression fills %2. One arg call
    // replaces both markers in a single pass, so a percent sign inside an expression is not taken
    // for a marker.
    QString sql = QStringLiteral("SELECT %1 AS DIA, A.MATRICULA, A.NOME, A.DATA_NASCIMENTO, A.TELEFONE, A.DATA_DEMISSAO, A.EMAIL "
                                 "FROM Funcionarios A "
                                 "WHERE (%2 = :MPMES) AND (%1 >= :MPDIA1) AND (%1 <= :MPDIA2) ")
                      .arg(day, d.datePart(db::DatePart::Month, QStringLiteral("A.DATA_NASCIMENTO")));
    if (q.sex != u'T')
        sql += QStringLiteral("AND (A.SEXO = :MSEXO) ");
    sql += situationLine(q.situation);
    // Position 1 is DIA, so the day must remain the first column of the SELECT for the report's
    // groups to hold together.
    sql += q.byNumber ? QStringLiteral("ORDER BY 1, A.MATRICULA")
                      : QStringLiteral("ORDER BY 1, %1").arg(d.nameOrder(QStringLiteral("A.NOME")));
    db::Query query(c, sql);
    query.bind(QStringLiteral(":MPMES"), q.month)
        .bind(QStringLiteral(":MPDIA1"), q.firstDay)
        .bind(QStringLiteral(":MPDIA2"), q.lastDay);
    if (q.sex != u'T')
        query.bind(QStringLiteral(":MSEXO"), QString(q.sex));
    return query;
}

std::optional<QDate> birthdayBound(const QString& day, int month)
{
    bool ok = false;
    const int d = day.trimmed().toInt(&ok);
    // Text that is not a number becomes day 0, which QDate rejects, so it ends like day 31 in
    // month 4: no date.
    const QDate date(Clock::today().year(), month, ok ? d : 0);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Reads the query to its end, so it must already have run and its rows cannot be read again
// afterwards. An empty list with anyRow true means employees were found but none has an address.
// Repeated addresses are kept.
QStringList mailingAddresses(db::Query& rows, bool* anyRow)
{
    QStringList addresses;
    if (anyRow)
        *anyRow = false;
    while (rows.next()) {
        if (anyRow)
            *anyRow = true;
        const QString address = rows.text(QStringLiteral("EMAIL")).trimmed();
        if (!address.isEmpty())
            addresses << address;
    }
    return addresses;
}

void employeeListLayout(report::Report& r, const EmployeeQuery& q)
{
    report::listingPage(r, q.first, q.last);
    const QString money = QStringLiteral("R$ #,###,##0.00");
    report::listingColumns(r,
        { { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 25 },
            { QStringLiteral("Nome do Funcionário"), QStringLiteral("NOME"), 75 },
            { QStringLiteral("Telefone"), QStringLiteral("TELEFONE"), 35 },
            { QStringLiteral("Salário"), QStringLiteral("SALARIO"), 45, Qt::AlignRight, money } });
    const auto job = [](const report::Context& c) { return c.text(QStringLiteral("CARGO")); };
    report::Group& g = r.group(QStringLiteral("CARGO"));
    g.header(6).expr(0, 0, r.width(), 5, job).bold();
    // The lambda takes job by value because the expression is evaluated when the report is
    // produced, after this function has returned.
    g.continuation(6).expr(0, 0, r.width(), 5, [job](const report::Context& c) { return job(c) + QStringLiteral("    cont."); });
    report::Band& foot = g.footer(8);
    foot.label(0, 1, 50, 5, QStringLiteral("Total de Funcionário(s) :"));
    foot.count(50, 1, 20, 5).mask(QStringLiteral("###0")).right();
    foot.label(110, 1, 20, 5, QStringLiteral("Total :")).right();
    foot.sum(135, 1, 55, 5, QStringLiteral("SALARIO")).mask(money).right();
    report::Band& sum = r.summary(9);
    sum.line(0, 1, r.width(), 1);
    sum.label(0, 2, 60, 5, QStringLiteral("Total Geral de Funcionário(s) :")).bold();
    sum.count(60, 2, 20, 5).mask(QStringLiteral("###0")).right().bold();
    sum.label(105, 2, 25, 5, QStringLiteral("Total Geral")).right().bold();
    sum.sum(135, 2, 55, 5, QStringLiteral("SALARIO")).mask(money).right().bold();
}

void birthdayLayout(report::Report& r, const EmployeeQuery& q)
{
    const auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    report::listingPage(r,
        QStringLiteral("Mês : ") + two(q.month) + QStringLiteral("    Dia : ") + two(q.firstDay) + QStringLiteral(" a ")
            + two(q.lastDay));
    // The day heads its group, so its column has a heading and no field.
    report::Band& heads = r.columnHeader(7);
    // Headings and detail fields share their left edges by hand: 37 wide 25 ends at 62, and the
    // next column starts at 64. Moving a column means changing both bands.
    heads.label(0, 1, 35, 5, QStringLiteral("Dia do Aniverário")).bold();
    heads.label(37, 1, 25, 5, QStringLiteral("Matrícula ")).bold();
    heads.label(64, 1, 80, 5, QStringLiteral("Nome do Funcionário")).bold();
    // Without the telephone the heading is blank and the detail field below is left out.
    heads.label(146, 1, 40, 5, q.telephone ? QStringLiteral("Telefone") : QString()).bold();
    heads.line(0, 6.5, r.width(), 6.5);
    report::Band& detail = r.detail(5);
    detail.field(37, 0, 25, 5, QStringLiteral("MATRICULA"));
    detail.field(64, 0, 80, 5, QStringLiteral("NOME"));
    if (q.telephone)
        detail.field(146, 0, 40, 5, QStringLiteral("TELEFONE"));
    report::Group& g = r.group(QStringLiteral("DIA"));
    g.header(6).field(0, 0, 30, 5, QStringLiteral("DIA")).mask(QStringLiteral("00")).bold();
    report::Band& foot = g.footer(8);
    foot.label(0, 1, 50, 5, QStringLiteral("Total de Funcionário(s) :"));
    foot.count(50, 1, 20, 5).mask(QStringLiteral("###0")).right();
}

} // namespace qv::staff
