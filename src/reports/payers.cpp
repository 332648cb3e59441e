/*
 * Builds the report of what members paid in one month, from SQL text to finished document.
 * payersDocument is the path through it: it settles the choice, runs payersQuery, then lays the
 * rows out with payersLayout, which reads fields by the names the query selects. Query and layout
 * are built separately from one PayersChoice, so a rule such as the grid running by competência
 * has to hold in both. payersList stands beside this path and supplies the codes to choose from.
 */
#include "reports/payers.h"

#include "core/routines.h"
#include "platform/report/listing.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/reportwindow/reportwindow.h"

namespace qv::reports {
namespace {

const QString kReceivedMask = QStringLiteral("R$###,###,##0.00");
constexpr int kBoxes = 16;
constexpr double kBoxSize = 4;

bool activities(const PayersChoice& c)
{
    return c.kind == PayersKind::Activities;
}

QString kindCaption(PayersKind k)
{
    return k == PayersKind::Activities ? QStringLiteral("Atividade")
        : k == PayersKind::Plans       ? QStringLiteral("Plano")
                                       : QStringLiteral("Mensalidade");
}

// Sixteen empty boxes from x.
void boxes(report::Band& band, double x, double y)
{
    for (int i = 0; i < kBoxes; ++i)
        band.rect(x + i * (kBoxSize + 1.5), y, kBoxSize, kBoxSize);
}

} // namespace

// C steps from each code to the next larger one, and D does the same with the descriptions inside
// each code. MIN over no rows gives NULL, which ends a walk and is filtered out. With 01 paid as
// Judo and Yoga and 02 as Box, C gives 01, 02, NULL and the list is 01 Judo, 01 Yoga, 02 Box. An
// empty table leaves C with one NULL row and the list empty.
BuiltQuery payersList(PayersKind kind)
{
    const QString column = kind == PayersKind::Activities ? QStringLiteral("ATIVIDADE")
        : kind == PayersKind::Plans                       ? QStringLiteral("PLANO")
                                                          : QStringLiteral("MODALIDADE");
    const QString table = kind == PayersKind::Activities ? QStringLiteral("RecebAtividade") : QStringLiteral("RECEB");
    // The pairs ever paid, walked through the (code, description) index one
    // seek at a time: a DISTINCT over the table reads every receipt. A code
    // with a row of no description lists that row too; "> ''" is the
    // "not empty" of the other lists, which the index can seek.
    return { QStringLiteral("WITH RECURSIVE C(CODIGO) AS (SELECT MIN(%1) FROM %2 WHERE %1 > ''"
                            " UNION ALL SELECT (SELECT MIN(%1) FROM %2 WHERE %1 > C.CODIGO) FROM C WHERE C.CODIGO IS NOT NULL),"
                            " D(CODIGO, DESCRICAO) AS (SELECT CODIGO, (SELECT MIN(DESCRICAO) FROM %2 WHERE %1 = C.CODIGO)"
                            " FROM C WHERE CODIGO IS NOT NULL UNION ALL SELECT CODIGO, (SELECT MIN(DESCRICAO) FROM %2"
                            " WHERE %1 = D.CODIGO AND DESCRICAO > D.DESCRICAO) FROM D WHERE DESCRICAO IS NOT NULL)"
                            " SELECT CODIGO, DESCRICAO FROM D WHERE DESCRICAO IS NOT NULL"
                            " UNION ALL SELECT CODIGO, NULL FROM C WHERE CODIGO IS NOT NULL"
                            " AND EXISTS (SELECT 1 FROM %2 WHERE %1 = C.CODIGO AND DESCRICAO IS NULL)"
                            " ORDER BY CODIGO, DESCRICAO")
                 .arg(column, table),
        {} };
}

QString paymentDayText(int firstDay, int lastDay)
{
    // A first day of 0 or less means any day, whatever lastDay holds. payersQuery tests the days
    // in the same order, so the heading agrees with the rows.
    if (firstDay <= 0)
        return QStringLiteral("Todos");
    if (lastDay <= 0)
        return QString::number(firstDay);
    return QString::number(firstDay) + QStringLiteral(" á ") + QString::number(lastDay);
}

// The month condition comes first, straight after WHERE, so each later condition can open with
// AND. The values of the choice are bound as parameters. c.month must be 1 to 12, or the dates
// built from it are invalid.
BuiltQuery payersQuery(const PayersChoice& c, const db::Dialect& d)
{
    const bool act = activities(c);
    const QString code = act          ? QStringLiteral("A.ATIVIDADE")
        : c.kind == PayersKind::Plans ? QStringLiteral("A.PLANO")
                                      : QStringLiteral("A.MODALIDADE");
    BuiltQuery q;
    // VALOR_ATIVIDADE is selected only for activities and VALOR_CADASTRO only for fees and plans;
    // payersLayout picks its value column by the same test, so the two must change together.
    q.sql = act
        ? QStringLiteral(
            "SELECT A.ATIVIDADE AS CODIGO, A.DESCRICAO, B.MATRICULA, B.NOME, A.ANO, A.MES, A.VALOR, A.VALOR_ATIVIDADE,"
            " A.DESCONTO, A.ACRESCIMO FROM RecebAtividade A JOIN Alunos B ON A.MATRICULA = B.MATRICULA WHERE ")
        : QStringLiteral("SELECT B.MATRICULA, B.NOME, B.TELEFONE, %1 AS CODIGO, A.DESCRICAO, A.VALOR, A.DESCONTO, A.ACRESCIMO,"
                         " A.VALOR_CADASTRO, A.MES, A.ANO FROM RECEB A JOIN Alunos B ON A.MATRICULA = B.MATRICULA WHERE ")
              .arg(code);
    const QDate first(c.year, c.month, 1);
    const QDate last(c.year, c.month, DIAS_DO_MES(c.year, c.month));
    if (c.competencia) {
        q.sql += QStringLiteral("A.MES = :JMES AND A.ANO = :JANO");
        // Month and year are bound as zero-padded text: May 2024 goes in as "05" and "2024".
        q.params = { { QStringLiteral(":JMES"), QStringLiteral("%1").arg(c.month, 2, 10, QLatin1Char('0')) },
            { QStringLiteral(":JANO"), QStringLiteral("%1").arg(c.year, 4, 10, QLatin1Char('0')) } };
    } else {
        q.sql += d.dayRange(QStringLiteral("A.DATA"), QStringLiteral(":Data_inicio"), QStringLiteral(":Data_final"));
        // The end handed over is the day after the last: for February 2024, with 29 days, the pair
        // is 1 February and 1 March.
        q.params = { { QStringLiteral(":Data_inicio"), first }, { QStringLiteral(":Data_final"), last.addDays(1) } };
    }
    if (!act) {
        if (c.members == NewOrReturning::New) {
            q.sql += QStringLiteral(" AND ")
                + d.dayRange(QStringLiteral("B.DATA_INCLUSAO"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL"));
        } else if (c.members == NewOrReturning::Returning) {
            // A member whose two dates are equal does not count as returning. One with either date
            // NULL is left out too, since <> with NULL is not true.
            q.sql += QStringLiteral(" AND B.DATA_INCLUSAO <> B.DATA_CADASTRADO AND ")
                + d.dayRange(QStringLiteral("B.DATA_CADASTRADO"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL"));
        }
        // Both member tests use the same two parameter names, so one pair serves either; for All
        // neither name is in the text and nothing is bound.
        if (c.members != NewOrReturning::All)
            q.params << db::Param { QStringLiteral(":MINICIAL"), first }
                     << db::Param { QStringLiteral(":MFINAL"), last.addDays(1) };
        // A row with both codes is neither a fee month nor a plan month.
        q.sql += c.kind == PayersKind::Plans
            ? QStringLiteral(" AND NULLIF(A.MODALIDADE, '') IS NULL AND NULLIF(A.PLANO, '') IS NOT NULL")
            : QStringLiteral(" AND NULLIF(A.PLANO, '') IS NULL AND NULLIF(A.MODALIDADE, '') IS NOT NULL");
    }
    if (!c.code.isEmpty()) {
        q.sql += QStringLiteral(" AND %1 = :JCODIGO AND A.DESCRICAO = :JDESCRICAO").arg(code);
        q.params << db::Param { QStringLiteral(":JCODIGO"), c.code }
                 << db::Param { QStringLiteral(":JDESCRICAO"), c.description };
    }
    if (!c.turma.isEmpty()) {
        QStringList any;
        // The class may stand in any of the six TURMA columns. Each gets a parameter of its own
        // with the same value, and the parentheses keep the ORs from undoing the conditions before
        // them.
        for (const char l : { 'A', 'B', 'C', 'D', 'E', 'F' }) {
            any << QStringLiteral("A.TURMA_%1 = :JTURMA_%1").arg(QLatin1Char(l));
            q.params << db::Param { QStringLiteral(":JTURMA_%1").arg(QLatin1Char(l)), c.turma };
        }
        q.sql += QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) + u')';
    }
    // The day is taken from the payment date alone, whatever its month: by competência for May
    // with days 1 to 10, a fee for May paid on 3 June is listed.
    if (c.firstDay > 0) {
        const QString day = d.datePart(db::DatePart::Day, QStringLiteral("A.DATA"));
        if (c.lastDay > 0) {
            q.sql += QStringLiteral(" AND %1 >= :JMDIAI AND %1 <= :JMDIAF").arg(day);
            q.params << db::Param { QStringLiteral(":JMDIAI"), c.firstDay } << db::Param { QStringLiteral(":JMDIAF"), c.lastDay };
        } else {
            q.sql += QStringLiteral(" AND %1 = :JMDIAI").arg(day);
            q.params << db::Param { QStringLiteral(":JMDIAI"), c.firstDay };
        }
    }
    // Code and description lead so that the rows payersLayout puts in one group come out together.
    // B.MATRICULA after the name keeps two members of the same name apart, with each one's months
    // in order.
    q.sql += QStringLiteral(" ORDER BY %1, A.DESCRICAO, %2, A.ANO, A.MES")
                 .arg(code,
                     c.byName ? d.nameOrder(QStringLiteral("B.NOME")) + QStringLiteral(", B.MATRICULA")
                              : QStringLiteral("B.MATRICULA"));
    return q;
}

QString payersEmptyDetail(const PayersChoice& c)
{
    // The grid counts as competência here because the window passes its choice as it stands;
    // payersDocument sets the flag only on its own copy.
    if (!activities(c))
        return QStringLiteral("Total por Mensalidade/Plano");
    return c.competencia || c.grid ? QStringLiteral("Total por Atividade - Competência") : QStringLiteral("Total por Atividade");
}

std::unique_ptr<report::Report> payersLayout(const PayersChoice& c)
{
    const bool act = activities(c);
    const QString what = kindCaption(c.kind);
    const bool grid = c.grid;
    // The grid always runs by the month paid for.
    const bool competencia = c.competencia || grid;
    QString title;
    if (act)
        title = grid      ? QStringLiteral("Relatório de Total por Atividade - Competência (Grade) ")
            : competencia ? QStringLiteral("Relatório de Total por Atividade - Competência")
                          : QStringLiteral("Relatório de Total por Atividade");
    else
        title = QStringLiteral("Relatório de Total por ") + what
            + (grid               ? QStringLiteral(" (Grade)")
                    : competencia ? QStringLiteral(" - Competência")
                                  : QString());
    auto r = std::make_unique<report::Report>(title);
    if (!grid)
        r->landscape();
    report::Band& head = report::listingPage(*r, QString());
    const QString whatLabel = grid && c.kind == PayersKind::Fees ? QStringLiteral("Mensalidades:") : what + u':';
    const QString shownCode = c.code.isEmpty() ? QStringLiteral("Todas") : c.code;
    const QString month = QStringLiteral("%1").arg(c.month, 2, 10, QLatin1Char('0'));
    const QString year = QStringLiteral("%1").arg(c.year, 4, 10, QLatin1Char('0'));
    const QString turma = c.turma.isEmpty() ? QStringLiteral("Nenhuma") : c.turma;
    double x = 0;
    for (const auto& [label, value] : { std::pair { whatLabel, shownCode }, std::pair { QStringLiteral("Mês:"), month },
             std::pair { QStringLiteral("Ano:"), year }, std::pair { QStringLiteral("Turma:"), turma },
             std::pair { QStringLiteral("Dia:"), paymentDayText(c.firstDay, c.lastDay) } }) {
        // Each label as wide as its text, the row clear of the date at the right.
        const double labelWidth = report::textWidth(label, r->defaultStyle()) + 4;
        const double valueWidth = report::textWidth(value, r->defaultStyle()) + 5;
        head.label(x, 14, labelWidth, 5, label).bold();
        head.label(x + labelWidth, 14, valueWidth, 5, value);
        x += labelWidth + valueWidth;
    }

    // Captures by value, since the key is still needed when the rows are laid out, after this
    // function has returned. The bar keeps code 1 with description 23 apart from code 12 with
    // description 3.
    const auto groupKey = [grid, act](const report::Row& row) {
        // The fee and plan grid groups by code alone.
        return row.text(QStringLiteral("CODIGO")) + (grid && !act ? QString() : u'|' + row.text(QStringLiteral("DESCRICAO")));
    };
    report::Group& g = r->group(QStringLiteral("CODIGO"), groupKey);
    report::Band& gh = g.header(grid ? 8 : 7);
    gh.label(0, 1, 24, 5, what).bold();
    gh.field(24, 1, 12, 5, QStringLiteral("CODIGO")).bold();
    gh.field(36, 1, 60, 5, QStringLiteral("DESCRICAO")).bold();

    if (grid) {
        // Sixteen boxes at 5.5 each, gap included, take 88, so they begin 88 from the right edge
        // in the group band and the detail rows alike; the line under the name stops 2 before
        // them.
        const double boxesLeft = r->width() - kBoxes * (kBoxSize + 1.5);
        report::Band& heads = r->columnHeader(7);
        heads.label(0, 1, 24, 5, act ? QStringLiteral("Atividade") : what).bold();
        heads.label(36, 1, 60, 5, QStringLiteral("Descrição")).bold();
        heads.line(0, 6.5, r->width(), 6.5);
        boxes(gh, boxesLeft, 1.5);
        report::Band& detail = r->detail(7);
        detail.field(0, 1, 24, 5, QStringLiteral("MATRICULA"));
        detail.field(24, 1, 70, 5, QStringLiteral("NOME"));
        detail.line(24, 6, boxesLeft - 2, 6);
        boxes(detail, boxesLeft, 1.5);
        report::Band& foot = g.footer(7);
        foot.label(0, 1, 40, 5, QStringLiteral("Total de Aluno(s) ")).bold();
        foot.count(40, 1, 16, 5).mask(QStringLiteral("######0")).bold();
        // The grid shows no amounts, so it leaves before the columns, the sums and the final
        // summary are set up.
        return r;
    }

    const QString value = act ? QStringLiteral("VALOR_ATIVIDADE") : QStringLiteral("VALOR_CADASTRO");
    QList<report::Column> columns { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA"), 24 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 80 } };
    // By competência each row is for the month in the page heading; by payment date a row may be
    // for another month, so it shows its own.
    if (!competencia)
        columns << report::Column { QStringLiteral("Mês"), QStringLiteral("MES"), 10 }
                << report::Column { QStringLiteral("Ano"), QStringLiteral("ANO"), 12 };
    for (const auto& [caption, field, mask] : { std::tuple { QStringLiteral("Valor"), value, kMoneyMask },
             std::tuple { QStringLiteral("Acrescimo"), QStringLiteral("ACRESCIMO"), kMoneyMask },
             std::tuple { QStringLiteral("Desconto"), QStringLiteral("DESCONTO"), kMoneyMask },
             std::tuple { QStringLiteral("Valor Recebido"), QStringLiteral("VALOR"), kReceivedMask } }) {
        report::Column col { caption, field, 32, Qt::AlignRight, mask };
        col.total = true;
        columns << col;
        // Registers the amount under the field name that band.sum uses below. The name is copied
        // into the lambda because it runs while rows are laid out, when this loop's tuples are
        // gone.
        r->total(field, [field = field](const report::Row& row) { return row.money(field).toVariant(); });
    }
    report::listingColumns(*r, columns);
    // Draws one line of totals, each sum under its own column. With oneMask all sums take
    // kMoneyMask, so Valor Recebido does not use kReceivedMask there. It is called only inside
    // this function, which lets it hold columns by reference.
    const auto totals = [&columns](report::Band& band, const QString& label, bool count, bool oneMask) {
        band.line(0, 0.3, report::listingColumnLeft(columns, int(columns.size())), 0.3);
        band.label(0, 1, 40, 5, label).bold();
        if (count)
            band.count(40, 1, 16, 5).mask(QStringLiteral("######0")).bold();
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).total)
                band.sum(report::listingColumnLeft(columns, i), 1, columns.at(i).width, 5, columns.at(i).field)
                    .mask(oneMask ? kMoneyMask : columns.at(i).mask)
                    .right()
                    .bold();
    };
    totals(g.footer(7), QStringLiteral("Total de Aluno(s) "), true, false);
    // Activities sum the four amounts; fees and plans count the lines too.
    totals(r->summary(8), QStringLiteral("Total Recebido "), !act, !act);
    return r;
}

std::optional<report::Document> payersDocument(db::Connection& c, const PayersChoice& choice)
{
    // The copy gives query and layout the same flag. payersLayout treats the grid as competência
    // by itself, but payersQuery reads the flag as given and would otherwise pick rows by payment
    // date under a competência heading.
    PayersChoice run = choice;
    if (run.grid)
        run.competencia = true;
    db::Query q = payersQuery(run, c.dialect()).query(c);
    const auto layout = payersLayout(run);
    return reportwindow::layoutRows(*layout, q);
}

} // namespace qv::reports
