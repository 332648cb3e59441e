#include "reports/processes.h"

#include "core/exceptionlog.h"
#include "core/numbers.h"
#include "core/routines.h"
#include "finance/monthcounts.h"
#include "memberstatus/defaulters.h"
#include "platform/db/transaction.h"
#include "platform/report/listing.h"
#include "platform/report/report.h"
#include "platform/report/rows.h"
#include "reports/billing.h"

#include <QHash>
#include <vector>

namespace qv::reports {

namespace {

const std::array<const char*, kProcessCount> kColumns{"Matricula",   "ReMatricula",    "Trancamento", "Destrancamento",
                                                      "Desistencia", "Renovacao",      "TrocaAtividade", "Cadastro",
                                                      "Inadimplencia", "Adimplencia", "Inativacao"};

struct MonthRow {
    QString periodo;
    ProcessTotals counts{};
};

int scalarOf(db::Connection& c, const QString& sql, const db::Params& params) { return c.scalar(sql, params).toInt(); }

// The year and month before a stored 'yyyyMM', as the texts RECEB keeps, so
// that the look-up below walks the member's (year, month) index.
QString monthBefore(const QString& anomes)
{
    QString months;
    for (int m = 1; m <= 12; ++m)
        months += QStringLiteral(" WHEN '%1' THEN '%2'").arg(m, 2, 10, QLatin1Char('0')).arg(m == 1 ? 12 : m - 1, 2, 10, QLatin1Char('0'));
    const QString month = QStringLiteral("SUBSTR(%1, 5, 2)").arg(anomes);
    return QStringLiteral("R.ANO = CASE WHEN %1 = '01' THEN CAST(CAST(SUBSTR(%2, 1, 4) AS INTEGER) - 1 AS VARCHAR(4))"
                          " ELSE SUBSTR(%2, 1, 4) END AND R.MES = CASE %1%3 END")
        .arg(month, anomes, months);
}

// The month a payment was made in, as year * 100 + month.
int monthKey(const QDate& d) { return d.year() * 100 + d.month(); }

// Per month of the range: the members who paid in it (a fee, or a plan)
// whose earliest month paid there follows a month paid with a plan. One
// statement for the whole range, so the plan months are looked at once.
QHash<int, int> afterPlanMonths(db::Connection& c, const QString& paidWith, const QDate& first, const QDate& end)
{
    const db::Dialect& d = c.dialect();
    const QString year = d.datePart(db::DatePart::Year, QStringLiteral("P.DATA"));
    const QString month = d.datePart(db::DatePart::Month, QStringLiteral("P.DATA"));
    db::Query q(c, QStringLiteral("SELECT X.Y, X.M, COUNT(*) AS N FROM (SELECT P.MATRICULA, %3 AS Y, %4 AS M, MIN(P.ANO || P.MES) AS ANOMES"
                                  " FROM RECEB P WHERE P.%1 <> '' AND %2 GROUP BY P.MATRICULA, %3, %4) X"
                                  " WHERE EXISTS (SELECT 1 FROM RECEB R WHERE R.MATRICULA = X.MATRICULA AND R.PLANO <> '' AND %5)"
                                  " GROUP BY X.Y, X.M")
                       .arg(paidWith, d.dayRange(QStringLiteral("P.DATA"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")), year,
                            month, monthBefore(QStringLiteral("X.ANOMES"))));
    q.bind(QStringLiteral(":MINICIAL"), first);
    q.bind(QStringLiteral(":MFINAL"), end);
    q.exec();
    QHash<int, int> counts;
    while (q.next())
        counts.insert(q.integer(QStringLiteral("Y")) * 100 + q.integer(QStringLiteral("M")), q.integer(QStringLiteral("N")));
    return counts;
}

// Per month of the range: the new members' first enrolments (paid on the
// day of their inclusion) and the enrolments of members included before.
std::pair<QHash<int, int>, QHash<int, int>> enrolmentMonths(db::Connection& c, const QDate& first, const QDate& end)
{
    const db::Dialect& d = c.dialect();
    const QString paid = d.dateOf(QStringLiteral("A.DATA_PAGTO"));
    const QString included = d.dateOf(QStringLiteral("B.DATA_INCLUSAO"));
    db::Query q(c, QStringLiteral("SELECT %1 AS Y, %2 AS M, COUNT(DISTINCT CASE WHEN %3 = %4 THEN A.MATRICULA END) AS NOVAS,"
                                  " COUNT(DISTINCT CASE WHEN %3 <> %4 THEN A.MATRICULA END) AS OUTRAS"
                                  " FROM MATRICULA A JOIN ALUNOS B ON B.MATRICULA = A.MATRICULA WHERE %5 GROUP BY %1, %2")
                       .arg(d.datePart(db::DatePart::Year, QStringLiteral("A.DATA_PAGTO")),
                            d.datePart(db::DatePart::Month, QStringLiteral("A.DATA_PAGTO")), paid, included,
                            d.dayRange(QStringLiteral("A.DATA_PAGTO"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL"))));
    q.bind(QStringLiteral(":MINICIAL"), first);
    q.bind(QStringLiteral(":MFINAL"), end);
    q.exec();
    std::pair<QHash<int, int>, QHash<int, int>> counts;
    while (q.next()) {
        const int key = q.integer(QStringLiteral("Y")) * 100 + q.integer(QStringLiteral("M"));
        counts.first.insert(key, q.integer(QStringLiteral("NOVAS")));
        counts.second.insert(key, q.integer(QStringLiteral("OUTRAS")));
    }
    return counts;
}

// The counts taken once for the whole range, by month.
struct RangeCounts {
    QHash<int, int> dropouts, renewals, enrolments, reEnrolments, defaulters;
};

ProcessTotals countMonth(db::Connection& c, const QDate& first, const RangeCounts& range)
{
    const db::Dialect& d = c.dialect();
    const QDate last(first.year(), first.month(), DIAS_DO_MES(first.year(), first.month()));
    const db::Params month{{QStringLiteral(":MINICIAL"), first}, {QStringLiteral(":MFINAL"), last.addDays(1)}};
    auto inMonth = [&](const QString& column) { return d.dayRange(column, QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")); };
    ProcessTotals n{};
    auto at = [&n](Process p) -> int& { return n[size_t(p)]; };
    const int key = monthKey(first);
    at(Process::Matricula) = range.enrolments.value(key);
    at(Process::ReMatricula) = range.reEnrolments.value(key);
    at(Process::Trancamento) = finance::TOTAL_TRANCAMENTO(c, first, last);
    at(Process::Destrancamento) =
        scalarOf(c, QStringLiteral("SELECT COUNT(DISTINCT MATRICULA) FROM HISTORICOTRANCAMENTO WHERE ") + inMonth(QStringLiteral("LIBERADO")), month);
    at(Process::Desistencia) = range.dropouts.value(key);
    at(Process::Renovacao) = range.renewals.value(key);
    at(Process::TrocaAtividade) =
        scalarOf(c, QStringLiteral("SELECT COUNT(DISTINCT MATRICULA) FROM MUDANCA WHERE ") + inMonth(QStringLiteral("DATA")), month);
    at(Process::Cadastro) =
        scalarOf(c, QStringLiteral("SELECT COUNT(DISTINCT MATRICULA) FROM ALUNOS WHERE ") + inMonth(QStringLiteral("DATA_INCLUSAO")), month);
    at(Process::Inadimplencia) = range.defaulters.value(key);
    at(Process::Adimplencia) = scalarOf(c,
                                        QStringLiteral("SELECT (SELECT COUNT(DISTINCT MATRICULA) FROM RECEB WHERE PLANO <> '' AND %1)"
                                                       " + (SELECT COUNT(MATRICULA) FROM RECEB WHERE MODALIDADE <> '' AND %1)")
                                            .arg(inMonth(QStringLiteral("DATA"))),
                                        month);
    at(Process::Inativacao) = TOTAL_EVASAO_ALUNOS(c, first);
    return n;
}

} // namespace

QString processColumn(Process p) { return QString::fromLatin1(kColumns[size_t(p)]); }

db::TableDef processesTable()
{
    db::TableDef t(kProcessesTable);
    t.col(QStringLiteral("Periodo"), QStringLiteral("nvarchar(7)"));
    for (const char* column : kColumns) {
        t.col(QString::fromLatin1(column), QStringLiteral("int"));
        t.col(QString::fromLatin1(column) + QStringLiteral("Percentual"), QStringLiteral("float"));
    }
    return t;
}

ProcessesFailure RELATORIO_PROCESSOS(db::Connection& c, const QDate& first, const QDate& last, const QString& firstText,
                                     ProcessTotals& totals)
{
    totals.fill(0);
    ProcessesFailure failure = ProcessesFailure::None;
    try {
        db::Transaction t(c);
        c.exec(QStringLiteral("DELETE FROM ") + kProcessesTable);
        t.commit();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        failure = ProcessesFailure::Emptying;
    }

    db::Transaction t(c);
    try {
        memberstatus::stampOpenPeriods(c, first.month(), first.year());
    } catch (const db::DbError& e) {
        t.rollback();
        exceptionlog::append(e.message());
        return ProcessesFailure::Stamp;
    }
    try {
        std::vector<MonthRow> months;
        const int n = CONTA_MESES(first, last);
        const QDate end = first.addMonths(n - 1);
        const QDate after(end.year(), end.month(), DIAS_DO_MES(end.year(), end.month()));
        RangeCounts range;
        range.dropouts = afterPlanMonths(c, QStringLiteral("MODALIDADE"), first, after.addDays(1));
        range.renewals = afterPlanMonths(c, QStringLiteral("PLANO"), first, after.addDays(1));
        std::tie(range.enrolments, range.reEnrolments) = enrolmentMonths(c, first, after.addDays(1));
        range.defaulters = memberstatus::countDefaulters(c, first, n);
        for (int i = 0; i < n; ++i) {
            const QDate day = first.addMonths(i);
            MonthRow row{i == 0 ? firstText : day.toString(QStringLiteral("MM/yyyy")), countMonth(c, day, range)};
            for (int k = 0; k < kProcessCount; ++k)
                totals[size_t(k)] += row.counts[size_t(k)];
            months.push_back(row);
        }
        QString columns = QStringLiteral("Periodo");
        QString values = QStringLiteral(":Periodo");
        for (const char* column : kColumns) {
            columns += QStringLiteral(", %1, %1Percentual").arg(QString::fromLatin1(column));
            values += QStringLiteral(", :%1, :%1Percentual").arg(QString::fromLatin1(column));
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(kProcessesTable, columns, values);
        for (const MonthRow& row : months) {
            db::Params params{{QStringLiteral(":Periodo"), row.periodo}};
            for (int k = 0; k < kProcessCount; ++k) {
                const QString column = QString::fromLatin1(kColumns[size_t(k)]);
                params.append({QStringLiteral(":") + column, row.counts[size_t(k)]});
                params.append({QStringLiteral(":%1Percentual").arg(column), PERCENTUAL(row.counts[size_t(k)], totals[size_t(k)])});
            }
            if (c.exec(insert, params) != 1)
                throw db::DbError(QStringLiteral("%1: linha de %2 não gravada").arg(kProcessesTable, row.periodo));
        }
        t.commit();
    } catch (const db::DbError& e) {
        t.rollback();
        exceptionlog::append(e.message());
        return ProcessesFailure::Counting;
    }
    return failure;
}

report::Document processesDocument(db::Connection& c, const ProcessTotals& totals, const QString& firstText, const QString& lastText)
{
    report::Report r(QStringLiteral("Relatório de Processos por Período"));
    r.landscape();
    report::listingPage(r, QStringLiteral("Período: ") + firstText + QStringLiteral(" à ") + lastText);
    const QStringList captions{QStringLiteral("Matrícula"),     QStringLiteral("Rematrícula"), QStringLiteral("Trancamento"),
                               QStringLiteral("Destranc."),     QStringLiteral("Desistência"), QStringLiteral("Renovação"),
                               QStringLiteral("Troca Atividade"), QStringLiteral("Cadastro"), QStringLiteral("Inadimplência"),
                               QStringLiteral("Pagantes"),      QStringLiteral("Inativos")};
    constexpr double kFirst = 20;
    const double step = (r.width() - kFirst) / kProcessCount;
    report::Band& heads = r.columnHeader(7);
    report::Band& detail = r.detail(5);
    heads.label(0, 0, kFirst, 5, QStringLiteral("Mês/Ano")).bold();
    detail.field(0, 0, kFirst, 5, QStringLiteral("Periodo"));
    for (int k = 0; k < kProcessCount; ++k) {
        const double x = kFirst + k * step;
        const QString column = QString::fromLatin1(kColumns[size_t(k)]);
        heads.label(x, 0, step - 1, 5, captions.at(k)).center().bold().size(7);
        detail.field(x, 0, 8, 5, column).mask(QStringLiteral("###0")).right().name(QStringLiteral("QRDBT") + column);
        detail.expr(x + 8.5, 0, step - 9.5, 5, [column](const report::Context& ctx) {
                  return formatFloat(QStringLiteral("##0.0"), ctx.row().real(column + QStringLiteral("Percentual"))) + u'%';
              })
            .right()
            .name(QStringLiteral("QRDBT") + column + QStringLiteral("Percentual"));
    }
    heads.line(0, 6, r.width(), 6);

    report::Band& summary = r.summary(18);
    summary.line(0, 1, r.width(), 1);
    summary.label(0, 3, 20, 5, QStringLiteral("Totais:")).bold();
    auto total = [&](double x, double y, const QString& caption, Process p) {
        summary.label(x, y, 30, 5, caption);
        summary.label(x + 30, y, 10, 5, formatFloat(QStringLiteral("########0"), double(totals[size_t(p)])))
            .right()
            .name(QStringLiteral("QRLBLTOTAL") + processColumn(p));
    };
    const std::array<std::pair<const char*, Process>, 5> firstLine{{{"Matrícula:", Process::Matricula},
                                                                     {"Trancamentos:", Process::Trancamento},
                                                                     {"Desistência:", Process::Desistencia},
                                                                     {"Renovação:", Process::Renovacao},
                                                                     {"Inativação:", Process::Inativacao}}};
    const std::array<std::pair<const char*, Process>, 6> secondLine{{{"Rematrícula:", Process::ReMatricula},
                                                                      {"Destracamento:", Process::Destrancamento},
                                                                      {"Troca Atividade:", Process::TrocaAtividade},
                                                                      {"Cadastro:", Process::Cadastro},
                                                                      {"Inadimplêntes:", Process::Inadimplencia},
                                                                      {"Pagantes:", Process::Adimplencia}}};
    for (size_t i = 0; i < firstLine.size(); ++i)
        total(22 + double(i) * 42, 3, QString::fromUtf8(firstLine[i].first), firstLine[i].second);
    for (size_t i = 0; i < secondLine.size(); ++i)
        total(22 + double(i) * 42, 9, QString::fromUtf8(secondLine[i].first), secondLine[i].second);

    db::Query q(c, QStringLiteral("SELECT * FROM %1 ORDER BY SUBSTR(Periodo, 4, 4), SUBSTR(Periodo, 1, 2)").arg(kProcessesTable));
    report::QueryRows rows(q);
    return r.layout(rows);
}

} // namespace qv::reports
