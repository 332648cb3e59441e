/*
 * Builds the shop's two stock reports, the position of stock and the movements of one event in a
 * period. Each document function picks a query, runs it on the connection, builds a matching
 * layout and hands both to layoutRows. Queries and layouts are tied only by column names given as
 * text, so an alias renamed in the SQL must be renamed in the layout too. Column lists drive the
 * printed lines, the totals registered with the report and the totals lines under the groups,
 * which keeps the three aligned.
 */
#include "reports/stockreports.h"

#include "core/numbers.h"
#include "platform/report/listing.h"
#include "platform/report/report.h"
#include "platform/reportwindow/reportwindow.h"

namespace qv::reports {
namespace {

// Besides formatting, this mask marks a column as money: moneyTotals compares against it, so a
// money column given another mask would get no total registered there.
const QString kStockMoneyMask = QStringLiteral("R$###,###,##0.00");

// Money columns are marked for totals with no way to opt out, unlike quantity, so each one put in
// a list also appears in the lines stockSumsLine draws.
report::Column money(const QString& caption, const QString& field, double width = 30)
{
    report::Column c { caption, field, width, Qt::AlignRight, kStockMoneyMask };
    c.total = true;
    return c;
}
// Passing false for total keeps the column out of the totals lines. The count mask keeps it out of
// moneyTotals in either case.
report::Column quantity(const QString& caption, const QString& field, bool total = true, double width = 20)
{
    report::Column c { caption, field, width, Qt::AlignRight, report::kCountMask };
    c.total = total;
    return c;
}

// A totals line under the columns marked total.
void stockSumsLine(report::Band& band, const QString& label, const QList<report::Column>& columns, double labelWidth = 60)
{
    // The index one past the last column gives the right end of the table, so the rule spans the
    // whole listing. With the six financial columns it is asked for index 6.
    band.line(0, 0.3, report::listingColumnLeft(columns, int(columns.size())), 0.3);
    band.label(0, 1, labelWidth, 5, label).bold();
    // Each sum reuses the left edge, width and mask of its own column, so figures stay under their
    // column when widths change. Columns not marked are skipped and leave a gap.
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).total)
            band.sum(report::listingColumnLeft(columns, i), 1, columns.at(i).width, 5, columns.at(i).field)
                .mask(columns.at(i).mask)
                .right()
                .bold();
}

// Registers a money total for each marked money column, read from the row as money and not as a
// plain number. Quantity columns carry another mask and are passed over.
void moneyTotals(report::Report& r, const QList<report::Column>& columns)
{
    for (const report::Column& c : columns)
        if (c.total && c.mask == kStockMoneyMask) {
            // The name is copied because the function is kept by the report and runs after this
            // loop, when the column list may be gone.
            const QString f = c.field;
            r.total(f, [f](const report::Row& row) { return row.money(f).toVariant(); });
        }
}

} // namespace

QString marginText(double quantity, double cost, double sale)
{
    // The sale test also guards the division below. Callers that have no single quantity, such as
    // the totals lines, pass 1 to leave the decision to the sale value.
    if (quantity == 0 || sale == 0)
        return QStringLiteral("0%");
    // The margin is taken on the sale value, not on the cost: cost 60 and sale 100 give (100 - 60)
    // / 100 * 100 = 40. A cost above the sale gives a negative figure, so 120 against 100 gives
    // -20.
    return formatFloat(QStringLiteral("#####0%"), (sale - cost) / sale * 100);
}

// The group code leads the ORDER BY in both orders, since the layout breaks on GRUPO and needs the
// products of a group next to each other. A product with no cost or price on record counts as 0 in
// the value columns instead of turning them null.
BuiltQuery RELATORIO_POSICAOESTOQUE(bool byDescription)
{
    BuiltQuery q;
    q.sql = QStringLiteral("SELECT A.CODIGO, A.DESCRICAO, A.SALDO, A.SALDO * COALESCE(A.ULTIMO_CUSTO, 0) AS TCUSTO,"
                           " A.SALDO * COALESCE(A.PRECO_VENDA, 0) AS TVENDA, B.GRUPO, B.DESCRICAO AS DESCRICAO_1, A.COMPRAS,"
                           " A.VENDAS, A.ENTRADAS, A.SALDO_INICIAL, A.SAIDAS"
                           " FROM Produtos A JOIN Grupo B ON A.GRUPO = B.GRUPO ORDER BY B.GRUPO, ")
        + (byDescription ? QStringLiteral("A.DESCRICAO, A.CODIGO") : QStringLiteral("A.CODIGO"));
    return q;
}

