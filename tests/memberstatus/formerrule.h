/*
 * Builds the defaulter list as one SQL statement from a DefaulterChoice and runs it on open
 * periods that carry a stamped month. formerDefaulterRule assembles text and parameters without
 * touching a row; formerRows and formerFreeAccess do the reading, both through readStamped. That
 * helper opens a transaction, stamps ANOMESF, reads and rolls back, in that order: the statements
 * compare ANOMESF with the month asked for, so the stamp has to stand before they run. A result
 * must be complete before the callback returns, because the rollback follows at once.
 */
#pragma once
// The defaulter rule as it was first written, every condition a look-up per
// member, read as it was then: after the end month (ANOMESF) of every open
// membership period was written with a month. Kept to prove that the rule as
// it runs now, reading only, lists the same rows in the same order.
#include "members/paidmonths.h"
#include "memberstatus/defaulters.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "support/dbfixture.h"

#include <QStringList>

namespace qv::test {

// The conditions in `where` are shared by every kind of list; lockers leave early with their own
// statement, the other kinds differ in the catalogue table they join. A parameter is appended
// under the same test that puts its placeholder in the text, so the two must be changed together.
inline db::BuiltQuery formerDefaulterRule(db::Connection& c, const memberstatus::DefaulterChoice& choice)
{
    using memberstatus::DefaulterKind;
    using memberstatus::DueDays;
    const db::Dialect& d = c.dialect();
    const QDate first(choice.year, choice.month, 1);
    const QDate lockDay = choice.lockDay.isValid() ? choice.lockDay : memberstatus::monthLastDay(choice.month, choice.year);
    const QDate begunBy = choice.begunBy.isValid() ? choice.begunBy : first;
    db::BuiltQuery q;
    // Each placeholder stands once in the text. The lock day is compared twice and is therefore
    // bound under two names, :L1 and :L2.
    q.params = { { QStringLiteral(":I"), memberstatus::yearMonthText(begunBy.month(), begunBy.year()) },
        { QStringLiteral(":F"), memberstatus::yearMonthText(choice.month, choice.year) }, { QStringLiteral(":L1"), lockDay },
        { QStringLiteral(":L2"), lockDay }, { QStringLiteral(":MES"), members::monthText(choice.month) },
        { QStringLiteral(":ANO"), members::yearText(choice.year) } };
    // The MAX(INICIAL) look-up makes the newest period decide: it must be open and not a
    // scholarship, whatever earlier ones say. ANOMESF <= :F is where the stamp matters, since a
    // NULL month would make the comparison unknown and drop the member. Of the locks, the one with
    // the latest PRAZO is looked at.
    QString where
        = QStringLiteral(" AND A.MATRICULA IN (SELECT O.MATRICULA FROM ENTRADASAIDA O WHERE O.FINAL IS NULL)"
                         " AND EXISTS (SELECT 1 FROM ENTRADASAIDA D WHERE D.MATRICULA = A.MATRICULA"
                         " AND D.INICIAL = (SELECT MAX(E.INICIAL) FROM ENTRADASAIDA E WHERE E.MATRICULA = D.MATRICULA)"
                         " AND D.BOLSISTA = 'N' AND D.FINAL IS NULL AND D.ANOMESI <= :I AND D.ANOMESF <= :F)"
                         " AND NOT EXISTS (SELECT 1 FROM HISTORICOTRANCAMENTO J WHERE J.MATRICULA = A.MATRICULA"
                         " AND J.PRAZO = (SELECT MAX(H.PRAZO) FROM HISTORICOTRANCAMENTO H WHERE H.MATRICULA = A.MATRICULA)"
                         " AND (J.LIBERADO IS NULL OR %1 <= :L1) AND :L2 BETWEEN %2 AND %3)"
                         " AND NOT EXISTS (SELECT 1 FROM MENSALIDADES W WHERE W.CODIGO = A.MODALIDADE AND W.ACESSOLIVRE = 1)")
              .arg(d.dateOf(QStringLiteral("J.LIBERADO")), d.dateOf(QStringLiteral("J.TRANCAMENTO")),
                  d.dateOf(QStringLiteral("J.PRAZO")));
    if (choice.days == DueDays::Parcial)
        where += QStringLiteral(" AND A.DIA_VENCIMENTO = :DIAI");
    if (choice.days == DueDays::Periodo)
        where += QStringLiteral(" AND A.DIA_VENCIMENTO >= :DIAI AND A.DIA_VENCIMENTO <= :DIAF");
    if (choice.days != DueDays::Todos)
        q.params.append({ QStringLiteral(":DIAI"), choice.firstDay });
    if (choice.days == DueDays::Periodo)
        q.params.append({ QStringLiteral(":DIAF"), choice.lastDay });
    // A member whose RECEBER_EMAIL is NULL fails the comparison and is left out, like one who said
    // no.
    if (choice.emailOnly)
        where += QStringLiteral(" AND A.EMAIL IS NOT NULL AND A.RECEBER_EMAIL = 'Sim'");
    const QString members = QStringLiteral("A.MATRICULA, A.NOME, A.ENDERECO, A.BAIRRO, A.ESTADO, A.CEP, A.DIA_VENCIMENTO,"
                                           " A.TELEFONE, A.TELEFONECOM, A.TELEFONE_CELULAR, A.RADIO, A.EMAIL, A.OBSERVACAO");
    const QString order = choice.byName ? QStringLiteral("A.NOME") : QStringLiteral("A.MATRICULA");
    // The price comes from SACVAR2 by cross join: no row there would empty the list, two would
    // double it. A locker dated the 2nd of the month is not yet charged, as G.DATA is held against
    // the 1st. The choice's code and perMember are not read here.
    if (choice.kind == DefaulterKind::Locker) {
        q.sql = QStringLiteral("SELECT %1, C.VALORARMARIO AS VALOR FROM ALUNOS A CROSS JOIN SACVAR2 C"
                               " WHERE A.DATA_TRANCAMENTO IS NULL AND A.REPASSE IS NULL AND A.ARMARIO <> ''"
                               " AND EXISTS (SELECT 1 FROM ARMARIO G WHERE G.MATRICULA = A.MATRICULA AND %2 <= :ARMARIO)%3"
                               " AND NOT EXISTS (SELECT 1 FROM RECEBARMARIO B WHERE B.MATRICULA = A.MATRICULA"
                               " AND B.MES = :MES AND B.ANO = :ANO) ORDER BY A.DIA_VENCIMENTO, %4")
                    .arg(members, d.dateOf(QStringLiteral("G.DATA")), where, order);
        q.params.append({ QStringLiteral(":ARMARIO"), first });
        return q;
    }
    const QString code = choice.code.trimmed();
    // Blank, 999 and 99 all stand for every code: neither the condition nor :CODIGO is added.
    const bool everyCode = code.isEmpty() || code == QLatin1String("999") || code == QLatin1String("99");
    QString from = QStringLiteral(" FROM ALUNOS A JOIN MENSALIDADES C ON C.CODIGO = A.MODALIDADE");
    QString byCode = QStringLiteral(" AND A.MODALIDADE = :CODIGO");
    if (choice.kind == DefaulterKind::Plan) {
        from = QStringLiteral(" FROM ALUNOS A JOIN PLANOS C ON C.CODIGO = A.PLANOS");
        byCode = QStringLiteral(" AND A.PLANOS = :CODIGO");
    } else if (choice.kind == DefaulterKind::Activity) {
        from = QStringLiteral(" FROM ALUNOS A JOIN ALUNOSATIVIDADES X ON X.MATRICULA = A.MATRICULA"
                              " JOIN ATIVIDADES C ON C.CODIGO = X.ATIVIDADE");
        byCode = QStringLiteral(" AND X.ATIVIDADE = :CODIGO");
    }
    if (!everyCode)
        q.params.append({ QStringLiteral(":CODIGO"), code });
    // Decides what DISTINCT can fold. A member in activities 01 and 02 gives two rows with the
    // catalogue columns, but one per member, since A.BOLSISTA is the same in both.
    const QString catalogue = !choice.perMember  ? QStringLiteral(", C.VALOR, C.CODIGO, C.DESCRICAO")
        : choice.kind == DefaulterKind::Activity ? QStringLiteral(", A.BOLSISTA")
                                                 : QStringLiteral(", C.VALOR");
    // C.CODIGO is a sort key just when it is also selected; databases commonly refuse a DISTINCT
    // sorted by a column outside its list.
    q.sql = QStringLiteral("SELECT DISTINCT ") + members + catalogue + from
        + QStringLiteral(" WHERE A.DATA_TRANCAMENTO IS NULL AND A.REPASSE IS NULL AND A.BOLSISTA = 0")
        + (everyCode ? QString() : byCode) + where
        + QStringLiteral(
            " AND NOT EXISTS (SELECT 1 FROM RECEB B WHERE B.MATRICULA = A.MATRICULA AND B.ANO = :ANO AND B.MES = :MES)"
            " ORDER BY ")
        + (choice.perMember ? QString() : QStringLiteral("C.CODIGO, ")) + QStringLiteral("A.DIA_VENCIMENTO, ") + order;
    return q;
}

// The month once written on every open period before the rule was read: the
// list's month, or the follow-up list's first date's, or a range's first.
inline void formerStamp(db::Connection& c, const QDate& month)
{
    // Overwrites the month on the open periods of all members, so it belongs inside a transaction
    // that is rolled back.
    c.exec(QStringLiteral("UPDATE ENTRADASAIDA SET ANOMESF = :M WHERE FINAL IS NULL"),
        { { QStringLiteral(":M"), memberstatus::yearMonthText(month.month(), month.year()) } });
}

// Runs `read` after the stamp, then takes the stamp back.
template <typename Read> auto readStamped(db::Connection& c, const QDate& stamped, Read read)
{
    // `read` must use the same connection to see the uncommitted stamp, and must return finished
    // values, not a query still to be stepped through.
    db::Transaction t(c);
    formerStamp(c, stamped);
    auto out = read();
    t.rollback();
    return out;
}

// The former rule's rows, read after the periods were stamped with `stamped`.
inline QStringList formerRows(db::Connection& c, const memberstatus::DefaulterChoice& choice, const QDate& stamped)
{
    // The stamp is passed apart from the choice because it may be another month than the listed
    // one; the two meet in D.ANOMESF <= :F.
    return readStamped(c, stamped, [&] {
        db::Query q = formerDefaulterRule(c, choice).query(c);
        return everyRow(q);
    });
}

// The month's free-access members with an open period begun by it, counted
// after the periods were stamped with the month.
inline int formerFreeAccess(db::Connection& c, int month, int year)
{
    return readStamped(c, QDate(year, month, 1), [&] {
        const QString m = memberstatus::yearMonthText(month, year);
        return c
            .scalar(QStringLiteral("SELECT COUNT(DISTINCT A.MATRICULA) FROM ALUNOS A WHERE EXISTS (SELECT 1 FROM MENSALIDADES W"
                                   " WHERE W.CODIGO = A.MODALIDADE AND W.ACESSOLIVRE = 1)"
                                   " AND A.MATRICULA IN (SELECT O.MATRICULA FROM ENTRADASAIDA O WHERE O.FINAL IS NULL)"
                                   " AND EXISTS (SELECT 1 FROM ENTRADASAIDA D WHERE D.MATRICULA = A.MATRICULA"
                                   " AND D.INICIAL = (SELECT MAX(E.INICIAL) FROM ENTRADASAIDA E WHERE E.MATRICULA = D.MATRICULA)"
                                   " AND D.BOLSISTA = 'N' AND D.FINAL IS NULL AND D.ANOMESI <= :I AND D.ANOMESF <= :F)"),
                { { QStringLiteral(":I"), m }, { QStringLiteral(":F"), m } })
            .toInt();
    });
}

} // namespace qv::test
