/*
 * Prepares three member reports: changes of fee or plan, membership locks, and migrations between
 * two given items. For each, one function builds the SQL with its parameters, one lays out the
 * bands, and one runs the query and pours the rows into the layout. Query and layout must agree:
 * the layout reads columns by the names the SELECT gives them, and its groups need the ORDER BY to
 * bring their rows together. Database errors are not caught here. migrationItems stands apart and
 * supplies the texts a migration is chosen from.
 */
#include "reports/memberchanges.h"

#include "platform/report/listing.h"
#include "platform/report/report.h"
#include "platform/reportwindow/reportwindow.h"

namespace qv::reports {
namespace {

// "Total ... :" and the number of rows of the band's scope.
void countLine(report::Band& band, const QString& label, double width)
{
    band.line(0, 0.3, width, 0.3);
    band.label(0, 1, 70, 5, label).bold();
    band.count(70, 1, 20, 5).mask(report::kShortCountMask).bold();
}

} // namespace

// Builds the SQL and its parameters without running it. The inner join leaves out changes whose
// member has no row in Alunos.
BuiltQuery RELATORIO_MUDANCA(const ChangeChoice& c, const db::Dialect& d)
{
    BuiltQuery q;
    q.sql = QStringLiteral(
                "SELECT A.MATRICULA, A.DATA, A.MODALIDADE_ANT, A.VALOR_ANT, A.MODALIDADE_ATU, A.VALOR_ATU, A.USUARIO, B.NOME"
                " FROM Mudanca A JOIN Alunos B ON A.MATRICULA = B.MATRICULA WHERE ")
        + d.dayRange(QStringLiteral("A.DATA"), QStringLiteral(":DINICIAL"), QStringLiteral(":DFINAL"))
        + QStringLiteral(" AND A.MATRICULA >= :MINICIAL AND A.MATRICULA <= :MFINAL ORDER BY ");
    const QString name = d.nameOrder(QStringLiteral("B.NOME"));
    // The order has to suit the group that changesLayout makes for the same perMember. By name,
    // A.MATRICULA follows the name because two members may share one: without it, the changes of
    // two namesakes would mix by date and split into many groups. A.ID settles rows that tie on
    // the rest.
    if (c.perMember)
        // Each member one group, whichever order.
        q.sql += c.byName ? name + QStringLiteral(", A.MATRICULA, A.DATA, A.ID") : QStringLiteral("A.MATRICULA, A.DATA, A.ID");
    else
        q.sql += QStringLiteral("%1, %2, A.ID")
                     .arg(d.dateOf(QStringLiteral("A.DATA")),
                         c.byName ? name + QStringLiteral(", A.MATRICULA") : QStringLiteral("A.MATRICULA"));
    // The upper date is the day after the last: for 1 to 31 March, :DFINAL is 1 April, so a change
    // made late on the 31st still lies below it. Member numbers are compared as text, hence the
    // padding: unpadded, "9" would sort after "10".
    q.params = { { QStringLiteral(":DINICIAL"), c.first }, { QStringLiteral(":DFINAL"), c.last.addDays(1) },
        { QStringLiteral(":MINICIAL"), c.firstMember }, { QStringLiteral(":MFINAL"), c.lastMember } };
    return q;
}

// Takes the same perMember as the query. True gives one group per member with one line per change;
// false gives one group per date with a taller block per change, which adds the difference of the
// two values.
std::unique_ptr<report::Report> changesLayout(bool perMember, const QString& firstText, const QString& lastText)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Relatório de Mudança de Mensalidade/Plano"));
    report::listingPage(*r, firstText, lastText);
    const double w = r->width();
    report::Band& heads = r->columnHeader(7);
    heads.line(0, 6.5, w, 6.5);
    const auto value = [](report::Band& b, double x, double y, const char* column) {
        b.field(x, y, 32, 5, QString::fromLatin1(column)).mask(kMoneyMask).right();
    };
    if (perMember) {
        for (const auto& [x, text] : { std::pair { 0.0, "Data" }, std::pair { 22.0, "Anterior" }, std::pair { 100.0, "Atual" },
                 std::pair { 176.0, "Usuário" } })
            heads.label(x, 1, 40, 5, QString::fromUtf8(text)).bold();
        report::Group& g = r->group(QStringLiteral("MATRICULA"));
        g.header(7)
            .expr(0, 1, w, 5,
                [](const report::Context& c) {
                    return c.text(QStringLiteral("MATRICULA")) + QStringLiteral("  ") + c.text(QStringLiteral("NOME"));
                })
            .bold();
        report::Band& detail = r->detail(5);
        // Cells run left to right without overlap: the old item takes 22 to 64, its value 64 to
        // 96, the dash 97 to 100, the new item 100 to 142. Widening one means moving those after
        // it, and their captions.
        detail.field(0, 0, 20, 5, QStringLiteral("DATA")).date();
        detail.field(22, 0, 42, 5, QStringLiteral("MODALIDADE_ANT"));
        value(detail, 64, 0, "VALOR_ANT");
        detail.label(97, 0, 3, 5, QStringLiteral("-"));
        detail.field(100, 0, 42, 5, QStringLiteral("MODALIDADE_ATU"));
        value(detail, 142, 0, "VALOR_ATU");
        detail.field(176, 0, 14, 5, QStringLiteral("USUARIO"));
        // The same count has two scopes: for members with 3 and 2 changes, the footers print 3 and
        // 2 and the summary 5.
        countLine(g.footer(7), QStringLiteral("Total de Mudança  :"), w);
        countLine(r->summary(8), QStringLiteral("Total de Mudança no Período :"), w);
        return r;
    }
    for (const auto& [x, text] : { std::pair { 0.0, "Data" }, std::pair { 22.0, "Matrícula" }, std::pair { 160.0, "Usuário" } })
        heads.label(x, 1, 40, 5, QString::fromUtf8(text)).bold();
    // The key is the date as ISO text, so the group changes with the day; the query sorts by the
    // date first for this.
    report::Group& g = r->group(
        QStringLiteral("DATA"), [](const report::Row& row) { return row.date(QStringLiteral("DATA")).toString(Qt::ISODate); });
    g.header(6).field(0, 0.5, 30, 5, QStringLiteral("DATA")).date().bold();
    // Four lines per change.
    report::Band& detail = r->detail(22);
    detail.field(22, 0, 24, 5, QStringLiteral("MATRICULA"));
    detail.field(48, 0, 100, 5, QStringLiteral("NOME"));
    detail.field(160, 0, 20, 5, QStringLiteral("USUARIO"));
    detail.field(48, 5, 70, 5, QStringLiteral("MODALIDADE_ANT"));
    value(detail, 120, 5, "VALOR_ANT");
    detail.field(48, 10, 70, 5, QStringLiteral("MODALIDADE_ATU"));
    value(detail, 120, 10, "VALOR_ATU");
    detail.label(48, 15, 70, 5, QStringLiteral("Diferença :")).bold();
    // New value less old: from 100.00 to 120.00 gives 20.00, and a cheaper item gives a negative
    // amount.
    detail
        .expr(120, 15, 32, 5,
            [](const report::Context& c) {
                return (c.row().money(QStringLiteral("VALOR_ATU")) - c.row().money(QStringLiteral("VALOR_ANT")))
                    .format(kMoneyMask);
            })
        .right()
        .bold();
    detail.line(0, 21, w, 21);
    countLine(g.footer(7), QStringLiteral("Total de Aluno(s) na Data :"), w);
    countLine(r->summary(8), QStringLiteral("Total de Aluno(s) no Período :"), w);
    return r;
}

