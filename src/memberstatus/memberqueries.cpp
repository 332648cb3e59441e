/*
 * Builds the SQL, parameters and report layouts for three member lists: good standing, holders
 * with dependants, and agreements. Each query function gathers conditions, binds their values and
 * joins select, where and order into a BuiltQuery. The layouts pick columns by the names the
 * queries select, and their groups rely on the queries' sort order. Filters and order come from
 * MemberQueryOptions, whose shared instance lives here.
 */
#include "memberstatus/memberqueries.h"

#include "members/paidmonths.h"
#include "platform/report/listing.h"
#include "platform/reportwindow/reportwindow.h"

namespace qv::memberstatus {

namespace {

void addExitDates(
    const db::Dialect& d, db::Conditions& where, db::Params& params, const QString& column, const QDate& from, const QDate& to)
{
    // Both dates must be valid; with one missing the range is dropped and neither placeholders nor
    // parameters are added, which keeps the two in step.
    if (!from.isValid() || !to.isValid())
        return;
    where.add(d.dayRange(column, QStringLiteral(":MDATA_INICIAL"), QStringLiteral(":MDATA_FINAL")));
    params.append({ QStringLiteral(":MDATA_INICIAL"), from });
    // The end is bound as the following day: a range up to 31 March binds 1 April, so an exit at
    // 15:00 on the 31st still falls inside.
    params.append({ QStringLiteral(":MDATA_FINAL"), to.addDays(1) });
}

} // namespace

QChar MemberQueryOptions::sexLetter() const
{
    // Values other than 0 and 1 give T, which the queries take as no condition.
    return sex == 0 ? u'M' : sex == 1 ? u'F' : u'T';
}

MemberQueryOptions& memberQueryOptions()
{
    // One instance for the whole process, created at the first call and returned by reference, so
    // a change made by one caller is seen by the next.
    static MemberQueryOptions options;
    return options;
}

void addMemberConditions(
    db::Conditions& where, db::Params& params, const MemberQueryOptions& options, const QString& alias, bool emailList)
{
    const QString a = alias.isEmpty() ? QString() : alias + u'.';
    if (emailList)
        where.add(QStringLiteral("%1EMAIL IS NOT NULL AND %1RECEBER_EMAIL = 'Sim'").arg(a));
    if (options.sexLetter() != u'T') {
        where.add(a + QStringLiteral("SEXO = :MSEXO"));
        params.append({ QStringLiteral(":MSEXO"), QString(options.sexLetter()) });
    }
    if (options.situation == MemberQueryOptions::Ativos)
        where.add(a + QStringLiteral("SAIDA IS NULL"));
    else if (options.situation == MemberQueryOptions::Inativos)
        where.add(a + QStringLiteral("SAIDA IS NOT NULL"));
}

QString memberOrder(const MemberQueryOptions& options, const QString& alias, const QStringList& leading)
{
    const QString a = alias.isEmpty() ? QString() : alias + u'.';
    QStringList keys = leading;
    // The leading keys are used as given, so callers must qualify them with the alias themselves.
    // Alias B, leading key B.EMAIL and order ByNome give " ORDER BY B.EMAIL, B.NOME". An order
    // value other than ByMatricula sorts by name.
    keys << a + (options.order == MemberQueryOptions::ByMatricula ? QStringLiteral("MATRICULA") : QStringLiteral("NOME"));
    return QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------- good standing

db::BuiltQuery goodStandingQuery(const MemberQueryOptions& options, const QDate& cashDate)
{
    // Only the month and year of these dates are used, and the year turns with the month: a cash
    // date of 15 January 2024 gives December 2023 and February 2024. addMonths shortens the day
    // where needed, so 31 March leads to the end of February.
    const QDate before = cashDate.addMonths(-1);
    const QDate after = cashDate.addMonths(1);
    db::BuiltQuery q;
    db::Conditions where;
    if (options.sexLetter() != u'T') {
        where.add(QStringLiteral("B.SEXO = :MSEXO"));
        q.params.append({ QStringLiteral(":MSEXO"), QString(options.sexLetter()) });
    }
    where.add(QStringLiteral("(A.MES = :MMES_ANTERIOR AND A.ANO = :MANO_ANTERIOR)"
                             " OR (A.MES = :MMES_ATUAL AND A.ANO = :MANO_ATUAL)"
                             " OR (A.MES = :MMES_POSTERIOR AND A.ANO = :MANO_POSTERIOR)"
                             " OR B.BOLSISTA = 1 OR B.DATA_TRANCAMENTO IS NOT NULL"
                             " OR (B.REPASSE IS NOT NULL AND B.REPASSE >= :MDATA)"));
    // Overdue: paid the month before, due day passed, this month not paid.
    where.add(
        QStringLiteral("B.MATRICULA NOT IN (SELECT C.MATRICULA FROM RECEB C JOIN ALUNOSATIVOS D ON D.MATRICULA = C.MATRICULA"
                       " WHERE C.MES = :JMES_ANTERIOR AND C.ANO = :JANO_ANTERIOR AND D.DIA_VENCIMENTO < :MDIA"
                       " AND D.BOLSISTA = 0 AND D.DATA_TRANCAMENTO IS NULL AND D.REPASSE IS NULL"
                       " AND NOT EXISTS (SELECT 1 FROM RECEB E WHERE E.MATRICULA = C.MATRICULA"
                       " AND E.MES = :JMES_ATUAL AND E.ANO = :JANO_ATUAL))"));
    // A member joins to one row per payment, hence DISTINCT. PostgreSQL then allows sorting by
    // selected columns only, so both columns memberOrder can choose must stay in the list. The
    // situation option is not consulted, since the rows come from ALUNOSATIVOS.
    q.sql = QStringLiteral("SELECT DISTINCT B.MATRICULA, B.NOME FROM RECEB A JOIN ALUNOSATIVOS B ON B.MATRICULA = A.MATRICULA")
        + where.sql() + memberOrder(options, QStringLiteral("B"));
    const auto month = [](const QDate& d) { return members::monthText(d.month()); };
    const auto year = [](const QDate& d) { return members::yearText(d.year()); };
    // The previous and the current month are bound twice, under M names for the outer query and J
    // names for the subquery. With a cash day of 15, a due day of 10 counts as passed and a due
    // day of 15 does not.
    q.params
        += db::Params { { QStringLiteral(":MMES_ANTERIOR"), month(before) }, { QStringLiteral(":MANO_ANTERIOR"), year(before) },
               { QStringLiteral(":MMES_ATUAL"), month(cashDate) }, { QStringLiteral(":MANO_ATUAL"), year(cashDate) },
               { QStringLiteral(":MMES_POSTERIOR"), month(after) }, { QStringLiteral(":MANO_POSTERIOR"), year(after) },
               { QStringLiteral(":MDATA"), cashDate }, { QStringLiteral(":MDIA"), cashDate.day() },
               { QStringLiteral(":JMES_ANTERIOR"), month(before) }, { QStringLiteral(":JANO_ANTERIOR"), year(before) },
               { QStringLiteral(":JMES_ATUAL"), month(cashDate) }, { QStringLiteral(":JANO_ATUAL"), year(cashDate) } };
    return q;
}

std::unique_ptr<report::Report> TFRMCONSULTAADIMPLENTES()
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Consulta de Adimplentes"));
    report::listingPage(*r, QString());
    // The column names must match those goodStandingQuery selects.
    const QList<report::Column> columns { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA"), 26 },
        { QStringLiteral("Nome"), QStringLiteral("NOME"), 100 } };
    report::listingColumns(*r, columns);
    report::listingTotals(r->summary(7), QStringLiteral("Total de Alunos : "), columns, {}, QStringLiteral("###0"));
    return r;
}

std::optional<report::Document> goodStandingDocument(db::Connection& c, const MemberQueryOptions& options, const QDate& cashDate)
{
    db::Query q = goodStandingQuery(options, cashDate).query(c);
    return reportwindow::layoutRows(*TFRMCONSULTAADIMPLENTES(), q);
}

// ---------------------------------------------------------------- holders and dependants

db::BuiltQuery holderQuery(const db::Dialect& d, const MemberQueryOptions& options, const QString& first, const QString& last,
    const QDate& exitFrom, const QDate& exitTo)
{
    db::BuiltQuery q;
    db::Conditions where;
    where.add(QStringLiteral("A.MATRICULA >= :MINICIAL AND A.MATRICULA <= :MFINAL"));
    // Both ends belong to the range. This assignment starts the list, so it must come before the
    // helpers that append to it.
    q.params = { { QStringLiteral(":MINICIAL"), first }, { QStringLiteral(":MFINAL"), last } };
    addMemberConditions(where, q.params, options, QStringLiteral("A"));
    addExitDates(d, where, q.params, QStringLiteral("A.SAIDA"), exitFrom, exitTo);
    // The filters and exit dates apply to the holder (A); a dependant (C) is listed whatever his
    // own sex or situation. Without the extra sort keys below, the dependants of two holders of
    // the same name could mix and split the report's groups.
    q.sql = QStringLiteral("SELECT A.MATRICULA, A.NOME, A.SAIDA, C.MATRICULA AS DEPENDENTE, C.NOME AS NOMEDEP"
                           " FROM ALUNOS A JOIN AlunosDependentes B ON B.MATRICULA = A.MATRICULA"
                           " JOIN ALUNOS C ON C.MATRICULA = B.DEPENDENTE")
        + where.sql() + memberOrder(options, QStringLiteral("A"));
    // The holder's rows stay together whatever the order.
    q.sql += QStringLiteral(", A.MATRICULA, C.MATRICULA");
    return q;
}

std::unique_ptr<report::Report> TFRMCONSULTAPORDEPENDENTE(const QString& first, const QString& last)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Consulta de Titular / Dependente(s)"));
    report::listingPage(*r, first, last);
    const QList<report::Column> columns { { QStringLiteral("Matrícula "), QStringLiteral("DEPENDENTE"), 26 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOMEDEP"), 100 } };
    report::listingColumns(*r, columns);
    // The group breaks on the holder's number while the columns print the dependants, so the
    // footer's total is taken per holder.
    report::Group& holder = r->group(QStringLiteral("MATRICULA"));
    holder.header(6).field(0, 0.5, 26, 5, QStringLiteral("MATRICULA")).bold();
    holder.header(6).field(28, 0.5, 100, 5, QStringLiteral("NOME")).bold();
    report::listingTotals(holder.footer(7), QStringLiteral("Total de Dependente(s) :"), columns, {}, QStringLiteral("###0"));
    return r;
}

// ---------------------------------------------------------------- agreements

db::BuiltQuery CONSULTA_CONV(const db::Dialect& d, const MemberQueryOptions& options, const QString& first, const QString& last,
    bool emailList, const QDate& exitFrom, const QDate& exitTo)
{
    db::BuiltQuery q;
    db::Conditions where;
    where.add(QStringLiteral("A.CODIGO >= :MINICIAL AND A.CODIGO <= :MFINAL"));
    q.params = { { QStringLiteral(":MINICIAL"), first }, { QStringLiteral(":MFINAL"), last } };
    addMemberConditions(where, q.params, options, QStringLiteral("B"), emailList);
    addExitDates(d, where, q.params, QStringLiteral("B.SAIDA"), exitFrom, exitTo);
    // Sorting by CONVENIO first keeps an agreement's members together for the group in
    // TFRMIMPPORCONV; an e-mail list sorts by address instead, which puts equal addresses next to
    // each other.
    q.sql = QStringLiteral("SELECT B.CONVENIO, A.DESCRICAO, A.DESCONTO, B.MATRICULA, B.NOME, B.TELEFONE, B.SAIDA, B.EMAIL"
                           " FROM CONVENIO A JOIN ALUNOS B ON B.CONVENIO = A.CODIGO")
        + where.sql()
        + memberOrder(options, QStringLiteral("B"), { emailList ? QStringLiteral("B.EMAIL") : QStringLiteral("B.CONVENIO") });
    return q;
}

std::unique_ptr<report::Report> TFRMIMPPORCONV(const QString& first, const QString& last, bool phones)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Consulta de Convênio por Alunos"));
    report::listingPage(*r, first, last);
    report::Column code { QStringLiteral("Código"), QString(), 14 };
    // Code and agreement keep their headings but are blank on the member's line, as the group
    // header carries their values.
    code.text = [](const report::Context&) { return QString(); };
    report::Column agreement { QStringLiteral("Convênio"), QString(), 40 };
    agreement.text = code.text;
    report::Column phone { phones ? QStringLiteral("Telefone") : QStringLiteral(" "), QStringLiteral("TELEFONE"), 30 };
    // Without phones the column stays in the list with a blank heading and blank text, so the
    // layout has five columns either way.
    if (!phones)
        phone.text = code.text;
    const QList<report::Column> columns { code, agreement, { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 24 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 70 }, phone };
    report::listingColumns(*r, columns);
    report::Group& g = r->group(QStringLiteral("CONVENIO"));
    report::Band& head = g.header(6);
    head.field(0, 0.5, 14, 5, QStringLiteral("CONVENIO")).bold();
    head.field(16, 0.5, 60, 5, QStringLiteral("DESCRICAO")).bold();
    head.label(80, 0.5, 20, 5, QStringLiteral("Desconto")).bold();
    head.field(100, 0.5, 16, 5, QStringLiteral("DESCONTO")).mask(QStringLiteral("#0.00")).right().bold();
    head.label(117, 0.5, 6, 5, QStringLiteral("%")).bold();
    g.continuation(6)
        .expr(0, 0, 120, 5,
            [](const report::Context& c) { return c.text(QStringLiteral("DESCRICAO")) + QStringLiteral("    cont."); })
        .bold();
    report::listingTotals(g.footer(7), QStringLiteral("Total de Aluno(s) : "), columns, {}, QStringLiteral("###0"));
    report::listingTotals(r->summary(7), QStringLiteral("Total de Aluno(s) Geral : "), columns, {}, QStringLiteral("###0"));
    return r;
}

} // namespace qv::memberstatus
