#pragma once
// The example configurations the report tests share: a grouped product
// listing as the register listings are written, over any row source.
#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "platform/report/report.h"

#include <memory>

namespace qv::test {

using report::Context;

// Rows: CODIGO, DESCRICAO, ULTIMO_CUSTO, PRECO_VENDA, SALDO, GRUPO, GRUPODESCRICAO; sorted by GRUPO.
inline std::unique_ptr<report::Report> productListing(const QString& first, const QString& last)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Consulta de Produtos"));
    report::Band& head = r->pageHeader(24);
    head.label(0, 0, 190, 7, QStringLiteral("Consulta de Produtos")).name(QStringLiteral("QRLBLTITULO")).center().size(14).bold();
    head.expr(0, 8, 190, 5, [](const Context&) { return globals().NOME_ACADEMIA.str(); }).name(QStringLiteral("QRLBLACADEMIA")).center();
    head.label(0, 14, 30, 5, first).name(QStringLiteral("QRLBLINICIAL"));
    head.label(31, 14, 5, 5, QStringLiteral("à"));
    head.label(37, 14, 30, 5, last).name(QStringLiteral("QRLBLFINAL"));
    head.expr(130, 14, 60, 5, [](const Context&) { return QStringLiteral("Data : ") + formatDate(Clock::today()); }).right();
    head.expr(130, 19, 60, 5, [](const Context&) { return QStringLiteral("Hora : ") + Clock::now().toString(QStringLiteral("hh:mm:ss")); }).right();
    report::Band& cols = r->columnHeader(7);
    const QStringList heads{QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Útimo Custo"),
                            QStringLiteral("Preço de Venda"), QStringLiteral("Saldo")};
    const double x[] = {0, 32, 100, 130, 160}, w[] = {30, 66, 28, 28, 30};
    for (int i = 0; i < 5; ++i)
        cols.label(x[i], 1, w[i], 5, heads[i]).bold().align(i < 2 ? Qt::AlignLeft : Qt::AlignRight);
    cols.line(0, 6.5, 190, 6.5);
    const auto groupLine = [](const Context& c) { return QStringLiteral("Grupo : ") + c.text("GRUPO") + u' ' + c.text("GRUPODESCRICAO"); };
    report::Group& group = r->group(QStringLiteral("GRUPO"));
    group.header(6).expr(0, 0, 190, 5, groupLine).bold();
    group.continuation(6).expr(0, 0, 190, 5, [groupLine](const Context& c) { return groupLine(c) + QStringLiteral("    cont."); });
    report::Band& detail = r->detail(5);
    detail.field(x[0], 0, w[0], 5, QStringLiteral("CODIGO"));
    detail.field(x[1], 0, w[1], 5, QStringLiteral("DESCRICAO"));
    detail.field(x[2], 0, w[2], 5, QStringLiteral("ULTIMO_CUSTO")).mask(QStringLiteral("#,##0.00")).right();
    detail.field(x[3], 0, w[3], 5, QStringLiteral("PRECO_VENDA")).mask(QStringLiteral("#,##0.00")).right();
    detail.field(x[4], 0, w[4], 5, QStringLiteral("SALDO")).mask(QStringLiteral("#,##0.##")).right();
    report::Band& foot = group.footer(7);
    foot.label(100, 1, 50, 5, QStringLiteral("Total de Produtos : ")).right();
    foot.count(150, 1, 20, 5).mask(QStringLiteral("###0")).right();
    r->pageFooter(6).pageNumber(130, 0, 60, 5, QStringLiteral("Página: %1 de %2")).right();
    return r;
}

} // namespace qv::test
