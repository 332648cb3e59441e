/*
 * Builds the SQL and the printed layout of the member listings by activity, member data, due day,
 * publicity or profession, and plan or fee. A query function collects its conditions and named
 * parameters side by side and joins them with the order from memberOrder; all but CONSULTA_NOVOS
 * take the window's options through addMemberConditions. The matching layout function reads the
 * result by column name and breaks its groups, where it has them, on a selected column, so select
 * list, leading sort keys and groups have to change together. With emailList set, the e-mail
 * address is the leading sort key instead.
 */
#include "memberstatus/activityqueries.h"

#include "core/editmask.h"
#include "platform/report/listing.h"

#include <QHash>

namespace qv::memberstatus {
namespace {

// The column keeps its caption and width but names no result column; its text comes from
// report::blank() instead. The layouts use it for values the group header already prints, and
// TFRMIMPPORATIV also for the phone columns it leaves out.
report::Column blankColumn(const QString& caption, double width)
{
    report::Column c { caption, QString(), width };
    c.text = report::blank();
    return c;
}

// The exit-date range of a range window's "Inativo(s)", both days whole.
void addExitRange(
    const db::Dialect& d, db::Conditions& where, db::Params& params, const QString& column, const QDate& from, const QDate& to)
{
    // One missing date is enough to add nothing, neither condition nor parameter. The callers'
    // date arguments default to null dates, so leaving them out means no filter on the exit date.
    if (!from.isValid() || !to.isValid())
        return;
    where.add(d.dayRange(column, QStringLiteral(":MDATA_INICIAL"), QStringLiteral(":MDATA_FINAL")));
    params.append({ QStringLiteral(":MDATA_INICIAL"), from });
    // The value bound is the day after the last one: for a range ending on 31 January it is 1
    // February, so that an exit at any hour of the 31st still lies before it.
    params.append({ QStringLiteral(":MDATA_FINAL"), to.addDays(1) });
}

// A group's value repeated under the column heads of a later page.
void continuation(report::Group& g, const std::function<QString(const report::Context&)>& text)
{
    // The inner lambda takes its own copy of text, because the report calls it while printing,
    // long after this function and its caller have returned.
    g.continuation(6)
        .expr(0, 0, 160, 5, [text](const report::Context& c) { return text(c) + QStringLiteral("    cont."); })
        .bold();
}

} // namespace

// ---------------------------------------------------------------- activities

db::BuiltQuery activityQuery(const db::Dialect& d, const MemberQueryOptions& options, const QString& first, const QString& last,
    bool emailList, const QDate& exitFrom, const QDate& exitTo)
{
    db::BuiltQuery q;
    db::Conditions where;
    where.add(QStringLiteral("A.CODIGO >= :MINICIAL AND A.CODIGO <= :MFINAL"));
    // The codes are compared as text and cut to two characters, so "015" is bound as "01". This
    // assignment replaces the whole list and has to come before the two calls below, which append
    // to it.
    q.params = { { QStringLiteral(":MINICIAL"), first.left(2) }, { QStringLiteral(":MFINAL"), last.left(2) } };
    addMemberConditions(where, q.params, options, QStringLiteral("B"), emailList);
    // The situation in the options is not looked at here: the caller switches the exit filter on
    // by passing both dates. planQuery decides it from the options instead.
    addExitRange(d, where, q.params, QStringLiteral("B.SAIDA"), exitFrom, exitTo);
    // Both joins are inner ones, so a member without an activity is left out and a member with
    // three activities in the range gives three rows, one under each. B is the member here,
    // whereas memberDataQuery uses A for the member and B for the activity.
    q.sql = QStringLiteral(
                "SELECT A.CODIGO, A.DESCRICAO, B.MATRICULA, B.NOME, B.TELEFONE, B.TELEFONECOM, B.TELEFONE_CELULAR, B.RADIO,"
                " B.SAIDA, B.EMAIL FROM ATIVIDADES A JOIN AlunosAtividades C ON C.ATIVIDADE = A.CODIGO"
                " JOIN ALUNOS B ON B.MATRICULA = C.MATRICULA")
        + where.sql()
        + memberOrder(options, QStringLiteral("B"), { emailList ? QStringLiteral("B.EMAIL") : QStringLiteral("A.CODIGO") });
    return q;
}

// Prints the rows of activityQuery in its non-e-mail order, grouped by activity code. The
// arguments first and last only reach the page heading; they filter nothing here.
std::unique_ptr<report::Report> TFRMIMPPORATIV(const QString& first, const QString& last, bool phones)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Consulta de Atividades por Alunos"));
    r->landscape();
    report::listingPage(*r, first, last);
    QList<report::Column> columns { blankColumn(QStringLiteral("Código"), 14), blankColumn(QStringLiteral("Atividade"), 40),
        { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 24 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 70 } };
    // A null mask, as for RADIO, leaves the column without a text function of its own, so it is
    // printed from its result column as it stands.
    const struct {
        const char* caption;
        const char* column;
        const char* mask;
    } kPhones[]
        = { { "Residêncial", "TELEFONE", "!\\(999\\)9999-9999;0;_" }, { "Trabalho", "TELEFONECOM", "!\\(999\\)9999-9999;0;_" },
              { "Celular", "TELEFONE_CELULAR", "!\\(999\\)99999-9999;0;_" }, { "Rádio", "RADIO", nullptr } };
    for (const auto& p : kPhones) {
        // Without phones the four columns stay, with a blank caption and the same width of 28, so
        // the widths add up to 14 + 40 + 24 + 70 + 4 x 28 = 260 either way and the name column
        // does not move.
        if (!phones) {
            columns << blankColumn(QStringLiteral(" "), 28);
            continue;
        }
        report::Column c { QString::fromUtf8(p.caption), QString::fromLatin1(p.column), 28 };
        // The lambda holds its own strings rather than a reference to p, since kPhones is a local
        // array that is gone by the time the report prints.
        if (p.mask)
            c.text = [column = QString::fromLatin1(p.column), mask = QString::fromLatin1(p.mask)](
                         const report::Context& ctx) { return editMaskText(ctx.text(column), mask); };
        columns << c;
    }
    report::listingColumns(*r, columns);
    // The group breaks whenever CODIGO changes from one row to the next, so the rows of one
    // activity must arrive together. That is why activityQuery passes A.CODIGO as the leading sort
    // key.
    report::Group& g = r->group(QStringLiteral("CODIGO"));
    report::Band& head = g.header(6);
    head.field(0, 0.5, 14, 5, QStringLiteral("CODIGO")).bold();
    head.field(16, 0.5, 90, 5, QStringLiteral("DESCRICAO")).bold();
    continuation(g,
        [](const report::Context& c) { return c.text(QStringLiteral("CODIGO")) + u' ' + c.text(QStringLiteral("DESCRICAO")); });
    // The same columns go to the totals as to the headings, so that a total lines up with the
    // detail lines above it. The footer closes one activity, the summary below the whole listing.
    report::listingTotals(g.footer(7), QStringLiteral("Total de Aluno(s) : "), columns, {}, report::kShortCountMask);
    report::listingTotals(r->summary(7), QStringLiteral("Total de Aluno(s) Geral : "), columns, {}, report::kShortCountMask);
    return r;
}

