/*
 * Works out who is due a follow-up call for a base date and how many were called on it, then lays
 * out the pending ones as a report. Gera_Dados turns each positive delay into a due date and runs
 * that list, storing the results in the caller's DayLists; dayListsDocument later reads only that
 * structure, not the database. A list is one base SELECT on alias A with two endings, pending and
 * done, which share one set of named parameters. Visitors are judged by the call columns of their
 * own row, the other lists by rows in a log table.
 */
#include "followup/dayproductivity.h"

#include "core/exceptionlog.h"
#include "followup/release.h"
#include "followup/telecall.h"
#include "memberstatus/defaulters.h"
#include "platform/report/listing.h"
#include "platform/report/report.h"
#include "platform/report/rows.h"

#include <QRegularExpression>

namespace qv::followup {
namespace {

// Who a list considers and when a person is due on D; the pending and done
// conditions are added to it.
struct ListSql {
    // The alias must be A: the due conditions, the staff filter and the selected columns all name
    // it.
    QString from; // "ALUNOSATIVOS A ..."
    QString due; // conditions on A
    QString logTable; // none for visitors
};

// Covers the five lists that runPlainList handles. The defaulter lists take their rule from
// memberstatus in runDefaulters, so here they fall to the default and get empty strings, which
// would not make a valid statement.
ListSql listSql(DayList list, const db::Dialect& d)
{
    // The two parameters are the due date and the day after it, bound in listParams.
    const auto day
        = [&](const QString& column) { return d.dayRange(column, QStringLiteral(":JData"), QStringLiteral(":JData1")); };
    // One comparison splits the active members: equal dates make a New member, listed by
    // DATA_INCLUSAO, and different dates a Returning one, listed by DATA_CADASTRADO.
    const auto same = [&](const QString& op) {
        return d.dateOf(QStringLiteral("A.DATA_INCLUSAO")) + u' ' + op + u' ' + d.dateOf(QStringLiteral("A.DATA_CADASTRADO"));
    };
    switch (list) {
    // A member without a row in Acesso forms no group, so never gets on this list. With D on 10
    // March, a last access that day qualifies; a further one on 12 March raises MAX past the upper
    // bound.
    case Absent:
        // The latest access on D: later accesses put the member off the list.
        return { QStringLiteral("ALUNOSATIVOS A"),
            QStringLiteral("A.DATA_TRANCAMENTO IS NULL AND A.BOLSISTA = 0 AND A.MATRICULA IN (SELECT B.MATRICULA FROM Acesso B"
                           " GROUP BY B.MATRICULA HAVING MAX(B.DATA) >= :JData AND MAX(B.DATA) < :JData1)"),
            absentLog().table };
    case Dropouts:
        return { QStringLiteral("ALUNOS A"), day(QStringLiteral("A.SAIDA")), dropoutLog().table };
    case New:
        return { QStringLiteral("ALUNOSATIVOS A"),
            QStringLiteral("A.DATA_TRANCAMENTO IS NULL AND ") + same(QStringLiteral("=")) + QStringLiteral(" AND ")
                + day(QStringLiteral("A.DATA_INCLUSAO")),
            newLog().table };
    case Returning:
        return { QStringLiteral("ALUNOSATIVOS A"),
            QStringLiteral("A.DATA_TRANCAMENTO IS NULL AND ") + same(QStringLiteral("<>")) + QStringLiteral(" AND ")
                + day(QStringLiteral("A.DATA_CADASTRADO")),
            returningLog().table };
    case Visitors:
        return { QStringLiteral("Visitantes A"), day(QStringLiteral("A.DATA_CADASTRADO")), QString() };
    default:
        return {};
    }
}

// A call row of the person: reached for good, or called on or after the base date.
QString contacted(const QString& logTable, const QString& number)
{
    // Used negated to find who is pending. An unsuccessful call before the base date leaves the
    // person pending, while one from that date on removes them whatever its outcome. The test on
    // STATUS has no date bound, so an old successful contact also counts. The number argument is
    // an SQL expression such as A.MATRICULA, not a value.
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 T WHERE T.MATRICULA = %2 AND (T.STATUS = '%3' OR T.Data >= :NDATA))")
        .arg(logTable, number, kContactMade);
}
QString calledOnBase(const QString& logTable, const QString& number, const db::Dialect& d)
{
    // Any outcome counts, but only on the base day. The test in contacted has no upper bound, so a
    // call dated after the base day takes a person off the pending rows without adding to the done
    // count.
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 T WHERE T.MATRICULA = %2 AND %3)")
        .arg(logTable, number, d.dayRange(QStringLiteral("T.Data"), QStringLiteral(":NDATA"), QStringLiteral(":NDATA1")));
}

