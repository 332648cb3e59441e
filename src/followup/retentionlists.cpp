/*
 * Builds, for three kinds of member list, the query that picks the members and the report layouts
 * that print them as a list or as address labels. Each query function turns a choice struct into
 * SQL text with named parameters; the three share one column list and one ordering helper, and the
 * list layouts find their fields by the column names selected there. Month arithmetic goes through
 * YearMonth, whose padded texts are what the payment conditions compare with. The caller must give
 * the query and the list layout the same choice, since titles, periods and some field names are
 * worked out separately in both.
 */
#include "followup/retentionlists.h"

#include "core/routines.h"
#include "followup/marketinglist.h"
#include "platform/report/listing.h"
#include "platform/report/listinglines.h"
#include "platform/report/report.h"

namespace qv::followup {

namespace {

// Both parts are needed: an address alone is not enough, and a NULL in RECEBER_EMAIL fails the
// comparison and leaves the member out.
const QString kEmail = QStringLiteral("(A.EMAIL IS NOT NULL) AND (A.RECEBER_EMAIL = 'Sim')");

// The text in before goes ahead of the member order and must bring its own trailing comma, as
// "B.CODIGO, " does. By name, the registration follows as a tie-breaker, so namesakes keep a fixed
// order.
QString orderBy(bool byName, const db::Dialect& d, const QString& before = QString())
{
    return QStringLiteral(" ORDER BY ") + before
        + (byName ? d.nameOrder(QStringLiteral("A.NOME")) + QStringLiteral(", A.MATRICULA") : QStringLiteral("A.MATRICULA"));
}

// The telephones, the radio, the address and the observation of a listed member.
const QString kMemberColumns = QStringLiteral("A.MATRICULA, A.NOME, A.ENDERECO, A.BAIRRO, A.ESTADO, A.CEP, A.TELEFONE, A.EMAIL, "
                                              "A.TELEFONECOM, A.TELEFONE_CELULAR, A.RADIO, A.OBSERVACAO");

} // namespace

// Counts months from year 0 with January as 0, so the carry over a year's end comes out of the
// division. January 2024 plus -1 gives 2024 * 12 + 0 - 1 = 24287, that is year 2023, remainder 11,
// month 12. It holds while the index is not negative, because C++ division rounds towards zero.
YearMonth YearMonth::plus(int months) const
{
    const int index = year * 12 + (month - 1) + months;
    return { index / 12, index % 12 + 1 };
}

QString YearMonth::monthText() const
{
    return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}
QString YearMonth::yearText() const
{
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}
// The fixed width makes text order equal to date order: "202312" sorts before "202401", whereas an
// unpadded "20239" would sort after "202312".
QString YearMonth::key() const
{
    return yearText() + monthText();
}

// ---------------------------------------------------------------- overdue evaluations

QDate evaluationLimit(const EvaluationChoice& c)
{
    // With 12 months and a reference of 10 May 2024 the limit is 10 May 2023. The query compares
    // with a strict "<", so an evaluation made on that very day still counts as valid.
    return SUBTRAI_MESES(c.validityMonths, true, c.reference);
}

// The kind picks one date column, which serves both the overdue condition and the select list. The
// payers choice then adds at most one more condition, with four parameters of its own.
db::BuiltQuery RELATORIO_AVALIACAO(const EvaluationChoice& c, bool email, const db::Dialect& d)
{
    const QString date = c.kind == Evaluation::Medica ? QStringLiteral("A.DATA_MEDICA") : QStringLiteral("A.DATA_FUNCIONAL");
    // A member never evaluated has a NULL date, for which "<" is not true; the IS NULL branch is
    // what brings those members in.
    db::Conditions where;
    where.add(QStringLiteral("(%1 < :MDATA) OR (%1 IS NULL)").arg(date));
    where.add(QStringLiteral("A.SAIDA IS NULL"));
    where.add(QStringLiteral("A.DATA_TRANCAMENTO IS NULL"));
    if (email)
        where.add(kEmail);
    // "Paid" looks at two months, the reference month and the one before it. A reference of 15
    // January 2024 gives 01/2024 and 12/2023, so the year has to be bound separately for each.
    const YearMonth now = YearMonth::of(c.reference);
    const YearMonth before = now.plus(-1);
    db::Params params { { QStringLiteral(":MDATA"), evaluationLimit(c) } };
    if (c.payers != Payers::Todos) {
        // %1 is the alias of the subquery's table, %2 and %3 the names of its year and month
        // parameters. The three-argument arg() fills them in one pass, and the two uses take
        // different aliases and parameters.
        const QString paid = QStringLiteral(
            "EXISTS (SELECT 1 FROM RECEB %1 WHERE %1.MATRICULA = A.MATRICULA AND %1.ANO = :%2 AND %1.MES = :%3)");
        if (c.payers == Payers::Sim)
            where.add(paid.arg(QStringLiteral("B"), QStringLiteral("MANOATU"), QStringLiteral("MMESATU")) + QStringLiteral(" OR ")
                + paid.arg(QStringLiteral("D"), QStringLiteral("MANOANT"), QStringLiteral("MMESANT")));
        else
            where.add(QStringLiteral("NOT ") + paid.arg(QStringLiteral("B"), QStringLiteral("MANOATU"), QStringLiteral("MMESATU"))
                + QStringLiteral(" AND NOT ")
                + paid.arg(QStringLiteral("D"), QStringLiteral("MANOANT"), QStringLiteral("MMESANT")));
        // Bound only here, because their placeholders are in the SQL only when a payers condition
        // was added.
        params << db::Param(QStringLiteral(":MANOATU"), now.yearText()) << db::Param(QStringLiteral(":MMESATU"), now.monthText())
               << db::Param(QStringLiteral(":MANOANT"), before.yearText())
               << db::Param(QStringLiteral(":MMESANT"), before.monthText());
    }
    // The date follows the shared columns under its own name, which evaluationListLayout reads for
    // the last evaluation.
    return { QStringLiteral("SELECT ") + kMemberColumns + QStringLiteral(", ") + date + QStringLiteral(" FROM ALUNOSATIVOS A")
            + where.sql() + orderBy(c.byName, d),
        params };
}

// The kind must be the one the query was built with: it decides the title and also whether
// DATA_MEDICA or DATA_FUNCIONAL is read, and the query selects just one of them.
std::unique_ptr<report::Report> evaluationListLayout(Evaluation kind)
{
    const bool medical = kind == Evaluation::Medica;
    auto r = std::make_unique<report::Report>(medical ? QStringLiteral("Relatório de Avaliação Médica Vencida")
                                                      : QStringLiteral("Relatório de Avaliação Funcional Vencida"));
    r->landscape();
    report::listingPage(*r, QString());
    report::Column last { QStringLiteral("Última Avaliação"),
        medical ? QStringLiteral("DATA_MEDICA") : QStringLiteral("DATA_FUNCIONAL"), 31 };
    last.date = true;
    // These columns form the second line of each member. Their widths add up to 253, which would
    // leave no room for registration and name on the same line.
    const QList<report::Column> phones { last,
        phoneColumn(QStringLiteral("Residencial"), QStringLiteral("TELEFONE"), Phone::Landline, 26, QString()),
        phoneColumn(QStringLiteral("Comercial"), QStringLiteral("TELEFONECOM"), Phone::Landline, 26, QString()),
        phoneColumn(QStringLiteral("Celular"), QStringLiteral("TELEFONE_CELULAR"), Phone::Mobile, 28, QString()),
        { QStringLiteral("Radio"), QStringLiteral("RADIO"), 22 }, { QStringLiteral("E-mail"), QStringLiteral("EMAIL"), 60 },
        { QStringLiteral("Observação"), QStringLiteral("OBSERVACAO"), 60 } };
    report::listingLines(*r,
        { { { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 28 },
              { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 100 } },
            phones });
    report::listingTotals(r->summary(7), QStringLiteral("Total de Alunos : "), phones, kMoneyMask, report::kCountMask);
    return r;
}

std::unique_ptr<report::Report> evaluationLabelsLayout(Evaluation kind, double headerMm)
{
    return addressLabels(kind == Evaluation::Medica ? QStringLiteral("Etiqueta de Avaliação Médica Vencida")
                                                    : QStringLiteral("Etiqueta de Avaliação Funcional Vencida"),
        headerMm);
}

// ---------------------------------------------------------------- plans about to expire

db::BuiltQuery PLANOS_A_VENCER(const ExpiringChoice& c, bool email, const db::Dialect& d)
{
    // Taken through plus() so that December rolls over: paid 12/2024 gives next 01/2025, and the
    // NOT EXISTS below needs that other year as well as the month.
    const YearMonth next = c.paid.plus(1);
    // RECEB is joined as D for the paid month, so a member with two payment rows in it comes
    // twice. The join to PLANOS drops members whose plan code has no plan row.
    db::Conditions where;
    where.add(QStringLiteral("A.SAIDA IS NULL"));
    where.add(QStringLiteral("D.MES = :JMES AND D.ANO = :JANO"));
    if (email)
        where.add(kEmail);
    where.add(QStringLiteral("D.MATRICULA = A.MATRICULA"));
    where.add(QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM RECEB C WHERE C.MATRICULA = A.MATRICULA AND C.MES = :JPROXIMOMES AND C.ANO = :JPROXIMOANO)"));
    where.add(QStringLiteral("A.PLANOS = B.CODIGO"));
    db::Params params { { QStringLiteral(":JMES"), c.paid.monthText() }, { QStringLiteral(":JANO"), c.paid.yearText() },
        { QStringLiteral(":JPROXIMOMES"), next.monthText() }, { QStringLiteral(":JPROXIMOANO"), next.yearText() } };
    // "999" stands for all plans and adds no condition. For another code the condition and its
    // parameter are added together, so placeholders and bound values stay in step.
    if (c.plan != QLatin1String("999")) {
        where.add(QStringLiteral("B.CODIGO = :JPLANO"));
        params << db::Param(QStringLiteral(":JPLANO"), c.plan);
    }
    // The plan code leads the order because expiringListLayout groups on CODIGO; the rows of a
    // plan have to come together for one header and one total.
    return { QStringLiteral("SELECT ") + kMemberColumns
            + QStringLiteral(", B.CODIGO, B.DESCRICAO FROM ALUNOSATIVOS A, PLANOS B, RECEB D") + where.sql()
            + orderBy(c.byName, d, QStringLiteral("B.CODIGO, ")),
        params };
}

std::unique_ptr<report::Report> expiringListLayout(const ExpiringChoice& c)
{
    // The heading shows the month not yet paid, not the one chosen: for a choice of 12/2024 it
    // prints month 1 and year 2025. The month is printed without a leading zero here.
    const YearMonth next = c.paid.plus(1);
    auto r = std::make_unique<report::Report>(QStringLiteral("Relatório de Planos à vencer"));
    r->landscape();
    // Nine columns across the page: a size smaller, so that a whole name and e-mail fit.
    r->font(QStringLiteral("Arial"), 8);
    report::Band& head = report::listingPage(*r, QStringLiteral("Planos:"));
    head.label(16, 14, 30, 5, c.plan == QLatin1String("999") ? QStringLiteral("Todas") : c.plan)
        .name(QStringLiteral("QRLBLPLANO"));
    head.label(0, 19, 12, 5, QStringLiteral("Mês:"));
    head.label(12, 19, 10, 5, QString::number(next.month)).name(QStringLiteral("QRLBLMES"));
    head.label(24, 19, 12, 5, QStringLiteral("Ano:"));
    head.label(36, 19, 14, 5, next.yearText()).name(QStringLiteral("QRLBLANO"));

    // This column has a heading and no field; its text function returns an empty text for each
    // row. The plan's code and description are printed once, in the group header.
    report::Column plan { QStringLiteral("Plano"), QString(), 12 };
    plan.text = [](const report::Context&) { return QString(); };
    const QList<report::Column> columns = QList<report::Column> { plan } + contactColumns(66, 16, 51)
        + QList<report::Column> { { QStringLiteral("Observação"), QStringLiteral("OBSERVACAO"), 22 } };
    report::listingColumns(*r, columns);
    report::Group& byPlan = r->group(QStringLiteral("CODIGO"));
    byPlan.header(6).field(0, 0.5, 14, 5, QStringLiteral("CODIGO")).bold();
    byPlan.header(6).field(16, 0.5, 90, 5, QStringLiteral("DESCRICAO")).bold();
    report::listingTotals(
        byPlan.footer(7), QStringLiteral("Total de Alunos por Plano : "), columns, kMoneyMask, report::kCountMask);
    report::listingTotals(
        r->summary(7), QStringLiteral("Total de Geral de Alunos por Planos :"), columns, kMoneyMask, report::kCountMask);
    return r;
}

std::unique_ptr<report::Report> expiringLabelsLayout(double headerMm)
{
    return addressLabels(QStringLiteral("Etiqueta de Planos à vencer"), headerMm);
}

// ---------------------------------------------------------------- loyalty

YearMonth firstLoyaltyMonth(const LoyaltyChoice& c)
{
    // The reference month itself is not counted. For March 2024 and 3 months the period runs from
    // December 2023 to February 2024.
    return YearMonth::of(c.reference).plus(-c.months);
}
YearMonth lastLoyaltyMonth(const LoyaltyChoice& c)
{
    return YearMonth::of(c.reference).plus(-1);
}

// Loyalty is tested by counting: the distinct paid months inside the period must equal the number
// of months asked for, so a single gap shuts the member out.
db::BuiltQuery FEDELIDADE(const LoyaltyChoice& c, bool email, const db::Dialect& d)
{
    // For 12/2023 to 02/2024 the keys run from "202312" to "202402" and the count must be 3. Two
    // rows for January count once; without January the count is 2 and the member is left out. A
    // NULL in BOLSISTA is read as 0, not a scholarship.
    db::Conditions where;
    where.add(QStringLiteral("A.SAIDA IS NULL"));
    where.add(QStringLiteral("COALESCE(A.BOLSISTA, 0) = 0"));
    // Each of the months paid, however many rows a month has.
    where.add(QStringLiteral("(SELECT COUNT(DISTINCT R.ANO || R.MES) FROM RECEB R WHERE R.MATRICULA = A.MATRICULA "
                             "AND R.ANO || R.MES >= :JPRIMEIRO AND R.ANO || R.MES <= :JULTIMO) = :JMESES"));
    if (email)
        where.add(kEmail);
    // Without this condition members with and without a plan are listed alike; with it, those
    // holding a plan drop out.
    if (!c.withPlans)
        where.add(QStringLiteral("(A.PLANOS IS NULL) OR (A.PLANOS = '')"));
    // The two keys are bound as text to match ANO || MES, the number of months as an integer to
    // match COUNT.
    return { QStringLiteral("SELECT ") + kMemberColumns + QStringLiteral(" FROM ALUNOSATIVOS A") + where.sql()
            + orderBy(c.byName, d),
        { { QStringLiteral(":JPRIMEIRO"), firstLoyaltyMonth(c).key() }, { QStringLiteral(":JULTIMO"), lastLoyaltyMonth(c).key() },
            { QStringLiteral(":JMESES"), c.months } } };
}

std::unique_ptr<report::Report> loyaltyListLayout(const LoyaltyChoice& c, const QString& monthsText)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Relatório de Fidelidade"));
    r->landscape();
    const YearMonth first = firstLoyaltyMonth(c), last = lastLoyaltyMonth(c);
    // The number is printed as the caller gives it, the period is worked out from the choice: "03
    // Meses - 12/2023 a 02/2024". Both must come from the same input.
    report::listingPage(*r,
        QStringLiteral("Período Fidelidade : ") + monthsText + QStringLiteral(" Meses - ") + first.monthText() + u'/'
            + first.yearText() + QStringLiteral(" a ") + last.monthText() + u'/' + last.yearText());
    const QList<report::Column> columns { { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 22 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 60 },
        { QStringLiteral("Residencial"), QStringLiteral("TELEFONE"), 26 },
        { QStringLiteral("Comercial"), QStringLiteral("TELEFONECOM"), 26 },
        { QStringLiteral("Celular"), QStringLiteral("TELEFONE_CELULAR"), 28 },
        { QStringLiteral("Radio"), QStringLiteral("RADIO"), 22 }, { QStringLiteral("E-mail"), QStringLiteral("EMAIL"), 45 },
        { QStringLiteral("Observação"), QStringLiteral("OBSERVACAO"), 30 } };
    report::listingColumns(*r, columns);
    report::listingTotals(r->summary(7), QStringLiteral("Total de Alunos :"), columns, kMoneyMask, report::kCountMask);
    return r;
}

std::unique_ptr<report::Report> loyaltyLabelsLayout(double headerMm)
{
    return addressLabels(QStringLiteral("Etiqueta de Fidelidade"), headerMm);
}

} // namespace qv::followup
