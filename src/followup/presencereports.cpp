/*
 * Lays out the printed pages for absent members and for a month's presence. The functions only
 * place bands, labels and fields; rows arrive later, and fields find their values by column name,
 * so the names must match those of the queries and of PresenceLines. presenceGridLayout() builds
 * two forms around one detail line: plain, with a total at the end, or grouped by code, with day
 * numbers and a count in each group. Both label layouts just pass a title to addressLabels().
 */
#include "followup/presencereports.h"

#include "followup/marketinglist.h"
#include "platform/report/listinglines.h"

namespace qv::followup {

std::unique_ptr<report::Report> absentListLayout(bool payersOnly, const QString& daysText, const QDate& today)
{
    auto r = std::make_unique<report::Report>(payersOnly ? QStringLiteral("Relatório de Controle de Alunos Ausentes (Pagantes)")
                                                         : QStringLiteral("Relatório de Controle de Alunos Ausentes (Todos)"));
    r->landscape();
    report::listingPage(*r, QStringLiteral("Nº mínimo de Dias : ") + daysText);
    report::Column latest { QStringLiteral("Última Frequência"), QStringLiteral("DATA"), 36, Qt::AlignHCenter };
    latest.date = true;
    // Has no column of its own in the query: the value is worked out for each row from DATA. The
    // window passes the same today that set the query's limit, so with a minimum of 3 no row shows
    // fewer than 3 days.
    report::Column days { QStringLiteral("Dias"), QString(), 12, Qt::AlignRight };
    days.text
        = [today](const report::Context& x) { return QString::number(daysAbsent(x.row().date(QStringLiteral("DATA")), today)); };
    // Serves twice, as the first of a member's two lines and for the totals line below.
    const QList<report::Column> first { { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 24 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 100 } };
    report::listingLines(*r,
        { first,
            { latest, days,
                phoneColumn(QStringLiteral("Residencial"), QStringLiteral("TELEFONE"), Phone::Landline, 26, QString()),
                phoneColumn(QStringLiteral("Comercial"), QStringLiteral("TELEFONECOM"), Phone::Landline, 26, QString()),
                phoneColumn(QStringLiteral("Celular"), QStringLiteral("TELEFONE_CELULAR"), Phone::Mobile, 28, QString()),
                { QStringLiteral("Radio"), QStringLiteral("RADIO"), 22 },
                { QStringLiteral("E-mail"), QStringLiteral("EMAIL"), 58 },
                { QStringLiteral("Observação"), QStringLiteral("OBSERVACAO"), 48 } } });
    report::listingTotals(r->summary(7), QStringLiteral("Total de Aluno(s) no Período : "), first, {}, QStringLiteral("###0"));
    return r;
}

std::unique_ptr<report::Report> absentLabelsLayout(double headerMm)
{
    return addressLabels(QStringLiteral("Etiqueta de Controle de Alunos Ausentes"), headerMm);
}

// ---------------------------------------------------------------- presence

namespace {

// The cells run from 72 to 72 + 31 * 5.5 = 242.5, and the telephone starts 2 further on, at 244.5.
// Heads and cells both use these values, so they stay aligned.
constexpr double kName = 22, kCells = 72, kCell = 5.5, kPhone = kCells + 31 * kCell + 2;

// "01" to "31" over the cells and "Telefone" after them.
void dayHeads(report::Band& band, double y)
{
    for (int day = 1; day <= 31; ++day)
        band.label(kCells + (day - 1) * kCell, y, kCell, 5, QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')))
            .center()
            .bold();
    band.label(kPhone, y, 30, 5, QStringLiteral("Telefone")).bold();
}

} // namespace

std::unique_ptr<report::Report> presenceGridLayout(const PresenceChoice& c, const QString& monthText, const QString& yearText)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Relatório de Presença de Alunos"));
    r->landscape();
    report::Band& head = report::listingPage(*r, QStringLiteral("Mês ") + monthText + QStringLiteral(" Ano ") + yearText);
    const bool detailed = c.by != PresenceBy::None;
    // Indexed by the value of PresenceBy, None being 0 and Plan 3, so the order must follow that
    // enum.
    static const char* const kKinds[] = { "", "Atividade", "Mensalidade", "Plano" };
    const QString kind = QString::fromLatin1(kKinds[int(c.by)]);
    if (detailed) {
        // The test of PRESENCA_ALUNOS again, so that the heading names what the query selected.
        const bool all = c.code.trimmed().isEmpty() || c.code == allCode(c.by);
        head.label(0, 19, 26, 5, kind + u':');
        head.label(26, 19, 60, 5, all ? (c.by == PresenceBy::Plan ? QStringLiteral("Todos") : QStringLiteral("Todas")) : c.code)
            .name(QStringLiteral("QRLBLMODALIDADES"));
    }