// ---------------------------------------------------------------- member data

db::BuiltQuery memberDataQuery(const db::Dialect& d, const MemberQueryOptions& options, MemberList list, const QString& first,
    const QString& last, bool emailList, const QDate& exitFrom, const QDate& exitTo)
{
    db::BuiltQuery q;
    db::Conditions where;
    // Only this list joins other tables, and there a bare MATRICULA would be ambiguous between
    // ALUNOS and AlunosAtividades. The alias is therefore "A" for the calls that take an alias and
    // "A." for names built here; for the other lists both are empty.
    const bool activities = list == MemberList::Atividades;
    const QString a = activities ? QStringLiteral("A") : QString();
    const QString p = activities ? QStringLiteral("A.") : QString();
    where.add(QStringLiteral("%1MATRICULA >= :MINICIAL AND %1MATRICULA <= :MFINAL").arg(p));
    // The member numbers are compared as text, cut to ten characters. As in activityQuery, the
    // list must be set before the shared conditions append to it.
    q.params = { { QStringLiteral(":MINICIAL"), first.left(10) }, { QStringLiteral(":MFINAL"), last.left(10) } };
    // There is no default branch, so a new MemberList value needs a case of its own here and in
    // memberDataLayout. The activities need no condition, as their join already leaves out members
    // without one.
    switch (list) {
    case MemberList::Atividades:
        break;
    case MemberList::Bolsistas:
        where.add(QStringLiteral("BOLSISTA = 1"));
        break;
    case MemberList::Trancados:
        where.add(QStringLiteral("DATA_TRANCAMENTO IS NOT NULL"));
        break;
    case MemberList::Repasses:
        where.add(QStringLiteral("REPASSE IS NOT NULL"));
        break;
    case MemberList::Gympass:
        where.add(QStringLiteral("GYMPASS = 1"));
        break;
    }
    addMemberConditions(where, q.params, options, a, emailList);
    addExitRange(d, where, q.params, p + QStringLiteral("SAIDA"), exitFrom, exitTo);
    // An empty list leaves the order to the options alone; only the e-mail list puts a key in
    // front.
    const QStringList leading = emailList ? QStringList { p + QStringLiteral("EMAIL") } : QStringList();
    if (activities) {
        // The two keys added at the end rely on memberOrder returning an ORDER BY with at least
        // one key, even for an empty leading list. They keep the rows of two members with the same
        // name apart, which the group on MATRICULA needs, and sort each member's activities by
        // code.
        q.sql
            = QStringLiteral("SELECT A.MATRICULA, A.NOME, A.EMAIL, A.SAIDA, B.CODIGO, B.DESCRICAO FROM ALUNOS A"
                             " JOIN AlunosAtividades C ON C.MATRICULA = A.MATRICULA JOIN ATIVIDADES B ON B.CODIGO = C.ATIVIDADE")
            + where.sql() + memberOrder(options, a, leading) + QStringLiteral(", A.MATRICULA, B.CODIGO");
    } else {
        // One row per member, with the extra columns of all four kinds in one select list;
        // memberDataLayout picks those that belong to its kind.
        q.sql
            = QStringLiteral(
                  "SELECT MATRICULA, NOME, VALIDADE_BOLSA, EMAIL, REPASSE, DATA_TRANCAMENTO, DIAS_PRAZO_TRANCAMENTO FROM ALUNOS")
            + where.sql() + memberOrder(options, a, leading);
    }
    return q;
}

