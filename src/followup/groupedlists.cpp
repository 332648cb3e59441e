/*
 * Supplies the parts that lists of members grouped by date and code have in common: the SQL join
 * for a grouping and the bands that print its rows. memberLines decides the columns once for the
 * grouped and the plain list, and both hand them to the listing helpers for heads, detail and
 * totals. The join names its table B, and the grouped bands read CODIGO and DESCRICAO from it, so
 * a query must select both.
 */
#include "followup/groupedlists.h"

#include "core/dates.h"
#include "followup/marketinglist.h"
#include "platform/report/listinglines.h"

namespace qv::followup {

namespace {

// Number and name (with the headings of the groups over them when grouped),
// the telephones, the radio and the address; the observation on two lines.
QList<QList<report::Column>> memberLines(bool observation, Grouping g)
{
    // The widths add up to 256 on the single line; with the observation they make 124 on the first
    // line and 242 on the second. Widening one column means checking its line's sum.
    report::Column number { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 24 };
    report::Column name { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), observation ? 100.0 : 70.0 };
    // These upper heads name what the group headers print below: the date over the number column,
    // the code and description from the name column on.
    if (g != Grouping::List) {
        number.over = QStringLiteral("Data");
        name.over = g == Grouping::Activity ? QStringLiteral("Atividade")
            : g == Grouping::Fee            ? QStringLiteral("Mensalidade")
                                            : QStringLiteral("Plano");
    }
    const QString phone = observation ? QString() : QStringLiteral("Telefone");
    QList<report::Column> contact { phoneColumn(
                                        QStringLiteral("Residencial"), QStringLiteral("TELEFONE"), Phone::Landline, 26, phone),
        phoneColumn(QStringLiteral("Comercial"), QStringLiteral("TELEFONECOM"), Phone::Landline, 26, phone),
        phoneColumn(QStringLiteral("Celular"), QStringLiteral("TELEFONE_CELULAR"), Phone::Mobile, 28, phone),
        { QStringLiteral("Radio"), QStringLiteral("RADIO"), 22 },
        { QStringLiteral("E-mail"), QStringLiteral("EMAIL"), observation ? 70.0 : 60.0 } };
    if (observation) {
        contact << report::Column { QStringLiteral("Observação"), QStringLiteral("OBSERVACAO"), 70 };
        return { { number, name }, contact };
    }
    return { QList<report::Column> { number, name } + contact };
}

// List would get the plan's wording through the default, but a plain list has no code footer and
// goes through plainListBands.
QString codeFooter(Grouping g)
{
    switch (g) {
    case Grouping::Activity:
        return QStringLiteral("Total de Aluno(s) por Atividades :");
    case Grouping::Fee:
        return QStringLiteral("Total de Aluno(s) por Mensalidade :");
    default:
        return QStringLiteral("Total de Aluno(s) por Plano :");
    }
}

} // namespace

// The order is that of Grouping, so an item's index is the enum's value.
const QStringList& groupingItems()
{
    static const QStringList items { QStringLiteral("Atividade"), QStringLiteral("Mensalidade"), QStringLiteral("Plano"),
        QStringLiteral("Listagem") };
    return items;
}

// The text starts with a space because it is appended straight to the FROM clause. These are inner
// joins: a member with three activities gives three rows, and one whose plan or fee code finds no
// match gives none.
QString groupingJoin(Grouping g)
{
    switch (g) {
    case Grouping::Activity:
        return QStringLiteral(
            " JOIN ALUNOSATIVIDADES C ON C.MATRICULA = A.MATRICULA JOIN ATIVIDADES B ON B.CODIGO = C.ATIVIDADE");
    case Grouping::Fee:
        return QStringLiteral(" JOIN MENSALIDADES B ON B.CODIGO = A.MODALIDADE");
    case Grouping::Plan:
        return QStringLiteral(" JOIN PLANOS B ON B.CODIGO = A.PLANOS");
    case Grouping::List:
        break;
    }
    return {};
}

void groupedListBands(report::Report& r, const GroupedLayout& g)
{
    const QList<QList<report::Column>> lines = memberLines(g.observation, g.grouping);
    report::listingLines(r, lines);
    const QList<report::Column>& first = lines.front();

    const QString shown = g.shownDate.isEmpty() ? g.dateColumn : g.shownDate;
    // The lambdas copy the column names, since they run when the report is produced and g may be
    // gone by then; evasionListLayout passes a local.
    report::Group& day
        = r.group(g.dateColumn, [column = g.dateColumn](const report::Row& row) { return dateKey(row.date(column)); });
    day.header(6).expr(0, 0.5, 24, 5, [shown](const report::Context& x) { return formatDate(x.row().date(shown)); }).bold();
    report::Group& code = r.group(QStringLiteral("CODIGO"));
    // The code lines up with the name column. It is 12 wide and the description starts 14 further
    // on, which leaves a gap of 2.
    const double codeLeft = report::listingColumnLeft(first, 1);
    code.header(6).field(codeLeft, 0.5, 12, 5, QStringLiteral("CODIGO")).bold();
    code.header(6).field(codeLeft + 14, 0.5, 90, 5, QStringLiteral("DESCRICAO")).bold();
    report::listingTotals(code.footer(7), codeFooter(g.grouping), first, {}, report::kShortCountMask);
    // Without totals the count under each code stays; the date's count and the grand total go.
    if (!g.totals)
        return;
    report::listingTotals(day.footer(7), QStringLiteral("Total de Aluno(s) : "), first, {}, report::kShortCountMask);
    report::listingTotals(r.summary(7), QStringLiteral("Total Geral de Aluno(s) : "), first, {}, report::kShortCountMask);
}

void plainListBands(report::Report& r, bool observation, const QString& summaryLabel)
{
    const QList<QList<report::Column>> lines = memberLines(observation, Grouping::List);
    report::listingLines(r, lines);
    report::listingTotals(r.summary(7), summaryLabel, lines.front(), {}, report::kShortCountMask);
}

} // namespace qv::followup
