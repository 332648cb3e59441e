#include "memberstatus/defaulters.h"

#include "core/routines.h"
#include "members/paidmonths.h"

#include <algorithm>

namespace qv::memberstatus {

namespace {

bool allCodes(const DefaulterChoice& choice)
{
    const QString code = choice.code.trimmed();
    return code.isEmpty() || code == QLatin1String("999") || code == QLatin1String("99");
}

void checkMonth(int month, int year)
{
    if (month < 1 || month > 12 || year < 1)
        throw db::DbError(QStringLiteral("Mês ou ano inválido: %1/%2").arg(month).arg(year));
}

// Conditions on the member A: his latest period is open (so it reaches the
// month), no scholarship, begun by the month; no freeze holding him on the lock day; no free-access
// fee. Correlated, so each is a look-up by member number; the open periods
// come first, so that only their members are looked at, not every member the
// academy ever had.
const QString kOpenPeriods = QStringLiteral(" AND A.MATRICULA IN (SELECT O.MATRICULA FROM ENTRADASAIDA O WHERE O.FINAL IS NULL)");
// A period row D that is of its member's latest period (greatest INICIAL),
// open and no scholarship.
const QString kOpenLatestRow
    = QStringLiteral("D.INICIAL = (SELECT MAX(E.INICIAL) FROM ENTRADASAIDA E WHERE E.MATRICULA = D.MATRICULA)"
                     " AND D.BOLSISTA = 'N' AND D.FINAL IS NULL");
// The rows D of A's latest period while it is open and no scholarship.
const QString kLatestOpenPeriod = QStringLiteral("D.MATRICULA = A.MATRICULA AND ") + kOpenLatestRow;
const QString kLatestPeriodOpen = kOpenPeriods + QStringLiteral(" AND EXISTS (SELECT 1 FROM ENTRADASAIDA D WHERE ")
    + kLatestOpenPeriod + QStringLiteral(" AND D.ANOMESI <= :JMDATA_INICIAL)");
const QString kLatestFreeze = QStringLiteral("(SELECT MAX(H.PRAZO) FROM HISTORICOTRANCAMENTO H WHERE H.MATRICULA = A.MATRICULA)");
const QString kNoFreeAccess
    = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM MENSALIDADES W WHERE W.CODIGO = A.MODALIDADE AND W.ACESSOLIVRE = 1)");
// Counted whatever the kind of fee or plan.
const QString kPayingMember = QStringLiteral("A.DATA_TRANCAMENTO IS NULL AND A.REPASSE IS NULL AND A.BOLSISTA = 0");

// The member's latest freeze (by PRAZO, given as latest) holds him on the
// day (the same day twice: day and sameDay).
QString freezeHolds(
    const db::Dialect& d, const QString& member, const QString& latest, const QString& day, const QString& sameDay)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM HISTORICOTRANCAMENTO J WHERE J.MATRICULA = %1.MATRICULA AND J.PRAZO = %2"
                          " AND (J.LIBERADO IS NULL OR %3 <= %4) AND %5 BETWEEN %6 AND %7)")
        .arg(member, latest, d.dateOf(QStringLiteral("J.LIBERADO")), day, sameDay, d.dateOf(QStringLiteral("J.TRANCAMENTO")),
            d.dateOf(QStringLiteral("J.PRAZO")));
}

// No fee row of the member for the month (ANO and MES as RECEB keeps them).
QString unpaid(const QString& member, const QString& year, const QString& month)
{
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM RECEB B WHERE B.MATRICULA = %1.MATRICULA AND B.ANO = %2 AND B.MES = %3)")
        .arg(member, year, month);
}

// The lists' members as their open periods name them, before any member row
// is read: a period D open, no scholarship and begun by the month, whose
// member has not paid the month, and that is its member's latest (greatest
// INICIAL). The same members as the latest period open and the month unpaid
// asked of A, with fewer look-ups: the month's payments (in paidIn)
// are read once, not looked up member by member, and the latest period is
// looked up for the unpaid only. A payment with no member must not make
// NOT IN unknown for everybody.
QString unpaidOpenPeriod(const QString& paidIn)
{
    return QStringLiteral(" AND A.MATRICULA IN (SELECT D.MATRICULA FROM ENTRADASAIDA D WHERE D.FINAL IS NULL"
                          " AND D.BOLSISTA = 'N' AND D.ANOMESI <= :JMDATA_INICIAL"
                          " AND D.MATRICULA NOT IN (SELECT B.MATRICULA FROM %1 B"
                          " WHERE B.ANO = :JANO AND B.MES = :JMES AND B.MATRICULA IS NOT NULL)"
                          " AND D.INICIAL = (SELECT MAX(E.INICIAL) FROM ENTRADASAIDA E WHERE E.MATRICULA = D.MATRICULA))")
        .arg(paidIn);
}

