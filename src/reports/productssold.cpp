/*
 * Builds the queries and page layouts for the shop's sales per product and joins them into
 * documents. The two document functions at the end run a query builder on the connection, make the
 * matching layout and lay the rows out with it. Query and layout are tied by the column aliases,
 * which the columns, totals and group bands read by name, and by the ORDER BY, which must keep the
 * rows of one group or member together. The typed dates go into the query, while the texts passed
 * beside them only reach the page heading.
 */
#include "reports/productssold.h"

#include "platform/report/listing.h"
#include "platform/report/report.h"
#include "platform/reportwindow/reportwindow.h"
#include "shop/productgroups.h"

namespace qv::reports {
namespace {

// A line's value net of its discount, and its gross value.
const QString kValue = QStringLiteral("(A.QUANTIDADE * A.VALOR_UNITARIO - COALESCE(A.DESCONTO, 0))");
// Both expressions carry their own outer parentheses, so "SUM%1" turns into a valid call. For 3
// units at 10.00 with a discount of 5.00 the net value is 25.00 and the gross 30.00; a null
// discount counts as zero.
const QString kGross = QStringLiteral("(A.QUANTIDADE * A.VALOR_UNITARIO)");

// The common body of the two per-group queries: the caller gives the select list and the closing
// clauses. The inner joins leave out a sale whose product, or whose product's group, is not on
// file.
BuiltQuery perGroup(
    const QString& select, const QString& tail, const QDate& first, const QDate& last, const QString& group, const db::Dialect& d)
{
    // The placeholder names handed to dayRange must be the ones bound below. The end is bound as
    // the day after the last one: a period of 1 to 31 March binds 1 March and 1 April.
    BuiltQuery q;
    q.sql = select
        + QStringLiteral(" FROM Vendas A JOIN Produtos B ON B.CODIGO = A.PRODUTO JOIN Grupo C ON B.GRUPO = C.GRUPO WHERE ")
        + d.dayRange(QStringLiteral("A.DATA_VENDA"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL"));
    q.params = { { QStringLiteral(":MINICIAL"), first }, { QStringLiteral(":MFINAL"), last.addDays(1) } };
    // The condition and its parameter are added together or not at all, so the statement and the
    // parameter list stay in step.
    if (group != shop::kAllGroups) {
        q.sql += QStringLiteral(" AND C.GRUPO = :JGRUPO");
        q.params.append({ QStringLiteral(":JGRUPO"), group });
    }
    // The tail holds GROUP BY and ORDER BY, so it can only follow the last condition.
    q.sql += tail;
    return q;
}

// Money totals, summed exactly rather than as floating point.
void moneyTotals(report::Report& r, const QStringList& columns)
{
    // The column name is captured by copy, since the function is kept by the report and runs after
    // this loop variable is gone.
    for (const QString& c : columns)
        r.total(c, [c](const report::Row& row) { return row.money(c).toVariant(); });
}

// "Grupo 01 BEBIDAS" over each group's lines.
void groupHeader(report::Report& r, const QString& key, const QString& caption, const QString& code, const QString& name)
{
    // The rows must arrive sorted by the key column, or one group would be split under several
    // headers. The code and name columns are captured by copy because the expression is evaluated
    // per group, after this function has returned.
    report::Group& g = r.group(key);
    report::Band& h = g.header(7);
    h.label(0, 1, 16, 5, caption).bold();
    h.expr(16, 1, 160, 5, [code, name](const report::Context& c) {
         return c.text(code) + QStringLiteral("  ") + c.text(name);
     }).bold();
}

// A totals line: a rule, the label and the sums of the columns marked total,
// each under its column, quantities and money each through its mask.
void sumsLine(
    report::Band& band, const QString& label, const QList<report::Column>& columns, const QString& moneyMask = kMoneyMask)
{
    // An index one past the last column gives the right edge of the listing, so the rule spans the
    // full width.
    const double width = report::listingColumnLeft(columns, int(columns.size()));
    band.line(0, 0.3, width, 0.3);
    band.label(0, 1, 60, 5, label).bold();
    for (int i = 0; i < columns.size(); ++i) {
        const report::Column& c = columns.at(i);
        // Columns without the mark are passed over but still count for the position of those after
        // them.
        if (c.total)
            band.sum(report::listingColumnLeft(columns, i), 1, c.width, 5, c.field)
                .mask(c.mask == report::kCountMask ? report::kCountMask : moneyMask)
                .right()
                .bold();
    }
}

} // namespace

// One row per product: each plain column of the select list is repeated in GROUP BY, as SQL
// demands beside the sums. Sorting by group first is what the layout's group bands rely on.
BuiltQuery RELATORIO_PRODUTOSVENDIDOS(const QDate& first, const QDate& last, const QString& group, const db::Dialect& d)
{
    return perGroup(QStringLiteral("SELECT A.PRODUTO, B.DESCRICAO, SUM(A.QUANTIDADE) AS QUANTIDADE, SUM%1 AS VALOR,"
                                   " C.GRUPO, C.DESCRICAO AS DESCRICAO_GRUPO")
                        .arg(kValue),
        QStringLiteral(" GROUP BY A.PRODUTO, B.DESCRICAO, C.GRUPO, C.DESCRICAO ORDER BY C.GRUPO, A.PRODUTO"), first, last, group,
        d);
}

// One row per sale line, not summed. LUCRO is the net value less quantity times last cost: 3 units
// sold for 25.00 net at a cost of 6.00 leave 7.00. With a null cost the profit equals the net
// value.
BuiltQuery RELATORIO_PRODUTOSVENDIDOSDETALHE(const QDate& first, const QDate& last, const QString& group, const db::Dialect& d)
{
    return perGroup(
        QStringLiteral("SELECT A.PRODUTO, B.DESCRICAO, A.QUANTIDADE, %1 AS VALOR, C.GRUPO, C.DESCRICAO AS DESCRICAO_GRUPO,"
                       " COALESCE(A.DESCONTO, 0) AS DESCONTO, A.OPERADOR, A.USUARIO, B.ULTIMO_CUSTO, A.NUMEROSEQUENCIAL,"
                       " A.PDR, A.RECEPCIONISTA, %1 - A.QUANTIDADE * COALESCE(B.ULTIMO_CUSTO, 0) AS LUCRO,"
                       " %2 AS VALOR_VENDA")
            .arg(kValue, kGross),
        QStringLiteral(" ORDER BY C.GRUPO, A.PRODUTO, A.DATA_VENDA, A.NUMEROSEQUENCIAL, A.ITEM"), first, last, group, d);
}

// Both ends of the member range are included, and a first number above the last gives no rows.
// Starting from Alunos with inner joins leaves out sales that carry no member on file.
BuiltQuery RELATORIO_PRODUTOSVENDIDOS_ALUNO(
    const QDate& first, const QDate& last, const QString& firstMember, const QString& lastMember, const db::Dialect& d)
{
    BuiltQuery q;
    // Both markers are filled by a single arg call, so text that came in with one replacement is
    // not searched again for the other.
    q.sql = QStringLiteral("SELECT C.MATRICULA, C.NOME, A.PRODUTO, B.DESCRICAO, SUM(A.QUANTIDADE) AS QUANTIDADE, SUM%1 AS VALOR"
                           " FROM Alunos C JOIN Vendas A ON C.MATRICULA = A.MATRICULA JOIN Produtos B ON B.CODIGO = A.PRODUTO"
                           " WHERE C.MATRICULA >= :MAT_INICIAL AND C.MATRICULA <= :MAT_FINAL AND %2"
                           " GROUP BY C.MATRICULA, C.NOME, A.PRODUTO, B.DESCRICAO ORDER BY C.MATRICULA, A.PRODUTO")
                .arg(kValue, d.dayRange(QStringLiteral("A.DATA_VENDA"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")));
    q.params = { { QStringLiteral(":MAT_INICIAL"), firstMember }, { QStringLiteral(":MAT_FINAL"), lastMember },
        { QStringLiteral(":MINICIAL"), first }, { QStringLiteral(":MFINAL"), last.addDays(1) } };
    return q;
}

// The aliases used here are those of the two per-group queries: the detailed layout needs LUCRO,
// DESCONTO and VALOR_VENDA, which only the detailed query selects, so the flag must agree with the
// query that was run.
std::unique_ptr<report::Report> productsSoldLayout(bool detailed, const QString& firstText, const QString& lastText)
{
    auto r = std::make_unique<report::Report>(detailed ? QStringLiteral("Relatório de Produtos Vendidos por Grupo (Detalhado)")
                                                       : QStringLiteral("Relatório de Produtos Vendidos por Grupo"));
    // The detailed columns add up to 236 before the operator column, against 167 for the summary,
    // hence the wider page.
    if (detailed)
        r->landscape();
    report::listingPage(*r, firstText, lastText);
    // Marks a copy of the column, so that sumsLine prints a sum under it in the footers.
    const auto total = [](report::Column c) {
        c.total = true;
        return c;
    };
    QList<report::Column> columns;
    if (detailed) {
        // The column keeps its heading, its place and its total, while the empty text stops the
        // listing from printing the value a second time under the coloured one.
        report::Column profit { QStringLiteral("Lucro"), QStringLiteral("LUCRO"), 30, Qt::AlignRight, kMoneyMask };
        profit.total = true;
        // The profit is drawn below in its colour.
        profit.text = [](const report::Context&) { return QString(); };
        // The profit has to stay at index 7, because the coloured fields are placed by that index.
        // "Valor" is the gross value and "Valor Recebido" the net one.
        columns
            = { { QStringLiteral("Sequêncial"), QStringLiteral("NUMEROSEQUENCIAL"), 20, Qt::AlignLeft, QStringLiteral("000000") },
                  { QStringLiteral("Produto"), QStringLiteral("PRODUTO"), 28 },
                  { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 52 },
                  total({ QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE"), 22, Qt::AlignRight, report::kCountMask }),
                  total({ QStringLiteral("Valor"), QStringLiteral("VALOR_VENDA"), 28, Qt::AlignRight, kMoneyMask }),
                  total({ QStringLiteral("Desconto"), QStringLiteral("DESCONTO"), 26, Qt::AlignRight, kMoneyMask }),
                  total({ QStringLiteral("Valor Recebido"), QStringLiteral("VALOR"), 30, Qt::AlignRight, kMoneyMask }), profit,
                  report::opUsColumn() };
        // The names must match the fields of the money columns marked as totals; the quantity is
        // not money and is left out.
        moneyTotals(
            *r, { QStringLiteral("VALOR_VENDA"), QStringLiteral("DESCONTO"), QStringLiteral("VALOR"), QStringLiteral("LUCRO") });
    } else {
        columns = { { QStringLiteral("Produto"), QStringLiteral("PRODUTO"), 30 },
            { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 80 },
            total({ QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE"), 22, Qt::AlignRight, report::kCountMask }),
            total({ QStringLiteral("Total"), QStringLiteral("VALOR"), 35, Qt::AlignRight, kMoneyMask }) };
        moneyTotals(*r, { QStringLiteral("VALOR") });
    }
    report::Band& detail = report::listingColumns(*r, columns);
    if (detailed) {
        // Black at zero, red below, green above.
        const double x = report::listingColumnLeft(columns, 7);
        // Three fields lie on the same spot, and each prints only for its own sign. The signs 0,
        // -1 and 1 cover every outcome without overlap, so exactly one prints per row.
        const struct {
            QColor color;
            int sign;
        } shades[] = { { Qt::black, 0 }, { Qt::red, -1 }, { Qt::darkGreen, 1 } };
        for (const auto& s : shades) {
            const int sign = s.sign;
            detail.field(x, 0, 30, 5, QStringLiteral("LUCRO"))
                .mask(kMoneyMask)
                .right()
                .color(s.color)
                .printIf([sign](const report::Context& c) {
                    // As printed, in cents.
                    const qint64 cents = qRound64(c.row().real(QStringLiteral("LUCRO")) * 100);
                    // The comparison yields 1, 0 or -1. A profit of -0.25 is -25 cents and prints
                    // red; 0.004 rounds to 0 cents and prints black, matching the zero the reader
                    // sees.
                    return (cents > 0) - (cents < 0) == sign;
                });
        }
    }
    groupHeader(
        *r, QStringLiteral("GRUPO"), QStringLiteral("Grupo "), QStringLiteral("GRUPO"), QStringLiteral("DESCRICAO_GRUPO"));
    sumsLine(r->group(QStringLiteral("GRUPO")).footer(7), QStringLiteral("Total do Grupo :  "), columns);
    sumsLine(r->summary(8), QStringLiteral("Total do Período : "), columns);
    return r;
}

// Expects the rows of the per-member query, sorted by MATRICULA, with one line per product under
// each member.
std::unique_ptr<report::Report> productsSoldPerMemberLayout(const QString& firstText, const QString& lastText)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Relatório de Produtos Vendidos por Aluno"));
    report::listingPage(*r, firstText, lastText);
    report::Column quantity { QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE"), 22, Qt::AlignRight,
        report::kCountMask };
    report::Column value { QStringLiteral("Total"), QStringLiteral("VALOR"), 35, Qt::AlignRight, kMoneyMask };
    quantity.total = value.total = true;
    const QList<report::Column> columns { { QStringLiteral("Produto"), QStringLiteral("PRODUTO"), 30 },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 80 }, quantity, value };
    moneyTotals(*r, { QStringLiteral("VALOR") });
    report::listingColumns(*r, columns);
    groupHeader(*r, QStringLiteral("MATRICULA"), QStringLiteral("Aluno :"), QStringLiteral("MATRICULA"), QStringLiteral("NOME"));
    // The currency sign appears only in the totals; the lines above keep kMoneyMask, and the
    // quantity total keeps its count mask.
    sumsLine(r->group(QStringLiteral("MATRICULA")).footer(7), QStringLiteral("Total do Aluno :  "), columns,
        QStringLiteral("R$###,###,##0.00"));
    sumsLine(r->summary(8), QStringLiteral("Total do Período : "), columns, QStringLiteral("R$###,###,##0.00"));
    return r;
}

// The flag picks both the query and the layout, which keeps the two in agreement. The layout lives
// only until the rows are laid out; the document returned has to stand without it.
std::optional<report::Document> productsSoldDocument(db::Connection& c, const QDate& first, const QDate& last,
    const QString& group, bool detailed, const QString& firstText, const QString& lastText)
{
    db::Query q = (detailed ? RELATORIO_PRODUTOSVENDIDOSDETALHE(first, last, group, c.dialect())
                            : RELATORIO_PRODUTOSVENDIDOS(first, last, group, c.dialect()))
                      .query(c);
    const auto layout = productsSoldLayout(detailed, firstText, lastText);
    return reportwindow::layoutRows(*layout, q);
}

std::optional<report::Document> productsSoldPerMemberDocument(db::Connection& c, const QDate& first, const QDate& last,
    const QString& firstMember, const QString& lastMember, const QString& firstText, const QString& lastText)
{
    db::Query q = RELATORIO_PRODUTOSVENDIDOS_ALUNO(first, last, firstMember, lastMember, c.dialect()).query(c);
    const auto layout = productsSoldPerMemberLayout(firstText, lastText);
    return reportwindow::layoutRows(*layout, q);
}

} // namespace qv::reports