// Must be given the same MemberList as memberDataQuery, because the columns differ: the activities
// layout reads CODIGO and DESCRICAO, which the other select does not return, and the others read
// dates that the activities select lacks.
std::unique_ptr<report::Report> memberDataLayout(MemberList list, const QString& first, const QString& last)
{
    const QList<report::Column> member { { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 26 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 90 } };
    if (list == MemberList::Atividades) {
        auto r = std::make_unique<report::Report>(QStringLiteral("Consulta de Alunos por Atividades"));
        report::listingPage(*r, first, last);
        // The member's number and name become blank columns with their captions kept, since the
        // group header prints them once above the member's activities.
        const QList<report::Column> columns { blankColumn(member[0].caption, 26), blankColumn(member[1].caption, 90),
            { QStringLiteral("Código"), QStringLiteral("CODIGO"), 14 },
            { QStringLiteral("Atividade"), QStringLiteral("DESCRICAO"), 50 } };
        report::listingColumns(*r, columns);
        report::Group& g = r->group(QStringLiteral("MATRICULA"));
        g.header(6).field(0, 0.5, 26, 5, QStringLiteral("MATRICULA")).bold();
        g.header(6).field(28, 0.5, 90, 5, QStringLiteral("NOME")).bold();
        continuation(g,
            [](const report::Context& c) { return c.text(QStringLiteral("MATRICULA")) + u' ' + c.text(QStringLiteral("NOME")); });
        report::listingTotals(g.footer(7), QStringLiteral("Total de Atividade(s) :"), columns, {}, report::kShortCountMask);
        return r;
    }
    // What differs between the four plain lists: the title, the caption of the total and the
    // columns that follow number and name. They have no groups, only a total at the end.
    struct Kind {
        const char* title;
        const char* total;
        QList<report::Column> extra;
    };
    const auto dateColumn = [](const char* caption, const char* column) {
        report::Column c { QString::fromUtf8(caption), QString::fromLatin1(column), 26 };
        c.date = true;
        return c;
    };
    Kind k {};
    switch (list) {
    case MemberList::Bolsistas:
        k = { "Consulta de Bolsistas", "Total de Bolsistas :", { dateColumn("Validade", "VALIDADE_BOLSA") } };
        break;
    case MemberList::Repasses:
        k = { "Consulta de Repasses", "Total de Repassess :", { dateColumn("Repasse", "REPASSE") } };
        break;
    case MemberList::Trancados:
        k = { "Consulta de Trancados", "Total de Trancados:",
            { dateColumn("Trancado", "DATA_TRANCAMENTO"),
                { QStringLiteral("Prazo de retorno"), QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), 30, Qt::AlignRight,
                    QStringLiteral("###0") } } };
        break;
    // Atividades has returned above and stands here only so that the switch names every value of
    // the enum.
    case MemberList::Gympass:
    case MemberList::Atividades:
        k = { "Consulta de Gympass", "Total de Gympass:", {} };
        break;
    }
    auto r = std::make_unique<report::Report>(QString::fromUtf8(k.title));
    report::listingPage(*r, first, last);
    const QList<report::Column> columns = member + k.extra;
    report::listingColumns(*r, columns);
    report::listingTotals(r->summary(7), QString::fromUtf8(k.total), columns, {}, QStringLiteral("######0"));
    return r;
}

