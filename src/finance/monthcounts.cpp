/*
 * Counts members and sums investment payments over a period, each with one SQL aggregate that
 * comes back as a single value. Four of the five functions pass their first and last day through a
 * shared helper as an inclusive range; the count of leavers turns the first day into a month stamp
 * instead. Nothing is kept between calls, so their order is free.
 */
#include "finance/monthcounts.h"

namespace qv::finance {
namespace {

QVariant periodScalar(db::Connection& c, const QString& sql, const QDate& first, const QDate& last)
{
    return c.scalar(sql, { { QStringLiteral("INICIAL"), QVariant(first) }, { QStringLiteral("FINAL"), QVariant(last) } });
}

} // namespace

// A member locked twice in the period counts once.
int TOTAL_TRANCAMENTO(db::Connection& c, const QDate& first, const QDate& last)
{
    return periodScalar(c,
        QStringLiteral("SELECT COUNT(DISTINCT MATRICULA) FROM HISTORICOTRANCAMENTO "
                       "WHERE TRANCAMENTO BETWEEN :INICIAL AND :FINAL"),
        first, last)
        .toInt();
}

int TOTAL_ALUNOS_NOVOS(db::Connection& c, const QDate& first, const QDate& last)
{
    return periodScalar(c,
        QStringLiteral("SELECT COUNT(*) FROM ALUNOS "
                       "WHERE SAIDA IS NULL AND DATA_INCLUSAO BETWEEN :INICIAL AND :FINAL"),
        first, last)
        .toInt();
}

int TOTAL_RETORNOS_ALUNOS(db::Connection& c, const QDate& first, const QDate& last)
{
    return periodScalar(c,
        QStringLiteral("SELECT COUNT(MATRICULA) FROM ALUNOS "
                       "WHERE DATA_INCLUSAO <> DATA_CADASTRADO "
                       "AND DATA_CADASTRADO BETWEEN :INICIAL AND :FINAL"),
        first, last)
        .toInt();
}

// Goes by the month of the first day alone: 1 March 2024 gives 202403 for both bounds. A member
// with one period closed in that month and another still open is not counted.
int TOTAL_EVASAO_ALUNOS(db::Connection& c, const QDate& first, const QDate&)
{
    const QString month = first.toString(QStringLiteral("yyyyMM"));
    return c
        .scalar(QStringLiteral("SELECT COUNT(DISTINCT A.MATRICULA) FROM ALUNOS A "
                               "JOIN ENTRADASAIDA B ON B.MATRICULA = A.MATRICULA "
                               "WHERE B.BOLSISTA = 'N' AND B.FINAL IS NOT NULL "
                               "AND B.ANOMESF BETWEEN :MES AND :MES2 "
                               "AND NOT EXISTS (SELECT 1 FROM ENTRADASAIDA C WHERE C.MATRICULA = A.MATRICULA "
                               "AND C.BOLSISTA = 'N' AND C.FINAL IS NULL)"),
            { { QStringLiteral("MES"), month }, { QStringLiteral("MES2"), month } })
        .toInt();
}

// COALESCE turns the null sum of a period without payments into 0.
Money TOTAL_INVESTIMENTO(db::Connection& c, const QDate& first, const QDate& last)
{
    return Money::fromVariant(periodScalar(c,
        QStringLiteral("SELECT COALESCE(SUM(B.VALOR_PAGO), 0) FROM TIPOAPAGAR A "
                       "JOIN APAGAR B ON B.TIPO = A.TIPO "
                       "WHERE A.INVESTIMENTO = 1 AND B.DATA_PAGO BETWEEN :INICIAL AND :FINAL"),
        first, last));
}

} // namespace qv::finance
