/*
 * Builds the printed status list in two parts: a query that picks the members with their month
 * columns for one year, and a layout that prints each row with a code a month. The codes are not
 * in the query's result; the layout works them out through statusCodes while a row prints, so the
 * query must deliver its columns under the names that function reads. A month's label prints only
 * when its text equals the computed code, so the texts of kCodes and those returned by codeOf have
 * to stay the same.
 */
#include "memberstatus/statuslist.h"

#include "core/clock.h"
#include "members/monthsituation.h"
#include "platform/report/listing.h"

#include <QColor>

namespace qv::memberstatus {
namespace {

struct Code {
    const char* text;
    QColor colour;
};
const Code kCodes[]
    = { { "PG", QColor(0, 128, 0) }, { "NP", QColor(255, 0, 0) }, { "BO", QColor(0, 0, 255) }, { "XX", QColor(192, 192, 192) } };

// Silver, ButtonFace and any value not in the switch end as "XX", so the result is one of the four
// texts of kCodes and a month never stays without a code.
QString codeOf(members::MonthColour colour)
{
    switch (colour) {
    case members::MonthColour::Green:
        return QStringLiteral("PG");
    case members::MonthColour::Red:
        return QStringLiteral("NP");
    case members::MonthColour::Blue:
        return QStringLiteral("BO");
    case members::MonthColour::Silver:
    case members::MonthColour::ButtonFace:
        break;
    }
    return QStringLiteral("XX");
}

} // namespace

// Both ends of the range are included, and a first number above the last matches nobody. Values go
// in as parameters; only column names and fixed text are joined into the SQL.
db::BuiltQuery CONSULTAALUNOSONLINE(const db::Dialect& dialect, const StatusListChoice& choice)
{
    QString sql
        = QStringLiteral("SELECT A.MATRICULA AS MAT, A.NOME, A.SEXO, A.SAIDA, A.DATA_CADASTRADO, A.DATA_INCLUSAO, A.BOLSISTA, "
                         "A.VALIDADE_BOLSA");
    // Each label is both a column name of RECEBE and the key under which statusCodes reads that
    // month back.
    for (const members::MonthColumns& m : members::allMonthColumns())
        sql += QStringLiteral(", B.") + m.label;
    sql += QStringLiteral(" FROM ALUNOS A JOIN RECEBE B ON A.MATRICULA = B.MATRICULA");
    db::Conditions where;
    where.add(QStringLiteral("B.ANO = :MANOATU"))
        .add(QStringLiteral("B.MATRICULA >= :JMATRICULA_INI"))
        .add(QStringLiteral("B.MATRICULA <= :JMATRICULA_FIN"));
    db::Params params { { QStringLiteral(":MANOATU"), choice.year }, { QStringLiteral(":JMATRICULA_INI"), choice.first },
        { QStringLiteral(":JMATRICULA_FIN"), choice.last } };
    // 'T' adds neither the condition nor the parameter; the two have to come together so that
    // placeholders and values match.
    if (choice.sex != u'T') {
        where.add(QStringLiteral("A.SEXO = :MSEXO"));
        params.append({ QStringLiteral(":MSEXO"), QString(choice.sex) });
    }
    if (choice.situation == StatusListChoice::Ativos)
        where.add(QStringLiteral("A.SAIDA IS NULL"));
    else if (choice.situation == StatusListChoice::Inativos)
        where.add(QStringLiteral("A.SAIDA IS NOT NULL"));
    sql += where.sql();
    // Members with the same name follow each other by number, which keeps the order stable between
    // runs.
    sql += choice.byName ? QStringLiteral(" ORDER BY ") + dialect.nameOrder(QStringLiteral("A.NOME")) + QStringLiteral(", MAT")
                         : QStringLiteral(" ORDER BY MAT");
    return { sql, params };
}

// Rebuilds the member's year from the row, lets SITUACAOONLINE judge it, and keeps only the colour
// of each month panel as a code.
std::array<QString, 12> statusCodes(const report::Row& row, int year, const QDate& today)
{
    members::MemberYear m;
    m.matricula = row.text(QStringLiteral("MAT"));
    m.dataCadastrado = row.date(QStringLiteral("DATA_CADASTRADO"));
    m.dataInclusao = row.date(QStringLiteral("DATA_INCLUSAO"));
    m.validadeBolsa = row.date(QStringLiteral("VALIDADE_BOLSA"));
    m.bolsista = row.integer(QStringLiteral("BOLSISTA")) != 0;
    // monthColumns counts from 1 and the array from 0: i = 11 reads monthColumns(12).
    for (int i = 0; i < 12; ++i)
        m.row.months[i].label = row.text(members::monthColumns(i + 1).label).trimmed();
    // The list keeps December of a member without a registration date as it comes.
    const members::MonthPanels panels = members::SITUACAOONLINE(m, year, today, members::MonthDisplay::Valor, false);
    std::array<QString, 12> codes;
    for (int i = 0; i < 12; ++i)
        codes[i] = codeOf(panels[i].colour);
    return codes;
}

std::unique_ptr<report::Report> statusListLayout(const StatusListChoice& choice)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Consulta Situação de  Alunos (ON LINE)"));
    r->portrait();
    report::Band& head = report::listingPage(*r, QStringLiteral("Ano : ") + choice.year);
    head.label(0, 19, 90, 5,
            QStringLiteral("Ordenado por : ") + (choice.byName ? QStringLiteral("Nome") : QStringLiteral("Matrícula")))
        .name(QStringLiteral("QRLBLORDENADO"));