QString periodFreezeAndFreeAccess(const db::Dialect& d, const QString& paidIn)
{
    return unpaidOpenPeriod(paidIn) + QStringLiteral(" AND NOT ")
        + freezeHolds(d, QStringLiteral("A"), kLatestFreeze, QStringLiteral(":JDATAFIM1"), QStringLiteral(":JDATAFIM2"))
        + kNoFreeAccess;
}

QString dueDays(const DefaulterChoice& choice)
{
    switch (choice.days) {
    case DueDays::Parcial:
        return QStringLiteral(" AND A.DIA_VENCIMENTO = :JMDIAI");
    case DueDays::Periodo:
        return QStringLiteral(" AND A.DIA_VENCIMENTO >= :JMDIAI AND A.DIA_VENCIMENTO <= :JMDIAF");
    case DueDays::Todos:
        break;
    }
    return {};
}

const QString kMemberColumns
    = QStringLiteral("A.MATRICULA, A.NOME, A.ENDERECO, A.BAIRRO, A.ESTADO, A.CEP, A.DIA_VENCIMENTO, A.TELEFONE, A.TELEFONECOM,"
                     " A.TELEFONE_CELULAR, A.RADIO, A.EMAIL, A.OBSERVACAO");

QString emailOnly(const DefaulterChoice& choice)
{
    return choice.emailOnly ? QStringLiteral(" AND A.EMAIL IS NOT NULL AND A.RECEBER_EMAIL = 'Sim'") : QString();
}

} // namespace

QDate monthFirstDay(int month, int year)
{
    return QDate(year, month, 1);
}

QDate monthLastDay(int month, int year)
{
    if (month < 1 || month > 12)
        return {};
    return QDate(year, month, DIAS_DO_MES(year, month));
}

