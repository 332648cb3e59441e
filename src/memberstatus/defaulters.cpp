#include "memberstatus/defaulters.h"

#include "core/routines.h"
#include "members/paidmonths.h"
#include "platform/db/transaction.h"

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

// The conditions every kind shares, on the member A: his latest period is
// open, no scholarship, begun by the month; no freeze holding him at the
// month's last day; no free-access fee. Correlated, so each is a look-up by
// member number; the open periods come first, so that only their members are
// looked at, not every member the academy ever had.
const QString kLatestPeriodOpen = QStringLiteral(
    " AND A.MATRICULA IN (SELECT O.MATRICULA FROM ENTRADASAIDA O WHERE O.FINAL IS NULL)"
    " AND EXISTS (SELECT 1 FROM ENTRADASAIDA D"
    " WHERE D.MATRICULA = A.MATRICULA"
    " AND D.INICIAL = (SELECT MAX(E.INICIAL) FROM ENTRADASAIDA E WHERE E.MATRICULA = A.MATRICULA)"
    " AND D.BOLSISTA = 'N' AND D.ANOMESI <= :JMDATA_INICIAL AND D.ANOMESF <= :JMDATA_FINAL"
    " AND D.FINAL IS NULL)");

QString periodFreezeAndFreeAccess(const db::Dialect& d)
{
    return kLatestPeriodOpen
        + QStringLiteral(
               " AND NOT EXISTS (SELECT 1 FROM HISTORICOTRANCAMENTO J"
               " WHERE J.MATRICULA = A.MATRICULA"
               " AND J.PRAZO = (SELECT MAX(H.PRAZO) FROM HISTORICOTRANCAMENTO H WHERE H.MATRICULA = A.MATRICULA)"
               " AND (J.LIBERADO IS NULL OR %1 <= :JDATAFIM1)"
               " AND :JDATAFIM2 BETWEEN %2 AND %3)"
               " AND NOT EXISTS (SELECT 1 FROM MENSALIDADES W WHERE W.CODIGO = A.MODALIDADE AND W.ACESSOLIVRE = 1)")
        .arg(d.dateOf(QStringLiteral("J.LIBERADO")), d.dateOf(QStringLiteral("J.TRANCAMENTO")), d.dateOf(QStringLiteral("J.PRAZO")));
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

const QString kMemberColumns = QStringLiteral(
    "A.MATRICULA, A.NOME, A.ENDERECO, A.BAIRRO, A.ESTADO, A.CEP, A.DIA_VENCIMENTO, A.TELEFONE, A.TELEFONECOM,"
    " A.TELEFONE_CELULAR, A.RADIO, A.EMAIL, A.OBSERVACAO");

QString emailOnly(const DefaulterChoice& choice)
{
    return choice.emailOnly ? QStringLiteral(" AND A.EMAIL IS NOT NULL AND A.RECEBER_EMAIL = 'Sim'") : QString();
}

} // namespace

QDate monthFirstDay(int month, int year) { return QDate(year, month, 1); }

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

int stampOpenPeriods(db::Connection& c, int month, int year)
{
    checkMonth(month, year);
    return c.exec(QStringLiteral("UPDATE ENTRADASAIDA SET ANOMESF = :ANOMESF WHERE FINAL IS NULL"),
                  {{QStringLiteral(":ANOMESF"), yearMonthText(month, year)}});
}