    // In the grouped form the day numbers are left out here and stand in each code's header
    // instead.
    report::Band& columns = r->columnHeader(7);
    if (detailed) {
        columns.label(0, 1, 24, 5, kind).bold();
        columns.label(kName, 1, 60, 5, QStringLiteral("Descrição")).bold();
    } else {
        columns.label(0, 1, 20, 5, QStringLiteral("Matrícula ")).bold();
        columns.label(kName, 1, 60, 5, QStringLiteral("Nome do Aluno")).bold();
        dayHeads(columns, 1);
    }
    columns.line(0, 6.5, r->width(), 6.5);

    report::Band& line = r->detail(5);
    line.field(0, 0, 20, 5, QStringLiteral("MATRICULA"));
    line.field(kName, 0, 48, 5, QStringLiteral("NOME"));
    // Each cell draws its left edge only; the line after the loop closes day 31 at 242.5.
    for (int day = 1; day <= 31; ++day) {
        const double x = kCells + (day - 1) * kCell;
        line.line(x, 0, x, 5);
        line.field(x, 0, kCell, 5, PresenceLines::dayColumn(day)).center();
    }
    line.line(kCells + 31 * kCell, 0, kCells + 31 * kCell, 5);
    line.expr(kPhone, 0, 30, 5,
        [](const report::Context& x) { return phoneText(x.text(QStringLiteral("TELEFONE")), Phone::Landline); });

    // One detail row is one member's whole month after the folding, so this counts members and not
    // days present.
    if (!detailed) {
        report::Band& sum = r->summary(7);
        sum.line(0, 0.3, r->width(), 0.3);
        sum.label(0, 1, 70, 5, QStringLiteral("Total de Aluno(s) no Período : ")).bold();
        sum.count(70, 1, 16, 5).mask(QStringLiteral("###0")).right().bold();
        return r;
    }
    // Grouping needs the rows of a code next to each other, which the query ensures by sorting on
    // D.CODIGO first.
    report::Group& code = r->group(QStringLiteral("CODIGO"));
    report::Band& codeHead = code.header(7);
    codeHead.field(0, 1, 20, 5, QStringLiteral("CODIGO")).bold();
    codeHead.field(kName, 1, 60, 5, QStringLiteral("DESCRICAO")).bold();
    dayHeads(codeHead, 1);
    report::Band& codeFoot = code.footer(7);
    codeFoot.line(0, 0.3, r->width(), 0.3);
    codeFoot.label(0, 1, 70, 5, QStringLiteral("Total de Aluno(s)")).bold();
    codeFoot.count(70, 1, 16, 5).mask(QStringLiteral("######0")).right().bold();
    // A member counts under each of his activities: no grand total for them.
    if (c.by != PresenceBy::Activity) {
        report::Band& sum = r->summary(7);
        sum.label(0, 1, 70, 5, QStringLiteral("Total Geral de Aluno(s) ")).bold();
        sum.count(70, 1, 16, 5).mask(QStringLiteral("######0")).right().bold();
    }
    return r;
}

std::unique_ptr<report::Report> presenceLabelsLayout(double headerMm)
{
    return addressLabels(QStringLiteral("Etiqueta de Presença de Alunos"), headerMm);
}

} // namespace qv::followup