// Starts with AND, so it has to follow an existing condition. The parameter it names is bound by
// listParams under the same test on the code; the two must change together.
QString staffFilter(const DayLists& l, const QString& alias)
{
    if (l.code == kEverybody)
        return QString();
    return QStringLiteral(" AND %1.%2 = :JUsuario_Recepcionista")
        .arg(alias, l.receptionists ? QStringLiteral("RECEPCIONISTA") : QStringLiteral("USUARIO"));
}

// One set for every statement of a list, more than some of them name. With base 10 March and a
// delay of 3, :JData is 7 March, :JData1 8 March, :NDATA 10 March and :NDATA1 11 March.
db::Params listParams(const DayLists& l, const QDate& due)
{
    db::Params p { { QStringLiteral(":JData"), due }, { QStringLiteral(":JData1"), due.addDays(1) },
        { QStringLiteral(":NDATA"), l.base }, { QStringLiteral(":NDATA1"), l.base.addDays(1) } };
    if (l.code != kEverybody)
        p.append({ QStringLiteral(":JUsuario_Recepcionista"), l.code });
    return p;
}

// Binds only what the statement names.
db::Query prepared(db::Connection& c, const QString& sql, const db::Params& params)
{
    db::Query q(c, sql);
    // The lookahead stops a name from matching the start of a longer one: a plain search for
    // :NDATA would also hit a statement that holds only :NDATA1. The match is case sensitive, so a
    // parameter spelled differently in the SQL stays unbound.
    for (const db::Param& p : params)
        if (sql.contains(QRegularExpression(QRegularExpression::escape(p.name) + QStringLiteral("(?![A-Za-z0-9_])"))))
            q.bind(p.name, p.value);
    return q;
}

// The statement must select all four columns by these names, in any order.
QList<PendingRow> readRows(db::Query& q)
{
    QList<PendingRow> out;
    q.exec();
    while (q.next())
        out.append({ q.text(QStringLiteral("MATRICULA")), q.text(QStringLiteral("NOME")), q.text(QStringLiteral("USUARIO")),
            q.text(QStringLiteral("RECEPCIONISTA")) });
    return out;
}

int countRows(db::Connection& c, const QString& sql, const db::Params& params)
{
    // The statement becomes a derived table, which is why callers add ORDER BY only to the one
    // whose rows they read. Since calls are tested with EXISTS, a person called twice on the base
    // day counts once.
    db::Query q = prepared(c, QStringLiteral("SELECT COUNT(*) AS N FROM (") + sql + QStringLiteral(") X"), params);
    return q.first() ? q.integer(QStringLiteral("N")) : 0;
}

void runPlainList(db::Connection& c, DayLists& l, DayList list, const QDate& due)
{
    const db::Dialect& d = c.dialect();
    const ListSql s = listSql(list, d);
    const QString base = QStringLiteral("SELECT A.MATRICULA, A.NOME, A.USUARIO, A.RECEPCIONISTA FROM %1 WHERE %2%3")
                             .arg(s.from, s.due, staffFilter(l, QStringLiteral("A")));
    QString pending, done;
    if (list == Visitors) {
        // DATA_TELE is null for a visitor with no call date, and a comparison with null is not
        // true in SQL, hence the separate IS NULL branch.
        pending = base
            + QStringLiteral(" AND ((A.STATUS <> '%1' AND A.DATA_TELE < :NDATA) OR A.DATA_TELE IS NULL)").arg(kContactMade);
        done = base + QStringLiteral(" AND ")
            + d.dayRange(QStringLiteral("A.DATA_TELE"), QStringLiteral(":NDATA"), QStringLiteral(":NDATA1"));
    } else {
        pending = base + QStringLiteral(" AND NOT ") + contacted(s.logTable, QStringLiteral("A.MATRICULA"));
        done = base + QStringLiteral(" AND ") + calledOnBase(s.logTable, QStringLiteral("A.MATRICULA"), d);
    }
    const db::Params params = listParams(l, due);
    db::Query q = prepared(c, pending + QStringLiteral(" ORDER BY A.MATRICULA"), params);
    l.pending[list] = readRows(q);
    l.done[list] = countRows(c, done, params);
    // Set only after both queries have succeeded. If the count throws, the pending rows are
    // already stored but this flag has not been set.
    l.run[list] = true;
}