// ---------------------------------------------------------------- due day

db::BuiltQuery dueDayQuery(const MemberQueryOptions& options, const QString& day, bool emailList)
{
    db::BuiltQuery q;
    db::Conditions where;
    QString from = QStringLiteral(" FROM ALUNOS A");
    // The joined table is not selected from; the join serves as a filter. Kind 0 keeps members
    // whose fee code exists, kind 1 those whose plan code exists, and any other value joins
    // nothing and so keeps both.
    if (options.dueKind == 0)
        from += QStringLiteral(" JOIN MENSALIDADES B ON B.CODIGO = A.MODALIDADE");
    else if (options.dueKind == 1)
        from += QStringLiteral(" JOIN PLANOS B ON B.CODIGO = A.PLANOS");
    // The day is bound as a number, so "05" looks for 5, and text that is no number would look for
    // 0. For "99" neither the condition nor the parameter is added, as a parameter needs its place
    // in the text.
    if (day != QLatin1String("99")) {
        where.add(QStringLiteral("A.DIA_VENCIMENTO = :MINICIAL"));
        q.params.append({ QStringLiteral(":MINICIAL"), day.toInt() });
    }
    // A fee listing leaves out whoever has a plan.
    if (options.dueKind == 0)
        where.add(QStringLiteral("A.PLANOS IS NULL OR A.PLANOS = ''"));
    addMemberConditions(where, q.params, options, QStringLiteral("A"), emailList);
    q.sql = QStringLiteral("SELECT A.DIA_VENCIMENTO, A.MATRICULA, A.NOME, A.EMAIL") + from + where.sql()
        + memberOrder(
            options, QStringLiteral("A"), { emailList ? QStringLiteral("A.EMAIL") : QStringLiteral("A.DIA_VENCIMENTO") });
    return q;
}

std::unique_ptr<report::Report> TFRMIMPPORDIA(const QString& day)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Consulta por Dia de Vencimento Mensal"));
    report::listingPage(*r, QStringLiteral("Dia : ") + (day == QLatin1String("99") ? QStringLiteral("Todos") : day));
    const QList<report::Column> columns { blankColumn(QStringLiteral("Dia do Vencimento"), 34),
        { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 26 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 90 } };
    report::listingColumns(*r, columns);
    report::Group& g = r->group(QStringLiteral("DIA_VENCIMENTO"));
    // The day is printed through an integer, so it reads 5 and not 05. The continuation line below
    // formats it the same way, so both heads of a group match.
    g.header(6)
        .expr(0, 0.5, 30, 5,
            [](const report::Context& c) { return QString::number(c.value(QStringLiteral("DIA_VENCIMENTO")).toInt()); })
        .bold();
    continuation(g, [](const report::Context& c) { return QString::number(c.value(QStringLiteral("DIA_VENCIMENTO")).toInt()); });
    report::listingTotals(g.footer(7), QStringLiteral("Total de Aluno(s) : "), columns, {}, report::kShortCountMask);
    report::listingTotals(r->summary(7), QStringLiteral("Geral de Aluno(s) : "), columns, {}, report::kShortCountMask);
    return r;
}

// ---------------------------------------------------------------- publicity

