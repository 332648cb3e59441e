#pragma once
// The example configuration the report tests share: the products listing,
// grouped by product group, as a register listing is written.
#include "platform/report/listing.h"

#include <memory>

namespace qv::test {

using report::Column;
using report::Context;

// Rows: CODIGO, DESCRICAO, ULTIMO_CUSTO, PRECO_VENDA, SALDO, GRUPO, GRUPODESCRICAO; sorted by GRUPO.
inline std::unique_ptr<report::Report> productListing(const QString& first, const QString& last)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Consulta de Produtos"));
    report::listingPage(*r, first, last);
    report::listingColumns(*r,
        {
            { QStringLiteral("Código"), QStringLiteral("CODIGO"), 30 },
            { QStringLiteral("Produto"), QStringLiteral("DESCRICAO"), 66 },
            { QStringLiteral("Útimo Custo"), QStringLiteral("ULTIMO_CUSTO"), 28, Qt::AlignRight, QStringLiteral("#,##0.00") },
            { QStringLiteral("Preço de Venda"), QStringLiteral("PRECO_VENDA"), 28, Qt::AlignRight, QStringLiteral("#,##0.00") },
            { QStringLiteral("Saldo"), QStringLiteral("SALDO"), 30, Qt::AlignRight, QStringLiteral("#,##0.##") },
        });
    const auto group
        = [](const Context& c) { return QStringLiteral("Grupo : ") + c.text("GRUPO") + u' ' + c.text("GRUPODESCRICAO"); };
    report::Group& g = r->group(QStringLiteral("GRUPO"));
    g.header(6).expr(0, 0, 190, 5, group).bold();
    g.continuation(6).expr(0, 0, 190, 5, [group](const Context& c) { return group(c) + QStringLiteral("    cont."); });
    report::Band& foot = g.footer(7);
    foot.label(100, 1, 50, 5, QStringLiteral("Total de Produtos : ")).right();
    foot.count(150, 1, 20, 5).mask(QStringLiteral("###0")).right();
    return r;
}

} // namespace qv::test