    // The month columns have no field and print blank, which leaves their place free for the
    // coloured labels added below.
    const auto blank = [](const report::Context&) { return QString(); };
    QList<report::Column> columns { { QStringLiteral("Matrícula"), QStringLiteral("MAT"), 20 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 56 } };
    static const char* const kTitles[12] = { "JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ" };
    for (const char* title : kTitles) {
        report::Column c { QString::fromLatin1(title), QString(), 7, Qt::AlignHCenter };
        c.text = blank;
        columns << c;
    }
    report::Band& detail = report::listingColumns(*r, columns);

    // The codes of the row being printed, worked out once for its twelve months.
    struct Cache {
        // -1 stands for no row worked out yet.
        qint64 row = -1;
        std::array<QString, 12> codes;
    };
    // Shared because the lambda is copied into 48 print conditions, twelve months by four codes;
    // they must all see one cache, and it lives as long as they do.
    const auto cache = std::make_shared<Cache>();
    const int year = choice.year.toInt();
    // The reference holds until another row is worked out, so callers compare at once and don't
    // keep it.
    const auto codes = [cache, year](const report::Context& c) -> const std::array<QString, 12>& {
        if (cache->row != c.rowNumber()) {
            cache->codes = statusCodes(c.row(), year, Clock::today());
            cache->row = c.rowNumber();
        }
        return cache->codes;
    };
    for (int m = 0; m < 12; ++m) {
        // Number and name are columns 0 and 1, so the months take columns 2 to 13.
        const double x = report::listingColumnLeft(columns, 2 + m);
        const QString name = QStringLiteral("QR") + members::monthColumns(m + 1).label;
        // Four labels lie on the same spot, each with a fixed text and colour, and exactly one
        // prints. For a month with "NP" the red label passes its condition and the other three
        // don't.
        for (const Code& code : kCodes) {
            const QString text = QString::fromLatin1(code.text);
            detail.label(x, 0, 7, 4.5, text)
                .name(name)
                .center()
                .bold()
                .color(code.colour)
                .printIf([codes, m, text](const report::Context& c) { return codes(c)[m] == text; });
        }
    }
    report::listingTotals(r->summary(7), QStringLiteral("Total de Aluno(s) : "), columns, QStringLiteral("R$ ###,###,##0.00"),
        QStringLiteral("###0"));
    return r;
}

} // namespace qv::memberstatus
