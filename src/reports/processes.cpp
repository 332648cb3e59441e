#include "reports/processes.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/numbers.h"
#include "core/routines.h"
#include "memberstatus/defaulters.h"
#include "platform/db/alongside.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"
#include "platform/progress/progress.h"
#include "platform/report/listing.h"
#include "platform/report/report.h"
#include "platform/report/rows.h"
#include "reports/billing.h"

#include <QHash>
#include <algorithm>
#include <functional>
#include <list>
#include <optional>
#include <vector>

namespace qv::reports {

namespace {

const std::array<const char*, kProcessCount> kColumns { "Matricula", "ReMatricula", "Trancamento", "Destrancamento",
    "Desistencia", "Renovacao", "TrocaAtividade", "Cadastro", "Inadimplencia", "Adimplencia", "Inativacao" };

struct MonthRow {
    QString periodo;
    ProcessTotals counts {};
};

// The year and month before a stored 'yyyyMM', as the texts RECEB keeps.
QString yearBefore(const QString& anomes)
{
    return QStringLiteral("CASE WHEN SUBSTR(%1, 5, 2) = '01' THEN CAST(CAST(SUBSTR(%1, 1, 4) AS INTEGER) - 1 AS VARCHAR(4))"
                          " ELSE SUBSTR(%1, 1, 4) END")
        .arg(anomes);
}

QString monthBefore(const QString& anomes)
{
    QString months;
    for (int m = 1; m <= 12; ++m)
        months += QStringLiteral(" WHEN '%1' THEN '%2'")
                      .arg(m, 2, 10, QLatin1Char('0'))
                      .arg(m == 1 ? 12 : m - 1, 2, 10, QLatin1Char('0'));
    return QStringLiteral("CASE SUBSTR(%1, 5, 2)%2 END").arg(anomes, months);
}

// The month a payment was made in, as year * 100 + month.
int monthKey(const QDate& d)
{
    return d.year() * 100 + d.month();
}

// The year and month of a date column, and the range condition on it.
struct MonthOf {
    QString y, m, range;
    MonthOf(const db::Dialect& d, const QString& column)
        : y(d.datePart(db::DatePart::Year, column))
        , m(d.datePart(db::DatePart::Month, column))
        , range(d.dayRange(column, QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")))
    {
    }
};

// The counts receipts alone decide, of one month.
struct ReceiptCounts {
    int dropouts = 0, renewals = 0, payers = 0;
};

// Per month of the range: the members who paid in it (a fee, or a plan)
// whose earliest month paid there follows a month paid with a plan, for fees
// (dropouts) and for plans (renewals), and the members who paid a plan in it
// (the payers' first part: one group each). One statement for the whole
// range and both, so the plan months are looked at once: each member's month
// before is then looked up by his (year, month) index, and the server reads
// only the plan rows of the years those months fall in. The rows are grouped
// by day and member first, in the order of the payment date's index, and
// only those groups by month: cutting the month out of every row and sorting
// them all cost SQLite most of a first run.
QHash<int, ReceiptCounts> afterPlanMonths(db::Connection& c, const db::Params& range, int months)
{
    const db::Dialect& d = c.dialect();
    const MonthOf paid(d, QStringLiteral("D.DATA"));
    const QString paidRange = d.dayRange(QStringLiteral("P.DATA"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL"));
    // Implied by the look-up's own key; PostgreSQL hashes the plan rows and
    // reads only those years. SQLite probes the index member by member and
    // would take the years for its key in place of the month: not given there.
    // Over more than a year PostgreSQL reads the table in one pass instead of
    // through the year index: fetching every row of those years at random
    // cost 7 times the buffers on the full academy (the years it cannot know
    // before the statement runs, so the index is kept out by the expression).
    const bool pg = d.engine() == db::Engine::PostgreSQL;
    const QString narrowing = pg ? QStringLiteral("%1 BETWEEN (SELECT MIN(F.PANO) FROM X F) AND (SELECT MAX(F.PANO) FROM X F)")
                                       .arg(months > 12 ? QStringLiteral("(R.ANO || '')") : QStringLiteral("R.ANO"))
                                 : QStringLiteral("1 = 1");
    const QString earliest
        = QStringLiteral("SELECT %1, D.MATRICULA, %2 AS Y, %3 AS M, MIN(D.ANOMES) AS ANOMES FROM"
                         " (SELECT P.DATA, P.MATRICULA, MIN(P.ANO || P.MES) AS ANOMES FROM %6"
                         " WHERE P.%4 <> '' AND %5 GROUP BY P.DATA, P.MATRICULA) D GROUP BY D.MATRICULA, %2, %3");
    // Only a member who ever paid a plan can have dropped one: over a long
    // range only his fees are grouped and looked up, those members listed
    // once from the plan rows' index and each one's fee rows of the range
    // read from the fee rows' index, not every receipt of the range (on the
    // full academy 544,000 of them, each asked whether its member was on the
    // list). Over a month or two the few fee payers' month before is looked
    // up as it is: asking first whether each ever paid a plan read every
    // receipt of his (40 times the rows of the month on the full academy).
    const QString receipts = QStringLiteral("RECEB P");
    const QString planMembersFees = months > 3
        ? QStringLiteral("(SELECT Q.MATRICULA FROM RECEB Q WHERE Q.PLANO <> '' GROUP BY Q.MATRICULA) Q"
                         " JOIN RECEB P ON P.MATRICULA = Q.MATRICULA")
        : receipts;
    db::Query q(c,
        QStringLiteral(
            "WITH X AS MATERIALIZED (SELECT X0.K, X0.MATRICULA, X0.Y, X0.M, %1 AS PANO, %2 AS PMES FROM (%3 UNION ALL %4) X0)"
            " SELECT X.K, X.Y, X.M, COUNT(X.MATRICULA) AS PAGANTES, SUM(CASE WHEN EXISTS (SELECT 1 FROM RECEB R"
            " WHERE R.MATRICULA = X.MATRICULA AND R.PLANO <> '' AND R.ANO = X.PANO AND R.MES = X.PMES AND %5) THEN 1 ELSE 0 END)"
            " AS N FROM X GROUP BY X.K, X.Y, X.M")
            .arg(yearBefore(QStringLiteral("X0.ANOMES")), monthBefore(QStringLiteral("X0.ANOMES")),
                earliest.arg(QStringLiteral("1 AS K"), paid.y, paid.m, QStringLiteral("MODALIDADE"), paidRange, planMembersFees),
                earliest.arg(QStringLiteral("2 AS K"), paid.y, paid.m, QStringLiteral("PLANO"), paidRange, receipts), narrowing));
    q.bind(range);
    q.exec();
    QHash<int, ReceiptCounts> counts;
    while (q.next()) {
        ReceiptCounts& n = counts[q.integer(QStringLiteral("Y")) * 100 + q.integer(QStringLiteral("M"))];
        if (q.integer(QStringLiteral("K")) == 1) {
            n.dropouts = q.integer(QStringLiteral("N"));
        } else {
            n.renewals = q.integer(QStringLiteral("N"));
            n.payers += q.integer(QStringLiteral("PAGANTES"));
        }
    }
    return counts;
}

// Per month of the range: the new members' first enrolments (paid on the
// day of their inclusion) and the enrolments of members included before.
std::vector<QHash<int, int>> enrolmentMonths(db::Connection& c, const db::Params& range)
{
    const db::Dialect& d = c.dialect();
    const MonthOf paid(d, QStringLiteral("A.DATA_PAGTO"));
    return byMonth(c,
        QStringLiteral("SELECT %1 AS Y, %2 AS M, COUNT(DISTINCT CASE WHEN %3 = %4 THEN A.MATRICULA END) AS NOVAS,"
                       " COUNT(DISTINCT CASE WHEN %3 <> %4 THEN A.MATRICULA END) AS OUTRAS"
                       " FROM MATRICULA A JOIN ALUNOS B ON B.MATRICULA = A.MATRICULA WHERE %5 GROUP BY %1, %2")
            .arg(paid.y, paid.m, d.dateOf(QStringLiteral("A.DATA_PAGTO")), d.dateOf(QStringLiteral("B.DATA_INCLUSAO")),
                paid.range),
        range, { QStringLiteral("NOVAS"), QStringLiteral("OUTRAS") });
}

// Per month of the range: the rows of table (their member numbers, not
// distinct members) whose day column falls in it and that meet the
// condition; counted per day first, in the order of the day's index, and
// only those days by month.
QHash<int, int> rowsByDayAndMonth(
    db::Connection& c, const QString& table, const QString& day, const QString& condition, const db::Params& range)
{
    const MonthOf in(c.dialect(), QStringLiteral("D.") + day);
    return byMonth(c,
        QStringLiteral("SELECT %1 AS Y, %2 AS M, SUM(D.N) AS N FROM (SELECT %3, COUNT(MATRICULA) AS N FROM %4 WHERE %5%6"
                       " GROUP BY %3) D GROUP BY %1, %2")
            .arg(in.y, in.m, day, table, c.dialect().dayRange(day, QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")),
                condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition),
        range, { QStringLiteral("N") })
        .front();
}

// Per month of the range: the fee months paid in it (not distinct members),
// the payers' second part.
QHash<int, int> feeMonths(db::Connection& c, const db::Params& range)
{
    return rowsByDayAndMonth(c, QStringLiteral("RECEB"), QStringLiteral("DATA"), QStringLiteral("MODALIDADE <> ''"), range);
}

// Worked out for the months from `from` to `to` (first days), by month;
// `between` runs between its two statements.
QHash<int, ReceiptCounts> countReceipts(
    db::Connection& c, const QDate& from, const QDate& to, const std::function<void()>& between = {})
{
    const db::Params dates { { QStringLiteral(":MINICIAL"), from }, { QStringLiteral(":MFINAL"), to.addMonths(1) } };
    const QHash<int, ReceiptCounts> afterPlan = afterPlanMonths(c, dates, CONTA_MESES(from, to));
    if (between)
        between();
    const QHash<int, int> fees = feeMonths(c, dates);
    QHash<int, ReceiptCounts> out;
    for (QDate d = from; d <= to; d = d.addMonths(1)) {
        const int key = monthKey(d);
        ReceiptCounts n = afterPlan.value(key);
        n.payers += fees.value(key);
        out.insert(key, n);
    }
    return out;
}

// The first days of the months of the first and the last receipt paid;
// none without receipts. The months outside count nothing and are neither
// counted nor kept.
std::optional<std::pair<QDate, QDate>> paidMonths(db::Connection& c)
{
    db::Query q(c, QStringLiteral("SELECT (SELECT MIN(DATA) FROM RECEB) AS DE, (SELECT MAX(DATA) FROM RECEB) AS ATE"));
    if (!q.first() || !q.date(QStringLiteral("DE")).isValid())
        return std::nullopt;
    const QDate first = q.date(QStringLiteral("DE"));
    const QDate last = q.date(QStringLiteral("ATE"));
    return std::pair(QDate(first.year(), first.month(), 1), QDate(last.year(), last.month(), 1));
}

// Those kept for the months from `from` to `to`.
QHash<int, ReceiptCounts> keptReceipts(db::Connection& c, const QDate& from, const QDate& to)
{
    db::Query q(c,
        QStringLiteral("SELECT INICIO, Desistencia, Renovacao, Adimplencia FROM %1 WHERE INICIO >= :DE AND INICIO <= :ATE")
            .arg(kKeptProcessesTable));
    q.bind(QStringLiteral(":DE"), from);
    q.bind(QStringLiteral(":ATE"), to);
    q.exec();
    QHash<int, ReceiptCounts> out;
    while (q.next())
        out.insert(monthKey(q.date(QStringLiteral("INICIO"))),
            { q.integer(QStringLiteral("Desistencia")), q.integer(QStringLiteral("Renovacao")),
                q.integer(QStringLiteral("Adimplencia")) });
    return out;
}

// The months from `from` on, `months` of them: those kept as kept, the rest
// counted; those before the first receipt and after the last are none of them.
QHash<int, ReceiptCounts> receiptCounts(db::Connection& c, const QDate& from, int months)
{
    const std::optional<std::pair<QDate, QDate>> paid = paidMonths(c);
    if (!paid || paid->first > from.addMonths(months - 1) || paid->second < from)
        return {};
    const QDate start = std::max(from, paid->first);
    const QDate end = std::min(from.addMonths(months - 1), paid->second);
    QHash<int, ReceiptCounts> out = keptReceipts(c, start, end);
    QList<QDate> missing;
    for (QDate d = start; d <= end; d = d.addMonths(1))
        if (!out.contains(monthKey(d)))
            missing << d;
    if (!missing.isEmpty())
        for (const auto& [key, n] : countReceipts(c, missing.front(), missing.back()).asKeyValueRange())
            out.insert(key, n); // a kept month between them counts the same
    return out;
}

// Per month of the range: the distinct members of the rows whose date
// column falls in it.
QHash<int, int> membersByMonth(db::Connection& c, const QString& table, const QString& column, const db::Params& range)
{
    const MonthOf in(c.dialect(), column);
    return byMonth(c,
        QStringLiteral("SELECT %1 AS Y, %2 AS M, COUNT(DISTINCT MATRICULA) AS N FROM %3 WHERE %4 GROUP BY %1, %2")
            .arg(in.y, in.m, table, in.range),
        range, { QStringLiteral("N") })
        .front();
}

// Per month of the range: the members included in it. A member is in
// ALUNOS once (his number is its unique key), so his rows are counted day by
// day: no member number sorted out among 100,000.
QHash<int, int> registrationsByMonth(db::Connection& c, const db::Params& range)
{
    return rowsByDayAndMonth(c, QStringLiteral("ALUNOS"), QStringLiteral("DATA_INCLUSAO"), QString(), range);
}

// The rows of the months of the range, each count with its share of the
// range's total, as the scratch table takes them: a long range is a few
// statements, not one a month. The counts are numbers our code wrote
// (C locale); the month's text is bound.
void writeMonths(db::Connection& c, const std::vector<MonthRow>& months, const ProcessTotals& totals, progress::Part& part)
{
    QString columns = QStringLiteral("Periodo");
    for (const char* column : kColumns)
        columns += QStringLiteral(", %1, %1Percentual").arg(QString::fromLatin1(column));
    constexpr size_t kBatch = 200;
    for (size_t from = 0; from < months.size(); from += kBatch) {
        const size_t to = std::min(months.size(), from + kBatch);
        QStringList rows;
        db::Params params;
        for (size_t i = from; i < to; ++i) {
            const MonthRow& row = months[i];
            const QString periodo = QStringLiteral(":P%1").arg(i - from);
            params.append({ periodo, row.periodo });
            QString values = periodo;
            for (int k = 0; k < kProcessCount; ++k)
                values += QStringLiteral(", %1, %2")
                              .arg(row.counts[size_t(k)])
                              .arg(QString::number(PERCENTUAL(row.counts[size_t(k)], totals[size_t(k)]), 'f', 2));
            rows << u'(' + values + u')';
        }
        const QString insert
            = QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(kProcessesTable, columns, rows.join(QStringLiteral(", ")));
        if (c.exec(insert, params) != int(to - from))
            throw db::DbError(QStringLiteral("%1: linhas de %2 não gravadas").arg(kProcessesTable, months[from].periodo));
        part.step(qint64(to), qint64(months.size()));
    }
}

// The months from `from` on, `months` of them, within the paid months and
// not kept.
QList<QDate> missingMonths(db::Connection& c, const QDate& from, int months)
{
    QList<QDate> counted;
    const std::optional<std::pair<QDate, QDate>> paid = paidMonths(c);
    if (!paid || paid->first > from.addMonths(months - 1) || paid->second < from)
        return counted;
    const QDate start = std::max(from, paid->first);
    const QDate end = std::min(from.addMonths(months - 1), paid->second);
    const QHash<int, ReceiptCounts> kept = keptReceipts(c, start, end);
    for (QDate d = start; d <= end; d = d.addMonths(1))
        if (!kept.contains(monthKey(d)))
            counted << d;
    return counted;
}

// Ranges longer than this count apart what they can: a connection of its own
// costs more than a few months' counts take.
constexpr int kAlongsideMonths = 12;

// The months kept per transaction. Most of a span's cost is one look at
// every plan row, whatever its length: five years at a time, the box
// stepping between a span's two statements.
constexpr int kKeptSpan = 60;

// Keeps the months from `from` to `to` not kept yet. Worked out and written
// under the table's lock: a receipt written meanwhile at another desk either
// is in the counts or drops them when its hook runs after this commit.
// "Cancela" in the box of the wait, or at `step` between its statements,
// stops the run with the span not kept.
void keepSpan(db::Connection& c, const QDate& from, const QDate& to, const std::function<void()>& step)
{
    db::Transaction tx(c, kKeptProcessesTable);
    db::lockTable(c, kKeptProcessesTable);
    const QHash<int, ReceiptCounts> kept = keptReceipts(c, from, to);
    QList<QDate> missing;
    for (QDate d = from; d <= to; d = d.addMonths(1))
        if (!kept.contains(monthKey(d)))
            missing << d;
    if (!missing.isEmpty()) {
        const QHash<int, ReceiptCounts> counts = countReceipts(c, missing.front(), missing.back(), step);
        for (const QDate& d : missing) {
            const ReceiptCounts n = counts.value(monthKey(d));
            db::insertRow(c, kKeptProcessesTable,
                { { QStringLiteral("INICIO"), d }, { QStringLiteral("FIM"), d.addMonths(1) },
                    { QStringLiteral("Desistencia"), n.dropouts }, { QStringLiteral("Renovacao"), n.renewals },
                    { QStringLiteral("Adimplencia"), n.payers } });
        }
    }
    tx.commit();
}

} // namespace

QString processColumn(Process p)
{
    return QString::fromLatin1(kColumns[size_t(p)]);
}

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

db::TableDef keptProcessesTable()
{
    db::TableDef t(kKeptProcessesTable);
    t.col(QStringLiteral("INICIO"), QStringLiteral("date"), true);
    t.col(QStringLiteral("FIM"), QStringLiteral("date"), true); // the next month's first day
    for (const char* column : { "Desistencia", "Renovacao", "Adimplencia" })
        t.col(QString::fromLatin1(column), QStringLiteral("int"), true);
    t.primaryKey({ QStringLiteral("INICIO") });
    return t;
}

db::RowHook keptProcessesHook()
{
    // A receipt counts in the month it was paid in; as a plan's month it also
    // counts in the months in which the member paid for the month after it
    // (any January after a December: a year is not worked out in SQL here).
    QString nextMonth;
    for (int m = 1; m < 12; ++m)
        nextMonth += QStringLiteral(" WHEN '%1' THEN '%2'").arg(m, 2, 10, QLatin1Char('0')).arg(m + 1, 2, 10, QLatin1Char('0'));
    const QString action = QStringLiteral(
        "DELETE FROM %1 WHERE (INICIO <= %2.DATA AND FIM > %2.DATA) OR INICIO IN (SELECT K.INICIO FROM %1 K"
        " JOIN RECEB P ON K.INICIO <= P.DATA AND K.FIM > P.DATA WHERE %2.PLANO <> '' AND P.MATRICULA = %2.MATRICULA"
        " AND ((%2.MES = '12' AND P.MES = '01' AND P.ANO > %2.ANO) OR (P.ANO = %2.ANO AND P.MES = CASE %2.MES%3 END)))")
                               .arg(kKeptProcessesTable, QStringLiteral("%1"), nextMonth);
    return { QStringLiteral("HK_PROCESSOSMES_RECEB"), QStringLiteral("RECEB"), kKeptProcessesTable, action };
}

bool keepProcessMonths(db::Connection& c, const QDate& first, int months)
{
    const QDate today = Clock::today();
    const QDate from(first.year(), first.month(), 1);
    const int over = std::min(months, CONTA_MESES(from, QDate(today.year(), today.month(), 1)) - 1);
    if (over < 1)
        return true;
    // A span of months at a time, each in a transaction of its own: between
    // two the box shows and "Cancela" stops the run, the spans before it kept.
    // A failure only leaves the months to be counted again.
    try {
        const QList<QDate> missing = missingMonths(c, from, over);
        progress::Part part(QStringLiteral("Contando os processos"), QStringLiteral("meses"));
        for (qsizetype done = 0; done < missing.size();) {
            const QDate end = std::min(missing.back(), missing.at(done).addMonths(kKeptSpan - 1));
            // Counting years of receipts takes longer than the box's delay:
            // the box stands before the statement, not after it.
            if (CONTA_MESES(missing.at(done), end) > 24)
                part.stepBeforeLongWork(qint64(done), qint64(missing.size()));
            keepSpan(c, missing.at(done), end, [&] { part.step(qint64(done), qint64(missing.size())); });
            while (done < missing.size() && missing.at(done) <= end)
                ++done;
            part.step(qint64(done), qint64(missing.size()));
        }
        return true;
    } catch (const db::LockWaitLimit&) {
        throw; // told by the run: counted on, the rest would wait for it again
    } catch (const db::DbError&) {
        return false;
    }
}

ProcessesFailure RELATORIO_PROCESSOS(
    db::Connection& c, const QDate& first, const QDate& last, const QString& firstText, ProcessTotals& totals)
{
    totals.fill(0);
    ProcessesFailure failure = ProcessesFailure::None;
    const int n = CONTA_MESES(first, last);
    const QDate end = first.addMonths(n - 1);
    const QDate after(end.year(), end.month(), DIAS_DO_MES(end.year(), end.month()));
    const db::Params dates { { QStringLiteral(":MINICIAL"), first }, { QStringLiteral(":MFINAL"), after.addDays(1) } };
    std::vector<QHash<int, int>> counts(kProcessCount);
    auto at = [&counts](Process p) -> QHash<int, int>& { return counts[size_t(p)]; };
    // The counts that read nothing this run writes: over a long range each is
    // a pass over years of rows, run on connections of their own beside the
    // kept months' pass, the longest, and the rest (the defaulters' on one,
    // the inactivations', sign-ups' and enrolments' on another: about as long).
    const std::vector<std::vector<db::Alongside::Step>> apart {
        { [&](db::Connection& side) { at(Process::Inadimplencia) = memberstatus::countDefaulters(side, first, n); } },
        { [&](db::Connection& side) { at(Process::Inativacao) = evasionByMonth(side, first, n); },
            [&](db::Connection& side) { at(Process::Cadastro) = registrationsByMonth(side, dates); },
            [&](db::Connection& side) {
                std::vector<QHash<int, int>> enrolments = enrolmentMonths(side, dates);
                at(Process::Matricula) = std::move(enrolments[0]);
                at(Process::ReMatricula) = std::move(enrolments[1]);
            } },
    };
    std::list<db::Alongside> alongside;
    if (n > kAlongsideMonths)
        for (const std::vector<db::Alongside::Step>& steps : apart)
            alongside.emplace_back(c, steps);
    keepProcessMonths(c, first, n);
    try {
        db::Transaction t(c);
        c.exec(QStringLiteral("DELETE FROM ") + kProcessesTable);
        t.commit();
    } catch (const db::LockWaitLimit&) {
        throw;
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        failure = ProcessesFailure::Emptying;
    }

    try {
        // One statement per count over the whole range, grouped by month.
        progress::Part part(QStringLiteral("Contando os processos"), QStringLiteral("meses"));
        const QHash<int, ReceiptCounts> receipts = receiptCounts(c, first, n);
        for (const auto& [key, r] : receipts.asKeyValueRange()) {
            at(Process::Desistencia).insert(key, r.dropouts);
            at(Process::Renovacao).insert(key, r.renewals);
            at(Process::Adimplencia).insert(key, r.payers);
        }
        part.step(0, n);
        const QString locks = QStringLiteral("HISTORICOTRANCAMENTO");
        at(Process::Trancamento) = membersByMonth(c, locks, QStringLiteral("TRANCAMENTO"), dates);
        at(Process::Destrancamento) = membersByMonth(c, locks, QStringLiteral("LIBERADO"), dates);
        part.step(0, n);
        at(Process::TrocaAtividade) = membersByMonth(c, QStringLiteral("MUDANCA"), QStringLiteral("DATA"), dates);
        part.step(0, n);
        for (db::Alongside& counts : alongside)
            counts.finish(c, [&] { part.step(0, n); });
        if (alongside.empty())
            for (const std::vector<db::Alongside::Step>& steps : apart)
                for (const db::Alongside::Step& count : steps) {
                    count(c);
                    part.step(0, n);
                }

        std::vector<MonthRow> months;
        months.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const QDate day = first.addMonths(i);
            MonthRow row { i == 0 ? firstText : day.toString(QStringLiteral("MM/yyyy")), {} };
            for (int k = 0; k < kProcessCount; ++k) {
                row.counts[size_t(k)] = counts[size_t(k)].value(monthKey(day));
                totals[size_t(k)] += row.counts[size_t(k)];
            }
            months.push_back(row);
        }
        // Only the rows are written in a transaction: counted inside it, the
        // report would hold SQLite's write lock, and every other desk's
        // postings, for as long as it counts.
        db::Transaction t(c);
        progress::Part writing(QStringLiteral("Gravando os meses"), QStringLiteral("meses"));
        writeMonths(c, months, totals, writing);
        t.commit();
    } catch (const db::LockWaitLimit&) {
        throw;
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return ProcessesFailure::Counting;
    }
    return failure;
}

report::Document TFRMREIMPPROCESSOS(
    db::Connection& c, const ProcessTotals& totals, const QString& firstText, const QString& lastText)
{
    report::Report r(QStringLiteral("Relatório de Processos por Período"));
    r.landscape();
    report::listingPage(r, QStringLiteral("Período: ") + firstText + QStringLiteral(" à ") + lastText);
    const QStringList captions { QStringLiteral("Matrícula"), QStringLiteral("Rematrícula"), QStringLiteral("Trancamento"),
        QStringLiteral("Destranc."), QStringLiteral("Desistência"), QStringLiteral("Renovação"),
        QStringLiteral("Troca Atividade"), QStringLiteral("Cadastro"), QStringLiteral("Inadimplência"),
        QStringLiteral("Pagantes"), QStringLiteral("Inativos") };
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
        // A month's count takes up to five digits, its share up to "100,0%".
        detail.field(x, 0, 10.5, 5, column).mask(QStringLiteral("###0")).right().name(QStringLiteral("QRDBT") + column);
        detail
            .expr(x + 10.5, 0, step - 10.5, 5,
                [column](const report::Context& ctx) {
                    return formatFloat(QStringLiteral("##0.0"), ctx.row().real(column + QStringLiteral("Percentual"))) + u'%';
                })
            .right()
            .name(QStringLiteral("QRDBT") + column + QStringLiteral("Percentual"));
    }
    heads.line(0, 6, r.width(), 6);

    // "Totais:" on a line of its own, the totals on two lines under it: six
    // of them, each up to nine digits after a caption of up to 26 mm, take
    // the landscape page's width.
    constexpr double kCaption = 26, kTotal = 19, kStep = 46;
    report::Band& summary = r.summary(22);
    summary.line(0, 1, r.width(), 1);
    summary.label(0, 3, 20, 5, QStringLiteral("Totais:")).bold();
    auto total = [&](double x, double y, const QString& caption, Process p) {
        summary.label(x, y, kCaption, 5, caption);
        summary.label(x + kCaption, y, kTotal, 5, formatFloat(QStringLiteral("########0"), double(totals[size_t(p)])))
            .right()
            .name(QStringLiteral("QRLBLTOTAL") + processColumn(p));
    };
    const std::array<std::pair<const char*, Process>, 5> firstLine { { { "Matrícula:", Process::Matricula },
        { "Trancamentos:", Process::Trancamento }, { "Desistência:", Process::Desistencia }, { "Renovação:", Process::Renovacao },
        { "Inativação:", Process::Inativacao } } };
    const std::array<std::pair<const char*, Process>, 6> secondLine { { { "Rematrícula:", Process::ReMatricula },
        { "Destracamento:", Process::Destrancamento }, { "Troca Atividade:", Process::TrocaAtividade },
        { "Cadastro:", Process::Cadastro }, { "Inadimplêntes:", Process::Inadimplencia },
        { "Pagantes:", Process::Adimplencia } } };
    for (size_t i = 0; i < firstLine.size(); ++i)
        total(double(i) * kStep, 9, QString::fromUtf8(firstLine[i].first), firstLine[i].second);
    for (size_t i = 0; i < secondLine.size(); ++i)
        total(double(i) * kStep, 15, QString::fromUtf8(secondLine[i].first), secondLine[i].second);

    db::Query q(c, QStringLiteral("SELECT * FROM %1 ORDER BY SUBSTR(Periodo, 4, 4), SUBSTR(Periodo, 1, 2)").arg(kProcessesTable));
    report::QueryRows rows(q);
    return r.layout(rows);
}

} // namespace qv::reports
