/*
 * Gathers what employees are due for a month and lays it out as a receipt for one or a list for
 * the month. readPays builds the EmployeePay records from three queries, hoursPayOf and netPayOf
 * turn a record into money, and receiptDocument and payListDocument print it. The forList flag
 * runs through the pay functions because the list can round differently and treats an empty first
 * day differently from the receipt. The hours rows must stay sorted by day, since several
 * functions judge the whole month by the first of them.
 */
#include "staff/payreceipt.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/numbers.h"
#include "core/routines.h"
#include "platform/report/listing.h"
#include "platform/report/report.h"
#include "staff/employees.h"

#include <QHash>

namespace qv::staff {
namespace {

using report::Band;
using report::Report;

constexpr double kLine = 5;

QString timeOfColumn(const db::Query& q, const QString& column)
{
    // A missing time reads as 00:00, which readPays then takes for a day without hours.
    const QDateTime t = q.dateTime(column);
    return timeText(t.isValid() ? t.time() : QTime(0, 0));
}

// The employees with a row in the month (one when a number is given), each
// with his hours rows and credit and debit lines: three queries in all.
QList<EmployeePay> readPays(db::Connection& c, const QString& ano, const QString& mes, const QString& matricula)
{
    // The extra condition goes into all three queries, so each must name its pay table B. Its
    // parameter is added only along with it.
    const QString one = matricula.isEmpty() ? QString() : QStringLiteral(" AND B.MATRICULA = :M");
    db::Params params { { QStringLiteral(":A"), ano }, { QStringLiteral(":S"), mes } };
    if (!matricula.isEmpty())
        params.append({ QStringLiteral(":M"), matricula });

    QList<EmployeePay> pays;
    // Employee number to position in pays. The first query fills both, so the list no longer grows
    // while the later loops hold references into it.
    QHash<QString, qsizetype> at;
    db::Query e(c,
        QStringLiteral("SELECT A.MATRICULA, A.CARGO, A.NOME, A.TIPO, A.SEMANA, ") + hourColumns().join(QStringLiteral(", "))
            + QStringLiteral(" FROM Funcionarios A WHERE EXISTS (SELECT 1 FROM PagFuncionario B WHERE B.MATRICULA = A.MATRICULA"
                             " AND B.ANO = :A AND B.MES = :S")
            + one + QStringLiteral(") ORDER BY A.MATRICULA"));
    e.bind(params).exec();
    while (e.next()) {
        EmployeePay p;
        p.matricula = e.text(QStringLiteral("MATRICULA"));
        p.nome = e.text(QStringLiteral("NOME"));
        p.cargo = e.text(QStringLiteral("CARGO"));
        p.tipo = e.text(QStringLiteral("TIPO"));
        p.semana = e.real(QStringLiteral("SEMANA"));
        // hourColumns() runs Sunday to Saturday, the order of WeekSchedule; a null column leaves
        // that weekday without hours.
        for (int d = 0; d < 7; ++d) {
            const QDateTime t = e.dateTime(hourColumns().at(d));
            if (t.isValid())
                p.week[d] = t.time();
        }
        p.ano = ano;
        p.mes = mes;
        at.insert(p.matricula, pays.size());
        pays << p;
    }

    // Sorted by day as text, an empty day comes before "01" and "32" after "31". The first row
    // therefore tells whether the month holds only a marker, which hoursPayOf and receiptDocument
    // rely on.
    db::Query h(c,
        QStringLiteral("SELECT B.MATRICULA, B.SALARIO, B.DIA, B.HORA_ENTRADA, B.HORA_SAIDA, B.HORA_DIA, B.TOTAL_HORA"
                       " FROM PagFuncionario B WHERE B.ANO = :A AND B.MES = :S")
            + one + QStringLiteral(" ORDER BY B.MATRICULA, COALESCE(B.DIA, ''), B.ID"));
    h.bind(params).exec();
    while (h.next()) {
        const auto it = at.constFind(h.text(QStringLiteral("MATRICULA")));
        // Rows whose number matched no employee in the first query are left out.
        if (it == at.constEnd())
            continue;
        EmployeePay& p = pays[*it];
        // Marker rows are saved with midnight hours, so for an hourly employee the test below
        // drops them too and may leave his list empty.
        const QString horas = timeOfColumn(h, QStringLiteral("HORA_DIA"));
        // An hourly employee is paid for the days with hours only.
        if (p.hourly() && horas == QLatin1String("00:00"))
            continue;
        p.hours << ReceiptHours { h.text(QStringLiteral("DIA")).trimmed(), timeOfColumn(h, QStringLiteral("HORA_ENTRADA")),
            timeOfColumn(h, QStringLiteral("HORA_SAIDA")), horas, h.text(QStringLiteral("TOTAL_HORA")),
            h.money(QStringLiteral("SALARIO")) };
    }

    db::Query l(c,
        QStringLiteral("SELECT B.MATRICULA, B.DATA, B.DESCRICAO, B.TIPO, B.VALOR FROM PagFuncionarioCD B"
                       " WHERE B.ANO = :A AND B.MES = :S")
            + one + QStringLiteral(" ORDER BY B.MATRICULA, B.DATA, B.ID"));
    l.bind(params).exec();
    while (l.next()) {
        const auto it = at.constFind(l.text(QStringLiteral("MATRICULA")));
        if (it == at.constEnd())
            continue;
        // Values add up unsigned: the type alone picks the total, and debits are subtracted later,
        // by netPayOf and by the credits and debits page.
        EmployeePay& p = pays[*it];
        const ReceiptLine line { l.date(QStringLiteral("DATA")), l.text(QStringLiteral("DESCRICAO")),
            l.text(QStringLiteral("TIPO")), l.money(QStringLiteral("VALOR")) };
        (isDebit(line.tipo) ? p.debits : p.credits) += line.valor;
        p.lines << line;
    }
    return pays;
}

// Every page of the receipt and of the list: the title, the academy, the
// date and time of printing and the page number.
std::unique_ptr<Report> page(const QString& title, const QString& criterion = QString())
{
    auto r = std::make_unique<Report>(title);
    report::listingPage(*r, criterion);
    return r;
}

// A detail band prints once per row, so a page made of fixed labels gets one dummy row to print
// its band once.
report::ListRows oneRow()
{
    return report::ListRows({ QStringLiteral("X") }, { { QVariant() } });
}

QString monthYear(const EmployeePay& e)
{
    return e.mes + u'/' + e.ano;
}

void addHead(report::Composite& doc, const EmployeePay& e)
{
    auto r = page(QStringLiteral("Recibo"));
    Band& d = r->detail(30);
    const auto pair = [&d](double y, const QString& caption, const QString& value) {
        d.label(0, y, 40, kLine, caption).bold();
        d.label(40, y, 120, kLine, value);
    };
    pair(2, QStringLiteral("Cargo :"), e.cargo);
    pair(8, QStringLiteral("Nome :"), e.nome);
    pair(14, QStringLiteral("Referente      : "), monthYear(e));
    pair(20, QStringLiteral("Salário/Hora :"), e.rate().format(kMoneyMask));
    report::ListRows rows = oneRow();
    doc.add(*r, rows);
}

// Needs at least one hours row, because the total is taken from the first; receiptDocument checks
// this before the call. Any row would do, as savePayMonth writes the month's total into each.
void addHoursSheet(report::Composite& doc, const EmployeePay& e)
{
    auto r = page(QStringLiteral("Recibo"));
    Band& t = r->title(8);
    t.label(0, 1, r->width(), 6, QStringLiteral("Horas Trabalhadas")).center().bold().size(11);
    report::listingColumns(*r,
        { { QStringLiteral("Dia"), QStringLiteral("DIA"), 20, Qt::AlignHCenter },
            { QStringLiteral("Hora Entrada"), QStringLiteral("ENTRADA"), 35, Qt::AlignHCenter },
            { QStringLiteral("Hora Saída"), QStringLiteral("SAIDA"), 35, Qt::AlignHCenter },
            { QStringLiteral("Total Hora Dia"), QStringLiteral("HORAS"), 35, Qt::AlignHCenter } });
    Band& s = r->summary(9);
    s.line(0, 1, r->width(), 1);
    s.label(0, 2, 80, kLine, QStringLiteral("Total de Horas Trabalhadas")).bold();
    s.label(96, 2, 35, kLine, e.hours.first().total).center().bold();
    QList<QVariantList> rows;
    for (const ReceiptHours& h : e.hours)
        rows << QVariantList { h.dia, h.entrada, h.saida, h.horas };
    report::ListRows source(
        { QStringLiteral("DIA"), QStringLiteral("ENTRADA"), QStringLiteral("SAIDA"), QStringLiteral("HORAS") }, rows);
    doc.add(*r, source);
}

void addWeeklyHours(report::Composite& doc, const EmployeePay& e)
{
    auto r = page(QStringLiteral("Recibo"));
    Band& d = r->detail(30);
    d.label(0, 1, r->width(), 6, QStringLiteral("Dias da Semana")).center().bold().size(11);
    // Monday first on paper; the schedule is kept Sunday first.
    const char* names[] = { "DOMINGO", "SEGUNDA", "TERÇA", "QUARTA", "QUINTA", "SEXTA", "SÁBADO" };
    // The index picks both the name and the schedule entry: i = 0 gives 1, SEGUNDA; i = 6 gives 0,
    // DOMINGO.
    const int order[] = { 1, 2, 3, 4, 5, 6, 0 };
    for (int i = 0; i < 7; ++i) {
        const std::optional<QTime>& day = e.week[order[i]];
        // Same test as in weekHours, so the days in blue are those that make up the total below.
        const bool scheduled = day && *day != QTime(0, 0);
        d.label(i * 27, 10, 26, kLine, QString::fromUtf8(names[order[i]]))
            .center()
            .bold(scheduled)
            .color(scheduled ? Qt::blue : Qt::black);
    }
    d.label(0, 20, 80, kLine, QStringLiteral("Total de Horas Trabalhadas Semanais")).bold();
    d.label(80, 20, 20, kLine, hoursText(weekHours(e.week))).right();
    d.label(102, 20, 6, kLine, QStringLiteral("X")).center();
    d.label(108, 20, 15, kLine, formatFloat(QStringLiteral("0.##"), e.semana)).center();
    d.label(123, 20, 6, kLine, QStringLiteral("=")).center();
    d.label(129, 20, 25, kLine, hoursText(e.weeklyHours())).name(QStringLiteral("QRLBLRESULTADO")).bold();
    report::ListRows rows = oneRow();
    doc.add(*r, rows);
}

void addCreditsDebits(report::Composite& doc, const EmployeePay& e)
{
    auto r = page(QStringLiteral("Recibo"));
    Band& t = r->title(8);
    t.label(0, 1, r->width(), 6, QStringLiteral("Créditos / Débitos")).center().bold().size(11);
    report::listingColumns(*r,
        { { QStringLiteral("Data"), QStringLiteral("DATA"), 25, Qt::AlignLeft, {}, true },
            { QStringLiteral("Descricção"), QStringLiteral("DESCRICAO"), 95 },
            { QStringLiteral("C/D"), QStringLiteral("TIPO"), 12, Qt::AlignHCenter },
            { QStringLiteral("Valor"), QStringLiteral("VALOR"), 50, Qt::AlignRight, kMoneyMask } });
    Band& s = r->summary(9);
    s.line(0, 1, r->width(), 1);
    s.label(0, 2, 80, kLine, QStringLiteral("Total de Créditos / Débitos")).bold();
    // Goes negative when the debits exceed the credits.
    s.label(r->width() - 60, 2, 60, kLine, (e.credits - e.debits).format(kMoneyMask)).right().bold();
    QList<QVariantList> rows;
    for (const ReceiptLine& l : e.lines)
        rows << QVariantList { l.data, l.descricao, l.tipo, l.valor.toVariant() };
    report::ListRows source(
        { QStringLiteral("DATA"), QStringLiteral("DESCRICAO"), QStringLiteral("TIPO"), QStringLiteral("VALOR") }, rows);
    doc.add(*r, source);
}

void addSummary(report::Composite& doc, const EmployeePay& e)
{
    auto r = page(QStringLiteral("Recibo"));
    Band& d = r->detail(90);
    const auto amount = [&d](double y, const QString& caption, const Money& value) {
        d.label(0, y, 80, kLine, caption).bold();
        d.label(80, y, 50, kLine, value.format(kMoneyMask)).right();
    };
    // Both pay functions get false on this page, so the figures agree: this amount plus credits
    // less debits is the net below.
    amount(4, e.hourly() ? QStringLiteral("Valor pelas Horas Trabalhadas :") : QStringLiteral("Salário :"), hoursPayOf(e, false));
    amount(12, QStringLiteral("Total de Créditos :"), e.credits);
    amount(20, QStringLiteral("Total de Débitos :"), e.debits);
    d.line(80, 27, 130, 27);
    amount(29, QStringLiteral("Líquido a Receber :"), netPayOf(e, false));
    d.line(0, 58, 80, 58);
    d.line(105, 58, 185, 58);
    d.label(0, 59, 80, kLine, e.nome).center();
    d.label(105, 59, 80, kLine, QStringLiteral("Diretor")).center();
    // Taken from Clock and not from payDay, so it may differ from the date stamped on the saved
    // rows.
    d.expr(0, 75, r->width(), kLine, [](const report::Context&) { return longDate(Clock::today()); }).center();
    report::ListRows rows = oneRow();
    doc.add(*r, rows);
}

} // namespace

std::optional<EmployeePay> readEmployeePay(db::Connection& c, const QString& matricula, const QString& ano, const QString& mes)
{
    QList<EmployeePay> pays = readPays(c, ano, mes, matricula);
    // An employee whose hours rows were all dropped gives none, even when he has credits or
    // debits.
    if (pays.isEmpty() || pays.first().hours.isEmpty())
        return std::nullopt;
    return pays.first();
}

QList<EmployeePay> readMonthPay(db::Connection& c, const QString& ano, const QString& mes)
{
    // No number means no filter. Employees left without hours rows stay in, and their net is
    // credits less debits.
    return readPays(c, ano, mes, QString());
}

Money hoursPayOf(const EmployeePay& e, bool forList)
{
    // For someone not paid by the hour the rate is the pay itself, not multiplied by any hours.
    if (!e.hourly())
        return e.rate();
    if (e.hours.isEmpty())
        return Money();
    // With a number of weeks set, the fixed weekly hours are paid and the month's recorded total
    // plays no part: 101:15 at 10,00 gives 1012,50.
    if (e.semana != 0) {
        // For the list, an empty day in the first row means no day was entered, so only credits
        // and debits count.
        if (forList && e.hours.first().dia.isEmpty())
            return Money();
        return hoursPay(e.rate(), e.weeklyHours(), forList);
    }
    if (e.hours.first().dia.isEmpty())
        return Money();
    // Without weeks the recorded total is paid, with the parts rounded for both uses: 21:05 at
    // 10,00 is 210,0000 + 0,8333 = 210,8333.
    return hoursPay(e.rate(), hoursOf(e.hours.first().total), true);
}

Money netPayOf(const EmployeePay& e, bool forList)
{
    return hoursPayOf(e, forList) + e.credits - e.debits;
}

report::Document receiptDocument(const EmployeePay& e)
{
    report::Composite doc(QStringLiteral("Recibo"));
    addHead(doc, e);
    // When weeks are set, the weekly hours page takes the place of the day sheet.
    if (!e.hours.isEmpty()) {
        if (e.semana > 0)
            addWeeklyHours(doc, e);
        else if (e.hours.first().dia != QLatin1String("32"))
            addHoursSheet(doc, e);
    }
    if (!e.lines.isEmpty())
        addCreditsDebits(doc, e);
    addSummary(doc, e);
    return doc.take();
}

report::Document payListDocument(const QList<EmployeePay>& month, const QString& ano, const QString& mes)
{
    auto r = page(QStringLiteral("Relatório de Recibo de Funcionários"), QStringLiteral("Referente : ") + mes + u'/' + ano);
    report::listingColumns(*r,
        { { QStringLiteral("Nome"), QStringLiteral("NOME"), 120 },
            { QStringLiteral("Líquido"), QStringLiteral("LIQUIDO"), 50, Qt::AlignRight, kMoneyMask } });
    r->total(QStringLiteral("LIQUIDO"));
    Band& s = r->summary(9);
    s.line(0, 1, r->width(), 1);
    s.label(0, 2, 100, kLine, QStringLiteral("Total :")).bold();
    s.sum(122, 2, 50, kLine, QStringLiteral("LIQUIDO")).mask(kMoneyMask).right().bold();
    QList<QVariantList> rows;
    // The list form of the net pay; on a rounding tie it can differ in the last decimal from the
    // receipt of the same employee.
    for (const EmployeePay& e : month)
        rows << QVariantList { e.nome, netPayOf(e, true).toVariant() };
    report::ListRows source({ QStringLiteral("NOME"), QStringLiteral("LIQUIDO") }, rows);
    return r->layout(source);
}

QString longDate(const QDate& date)
{
    static const char* months[] = { "Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho", "Agosto", "Setembro",
        "Outubro", "Novembro", "Dezembro" };
    // An invalid date has month 0, which would index before the start of the table.
    if (!date.isValid())
        return QString();
    return DOIS_DIGITOS(date.day()) + QStringLiteral(" / ") + QString::fromUtf8(months[date.month() - 1]) + QStringLiteral(" / ")
        + QString::number(date.year());
}

} // namespace qv::staff
