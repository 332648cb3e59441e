/*
 * Builds the SQL and the printed layouts for listings of members by one column's value, by age and
 * by birthday, and a birthday letter. Each query has a matching layout, which reads the columns by
 * name and groups by the field the query sorts on, so the two change together. Typed criteria are
 * checked first, and a bad one comes back as a BadCriterion with the text to show. The age listing
 * takes an extra step: refillAges works out the ages into a scratch table, and ageListing then
 * reads that table.
 */
#include "memberstatus/valuequeries.h"

#include "core/clock.h"
#include "core/globals.h"
#include "core/routines.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"
#include "platform/report/listing.h"

namespace qv::memberstatus {
namespace {

// The members point to string literals, which live as long as the program, so a shape can be
// copied and returned freely. The alias must be the one used in the select, because conditions on
// the member are written with it.
struct ValueShape {
    const char* column; // the member's column
    const char* select; // what the listing reads
    const char* alias; // of ALUNOS
};

ValueShape shapeOf(MemberValue value)
{
    // Email leaves the switch and uses the return at the end, so the function gives a shape on
    // every path. Note and Discount read the same columns and differ in the column they filter on.
    switch (value) {
    case MemberValue::Message:
        return { "MENSAGEM", "SELECT MENSAGEM, MATRICULA, NOME FROM ALUNOS", "" };
    case MemberValue::Note:
        return { "OBSERVACAO", "SELECT OBSERVACAO, MATRICULA, NOME, DESCONTO, EMAIL FROM ALUNOS A", "A" };
    case MemberValue::Discount:
        return { "DESCONTO", "SELECT OBSERVACAO, MATRICULA, NOME, DESCONTO, EMAIL FROM ALUNOS A", "A" };
    case MemberValue::Email:
        break;
    }
    return { "EMAIL", "SELECT A.EMAIL, A.MATRICULA, A.NOME FROM ALUNOS A", "A" };
}

// A number as typed on a Brazilian desk or not: "10", "10,5", "10.5".
std::optional<double> typedNumber(const QString& text)
{
    bool ok = false;
    // Comma and point both end up as a decimal point: "10,5" gives 10.5. "1.000,5" becomes
    // "1.000.5", which is no number, and neither is blank text; both give nullopt.
    const double v = QString(text.trimmed()).replace(u',', u'.').toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

// Combines what was typed with withBlank. Text typed alone must equal the column; with withBlank
// it also takes members without a value. Nothing typed means members with a value, or no condition
// on the column at all if withBlank is set. A discount is compared as a number and ignores
// withBlank once one is typed.
std::variant<db::BuiltQuery, BadCriterion> valueQuery(
    MemberValue value, const MemberQueryOptions& options, const QString& typed, bool withBlank, bool emailList)
{
    const ValueShape shape = shapeOf(value);
    const QString column = QString::fromLatin1(shape.column);
    // Cut to 40 characters first and trimmed afterwards, so blanks in front count towards the 40.
    const QString criterion = typed.left(40).trimmed();
    db::BuiltQuery q;
    db::Conditions where;
    if (value == MemberValue::Discount) {
        if (!criterion.isEmpty()) {
            // Text that is no number is refused here, before any SQL is put together. "10,5" is
            // bound as the number 10.5 and not as text.
            const std::optional<double> number = typedNumber(criterion);
            if (!number)
                return BadCriterion { QStringLiteral("Desconto(s)") };
            where.add(QStringLiteral("DESCONTO = :MINICIAL"));
            q.params.append({ QStringLiteral(":MINICIAL"), *number });
        } else if (!withBlank) {
            where.add(QStringLiteral("DESCONTO >= 0"));
        }
    } else if (!criterion.isEmpty()) {
        where.add(withBlank ? QStringLiteral("%1 = :MINICIAL OR %1 IS NULL OR %1 = ''").arg(column)
                            : column + QStringLiteral(" = :MINICIAL"));
        q.params.append({ QStringLiteral(":MINICIAL"), criterion });
    } else if (!withBlank) {
        where.add(QStringLiteral("%1 IS NOT NULL AND %1 <> ''").arg(column));
    }
    // The e-mail window's own list takes every address, accepted or not.
    addMemberConditions(where, q.params, options, QString::fromLatin1(shape.alias), emailList && value != MemberValue::Email);
    // The where clause is written out only now that all conditions are in it. An e-mail list is
    // sorted by address; a listing by its own column, which keeps the members of one group of
    // valueLayout together.
    q.sql = QString::fromLatin1(shape.select) + where.sql()
        + memberOrder(options, QString(), { emailList ? QStringLiteral("EMAIL") : column });
    return q;
}

QString valueTitle(MemberValue value)
{
    switch (value) {
    case MemberValue::Message:
        return QStringLiteral("Consulta por Mensagem(ns)");
    case MemberValue::Note:
        return QStringLiteral("Consulta por Observação(ões)");
    case MemberValue::Discount:
        return QStringLiteral("Consulta por Desconto(s)");
    case MemberValue::Email:
        break;
    }
    return QStringLiteral("Consulta por Email");
}

std::unique_ptr<report::Report> valueLayout(MemberValue value, const QString& criterion)
{
    auto r = std::make_unique<report::Report>(valueTitle(value));
    const bool discount = value == MemberValue::Discount;
    const QString all = discount || value == MemberValue::Email ? QStringLiteral("Todos") : QStringLiteral("Todas");
    const QString label = value == MemberValue::Message ? QStringLiteral("Mensagem :")
        : value == MemberValue::Note                    ? QStringLiteral("Observação :")
        : discount                                      ? QStringLiteral("Desconto :")
                                                        : QStringLiteral("Email :");
    report::listingPage(*r, label + u' ' + (criterion.trimmed().isEmpty() ? all : criterion.trimmed()));
    const QString column = QString::fromLatin1(shapeOf(value).column);
    const QString caption = value == MemberValue::Message ? QStringLiteral("Mensagem")
        : value == MemberValue::Note                      ? QStringLiteral("Observação")
        : discount                                        ? QStringLiteral("Desconto")
                                                          : QStringLiteral("Email");
    // Note and Discount print their value once, in the header of a group. Their first column is
    // then narrower and stays empty, and only keeps the place and the caption above the group
    // headers.
    const bool grouped = value == MemberValue::Note || discount;
    QList<report::Column> columns { { caption, grouped ? QString() : column, grouped ? 40.0 : 70.0 },
        { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 24 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 80 } };
    if (grouped)
        columns[0].text = [](const report::Context&) { return QString(); };
    report::listingColumns(*r, columns);
    if (grouped) {
        // Grouping works on neighbouring rows, so the rows have to arrive sorted by the same
        // column. Each group gets its own count, and the summary gives the count over all of them.
        report::Group& g = r->group(column);
        report::Element& head = g.header(6).field(0, 0.5, 60, 5, column);
        head.bold();
        if (discount)
            head.mask(QStringLiteral("#0.##"));
        report::listingTotals(g.footer(7), QStringLiteral("Total de Aluno(s) : "), columns, {}, QStringLiteral("###0"));
        report::listingTotals(r->summary(7), QStringLiteral("Total de Aluno(s) Geral : "), columns, {}, QStringLiteral("###0"));
    } else {
        // The e-mail listing opens a group for its continuation line alone. It has no group
        // footer, so members are counted only in the summary.
        if (value == MemberValue::Email)
            r->group(QStringLiteral("EMAIL")).continuation(6).expr(0, 0, 120, 5, [](const report::Context& c) {
                return c.text(QStringLiteral("EMAIL")) + QStringLiteral("    cont.");
            });
        report::listingTotals(r->summary(7), QStringLiteral("Total de Aluno(s) : "), columns, {}, QStringLiteral("###0"));
    }
    return r;
}

// ---------------------------------------------------------------- by age

std::variant<AgeRange, BadCriterion> ageRange(const QString& first, const QString& last)
{
    // Both ends must be whole numbers, so a blank one is refused too. "18" and "25" give a range,
    // "20" and "20" a single age, and "30" and "20" the second message.
    bool okFirst = false, okLast = false;
    const int a = first.trimmed().toInt(&okFirst);
    const int b = last.trimmed().toInt(&okLast);
    if (!okFirst || !okLast)
        return BadCriterion { QStringLiteral("Idade") };
    if (b < a)
        return BadCriterion { QStringLiteral("Idade Inicial maior que Final") };
    return AgeRange { a, b };
}

db::BuiltQuery ageQuery(const MemberQueryOptions& options, bool emailList)
{
    // Ages are not filtered here: the callers work them out from DATA_NASCIMENTO row by row. With
    // emailList the rows are sorted by address, on which ageAddresses relies.
    db::BuiltQuery q;
    db::Conditions where;
    where.add(QStringLiteral("MATRICULA IS NOT NULL"));
    addMemberConditions(where, q.params, options, QString(), emailList);
    q.sql = QStringLiteral(
                "SELECT MATRICULA, NOME, TELEFONE, TELEFONECOM, TELEFONE_CELULAR, RADIO, SAIDA, DATA_NASCIMENTO, SEXO, EMAIL "
                "FROM ALUNOS")
        + where.sql() + memberOrder(options, QString(), emailList ? QStringList { QStringLiteral("EMAIL") } : QStringList {});
    return q;
}

db::TableDef ageScratchTable()
{
    // The names must match those refillAges inserts and ageLayout prints. IDADE has no counterpart
    // in ALUNOS; it holds the age worked out when the table was filled.
    db::TableDef t(QStringLiteral("TempIdadeAlunos"));
    t.col(QStringLiteral("MATRICULA"), QStringLiteral("nvarchar(10)"))
        .col(QStringLiteral("NOME"), QStringLiteral("nvarchar(35)"))
        .col(QStringLiteral("TELEFONE"), QStringLiteral("nvarchar(14)"))
        .col(QStringLiteral("TELEFONECOM"), QStringLiteral("nvarchar(14)"))
        .col(QStringLiteral("TELEFONE_CELULAR"), QStringLiteral("nvarchar(14)"))
        .col(QStringLiteral("RADIO"), QStringLiteral("nvarchar(20)"))
        .col(QStringLiteral("IDADE"), QStringLiteral("smallint"));
    return t;
}

void refillAges(db::Connection& c, const MemberQueryOptions& options, const AgeRange& range)
{
    // Deleting the old rows and inserting the new ones belong to one transaction. If something
    // throws on the way, commit is not reached, and the half-filled table is not made permanent.
    db::Transaction tx(c);
    c.exec(QStringLiteral("DELETE FROM TempIdadeAlunos"));
    db::Query q = ageQuery(options, false).query(c);
    q.exec();
    while (q.next()) {
        // A member without a birth date has no age to list.
        const QDate birth = q.date(QStringLiteral("DATA_NASCIMENTO"));
        if (!birth.isValid())
            continue;
        // The age is worked out in the program and stored, so the listing can sort and group by it
        // with plain SQL.
        const int age = CALCULA_IDADE(birth);
        if (!range.contains(age))
            continue;
        db::insertRow(c, QStringLiteral("TempIdadeAlunos"),
            { { QStringLiteral("MATRICULA"), q.text(QStringLiteral("MATRICULA")) },
                { QStringLiteral("NOME"), q.text(QStringLiteral("NOME")) },
                { QStringLiteral("TELEFONE"), q.text(QStringLiteral("TELEFONE")) }, { QStringLiteral("IDADE"), age },
                { QStringLiteral("TELEFONECOM"), q.text(QStringLiteral("TELEFONECOM")) },
                { QStringLiteral("TELEFONE_CELULAR"), q.text(QStringLiteral("TELEFONE_CELULAR")) },
                { QStringLiteral("RADIO"), q.text(QStringLiteral("RADIO")) } });
    }
    tx.commit();
}

QStringList ageAddresses(db::Connection& c, const MemberQueryOptions& options, const AgeRange& range)
{
    QStringList addresses;
    db::Query q = ageQuery(options, true).query(c);
    q.exec();
    while (q.next()) {
        const QDate birth = q.date(QStringLiteral("DATA_NASCIMENTO"));
        const QString address = q.text(QStringLiteral("EMAIL")).trimmed();
        // The cheap tests come first, and the birth date must be known to be valid before an age
        // is worked out from it.
        if (!birth.isValid() || address.isEmpty() || !range.contains(CALCULA_IDADE(birth)))
            continue;
        // Compared with the last address listed, not with the row before.
        if (addresses.isEmpty() || addresses.last() != address)
            addresses << address;
    }
    return addresses;
}

db::BuiltQuery ageListing(const MemberQueryOptions& options)
{
    // Reads what refillAges left behind, so that must have run for the same choice first. The
    // member conditions were applied there, which is why no parameters are needed. IDADE is handed
    // over as a sort field for the groups of ageLayout.
    return { QStringLiteral("SELECT * FROM TempIdadeAlunos") + memberOrder(options, QString(), { QStringLiteral("IDADE") }), {} };
}

std::unique_ptr<report::Report> ageLayout(const AgeRange& range, bool marketing)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Relatório  de Alunos por Idade"));
    r->heading(QStringLiteral("Consulta Alunos por Idade"));
    report::listingPage(*r, QString::number(range.first), QString::number(range.last));
    // Without marketing the phone columns stay in place with a blank caption and blank text, so
    // the other columns keep their positions. The field name remains set, but the text function
    // answers instead.
    const auto phone = [marketing](const char* caption, const char* field) {
        report::Column c { marketing ? QString::fromUtf8(caption) : QStringLiteral(" "), QString::fromLatin1(field), 26 };
        if (!marketing)
            c.text = [](const report::Context&) { return QString(); };
        return c;
    };
    // The age column is left blank on purpose, because the group header prints the age once above
    // its members.
    const QList<report::Column> columns { { QStringLiteral("Idade"), QString(), 12, Qt::AlignLeft, {}, false,
                                              [](const report::Context&) { return QString(); } },
        { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 22 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 60 }, phone("Residêncial", "TELEFONE"),
        phone("Trabalho", "TELEFONECOM"), phone("Celular", "TELEFONE_CELULAR"), phone("Rádio", "RADIO") };
    report::listingColumns(*r, columns);
    report::Group& g = r->group(QStringLiteral("IDADE"));
    g.header(6).field(0, 0.5, 12, 5, QStringLiteral("IDADE")).bold();
    report::listingTotals(g.footer(7), QStringLiteral("Total de Aluno(s) "), columns, {}, QStringLiteral("######0"));
    report::listingTotals(r->summary(7), QStringLiteral("Total Geral de Aluno(s) "), columns, {}, QStringLiteral("######0"));
    return r;
}

// ---------------------------------------------------------------- birthdays

std::optional<BadCriterion> checkBirthdayRange(BirthdayChoice& b, int year)
{
    // A day is checked against month and year, so 29 February passes for 2024 but not for 2023. A
    // month that is no number becomes 0, which makes every day invalid and gives the message for
    // the first day.
    const int month = b.month.toInt();
    const auto day = [&](QString& text, const char* detail) -> std::optional<BadCriterion> {
        bool ok = false;
        const int d = text.trimmed().toInt(&ok);
        if (!ok || !QDate(year, month, d).isValid())
            return BadCriterion { QString::fromLatin1(detail) };
        // Writes the day back into the choice with two digits, so "5" becomes "05" in what is
        // printed later. The first day is already rewritten when the last one is refused.
        text = QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
        return std::nullopt;
    };
    if (auto bad = day(b.firstDay, "Dia inicial"))
        return bad;
    if (auto bad = day(b.lastDay, "Dia final"))
        return bad;
    if (b.lastDay.toInt() < b.firstDay.toInt())
        return BadCriterion { QStringLiteral("DIA final menor que DIA inicial") };
    return std::nullopt;
}

db::BuiltQuery birthdayQuery(const db::Dialect& d, const MemberQueryOptions& options, const BirthdayChoice& b, bool emailList)
{
    db::BuiltQuery q;
    // Parameters and placeholders must go together, so the tests here repeat those in the lambda
    // below. A listing takes a range of days, the day "99" the whole month, and any other value
    // exactly that day.
    q.params = { { QStringLiteral(":MPMES"), b.month.toInt() } };
    if (b.listing)
        q.params << db::Params { { QStringLiteral(":MPDIA1"), b.firstDay.toInt() },
            { QStringLiteral(":MPDIA2"), b.lastDay.toInt() } };
    else if (b.day != QLatin1String("99"))
        q.params.append({ QStringLiteral(":MPDIA"), b.day.toInt() });
    // One select per birth date; the member's sex and situation filter each.
    const auto select = [&](const QString& birth, const QString& name, const QString& email) {
        const QString day = d.datePart(db::DatePart::Day, QStringLiteral("A.") + birth);
        db::Conditions where;
        where.add(d.datePart(db::DatePart::Month, QStringLiteral("A.") + birth) + QStringLiteral(" = :MPMES"));
        if (b.listing)
            where.add(day + QStringLiteral(" >= :MPDIA1")).add(day + QStringLiteral(" <= :MPDIA2"));
        else if (b.day != QLatin1String("99"))
            where.add(day + QStringLiteral(" = :MPDIA"));
        if (emailList)
            where.add(QStringLiteral("A.%1 IS NOT NULL AND A.RECEBER_EMAIL = 'Sim'").arg(email));
        // In a parents' run the lambda is called twice, and collecting its parameters would add
        // the same one twice. They are dropped here, and :MSEXO is added once further down for
        // both selects.
        db::Params unused;
        addMemberConditions(where, unused, options, QStringLiteral("A"));
        // The father's or mother's columns get the names of the member's own, so sorting and
        // layouts work alike for both. The join on 1 = 1 puts the letter text of SACVAR beside
        // each member, and as a left join it keeps the members when SACVAR has no row.
        return QStringLiteral("SELECT %1 AS DIA, A.MATRICULA, A.%2 AS NOME, A.%3 AS DATA_NASCIMENTO, A.TELEFONE, B.MEMOCARTA, "
                              "A.%4 AS EMAIL, A.TURMA_A, A.TURMA_B, A.TURMA_C, A.TURMA_D, A.TURMA_E, A.TURMA_F "
                              "FROM ALUNOS A LEFT JOIN SACVAR B ON 1 = 1")
                   .arg(day, name, birth, email)
            + where.sql();
    };
    // The letter T stands for no choice of sex, so no parameter is added for it. The test must
    // agree with the condition that addMemberConditions writes.
    if (options.sexLetter() != u'T')
        q.params.append({ QStringLiteral(":MSEXO"), QString(options.sexLetter()) });
    // UNION ALL keeps both rows when father and mother of one member have their birthdays in the
    // chosen period.
    q.sql = b.parents ? select(QStringLiteral("PAI_NASCIMENTO"), QStringLiteral("PAI"), QStringLiteral("PAI_EMAIL"))
            + QStringLiteral(" UNION ALL ")
            + select(QStringLiteral("MAE_NASCIMENTO"), QStringLiteral("MAE"), QStringLiteral("MAE_EMAIL"))
                      : select(QStringLiteral("DATA_NASCIMENTO"), QStringLiteral("NOME"), QStringLiteral("EMAIL"));
    // Sorted by the output names, which are the same in both halves of the union. DIA comes first
    // for the day groups of the layouts, and EMAIL when the rows serve as a mailing list.
    q.sql += QStringLiteral(" ORDER BY %1, %2")
                 .arg(emailList ? QStringLiteral("EMAIL") : QStringLiteral("DIA"),
                     options.order == MemberQueryOptions::ByMatricula ? QStringLiteral("MATRICULA") : QStringLiteral("NOME"));
    return q;
}

namespace {

// Shared by classDays and birthdayClassesLayout. It must contain each column that daysOf reads.
const QString kClassSelect
    = QStringLiteral("SELECT CODIGO, DOM, SEG, TER, QUA, QUI, SEX, SAB, HORA_INICIAL, HORA_FINAL FROM Turma");

// Days are written as digits from 1 for Sunday to 7 for Saturday, followed by the hours. A class
// on SEG, QUA and SEX from 07:00 to 08:00 gives "246 07:00 a 08:00".
QString daysOf(const db::Query& q)
{
    QString days;
    const char* const flags[] = { "DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SAB" };
    for (int i = 0; i < 7; ++i)
        if (q.value(QString::fromLatin1(flags[i])).toBool())
            days += QString::number(i + 1);
    return days + u' ' + q.dateTime(QStringLiteral("HORA_INICIAL")).toString(QStringLiteral("HH:mm")) + QStringLiteral(" a ")
        + q.dateTime(QStringLiteral("HORA_FINAL")).toString(QStringLiteral("HH:mm"));
}

} // namespace

QString classDays(db::Connection& c, const QString& code)
{
    db::Query q(c, kClassSelect + QStringLiteral(" WHERE CODIGO = :C"));
    q.bind(QStringLiteral(":C"), code);
    // A code without a row in Turma gives an empty string, not an error.
    return q.first() ? daysOf(q) : QString();
}

namespace {

// "Mês : 02" on the criterion line, "Dia : Todos", "Dia : 15" or "Dia : 10 a 20" under it.
void birthdayPage(report::Report& r, const BirthdayChoice& b)
{
    const QString day = b.listing      ? b.firstDay + QStringLiteral(" a ") + b.lastDay
        : b.day == QLatin1String("99") ? QStringLiteral("Todos")
                                       : b.day;
    report::listingPage(r, QStringLiteral("Mês : ") + b.month)
        .label(0, 19, 80, 5, QStringLiteral("Dia : ") + day)
        .name(QStringLiteral("QRLBLDIA"));
}

// The day group of the listings, left out of a "Listagem" run.
void birthdayGroups(report::Report& r, const BirthdayChoice& b, const QList<report::Column>& columns)
{
    if (b.listing)
        return;
    // Depends on birthdayQuery sorting by DIA; unsorted rows would open a new group at each change
    // of day.
    report::Group& g = r.group(QStringLiteral("DIA"));
    g.header(6).field(0, 0.5, 12, 5, QStringLiteral("DIA")).bold();
    g.continuation(6).expr(
        0, 0.5, 60, 5, [](const report::Context& c) { return c.text(QStringLiteral("DIA")) + QStringLiteral("    cont."); });
    report::listingTotals(g.footer(7), QStringLiteral("Total de Aluno(s) : "), columns, {}, QStringLiteral("###0"));
}

// For columns that keep their width and caption but print nothing in the rows.
const report::TextFn kBlank = [](const report::Context&) { return QString(); };

} // namespace

std::unique_ptr<report::Report> birthdayLayout(const BirthdayChoice& b, bool phone)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Consulta de Aniversariante(s)"));
    birthdayPage(*r, b);
    QList<report::Column> columns;
    if (!b.listing)
        columns.append({ QStringLiteral("Dia do Aniverário"), QString(), 32, Qt::AlignLeft, {}, false, kBlank });
    if (!b.parents)
        columns.append({ QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 24 });
    // The query names the parent's name NOME as well, so one field serves both cases and only the
    // caption changes. A parents' listing leaves out the member's number.
    columns.append({ b.parents ? QStringLiteral("Filiação") : QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 80 });
    report::Column phoneColumn { phone ? QStringLiteral("Telefone") : QStringLiteral(" "), QStringLiteral("TELEFONE"), 30 };
    if (!phone)
        phoneColumn.text = kBlank;
    // The column is added even without phones, blank, so the layout is the same either way. The
    // list must be complete before birthdayGroups, which uses it to place the totals.
    columns.append(phoneColumn);
    report::listingColumns(*r, columns);
    birthdayGroups(*r, b, columns);
    return r;
}

std::unique_ptr<report::Report> birthdayClassesLayout(db::Connection& c, const BirthdayChoice& b)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Consulta de Aniversariante(s)"));
    r->landscape();
    // Held by a shared pointer, because the column functions run while the report prints, after
    // this function has returned. Each keeps its own reference to the table.
    birthdayPage(*r, b);
    // The classes read before the members' rows, which some engines stream
    // on the same connection; a code not registered prints empty.
    auto known = std::make_shared<QHash<QString, QString>>();
    db::Query classes(c, kClassSelect);
    classes.exec();
    // Codes are trimmed here and again at the lookup, so padding in one of the tables does not
    // prevent a match.
    while (classes.next())
        known->insert(classes.text(QStringLiteral("CODIGO")).trimmed(), daysOf(classes));
    // Letter A reads TURMA_A from the row and prints the days found under that code. QHash::value
    // gives an empty string for an unknown code.
    const auto classColumn = [known](QChar letter) {
        const QString field = QStringLiteral("TURMA_") + letter;
        return report::Column { QStringLiteral("Dias - Turma ") + letter, QString(), 32, Qt::AlignLeft, {}, false,
            [known, field](const report::Context& x) { return known->value(x.text(field).trimmed()); } };
    };
    QList<report::Column> columns;
    if (!b.listing)
        columns.append({ QStringLiteral("Dia"), QString(), 10, Qt::AlignLeft, {}, false, kBlank });
    // Number and name share one column to leave room for the six class columns.
    columns.append({ QStringLiteral("Aluno"), QString(), 58, Qt::AlignLeft, {}, false,
        [](const report::Context& x) { return x.text(QStringLiteral("MATRICULA")) + u' ' + x.text(QStringLiteral("NOME")); } });
    for (const QChar letter : QStringLiteral("ABCDEF"))
        columns.append(classColumn(letter));
    report::listingColumns(*r, columns);
    birthdayGroups(*r, b, columns);
    return r;
}