db::BuiltQuery defaulterQuery(db::Connection& c, const DefaulterChoice& choice)
{
    checkMonth(choice.month, choice.year);
    const QDate first = monthFirstDay(choice.month, choice.year);
    const QDate last = monthLastDay(choice.month, choice.year);
    db::BuiltQuery q;
    q.params = {{QStringLiteral(":JMDATA_INICIAL"), yearMonthText(choice.month, choice.year)},
                {QStringLiteral(":JMDATA_FINAL"), yearMonthText(choice.month, choice.year)},
                {QStringLiteral(":JDATAFIM1"), last},
                {QStringLiteral(":JDATAFIM2"), last}};
    if (choice.days != DueDays::Todos)
        q.params.append({QStringLiteral(":JMDIAI"), choice.firstDay});
    if (choice.days == DueDays::Periodo)
        q.params.append({QStringLiteral(":JMDIAF"), choice.lastDay});
    const QString order = choice.byName ? QStringLiteral("A.NOME") : QStringLiteral("A.MATRICULA");
    const QString shared = periodFreezeAndFreeAccess(c.dialect()) + dueDays(choice) + emailOnly(choice);

    if (choice.kind == DefaulterKind::Locker) {
        // No scholarship test and no RECEB: the locker rent of the month is what is owed.
        q.sql = QStringLiteral("SELECT ") + kMemberColumns
            + QStringLiteral(", C.VALORARMARIO AS VALOR FROM ALUNOS A CROSS JOIN SACVAR2 C"
                             " WHERE A.DATA_TRANCAMENTO IS NULL AND A.REPASSE IS NULL AND A.ARMARIO <> ''"
                             " AND EXISTS (SELECT 1 FROM ARMARIO G WHERE G.MATRICULA = A.MATRICULA AND %1 <= :JDATAARMARIO)")
                  .arg(c.dialect().dateOf(QStringLiteral("G.DATA")))
            + shared
            + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM RECEBARMARIO B"
                             " WHERE B.MATRICULA = A.MATRICULA AND B.MES = :JMES AND B.ANO = :JANO)"
                             " ORDER BY A.DIA_VENCIMENTO, ")
            + order;
        q.params.append({QStringLiteral(":JDATAARMARIO"), first});
        q.params.append({QStringLiteral(":JMES"), members::monthText(choice.month)});
        q.params.append({QStringLiteral(":JANO"), members::yearText(choice.year)});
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
    const QString catalogue = !choice.perMember ? QStringLiteral(", C.VALOR, C.CODIGO, C.DESCRICAO")
                              : choice.kind == DefaulterKind::Activity ? QStringLiteral(", A.BOLSISTA")
                                                                       : QStringLiteral(", C.VALOR");
    q.sql = QStringLiteral("SELECT DISTINCT ") + kMemberColumns + catalogue + from
        + QStringLiteral(" WHERE A.DATA_TRANCAMENTO IS NULL AND A.REPASSE IS NULL AND A.BOLSISTA = 0")
        + (allCodes(choice) ? QString() : codeFilter) + shared
        + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM RECEB B"
                         " WHERE B.MATRICULA = A.MATRICULA AND B.ANO = :JANO AND B.MES = :JMES)"
                         " ORDER BY ")
        + (choice.perMember ? QString() : QStringLiteral("C.CODIGO, ")) + QStringLiteral("A.DIA_VENCIMENTO, ") + order;
    if (!allCodes(choice))
        q.params.append({choice.kind == DefaulterKind::Activity ? QStringLiteral(":JATIVIDADE") : QStringLiteral(":JMODALIDADE"),
                         choice.code.trimmed()});
    q.params.append({QStringLiteral(":JMES"), members::monthText(choice.month)});
    q.params.append({QStringLiteral(":JANO"), members::yearText(choice.year)});
    return q;
}

namespace {

db::Params monthParams(int month, int year)
{
    checkMonth(month, year);
    return {{QStringLiteral(":JMDATA_INICIAL"), yearMonthText(month, year)},
            {QStringLiteral(":JMDATA_FINAL"), yearMonthText(month, year)},
            {QStringLiteral(":JDATAFIM1"), monthLastDay(month, year)},
            {QStringLiteral(":JDATAFIM2"), monthLastDay(month, year)},
            {QStringLiteral(":JMES"), members::monthText(month)},
            {QStringLiteral(":JANO"), members::yearText(year)}};
}

// Any member, with a fee, a plan or neither: the month's head count.
int defaultersOf(db::Connection& c, const db::Params& params)
{
    return c.scalar(QStringLiteral("SELECT COUNT(DISTINCT A.MATRICULA) FROM ALUNOS A"
                                   " WHERE A.DATA_TRANCAMENTO IS NULL AND A.REPASSE IS NULL"
                                   " AND A.BOLSISTA = 0")
                        + periodFreezeAndFreeAccess(c.dialect())
                        + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM RECEB B"
                                         " WHERE B.MATRICULA = A.MATRICULA AND B.ANO = :JANO AND B.MES = :JMES)"),
                    params)
        .toInt();
}

} // namespace

int countDefaulters(db::Connection& c, int month, int year) { return defaultersOf(c, monthParams(month, year)); }

MonthHeadCounts countMonth(db::Connection& c, int month, int year)
{
    const db::Params params = monthParams(month, year);
    MonthHeadCounts out;
    out.defaulters = defaultersOf(c, params);
    out.freeAccess = c.scalar(QStringLiteral("SELECT COUNT(DISTINCT A.MATRICULA) FROM ALUNOS A"
                                             " WHERE EXISTS (SELECT 1 FROM MENSALIDADES W WHERE W.CODIGO = A.MODALIDADE"
                                             " AND W.ACESSOLIVRE = 1)")
                                  + kLatestPeriodOpen,
                              params.mid(0, 2))
                         .toInt();
    return out;
}

bool readDefaulters(db::Connection& c, const DefaulterChoice& choice, const std::function<void(db::Query&)>& read,
                    QString* stampError)
{
    db::Transaction t(c);
    try {
        stampOpenPeriods(c, choice.month, choice.year);
    } catch (const db::DbError& e) {
        t.rollback();
        if (stampError)
            *stampError = e.message();
        return false;
    }
    db::Query q = defaulterQuery(c, choice).query(c);
    read(q);
    t.commit();
    return true;
}

} // namespace qv::memberstatus
