/*
 * Computes the billing statement for a chosen range and lays it out as a printable document.
 * RELATORIO_MENSAL turns a BillingChoice into a first and last day, sums the money tables by date,
 * and reads fees, plans, lockers and activities through a Reference that follows the choice's
 * kind. Derived totals such as the ticket are worked out from the filled BillingFigures when asked
 * for. TFRMREIMPMENSAL takes the figures and queries nothing, so it must be given the same choice
 * they were read with, or captions and numbers would disagree.
 */
#include "reports/billing.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/numbers.h"
#include "core/routines.h"
#include "finance/monthcounts.h"
#include "memberstatus/defaulters.h"
#include "platform/report/report.h"
#include "reports/cashmovement.h"

#include <QMap>
#include <QSet>

namespace qv::reports {

namespace {

// Shared by the statement's head counts and the quantity column of the payer lists, so both print
// alike.
const QString kBillingCountMask = QStringLiteral("#####0");

// Both ends of a period of days taken whole.
db::Params dayParams(const QString& from, const QString& to, const QDate& first, const QDate& last)
{
    // The upper bound is the day after last, so a row stamped 31/03 at 18:00 still falls in a
    // period ending 31/03. It has to be paired with a condition that excludes its upper bound;
    // evasionByMonth relies on the same convention when it binds the first day of the following
    // month.
    return { { from, first }, { to, last.addDays(1) } };
}

// Adds up an SQL expression over the rows whose date column falls in the period. The extra
// condition is pasted straight after the range, so it must bring its own leading AND. Expression,
// table and column become part of the SQL text, while the dates are bound as parameters.
Money sumOf(db::Connection& c, const QString& sumExpr, const QString& table, const QString& dateColumn, const QDate& first,
    const QDate& last, const QString& extra = QString())
{
    // COALESCE turns the null that SUM gives over no rows into 0. The four texts go in with one
    // arg call, which replaces them in a single pass, so a percent sign inside one of them is not
    // taken for a placeholder.
    const QString sql
        = QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM %2 WHERE %3%4")
              .arg(sumExpr, table,
                  c.dialect().dayRange(dateColumn, QStringLiteral(":PDataInicial"), QStringLiteral(":PDataFinal")), extra);
    return Money::fromVariant(
        c.scalar(sql, dayParams(QStringLiteral(":PDataInicial"), QStringLiteral(":PDataFinal"), first, last)));
}

// The condition that a fee, plan, activity or locker row belongs to the
// statement: its reference month, or the day it was paid.
struct Reference {
    // A bare condition without WHERE or AND; the query that uses it supplies the joining word.
    QString sql;
    // The values for the placeholders in sql. The names differ between the two kinds, so text and
    // values must travel together.
    db::Params params;
};

// Picks the condition by kind alone and does not look at byPeriod, which is why a period of days
// has to arrive here as Recebido. Otherwise its months would be compared and its dates ignored.
Reference referenceOf(const db::Dialect& d, const BillingChoice& choice, const QString& alias = QString())
{
    // Queries that name their table A must ask for that alias; the locker sum reads one unaliased
    // table and passes none.
    const QString a = alias.isEmpty() ? QString() : alias + u'.';
    if (choice.kind == BillingKind::Recebido)
        return { d.dayRange(a + QStringLiteral("DATA"), QStringLiteral(":JDATA_INI"), QStringLiteral(":JDATA_FIM")),
            dayParams(QStringLiteral(":JDATA_INI"), QStringLiteral(":JDATA_FIM"), choice.periodFirst(), choice.periodLast()) };
    // The months are bound as text, so their leading zero matters: "09" lies between "02" and
    // "10", but "2" would sort after "10". With one year for both ends, a range cannot run from
    // December into January.
    return { QStringLiteral("(%1MES >= :JMES_INI AND %1MES <= :JMES_FIM AND %1ANO = :JANO)").arg(a),
        { { QStringLiteral(":JMES_INI"), choice.firstMonth }, { QStringLiteral(":JMES_FIM"), choice.lastMonth },
            { QStringLiteral(":JANO"), choice.year } } };
}

// Builds one line per code and description pair, so a code stored under two descriptions gives two
// lines. The table is aliased A inside, so the counted expression and the reference must both be
// written for that alias.
QList<PayerCount> payerList(
    db::Connection& c, const QString& code, const QString& table, const QString& counted, const Reference& ref)
{
    // A null code fails the comparison and drops out as well, so rows that belong to no activity,
    // fee or plan never form a line.
    db::Query q(c,
        QStringLiteral("SELECT A.%1 AS CODIGO, A.DESCRICAO, %2 AS QUANTIDADE FROM %3 A WHERE A.%1 <> '' AND %4"
                       " GROUP BY A.%1, A.DESCRICAO ORDER BY A.%1, A.DESCRICAO")
            .arg(code, counted, table, ref.sql));
    q.bind(ref.params).exec();
    QList<PayerCount> out;
    while (q.next())
        out.append(
            { q.text(QStringLiteral("CODIGO")), q.text(QStringLiteral("DESCRICAO")), q.integer(QStringLiteral("QUANTIDADE")) });
    return out;
}

// The paid months of the statement read once (QRYMENSALPLANO): the fees'
// sum, months paid and payers per fee, the plans' sum, members and members
// per plan. Each row is a fee or plan with its description and, for a plan,
// one of its members; the plans' order is the database's own, as the fees'.
void receiptFigures(db::Connection& c, const Reference& ref, BillingFigures& f)
{
    // One row can carry both a fee and a plan, and then feeds both sides below. The member is part
    // of the grouping for plan rows alone; fee rows without a plan collapse into one row per fee
    // and description, with their months counted. DENSE_RANK gives the same number to every row of
    // one plan and description, whatever its fee or member.
    db::Query QRYMENSALPLANO(c,
        QStringLiteral("SELECT A.MODALIDADE, A.PLANO, A.DESCRICAO, CASE WHEN A.PLANO <> '' THEN A.MATRICULA END AS MEMBRO,"
                       " COUNT(A.MATRICULA) AS MESES, COALESCE(SUM(A.VALOR), 0) AS VALOR,"
                       " DENSE_RANK() OVER (ORDER BY A.PLANO, A.DESCRICAO) AS ORDEM_PLANO"
                       " FROM RECEB A WHERE (A.MODALIDADE <> '' OR A.PLANO <> '') AND %1"
                       " GROUP BY A.MODALIDADE, A.PLANO, A.DESCRICAO, CASE WHEN A.PLANO <> '' THEN A.MATRICULA END"
                       " ORDER BY A.MODALIDADE, A.DESCRICAO")
            .arg(ref.sql));
    QRYMENSALPLANO.bind(ref.params).exec();
    // Members across all plans, for the overall head count: someone with two plans is in here
    // once, though each plan's own line counts them.
    QSet<QString> planMembers;
    // QMap keeps its keys ascending, so reading the values at the end returns the plans in the
    // database's order although the rows arrive in fee order. Rows without a plan take ranks too,
    // so the keys may have gaps; just their order matters.
    QMap<int, PayerCount> plans; // by the plan's place in order
    // Place and member pairs already counted. The same member comes back for the same plan when
    // its rows carry different fees, and must not raise the line twice.
    QSet<std::pair<int, QString>> planPayers;
    while (QRYMENSALPLANO.next()) {
        const QString fee = QRYMENSALPLANO.text(QStringLiteral("MODALIDADE"));
        const QString plan = QRYMENSALPLANO.text(QStringLiteral("PLANO"));
        const QString description = QRYMENSALPLANO.text(QStringLiteral("DESCRICAO"));
        const int months = QRYMENSALPLANO.integer(QStringLiteral("MESES"));
        const Money value = QRYMENSALPLANO.money(QStringLiteral("VALOR"));
        if (!fee.isEmpty()) {
            f.mensal += value;
            // Counts months paid, not people: a member who paid three months adds 3 here, and so
            // weighs three times in payers() and the ticket.
            f.pagantesMensal += months;
            // Comparing with the last line is enough because the query sorts by fee and then
            // description, which puts equal pairs next to each other. Changing that ORDER BY would
            // split a fee into repeated lines.
            if (f.fees.isEmpty() || f.fees.last().code != fee || f.fees.last().description != description)
                f.fees.append({ fee, description, 0 });
            f.fees.last().quantity += months;
        }
        if (!plan.isEmpty()) {
            f.plano += value;
            const int place = QRYMENSALPLANO.integer(QStringLiteral("ORDEM_PLANO"));
            // The subscript creates the line on first sight of the plan and finds it again
            // afterwards; writing code and description again is harmless, as one place stands for
            // one pair.
            PayerCount& line = plans[place];
            line.code = plan;
            line.description = description;
            // The value is already summed and the line exists by now, so a plan payment without a
            // member counts as money but not as a head.
            if (QRYMENSALPLANO.isNull(QStringLiteral("MEMBRO")))
                continue;
            const QString member = QRYMENSALPLANO.text(QStringLiteral("MEMBRO"));
            planMembers.insert(member);
            if (!planPayers.contains({ place, member })) {
                planPayers.insert({ place, member });
                ++line.quantity;
            }
        }
    }
    // Distinct members, unlike the months counted for fees. A member with two plans gives 1 here
    // and 1 on each of two plan lines, so the lines may add up to more than this total.
    f.pagantesPlano = int(planMembers.size());
    f.plans = plans.values();
}

} // namespace

// Month and year come from text; text that is not a number converts to 0 and gives an invalid
// date, so the choice must be checked beforehand.
QDate BillingChoice::periodFirst() const
{
    if (byPeriod)
        return first;
    return QDate(year.toInt(), firstMonth.toInt(), 1);
}

QDate BillingChoice::periodLast() const
{
    if (byPeriod)
        return last;
    const int y = year.toInt();
    const int m = lastMonth.toInt();
    // DIAS_DO_MES supplies the day because the final month's length varies: "04" of "2024" ends on
    // 30/04/2024.
    return QDate(y, m, DIAS_DO_MES(y, m));
}

// Money taken for the gym's own charges and sales. Collected receivables and cash supplies stay
// out; received() adds them on top, so putting them here would count them twice.
Money BillingFigures::receipts() const
{
    return matricula + mensal + medica + reavaliacao + funcional + nutricionista + trancamento + shop + outros + armario + plano;
}

Money BillingFigures::ticket() const
{
    // Without payers the ticket is zero instead of a division by zero. With receipts of 1000.00, 8
    // fee months and 2 plan members, it is 1000.00 / 10 = 100.00.
    return payers() < 1 ? Money() : receipts().dividedBy(payers());
}

Money BillingFigures::breakEven() const
{
    // The cost each payer has to cover: withdrawals of 300.00 and payables of 700.00 over 10
    // payers give 100.00. Investments are left out, as in billing(), and no payers gives zero.
    return payers() < 1 ? Money() : (sangria + apagar).dividedBy(payers());
}

// Counts by inclusion date alone; no condition on the member's present state is applied.
int TOTAL_ALUNOS_NOVOS(db::Connection& c, const QDate& first, const QDate& last)
{
    return c
        .scalar(QStringLiteral("SELECT COUNT(*) FROM ALUNOS WHERE ")
                + c.dialect().dayRange(QStringLiteral("DATA_INCLUSAO"), QStringLiteral(":INICIAL"), QStringLiteral(":FINAL")),
            dayParams(QStringLiteral(":INICIAL"), QStringLiteral(":FINAL"), first, last))
        .toInt();
}

// The SQL must return Y, M and each name in columns. The result holds one hash per column, in the
// order asked for.
std::vector<QHash<int, int>> byMonth(db::Connection& c, const QString& sql, const db::Params& params, const QStringList& columns)
{
    db::Query q(c, sql);
    q.bind(params);
    q.exec();
    std::vector<QHash<int, int>> counts(size_t(columns.size()));
    while (q.next()) {
        // March 2024 becomes 202403. A second row for the same month would overwrite the first, so
        // the statement has to group by year and month. Months without rows get no entry, and
        // value() on the hash then answers 0.
        const int key = q.integer(QStringLiteral("Y")) * 100 + q.integer(QStringLiteral("M"));
        for (qsizetype i = 0; i < columns.size(); ++i)
            counts[size_t(i)].insert(key, q.integer(columns.at(i)));
    }
    return counts;
}

// Counts leavers for several months in one query. A member is counted once in a month even if two
// periods ended in it, but again in another month if a further period ended there.
QHash<int, int> evasionByMonth(db::Connection& c, const QDate& first, int months)
{
    if (months < 1)
        return {};
    const db::Dialect& d = c.dialect();
    // The day of first is dropped: 15/03/2024 with 2 months runs from 01/03/2024 up to, but not
    // including, 01/05/2024.
    const QDate from(first.year(), first.month(), 1);
    const QDate end = from.addMonths(months);
    // Ties the new period's start to the month in which the old one ended, not to the whole
    // queried span. That way a month's count is the same whether it is read alone or within a
    // longer run.
    auto sameMonth = [&d](db::DatePart part) {
        return QStringLiteral("%1 = %2").arg(
            d.datePart(part, QStringLiteral("C.INICIAL")), d.datePart(part, QStringLiteral("B.FINAL")));
    };
    const QString year = d.datePart(db::DatePart::Year, QStringLiteral("B.FINAL"));
    const QString month = d.datePart(db::DatePart::Month, QStringLiteral("B.FINAL"));
    // A return cancels the leaving when a non-scholarship period began in the same month and is
    // still open; one opened and closed again does not. The days are not compared, just year and
    // month. byMonth returns one hash per column, and with the single column N front() is that
    // hash.
    return byMonth(c,
        QStringLiteral("SELECT %1 AS Y, %2 AS M, COUNT(DISTINCT B.MATRICULA) AS N FROM ENTRADASAIDA B"
                       " WHERE B.BOLSISTA = 'N' AND B.FINAL IS NOT NULL AND %3"
                       " AND NOT EXISTS (SELECT 1 FROM ENTRADASAIDA C WHERE C.MATRICULA = B.MATRICULA"
                       " AND C.BOLSISTA = 'N' AND C.FINAL IS NULL AND %4 AND %5)"
                       " GROUP BY %1, %2")
            .arg(year, month, d.dayRange(QStringLiteral("B.FINAL"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")),
                sameMonth(db::DatePart::Year), sameMonth(db::DatePart::Month)),
        { { QStringLiteral(":MINICIAL"), from }, { QStringLiteral(":MFINAL"), end } }, { QStringLiteral("N") })
        .front();
}

int TOTAL_EVASAO_ALUNOS(db::Connection& c, const QDate& day)
{
    // Only the month of the day matters here, and a month without leavers has no key, so value()
    // gives 0.
    return evasionByMonth(c, day, 1).value(day.year() * 100 + day.month());
}

// Fills the figures in two ways: most sums go by the days from first to last, while fees, plans,
// activities and lockers follow the Reference. Under Competência, a fee paid in April for March
// therefore belongs to March, whereas a sale made in April belongs to April.
BillingFigures RELATORIO_MENSAL(db::Connection& c, const BillingChoice& choice)
{
    const QDate first = choice.periodFirst();
    const QDate last = choice.periodLast();
    BillingFigures f;

    f.suprimento = sumOf(c, QStringLiteral("VALOR"), QStringLiteral("SUPRIMENTO"), QStringLiteral("DATASUPRIMENTO"), first, last);
    // The extra condition from deskWithdrawals narrows which withdrawals are summed, so this
    // figure may be lower than the table's total for the period.
    f.sangria = sumOf(
        c, QStringLiteral("VALOR"), QStringLiteral("SANGRIA"), QStringLiteral("DATASANGRIA"), first, last, deskWithdrawals());
    // Sales store quantity, unit price and discount, so the value is worked out per row: 3 at
    // 10.00 less 5.00 gives 25.00.
    f.shop = sumOf(c, QStringLiteral("(QUANTIDADE * VALOR_UNITARIO) - DESCONTO"), QStringLiteral("VENDAS"),
        QStringLiteral("DATA_VENDA"), first, last);
    f.trancamento
        = sumOf(c, QStringLiteral("VALOR_TRANCAMENTO"), QStringLiteral("TRANCAMENTO"), QStringLiteral("DATA_PAGTO"), first, last);
    f.matricula
        = sumOf(c, QStringLiteral("VALOR_MATRICULA"), QStringLiteral("MATRICULA"), QStringLiteral("DATA_PAGTO"), first, last);
    f.medica = sumOf(c, QStringLiteral("VALOR_MEDICA"), QStringLiteral("MEDICA"), QStringLiteral("DATA_PAGTO"), first, last);
    f.funcional
        = sumOf(c, QStringLiteral("VALOR_FUNCIONAL"), QStringLiteral("FUNCIONAL"), QStringLiteral("DATA_PAGTO"), first, last);
    f.reavaliacao = sumOf(c, QStringLiteral("VALOR_REAVALIACAO"), QStringLiteral("REAVALIACAOFUNCIONAL"),
        QStringLiteral("DATA_PAGTO"), first, last);
    f.nutricionista = sumOf(
        c, QStringLiteral("VALOR_NUTRICIONISTA"), QStringLiteral("NUTRICIONISTA"), QStringLiteral("DATA_PAGTO"), first, last);
    f.outros = sumOf(c, QStringLiteral("VALOR_PAGO"), QStringLiteral("OUTROSRECEB"), QStringLiteral("DATA"), first, last);

    // Built without an alias for the locker table; the queries that alias their table as A build
    // their own below.
    const Reference ref = referenceOf(c.dialect(), choice);
    f.armario = Money::fromVariant(
        c.scalar(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM RECEBARMARIO WHERE ") + ref.sql, ref.params));
    receiptFigures(c, referenceOf(c.dialect(), choice, QStringLiteral("A")), f);

    // Investment types are excluded here because paid() adds investimento as a separate amount,
    // and billing() leaves investments out altogether.
    f.apagar = Money::fromVariant(c.scalar(
        QStringLiteral("SELECT COALESCE(SUM(A.VALOR_PAGO), 0) FROM APAGAR A JOIN TIPOAPAGAR B ON B.TIPO = A.TIPO"
                       " WHERE B.INVESTIMENTO = 0 AND ")
            + c.dialect().dayRange(QStringLiteral("A.DATA_PAGO"), QStringLiteral(":PDataInicial"), QStringLiteral(":PDataFinal")),
        dayParams(QStringLiteral(":PDataInicial"), QStringLiteral(":PDataFinal"), first, last)));
    f.areceber
        = sumOf(c, QStringLiteral("VALOR_RECEBIDO"), QStringLiteral("ARECEBER"), QStringLiteral("DATA_RECEBIDO"), first, last);

    f.activities = payerList(c, QStringLiteral("ATIVIDADE"), QStringLiteral("RECEBATIVIDADE"),
        QStringLiteral("COUNT(A.MATRICULA)"), referenceOf(c.dialect(), choice, QStringLiteral("A")));

    // Outside a single month of Competência these counts keep their zeros, and the layout hides
    // their lines under the same test of month and kind.
    if (choice.kind == BillingKind::Competencia && !choice.byPeriod && choice.singleMonth()) {
        // The month's defaulters and free-access members (QRYINADIMPENTES,
        // QRYACESSOLIVRE), then its scholarship holders (QRYBOLSITA).
        const memberstatus::MonthHeadCounts counts = memberstatus::countMonth(c, first.month(), first.year());
        f.inadimplentes = counts.defaulters;
        f.acessoLivre = counts.freeAccess;
        // Takes scholarships that are still open at the time of the query and began by the month's
        // last day. One that has ended since is no longer counted, so printing an old month again
        // later can give a smaller number.
        f.bolsistas = c.scalar(QStringLiteral("SELECT COUNT(DISTINCT MATRICULA) FROM ENTRADASAIDA"
                                              " WHERE BOLSISTA = 'S' AND FINAL IS NULL AND INICIAL < :JMDATA"),
                           { { QStringLiteral(":JMDATA"), last.addDays(1) } })
                          .toInt();
    }

    f.trancados = finance::TOTAL_TRANCAMENTO(c, first, last);
    f.novos = TOTAL_ALUNOS_NOVOS(c, first, last);
    f.retornos = finance::TOTAL_RETORNOS_ALUNOS(c, first, last);
    // Covers the whole calendar month of the last day, whatever day the period starts or ends on,
    // while the neighbouring counts use the exact days.
    f.evasao = TOTAL_EVASAO_ALUNOS(c, last);
    f.investimento = finance::TOTAL_INVESTIMENTO(c, first, last);
    return f;
}

// ---------------------------------------------------------------- layout

namespace {

// One caption and its value on a line of the statement.
struct StatementLine {
    QString caption;
    QString value;
    // Set by the caller for negative totals; the value is drawn in red and the caption keeps its
    // colour.
    bool red = false;
    // Name given to the value's element in the document, not to the caption; when left out, the
    // element stays unnamed.
    QString name;
};

QString money(const Money& m)
{
    return m.format(kMoneyMask);
}
QString count(int n)
{
    return formatFloat(kBillingCountMask, double(n));
}

// Draws a column 90 wide, 50 for the caption and 40 for the value. An empty entry prints nothing
// but still takes its row, so the lines after it keep their place whichever ones are hidden.
void addLines(report::Band& band, double x, double y0, const QList<std::optional<StatementLine>>& lines)
{
    constexpr double kLine = 5.5;
    double y = y0;
    for (const auto& line : lines) {
        if (line) {
            band.label(x, y, 50, 5, line->caption).bold();
            report::Element& v = band.label(x + 50, y, 40, 5, line->value).right();
            if (!line->name.isEmpty())
                v.name(line->name);
            if (line->red)
                v.color(Qt::red);
        }
        y += kLine;
    }
}

// Puts the same header and footer on the statement and on the fee and plan lists. A period shows
// its two dates; otherwise the month and year texts of the choice are printed as they stand.
void pageOf(report::Report& r, const BillingChoice& choice, const QString& title)
{
    const double w = r.width();
    report::Band& head = r.pageHeader(26);
    head.label(0, 0, w, 7, title).name(QStringLiteral("QRLBLTITULO")).center().size(13).bold();
    head.expr(0, 8, w, 5, [](const report::Context&) { return globals().NOME_ACADEMIA.str(); }).center().bold();
    if (choice.byPeriod) {
        head.label(0, 15, 120, 5,
                QStringLiteral("Período: ") + formatDate(choice.first) + QStringLiteral(" à  ") + formatDate(choice.last))
            .name(QStringLiteral("QRLBLPERIODO"));
    } else {
        head.label(0, 15, 40, 5, QStringLiteral("Mês Inicial : ") + choice.firstMonth);
        head.label(42, 15, 40, 5, QStringLiteral("Mês Final : ") + choice.lastMonth);
        head.label(84, 15, 30, 5, QStringLiteral("Ano : ") + choice.year);
    }
    head.expr(w - 60, 15, 60, 5, [](const report::Context&) { return QStringLiteral("Data : ") + formatDate(Clock::today()); })
        .right();
    head.expr(w - 60, 20, 60, 5,
            [](const report::Context&) {
                return QStringLiteral("Hora : ") + Clock::now().time().toString(QStringLiteral("hh:mm:ss"));
            })
        .right();
    head.line(0, 25.5, w, 25.5);
    r.pageFooter(6).pageNumber(w - 60, 1, 60, 5, QStringLiteral("Página: %1")).right();
}

// The values in each row must follow the order of the column names, and payerDetail looks the
// columns up by those names.
report::ListRows payerRows(const QList<PayerCount>& list)
{
    QList<QVariantList> rows;
    for (const PayerCount& p : list)
        rows.append({ p.code, p.description, p.quantity });
    return report::ListRows({ QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("QUANTIDADE") }, rows);
}

void payerDetail(report::Report& r)
{
    report::Band& d = r.detail(5);
    d.field(10, 0, 100, 5, QStringLiteral("DESCRICAO"));
    d.field(110, 0, 30, 5, QStringLiteral("QUANTIDADE")).mask(kBillingCountMask).right();
}

// Tests the range first: January to March gives a "no Período" title by kind. For one month, 10/03
// to 20/03 by dates is "no Período Recebido", and the same month received without dates is "Mensal
// Recebido".
QString statementTitle(const BillingChoice& choice)
{
    const bool received = choice.kind == BillingKind::Recebido;
    if (!choice.singleMonth())
        return received ? QStringLiteral("Relatório de Faturamento Recebido no Período")
                        : QStringLiteral("Relatório de Faturamento no Período");
    if (received)
        return choice.byPeriod ? QStringLiteral("Relatório de Faturamento no Período Recebido")
                               : QStringLiteral("Relatório de Faturamento Mensal Recebido");
    return QStringLiteral("Relatório de Faturamento Mensal Competência");
}

} // namespace

report::Document TFRMREIMPMENSAL(const BillingChoice& choice, const BillingFigures& f)
{
    // For a period of days this compares the month labels of its two ends, so 10/03 to 20/03
    // prints the single-month lines too.
    const bool month = choice.singleMonth();
    const bool competencia = choice.kind == BillingKind::Competencia;
    const QString span = month ? QStringLiteral("Mês") : QStringLiteral("Período");
    using Line = std::optional<StatementLine>;
    auto line = [](const QString& caption, const QString& value, bool red = false, const QString& name = QString()) {
        return Line(StatementLine { caption, value, red, name });
    };
    // Returns an empty entry instead of leaving the line out, which is what keeps the two columns
    // aligned. The line passed in is built in either case.
    auto onlyIf = [](bool on, Line l) { return on ? l : Line(); };

    report::Composite composite(QStringLiteral("Relatório Descriminado"));

    report::Report statement(QStringLiteral("Relatório de Faturamento Mensal"));
    pageOf(statement, choice, statementTitle(choice));
    // Room for 19 rows of 5.5 plus 4, or 108.5. The last row starts at 2 + 18 * 5.5 = 101 and ends
    // at 106. Both lists below hold 19 entries; adding a row means changing this height and the
    // rule drawn at 106.5.
    report::Band& title = statement.title(19 * 5.5 + 4);
    addLines(title, 0, 2,
        { line(QStringLiteral("Matrícula"), money(f.matricula)), line(QStringLiteral("Avaliação Médica"), money(f.medica)),
            line(QStringLiteral("Avaliação Funcional"), money(f.funcional)),
            line(QStringLiteral("Reavaliação Funcional"), money(f.reavaliacao)),
            line(QStringLiteral("Avaliação Nutricional"), money(f.nutricionista)),
            line(QStringLiteral("Mensal"), money(f.mensal), false, QStringLiteral("QRLBLMENSAL")),
            line(QStringLiteral("Plano"), money(f.plano)), line(QStringLiteral("Trancamento"), money(f.trancamento)),
            line(QStringLiteral("Shop"), money(f.shop)), line(QStringLiteral("Armário"), money(f.armario)),
            line(QStringLiteral("Outros Recebimentos"), money(f.outros)),
            line(QStringLiteral("Total de Recebimentos"), money(f.receipts()), false, QStringLiteral("QRLBLRECEBIMENTOS")),
            onlyIf(month, line(QStringLiteral("Total de Alunos Novos"), count(f.novos))),
            onlyIf(month, line(QStringLiteral("Total Retorno de Alunos"), count(f.retornos))),
            onlyIf(month, line(QStringLiteral("Total de Alunos Trancados"), count(f.trancados))),
            onlyIf(month, line(QStringLiteral("Total Evasão de Alunos"), count(f.evasao))), Line(), Line(),
            onlyIf(month && !f.activities.isEmpty(), line(QStringLiteral("Total por Atividade"), QString())) });
    // The second column starts at 98, clear of the first, which ends at 90. Total Extra, Saldo and
    // Faturamento turn red below zero.
    addLines(title, 98, 2,
        { line(QStringLiteral("Suprimento"), money(f.suprimento)), line(QStringLiteral("Sangria"), money(f.sangria)),
            line(QStringLiteral("Total Extra"), money(f.extra()), f.extra() < Money(), QStringLiteral("QRLBLEXTRA")),
            line(QStringLiteral("Contas a Receber"), money(f.areceber)), line(QStringLiteral("Contas a Pagar"), money(f.apagar)),
            line(QStringLiteral("Contas Investimento"), money(f.investimento)),
            line(QStringLiteral("Total Recebido"), money(f.received()), false, QStringLiteral("QRLBLRECEBIDO")),
            line(QStringLiteral("Total Pago"), money(f.paid()), false, QStringLiteral("QRLBLPAGO")),
            line(QStringLiteral("Saldo do ") + span, money(f.balance()), f.balance() < Money(), QStringLiteral("QRLBLSALDO")),
            line(QStringLiteral("Faturamento do ") + span, money(f.billing()), f.billing() < Money(),
                QStringLiteral("QRLBLFATURAMENTO")),
            line(QStringLiteral("Ticket Médio"), money(f.ticket()), false, QStringLiteral("QRLBLTICKET")),
            onlyIf(
                month, line(QStringLiteral("Break Even Point"), money(f.breakEven()), false, QStringLiteral("QRLBLBREAKEVEN"))),
            onlyIf(month, line(QStringLiteral("Total de Pagantes Mensal"), count(f.pagantesMensal))),
            onlyIf(month, line(QStringLiteral("Total de Pagantes Plano"), count(f.pagantesPlano))),
            onlyIf(month, line(QStringLiteral("Total de Pagantes"), count(f.payers()))),
            onlyIf(month && competencia, line(QStringLiteral("Total de Inadimplentes"), count(f.inadimplentes))),
            onlyIf(month && competencia, line(QStringLiteral("Total de Bolsistas"), count(f.bolsistas))),
            onlyIf(month && competencia, line(QStringLiteral("Total de Acesso Livre"), count(f.acessoLivre))),
            onlyIf(month && competencia, line(QStringLiteral("Total de Alunos no mês"), count(f.membersInMonth()))) });
    // Underlines the "Total por Atividade" heading in the last row; the activities follow as the
    // statement's detail lines, directly beneath the title band.
    if (month && !f.activities.isEmpty())
        title.line(0, 19 * 5.5 + 2, 90, 19 * 5.5 + 2);
    // The activity lines print under a single month only.
    const QList<PayerCount> none;
    {
        payerDetail(statement);
        // For several months an empty list is passed rather than skipping the step, because the
        // statement itself still has to be added to the composite.
        report::ListRows rows = payerRows(month ? f.activities : none);
        composite.add(statement, rows);
    }
    if (month) {
        // Adds a list as its own report with the shared page header. An empty list adds nothing,
        // so no page is made with a heading and no lines.
        auto perList = [&](const QString& heading, const QList<PayerCount>& list) {
            if (list.isEmpty())
                return;
            report::Report r(heading);
            pageOf(r, choice, heading);
            payerDetail(r);
            report::ListRows rows = payerRows(list);
            composite.add(r, rows);
        };
        perList(QStringLiteral("Total por Mensalidade"), f.fees);
        perList(QStringLiteral("Total por Plano"), f.plans);
    }
    return composite.take();
}

} // namespace qv::reports
