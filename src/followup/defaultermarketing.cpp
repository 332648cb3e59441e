/*
 * Builds the layout of the defaulters' marketing list; it reads no data itself. The kind in the
 * choice picks the title and the label in the page header, while the rows, the grouping by due day
 * and the totals are set up the same way for fee, plan and activity. Only a fee list with dynamic
 * fees differs, by a blank landline column.
 */
#include "followup/defaultermarketing.h"

#include "followup/marketinglist.h"
#include "memberstatus/defaulterreport.h"
#include "platform/report/listinglines.h"

namespace qv::followup {

using memberstatus::DefaulterChoice;
using memberstatus::DefaulterKind;

namespace {

// Compares text, so callers trim first; a code such as 099 counts as a single code, not as all of
// them.
bool allCodes(const QString& code)
{
    return code.isEmpty() || code == QLatin1String("999") || code == QLatin1String("99");
}

// "Planos : Todos", "Mensalidades :001"; the activity's code or "Todas".
void codeLabel(report::Band& head, const DefaulterChoice& c)
{
    const QString code = c.code.trimmed();
    // Activities use two labels, and only the one with the value carries a name; fees and plans
    // put caption and value in one named label.
    if (c.kind == DefaulterKind::Activity) {
        head.label(60, 19, 22, 5, QStringLiteral("Atividades :"));
        head.label(82, 19, 40, 5, allCodes(code) ? QStringLiteral("Todas") : code).name(QStringLiteral("QRLBLATIVIDADES"));
        return;
    }
    const bool plans = c.kind == DefaulterKind::Plan;
    QString text = plans ? QStringLiteral("Planos :") : QStringLiteral("Mensalidades :");
    text += allCodes(code) ? (plans ? QStringLiteral(" Todos") : QStringLiteral(" Todas")) : code;
    head.label(60, 19, 80, 5, text).name(QStringLiteral("QRLabel6"));
}

} // namespace

std::unique_ptr<report::Report> defaulterMarketingLayout(const DefaulterChoice& c, bool dynamicFees)
{
    QString title = QStringLiteral("Relatório de Inadimplentes por Mensalidade");
    if (c.kind == DefaulterKind::Plan)
        title = QStringLiteral("Relatório de Inadimplentes por Plano");
    else if (c.kind == DefaulterKind::Activity)
        title = QStringLiteral("Relatório de Inadimplentes por Atividade");
    auto r = std::make_unique<report::Report>(title);
    r->landscape();
    codeLabel(memberstatus::defaulterPageHeader(*r, c), c);

    // Dynamic fees are priced by activities: the fee list does not call home.
    report::Column home = phoneColumn(QStringLiteral("Residencial"), QStringLiteral("TELEFONE"), Phone::Landline, 28, QString());
    if (dynamicFees && c.kind == DefaulterKind::Fee) {
        // Blanked, not removed, so the other contact columns and the totals built on them keep
        // their places. It has to happen before the contacts list below copies the column.
        home.caption.clear();
        home.text = [](const report::Context&) { return QString(); };
    }
    // An empty column that holds the place under its caption: the day itself is printed once, in
    // the group header, at the same width of 22.
    report::Column due { QStringLiteral("Vencimento"), QString(), 22 };
    due.text = [](const report::Context&) { return QString(); };
    const QList<report::Column> contacts { home,
        phoneColumn(QStringLiteral("Comercial"), QStringLiteral("TELEFONECOM"), Phone::Landline, 28, QString()),
        phoneColumn(QStringLiteral("Celular"), QStringLiteral("TELEFONE_CELULAR"), Phone::Mobile, 30, QString()),
        { QStringLiteral("Radio"), QStringLiteral("RADIO"), 22 }, { QStringLiteral("E-mail"), QStringLiteral("EMAIL"), 70 },
        { QStringLiteral("Observação"), QStringLiteral("OBSERVACAO"), 70 } };
    report::listingLines(*r,
        { { due, { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 28 },
              { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 100 } },
            contacts });
    report::Group& day = r->group(QStringLiteral("DIA_VENCIMENTO"));
    day.header(6).field(0, 0.5, 22, 5, QStringLiteral("DIA_VENCIMENTO")).center().bold();
    // Totals are laid out on the contact columns, the second set of each entry, both per day and
    // for the whole list.
    report::listingTotals(day.footer(7), QStringLiteral("Total de Aluno(s) : "), contacts);
    report::listingTotals(r->summary(7), QStringLiteral("Total de Inadimplentes : "), contacts);
    return r;
}

} // namespace qv::followup
