/*
 * Builds the SQL and the printed layout of the payables and receivables listing. The four
 * RELATORIO_ functions choose a side and hand over to byDate or byType, which return a query with
 * its values bound but not yet run. entriesReport then sets the columns, one group and the totals
 * for the rows of such a query. The two halves meet only through column names and row order, so
 * both must be given the same side, state and grouping.
 */
#include "finance/entriesreport.h"

#include "core/dates.h"
#include "platform/report/listing.h"

namespace qv::finance {

namespace {

// The result goes between the period condition and ORDER BY with nothing added, so it brings its
// own blanks; that is why All still gives one. Open tests for NULL as well, since in SQL NULL = 0
// is not true. paid goes in as text: it must be a column name, with its alias where the query uses
// one.
QString stateCondition(EntryState state, const QString& paid)
{
    if (state == EntryState::Settled)
        return QStringLiteral(" AND (%1 > 0) ").arg(paid);
    if (state == EntryState::Open)
        return QStringLiteral(" AND ((%1 = 0) OR (%1 IS NULL)) ").arg(paid);
    return QStringLiteral(" ");
}

db::Query byDate(db::Connection& c, const EntrySide& side, EntryState state, const QDate& first, const QDate& last)
{
    // An entry due on 30 May and paid on 2 June is in June's listing of settled entries, but in
    // May's when all are asked for.
    const QString d = state == EntryState::Settled ? side.paidDate : QStringLiteral("DATA");
    // ID settles the order of entries of the same day, so it is the same at each run.
    db::Query q(c,
        QStringLiteral("SELECT * FROM %1 WHERE ((%2 >= :MINICIAL) AND (%2 <= :MFINAL))%3ORDER BY %2, ID")
            .arg(side.table, d, stateCondition(state, side.paidValue)));
    // Both bounds are midnight, so the last day counts in full only while the column holds days
    // without a time.
    q.bind(QStringLiteral(":MINICIAL"), QDateTime(first, QTime(0, 0)));
    q.bind(QStringLiteral(":MFINAL"), QDateTime(last, QTime(0, 0)));
    return q;
}

// The join drops entries whose type is not in the chart, so these totals can be lower than those
// by date for the same period.
db::Query byType(db::Connection& c, const EntrySide& side, EntryState state, const QDate& first, const QDate& last,
    const QString& typeFrom, const QString& typeTo, bool byDescription)
{
    const QString d = QStringLiteral("A.") + (state == EntryState::Settled ? side.paidDate : QStringLiteral("DATA"));
    // The type, or its description, sorts first to keep a type's rows together for the group on
    // TIPO. Within it the order is by DATA even for settled entries, whose period is on the paid
    // date.
    db::Query q(c,
        QStringLiteral(
            "SELECT A.*, B.DESCRICAO FROM %1 A, %2 B WHERE ((%3 >= :MINICIAL) AND (%3 <= :MFINAL)) AND "
            "((A.TIPO >= :MPLANOINICIAL) AND (A.TIPO <= :MPLANOFINAL)) AND (A.TIPO = B.TIPO)%4ORDER BY %5, A.DATA, A.ID")
            .arg(side.table, side.chart, d, stateCondition(state, QStringLiteral("A.") + side.paidValue),
                byDescription ? QStringLiteral("B.DESCRICAO") : QStringLiteral("B.TIPO")));
    q.bind(QStringLiteral(":MINICIAL"), QDateTime(first, QTime(0, 0)));
    q.bind(QStringLiteral(":MFINAL"), QDateTime(last, QTime(0, 0)));
    // Type codes are two-character texts: "05" is not 5.
    q.bind(QStringLiteral(":MPLANOINICIAL"), typeFrom);
    // A range of texts works because the codes have one width: "05" to "12" takes in "09", but a
    // bare "9" would sort after "12".
    q.bind(QStringLiteral(":MPLANOFINAL"), typeTo);
    return q;
}

} // namespace

db::Query RELATORIO_PAGAR(db::Connection& c, EntryState state, const QDate& first, const QDate& last)
{
    return byDate(c, payables(), state, first, last);
}

db::Query RELATORIO_RECEBER(db::Connection& c, EntryState state, const QDate& first, const QDate& last)
{
    return byDate(c, receivables(), state, first, last);
}

// An empty typeTo is no open end here: it is compared like any other text, so the caller fills
// both ends first.
db::Query RELATORIO_TIPOAPAGAR(db::Connection& c, EntryState state, const QDate& first, const QDate& last,
    const QString& typeFrom, const QString& typeTo, bool byDescription)
{
    return byType(c, payables(), state, first, last, typeFrom, typeTo, byDescription);
}

db::Query RELATORIO_TIPOARECEBER(db::Connection& c, EntryState state, const QDate& first, const QDate& last,
    const QString& typeFrom, const QString& typeTo, bool byDescription)
{
    return byType(c, receivables(), state, first, last, typeFrom, typeTo, byDescription);
}

QString entriesTitle(const EntrySide& side, EntryState state)
{
    // The side is told by its address. Pass on the reference that payables() or receivables()
    // gives: a copy of the payables would be titled as receivables.
    const QString base = &side == &payables() ? QStringLiteral("Relatório de Contas a Pagar - ")
                                              : QStringLiteral("Relatório de Contas a Receber - ");
    return base
        + (state == EntryState::Settled     ? QStringLiteral("Quitadas")
                : state == EntryState::Open ? QStringLiteral("Abertas")
                                            : QStringLiteral("Todas"));
}

// first and last are only the period's text for the page; the rows were already limited by the
// query.
void entriesReport(
    report::Report& r, const EntrySide& side, bool byType, EntryState state, const QString& first, const QString& last)
{
    r.landscape();
    report::listingPage(r, first, last);
    // A history of 35 characters, a 15-digit account and every heading whole
    // on one landscape line: the listing in 8 points.
    r.font(QStringLiteral("Arial"), 8);
    const bool isPayable = &side == &payables();
    const QString paidDate = side.paidDate, paidValue = side.paidValue;
    const QString due = isPayable ? QStringLiteral("a Pagar") : QStringLiteral("a Receber");
    const QString paid = isPayable ? QStringLiteral("Pago") : QStringLiteral("Recebido");
    // The group's column, then the other date beside the value.
    const bool settledByDate = !byType && state == EntryState::Settled;
    // By date, the first column has a heading but no field, because the day stands in the group's
    // header. By type, it holds DATA on each row, and the paid date goes beside the value.
    QList<report::Column> columns;
    if (byType) {
        report::Column day = report::dayColumn(due, QStringLiteral("DATA"), 25);
        day.over = QStringLiteral("Plano de Conta");
        columns << day;
    } else
        columns << report::dayColumn(settledByDate ? paid : due, QString(), 18);
    columns << report::Column { QStringLiteral("Nº Lanc."), QStringLiteral("LANCAMENTO"), 14 }
            << report::Column { QStringLiteral("Histórico"), QStringLiteral("HISTORICO"), 68 }
            << report::totalColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 24)
            << report::dayColumn(settledByDate ? due : paid, settledByDate ? QStringLiteral("DATA") : paidDate, 18);
    if (isPayable)
        columns << report::Column { QStringLiteral("Banco"), QStringLiteral("BANCO"), 10 }
                << report::Column { QStringLiteral("Agência"), QStringLiteral("AGENCIA"), 13 }
                << report::Column { QStringLiteral("Conta Corrente"), QStringLiteral("NCONTA"), 27.5 }
                << report::Column { QStringLiteral("Cheque"), QStringLiteral("NCHEQUE"), 18.5 };
    columns << report::totalColumn(isPayable ? QStringLiteral("Valor Pago") : QStringLiteral("Valor Recebido"), paidValue, 24)
            << report::Column { QStringLiteral("Usuário"), QStringLiteral("USUARIO"), 13 };
    report::listingColumns(r, columns);
    const QString sum = QStringLiteral("R$ ###,###,##0.00"), count = QStringLiteral("######0");
    report::Group* g;
    // DESCRICAO comes only from the query by type, so byType must match the query that feeds the
    // report.
    if (byType) {
        g = &r.group(QStringLiteral("TIPO"));
        report::Band& head = g->header(6);
        head.field(0, 0.5, 10, 5, QStringLiteral("TIPO")).bold();
        head.field(12, 0.5, 80, 5, QStringLiteral("DESCRICAO")).bold();
    } else {
        const QString column = settledByDate ? paidDate : QStringLiteral("DATA");
        // The group breaks on the formatted day, so a time in the column cannot split one day in
        // two. The lambda copies column because it runs when the rows are laid out, after this
        // function has returned.
        g = &r.group(column, [column](const report::Row& row) { return formatDate(db::dateFromDatabase(row.value(column))); });
        g->header(5).field(0, 0, 24, 5, column).date().bold();
    }
    // Footer and summary take the same column list as the headings, so a column added above
    // reaches all three.
    report::listingTotals(g->footer(7), byType ? QStringLiteral("Total do Plano de Conta :") : QStringLiteral("Total na Data :"),
        columns, sum, count, 2);
    report::listingTotals(r.summary(8), QStringLiteral("Total do Período :"), columns, sum, count, 2);
}

} // namespace qv::finance
