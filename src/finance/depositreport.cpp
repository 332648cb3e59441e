/*
 * Selects the bank deposits of a period and lays out their listing, grouped either by date or by
 * account. RELATORIO_DEPOSITO prepares the query and TFRMREIMPDEPOSITOBANCARIO defines the bands
 * that print its rows; both must be given the same byAccount, since the sort order has to suit the
 * group. The layout reads no rows while it is built: fields name columns, and the computed values
 * are functions handed to the report. Group footers and the closing summary share one helper,
 * which keeps their counts and sums in the same columns.
 */
#include "finance/depositreport.h"

#include "core/dates.h"
#include "core/money.h"
#include "platform/report/listing.h"

namespace qv::finance {

namespace {

const QString kDepositSum = QStringLiteral("R$###,###,##0.00");
constexpr double kLine = 5;

// A heading of two rows over a column.
void heading(report::Band& b, double x, double w, const QString& top, const QString& bottom, Qt::Alignment align = Qt::AlignLeft)
{
    // The two rows lie at 1 to 6 and 6 to 11. A heading without a top text still prints on the
    // lower row, so it lines up with the second row of its neighbours.
    if (!top.isEmpty())
        b.label(x, 1, w, kLine, top).align(align | Qt::AlignTop).bold();
    b.label(x, 1 + kLine, w, kLine, bottom).align(align | Qt::AlignTop).bold();
}

// The count and the two sums of a group or of the period, under their columns.
void totals(report::Band& b, double labelX, const QString& label, double countX, double cashX, double chequeX, double y = 1)
{
    // The label takes the room up to the count: from 34 to 82 by date, from 46 to 80 by account.
    b.label(labelX, y, countX - labelX, kLine, label).bold();
    b.count(countX, y, 16, kLine).mask(QStringLiteral("######0")).right();
    b.sum(cashX, y, 24, kLine, QStringLiteral("VALOR_D")).mask(kDepositSum).right();
    b.sum(chequeX, y, 24, kLine, QStringLiteral("VALOR_C")).mask(kDepositSum).right();
}

} // namespace

db::Query RELATORIO_DEPOSITO(db::Connection& c, bool byAccount, const QDate& first, const QDate& last)
{
    // A column name cannot be a bound parameter, so the sort key is put into the text from two
    // fixed choices. It brings the rows of one account or date together, and A.ID settles the
    // order inside each; within an account the rows follow the ID, not the date.
    db::Query q(c,
        QStringLiteral("SELECT A.* FROM DEPOSITO A WHERE (A.DATA >= :MINICIAL) AND (A.DATA <= :MFINAL) ORDER BY %1, A.ID")
            .arg(byAccount ? QStringLiteral("A.NCONTA") : QStringLiteral("A.DATA")));
    // Both comparisons include their bound, and both bounds are set at midnight of their day.
    q.bind(QStringLiteral(":MINICIAL"), QDateTime(first, QTime(0, 0)));
    q.bind(QStringLiteral(":MFINAL"), QDateTime(last, QTime(0, 0)));
    return q;
}

void TFRMREIMPDEPOSITOBANCARIO(report::Report& r, bool byAccount, const QString& first, const QString& last)
{
    report::listingPage(r, first, last);
    // The headings on the first page only, between two rules.
    report::Band& title = r.title(2 * kLine + 3);
    // The band is 13 high: one rule at 0, the heading rows down to 11, the other rule at 12.
    title.line(0, 0, r.width(), 0);
    title.line(0, 2 * kLine + 2, r.width(), 2 * kLine + 2);
    report::Band& detail = r.detail(kLine);
    const double cashX = 128, chequeX = 152, userX = 178;
    if (!byAccount) {
        heading(title, 0, 18, QStringLiteral("Data"), QStringLiteral("Depósito"));
        heading(title, 20, 12, QStringLiteral("Número"), QStringLiteral("Lanc."));
        heading(title, 34, 46, QString(), QStringLiteral("Histórico"));
        heading(title, 82, 22, QStringLiteral("Número"), QStringLiteral("da Conta "));
        heading(title, 106, 8, QString(), QStringLiteral("Banco"));
        heading(title, 116, 10, QString(), QStringLiteral("Agência"));
        // The group key is the date as formatted text, not the raw column value, so rows whose
        // dates format alike share a group.
        report::Group& g = r.group(QStringLiteral("DATA"),
            [](const report::Row& row) { return formatDate(db::dateFromDatabase(row.value(QStringLiteral("DATA")))); });
        // The date stands in the group header and is left out of the detail rows, which start at
        // 20.
        g.header(kLine).field(0, 0, 18, kLine, QStringLiteral("DATA")).date().bold();
        detail.field(20, 0, 12, kLine, QStringLiteral("LANCAMENTO"));
        detail.field(34, 0, 46, kLine, QStringLiteral("HISTORICO"));
        detail.field(82, 0, 22, kLine, QStringLiteral("NCONTA"));
        detail.field(106, 0, 8, kLine, QStringLiteral("BANCO"));
        detail.field(116, 0, 10, kLine, QStringLiteral("AGENCIA"));
        totals(g.footer(kLine + 2), 34, QStringLiteral("Total da Data :"), 82, cashX, chequeX);
    } else {
        heading(title, 0, 22, QStringLiteral("Número"), QStringLiteral("da Conta "));
        heading(title, 24, 8, QString(), QStringLiteral("Banco"));
        heading(title, 34, 10, QString(), QStringLiteral("Agência"));
        heading(title, 46, 18, QStringLiteral("Data"), QStringLiteral("Depósito"));
        heading(title, 66, 12, QStringLiteral("Número"), QStringLiteral("Lanc."));
        heading(title, 80, 46, QString(), QStringLiteral("Histórico"));
        // Only the account number makes the group; bank and agency are printed beside it in the
        // header and not repeated in the detail.
        report::Group& g = r.group(QStringLiteral("NCONTA"));
        report::Band& head = g.header(kLine);
        head.field(0, 0, 22, kLine, QStringLiteral("NCONTA")).bold();
        head.field(24, 0, 8, kLine, QStringLiteral("BANCO")).bold();
        head.field(34, 0, 10, kLine, QStringLiteral("AGENCIA")).bold();
        detail.field(46, 0, 18, kLine, QStringLiteral("DATA")).date();
        detail.field(66, 0, 12, kLine, QStringLiteral("LANCAMENTO"));
        detail.field(80, 0, 46, kLine, QStringLiteral("HISTORICO"));
        totals(g.footer(kLine + 2), 46, QStringLiteral("Total por conta :"), 80, cashX, chequeX);
    }
    // The money and user columns have the same place in both layouts, so they are added once after
    // the branch. The sums in totals() use the same x and width of 24; move them together.
    heading(title, cashX, 24, QStringLiteral("Valor"), QStringLiteral("Dinheiro"), Qt::AlignRight);
    heading(title, chequeX, 24, QStringLiteral("Valor"), QStringLiteral("Cheque"), Qt::AlignRight);
    heading(title, userX, 12, QString(), byAccount ? QStringLiteral("Us") : QStringLiteral("Op/Us"));
    detail.field(cashX, 0, 24, kLine, QStringLiteral("VALOR_D")).mask(QStringLiteral("#,##0.00")).right();
    detail.field(chequeX, 0, 24, kLine, QStringLiteral("VALOR_C")).mask(QStringLiteral("#,##0.00")).right();
    detail.field(userX, 0, 12, kLine, QStringLiteral("USUARIO"));

    report::Band& summary = r.summary(2 * kLine + 4);
    summary.line(0, 0.5, r.width(), 0.5);
    // These repeat the positions given to the group footers above, so the period's totals fall
    // under the groups' totals. A change to one needs the same change in the other.
    const double labelX = byAccount ? 46 : 34;
    const double countX = byAccount ? 80 : 82;
    // The row starts at 2 instead of the default 1 to clear the rule at 0.5. It ends at 7, and the
    // combined total runs from 8 to 13 inside a band 14 high.
    totals(summary, labelX, byAccount ? QStringLiteral("Total geral do período :") : QStringLiteral("Total do Período :"), countX,
        cashX, chequeX, 2);
    summary.label(labelX, 2 + kLine + 1, chequeX - labelX, kLine, QStringLiteral("Total de Dinheiro + Cheque :")).bold();
    summary
        .expr(chequeX, 2 + kLine + 1, 24, kLine,
            [](const report::Context& c) {
                // Report scope takes the sums over the whole listing, not the last group. Each is
                // turned into Money before adding: 100.10 in cash and 50.25 in cheques give
                // 150.35.
                const Money total = Money::fromDecimal(c.sum(QStringLiteral("VALOR_D"), report::Scope::Report))
                    + Money::fromDecimal(c.sum(QStringLiteral("VALOR_C"), report::Scope::Report));
                return total.format(kDepositSum);
            })
        .right();
}

} // namespace qv::finance