std::unique_ptr<report::Report> stockPositionLayout(PositionKind kind)
{
    const bool financial = kind == PositionKind::FisicoFinanceiro;
    auto r = std::make_unique<report::Report>(financial ? QStringLiteral("Relatório de Posição de Estoque Físico-Financeiro")
                                                        : QStringLiteral("Relatório de Posição de Estoque Físico"));
    // The physical layout has six quantity columns of 22, which with 30 and 70 make 232 in width
    // against 183 for the financial one, so it gets the wider page.
    if (!financial)
        r->landscape();
    report::listingPage(*r, QString());
    QList<report::Column> columns { { QStringLiteral("Produto"), QStringLiteral("CODIGO"), 30 },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), financial ? 55.0 : 70.0 } };
    if (financial) {
        // The margin has no field of its own: its text is worked out from three others of the same
        // row. TCUSTO and TVENDA are already multiplied by the balance, and the ratio is the same
        // as for one unit.
        report::Column margin { QStringLiteral("Margem"), QString(), 18, Qt::AlignRight };
        margin.text = [](const report::Context& c) {
            return marginText(c.row().real(QStringLiteral("SALDO")), c.row().real(QStringLiteral("TCUSTO")),
                c.row().real(QStringLiteral("TVENDA")));
        };
        columns << quantity(QStringLiteral("Saldo"), QStringLiteral("SALDO"))
                << money(QStringLiteral("Total de Custo"), QStringLiteral("TCUSTO"))
                << money(QStringLiteral("Total de Venda"), QStringLiteral("TVENDA")) << margin;
    } else {
        // None of these columns is marked for totals, so moneyTotals finds nothing to register and
        // the physical layout has no totals lines.
        for (const auto& [caption, field] : { std::pair { "Saldo Inicial", "SALDO_INICIAL" }, std::pair { "Compras", "COMPRAS" },
                 std::pair { "Entradas", "ENTRADAS" }, std::pair { "Saidas", "SAIDAS" }, std::pair { "Vendas", "VENDAS" },
                 std::pair { "Saldo", "SALDO" } })
            columns << quantity(QString::fromUtf8(caption), QString::fromLatin1(field), false, 22);
    }
    moneyTotals(*r, columns);
    report::listingColumns(*r, columns);
    report::Group& g = r->group(QStringLiteral("GRUPO"));
    g.header(7)
        .expr(0, 1, 150, 5,
            [](const report::Context& c) {
                return QStringLiteral("Grupo ") + c.text(QStringLiteral("GRUPO")) + QStringLiteral("  ")
                    + c.text(QStringLiteral("DESCRICAO_1"));
            })
        .bold();
    if (financial) {
        // Index 5 is the margin column, after product, description, balance, cost and sale. It
        // must follow any change to the financial column list, as must the width of 18 below.
        const double marginLeft = report::listingColumnLeft(columns, 5);
        // The group footer and the report summary share the same drawing; just the label and the
        // scope of the sums differ.
        for (auto [band, label, scope] : { std::tuple { &g.footer(7), "Total do Grupo :  ", report::Scope::Group },
                 std::tuple { &r->summary(8), "Total do Estoque : ", report::Scope::Report } }) {
            stockSumsLine(*band, QString::fromUtf8(label), columns);
            // The scope is copied into the function, which runs when the report is laid out, after
            // this loop has ended.
            band->expr(marginLeft, 1, 18, 5,
                    [scope = scope](const report::Context& c) {
                        // The margin is worked out from the summed values, not averaged over the
                        // products. Costs of 60 and 10 against sales of 100 and 300 give (400 -
                        // 70) / 400 = 82.5 percent, while the mean of the two margins would be
                        // about 68.
                        const double cost = c.sum(QStringLiteral("TCUSTO"), scope).toDouble();
                        const double sale = c.sum(QStringLiteral("TVENDA"), scope).toDouble();
                        return marginText(1, cost, sale);
                    })
                .right()
                .bold();
        }
    }
    return r;
}

report::Document stockPositionDocument(db::Connection& c, bool byDescription, PositionKind kind)
{
    db::Query q = RELATORIO_POSICAOESTOQUE(byDescription).query(c);
    const auto layout = stockPositionLayout(kind);
    // The last argument asks for a document even when the query has no rows, so the result is
    // dereferenced without a test.
    return *reportwindow::layoutRows(*layout, q, true);
}

MovementLayout movementLayoutOf(const StockMovementChoice& c)
{
    // Employee mode is tested first, so the event text has no say in it. Otherwise an entry such
    // as "01 - COMPRA #C" gives Suppliers, and one without the mark gives Exits. The search is
    // case-sensitive.
    if (c.employees)
        return MovementLayout::Employees;
    return c.eventText.contains(QLatin1String("#C")) ? MovementLayout::Suppliers : MovementLayout::Exits;
}

