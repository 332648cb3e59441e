/*
 * Turns database totals into chart descriptions: revenue of a month by kind, revenue of two years
 * by month, members per fee and plan, and accesses per hour. Each subject has a function that
 * queries and returns plain values, and another that builds the ChartSpec from those values
 * without touching the database. The monthly pair shares kindSources() by position, so its list
 * must reach the chart in the order it was read. Attendance counts can also be stored as rows,
 * with frequencyTable describing the table and fillFrequencyTable replacing its contents.
 */
#include "reports/charts.h"

#include "core/dates.h"
#include "core/numbers.h"
#include "core/routines.h"
#include "platform/db/schema.h"

#include <algorithm>

namespace qv::reports {

namespace {

// Callers pass the last day itself and the day after is bound: a year ending on 31 December 2024
// binds 1 January 2025. The names must stay those used in range().
db::Params dayParams(const QDate& first, const QDate& last)
{
    return { { QStringLiteral(":MINICIAL"), first }, { QStringLiteral(":MFINAL"), last.addDays(1) } };
}

QString range(const db::Dialect& d, const QString& column)
{
    return d.dayRange(column, QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL"));
}

// One source of monthly revenue: where its amounts are, which date places them in a month and how
// its bar is drawn.
struct KindSource {
    // Holds accented text and is read as UTF-8; the three texts below are plain ASCII that goes
    // into the SQL.
    const char* title;
    const char* table;
    // Placed inside SUM(), so it can be an expression as well as a column.
    const char* sum;
    const char* date;
    QColor color;
};

// The legend's order.
const std::array<KindSource, 10>& kindSources()
{
    // The position ties a row to its bar's colour in monthlyRevenueChart. For Shop, 2 units at
    // 10.00 with a discount of 3.00 add 17.00.
    static const std::array<KindSource, 10> k { {
        { "Matrícula", "MATRICULA", "VALOR_MATRICULA", "DATA_PAGTO", QColor(0x1f, 0x4e, 0x9c) },
        { "Avaliação Médica", "MEDICA", "VALOR_MEDICA", "DATA_PAGTO", Qt::yellow },
        { "Avaliação Funcional", "FUNCIONAL", "VALOR_FUNCIONAL", "DATA_PAGTO", Qt::gray },
        { "Reavaliação Funcional", "REAVALIACAOFUNCIONAL", "VALOR_REAVALIACAO", "DATA_PAGTO", Qt::red },
        { "Nutricionista", "NUTRICIONISTA", "VALOR_NUTRICIONISTA", "DATA_PAGTO", QColor(0x80, 0x40, 0xc0) },
        { "Mensal", "RECEB", "VALOR", "DATA", QColor(0xff, 0x80, 0x00) },
        { "Trancamento", "TRANCAMENTO", "VALOR_TRANCAMENTO", "DATA_PAGTO", QColor(0x00, 0x80, 0x80) },
        { "Armário", "RECEBARMARIO", "VALOR", "DATA", Qt::green },
        { "Outros Recebimentos", "OUTROSRECEB", "VALOR_PAGO", "DATA", QColor(0xa0, 0x52, 0x2d) },
        { "Shop", "VENDAS", "(VALOR_UNITARIO * QUANTIDADE) - DESCONTO", "DATA_VENDA", QColor(0xe0, 0x40, 0x90) },
    } };
    return k;
}

const QStringList kMonthLabels { QStringLiteral("Jan"), QStringLiteral("Fev"), QStringLiteral("Mar"), QStringLiteral("Abr"),
    QStringLiteral("Mai"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Ago"), QStringLiteral("Set"),
    QStringLiteral("Out"), QStringLiteral("Nov"), QStringLiteral("Dez") };

const QString kRevenueAxisMask = QStringLiteral("R$#,###,##0.00");

// Each month's share of its year's total, as the bars' marks show it ("12,5 %").
QStringList yearShares(const std::array<Money, 12>& months)
{
    Money total;
    for (const Money& m : months)
        total += m;
    // A month of 30 in a year of 240 gives 12.5. A year whose total is zero gives 0 for each month
    // instead of dividing by zero.
    QStringList out;
    for (const Money& m : months)
        out << formatFloat(QStringLiteral("##0.## %"), total.isZero() ? 0.0 : m.toDouble() * 100 / total.toDouble());
    return out;
}

// The amounts become doubles only here, for drawing; the sums before this are made in Money.
QList<double> moneyValues(const std::array<Money, 12>& months)
{
    QList<double> out;
    for (const Money& m : months)
        out.append(m.toDouble());
    return out;
}

} // namespace

// Returns one entry per kind, whatever the input. A month or year that is not a number or is out
// of range leaves all entries without a value, and no query is run.
QList<RevenueKind> monthlyRevenue(db::Connection& c, const QString& month, const QString& year)
{
    bool monthOk = false;
    bool yearOk = false;
    const int m = month.trimmed().toInt(&monthOk);
    const int y = year.trimmed().toInt(&yearOk);
    // Stays an invalid date unless both texts parse and the month is 1 to 12, so the loop needs to
    // test only the date and the year's sign.
    const QDate first = monthOk && yearOk && m >= 1 && m <= 12 ? QDate(y, m, 1) : QDate();
    QList<RevenueKind> out;
    for (const KindSource& k : kindSources()) {
        RevenueKind kind { QString::fromUtf8(k.title), std::nullopt };
        if (first.isValid() && y >= 1) {
            // Table, column and expression come from the constants above and are put into the
            // text; the dates are bound. For February 2024 the period runs from the 1st to the
            // 29th.
            const QVariant v = c.scalar(QStringLiteral("SELECT SUM(%1) FROM %2 WHERE %3")
                                            .arg(QString::fromLatin1(k.sum), QString::fromLatin1(k.table),
                                                range(c.dialect(), QString::fromLatin1(k.date))),
                dayParams(first, QDate(y, m, DIAS_DO_MES(y, m))));
            // SUM over no rows is NULL, so a kind without receipts keeps no value, which is
            // distinct from a total of zero.
            if (!v.isNull())
                kind.value = Money::fromVariant(v);
        }
        out.append(kind);
    }
    return out;
}

// Expects the list as monthlyRevenue returns it: colours are taken by index, and a list longer
// than kindSources() would make at() throw. Each kind is a series of its own under a single
// unnamed category, and a missing value becomes NaN instead of 0.
charts::ChartSpec monthlyRevenueChart(const QList<RevenueKind>& kinds, const QString& month, const QString& year)
{
    charts::ChartSpec s;
    s.kind = charts::ChartSpec::Kind::Bars;
    s.title = { QStringLiteral("Faturamento ") + month + u'/' + year };
    s.categories = { QString() };
    for (int i = 0; i < kinds.size(); ++i)
        s.series.append({ kinds.at(i).title, kindSources().at(size_t(i)).color,
            { kinds.at(i).value ? kinds.at(i).value->toDouble() : qQNaN() } });
    s.axisMask = kRevenueAxisMask;
    return s;
}

// Sums the totals kept in CAIXA by opening date, not the receipt tables that monthlyRevenue reads,
// so the two need not agree. A year outside 1 to 9999 returns the initial amounts without a query.
std::array<Money, 12> yearlyRevenue(db::Connection& c, int year)
{
    std::array<Money, 12> out {};
    if (year < 1 || year > 9999)
        return out;
    const db::Dialect& d = c.dialect();
    // A register with a total left empty still adds its other totals.
    QString sum;
    // Grows into COALESCE(MATRICULA, 0) + COALESCE(MEDICA, 0) and so on; without COALESCE one null
    // column would make the whole sum null.
    for (const char* column : { "MATRICULA", "MEDICA", "FUNCIONAL", "NUTRICIONISTA", "MENSAL", "PLANO", "ARMARIO", "OUTROS",
             "REAVALIACAOFUNCIONAL", "SHOP" })
        sum += (sum.isEmpty() ? QString() : QStringLiteral(" + "))
            + QStringLiteral("COALESCE(%1, 0)").arg(QString::fromLatin1(column));
    const QString month = d.datePart(db::DatePart::Month, QStringLiteral("DATAABERTURA"));
    db::Query q(c,
        QStringLiteral("SELECT %1 AS MES, SUM(%2) AS TOTAL FROM CAIXA WHERE %3 GROUP BY %1")
            .arg(month, sum, range(d, QStringLiteral("DATAABERTURA"))));
    q.bind(dayParams(QDate(year, 1, 1), QDate(year, 12, 31))).exec();
    while (q.next()) {
        // March, month 3, goes to element 2. The check keeps the index inside the array, and
        // months without a row keep their initial amount.
        const int m = q.integer(QStringLiteral("MES"));
        if (m >= 1 && m <= 12)
            out[size_t(m - 1)] = q.money(QStringLiteral("TOTAL"));
    }
    return out;
}

// The first array must be the year before the given one, because the title names year - 1 and then
// year. The marks of each series are shares of its own year, not of both together.
charts::ChartSpec yearlyRevenueChart(const std::array<Money, 12>& before, const std::array<Money, 12>& chosen, int year)
{
    charts::ChartSpec s;
    s.kind = charts::ChartSpec::Kind::Bars;
    s.title = { QStringLiteral("Faturamento %1 e %2").arg(year - 1).arg(year) };
    s.categories = kMonthLabels;
    s.series = { { QStringLiteral("Series1"), Qt::red, moneyValues(before), yearShares(before) },
        { QStringLiteral("Series2"), Qt::green, moneyValues(chosen), yearShares(chosen) } };
    s.legend = false;
    s.axisMask = kRevenueAxisMask;
    return s;
}

QList<MonthsSlice> membersPerFeeAndPlan(db::Connection& c, const QDate& first, const QDate& last)
{
    // The year range lets the year's index narrow what the month texts then pick.
    const QString key = QStringLiteral("%1ANO || %1MES");
    // The first half counts rows with a MODALIDADE and no plan under a length of 1; having no
    // GROUP BY, it returns a row even when the count is 0. The second counts rows with a plan and
    // no MODALIDADE, by the plan's length. UNION ALL leaves one-month plans as a row apart from
    // the fees.
    const QString sql = QStringLiteral(
        "SELECT 1 AS MESES, COUNT(NULLIF(MODALIDADE, '')) AS TOTAL FROM RECEB"
        " WHERE ANO >= :ANO_INI AND ANO <= :ANO_FIM AND %1 >= :MINICIAL AND %1 <= :MFINAL AND NULLIF(PLANO, '') IS NULL"
        " UNION ALL"
        " SELECT B.MESES AS MESES, COUNT(A.PLANO) AS TOTAL FROM RECEB A JOIN PLANOS B ON B.CODIGO = A.PLANO"
        " WHERE A.ANO >= :JANO_INI AND A.ANO <= :JANO_FIM AND %2 >= :JINICIAL AND %2 <= :JFINAL"
        " AND NULLIF(A.MODALIDADE, '') IS NULL"
        " GROUP BY B.MESES")
                            .arg(key.arg(QString()), key.arg(QStringLiteral("A.")));
    // Only year and month are kept, so whole months count: 15 November 2023 to 10 February 2024
    // gives 202311 to 202402, with years 2023 and 2024. The comparison is between texts, so it
    // relies on MES having two digits.
    const QString from = first.toString(QStringLiteral("yyyyMM"));
    const QString to = last.toString(QStringLiteral("yyyyMM"));
    db::Query QRYMENSALPLANO(c, sql);
    QRYMENSALPLANO
        .bind({ { QStringLiteral(":ANO_INI"), from.left(4) }, { QStringLiteral(":ANO_FIM"), to.left(4) },
            { QStringLiteral(":MINICIAL"), from }, { QStringLiteral(":MFINAL"), to },
            { QStringLiteral(":JANO_INI"), from.left(4) }, { QStringLiteral(":JANO_FIM"), to.left(4) },
            { QStringLiteral(":JINICIAL"), from }, { QStringLiteral(":JFINAL"), to } })
        .exec();
    // The sort leaves the first row in place and starts at the second; the test for an empty list
    // keeps it from starting past the end.
    QList<MonthsSlice> out;
    while (QRYMENSALPLANO.next())
        out.append({ QRYMENSALPLANO.integer(QStringLiteral("MESES")), QRYMENSALPLANO.integer(QStringLiteral("TOTAL")) });
    // The fee row first, then the plans by length.
    std::stable_sort(out.begin() + (out.isEmpty() ? 0 : 1), out.end(),
        [](const MonthsSlice& a, const MonthsSlice& b) { return a.months < b.months; });
    return out;
}

charts::ChartSpec membersPerFeeAndPlanChart(const QList<MonthsSlice>& slices, const QString& firstText, const QString& lastText)
{
    charts::ChartSpec s;
    s.kind = charts::ChartSpec::Kind::Pie;
    s.title
        = { QStringLiteral("Total Alunos por Mensalidade / Planos - Período ") + firstText + QStringLiteral(" à ") + lastText };
    // Slices are named by their months alone, so the fees and the one-month plans both read "1".
    for (const MonthsSlice& slice : slices)
        s.series.append({ QString::number(slice.months), QColor(), { double(slice.total) } });
    s.legendTitle = QStringLiteral("Mês(es)");
    s.legendShares = true;
    s.valueMask = QStringLiteral("########0");
    return s;
}

// A weekday of 0 takes all days; otherwise it follows QDate, from 1 for Monday to 7 for Sunday.
// The day is then part of the grouping, because the weekday is tested here and not in the SQL.
Attendance attendance(db::Connection& c, const QDate& first, const QDate& last, int weekday)
{
    const db::Dialect& d = c.dialect();
    const QString hour = d.datePart(db::DatePart::Hour, QStringLiteral("HORA"));
    // Counted by the database per day and hour: a year of accesses comes back as a few thousand rows at most.
    db::Query q(c,
        weekday == 0 ? QStringLiteral("SELECT %1 AS H, COUNT(*) AS N FROM ACESSO WHERE %2 AND STATUS = 'L' GROUP BY %1")
                           .arg(hour, range(d, QStringLiteral("DATA")))
                     : QStringLiteral("SELECT DATA AS DIA, %1 AS H, COUNT(*) AS N FROM ACESSO WHERE %2 AND STATUS = 'L'"
                                      " GROUP BY DATA, %1")
                           .arg(hour, range(d, QStringLiteral("DATA"))));
    q.bind(dayParams(first, last)).exec();
    Attendance a;
    while (q.next()) {
        // Set before the weekday test, so it tells that the period has accesses even when none
        // fall on the chosen weekday and the total stays 0.
        a.any = true;
        if (weekday != 0 && q.date(QStringLiteral("DIA")).dayOfWeek() != weekday)
            continue;
        const int h = q.integer(QStringLiteral("H"));
        if (h < 0 || h > 23)
            continue;
        const int n = q.integer(QStringLiteral("N"));
        // Added, not assigned, because with a weekday the same hour comes once per day: three
        // Mondays with 5, 7 and 4 accesses at 8 give 16.
        a.hours[size_t(h)] += n;
        a.total += n;
    }
    return a;
}

charts::ChartSpec attendanceChart(
    const Attendance& a, HourOrder order, const QDate& first, const QDate& last, const QString& weekdayName)
{
    charts::ChartSpec s;
    s.kind = charts::ChartSpec::Kind::OneEach;
    QString line = first == last ? QStringLiteral("Frequência (Quantidade X Hora) - Data ") + formatDate(first)
                                 : QStringLiteral("Frequência (Quantidade X Hora) - Período ") + formatDate(first)
            + QStringLiteral(" à ") + formatDate(last);
    if (!weekdayName.isEmpty())
        line += QStringLiteral(" - ") + weekdayName;
    s.title = { line, QStringLiteral("Total Alunos %1").arg(a.total) };
    // Hours without accesses are left out. The list starts in clock order, which is what
    // HourOrder::Default shows.
    QList<int> hours;
    for (int h = 0; h < 24; ++h)
        if (a.hours[size_t(h)] > 0)
            hours.append(h);
    // Being stable, the sort keeps hours with equal counts in clock order: with 5 accesses each,
    // 08 stays before 10 in both directions.
    if (order != HourOrder::Default)
        std::stable_sort(hours.begin(), hours.end(), [&](int x, int y) {
            return order == HourOrder::Crescente ? a.hours[size_t(x)] < a.hours[size_t(y)]
                                                 : a.hours[size_t(x)] > a.hours[size_t(y)];
        });
    for (int h : hours) {
        // Padded to two digits, so 8 becomes "08".
        const QString label = QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        s.categories.append(label);
        // The hue comes from the hour and not from its place in the list, so 8 is always 120 and
        // keeps its colour under any order. Category and series are appended together and stay
        // paired by index.
        s.series.append({ label, QColor::fromHsv((h * 15) % 360, 170, 230), { double(a.hours[size_t(h)]) } });
    }
    s.legendShares = true;
    s.valueMask = QStringLiteral("########0");
    return s;
}

// The column names must match those of the INSERT in fillFrequencyTable.
db::TableDef frequencyTable()
{
    db::TableDef t(kFrequencyTable);
    t.col(QStringLiteral("HORA"), QStringLiteral("int"));
    t.col(QStringLiteral("QUANTIDADE"), QStringLiteral("int"));
    return t;
}

// The table must already exist. The old rows go first, so it holds the counts of one run only;
// hours without accesses get no row, and an attendance with no counted hour leaves the table
// empty.
void fillFrequencyTable(db::Connection& c, const Attendance& a)
{
    c.exec(QStringLiteral("DELETE FROM ") + kFrequencyTable);
    for (int h = 0; h < 24; ++h)
        if (a.hours[size_t(h)] > 0)
            c.exec(QStringLiteral("INSERT INTO %1 (HORA, QUANTIDADE) VALUES (:HORA, :QUANTIDADE)").arg(kFrequencyTable),
                { { QStringLiteral(":HORA"), h }, { QStringLiteral(":QUANTIDADE"), a.hours[size_t(h)] } });
}

} // namespace qv::reports
