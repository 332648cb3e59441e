/*
 * Lays out the printed defaulter lists and fills them from the database. One layout function
 * serves all four kinds: it fixes the columns first, then adds the groups and totals that suit the
 * kind and whether values may be shown. The groups follow the order in which the defaulter query
 * sorts its rows, so the two must change together. The document function joins both halves, laying
 * out the rows while the query is open.
 */
#include "memberstatus/defaulterreport.h"

#include "core/editmask.h"
#include "members/paidmonths.h"
#include "platform/report/listing.h"
#include "platform/reportwindow/reportwindow.h"

namespace qv::memberstatus {

// monthText is borrowed for its two-digit form; the numbers are days here, so 5 gives "05".
QString dueDayText(const DefaulterChoice& choice)
{
    switch (choice.days) {
    case DueDays::Parcial:
        return members::monthText(choice.firstDay);
    case DueDays::Periodo:
        return members::monthText(choice.firstDay) + QStringLiteral(" a ") + members::monthText(choice.lastDay);
    case DueDays::Todos:
        break;
    }
    return QStringLiteral("Todos");
}

report::Band& defaulterPageHeader(report::Report& r, const DefaulterChoice& choice)
{
    report::Band& head = report::listingPage(r, QStringLiteral("Dia :"));
    head.label(12, 14, 40, 5, dueDayText(choice)).name(QStringLiteral("QRLBLDIA"));
    head.label(0, 19, 12, 5, QStringLiteral("Mês : "));
    head.label(12, 19, 10, 5, members::monthText(choice.month)).name(QStringLiteral("QRLBLMES"));
    head.label(26, 19, 12, 5, QStringLiteral("Ano :"));
    head.label(38, 19, 14, 5, QString::number(choice.year)).name(QStringLiteral("QRLBLANO"));
    return head;
}

std::unique_ptr<report::Report> defaulterLayout(const DefaulterChoice& choice, bool dynamicFees)
{
    const bool plans = choice.kind == DefaulterKind::Plan;
    const bool lockers = choice.kind == DefaulterKind::Locker;
    const bool activities = choice.kind == DefaulterKind::Activity;
    QString title = QStringLiteral("Relatório de Inadimplentes por Mensalidade");
    QString item = QStringLiteral("Mensalidade");
    QString itemFooter = QStringLiteral("Total de  Aluno(s) por Mensalidade :");
    if (plans) {
        title = QStringLiteral("Relatório de Inadimplentes por Plano");
        item = QStringLiteral("Plano");
        itemFooter = QStringLiteral("Total de  Aluno(s) por Plano : ");
    } else if (activities) {
        title = QStringLiteral("Relatório de Inadimplentes por Atividade");
        item = QStringLiteral("Atividade");
        itemFooter = QStringLiteral("Total de  Aluno(s) por Atividade: ");
    } else if (lockers) {
        title = QStringLiteral("Relatório de Inadimplentes de Armário");
    }
    // The fee list prints values only when fees are not priced by
    // activities, the activity list only when they are.
    const bool hideValues = (choice.kind == DefaulterKind::Fee && dynamicFees) || (activities && !dynamicFees);

    auto r = std::make_unique<report::Report>(title);
    defaulterPageHeader(*r, choice);

    // A hidden value column loses its heading and text but keeps its field and width: the per-fee
    // sum still needs VALOR, and the columns after it stay in place.
    report::Column value { hideValues ? QString() : QStringLiteral("Valor"), QStringLiteral("VALOR"), 34, Qt::AlignRight,
        kMoneyMask };
    if (hideValues)
        value.text = report::blank();
    report::Column last { item, QString(), 40 };
    last.text = report::blank();
    if (lockers) {
        last = { QStringLiteral("Celular"), QString(), 34 };
        last.text = [](const report::Context& c) {
            return editMaskText(c.text(QStringLiteral("TELEFONE_CELULAR")), QStringLiteral("!\\(999\\)00000-0000;0;_"));
        };
    }
    // Left blank on each row because the due day is printed once, in its group's header.
    report::Column due { QStringLiteral("Vencimento"), QString(), 22 };
    due.text = report::blank();
    QList<report::Column> columns { due, { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA"), 24 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 70 }, value, last };
    report::listingColumns(*r, columns);
    // The sums under the value column: the per-fee sum prints even when the
    // values are hidden, the others only with the values.
    QList<report::Column> summed = columns;
    // Index 3 is the value column in the list above; inserting a column before it means changing
    // this index and those in the activity summary.
    summed[3].total = true;
    const QList<report::Column>& inner = hideValues ? columns : summed;

    // Locker rows carry no CODIGO or DESCRICAO, so that list starts at the due day. The other
    // kinds need a choice with perMember and keysOnly off, since either one drops columns that are
    // printed here.
    if (!lockers) {
        report::Group& code = r->group(QStringLiteral("CODIGO"));
        code.header(6).field(0, 0.5, 14, 5, QStringLiteral("CODIGO")).bold();
        code.header(6).field(16, 0.5, 90, 5, QStringLiteral("DESCRICAO")).bold();
        // With values hidden, the fee list still sums them here, while the activity list passes
        // the columns without a total.
        report::listingTotals(
            code.footer(7), itemFooter, activities && hideValues ? columns : summed, kMoneyMask, report::kCountMask);
    }
    // Added after the code group and so nested in it, matching rows sorted by code and then due
    // day: day 05 starts anew under each code.
    report::Group& day = r->group(QStringLiteral("DIA_VENCIMENTO"));
    day.header(6).field(0, 0.5, 20, 5, QStringLiteral("DIA_VENCIMENTO")).bold();
    report::listingTotals(day.footer(7),
        lockers ? QStringLiteral("Total de Aluno(s) : ") : QStringLiteral("Total de Aluno(s) por Vencimento : "), inner,
        kMoneyMask, report::kCountMask);
    if (activities) {
        // The activity list totals its values only, and only when it prints them.
        if (!hideValues) {
            report::Band& sum = r->summary(7);
            // The rule ends where column 4 begins, just past the value column that is summed below
            // it.
            sum.line(0, 0.3, report::listingColumnLeft(columns, 4), 0.3);
            sum.label(0, 1, 85, 5, QStringLiteral("Total de Inadimplentes : ")).bold();
            sum.sum(report::listingColumnLeft(columns, 3), 1, columns.at(3).width, 5, QStringLiteral("VALOR"))
                .mask(kMoneyMask)
                .right()
                .bold();
        }
    } else {
        report::listingTotals(r->summary(7), QStringLiteral("Total de Inadimplentes : "), inner, kMoneyMask, report::kCountMask);
    }
    return r;
}

report::Document defaulterDocument(db::Connection& c, const DefaulterChoice& choice, bool dynamicFees)
{
    const auto layout = defaulterLayout(choice, dynamicFees);
    // Filled inside the callback because the query lives only for that call. The callback runs
    // exactly once before the function returns, and a failed read throws past the dereference
    // below, so the optional is never read empty.
    std::optional<report::Document> document;
    RELATORIO_INADIMPLENTES(c, choice, [&](db::Query& q) { document = reportwindow::layoutRows(*layout, q, true); });
    return std::move(*document);
}

} // namespace qv::memberstatus