// Both defaulter lists of D.
void runDefaulters(db::Connection& c, DayLists& l, const QDate& due)
{
    for (DayList list : { DefaultersFee, DefaultersPlan }) {
        memberstatus::DefaulterChoice choice;
        choice.kind = list == DefaultersFee ? memberstatus::DefaulterKind::Fee : memberstatus::DefaulterKind::Plan;
        // Month, year and day all come from the one due date, which may lie in the month before
        // the base: 3 May with a delay of 5 gives 28 April, so month 4 and first day 28.
        choice.month = due.month();
        choice.year = due.year();
        choice.days = memberstatus::DueDays::Parcial;
        choice.firstDay = due.day();
        // Locked on the due date itself, not at the month's end.
        choice.lockDay = due;
        const db::BuiltQuery rule = memberstatus::defaulterQuery(c, choice);
        // The rule only supplies the member numbers; the outer SELECT adds the columns readRows
        // needs and the alias the staff filter names. IN keeps a member once even when the rule
        // returns several rows. Both texts go into a single arg call, so a percent sign inside the
        // rule's SQL is not taken for a placeholder.
        const QString base
            = QStringLiteral("SELECT A.MATRICULA, A.NOME, A.USUARIO, A.RECEPCIONISTA FROM ALUNOS A WHERE A.MATRICULA IN"
                             " (SELECT L.MATRICULA FROM (%1) L)%2")
                  .arg(rule.sql, staffFilter(l, QStringLiteral("A")));
        // The rule's own parameters must travel with the list's, as its SQL is embedded in both
        // statements.
        db::Params params = listParams(l, due) + rule.params;
        const QString log = defaulterLog().table;
        db::Query q = prepared(c,
            base + QStringLiteral(" AND NOT ") + contacted(log, QStringLiteral("A.MATRICULA"))
                + QStringLiteral(" ORDER BY A.MATRICULA"),
            params);
        l.pending[list] = readRows(q);
        l.done[list] = countRows(
            c, base + QStringLiteral(" AND ") + calledOnBase(log, QStringLiteral("A.MATRICULA"), c.dialect()), params);
        l.run[list] = true;
    }
}

} // namespace

StoredDelays readStoredDelays(db::Connection& c)
{
    StoredDelays out;
    db::Query q(c, QStringLiteral("SELECT * FROM ProdutividadeRec ORDER BY ID") + c.dialect().limit(1));
    if (q.first())
        for (int i = 0; i < 6; ++i) {
            // The order of kDelayColumns has to follow DayList, because delayOf uses the list's
            // value as the index.
            const QString col = QString::fromLatin1(kDelayColumns[i]);
            if (!q.isNull(col))
                out[i] = q.integer(col);
        }
    return out;
}

// Turns an empty delay into 0, which Gera_Dados treats as switched off.
Delays readDelays(db::Connection& c)
{
    const StoredDelays stored = readStoredDelays(c);
    Delays out {};
    for (int i = 0; i < 6; ++i)
        out[i] = stored[i].value_or(0);
    return out;
}

int delayOf(const Delays& d, DayList list)
{
    // DefaultersFee is 5 and DefaultersPlan 6, so the cap gives both the last delay.
    return d[qMin(int(list), 5)];
}

bool DayLists::anyPending() const
{
    for (const auto& p : pending)
        if (!p.isEmpty())
            return true;
    return false;
}

