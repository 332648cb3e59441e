/*
 * Turns a PeopleChoice or a LockChoice into a query with its bound parameters, and into the report
 * layouts that print the rows. The member and visitor queries share periodAndFilter for the
 * period, e-mail and text conditions, while the lock query joins two tables and writes its own.
 * Nothing is run here and no state is kept. A layout reads its columns by name from the rows, so a
 * column added to a layout must also be in the matching SELECT, and both must get the same choice.
 */
#include "followup/peoplelists.h"

#include "core/dates.h"
#include "core/routines.h"
#include "followup/marketinglist.h"
#include "platform/report/listing.h"
#include "platform/report/render.h"
#include "platform/report/report.h"

namespace qv::followup {

namespace {

// The column name is captured by value because the report calls the function later, when the
// caller's string may be gone.
report::TextFn dateText(const QString& column)
{
    return [column](const report::Context& x) { return formatDate(x.row().date(column)); };
}

// The period on a date column (both days whole), the e-mail condition and
// the filter text, compared exactly with the publicity or the second column.
void periodAndFilter(db::Conditions& where, db::Params& params, const PeopleChoice& c, const QString& dateColumn,
    const QString& secondColumn, bool email, const db::Dialect& d)
{
    where.add(d.dayRange(dateColumn, QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")));
    // The upper bound is the day after the last one, so that times during the last day still
    // count: a period of 1 to 31 March binds 1 March and 1 April.
    params << db::Param(QStringLiteral(":MINICIAL"), c.first) << db::Param(QStringLiteral(":MFINAL"), c.last.addDays(1));
    // These column names carry no table alias, which suits the single-table queries that call
    // this. CONSULTA_TRANCAMENTO has two tables and writes the same condition with B.
    if (email)
        where.add(QStringLiteral("(EMAIL IS NOT NULL) AND (RECEBER_EMAIL = 'Sim')"));
    // The condition and its parameter are added together or not at all, so an empty filter leaves
    // no unbound name in the SQL. With secondFilter set for members, the condition reads EMPRESA =
    // :MPUBLICIDADE; the parameter keeps that name whichever column is compared.
    if (!c.filter.isEmpty()) {
        where.add((c.secondFilter ? secondColumn : QStringLiteral("PUBLICIDADE")) + QStringLiteral(" = :MPUBLICIDADE"));
        params << db::Param(QStringLiteral(":MPUBLICIDADE"), c.filter);
    }
}

} // namespace

// ---------------------------------------------------------------- members and visitors

db::BuiltQuery RELATORIO_ALUNOS(const PeopleChoice& c, bool email, const db::Dialect& d)
{
    // This column serves both the period and the date order, so a list by exit sorted by date is
    // ordered by SAIDA, MATRICULA. Asking for byExit together with Ativos selects nobody, since
    // SAIDA would have to be null and inside the period at once.
    const QString dateColumn = c.byExit ? QStringLiteral("SAIDA") : QStringLiteral("DATA_CADASTRADO");
    db::Conditions where;
    db::Params params;
    periodAndFilter(where, params, c, dateColumn, QStringLiteral("EMPRESA"), email, d);
    if (c.situation == Situation::Ativos)
        where.add(QStringLiteral("SAIDA IS NULL"));
    else if (c.situation == Situation::Inativos)
        where.add(QStringLiteral("SAIDA IS NOT NULL"));
    // MATRICULA closes the other two orders as well, which gives members with the same name or
    // date a fixed sequence.
    QString order = QStringLiteral("MATRICULA");
    if (c.order == PeopleChoice::Order::Nome)
        order = d.nameOrder(QStringLiteral("NOME")) + QStringLiteral(", MATRICULA");
    else if (c.order == PeopleChoice::Order::Data)
        order = dateColumn + QStringLiteral(", MATRICULA");
    return { QStringLiteral(
                 "SELECT MATRICULA, NOME, ENDERECO, BAIRRO, ESTADO, CEP, TELEFONE, EMAIL, TELEFONECOM, TELEFONE_CELULAR, "
                 "RADIO, OBSERVACAO, DATA_CADASTRADO, SAIDA FROM ALUNOS")
            + where.sql() + QStringLiteral(" ORDER BY ") + order,
        params };
}

db::BuiltQuery RELATORIO_VISITANTES(const PeopleChoice& c, bool email, const db::Dialect& d)
{
    db::Conditions where;
    db::Params params;
    periodAndFilter(where, params, c, c.byBirth ? QStringLiteral("DATA_NASCIMENTO") : QStringLiteral("DATA_CADASTRADO"),
        QStringLiteral("AREA"), email, d);
    // Visitors have no order by date: Order::Data falls through to MATRICULA. The situation and
    // byExit fields of the choice are not read here either.
    const QString order = c.order == PeopleChoice::Order::Nome
        ? d.nameOrder(QStringLiteral("NOME")) + QStringLiteral(", MATRICULA")
        : QStringLiteral("MATRICULA");
    return { QStringLiteral("SELECT MATRICULA, NOME, ENDERECO, BAIRRO, ESTADO, CEP, TELEFONE, EMAIL, DATA_CADASTRADO, AREA, "
                            "DATA_NASCIMENTO FROM Visitantes")
            + where.sql() + QStringLiteral(" ORDER BY ") + order,
        params };
}

db::BuiltQuery peopleQuery(const PeopleChoice& c, bool email, const db::Dialect& d)
{
    return c.people == People::Members ? RELATORIO_ALUNOS(c, email, d) : RELATORIO_VISITANTES(c, email, d);
}

// The two texts are what the page heading prints. The dates in the choice are not read here, so
// the caller must pass texts that match the period given to the query.
std::unique_ptr<report::Report> peopleListLayout(const PeopleChoice& c, const QString& firstText, const QString& lastText)
{
    const bool members = c.people == People::Members;
    QString title = QStringLiteral("Relatório de Visitantes");
    if (members)
        title = c.situation == Situation::Ativos ? QStringLiteral("Relatório de Alunos Ativos")
            : c.situation == Situation::Inativos ? QStringLiteral("Relatório de Alunos Inativos")
                                                 : QStringLiteral("Relatório de Alunos Todos");
    auto r = std::make_unique<report::Report>(title);
    r->landscape();
    // Eight columns across the page: a size smaller, so that a whole name and e-mail fit.
    if (members)
        r->font(QStringLiteral("Arial"), 8);
    // For members the prefix tells the reader which date the period was applied to, leaving or
    // registration.
    const QString prefix = !members ? QStringLiteral("De:") : c.byExit ? QStringLiteral("Saída:") : QStringLiteral("Cadastro:");
    report::Band& head = periodListingPage(*r, prefix, firstText, lastText);
    if (!c.filter.isEmpty()) {
        const QString what = !c.secondFilter ? QStringLiteral("Publicidade : ")
            : members                        ? QStringLiteral("Empresa : ")
                                             : QStringLiteral("Área de Interesse : ");
        head.label(0, 19, 150, 5, what + c.filter).name(QStringLiteral("QRLBLPUBLICIDADE"));
    }

    // The group's date: the registration date, or the birth date when the
    // visitors' period is on it.
    const bool birth = c.byBirth && !members;
    // Only the visitors' query selects DATA_NASCIMENTO. Testing for visitors as well as byBirth
    // keeps a member list from naming a column its rows lack.
    const QString dateColumn = birth ? QStringLiteral("DATA_NASCIMENTO") : QStringLiteral("DATA_CADASTRADO");
    report::Column date { birth ? QStringLiteral("Data de Nascimento") : QStringLiteral("Data de Cadastro"), QString(),
        birth ? 38.0 : 34.0 };
    // The date column keeps its heading but prints blank in the detail rows, because the group
    // header below shows the date once for the rows under it.
    date.text = [](const report::Context&) { return QString(); };
    QList<report::Column> columns;
    if (members) {
        // Replaces the 34 set above, as the member list has more columns to fit on the page.
        date.width = 30;
        columns = QList<report::Column> { date } + contactColumns(66, 20, 53);
    } else {
        columns = { date, { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 22 },
            { QStringLiteral("Nome do Visitante"), QStringLiteral("NOME"), 85 },
            phoneColumn(QStringLiteral("Celular"), QStringLiteral("TELEFONE"), Phone::Mobile, 30, QString()),
            { QStringLiteral("E-mail"), QStringLiteral("EMAIL"), 90 } };
    }
    report::listingColumns(*r, columns);

    // The break key and the printed date come from the same column. Changing one without the other
    // would show a date that the group was not formed on.
    report::Group& day
        = r->group(QStringLiteral("DATA"), [dateColumn](const report::Row& row) { return dateKey(row.date(dateColumn)); });
    day.header(6).expr(0, 0.5, 34, 5, dateText(dateColumn)).bold();
    report::listingTotals(day.footer(7),
        members ? QStringLiteral("Total de Aluno(s) por Cadastro :  ") : QStringLiteral("Total de Visitante(s) por Cadastro :"),
        columns, kMoneyMask, report::kShortCountMask);
    report::listingTotals(r->summary(7),
        members ? QStringLiteral("Total de Aluno(s) :  ") : QStringLiteral("Total de Visitante(s) :"), columns, kMoneyMask,
        report::kShortCountMask);
    return r;
}

// The band height is fixed for these sheets, whereas lockLabelsLayout takes its height from the
// caller.
std::unique_ptr<report::Report> peopleLabelsLayout(People people)
{
    return addressLabels(
        people == People::Members ? QStringLiteral("Etiqueta de Alunos") : QStringLiteral("Etiqueta de Visitantes"), 1.65);
}

// ---------------------------------------------------------------- locks

db::BuiltQuery CONSULTA_TRANCAMENTO(const LockChoice& c, bool email, const db::Dialect& d)
{
    // The month is widened to its first and last day, and the last is moved on by one when bound:
    // February 2024 binds 1 February and 1 March. The month must be 1 to 12, since QDate is
    // invalid for anything else.
    const QDate first(c.year, c.month, 1);
    const QDate last(c.year, c.month, DIAS_DO_MES(c.year, c.month));
    // The FROM clause lists both tables with a comma, so this first condition is the join. Without
    // it every lock would be paired with every member. There is no test on SAIDA, so members who
    // have left are listed too.
    db::Conditions where;
    where.add(QStringLiteral("A.MATRICULA = B.MATRICULA"));
    if (email)
        where.add(QStringLiteral("(B.EMAIL IS NOT NULL) AND (B.RECEBER_EMAIL = 'Sim')"));
    where.add(d.dayRange(c.releases ? QStringLiteral("A.LIBERADO") : QStringLiteral("A.TRANCAMENTO"),
        QStringLiteral(":JMDATA_INICIAL"), QStringLiteral(":JMDATA_FINAL")));
    // The lock date comes last to put several locks of one member in time order. It is used for
    // releases too, so those are not sorted by LIBERADO.
    const QString order = c.byName ? d.nameOrder(QStringLiteral("B.NOME")) + QStringLiteral(", A.MATRICULA, A.TRANCAMENTO")
                                   : QStringLiteral("A.MATRICULA, A.TRANCAMENTO");
    return { QStringLiteral(
                 "SELECT A.MATRICULA, A.TRANCAMENTO, A.PRAZO, A.DIAS, A.LIBERADO, A.DIAS_PRAZO_TRANCAMENTO, B.NOME, "
                 "B.TELEFONE, B.TELEFONECOM, B.TELEFONE_CELULAR, B.RADIO, B.EMAIL, B.ENDERECO, B.BAIRRO, B.ESTADO, B.CEP "
                 "FROM ALUNOS B, HISTORICOTRANCAMENTO A")
            + where.sql() + QStringLiteral(" ORDER BY ") + order,
        { { QStringLiteral(":JMDATA_INICIAL"), first }, { QStringLiteral(":JMDATA_FINAL"), last.addDays(1) } } };
}

std::unique_ptr<report::Report> lockListLayout(const LockChoice& c, const QString& monthText, const QString& yearText)
{
    auto r = std::make_unique<report::Report>(
        c.releases ? QStringLiteral("Relatório de Destrancamento") : QStringLiteral("Relatório de Trancamento"));
    r->landscape();
    monthYearListingPage(*r, monthText, yearText);

    // The first date column follows the choice, so it shows the same date that the query's month
    // was applied to.
    report::Column begun { c.releases ? QStringLiteral("Destrancamento") : QStringLiteral("Trancamento"),
        c.releases ? QStringLiteral("LIBERADO") : QStringLiteral("TRANCAMENTO"), 26 };
    // The date flags have to be set before the list below is built, because the list takes copies
    // of both columns.
    begun.date = true;
    report::Column due { QStringLiteral("Liberado"), QStringLiteral("PRAZO"), 20 };
    due.date = true;
    const QList<report::Column> columns { { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 22 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 58 },
        phoneColumn(QStringLiteral("Residencial"), QStringLiteral("TELEFONE"), Phone::Landline, 26),
        phoneColumn(QStringLiteral("Comercial"), QStringLiteral("TELEFONECOM"), Phone::Landline, 26),
        phoneColumn(QStringLiteral("Celular"), QStringLiteral("TELEFONE_CELULAR"), Phone::Mobile, 28),
        { QStringLiteral("Radio"), QStringLiteral("RADIO"), 22 }, begun, due,
        { QStringLiteral("Dias"), QStringLiteral("DIAS"), 12, Qt::AlignRight, report::kShortCountMask },
        { QStringLiteral("Prazo"), QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), 13, Qt::AlignRight, report::kShortCountMask } };
    report::listingColumns(*r, columns);
    report::listingTotals(r->summary(7), QStringLiteral("Total de Aluno(s) : "), columns, kMoneyMask, report::kShortCountMask);
    return r;
}

std::unique_ptr<report::Report> lockLabelsLayout(double headerMm)
{
    return addressLabels(QStringLiteral("Etiqueta de Trancamento"), headerMm);
}

} // namespace qv::followup