QString yearMonthText(int month, int year)
{
    return QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

db::BuiltQuery defaulterQuery(db::Connection& c, const DefaulterChoice& choice)
{
    checkMonth(choice.month, choice.year);
    const QDate first = monthFirstDay(choice.month, choice.year);
    const QDate lockDay = choice.lockDay.isValid() ? choice.lockDay : monthLastDay(choice.month, choice.year);
    const QDate begunBy = choice.begunBy.isValid() ? choice.begunBy : first;
    db::BuiltQuery q;
    q.params = { { QStringLiteral(":JMDATA_INICIAL"), yearMonthText(begunBy.month(), begunBy.year()) },
        { QStringLiteral(":JDATAFIM1"), lockDay }, { QStringLiteral(":JDATAFIM2"), lockDay } };
    if (choice.days != DueDays::Todos)
        q.params.append({ QStringLiteral(":JMDIAI"), choice.firstDay });
    if (choice.days == DueDays::Periodo)
        q.params.append({ QStringLiteral(":JMDIAF"), choice.lastDay });
    const QString order = choice.byName ? QStringLiteral("A.NOME") : QStringLiteral("A.MATRICULA");
    const QString shared = periodFreezeAndFreeAccess(c.dialect(),
                               choice.kind == DefaulterKind::Locker ? QStringLiteral("RECEBARMARIO") : QStringLiteral("RECEB"))
        + dueDays(choice) + emailOnly(choice);

    if (choice.kind == DefaulterKind::Locker) {
        // No scholarship test and no RECEB: the locker rent of the month is what is owed.
        q.sql = QStringLiteral("SELECT ") + kMemberColumns
            + QStringLiteral(", C.VALORARMARIO AS VALOR FROM ALUNOS A CROSS JOIN SACVAR2 C"
                             " WHERE A.DATA_TRANCAMENTO IS NULL AND A.REPASSE IS NULL AND A.ARMARIO <> ''"
                             " AND EXISTS (SELECT 1 FROM ARMARIO G WHERE G.MATRICULA = A.MATRICULA AND %1 <= :JDATAARMARIO)")
                  .arg(c.dialect().dateOf(QStringLiteral("G.DATA")))
            + shared + QStringLiteral(" ORDER BY A.DIA_VENCIMENTO, ") + order;
        q.params.append({ QStringLiteral(":JDATAARMARIO"), first });
        q.params.append({ QStringLiteral(":JMES"), members::monthText(choice.month) });
        q.params.append({ QStringLiteral(":JANO"), members::yearText(choice.year) });
        return q;
    }

    QString from;
    QString codeFilter;
    switch (choice.kind) {
    case DefaulterKind::Plan:
        from = QStringLiteral(" FROM ALUNOS A JOIN PLANOS C ON C.CODIGO = A.PLANOS");
        codeFilter = QStringLiteral(" AND A.PLANOS = :JMODALIDADE");
        break;
    case DefaulterKind::Activity:
        // Once per activity the member takes, with that activity's value.
        from = QStringLiteral(" FROM ALUNOS A JOIN ALUNOSATIVIDADES X ON X.MATRICULA = A.MATRICULA"
                              " JOIN ATIVIDADES C ON C.CODIGO = X.ATIVIDADE");
        codeFilter = QStringLiteral(" AND X.ATIVIDADE = :JATIVIDADE");
        break;
    default:
        from = QStringLiteral(" FROM ALUNOS A JOIN MENSALIDADES C ON C.CODIGO = A.MODALIDADE");
        codeFilter = QStringLiteral(" AND A.MODALIDADE = :JMODALIDADE");
        break;
    }
    // Per member, an activity's own columns would repeat a member who takes several.
    const QString catalogue = !choice.perMember  ? QStringLiteral(", C.VALOR, C.CODIGO, C.DESCRICAO")
        : choice.kind == DefaulterKind::Activity ? QStringLiteral(", A.BOLSISTA")
                                                 : QStringLiteral(", C.VALOR");
    // The codes are unique: a member and a code name one row either way.
    const QString columns
        = choice.keysOnly ? QStringLiteral("A.MATRICULA, A.NOME, A.DIA_VENCIMENTO, C.CODIGO") : kMemberColumns + catalogue;
    q.sql = QStringLiteral("SELECT DISTINCT ") + columns + from + QStringLiteral(" WHERE ") + kPayingMember
        + (allCodes(choice) ? QString() : codeFilter) + shared + QStringLiteral(" ORDER BY ")
        + (choice.perMember ? QString() : QStringLiteral("C.CODIGO, ")) + QStringLiteral("A.DIA_VENCIMENTO, ") + order;
    if (!allCodes(choice))
        q.params.append({ choice.kind == DefaulterKind::Activity ? QStringLiteral(":JATIVIDADE") : QStringLiteral(":JMODALIDADE"),
            choice.code.trimmed() });
    q.params.append({ QStringLiteral(":JMES"), members::monthText(choice.month) });
    q.params.append({ QStringLiteral(":JANO"), members::yearText(choice.year) });
    return q;
}

namespace {

// The months whose defaulters can differ from month to month: none owes a
// month before the earliest open period's first month, and after the last
// month an open period begins in, a paid month or a lock names, every month
// has the same ones.
// A bound that is not a month of ours is no bound.
struct DefaulterMonths {
    QDate first, settled; // first days; invalid: none
};

DefaulterMonths defaulterMonths(db::Connection& c)
{
    db::Query q(c,
        QStringLiteral("SELECT (SELECT MIN(ANOMESI) FROM ENTRADASAIDA WHERE FINAL IS NULL) AS DE,"
                       " (SELECT MAX(ANOMESI) FROM ENTRADASAIDA WHERE FINAL IS NULL) AS ATEI,"
                       " (SELECT MAX(ANO) FROM RECEB) AS ANO, (SELECT MAX(PRAZO) FROM HISTORICOTRANCAMENTO) AS PRAZO"));
    if (!q.first())
        return {};
    bool bounded = true;
    const auto month = [&bounded](const QString& yyyymm) {
        const QDate d(yyyymm.left(4).toInt(), yyyymm.mid(4, 2).toInt(), 1);
        if (!yyyymm.isEmpty() && (!d.isValid() || yyyymm.size() != 6))
            bounded = false;
        return yyyymm.size() == 6 ? d : QDate();
    };
    DefaulterMonths out;
    out.first = month(q.text(QStringLiteral("DE")));
    if (!bounded)
        return {};
    QDate settled = out.first;
    const QString year = q.text(QStringLiteral("ANO"));
    for (const QDate& d : { month(q.text(QStringLiteral("ATEI"))), year.isEmpty() ? QDate() : QDate(year.toInt(), 12, 1),
             q.date(QStringLiteral("PRAZO")) }) {
        if (!d.isValid() && d != QDate())
            bounded = false;
        if (d.isValid() && (!settled.isValid() || d > settled))
            settled = QDate(d.year(), d.month(), 1);
    }
    if (!year.isEmpty() && (year.size() != 4 || year.toInt() < 1))
        bounded = false;
    if (bounded)
        out.settled = settled;
    return out;
}

} // namespace

QHash<int, int> countDefaulters(db::Connection& c, const QDate& first, int months)
{
    if (months < 1)
        return {};
    checkMonth(first.month(), first.year());
    const QDate from(first.year(), first.month(), 1);
    const QDate to = from.addMonths(months - 1);
    const DefaulterMonths bounds = defaulterMonths(c);
    if (bounds.first.isValid() && bounds.first > to)
        return {};
    // Counted from the first month anybody can owe to the first month after
    // the settled ones, which stands for every month after it.
    const QDate start = bounds.first.isValid() ? std::max(from, bounds.first) : from;
    const QDate end = bounds.settled.isValid() ? std::min(to, std::max(start, bounds.settled.addMonths(1))) : to;
    const db::Dialect& d = c.dialect();
    // The months as rows of literals our own code writes: the text keys RECEB
    // and the periods keep, and the month's last day.
    QStringList rows;
    for (QDate day = start; day <= end; day = day.addMonths(1))
        rows << QStringLiteral("(%1, %2, '%3', '%4', '%5', %6)")
                    .arg(day.year())
                    .arg(day.month())
                    .arg(yearMonthText(day.month(), day.year()), members::yearText(day.year()), members::monthText(day.month()),
                        d.dateOf(QStringLiteral("'%1'").arg(monthLastDay(day.month(), day.year()).toString(Qt::ISODate))));
    // Per member, once: the month of the range his latest open period counts
    // from (the earliest such row's first month, or the range's first) and his
    // latest freeze. Read from the open periods, not from every member the
    // academy ever had; a member with no such month owes none.
    const QString perMember
        = QStringLiteral("WITH C AS MATERIALIZED (SELECT A.MATRICULA, A.DESDE, %1 AS PRAZO FROM (SELECT D.MATRICULA,"
                         " MIN(CASE WHEN D.ANOMESI > '%6' THEN D.ANOMESI ELSE '%6' END) AS DESDE"
                         " FROM ENTRADASAIDA D JOIN ALUNOS A ON A.MATRICULA = D.MATRICULA"
                         " WHERE %2 AND D.ANOMESI IS NOT NULL AND %3%4 GROUP BY D.MATRICULA) A),"
                         " M AS MATERIALIZED (SELECT V.column1 AS Y, V.column2 AS MO, V.column3 AS YM, V.column4 AS ANO,"
                         " V.column5 AS MES, V.column6 AS LAST FROM (VALUES %5) V)")
              .arg(kLatestFreeze, kOpenLatestRow, kPayingMember, kNoFreeAccess, rows.join(QStringLiteral(", ")),
                  yearMonthText(from.month(), from.year()));
    QString sql;
    if (d.engine() == db::Engine::SQLite) {
        // SQLite looks each (member, month) pair up by its index faster than it
        // joins the members' receipts: each paid month looked up by member,
        // year and month at once. Counted month by month, each member once a
        // month (C holds a member once): the pairs neither kept nor sorted.
        sql = perMember
            + QStringLiteral(" SELECT 'E' AS K, M.Y, M.MO, (SELECT COUNT(*) FROM C WHERE C.DESDE <= M.YM"
                             " AND (C.PRAZO IS NULL OR NOT %1) AND %2) AS N FROM M")
                  .arg(freezeHolds(
                           d, QStringLiteral("C"), QStringLiteral("C.PRAZO"), QStringLiteral("M.LAST"), QStringLiteral("M.LAST")),
                      unpaid(QStringLiteral("C"), QStringLiteral("M.ANO"), QStringLiteral("M.MES")));
    } else {
        // The latest freeze holds on the days from its start (or its release,
        // when later) to its PRAZO, so on the months whose last day falls there
        // (F). A month's defaulters are the members counted by it (E), less
        // those frozen on its last day (Z), less the others who paid it (P): no
        // look-up per member and month.
        const QString frozen = d.dateOf(QStringLiteral("J.TRANCAMENTO"));
        const QString released = d.dateOf(QStringLiteral("J.LIBERADO"));
        sql = perMember
            + QStringLiteral(
                ", F AS MATERIALIZED (SELECT C.MATRICULA, C.DESDE,"
                " MIN(CASE WHEN J.LIBERADO IS NULL OR %1 < %2 THEN %2 ELSE %1 END) AS DE, %3 AS ATE"
                " FROM C JOIN HISTORICOTRANCAMENTO J ON J.MATRICULA = C.MATRICULA AND J.PRAZO = C.PRAZO"
                " WHERE %2 IS NOT NULL GROUP BY C.MATRICULA, C.DESDE, C.PRAZO)"
                " SELECT 'E' AS K, M.Y, M.MO, SUM(H.N) AS N FROM M JOIN (SELECT DESDE, COUNT(*) AS N FROM C GROUP BY DESDE) H"
                " ON H.DESDE <= M.YM GROUP BY M.Y, M.MO"
                " UNION ALL SELECT 'Z', M.Y, M.MO, COUNT(*) FROM F JOIN M ON F.DESDE <= M.YM AND M.LAST BETWEEN F.DE AND F.ATE"
                " GROUP BY M.Y, M.MO"
                " UNION ALL SELECT 'P', M.Y, M.MO, COUNT(DISTINCT B.MATRICULA) FROM C JOIN RECEB B ON B.MATRICULA = C.MATRICULA"
                " JOIN M ON M.ANO = B.ANO AND M.MES = B.MES WHERE B.ANO BETWEEN '%4' AND '%5' AND B.ANO >= SUBSTR(C.DESDE, 1, 4)"
                " AND C.DESDE <= M.YM"
                " AND NOT EXISTS (SELECT 1 FROM F WHERE F.MATRICULA = C.MATRICULA AND M.LAST BETWEEN F.DE AND F.ATE)"
                " GROUP BY M.Y, M.MO")
                  .arg(released, frozen, d.dateOf(QStringLiteral("C.PRAZO")), members::yearText(start.year()),
                      members::yearText(end.year()));
    }
    db::Query q(c, sql);
    q.exec();
    QHash<int, int> counts;
    while (q.next()) {
        const int n = q.integer(QStringLiteral("N"));
        counts[q.integer(QStringLiteral("Y")) * 100 + q.integer(QStringLiteral("MO"))]
            += q.text(QStringLiteral("K")) == QLatin1String("E") ? n : -n;
    }
    counts.removeIf([](const auto& month) { return month.value() == 0; });
    const int settled = counts.value(end.year() * 100 + end.month());
    for (QDate day = end.addMonths(1); day <= to && settled > 0; day = day.addMonths(1))
        counts.insert(day.year() * 100 + day.month(), settled);
    return counts;
}

int countDefaulters(db::Connection& c, int month, int year)
{
    checkMonth(month, year);
    return countDefaulters(c, QDate(year, month, 1), 1).value(year * 100 + month);
}

MonthHeadCounts countMonth(db::Connection& c, int month, int year)
{
    MonthHeadCounts out;
    out.defaulters = countDefaulters(c, month, year);
    out.freeAccess = c.scalar(QStringLiteral("SELECT COUNT(DISTINCT A.MATRICULA) FROM ALUNOS A"
                                             " WHERE EXISTS (SELECT 1 FROM MENSALIDADES W WHERE W.CODIGO = A.MODALIDADE"
                                             " AND W.ACESSOLIVRE = 1)")
                              + kLatestPeriodOpen,
                          { { QStringLiteral(":JMDATA_INICIAL"), yearMonthText(month, year) } })
                         .toInt();
    return out;
}

void RELATORIO_INADIMPLENTES(db::Connection& c, const DefaulterChoice& choice, const std::function<void(db::Query&)>& read)
{
    db::Query q = defaulterQuery(c, choice).query(c);
    read(q);
}

} // namespace qv::memberstatus
