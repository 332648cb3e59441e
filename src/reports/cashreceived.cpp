/*
 * Lists the cash received in a period, day by day. RELATORIO_DINHEIRO builds one query out of two
 * halves, receipts of registered members and cash operations without a member, and
 * TFRMIMPDINHEIRORECEBIDO builds a layout that groups and totals the rows by day.
 * cashReceivedDocument runs the first and lays its rows out with the second. The two meet only
 * through the column names, so an alias changed in the SQL must change in the layout too.
 */
#include "reports/cashreceived.h"

#include "platform/report/listing.h"
#include "platform/report/report.h"
#include "platform/reportwindow/reportwindow.h"

namespace qv::reports {

// The join to ALUNOS limits the first half to receipts whose member exists. COALESCE keeps
// receipts with a null OPERACAO, since NULL NOT IN (...) is not true and would drop them.
BuiltQuery RELATORIO_DINHEIRO(const QDate& first, const QDate& last, CashOrder order, const db::Dialect& d)
{
    const QString day = d.dateOf(QStringLiteral("A.DATA_PAGTO"));
    // The day alone, so that two receipts of one day at one desk are one line.
    const QString members
        = QStringLiteral(
            "SELECT %1 AS DATA_PAGTO, A.MATRICULA, B.NOME, A.RECEPCIONISTA, A.OPERADOR, A.USUARIO, SUM(A.VALOR) AS VALOR"
            " FROM FORMARECEBE A JOIN ALUNOS B ON B.MATRICULA = A.MATRICULA"
            " WHERE %2 AND A.TIPO_RECEBIMENTO = 'D' AND COALESCE(A.OPERACAO, '') NOT IN ('SANGRIA', :MESCRITORIO)"
            " GROUP BY %1, A.MATRICULA, B.NOME, A.RECEPCIONISTA, A.OPERADOR, A.USUARIO")
              .arg(day, d.dayRange(QStringLiteral("A.DATA_PAGTO"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")));
    // Takes only rows whose MATRICULA is null or empty. There is no member name to show, so the
    // operation stands in its place: a supply prints SUPRIMENTO in the name column.
    const QString others = QStringLiteral(
        "SELECT %1 AS DATA_PAGTO, A.MATRICULA, A.OPERACAO AS NOME, A.RECEPCIONISTA, A.OPERADOR, A.USUARIO, SUM(A.VALOR) AS VALOR"
        " FROM FORMARECEBE A"
        " WHERE %2 AND A.TIPO_RECEBIMENTO = 'D' AND A.OPERACAO IN ('SUPRIMENTO', 'ARECEBER', 'SHOP')"
        " AND NULLIF(A.MATRICULA, '') IS NULL"
        " GROUP BY %1, A.MATRICULA, A.OPERACAO, A.RECEPCIONISTA, A.OPERADOR, A.USUARIO")
                               .arg(day,
                                   d.dayRange(
                                       QStringLiteral("A.DATA_PAGTO"), QStringLiteral(":JINICIAL"), QStringLiteral(":JFINAL")));
    // Ordered from outside the union, where its output columns can be taken into expressions.
    const QString orderBy = order == CashOrder::Matricula ? QStringLiteral(" ORDER BY DATA_PAGTO, MATRICULA")
        : order == CashOrder::Nome ? QStringLiteral(" ORDER BY DATA_PAGTO, ") + d.nameOrder(QStringLiteral("NOME"))
                                   : QStringLiteral(" ORDER BY DATA_PAGTO");
    BuiltQuery q;
    q.sql = QStringLiteral("SELECT * FROM (") + members + QStringLiteral(" UNION ") + others + QStringLiteral(") U") + orderBy;
    // The upper ends are the day after the last: a period ending on 31 March binds 1 April. Both
    // halves need the same bounds, though their parameters have different names.
    q.params = { { QStringLiteral(":MINICIAL"), first }, { QStringLiteral(":MFINAL"), last.addDays(1) },
        { QStringLiteral(":JINICIAL"), first }, { QStringLiteral(":JFINAL"), last.addDays(1) },
        { QStringLiteral(":MESCRITORIO"), QStringLiteral("ESCRITÓRIO") } };
    return q;
}

std::unique_ptr<report::Report> TFRMIMPDINHEIRORECEBIDO(const QString& firstText, const QString& lastText)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Relatório de Dinheiro Recebido"));
    report::listingPage(*r, firstText, lastText);
    report::Column valor { QStringLiteral("Valor"), QStringLiteral("VALOR"), 30, Qt::AlignRight, QStringLiteral("R$ #,##0.00") };
    valor.total = true;
    // The day prints in its group header, under its own column head.
    report::Column day { QStringLiteral("Data Vencimento"), QString(), 32 };
    day.text = [](const report::Context&) { return QString(); };
    const QList<report::Column> columns { day, { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA"), 22 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 75 }, valor, report::opUsColumn() };
    report::listingColumns(*r, columns);
    r->columnHeader(7).line(0, 0.3, r->width(), 0.3);
    // The key is the ISO date, and a change of key starts a new group. The rows must therefore
    // arrive sorted by day, which is why DATA_PAGTO leads all three orders of the query.
    report::Group& g = r->group(QStringLiteral("DATA_PAGTO"),
        [](const report::Row& row) { return row.date(QStringLiteral("DATA_PAGTO")).toString(Qt::ISODate); });
    // Starts at 0 and is 32 wide like the empty day column, so the date stands under that column's
    // head.
    g.header(6).field(0, 0.5, 32, 5, QStringLiteral("DATA_PAGTO")).date().bold();
    const QString mask = QStringLiteral("R$###,###,##0.00");
    // The same columns and mask serve the day's footer and the summary, which keeps the two totals
    // aligned.
    report::listingTotals(g.footer(7), QStringLiteral("Total da Data :"), columns, mask);
    report::listingTotals(r->summary(8), QStringLiteral("Total do Período :"), columns, mask);
    return r;
}

// The dates pick the rows while the texts are only printed, so the caller must pass texts that
// name the same period.
std::optional<report::Document> cashReceivedDocument(
    db::Connection& c, const QDate& first, const QDate& last, CashOrder order, const QString& firstText, const QString& lastText)
{
    db::Query QRYDINHEIRO = RELATORIO_DINHEIRO(first, last, order, c.dialect()).query(c);
    const auto layout = TFRMIMPDINHEIRORECEBIDO(firstText, lastText);
    return reportwindow::layoutRows(*layout, QRYDINHEIRO);
}

} // namespace qv::reports