db::BuiltQuery publicityQuery(
    const MemberQueryOptions& options, bool byPublicity, const QString& text, bool withBlanks, bool emailList)
{
    // The field is needed in two forms: x with its alias for the conditions, and name without it
    // as the result column that TFRMIMPPORPUBLICIDADE groups on. The field not chosen is selected
    // as well.
    const QString x = byPublicity ? QStringLiteral("A.PUBLICIDADE") : QStringLiteral("A.PROFISSAO");
    const QString name = byPublicity ? QStringLiteral("PUBLICIDADE") : QStringLiteral("PROFISSAO");
    const QString other = byPublicity ? QStringLiteral("A.PROFISSAO") : QStringLiteral("A.PUBLICIDADE");
    db::BuiltQuery q;
    db::Conditions where;
    // The emptiness tests below look at the cut text. With no text and withBlanks set neither
    // branch applies, so no condition on the field is added.
    const QString typed = text.left(20);
    // The value or a blank is one condition, so the lines after it hold for both.
    if (!typed.isEmpty()) {
        where.add(withBlanks ? QStringLiteral("%1 = :MINICIAL OR %1 IS NULL OR %1 = ''").arg(x)
                             : QStringLiteral("%1 = :MINICIAL").arg(x));
        q.params.append({ QStringLiteral(":MINICIAL"), typed });
    } else if (!withBlanks) {
        where.add(QStringLiteral("%1 IS NOT NULL AND %1 <> ''").arg(x));
    }
    addMemberConditions(where, q.params, options, QStringLiteral("A"), emailList);
    // The upper-case form is selected and sorted by, so "Radio" and "RADIO" fall into one group.
    // The conditions above compare the stored text itself, so whether a typed "radio" finds both
    // depends on the database's collation.
    const QString key = QStringLiteral("UPPER(%1)").arg(x);
    q.sql = QStringLiteral("SELECT %1 AS %2, %3, A.MATRICULA, A.NOME, A.EMAIL FROM ALUNOS A").arg(key, name, other) + where.sql()
        + memberOrder(options, QStringLiteral("A"), { emailList ? QStringLiteral("A.EMAIL") : key });
    return q;
}

// Needs the same byPublicity as publicityQuery, whose alias for the selected field is the column
// grouped on here.
std::unique_ptr<report::Report> TFRMIMPPORPUBLICIDADE(bool byPublicity, const QString& text)
{
    const QString column = byPublicity ? QStringLiteral("PUBLICIDADE") : QStringLiteral("PROFISSAO");
    auto r = std::make_unique<report::Report>(
        byPublicity ? QStringLiteral("Consulta por Publicidade") : QStringLiteral("Consulta por Profissão"));
    report::listingPage(*r, QStringLiteral("Publicidade : ") + (text.isEmpty() ? QStringLiteral("Todas") : text));
    const QList<report::Column> columns { blankColumn(
                                              byPublicity ? QStringLiteral("Publicidade") : QStringLiteral("Profissão"), 50),
        { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 26 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 90 } };
    report::listingColumns(*r, columns);
    report::Group& g = r->group(column);
    g.header(6).field(0, 0.5, 120, 5, column).bold();
    continuation(g, [column](const report::Context& c) { return c.text(column); });
    report::listingTotals(g.footer(7), QStringLiteral("Total de Aluno(s) : "), columns, {}, report::kShortCountMask);
    return r;
}

} // namespace qv::memberstatus

