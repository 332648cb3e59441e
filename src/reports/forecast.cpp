/*
 * Forecasts the fees of the members whose due day lies in a range of days. The query only selects
 * members with their fee and discount; the amount is worked out row by row in forecastValue(). The
 * layout uses that one calculation for the printed value and for the PREVISAO totals, so the lines
 * and their sums agree.
 */
#include "reports/forecast.h"

#include "platform/report/listing.h"
#include "platform/report/report.h"
#include "platform/reportwindow/reportwindow.h"

namespace qv::reports {

namespace {
const QString kValueMask = QStringLiteral("R$ ###,##0.00");

Money forecastOf(const report::Row& row)
{
    // Only the exact text "Sim" makes the discount a percentage; with anything else it is an
    // amount of money.
    return forecastValue(row.money(QStringLiteral("VALOR")), row.real(QStringLiteral("DESCONTO")),
        row.text(QStringLiteral("DESCONTOCADASTRO")) == QLatin1String("Sim"));
}
} // namespace

// With a fee of 85.50 and a discount of 10, a percentage gives 76.95 and an amount gives 75.50.
Money forecastValue(const Money& fee, double discount, bool percentDiscount)
{
    // Written as a negation so that NaN, like zero and negative numbers, leaves the fee whole.
    if (!(discount > 0))
        return fee;
    // Rounded once, after the subtraction; a tie goes to the even digit, so 8.925 becomes 8.92.
    if (percentDiscount)
        return (fee - fee.percent(discount, Money::kDecimals)).rounded(2, Rounding::HalfEven);
    return fee - Money::fromDouble(discount);
}

BuiltQuery PREVISAO_FATURAMENTO_MENSAL(int firstDay, int lastDay, bool byName, const db::Dialect& d)
{
    // SACVAR is joined without a condition, so it must hold exactly one row: two would list each
    // member twice, none would empty the report. NULLIF makes an empty PLANOS count like NULL. The
    // due day sorts first because the layout groups by it, and MATRICULA settles equal names.
    BuiltQuery q;
    // A fee whose flag was never set is not a free-access fee.
    q.sql = QStringLiteral("SELECT A.DIA_VENCIMENTO, A.DESCONTO, A.MATRICULA, A.NOME, A.MODALIDADE, B.VALOR, B.CODIGO,"
                           " C.DESCONTOCADASTRO"
                           " FROM ALUNOS A JOIN MENSALIDADES B ON B.CODIGO = A.MODALIDADE CROSS JOIN SACVAR C"
                           " WHERE A.DIA_VENCIMENTO >= :MINICIAL AND A.DIA_VENCIMENTO <= :MFINAL AND A.BOLSISTA = 0"
                           " AND A.SAIDA IS NULL AND NULLIF(A.PLANOS, '') IS NULL AND A.DATA_TRANCAMENTO IS NULL"
                           " AND COALESCE(B.ACESSOLIVRE, 0) <> 1 ORDER BY A.DIA_VENCIMENTO, ")
        + (byName ? d.nameOrder(QStringLiteral("A.NOME")) + QStringLiteral(", A.MATRICULA") : QStringLiteral("A.MATRICULA"));
    q.params = { { QStringLiteral(":MINICIAL"), firstDay }, { QStringLiteral(":MFINAL"), lastDay } };
    return q;
}

std::unique_ptr<report::Report> TFRMREIMPPREVISAOMENSAL(const QString& firstText, const QString& lastText)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Relatório de Previsão de Faturamento Mensal"));
    report::listingPage(*r, QStringLiteral("Período : ") + firstText, lastText);
    r->total(QStringLiteral("PREVISAO"), [](const report::Row& row) { return forecastOf(row).toVariant(); });
    report::Column dia { QStringLiteral("Dia"), QString(), 12 };
    // Blank in the rows because the group's header prints the day once; the column still keeps its
    // width of 12.
    dia.text = [](const report::Context&) { return QString(); };
    report::Column valor { QStringLiteral("Valor"), QStringLiteral("PREVISAO"), 30, Qt::AlignRight };
    // The query has no PREVISAO column, so the text is worked out from the row.
    valor.text = [](const report::Context& c) { return forecastOf(c.row()).format(kValueMask); };
    valor.total = true;
    // The list copies dia and valor, so both must be complete before this line.
    const QList<report::Column> columns { dia, { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 24 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 80 }, valor };
    report::listingColumns(*r, columns);
    r->columnHeader(7).line(0, 0.3, r->width(), 0.3);
    report::Group& day = r->group(QStringLiteral("DIA_VENCIMENTO"));
    day.header(6).field(0, 0.5, 12, 5, QStringLiteral("DIA_VENCIMENTO")).bold();
    // The engine keeps PREVISAO's totals: the due day's (PCUR_TOTAL_PARCIAL),
    // started again after each footer, and the whole run's (PCUR_TOTAL_GERAL).
    report::listingTotals(day.footer(7), QStringLiteral("Total de Aluno(s) : "), columns, kValueMask, QStringLiteral("###0"));
    report::listingTotals(r->summary(8), QStringLiteral("Geral de Aluno(s) : "), columns, kValueMask, QStringLiteral("###0"));
    return r;
}

std::optional<report::Document> forecastDocument(
    db::Connection& c, int firstDay, int lastDay, bool byName, const QString& firstText, const QString& lastText)
{
    db::Query q = PREVISAO_FATURAMENTO_MENSAL(firstDay, lastDay, byName, c.dialect()).query(c);
    const auto layout = TFRMREIMPPREVISAOMENSAL(firstText, lastText);
    return reportwindow::layoutRows(*layout, q);
}

} // namespace qv::reports