namespace {

// The period, event and history conditions both movement queries share.
BuiltQuery movementQuery(const QString& select, const StockMovementChoice& c, const db::Dialect& d)
{
    // The select passed in must name the movements table B and end before its WHERE. The text
    // returned ends inside the WHERE, so callers can add further AND conditions and then must add
    // their own ORDER BY.
    BuiltQuery q;
    q.sql = select + QStringLiteral(" WHERE ")
        + d.dayRange(QStringLiteral("B.DATA_MOV"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL"))
        + QStringLiteral(" AND B.EVENTO = :MEVENTO");
    // The end is bound as the day after the last one chosen: a period of 1 to 31 March binds 1
    // March and 1 April.
    q.params = { { QStringLiteral(":MINICIAL"), c.first }, { QStringLiteral(":MFINAL"), c.last.addDays(1) },
        { QStringLiteral(":MEVENTO"), c.evento } };
    if (!c.historico.isEmpty()) {
        // The text as typed: no wildcard is added, case does not matter.
        q.sql += QStringLiteral(" AND ") + d.likeCi(QStringLiteral("B.HISTORICO"), QStringLiteral(":MHISTORICO"));
        q.params.append({ QStringLiteral(":MHISTORICO"), c.historico.left(30) });
    }
    return q;
}

} // namespace

// The join to Fornecedor leaves out movements without a known supplier. The supplier filter exists
// here alone; the other movement query ignores that choice.
BuiltQuery RELATORIO_MOVESTOQUE_CREDITO(const StockMovementChoice& c, const db::Dialect& d)
{
    BuiltQuery q = movementQuery(
        QStringLiteral(
            "SELECT A.CODIGO, A.DESCRICAO, B.QUANTIDADE, B.HISTORICO, B.DATA_MOV, B.USUARIO, B.VALOR_UNITARIO,"
            " B.QUANTIDADE * B.VALOR_UNITARIO AS QUANTIDADE_VALOR_UNITARIO, A.PRECO_VENDA,"
            " B.QUANTIDADE * A.PRECO_VENDA AS QUANTIDADE_VALOR_VENDA, C.CODIGO AS CODIGO_FORNECEDOR, C.FANTASIA"
            " FROM Movimentacao B JOIN Produtos A ON B.PRODUTO = A.CODIGO JOIN Fornecedor C ON B.FORNECEDOR = C.CODIGO"),
        c, d);
    if (!c.fornecedor.isEmpty()) {
        q.sql += QStringLiteral(" AND B.FORNECEDOR = :MFORNECEDOR");
        q.params.append({ QStringLiteral(":MFORNECEDOR"), c.fornecedor });
    }
    // Date, supplier and history come in the order of the layout's group key, so the lines of one
    // group arrive together. The ID settles ties and keeps the order the same from run to run.
    q.sql += QStringLiteral(" ORDER BY B.DATA_MOV, C.CODIGO, B.HISTORICO, B.ID");
    return q;
}

BuiltQuery RELATORIO_MOVESTOQUE_DEBITO(const StockMovementChoice& c, const db::Dialect& d)
{
    BuiltQuery q = movementQuery(
        QStringLiteral(
            "SELECT A.CODIGO, A.DESCRICAO, B.QUANTIDADE, B.HISTORICO, B.DATA_MOV, B.USUARIO, B.PRODUTO, B.VALOR_UNITARIO,"
            " B.QUANTIDADE * B.VALOR_UNITARIO AS QUANTIDADE_VALORUNITARIO, A.PRECO_VENDA,"
            " B.QUANTIDADE * A.PRECO_VENDA AS QUANTIDADE_PRECOVENDA"
            " FROM Movimentacao B JOIN Produtos A ON B.PRODUTO = A.CODIGO"),
        c, d);
    // Each employee one group of his own.
    q.sql += c.employees ? QStringLiteral(" ORDER BY B.HISTORICO, B.DATA_MOV, B.PRODUTO, B.ID")
                         : QStringLiteral(" ORDER BY B.DATA_MOV, B.PRODUTO, B.HISTORICO, B.ID");
    return q;
}

std::unique_ptr<report::Report> stockMovementLayout(
    MovementLayout layout, const QString& firstText, const QString& lastText, const QString& eventText)
{
    const bool employees = layout == MovementLayout::Employees;
    auto r = std::make_unique<report::Report>(employees ? QStringLiteral("Relatório de Movimentação de Estoque (Funcionário)")
                                                        : QStringLiteral("Relatório de Movimentação de Estoque"));
    report::listingPage(*r, firstText, lastText, QStringLiteral("Evento : ") + eventText);
    // The group's own columns print in its header; the lines are products.
    QList<report::Column> columns { { QStringLiteral("Data do Movimento"), QStringLiteral("CODIGO"), 33 },
        { layout == MovementLayout::Suppliers ? QStringLiteral("Fantasia / Histórico") : QStringLiteral("Histórico"),
            QStringLiteral("DESCRICAO"), 55 },
        quantity(QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE")) };
    // Employees are shown at the sale price, the other layouts at cost. The total cost has a
    // different alias in each of the two queries, so the field name depends on the layout.
    if (employees)
        columns << money(QStringLiteral("Preço Venda"), QStringLiteral("PRECO_VENDA"), 26)
                << money(QStringLiteral("Total de Venda"), QStringLiteral("QUANTIDADE_PRECOVENDA"));
    else
        columns << money(QStringLiteral("Custo Unitário"), QStringLiteral("VALOR_UNITARIO"), 26)
                << money(QStringLiteral("Total de Custo"),
                       layout == MovementLayout::Suppliers ? QStringLiteral("QUANTIDADE_VALOR_UNITARIO")
                                                           : QStringLiteral("QUANTIDADE_VALORUNITARIO"));
    columns << report::Column { QStringLiteral("Usuário"), QStringLiteral("USUARIO"), 14 };
    moneyTotals(*r, columns);
    report::listingColumns(*r, columns);
    const auto day = [](const report::Row& row) { return row.date(QStringLiteral("DATA_MOV")).toString(Qt::ISODate); };
    // The employee is the outer group and the date the inner one, matching the ORDER BY used in
    // employee mode. HISTORICO serves as the employee's key. This layout returns early and has no
    // total for the period.
    if (employees) {
        report::Group& who
            = r->group(QStringLiteral("HISTORICO"), [](const report::Row& row) { return row.text(QStringLiteral("HISTORICO")); });
        who.header(7).field(0, 1, 150, 5, QStringLiteral("HISTORICO")).bold();
        report::Group& date = r->group(QStringLiteral("DATA_MOV"), day);
        date.header(6).field(0, 0.5, 28, 5, QStringLiteral("DATA_MOV")).date().bold();
        stockSumsLine(date.footer(7), QStringLiteral("Total da Data:"), columns);
        stockSumsLine(who.footer(8), QStringLiteral("Total por funcionário :"), columns);
        return r;
    }
    const bool suppliers = layout == MovementLayout::Suppliers;
    // MOVIMENTO is not a column of either query; the key comes from the function. The bars keep
    // the parts apart, and the exits leave the middle one empty, as in "2024-03-05||VENDA".
    report::Group& g = r->group(QStringLiteral("MOVIMENTO"), [day, suppliers](const report::Row& row) {
        return day(row) + u'|' + (suppliers ? row.text(QStringLiteral("FANTASIA")) : QString()) + u'|'
            + row.text(QStringLiteral("HISTORICO"));
    });
    report::Band& h = g.header(6);
    h.field(0, 0.5, 28, 5, QStringLiteral("DATA_MOV")).date().bold();
    h.expr(30, 0.5, 150, 5, [suppliers](const report::Context& c) {
         return suppliers ? c.text(QStringLiteral("FANTASIA")) + QStringLiteral(" - ") + c.text(QStringLiteral("HISTORICO"))
                          : c.text(QStringLiteral("HISTORICO"));
     }).bold();
    stockSumsLine(g.footer(7), QStringLiteral("Total da Data e Histórico :"), columns);
    stockSumsLine(r->summary(8), QStringLiteral("Total do Período :"), columns);
    return r;
}

report::Document stockMovementDocument(
    db::Connection& c, const StockMovementChoice& choice, const QString& firstText, const QString& lastText)
{
    // The layout is settled once and decides both the query and the columns. Suppliers needs
    // FANTASIA, which the debit query does not select.
    const MovementLayout layout = movementLayoutOf(choice);
    db::Query q = (layout == MovementLayout::Suppliers ? RELATORIO_MOVESTOQUE_CREDITO(choice, c.dialect())
                                                       : RELATORIO_MOVESTOQUE_DEBITO(choice, c.dialect()))
                      .query(c);
    const auto r = stockMovementLayout(layout, firstText, lastText, choice.eventText);
    return *reportwindow::layoutRows(*r, q, true);
}

} // namespace qv::reports