namespace qv::memberstatus {

// ---------------------------------------------------------------- plans and new members

namespace {

// The sort keys, the outer group and its header all take the column from here, so that they cannot
// drift apart.
QString personColumn(const PlanChoice& c)
{
    return c.receptionist ? QStringLiteral("RECEPCIONISTA") : QStringLiteral("USUARIO");
}

// The keys follow the nesting of the groups in TFRMIMPPORPLAN: the person outside, the code
// inside. With byPerson and receptionist set, planQuery gets B.RECEPCIONISTA, A.CODIGO; without
// byPerson only A.CODIGO.
QStringList planLeading(const PlanChoice& c, const QString& member, const QString& code, bool emailList)
{
    if (emailList)
        return { member + QStringLiteral(".EMAIL") };
    QStringList keys;
    if (c.byPerson)
        keys << member + u'.' + personColumn(c);
    keys << code + QStringLiteral(".CODIGO");
    return keys;
}

} // namespace

// TFRMIMPPORPLAN asks this to choose its columns, so the caller must pair it with CONSULTA_NOVOS
// when the answer is true and with planQuery when it is false.
bool newMembersListing(const MemberQueryOptions& options)
{
    return options.registered == 0 && options.situation != MemberQueryOptions::Inativos;
}

db::BuiltQuery planQuery(const db::Dialect& d, const MemberQueryOptions& options, const PlanChoice& choice, bool emailList)
{
    db::BuiltQuery q;
    db::Conditions where;
    where.add(QStringLiteral("A.CODIGO >= :MINICIAL AND A.CODIGO <= :MFINAL"));
    q.params = { { QStringLiteral(":MINICIAL"), choice.first.left(3) }, { QStringLiteral(":MFINAL"), choice.last.left(3) } };
    // A member on a fee is listed under it only while he has no plan.
    if (!choice.plans)
        where.add(QStringLiteral("B.PLANOS IS NULL OR B.PLANOS = ''"));
    addMemberConditions(where, q.params, options, QStringLiteral("B"), emailList);
    // The dates in the choice have two meanings, registration period or exit range, so they may
    // filter SAIDA only when inactive members are asked for.
    if (options.situation == MemberQueryOptions::Inativos)
        addExitRange(d, where, q.params, QStringLiteral("B.SAIDA"), choice.from, choice.to);
    // Plans join PLANOS on the member's PLANOS, fees join MENSALIDADES on his MODALIDADE. The arg
    // call applies to this literal alone, before the conditions are added, so their text is not
    // searched for place markers.
    q.sql = QStringLiteral(
                "SELECT A.CODIGO, A.DESCRICAO, B.MATRICULA, B.NOME, B.SAIDA, B.EMAIL, B.USUARIO, B.RECEPCIONISTA FROM %1 A"
                " JOIN ALUNOS B ON B.%2 = A.CODIGO")
                .arg(choice.plans ? QStringLiteral("PLANOS") : QStringLiteral("MENSALIDADES"),
                    choice.plans ? QStringLiteral("PLANOS") : QStringLiteral("MODALIDADE"))
        + where.sql()
        + memberOrder(options, QStringLiteral("B"), planLeading(choice, QStringLiteral("B"), QStringLiteral("A"), emailList));
    return q;
}

db::BuiltQuery CONSULTA_NOVOS(const db::Dialect& d, const MemberQueryOptions& options, const PlanChoice& choice, bool emailList)
{
    db::BuiltQuery q;
    db::Conditions where;
    const QString code = choice.plans ? QStringLiteral("A.PLANOS") : QStringLiteral("A.MODALIDADE");
    where.add(QStringLiteral("%1 >= :MCODINICIAL AND %1 <= :MCODFINAL").arg(code));
    q.params = { { QStringLiteral(":MCODINICIAL"), choice.first }, { QStringLiteral(":MCODFINAL"), choice.last } };
    if (!choice.plans)
        where.add(QStringLiteral("A.PLANOS IS NULL OR A.PLANOS = ''"));
    // Active members only, of either sex, whatever the options say.
    where.add(QStringLiteral("A.SAIDA IS NULL"));
    // Despite its name, addExitRange filters the registration period here. Take a member included
    // on 10/03/2020 and registered on 05/02/2024: a period of February 2024 lists him under kind 1
    // and under all, but not as new; March 2020 lists him as new only.
    const bool novos = options.memberKind == 0;
    addExitRange(d, where, q.params, novos ? QStringLiteral("A.DATA_INCLUSAO") : QStringLiteral("A.DATA_CADASTRADO"), choice.from,
        choice.to);
    // A returning member is one whose two dates differ. If either date is null the comparison is
    // not true in SQL, and the member is left out.
    if (options.memberKind == 1)
        where.add(QStringLiteral("A.DATA_CADASTRADO <> A.DATA_INCLUSAO"));
    // addMemberConditions is not called in this function, so the e-mail list has to state its own
    // conditions.
    if (emailList)
        where.add(QStringLiteral("A.EMAIL IS NOT NULL AND A.RECEBER_EMAIL = 'Sim'"));
    // The aliases are the reverse of planQuery's: A is the member and B the plan or fee. The
    // result names CODIGO and DESCRICAO stay the same, which lets one layout serve both queries.
    q.sql = QStringLiteral("SELECT A.MATRICULA, A.DATA_CADASTRADO, A.NOME, A.TELEFONE, B.CODIGO, B.DESCRICAO, A.EMAIL, A.USUARIO,"
                           " A.RECEPCIONISTA, A.DATA_INCLUSAO FROM ALUNOS A JOIN %1 B ON B.CODIGO = %2")
                .arg(choice.plans ? QStringLiteral("PLANOS") : QStringLiteral("MENSALIDADES"), code)
        + where.sql()
        + memberOrder(options, QStringLiteral("A"), planLeading(choice, QStringLiteral("A"), QStringLiteral("B"), emailList));
    return q;
}

std::unique_ptr<report::Report> TFRMIMPPORPLAN(db::Connection& c, const MemberQueryOptions& options, const PlanChoice& choice)
{
    const bool news = newMembersListing(options);
    const QString kind = choice.plans ? QStringLiteral("Planos") : QStringLiteral("Mensalidades");
    static const char* const kTypes[] = { "Novos", "Retornos", "Todos" };
    const QString title = news
        ? QStringLiteral("Consulta de %1 Alunos por %2").arg(QLatin1String(kTypes[qBound(0, options.memberKind, 2)]), kind)
        : choice.plans ? QStringLiteral("Consulta de Planos por Alunos")
                       : QStringLiteral("Consulta de Mensalidades por Alunos");
    auto r = std::make_unique<report::Report>(title);
    QList<report::Column> columns;
    if (news) {
        report::listingPage(*r, QStringLiteral("De: ") + choice.from.toString(QStringLiteral("dd/MM/yyyy")),
            QStringLiteral("a ") + choice.to.toString(QStringLiteral("dd/MM/yyyy")));
        // Shows the same date that CONSULTA_NOVOS filters by, so each printed date lies in the
        // period of the heading.
        report::Column date { QStringLiteral("Data"),
            options.memberKind == 0 ? QStringLiteral("DATA_INCLUSAO") : QStringLiteral("DATA_CADASTRADO"), 22 };
        date.date = true;
        columns = { blankColumn(choice.plans ? QStringLiteral("Plano") : QStringLiteral("Mensalidade"), 24), date,
            { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 24 },
            { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 70 },
            { QStringLiteral("Telefone"), QStringLiteral("TELEFONE"), 30 } };
    } else {
        report::listingPage(*r, choice.first, choice.last);
        columns = { blankColumn(QStringLiteral("Código"), 14),
            blankColumn(choice.plans ? QStringLiteral("Plano") : QStringLiteral("Modalidade"), 50),
            { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 24 },
            { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 80 } };
    }
    report::listingColumns(*r, columns);
    // The person's group is made before the code group because it is the outer one, in the order
    // of the keys from planLeading.
    if (choice.byPerson) {
        const QString column = personColumn(choice);
        report::Group& person = r->group(column);
        report::Band& head = person.header(6);
        head.label(0, 0.5, 30, 5, QStringLiteral("Recepcionista")).bold();
        head.field(32, 0.5, 10, 5, column).bold();
        // The few names read beforehand: no look-up while the listing streams.
        QHash<QString, QString> names;
        db::Query n(c,
            QStringLiteral("SELECT CODIGO, NOME FROM %1")
                .arg(choice.receptionist ? QStringLiteral("OPERADORES") : QStringLiteral("USUARIOS")));
        n.exec();
        while (n.next())
            names.insert(n.text(QStringLiteral("CODIGO")), n.text(QStringLiteral("NOME")));
        // The lambda keeps a copy of the hash, which outlives the local one. A code that is no
        // longer in the table prints "Excluído" beside the code itself.
        head.expr(44, 0.5, 100, 5,
                [names, column](const report::Context& ctx) { return names.value(ctx.text(column), QStringLiteral("Excluído")); })
            .bold();
        report::listingTotals(
            person.footer(7), QStringLiteral("Total de Aluno(s) por Recepcionista:"), columns, {}, report::kShortCountMask);
    }
    report::Group& g = r->group(QStringLiteral("CODIGO"));
    g.header(6).field(0, 0.5, 14, 5, QStringLiteral("CODIGO")).bold();
    g.header(6).field(16, 0.5, 90, 5, QStringLiteral("DESCRICAO")).bold();
    const QString footer = !news ? QStringLiteral("Total de Aluno(s) : ")
        : choice.plans           ? QStringLiteral("Total de Aluno(s) por Plano: ")
                                 : QStringLiteral("Total de Aluno(s) por Mensalidade : ");
    report::listingTotals(g.footer(7), footer, columns, {}, report::kShortCountMask);
    report::listingTotals(r->summary(7),
        news ? QStringLiteral("Total Geral de Aluno(s) : ") : QStringLiteral("Total de Aluno(s) Geral : "), columns, {},
        report::kShortCountMask);
    return r;
}

} // namespace qv::memberstatus
