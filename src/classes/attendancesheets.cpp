/*
 * Fetches the rows for the printed attendance sheets and lays out the pages. sheetQuery pairs with
 * TFRMIMPPRESENCA, which groups members under an activity, fee or plan, while the class and
 * teacher queries pair with the two layouts in TFRMIMPTODASTURMAS. The queries come back already
 * executed and streaming, and the layouts read their columns by name, so a column renamed in the
 * SQL must be renamed in the layout too. For class and teacher sheets, classMeetings loads the
 * timetable once, and each printed row looks up its member's class codes there to get its weekday
 * digits. Weekdays are indexed Sunday first in ClassMeeting but Monday first in TeacherChoice.
 */
#include "classes/attendancesheets.h"
#include "classes/utf8.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/routines.h"
#include "platform/report/listing.h"
#include "platform/ui/entry.h"

#include <algorithm>

namespace qv::classes {
namespace {

// This order fixes both the order of the codes in memberClasses and that of the columns in every
// SQL list built from it.
const char* const kClassColumns[] = { "TURMA_A", "TURMA_B", "TURMA_C", "TURMA_D", "TURMA_E", "TURMA_F" };
// Sunday first, as the digits.
const char* const kDayColumns[] = { "DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SAB" };
// The teacher window's boxes, Monday first.
const char* const kBoxDays[] = { "SEG", "TER", "QUA", "QUI", "SEX", "SAB", "DOM" };

// Right edge for the rules and the rows of squares. It goes with the margins of 10 set in
// sheetPage, so a change to one calls for a look at the other.
constexpr double kLandscapeWidth = 277;

// Merges one class's weekdays into the digits collected so far, each digit once. A class on
// Tuesday and Thursday has days[2] and days[4] set and gives "35"; adding one on Monday and
// Thursday gives "235".
void addDigits(QString& digits, const ClassMeeting& m)
{
    for (int d = 0; d < 7; ++d) {
        const QChar digit(u'1' + d);
        if (m.days[size_t(d)] && !digits.contains(digit))
            digits += digit;
    }
    // Classes arrive in column order, not weekday order, so the string is sorted again after each
    // merge.
    std::sort(digits.begin(), digits.end());
}

// The alias must bring its own dot: "B." gives "B.TURMA_A, B.TURMA_B, ...", and an empty one gives
// bare names.
QString classColumnList(const QString& alias)
{
    QStringList cols;
    for (const char* c : kClassColumns)
        cols << alias + s(c);
    return cols.join(s(", "));
}

// Streaming is set before exec, and the query is returned already run, so a caller goes straight
// to next() and must not execute it again.
db::Query streamed(db::Connection& c, const QString& sql, const db::Params& params = {})
{
    db::Query q(c, sql);
    q.bind(params);
    q.setStreaming(true);
    q.exec();
    return q;
}

// Neighbouring squares share an edge because the step equals the size; n squares take exactly n *
// size of width.
void squares(report::Band& band, double x, double y, int n, double size)
{
    for (int i = 0; i < n; ++i)
        band.rect(x + i * size, y, size, size);
}

report::Band& sheetPage(report::Report& r)
{
    r.landscape().margins(10);
    return report::listingPage(r, QString());
}

QStringList rowClasses(const report::Context& ctx)
{
    return memberClasses([&ctx](const QString& column) { return ctx.value(column); });
}

} // namespace

// Reads the whole table into a map keyed by code. A day counts when its column is not zero, and
// kDayColumns must stay Sunday first, because index d later becomes the digit d + 1.
ClassMeetings classMeetings(db::Connection& c)
{
    db::Query q(
        c, s("SELECT CODIGO, DESCRICAO, CODIGO_PROF, HORA_INICIAL, HORA_FINAL, DOM, SEG, TER, QUA, QUI, SEX, SAB FROM Turma"));
    q.exec();
    ClassMeetings out;
    while (q.next()) {
        ClassMeeting m;
        m.code = q.text(s("CODIGO"));
        m.description = q.text(s("DESCRICAO"));
        m.teacher = q.text(s("CODIGO_PROF"));
        m.start = db::dateTimeFromDatabase(q.value(s("HORA_INICIAL"))).time();
        m.end = db::dateTimeFromDatabase(q.value(s("HORA_FINAL"))).time();
        for (int d = 0; d < 7; ++d)
            m.days[size_t(d)] = q.value(s(kDayColumns[d])).toInt() != 0;
        // The first of a doubled code, as a keyed look-up finds it.
        if (!out.contains(m.code))
            out.insert(m.code, m);
    }
    return out;
}

// Gives six entries in column order, whatever the row holds. A NULL column becomes a null string,
// which differs from an empty one: the digit functions skip entries by isNull().
QStringList memberClasses(const std::function<QVariant(const QString&)>& value)
{
    QStringList out;
    for (const char* c : kClassColumns) {
        const QVariant v = value(s(c));
        out << (v.isNull() ? QString() : v.toString());
    }
    return out;
}

// Matching is by prefix and case-sensitive: with "NA1" typed, a member in NA1, NA10 and HI2 gets
// the days of the first two. Blank text is a prefix of every code, so it leaves no class out. A
// code that is not in the register adds nothing.
QString ANOTA_DIAS(const QStringList& classes, const ClassMeetings& meetings, const QString& typed, bool allClasses)
{
    const QString wanted = typed.trimmed();
    QString digits;
    for (const QString& code : classes) {
        if (code.isNull())
            continue;
        if (!allClasses && code != typed && !code.startsWith(wanted))
            continue;
        const auto it = meetings.constFind(code);
        if (it != meetings.constEnd())
            addDigits(digits, *it);
    }
    return digits;
}

// Both hour limits are inclusive and are compared with the start of the class only. All weekdays
// of a matching class are printed, not just the ones ticked in the window, since the ticked days
// are not passed in.
QString PROFESSOR_ANOTA_DIAS(
    const QStringList& classes, const ClassMeetings& meetings, const QString& teacher, const QTime& first, const QTime& last)
{
    QString digits;
    for (const QString& code : classes) {
        if (code.isNull())
            continue;
        const auto it = meetings.constFind(code);
        if (it == meetings.constEnd() || it->teacher != teacher || it->start < first || it->start > last)
            continue;
        addDigits(digits, *it);
    }
    return digits;
}

namespace {

// The three kinds' lists; the code line only for one code, the order by
// code then number or name.
struct KindSql {
    // Stops inside the WHERE clause, so that codeLine can be appended as one more AND.
    const char* select;
    const char* codeLine;
    const char* param;
    const char* orderCode;
    // Alias of the member table. It varies by entry: A is the activity in the first select but the
    // member in the third.
    const char* member;
};
// No plan: an empty or blank code, NULL counting as empty.
const KindSql kKindSql[] = {
    { "SELECT A.CODIGO, A.DESCRICAO, B.MATRICULA, B.NOME FROM ATIVIDADES A, ALUNOS B, AlunosAtividades C "
      "WHERE (C.ATIVIDADE = A.CODIGO) AND (B.MATRICULA = C.MATRICULA) AND (B.SAIDA IS NULL)",
        " AND (A.CODIGO = :JMODALIDADE)", ":JMODALIDADE", "A.CODIGO", "B." },
    { "SELECT DISTINCT B.MATRICULA, B.NOME, C.CODIGO, C.DESCRICAO FROM ALUNOSATIVOS B, MENSALIDADES C "
      "WHERE (B.MODALIDADE = C.CODIGO) AND (COALESCE(TRIM(B.PLANOS), '') = '')",
        " AND (C.CODIGO = :JMODALIDADE)", ":JMODALIDADE", "C.CODIGO", "B." },
    { "SELECT A.MATRICULA, A.NOME, B.CODIGO, B.DESCRICAO FROM ALUNOS A, PLANOS B WHERE (A.PLANOS = B.CODIGO) AND (A.SAIDA IS "
      "NULL)",
        " AND (B.CODIGO = :JPLANO)", ":JPLANO", "B.CODIGO", "A." },
};

} // namespace

// Entries of kKindSql are picked by the enum's value, so both must keep the same order. Code "99"
// drops the condition and its parameter. Fee "12" by name ends in "AND (C.CODIGO = :JMODALIDADE)
// ORDER BY C.CODIGO, B.NOME". The code leads the order because TFRMIMPPRESENCA groups on CODIGO
// and needs equal codes together. A member with two activities comes back once under each.
db::Query sheetQuery(db::Connection& c, SheetKind kind, const QString& code, bool byName)
{
    const KindSql& k = kKindSql[int(kind)];
    const bool one = code != u"99";
    const QString order = s(k.orderCode) + s(", ") + s(k.member) + (byName ? s("NOME") : s("MATRICULA"));
    return streamed(c, s(k.select) + (one ? s(k.codeLine) : QString()) + s(" ORDER BY ") + order,
        one ? db::Params { { s(k.param), code } } : db::Params {});
}

// The unqualified name is the fee list; activities and plans have their own functions below.
db::Query LISTA_PRESENCA(db::Connection& c, const QString& code, bool byName)
{
    return sheetQuery(c, SheetKind::Fee, code, byName);
}
db::Query LISTA_PRESENCAATIV(db::Connection& c, const QString& code, bool byName)
{
    return sheetQuery(c, SheetKind::Activity, code, byName);
}
db::Query LISTA_PRESENCA_PLANO1(db::Connection& c, const QString& code, bool byName)
{
    return sheetQuery(c, SheetKind::Plan, code, byName);
}

namespace {

// The condition is SQL text built from fixed column names, while typed values travel in params.
// The brackets around %2 matter: the condition is a chain of ORs, and without them the SAIDA test
// would bind to its last term only. Grouping by all selected columns removes identical rows. All
// three texts go into one arg() call, so a percent sign inside one of them is not taken for a
// placeholder.
db::Query classMembers(db::Connection& c, const QString& condition, const db::Params& params, bool byName)
{
    const QString columns = classColumnList(QString());
    return streamed(c,
        s("SELECT MATRICULA, NOME, %1 FROM ALUNOS WHERE (%2) AND (SAIDA IS NULL) GROUP BY MATRICULA, NOME, %1 "
          "ORDER BY %3, %1")
            .arg(columns, condition, byName ? s("NOME") : s("MATRICULA")),
        params);
}

} // namespace

// Looks for the code in any of the six columns, with one parameter per column, such as :MTURMA_A.
// With partOfCode, "NA" is bound as "%NA%" and matches anywhere in a code. Blank text would then
// become "%%" and match any code that is not NULL; TFRMPRESENCA calls this only when something has
// been typed.
db::Query UMA_TURMA(db::Connection& c, const QString& typed, bool partOfCode, bool byName)
{
    const QString code = typed.trimmed();
    QStringList ors;
    db::Params params;
    for (const char* col : kClassColumns) {
        const QString param = s(":M") + s(col);
        ors << s("(%1 %2 %3)").arg(s(col), partOfCode ? s("LIKE") : s("="), param);
        params.append({ param, partOfCode ? s("%") + code + s("%") : code });
    }
    return classMembers(c, ors.join(s(" OR ")), params, byName);
}

// A NULL column fails the comparison just as a blank one does, so a member needs at least one real
// code to be listed.
db::Query TODAS_TURMAS(db::Connection& c, bool byName)
{
    QStringList ors;
    for (const char* col : kClassColumns)
        ors << s("(TRIM(%1) <> '')").arg(s(col));
    return classMembers(c, ors.join(s(" OR ")), {}, byName);
}

// Joins each active member to the teacher's classes through any of the six columns. The class must
// lie wholly within the hours: for 08:00 to 10:00, one from 09:00 to 10:00 is in and one from
// 09:30 to 10:30 is out.
db::Query PROFESSOR_TODAS_TURMAS(db::Connection& c, const TeacherChoice& choice)
{
    QStringList classOf, days;
    for (const char* col : kClassColumns)
        classOf << s("(A.CODIGO = B.%1)").arg(s(col));
    db::Params params { { s(":MPROFESSOR"), choice.teacher }, { s(":MHORA_INICIAL"), timeOfDay(choice.first) },
        { s(":MHORA_FINAL"), timeOfDay(choice.last) } };
    // Ticked days are alternatives: Monday and Wednesday give "(A.SEG = :MSEG) OR (A.QUA =
    // :MQUA)". With none ticked, "1 = 0" stands in below, since empty brackets would not be valid
    // SQL, and no rows come back.
    for (int d = 0; d < 7; ++d)
        if (choice.days[size_t(d)]) {
            const QString param = s(":M") + s(kBoxDays[d]);
            days << s("(A.%1 = %2)").arg(s(kBoxDays[d]), param);
            params.append({ param, 1 });
        }
    // Repeats the select list without the FUNCIONARIO alias, so a column added to one must be
    // added to both. No column of TURMA is in it, which folds a member with several matching
    // classes into one row.
    const QString grouped
        = s("B.MATRICULA, B.NOME, %1, C.NOME, B.TELEFONE_CELULAR, B.DATA_NASCIMENTO, B.EMAIL").arg(classColumnList(s("B.")));
    QString sql = s("SELECT B.MATRICULA, B.NOME, %1, C.NOME AS FUNCIONARIO, B.TELEFONE_CELULAR, B.DATA_NASCIMENTO, B.EMAIL "
                    "FROM ALUNOSATIVOS B, FUNCIONARIOS C, TURMA A WHERE (%2) AND (A.CODIGO_PROF = C.MATRICULA) "
                    "AND (A.CODIGO_PROF = :MPROFESSOR) AND (A.HORA_INICIAL >= :MHORA_INICIAL) AND (A.HORA_FINAL <= :MHORA_FINAL) "
                    "AND (%3)")
                      .arg(classColumnList(s("B.")), classOf.join(s(" OR ")), days.isEmpty() ? s("1 = 0") : days.join(s(" OR ")));
    if (choice.emailOnly)
        sql += s(" AND (B.EMAIL IS NOT NULL) AND (B.RECEBER_EMAIL = 'Sim')");
    sql += s(" GROUP BY ") + grouped + s(" ORDER BY ") + (choice.byName ? s("B.NOME, ") : s("B.MATRICULA, "))
        + classColumnList(s("B."));
    return streamed(c, sql, params);
}

// Reads the query to its end. Only neighbouring repeats are dropped: A, A, B, A gives A, B, A. The
// flag is needed because a null QString equals an empty one, so an empty address in the first row
// would otherwise pass for a repeat.
QStringList emailList(db::Query& q)
{
    QStringList out;
    QString previous;
    bool first = true;
    while (q.next()) {
        const QString address = q.text(s("EMAIL"));
        if (first || address != previous)
            out << address;
        first = false;
        previous = address;
    }
    return out;
}

// Text that cannot be read becomes a null QTime, so callers test isValid().
QTime typedHour(const QString& text)
{
    return ui::timeOf(text).value_or(QTime());
}

// The fullest form reads like "NA1 - Natação Horário: 08:00 à 09:00", followed by the teacher. It
// falls back step by step: blank text gives "Em Branco", and all classes or an unknown code give
// the text as typed. A partial code that is itself a full code gets the description and hours but
// no teacher.
QString classSheetCaption(db::Connection& c, const QString& typed, bool partOfCode, bool allClasses)
{
    const QString code = typed.trimmed();
    if (code.isEmpty())
        return s("Em Branco");
    if (allClasses)
        return code;
    db::Query q(c, s("SELECT CODIGO, DESCRICAO, HORA_INICIAL, HORA_FINAL, CODIGO_PROF FROM Turma WHERE CODIGO = :C"));
    q.bind(s(":C"), code);
    if (!q.first())
        return code;
    const auto hour
        = [&q](const char* column) { return db::dateTimeFromDatabase(q.value(s(column))).time().toString(s("hh:mm")); };
    QString text = q.text(s("CODIGO")) + s(" - ") + q.text(s("DESCRICAO")) + s(" Horário: ") + hour("HORA_INICIAL") + s(" à ")
        + hour("HORA_FINAL");
    if (partOfCode)
        return text;
    const QString teacher = q.text(s("CODIGO_PROF"));
    db::Query t(c, s("SELECT MATRICULA, NOME FROM Funcionarios WHERE MATRICULA = :M"));
    t.bind(s(":M"), teacher);
    // The empty test comes first, so a class without a teacher does not run the second look-up.
    if (!teacher.isEmpty() && t.first())
        text += s(" Professor:  ") + t.text(s("MATRICULA")) + s(" - ") + t.text(s("NOME"));
    return text;
}

// Rows must arrive sorted by CODIGO, as sheetQuery delivers them. The looks below follow the order
// of SheetKind.
std::unique_ptr<report::Report> TFRMIMPPRESENCA(SheetKind kind, const QString& code)
{
    struct Look {
        const char* name;
        const char* label;
        const char* column;
    };
    const Look looks[] = { { "TFRMIMPPRESENCA1", "Atividades:", "Atividade" },
        { "TFRMIMPPRESENCA", "Mensalidades:", "Modalidade" }, { "TFRMIMPPRESENCAGRADE", "Planos:", "Planos" } };
    const Look& look = looks[int(kind)];
    auto r = std::make_unique<report::Report>(s("Presença de Alunos"));
    report::Band& head = sheetPage(*r);
    head.label(0, 14, 27, 5, s(look.label)).bold();
    head.label(28, 14, 40, 5, code == u"99" ? s("Todas") : code).name(s("QRLBLMODALIDADES"));
    head.label(70, 14, 10, 5, s("Mês:")).bold();
    // Month and year are read from the clock when the band is printed, not when the report is
    // built.
    head.expr(80, 14, 10, 5, [](const report::Context&) { return Clock::today().toString(s("MM")); });
    head.label(92, 14, 10, 5, s("Ano:")).bold();
    head.expr(102, 14, 15, 5, [](const report::Context&) { return Clock::today().toString(s("yyyy")); });

    constexpr double sq = 5;
    // 35 squares of 5 take 175, so they start at 277 - 175 = 102. The name, from 27 with a width
    // of 73, ends at 100, just short of them.
    const double squaresAt = kLandscapeWidth - 35 * sq;
    report::Band& cols = r->columnHeader(7);
    cols.label(0, 1, 25, 5, s(look.column)).bold();
    cols.label(27, 1, 60, 5, s("Descrição")).bold();
    cols.line(0, 6.5, kLandscapeWidth, 6.5);

    report::Group& g = r->group(s("CODIGO"));
    report::Band& gh = g.header(8);
    gh.rect(0, 1, squaresAt - 1, sq);
    gh.field(1, 1.3, 24, 5, s("CODIGO")).bold();
    gh.field(27, 1.3, 70, 5, s("DESCRICAO")).bold();
    squares(gh, squaresAt, 1, 35, sq);

    report::Band& detail = r->detail(sq + 1);
    detail.field(0, 0.5, 25, 5, s("MATRICULA"));
    detail.field(27, 0.5, squaresAt - 29, 5, s("NOME")).underline();
    squares(detail, squaresAt, 0.5, 35, sq);

    report::Band& gf = g.footer(8);
    gf.label(0, 1, 40, 5, s("Total de Aluno(s) ")).bold();
    gf.count(40, 1, 15, 5).mask(s("######0")).right().bold();
    report::Band& sum = r->summary(10);
    sum.line(0, 1, kLandscapeWidth, 1);
    sum.label(0, 3, 45, 5, s("Total Geral de Aluno(s) ")).bold();
    sum.count(45, 3, 15, 5).mask(s("######0")).right().bold();
    return r;
}

namespace {

// The frame of both class-and-teacher sheets: digits box and 31 squares at the right.
constexpr double kDaySquare = 5.5;
// 31 squares of 5.5 take 170.5, which puts them at 106.5 and the digits box at 90.5. The box is 14
// wide, leaving a gap of 2.
constexpr double kSquaresAt = kLandscapeWidth - 31 * kDaySquare;
constexpr double kDigitsAt = kSquaresAt - 16;

// Adds what both sheets share. The member's name is left to the callers, because its width depends
// on their other columns.
void dayColumns(report::Report& r, report::Band& detail, const QString& digitsName,
    const std::function<QString(const report::Context&)>& digits)
{
    report::Band& cols = r.columnHeader(7);
    cols.label(0, 1, 22, 5, s("Matrícula")).bold();
    cols.label(24, 1, 40, 5, s("Nome")).bold();
    cols.label(kDigitsAt - 5, 1, 26, 5, s("Dias Semana")).bold();
    cols.line(0, 6.5, kLandscapeWidth, 6.5);
    detail.field(0, 0.5, 22, 5, s("MATRICULA"));
    detail.rect(kDigitsAt, 0.5, 14, kDaySquare);
    detail.expr(kDigitsAt, 0.8, 14, 5, digits).name(digitsName).center().bold();
    squares(detail, kSquaresAt, 0.5, 31, kDaySquare);
    report::Band& sum = r.summary(10);
    sum.line(0, 1, kLandscapeWidth, 1);
    sum.label(0, 3, 40, 5, s("Total de Aluno(s) ")).bold();
    sum.count(40, 3, 15, 5).mask(s("######0")).right().bold();
}

} // namespace

std::unique_ptr<report::Report> TFRMIMPTODASTURMAS::classSheet(
    const ClassMeetings& meetings, const QString& typed, bool partOfCode, bool allClasses, const QString& caption)
{
    (void)partOfCode;
    auto r = std::make_unique<report::Report>(
        allClasses ? s("Presença de Aluno em todas as Turmas") : s("Presença de Aluno na Turma"));
    report::Band& head = sheetPage(*r);
    const QString label = allClasses ? s("Filtro Turma:") : s("Turma:");
    head.label(0, 14, 25, 5, label).bold();
    head.label(25, 14, 180, 5, caption).name(s("QRLBLTURMA"));
    report::Band& detail = r->detail(kDaySquare + 1);
    detail.field(24, 0.5, kDigitsAt - 26, 5, s("NOME")).underline();
    // Everything is captured by value, since the digits are worked out while rows are laid out,
    // after this function has returned and its arguments may be gone.
    dayColumns(*r, detail, s("QRLBLDIAS"), [meetings, typed, allClasses](const report::Context& ctx) {
        return ANOTA_DIAS(rowClasses(ctx), meetings, typed, allClasses);
    });
    return r;
}

// Columns are placed from right to left. right starts at 88.5; the phone moves it to 58.5 and the
// age to 48.5, so the name's width shrinks from 62.5 to 22.5 with both shown.
std::unique_ptr<report::Report> TFRMIMPTODASTURMAS::teacherSheet(
    const ClassMeetings& meetings, const TeacherChoice& choice, const QString& teacherText, TeacherSheetColumns columns)
{
    auto r = std::make_unique<report::Report>(s("Presença de Aluno por Professor"));
    report::Band& head = sheetPage(*r);
    head.label(0, 14, 22, 5, s("Professor:")).bold();
    head.label(22, 14, 100, 5, teacherText).name(s("QRLBLPROFESSOR"));
    head.label(0, 19, 22, 5, s("Horário:")).bold();
    head.label(22, 19, 60, 5, choice.first.toString(s("hh:mm")) + s(" às ") + choice.last.toString(s("hh:mm")))
        .name(s("QRLBLHORARIO"));
    report::Band& detail = r->detail(kDaySquare + 1);
    // The optional columns take their room from the name.
    double right = kDigitsAt - 2;
    report::Band& cols = r->columnHeader(7);
    if (columns.phone) {
        right -= 30;
        cols.label(right, 1, 30, 5, s("Celular")).bold();
        detail.field(right, 0.5, 30, 5, s("TELEFONE_CELULAR"));
    }
    if (columns.age) {
        right -= 10;
        cols.label(right, 1, 8, 5, s("Id.")).bold().right();
        detail
            .expr(right, 0.5, 8, 5,
                [](const report::Context& ctx) {
                    // A missing birth date prints as blank instead of an age.
                    const QDate birth = ctx.row().date(s("DATA_NASCIMENTO"));
                    return birth.isValid() ? QString::number(CALCULA_IDADE(birth)) : QString();
                })
            .right();
    }
    detail.field(24, 0.5, right - 26, 5, s("NOME")).underline();
    const QString teacher = choice.teacher;
    const QTime first = choice.first, last = choice.last;
    dayColumns(*r, detail, s("QRLBLPROFESSORDIAS"), [meetings, teacher, first, last](const report::Context& ctx) {
        return PROFESSOR_ANOTA_DIAS(rowClasses(ctx), meetings, teacher, first, last);
    });
    (void)detail;
    return r;
}

} // namespace qv::classes
