/*
 * Turns a choice of list, period, staff member and situation into a printed follow-up report.
 * RELATORIO_MARKETING builds the query, marketingLayout the matching page, and marketingDocument
 * feeds the rows of one to the other. The two halves are tied by column names and by row order:
 * the layout reads the aliases the query gives, and its groups by staff member and day rely on the
 * query's sorting. Visitors are read from a single table holding both person and answers, whereas
 * the other lists join the member to a log table of their own.
 */
#include "followup/marketingreport.h"

#include "platform/report/listing.h"
#include "platform/report/report.h"
#include "platform/reportwindow/reportwindow.h"

namespace qv::followup {
namespace {

// Visitors have no log table and fall to the empty string, so this may be called only on the
// branch for the other lists; a new list needs its case here or the FROM clause loses a table
// name.
QString logTable(MarketingList l)
{
    switch (l) {
    case MarketingList::Absent:
        return QStringLiteral("TeleAusentes");
    case MarketingList::Dropouts:
        return QStringLiteral("TeleEvasao");
    case MarketingList::New:
        return QStringLiteral("TeleNovos");
    case MarketingList::Returning:
        return QStringLiteral("TeleRetornos");
    case MarketingList::Defaulters:
        return QStringLiteral("TeleInadimplentes");
    default:
        return QString();
    }
}

// The default is the visitors' title, which a list added without a case would also receive.
QString title(MarketingList l)
{
    switch (l) {
    case MarketingList::Absent:
        return QStringLiteral("Relatório de Gestor de Marketing - Alunos Ausentes");
    case MarketingList::Dropouts:
        return QStringLiteral("Relatório de Gestor de Marketing - Evasão de Alunos");
    case MarketingList::Returning:
        return QStringLiteral("Relatório de Gestor de Marketing - Retornos Alunos");
    case MarketingList::Defaulters:
        return QStringLiteral("Relatório de Gestor de Marketing - Alunos Inadimplentes");
    case MarketingList::New:
        return QStringLiteral("Relatório de Gestor de Marketing - Novos Alunos");
    default:
        return QStringLiteral("Relatório de Gestor de Marketing - Visitantes");
    }
}

// A question over its answer's column, one line of the detail.
struct Line {
    // Captions hold accented text and are decoded as UTF-8 when printed; column names are plain
    // ASCII and must match those the query returns.
    const char* caption;
    const char* column;
};

} // namespace

db::BuiltQuery RELATORIO_MARKETING(const MarketingChoice& c, const db::Dialect& d)
{
    const bool visitors = c.list == MarketingList::Visitors;
    QStringList columns;
    QString from, date, person, status;
    // The receptionists switch changes two things that must agree: the table the names come from
    // and, below, the column holding the person's code.
    const QString staffTable = c.receptionists ? QStringLiteral("Operadores") : QStringLiteral("USUARIOS");
    if (visitors) {
        // Position matters in this list: index 1 must be the date and index 2 the staff name,
        // because aliases are added to them by index further down.
        columns = { QStringLiteral("B.CODIGO"), QStringLiteral("A.DATA_TELE"), QStringLiteral("B.NOME"),
            QStringLiteral("A.MATRICULA"), QStringLiteral("A.NOME"), QStringLiteral("A.AREA"), QStringLiteral("A.MOTIVO"),
            QStringLiteral("A.FALTOU_ATIVIDADE"), QStringLiteral("A.SUGESTOES"), QStringLiteral("A.OBSERVACAO"),
            QStringLiteral("A.STATUS"), QStringLiteral("A.STATUS1"), QStringLiteral("A.STATUS2") };
        from = QStringLiteral("VISITANTES A, ") + staffTable + QStringLiteral(" B");
        date = QStringLiteral("A.DATA_TELE");
        person = c.receptionists ? QStringLiteral("A.RECEPCIONISTA_TELE") : QStringLiteral("A.USUARIO_TELE");
        status = QStringLiteral("A.STATUS");
    } else {
        // New members are asked other questions, so their log table is read for other columns; the
        // remaining lists share one set.
        const QStringList answers = c.list == MarketingList::New
            ? QStringList { QStringLiteral("C.ATIVIDDES"), QStringLiteral("C.PROFESSOR"), QStringLiteral("C.ACOMPANHANDO"),
                  QStringLiteral("C.SERIE"), QStringLiteral("C.ATENDIMENTO"), QStringLiteral("C.ATENCAO") }
            : QStringList { QStringLiteral("C.ATIVIDDES"), QStringLiteral("C.MOTIVO"), QStringLiteral("C.ATENDIMENTO"),
                  QStringLiteral("C.ATENDIMENTO_QUE"), QStringLiteral("C.SUGESTOES"), QStringLiteral("C.RETORNO") };
        columns = QStringList { QStringLiteral("B.CODIGO"), QStringLiteral("C.Data"), QStringLiteral("B.NOME"),
            QStringLiteral("A.MATRICULA"), QStringLiteral("A.NOME") }
            + answers
            + QStringList { QStringLiteral("A.OBSERVACAO"), QStringLiteral("C.STATUS"), QStringLiteral("C.STATUS1"),
                  QStringLiteral("C.STATUS2") };
        // The aliases are fixed for the conditions below: A the member, B the staff, C the log.
        // New members handled by receptionists give "ALUNOS A, Operadores B, TeleNovos C".
        from = QStringLiteral("ALUNOS A, %1 B, %2 C").arg(staffTable, logTable(c.list));
        date = QStringLiteral("C.Data");
        person = c.receptionists ? QStringLiteral("C.RECEPCIONISTA") : QStringLiteral("C.USUARIO");
        status = QStringLiteral("C.STATUS");
    }
    // A copy takes the aliases so that GROUP BY can use the bare expressions. The staff name needs
    // one because A.NOME is selected as well, and the layout reads it as FUNCIONARIO; the
    // visitors' date keeps its own name, DATA_TELE.
    QStringList selected = columns;
    selected[1] += visitors ? QString() : QStringLiteral(" AS DATA");
    selected[2] += QStringLiteral(" AS FUNCIONARIO");
    db::BuiltQuery q;
    db::Conditions where;
    where.add(d.dayRange(date, QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")));
    // The tables are listed with commas, so these equalities are the joins; a log entry without
    // its member, or a contact whose staff code is not in the chosen table, does not appear.
    if (!visitors)
        where.add(QStringLiteral("C.MATRICULA = A.MATRICULA"));
    where.add(person + QStringLiteral(" = B.CODIGO"));
    // The end bound is the day after the last one: for a period ending 31 March it is 1 April, so
    // a contact at 18:00 on the 31st still lies before it.
    q.params = { { QStringLiteral(":MINICIAL"), c.first }, { QStringLiteral(":MFINAL"), c.last.addDays(1) } };
    if (c.staff != QLatin1String("TODOS")) {
        where.add(person + QStringLiteral(" = :MFUNC"));
        q.params.append({ QStringLiteral(":MFUNC"), c.staff.left(2) });
    }
    // Compares the latest status only; the two earlier ones are printed but do not filter.
    if (c.situation != QLatin1String("Todas")) {
        where.add(status + QStringLiteral(" = :MSITUACAO"));
        q.params.append({ QStringLiteral(":MSITUACAO"), c.situation });
    }
    // Identical lines print once; the groups need person, day, member in order.
    q.sql = QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from + where.sql()
        + QStringLiteral(" GROUP BY ") + columns.join(QStringLiteral(", "))
        + QStringLiteral(" ORDER BY B.CODIGO, %1, A.MATRICULA").arg(d.dateOf(date));
    return q;
}

// The layout is chosen by the same list as the query, so a column printed here must be selected
// there for that list. The two texts are only shown in the page header; the period that limits the
// rows is bound in the query.
std::unique_ptr<report::Report> marketingLayout(const MarketingChoice& c, const QString& firstText, const QString& lastText)
{
    auto r = std::make_unique<report::Report>(title(c.list));
    report::listingPage(*r, firstText, lastText, QStringLiteral("Situação: ") + c.situation);
    const double w = r->width();
    r->columnHeader(2).line(0, 1, w, 1);
    // The staff group is created before the day group, matching the query's order of staff code,
    // then day, then member.
    report::Group& person = r->group(QStringLiteral("CODIGO"));
    report::Band& ph = person.header(7);
    ph.label(0, 1, 26, 5, QStringLiteral("Funcionário:")).bold();
    ph.field(26, 1, 8, 5, QStringLiteral("CODIGO")).bold();
    ph.field(36, 1, 100, 5, QStringLiteral("FUNCIONARIO")).bold();
    // Must follow the query's naming: DATA is the alias given to C.Data, while visitors keep
    // DATA_TELE.
    const QString dateColumn = c.list == MarketingList::Visitors ? QStringLiteral("DATA_TELE") : QStringLiteral("DATA");
    // The key is the date without its time, so contacts at 09:00 and 17:30 on one day stay under
    // one heading instead of starting two.
    report::Group& day = r->group(
        QStringLiteral("DIA"), [dateColumn](const report::Row& row) { return row.date(dateColumn).toString(Qt::ISODate); });
    report::Band& dh = day.header(7);
    dh.label(0, 1, 14, 5, QStringLiteral("Data:")).bold();
    dh.field(14, 1, 30, 5, dateColumn).date().bold();
    dh.line(0, 6.5, w, 6.5);
    QList<Line> lines;
    switch (c.list) {
    case MarketingList::New:
        lines = { { "Que professor montou sua série?", "PROFESSOR" }, { "E quem esta te acompanhando?", "ACOMPANHANDO" },
            { "Esta gostando da série?", "SERIE" }, { "Esta gostando do atendimento da academia?", "ATENDIMENTO" },
            { "O que mais chamou sua atencção?", "ATENCAO" } };
        break;
    case MarketingList::Visitors:
        lines = { { "Qual Atividade procurada?", "AREA" }, { "Qual o motivo de não realizar a matrícula?", "MOTIVO" },
            { "Faltou alguma Atividade?", "FALTOU_ATIVIDADE" }, { "Sugestões?", "SUGESTOES" } };
        break;
    // Absent, dropout, returning and defaulting members share these questions, as they share the
    // answer columns in the query.
    default:
        lines = { { "Qual o motivo da ausência?", "MOTIVO" }, { "Algo faltou no nosso atendimento?", "ATENDIMENTO" },
            { "O que?", "ATENDIMENTO_QUE" } };
        break;
    }
    const double h = 5;
    // One line per question plus three for the member, the remarks and the statuses, and 1 for the
    // closing rule. Five questions give 5 * 8 + 1 = 41, and the rule then falls at 40.5, just
    // inside the band.
    report::Band& detail = r->detail(h * (lines.size() + 3) + 1);
    detail.label(0, 0, 20, h, QStringLiteral("Matrícula:")).bold();
    detail.expr(20, 0, 100, h, [](const report::Context& x) {
        return x.text(QStringLiteral("MATRICULA")) + QStringLiteral(" - ") + x.text(QStringLiteral("NOME"));
    });
    // The visitors' query selects no ATIVIDDES, so the field is left out for them.
    if (c.list != MarketingList::Visitors) {
        detail.label(122, 0, 22, h, QStringLiteral("Atividades:")).bold();
        detail.field(144, 0, w - 144, h, QStringLiteral("ATIVIDDES"));
    }
    double y = h;
    for (const Line& l : lines) {
        const QString caption = QString::fromUtf8(l.caption);
        detail.label(0, y, 80, h, caption).bold();
        // The answer starts at 80 and is w - 110 wide, so it ends at w - 30, where the return
        // label below begins.
        detail.field(80, y, w - 110, h, QString::fromLatin1(l.column));
        // RETORNO has no line of its own: it shares the one of ATENDIMENTO_QUE, and both columns
        // are selected for the same lists.
        if (QLatin1String(l.column) == QLatin1String("ATENDIMENTO_QUE")) {
            detail.label(w - 30, y, 16, h, QStringLiteral("Retorno:")).bold();
            detail.field(w - 14, y, 14, h, QStringLiteral("RETORNO"));
        }
        y += h;
    }
    detail.label(0, y, 14, h, QStringLiteral("Obs.:")).bold();
    detail.field(14, y, w - 14, h, QStringLiteral("OBSERVACAO"));
    // From here y stands at the status line, the last of the band; the closing rule is placed from
    // it, so it moves with the number of questions.
    y += h;
    detail.label(0, y, 34, h, QStringLiteral("Situação:  Última:")).bold();
    detail.field(34, y, 40, h, QStringLiteral("STATUS"));
    detail.label(76, y, 20, h, QStringLiteral("Penultima:")).bold();
    detail.field(96, y, 36, h, QStringLiteral("STATUS1"));
    detail.label(134, y, 28, h, QStringLiteral("Antepenúltima:")).bold();
    detail.field(162, y, w - 162, h, QStringLiteral("STATUS2"));
    detail.line(0, y + h + 0.5, w, y + h + 0.5);
    // One shape for the three totals, so that the counts line up at 80 on the day, staff and
    // period lines.
    const auto totals = [&](report::Band& b, const QString& label) {
        b.label(0, 1, 80, 5, label).bold();
        b.count(80, 1, 20, 5).mask(report::kCountMask).right().bold();
    };
    totals(day.footer(7), QStringLiteral("Total de Alunos por Data:"));
    // The band is kept by reference because it also takes a rule under its total.
    report::Band& pf = person.footer(8);
    totals(pf, QStringLiteral("Total de Alunos por Funcionário:"));
    pf.line(0, 7, w, 7);
    totals(r->summary(8), QStringLiteral("Total do Período :"));
    return r;
}

std::optional<report::Document> marketingDocument(
    db::Connection& c, const MarketingChoice& choice, const QString& firstText, const QString& lastText)
{
    // The query stays open in this function until layoutRows has built the document, since the
    // rows are read there. One choice goes to both builders, which keeps the columns selected and
    // the fields printed in step.
    db::Query q = RELATORIO_MARKETING(choice, c.dialect()).query(c);
    const auto layout = marketingLayout(choice, firstText, lastText);
    return reportwindow::layoutRows(*layout, q);
}

} // namespace qv::followup