std::optional<report::Document> changesDocument(
    db::Connection& c, const ChangeChoice& choice, const QString& firstText, const QString& lastText)
{
    db::Query q = RELATORIO_MUDANCA(choice, c.dialect()).query(c);
    const auto layout = changesLayout(choice.perMember, firstText, lastText);
    return reportwindow::layoutRows(*layout, q);
}

BuiltQuery RELATORIO_HISTORICO_TRANC(const LockChoice& c, const db::Dialect& d)
{
    // Who locked and who released are kept in two pairs of columns; the setting picks one pair for
    // the whole report.
    const QString locked = c.receptionists ? QStringLiteral("A.RECEPCIONISTA_TRANCADO") : QStringLiteral("A.USUARIO_TRANCADO");
    const QString released = c.receptionists ? QStringLiteral("A.RECEPCIONISTA_LIBERADO") : QStringLiteral("A.USUARIO_LIBERADO");
    // GROUP BY repeats the whole SELECT list, as there are no aggregates; a column added to one
    // must be added to the other. arg() replaces a marker wherever it occurs, so %1 and %2 land in
    // both places. A.LIBERADO, the release date, is renamed because LIBERADO names who released.
    BuiltQuery q;
    q.sql = QStringLiteral(
        "SELECT A.MATRICULA, A.TRANCAMENTO, A.PRAZO, A.DIAS, A.LIBERADO AS DATA_LIBERADO, %1 AS TRANCADO,"
        " %2 AS LIBERADO, A.DIAS_PRAZO_TRANCAMENTO, B.NOME"
        " FROM HistoricoTrancamento A JOIN Alunos B ON A.MATRICULA = B.MATRICULA"
        " WHERE A.MATRICULA >= :MATINICIAL AND A.MATRICULA <= :MATFINAL AND %3"
        // Two identical rows print once.
        " GROUP BY A.MATRICULA, A.TRANCAMENTO, A.PRAZO, A.DIAS, A.LIBERADO, %1, %2, A.DIAS_PRAZO_TRANCAMENTO, B.NOME"
        " ORDER BY A.MATRICULA, A.TRANCAMENTO")
                .arg(locked, released,
                    d.dayRange(QStringLiteral("A.TRANCAMENTO"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")));
    // Here :MINICIAL and :MFINAL are dates, while in RELATORIO_MUDANCA they are member numbers.
    // The numbers are cut to 10 characters, and the last date is again moved one day on.
    q.params
        = { { QStringLiteral(":MATINICIAL"), c.firstMember.left(10) }, { QStringLiteral(":MATFINAL"), c.lastMember.left(10) },
              { QStringLiteral(":MINICIAL"), c.first }, { QStringLiteral(":MFINAL"), c.last.addDays(1) } };
    return q;
}

std::unique_ptr<report::Report> locksLayout(const LockChoice& c, const QString& firstText, const QString& lastText)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Relatório de Histórico de Trancamento"));
    report::Band& head = report::listingPage(*r, c.firstMember, c.lastMember);
    head.height(30);
    head.label(0, 19, 30, 5, firstText);
    head.label(30, 19, 5, 5, QStringLiteral("à")).center();
    head.label(35, 19, 40, 5, lastText);
    const double w = r->width();
    report::Band& heads = r->columnHeader(12);
    heads.label(0, 1, 30, 5, QStringLiteral("Matrícula")).bold();
    heads.label(30, 1, 100, 5, QStringLiteral("Nome do Aluno")).bold();
    heads.label(150, 1, 40, 5, c.receptionists ? QStringLiteral("Recepcionista") : QStringLiteral("Usuário")).right().bold();
    // Captions and detail cells share these positions, so a change here moves both. The last
    // caption is 40 wide because it spans two cells: who locked at 150 to 166, who released at 168
    // to 184.
    const double xs[] = { 0, 26, 52, 76, 110, 150 };
    const char* captions[]
        = { "Trancamento", "Liberado", "Dias Crédito", "Prazo de Retorno", "Destrancamento", "Trancou  Liberou" };
    for (int i = 0; i < 6; ++i)
        heads.label(xs[i], 6, i == 5 ? 40 : 30, 5, QString::fromUtf8(captions[i])).bold();
    heads.line(0, 11.5, w, 11.5);
    report::Group& g = r->group(QStringLiteral("MATRICULA"));
    g.header(7)
        .expr(0, 1, w, 5,
            [](const report::Context& x) {
                return x.text(QStringLiteral("MATRICULA")) + QStringLiteral("  ") + x.text(QStringLiteral("NOME"));
            })
        .bold();
    report::Band& detail = r->detail(5);
    detail.field(xs[0], 0, 24, 5, QStringLiteral("TRANCAMENTO")).date();
    detail.field(xs[1], 0, 24, 5, QStringLiteral("PRAZO")).date();
    detail.field(xs[2], 0, 20, 5, QStringLiteral("DIAS")).mask(QStringLiteral("###0")).right();
    detail.field(xs[3], 0, 20, 5, QStringLiteral("DIAS_PRAZO_TRANCAMENTO")).mask(QStringLiteral("###0")).right();
    detail.field(xs[4], 0, 30, 5, QStringLiteral("DATA_LIBERADO")).date();
    detail.field(xs[5], 0, 16, 5, QStringLiteral("TRANCADO"));
    // Who released it, only once it was released.
    detail.field(xs[5] + 18, 0, 16, 5, QStringLiteral("LIBERADO")).printIf([](const report::Context& x) {
        return !x.row().isNull(QStringLiteral("DATA_LIBERADO"));
    });
    countLine(g.footer(7), QStringLiteral("Total de Aluno(s) na Data :"), w);
    countLine(r->summary(8), QStringLiteral("Total de Aluno(s) no Período :"), w);
    return r;
}

std::optional<report::Document> locksDocument(
    db::Connection& c, const LockChoice& choice, const QString& firstText, const QString& lastText)
{
    db::Query q = RELATORIO_HISTORICO_TRANC(choice, c.dialect()).query(c);
    const auto layout = locksLayout(choice, firstText, lastText);
    return reportwindow::layoutRows(*layout, q);
}

// The headings are items of the list like the rest: fees A and B and plan C give heading, A, B,
// heading, C. An empty table still leaves its heading.
QStringList migrationItems(db::Connection& c, QString* failedTable)
{
    QStringList items;
    for (const auto& [table, heading] :
        { std::pair { QStringLiteral("Mensalidades"), kFeesHeading }, std::pair { QStringLiteral("Planos"), kPlansHeading } }) {
        // Set before the query, so that when it throws the caller knows which table was being
        // read. After success it holds the last one.
        if (failedTable)
            *failedTable = table == QLatin1String("Planos") ? QStringLiteral("Planos") : QStringLiteral("Mensalidades");
        db::Query q(c, QStringLiteral("SELECT DESCRICAO FROM %1 ORDER BY DESCRICAO").arg(table));
        q.exec();
        items << heading;
        while (q.next())
            items << q.text(QStringLiteral("DESCRICAO"));
    }
    return items;
}

// Compares the chosen texts with the descriptions held in the change itself; there is no lookup in
// Mensalidades or Planos. A member who made the same move twice in the period gives two rows.
BuiltQuery RELATORIO_MIGRACAO(const MigrationChoice& c, const db::Dialect& d)
{
    BuiltQuery q;
    q.sql = QStringLiteral("SELECT A.MATRICULA, A.DATA, A.MODALIDADE_ANT, A.MODALIDADE_ATU, B.NOME"
                           " FROM Mudanca A JOIN Alunos B ON A.MATRICULA = B.MATRICULA WHERE ")
        + d.dayRange(QStringLiteral("A.DATA"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL"))
        + QStringLiteral(" AND A.MODALIDADE_ANT = :M_DE AND A.MODALIDADE_ATU = :M_PARA ORDER BY ")
        + (c.byName ? d.nameOrder(QStringLiteral("B.NOME")) + QStringLiteral(", A.MATRICULA, A.ID")
                    : QStringLiteral("A.MATRICULA, A.ID"));
    q.params = { { QStringLiteral(":MINICIAL"), c.first }, { QStringLiteral(":MFINAL"), c.last.addDays(1) },
        { QStringLiteral(":M_DE"), c.from }, { QStringLiteral(":M_PARA"), c.to } };
    return q;
}

std::unique_ptr<report::Report> migrationLayout(const MigrationChoice& c, const QString& firstText, const QString& lastText)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Relatório de Migração Mensal / Plano / Mensal"));
    report::Band& head = report::listingPage(*r, QString());
    head.height(30);
    head.label(0, 14, 18, 5, QStringLiteral("Período :")).bold();
    head.label(18, 14, 24, 5, firstText);
    head.label(42, 14, 5, 5, QStringLiteral("à")).center();
    head.label(47, 14, 24, 5, lastText);
    head.label(0, 19, 18, 5, QStringLiteral("De :")).bold();
    head.label(18, 19, 60, 5, c.from);
    head.label(80, 19, 18, 5, QStringLiteral("Para :")).bold();
    head.label(98, 19, 60, 5, c.to);
    report::listingColumns(*r,
        { { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 30 },
            { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 120 } });
    report::Band& total = r->summary(8);
    // The rule is 152 wide, just past the 30 + 120 of the two columns, so it has to follow when
    // their widths change.
    total.line(0, 0.3, 152, 0.3);
    total.label(0, 1, 40, 5, QStringLiteral("Total de Aluno(s) : ")).bold();
    total.count(40, 1, 20, 5).mask(report::kShortCountMask).bold();
    return r;
}

std::optional<report::Document> migrationDocument(
    db::Connection& c, const MigrationChoice& choice, const QString& firstText, const QString& lastText)
{
    db::Query q = RELATORIO_MIGRACAO(choice, c.dialect()).query(c);
    const auto layout = migrationLayout(choice, firstText, lastText);
    return reportwindow::layoutRows(*layout, q);
}

} // namespace qv::reports