std::unique_ptr<report::Report> birthdayLetter()
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Carta para aniversariantes"));
    r->portrait().margins(10);
    // Taken after orientation and margins are set, as the positions on the right are worked out
    // from it.
    const double w = r->width();
    // The detail band fills nearly the whole page. On paper 297 high it is 276, which leaves room
    // for margins of 10 above and below.
    report::Band& page = r->detail(r->paperSize().height() - 21);
    page.expr(0, 0, w, 8, [](const report::Context&) { return globals().NOME_ACADEMIA.str(); }).center().size(14).bold();
    page.label(0, 12, 25, 6, QStringLiteral("Matrícula :")).bold();
    page.field(25, 12, 40, 6, QStringLiteral("MATRICULA"));
    page.label(0, 18, 25, 6, QStringLiteral("Nome :")).bold();
    page.field(25, 18, 110, 6, QStringLiteral("NOME"));
    page.field(w - 40, 18, 40, 6, QStringLiteral("DATA_NASCIMENTO")).date().right();
    page.line(0, 26, w, 26);
    // The letter text comes from SACVAR through birthdayQuery. It starts at 30 and is 32 shorter
    // than the band: in a band of 276 it is 244 high and ends at 274.
    page.field(0, 30, w, page.height() - 32, QStringLiteral("MEMOCARTA")).wrap().size(11);
    // Each row starts a page of its own, which gives one letter per birthday.
    page.newPageAfter();
    return r;
}

} // namespace qv::memberstatus
