/*
 * Builds the stock-count sheet: a product listing with a blank line on which the counted quantity
 * is written. countMapDocument() ties the parts together: the query selects and orders the rows,
 * the layout describes the page, and layoutRows() joins the two. Both depend on whether the group
 * is kAllGroups and must agree on it.
 */
#include "shop/countmap.h"

#include "platform/report/listing.h"
#include "platform/report/report.h"
#include "platform/reportwindow/reportwindow.h"
#include "shop/productgroups.h"

namespace qv::shop {

db::Query countMapQuery(db::Connection& c, const QString& group)
{
    const bool all = group == kAllGroups;
    // The inner join leaves out products whose GRUPO has no row in Grupo.
    QString sql = QStringLiteral("SELECT A.CODIGO, A.DESCRICAO, A.GRUPO, B.DESCRICAO AS DESCRICAO_GRUPO"
                                 " FROM Produtos A JOIN Grupo B ON A.GRUPO = B.GRUPO");
    if (!all)
        sql += QStringLiteral(" WHERE A.GRUPO = :MGRUPO");
    // GRUPO must come first in the order: the layout's grouping needs the rows of one group to
    // stand together.
    sql += QStringLiteral(" ORDER BY A.GRUPO, A.CODIGO");
    db::Query q(c, sql);
    if (!all)
        q.bind(QStringLiteral(":MGRUPO"), group);
    return q;
}

// The heading joins code and text: "03" and "Bebidas" give "GRUPO 03 - Bebidas".
std::unique_ptr<report::Report> countMapLayout(bool allGroups, const QString& groupCode, const QString& groupText)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Relatório Mapa Contagem de Estoque"));
    report::listingPage(*r, QStringLiteral("GRUPO ") + groupCode + QStringLiteral(" - ") + groupText);
    // The count is written by hand on the line.
    report::Column blank { QStringLiteral("Quantidade"), QString(), 30, Qt::AlignHCenter };
    blank.text = [](const report::Context&) { return QStringLiteral("________"); };
    report::listingColumns(*r,
        { { QStringLiteral("Produto"), QStringLiteral("CODIGO"), 35 },
            { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 90 }, blank });
    r->detail(7);
    // Shared by both cases below, so the product count looks the same in a group's footer and in
    // the summary.
    const auto total = [](report::Band& band) {
        band.line(0, 0.3, 159, 0.3);
        band.label(0, 1, 45, 5, QStringLiteral("Total de Produto(s): ")).bold();
        band.count(45, 1, 20, 5).mask(QStringLiteral("######0")).bold();
    };
    // With all groups, each one gets its own heading and count, and there is no overall total. A
    // single group is already named in the page heading, so it needs only the closing count.
    if (allGroups) {
        report::Group& g = r->group(QStringLiteral("GRUPO"));
        g.header(7)
            .expr(0, 1, 150, 5,
                [](const report::Context& c) {
                    return c.text(QStringLiteral("GRUPO")) + QStringLiteral(" - ") + c.text(QStringLiteral("DESCRICAO_GRUPO"));
                })
            .bold();
        total(g.footer(8));
    } else {
        total(r->summary(8));
    }
    return r;
}

std::optional<report::Document> countMapDocument(db::Connection& c, const QString& group, const QString& groupText)
{
    db::Query q = countMapQuery(c, group);
    const auto layout = countMapLayout(group == kAllGroups, group, groupText);
    return reportwindow::layoutRows(*layout, q);
}

} // namespace qv::shop
