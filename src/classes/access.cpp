/*
 * Reads the recorded entries for three uses: the list of one day, the access report and the
 * attendance statistics of classes. For the report, one AccessChoices value picks the query, the
 * layout number and the texts, so the same value has to go to all three steps or the columns will
 * not match the rows. Shared fragments write the period condition and bind its placeholders, and
 * each query adds its own filters around them. The statistics are worked out into rows whose
 * positions follow statisticsColumns, and a separate report prints them by those column names.
 */
#include "classes/access.h"
#include "classes/utf8.h"

#include "cashregister/cashdesk.h"
#include "platform/db/timeofday.h"
#include "platform/report/listing.h"
#include "settingsdata/parameterrow.h"

#include <array>

namespace qv::classes {
namespace {

// "hh:mm:ss", as the time-of-day fragment compares it.
QString timeText(const QTime& t)
{
    return t.toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

// Gives no day when there is no cash register at all, and none when the newest one has its termino
// set; otherwise the day is the one on which that register was opened, which need not be today.
std::optional<QDate> openAccessDay(db::Connection& c)
{
    const auto newest = cashregister::newestRegister(c);
    if (!newest || newest->termino)
        return std::nullopt;
    return newest->dataAbertura;
}

// ---------------------------------------------------------------- today's list

qint64 accessesOfDay(db::Connection& c, const QDate& day)
{
    // The day is passed as two bounds, itself and the next: 5 March is bound as 5 March and 6
    // March.
    return c
        .scalar(s("SELECT COUNT(*) FROM AcessoDia WHERE ") + c.dialect().dayRange(s("DATA"), s(":JDATA"), s(":JDATA1")),
            { { s(":JDATA"), day }, { s(":JDATA1"), day.addDays(1) } })
        .toLongLong();
}

// Builds the statement in three steps, the day, the filter and the order, then binds just the
// placeholders that were written. An empty edit overrides mode in the filter, though mode still
// decides the order when byHour is false.
QList<AccessRow> accessList(
    db::Connection& c, const QDate& day, AccessSearch mode, bool editEmpty, const QString& search, bool byHour)
{
    const db::Dialect& d = c.dialect();
    // The time of day alone, read as text: thousands of rows each day.
    QString sql = s("SELECT A.MATRICULA, %1 AS HORA, A.STATUS, A.NOME, A.CODIGO_FILIAL FROM AcessoDia A WHERE ")
                      .arg(db::timeOfDayRead(d, s("A.HORA")))
        + d.dayRange(s("A.DATA"), s(":JDATA"), s(":JDATA1"));
    // With nothing typed there is no :JMATRICULANOME in the statement, so the binding below is
    // skipped under the same condition. The number 9999999999 is left out in this case only; a
    // search can still find it.
    if (editEmpty)
        sql += s(" AND (A.MATRICULA <> '9999999999')");
    else if (mode == AccessSearch::Number)
        sql += s(" AND (A.MATRICULA = :JMATRICULANOME)");
    else
        sql += s(" AND ") + d.nameBegins(s("A.NOME"), s(":JMATRICULANOME"));
    // By hour, the latest entry comes first. The other two orders run forward in time within a
    // number or a name.
    if (byHour)
        sql += s(" ORDER BY A.HORA DESC");
    else if (mode == AccessSearch::Number)
        sql += s(" ORDER BY A.MATRICULA, A.HORA");
    else
        sql += s(" ORDER BY ") + d.nameOrder(s("A.NOME")) + s(", A.HORA");
    db::Query q(c, sql);
    q.bind(s(":JDATA"), day).bind(s(":JDATA1"), day.addDays(1));
    if (!editEmpty)
        q.bind(s(":JMATRICULANOME"), search);
    // A day's few thousand rows are read in one answer: fetched row by row
    // from PostgreSQL they cost half as much again as the statement.
    q.exec();
    QList<AccessRow> rows;
    // By position, in the statement's order: a name is a search at every value.
    enum { Matricula, Hora, Status, Nome, Filial };
    while (q.next())
        rows << AccessRow { q.text(Matricula), q.text(Nome), q.text(Status), q.time(Hora), q.value(Filial) };
    return rows;
}

// ---------------------------------------------------------------- the access report

namespace {

// This installation's unit number, as CODIGO_FILIAL holds it.
double thisUnit(db::Connection& c)
{
    return settingsdata::setting(c, settingsdata::ParameterTable::Sacvar, s("CLIENTE")).number();
}

// The period and hours of every access query.
QString periodCondition(const db::Dialect& d, const QString& alias)
{
    // The alias is passed with its dot ("A.") or empty. The hours apply to each day separately:
    // 08:00 to 10:00 over three days means those two hours on each of them, not one span. A first
    // hour later than the last matches nothing.
    const QString hour = db::timeOfDayOf(d, alias + s("HORA"));
    return d.dayRange(alias + s("DATA"), s(":MINICIAL"), s(":MFINAL")) + s(" AND ") + hour + s(" >= ")
        + db::timeOfDayOf(d, s(":MHINICIAL")) + s(" AND ") + hour + s(" <= ") + db::timeOfDayOf(d, s(":MHFINAL"));
}

// Fills the four placeholders of periodCondition; the two must change together. A period of 1 to
// 31 March is bound as 1 March and 1 April. hourTo has to be a whole minute, since QTime wraps at
// midnight: 23:59:30 plus 59 seconds would become 00:00:29.
void bindPeriod(db::Query& q, const AccessChoices& ch)
{
    q.bind(s(":MINICIAL"), ch.from).bind(s(":MFINAL"), ch.to.addDays(1));
    // The final minute is whole: 23:59 takes 23:59:59.
    q.bind(s(":MHINICIAL"), timeText(ch.hourFrom)).bind(s(":MHFINAL"), timeText(ch.hourTo.addSecs(59)));
}

// A range needs both ends; with just one typed, the code filter is dropped. The callers ask this
// once for the text and once for the bindings, so the two agree.
bool codeRange(const AccessChoices& ch)
{
    return !ch.firstCode.isEmpty() && !ch.lastCode.isEmpty();
}

// Streaming is set before the statement is executed. The parameter is a reference, so std::move is
// needed to hand the query on instead of copying it; the caller's own variable must not be used
// afterwards.
db::Query run(db::Query& q)
{
    q.setStreaming(true);
    q.exec();
    return std::move(q);
}

} // namespace

// Serves members and employees. Each optional filter ends with "AND " because the period condition
// always follows it; what comes after the period starts with " AND". The conditions are tested
// again in the same form when binding, so that no placeholder is left without a value.
db::Query RELATORIO_ACESSO(db::Connection& c, const AccessChoices& ch)
{
    // Synthetic and gympass count for members only; for employees they are ignored even when set.
    const bool employees = ch.kind == AccessKind::Employee;
    const bool synthetic = !employees && ch.synthetic;
    const bool gympass = !employees && ch.gympass;
    QString sql;
    if (synthetic && gympass)
        sql = s("SELECT DISTINCT A.MATRICULA, B.NOME ");
    else if (synthetic)
        sql = s("SELECT DISTINCT A.DATA, A.MATRICULA, B.NOME ");
    else
        sql = s("SELECT A.MATRICULA, A.DATA, A.HORA, A.STATUS, A.OBS, B.NOME ");
    if (employees) {
        sql += s("FROM Funcionarios B, AcessoFuncionarios A WHERE (A.MATRICULA = B.MATRICULA) AND ");
    } else {
        // An entry without a unit counts as this unit's own. RELATORIO_ACESSOFILIAL takes exactly
        // the others: unit filled in and different.
        sql += s("FROM ALUNOS B, Acesso A WHERE (A.MATRICULA = B.MATRICULA) AND "
                 "((A.CODIGO_FILIAL = :MFILIAL) OR (A.CODIGO_FILIAL IS NULL)) AND ");
        if (gympass)
            sql += s("(B.GYMPASS = 1) AND ");
    }
    if (codeRange(ch))
        sql += s("(A.MATRICULA >= :MATINICIAL) AND (A.MATRICULA <= :MATFINAL) AND ");
    // Stays invalid unless the filter is written, and so also tells the binding below whether
    // :MDATA exists.
    QDate expiredBefore;
    if (!employees && !synthetic && ch.expired != ExpiredEvaluation::None) {
        const bool medical = ch.expired == ExpiredEvaluation::Medical;
        const QString column = medical ? s("B.DATA_MEDICA") : s("B.DATA_FUNCIONAL");
        // Someone with no evaluation date counts as expired. The single arg call fills both places
        // of %1.
        sql += s("((%1 < :MDATA) OR (%1 IS NULL)) AND ").arg(column);
        const int months
            = settingsdata::setting(c, settingsdata::ParameterTable::Sacvar, medical ? s("PRAZOAVALMED") : s("PRAZOAVALFUN"))
                  .integer();
        // With a term of 6 months and today 31 August, the limit is the last day of February;
        // evaluations before that day are expired.
        expiredBefore = ch.today.addMonths(-months); // the day kept, or the month's last
    }
    sql += periodCondition(c.dialect(), s("A."));
    if (!employees && !ch.status.isEmpty())
        sql += s(" AND (A.STATUS = :MSTATUS)");
    // A distinct list is ordered by what it selects only.
    if (synthetic && gympass)
        sql += ch.order == AccessOrder::Name ? s(" ORDER BY B.NOME, A.MATRICULA") : s(" ORDER BY A.MATRICULA");
    else if (synthetic)
        sql += ch.order == AccessOrder::Name ? s(" ORDER BY A.DATA, B.NOME, A.MATRICULA") : s(" ORDER BY A.DATA, A.MATRICULA");
    else if (ch.order == AccessOrder::Number)
        sql += s(" ORDER BY A.DATA, A.MATRICULA, A.HORA");
    else if (ch.order == AccessOrder::Name)
        sql += s(" ORDER BY A.DATA, B.NOME, A.HORA");
    else
        sql += s(" ORDER BY A.DATA, A.HORA");

    db::Query q(c, sql);
    if (!employees)
        q.bind(s(":MFILIAL"), thisUnit(c));
    if (codeRange(ch))
        q.bind(s(":MATINICIAL"), ch.firstCode).bind(s(":MATFINAL"), ch.lastCode);
    if (expiredBefore.isValid())
        q.bind(s(":MDATA"), expiredBefore);
    bindPeriod(q, ch);
    if (!employees && !ch.status.isEmpty())
        q.bind(s(":MSTATUS"), ch.status);
    return run(q);
}

// Visitors are filtered by period and hours alone; code range, status and unit choices have no
// effect here.
db::Query RELATORIO_ACESSOVIS(db::Connection& c, const AccessChoices& ch)
{
    db::Query q(
        c, s("SELECT * FROM AcessoVisitantes WHERE ") + periodCondition(c.dialect(), QString()) + s(" ORDER BY DATA, HORA"));
    bindPeriod(q, ch);
    return run(q);
}

// The name is read from Acesso itself, without a join to ALUNOS, so a person missing from that
// table is still listed. An order by name has no branch of its own here and falls back to the
// hour.
db::Query RELATORIO_ACESSOFILIAL(db::Connection& c, const AccessChoices& ch)
{
    QString sql = s("SELECT MATRICULA, DATA, HORA, STATUS, OBS, NOME, CODIGO_FILIAL FROM Acesso "
                    "WHERE ((CODIGO_FILIAL <> :MFILIAL) AND (CODIGO_FILIAL IS NOT NULL)) AND ");
    if (codeRange(ch))
        sql += s("(MATRICULA >= :MATINICIAL) AND (MATRICULA <= :MATFINAL) AND ");
    sql += periodCondition(c.dialect(), QString());
    if (!ch.status.isEmpty())
        sql += s(" AND (STATUS = :MSTATUS)");
    sql += ch.order == AccessOrder::Number ? s(" ORDER BY DATA, CODIGO_FILIAL, MATRICULA, HORA")
                                           : s(" ORDER BY DATA, CODIGO_FILIAL, HORA");
    db::Query q(c, sql);
    q.bind(s(":MFILIAL"), thisUnit(c));
    if (codeRange(ch))
        q.bind(s(":MATINICIAL"), ch.firstCode).bind(s(":MATFINAL"), ch.lastCode);
    bindPeriod(q, ch);
    if (!ch.status.isEmpty())
        q.bind(s(":MSTATUS"), ch.status);
    return run(q);
}

// The default takes the remaining kinds, members and employees, which RELATORIO_ACESSO tells apart
// itself.
db::Query accessReportQuery(db::Connection& c, const AccessChoices& ch)
{
    switch (ch.kind) {
    case AccessKind::Visitor:
        return RELATORIO_ACESSOVIS(c, ch);
    case AccessKind::Branch:
        return RELATORIO_ACESSOFILIAL(c, ch);
    default:
        return RELATORIO_ACESSO(c, ch);
    }
}

// The number has to fit the query run for the same choices: 3 leaves out the hour, status and note
// columns, which the DISTINCT statements do not select. An employee report gets 1 even when
// synthetic is set.
int accessLayoutNumber(const AccessChoices& ch)
{
    if (ch.kind == AccessKind::Visitor)
        return 2;
    if (ch.kind == AccessKind::Branch)
        return 4;
    return ch.kind == AccessKind::Member && ch.synthetic ? 3 : 1;
}

// Puts the report together without reading any data. The layout is a number from
// accessLayoutNumber for the same choices, and the field names used here are columns of the query
// that goes with it. The four texts are printed as they are given.
std::unique_ptr<report::Report> TFRMREIMPCONTROLEACESSO(int layout, const AccessChoices& ch, const QString& fromText,
    const QString& toText, const QString& hourFromText, const QString& hourToText)
{
    const bool employees = ch.kind == AccessKind::Employee;
    const bool visitors = layout == 2;
    QString title;
    switch (layout) {
    case 2:
        title = s("Relatório de Controle de Acesso de Visitantes");
        break;
    case 3:
        title = s("Relatório de Controle de Acesso de Alunos - Sintético");
        break;
    case 4:
        title = s("Relatório de Controle de Acesso de Alunos - Filial");
        break;
    default:
        title = employees ? s("Relatório de Controle de Acesso de Funcionários") : s("Relatório de Controle de Acesso de Alunos");
    }
    if ((layout == 1 || layout == 3) && !employees && ch.gympass)
        title += s(" - Gympass");
    auto r = std::make_unique<report::Report>(title);
    r->margins(10);
    QString criteria = s("Hora : ") + hourFromText + s(" à ") + hourToText;
    // Mentioned only in the layout whose query applies the evaluation filter, so the heading does
    // not claim a selection that was not made.
    if (layout == 1 && !employees && ch.expired != ExpiredEvaluation::None)
        criteria += ch.expired == ExpiredEvaluation::Medical ? s("    Médica vencida") : s("    Funcional vencida");
    report::listingPage(*r, fromText, toText, criteria);

    const QString nameCaption = visitors ? s("Nome do Visitante") : employees ? s("Nome do Funcionário") : s("Nome do Aluno");
    QList<report::Column> columns { { visitors ? s("Matrícula") : s("Matrícula "), s("MATRICULA"), 25 } };
    if (layout != 3) {
        report::Column hour { s("Hora"), s("HORA"), 18 };
        // An entry without a valid time prints an empty cell. Visitors are shown with seconds, the
        // others to the minute.
        hour.text = [visitors](const report::Context& c) {
            const QDateTime t = c.row().dateTime(s("HORA"));
            return t.isValid() ? t.time().toString(visitors ? s("hh:mm:ss") : s("hh:mm")) : QString();
        };
        columns << hour;
    }
    // The name gives up 10 in layout 4 to make room for the unit column: the widths then total
    // 177, against 175 in layout 1 and 176 for visitors.
    columns << report::Column { nameCaption, s("NOME"), layout == 4 ? 70.0 : 80.0 };
    if (layout == 1 || layout == 4)
        columns << report::Column { s("Status"), s("STATUS"), 12 };
    if (layout != 3)
        columns << report::Column { s("Observação"), s("OBS"), visitors ? 45.0 : 40.0 };
    if (visitors)
        columns << report::Column { s("Us"), s("USUARIO"), 8 };
    if (layout == 4)
        columns << report::Column { s("Filial"), s("CODIGO_FILIAL"), 12, Qt::AlignRight, s("###0") };
    report::listingColumns(*r, columns);

    const QString who = visitors ? s("Visitante(s)") : employees ? s("Funcionário(s)") : s("Aluno(s)");
    // A synthetic list of partner members has no dates: one line per member.
    if (!(layout == 3 && ch.gympass)) {
        // Each query that reaches this point orders by DATA first, which keeps the rows of a day
        // together under one heading and one total.
        report::Group& g = r->group(s("DATA"));
        report::Band& head = g.header(7);
        head.label(0, 1, 15, 5, s("Data :")).bold();
        head.field(15, 1, 30, 5, s("DATA")).date().bold();
        report::Band& foot = g.footer(8);
        foot.line(0, 1, r->width(), 1);
        foot.label(0, 2, 70, 5, s("Total de ") + who + s(" na Data : ")).bold();
        foot.count(70, 2, 20, 5).mask(s("###0")).bold();
    }
    report::Band& summary = r->summary(9);
    summary.line(0, 1, r->width(), 1);
    summary.label(0, 3, 70, 5, s("Total de ") + who + s(" no Período : ")).bold();
    summary.count(70, 3, 20, 5).mask(s("###0")).bold();
    return r;
}

// ---------------------------------------------------------------- class statistics

namespace {

// Sunday first, as the weekday numbers count (1 Sunday .. 7 Saturday).
const std::array<const char*, 7> kFlags { "DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SAB" };
// The statistics list and its report both take the names from here, so they must stay as spelled;
// the first one differs in form from the rest, which is why these are written out whole and not
// built from a prefix.
const std::array<const char*, 7> kEntryColumns { "QTD_ALUNO_DOM", "QTD_ALUNOS_SEG", "QTD_ALUNOS_TEC", "QTD_ALUNOS_QUA",
    "QTD_ALUNOS_QUI", "QTD_ALUNOS_SEX", "QTD_ALUNOS_SAB" };
// Completes "QTD_DIAS_" and "MEDIA_". It is separate from kFlags because the third entry differs:
// TER is the flag in Turma, TEC the ending here.
const std::array<const char*, 7> kDaySuffix { "DOM", "SEG", "TEC", "QUA", "QUI", "SEX", "SAB" };

} // namespace

// Built once, on the first call, and returned by reference. Positions 0 to 3 describe the class, 4
// to 10 hold entries, 11 to 17 days, 18 to 24 averages and 25 to 27 the totals: 28 in all.
// RELATORIO_TURMAS writes by these numbers, so a column inserted here shifts its indexes.
const QStringList& statisticsColumns()
{
    static const QStringList columns = [] {
        QStringList c { s("Turma"), s("Descricao"), s("HORA_INICIAL"), s("HORA_FINAL") };
        for (const char* e : kEntryColumns)
            c << s(e);
        for (const char* d : kDaySuffix)
            c << s("QTD_DIAS_") + s(d);
        for (const char* d : kDaySuffix)
            c << s("MEDIA_") + s(d);
        c << s("QTD_ALUNOS_TUR") << s("QTD_DIAS_TUR") << s("MEDIA_TUR");
        return c;
    }();
    return columns;
}

// Counts how often each weekday falls in the period, then runs one counting query for each class
// and divides entries by days. An empty classCode takes all classes. Classes with no usable
// timetable or no entries give no row.
QList<QVariantList> RELATORIO_TURMAS(db::Connection& c, const QString& classCode, const QDate& first, const QDate& last)
{
    std::array<int, 7> weekdays {};
    // Qt numbers Monday 1 to Sunday 7, so the remainder puts Sunday at 0 and Saturday at 6, the
    // order of the arrays above. A period of 10 days starting on a Monday counts Monday, Tuesday
    // and Wednesday twice and the other days once.
    for (QDate d = first; d <= last; d = d.addDays(1))
        ++weekdays[d.dayOfWeek() % 7]; // Sunday (7) first

    QString classSql = s("SELECT CODIGO, DESCRICAO, HORA_INICIAL, HORA_FINAL, DOM, SEG, TER, QUA, QUI, SEX, SAB FROM Turma");
    if (!classCode.isEmpty())
        classSql += s(" WHERE CODIGO = :JCODIGO");
    classSql += s(" ORDER BY CODIGO");
    db::Query classes(c, classSql);
    if (!classCode.isEmpty())
        classes.bind(s(":JCODIGO"), classCode);
    classes.exec();

    const db::Dialect& d = c.dialect();
    const QString weekday = d.datePart(db::DatePart::Weekday, s("A.DATA"));
    const QString hour = d.datePart(db::DatePart::Hour, s("A.HORA"));
    QList<QVariantList> rows;
    // Each class's counted entries per weekday into its row (GERA_TEMPORARIO).
    while (classes.next()) {
        const QString code = classes.text(s("CODIGO"));
        const QDateTime start = classes.dateTime(s("HORA_INICIAL"));
        const QDateTime end = classes.dateTime(s("HORA_FINAL"));
        QStringList dayParams;
        db::Params params;
        // Collects the days on which the class meets: Monday and Wednesday give ":MDIA2, :MDIA4",
        // bound to 2 and 4.
        for (int i = 0; i < 7; ++i)
            if (classes.value(s(kFlags[i])).toBool()) {
                dayParams << s(":MDIA%1").arg(i + 1);
                params.append({ dayParams.last(), i + 1 });
            }
        // With no day the statement would hold an empty IN (), which is not valid SQL, and without
        // both times there are no hours to bind.
        if (dayParams.isEmpty() || !start.isValid() || !end.isValid())
            continue;
        // Each literal has its own arg call, so %2 means the hour in the first and the list of day
        // placeholders in the second. The inner SELECT keeps the entries of people who have this
        // class in any of the six TURMA columns for the bound month and year.
        QString sql = s("SELECT %1 AS DIASEMANA, COUNT(A.MATRICULA) AS TOTAL FROM Acesso A WHERE (%2 >= :MHORAINICIAL AND "
                        "%2 <= :MHORAFINAL) AND ")
                          .arg(weekday, hour)
            + d.dayRange(s("A.DATA"), s(":MINICIAL"), s(":MFINAL"))
            + s(" AND A.MATRICULA IN (SELECT B.MATRICULA FROM RECEB B WHERE (B.TURMA_A = :MTURMA_A OR "
                "B.TURMA_B = :MTURMA_B OR B.TURMA_C = :MTURMA_C OR B.TURMA_D = :MTURMA_D OR B.TURMA_E = :MTURMA_E "
                "OR B.TURMA_F = :MTURMA_F) AND B.MES = :MMES AND B.ANO = :MANO) AND %1 IN (%2) GROUP BY %1")
                  .arg(weekday, dayParams.join(s(", ")));
        db::Query q(c, sql);
        q.bind(params);
        // Whole hours are compared: a class from 18:00 to 19:00 binds 18 and 19, so an entry at
        // 19:40 is counted too.
        q.bind(s(":MHORAINICIAL"), start.time().hour()).bind(s(":MHORAFINAL"), end.time().hour());
        q.bind(s(":MINICIAL"), first).bind(s(":MFINAL"), last.addDays(1));
        for (const char* col : { ":MTURMA_A", ":MTURMA_B", ":MTURMA_C", ":MTURMA_D", ":MTURMA_E", ":MTURMA_F" })
            q.bind(s(col), code);
        // Month and year come from the last day of the period and are bound as text: 5 March 2024
        // gives "03" and "2024".
        q.bind(s(":MMES"), last.toString(s("MM"))).bind(s(":MANO"), last.toString(s("yyyy")));
        q.exec();

        // Cells not written below stay null, so a weekday without entries has no value rather than
        // 0.
        QVariantList row(statisticsColumns().size());
        row[0] = code;
        row[1] = classes.text(s("DESCRICAO"));
        row[2] = start;
        row[3] = end;
        int entries = 0, days = 0;
        bool any = false;
        while (q.next()) {
            const int day = q.integer(s("DIASEMANA"));
            // Guards the array and row indexes below, which are computed from day.
            if (day < 1 || day > 7)
                continue;
            const int total = q.integer(s("TOTAL"));
            const int counted = weekdays[day - 1];
            row[4 + day - 1] = total;
            row[11 + day - 1] = counted;
            // The conversion to double keeps the fraction: 30 entries over 4 Mondays give 7.5, not
            // 7.
            row[18 + day - 1] = counted ? QVariant(double(total) / counted) : QVariant();
            entries += total;
            days += counted;
            any = true;
        }
        if (!any)
            continue;
        row[25] = entries;
        row[26] = days;
        // The total is entries over days, not the mean of the daily averages: 40 entries on 4
        // Mondays and 30 on 5 Wednesdays give 70 / 9, about 7.8. Only weekdays that had entries
        // add their days.
        row[27] = days ? QVariant(double(entries) / days) : QVariant();
        rows << row;
    }
    return rows;
}

// Lays out the rows of RELATORIO_TURMAS as a table, one line for each class. It holds no figures
// itself; its fields find them by the names in statisticsColumns.
std::unique_ptr<report::Report> TFRMREIMPMESTATISTICA_FREQUENCIA_TRUMAS(const QString& fromText, const QString& toText)
{
    auto r = std::make_unique<report::Report>(s("Relatório de Estatística de Frequência de Turmas"));
    r->landscape().margins(10);
    report::listingPage(*r, fromText, toText);
    const double classWidth = 45;
    // Eight equal blocks, seven weekdays and the period, share what the class column leaves. A
    // width of 285 would give blocks of 30 and cells of 10.
    const double block = (r->width() - classWidth) / 8;
    const double cell = block / 3;
    const QStringList heads { s("Domingo"), s("Segunda"), s("Terça"), s("Quarta"), s("Quinta"), s("Sexta"), s("Sábado"),
        s("Período") };
    report::Band& head = r->columnHeader(12);
    head.label(0, 1, classWidth, 5, s("Turma")).bold();
    report::Band& detail = r->detail(11);
    detail.field(0, 0, 14, 5, s("Turma"));
    detail.field(14, 0, classWidth - 14, 5, s("Descricao"));
    detail.field(0, 5, 12, 5, s("HORA_INICIAL")).time(s("hh:mm"));
    detail.label(12, 5, 4, 5, s("-"));
    detail.field(16, 5, 12, 5, s("HORA_FINAL")).time(s("hh:mm"));
    // The last turn, i = 7, is the period block. It lies beyond the seven-entry arrays, so its
    // names are written out instead of being looked up.
    for (int i = 0; i < 8; ++i) {
        const double x = classWidth + i * block;
        head.label(x, 0, block, 5, heads[i]).center().bold();
        head.line(x, 0, x, 12);
        detail.line(x, 0, x, 11);
        const QString entries = i < 7 ? s(kEntryColumns[i]) : s("QTD_ALUNOS_TUR");
        const QString days = i < 7 ? s("QTD_DIAS_") + s(kDaySuffix[i]) : s("QTD_DIAS_TUR");
        const QString average = i < 7 ? s("MEDIA_") + s(kDaySuffix[i]) : s("MEDIA_TUR");
        const QStringList subs { s("Alunos"), s("Dias"), s("Média") };
        const QStringList fields { entries, days, average };
        for (int k = 0; k < 3; ++k) {
            // Each cell is drawn slightly narrower than its share, which keeps right-aligned text
            // off the vertical line of the next block.
            head.label(x + k * cell, 6, cell - 0.8, 5, subs[k]).right().size(7);
            detail.field(x + k * cell, 0, cell - 0.5, 5, fields[k]).right().size(7);
        }
    }
    head.line(0, 11.5, r->width(), 11.5);
    detail.line(0, 10.8, r->width(), 10.8);
    return r;
}

} // namespace qv::classes