// Both defaulter lists fall to the default and share one log, so a call logged from either counts
// for the member on both.
const CallLog& dayListLog(DayList list)
{
    switch (list) {
    case Absent:
        return absentLog();
    case Dropouts:
        return dropoutLog();
    case New:
        return newLog();
    case Returning:
        return returningLog();
    case Visitors:
        return visitorLog();
    default:
        return defaulterLog();
    }
}

QString dayListTitle(DayList list)
{
    // Indexed directly by the enum: a new list needs its title at the same position, and kDayLists
    // itself is out of range.
    static const char* const titles[] = { "Alunos Ausentes", "Evasão de Alunos", "Alunos Novos", "Retorno de Alunos",
        "Visitantes", "Alunos Inadimplentes Mensal", "Alunos Inadimplentes Plano" };
    return QString::fromUtf8(titles[list]);
}

QString dayListFailure(DayList list)
{
    static const char* const details[] = { "Alunos Ausentes", "Alunos Evasão", "Alunos Novos", "Alunos Retornos", "Visitantes",
        "Inadimplentes", "Inadimplentes" };
    return QString::fromUtf8(details[list]);
}

std::optional<DayListsFailure> Gera_Dados(db::Connection& c, DayLists& lists, const QDate& base)
{
    // Must be set before any list runs, since listParams takes the call dates from it.
    lists.base = base;
    Delays delays;
    try {
        delays = readDelays(c);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return DayListsFailure { QStringLiteral("Abertura de tabela !"), QStringLiteral("ProdutividadeRec") };
    }
    // DefaultersFee stands for both defaulter lists here; runDefaulters fills the plan list in the
    // same step, so naming it too would run both twice.
    for (DayList list : { Absent, Dropouts, New, Returning, Visitors, DefaultersFee }) {
        const int delay = delayOf(delays, list);
        // A list that is off is skipped, not emptied: whatever the caller's DayLists held for it
        // stays.
        if (delay <= 0)
            continue;
        const QDate due = base.addDays(-delay);
        try {
            if (list == DefaultersFee)
                runDefaulters(c, lists, due);
            else
                runPlainList(c, lists, list, due);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            return DayListsFailure { QStringLiteral("Abertura de tabela !"), dayListFailure(list) };
        }
    }
    return std::nullopt;
}

std::optional<report::Document> dayListsDocument(const DayLists& lists, const std::array<bool, kDayLists>& ticked)
{
    report::Composite composite(QStringLiteral("Relatório Descriminado"));
    // Picks which staff column is printed, matching the column that staffFilter compares.
    const QString who = lists.receptionists ? QStringLiteral("RECEPCIONISTA") : QStringLiteral("USUARIO");
    bool any = false;
    for (int i = 0; i < kDayLists; ++i) {
        const auto list = DayList(i);
        if (!ticked[i] || lists.pending[i].isEmpty())
            continue;
        report::Report r(QStringLiteral("Relatório de Pendências do Dia"));
        report::listingPage(r, dayListTitle(list));
        const QList<report::Column> columns { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA"), 28 },
            { QStringLiteral("Nome"), QStringLiteral("NOME"), 110 },
            { lists.receptionists ? QStringLiteral("Recepcionista") : QStringLiteral("Usuário"), who, 30 } };
        report::listingColumns(r, columns);
        report::listingTotals(r.summary(8),
            (list == DefaultersFee || list == DefaultersPlan ? QString() : QStringLiteral("Total de ")) + dayListTitle(list),
            columns);
        QList<QVariantList> rows;
        // The values must stay in the order of the names given to ListRows below, which is how the
        // columns find them.
        for (const PendingRow& p : lists.pending[i])
            rows.append({ p.matricula, p.nome, p.usuario, p.recepcionista });
        report::ListRows source(
            { QStringLiteral("MATRICULA"), QStringLiteral("NOME"), QStringLiteral("USUARIO"), QStringLiteral("RECEPCIONISTA") },
            rows);
        composite.add(r, source);
        any = true;
    }
    // Nothing ticked, or only empty lists ticked, gives no document instead of a blank one.
    if (!any)
        return std::nullopt;
    return composite.take();
}

} // namespace qv::followup
