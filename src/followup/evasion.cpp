/*
 * Finds the members whose paying period ended in a chosen month and lays out the printed list or
 * the labels for them. The month's two edge days become the query's bound dates, and the same
 * Grouping picks the join and columns here and the bands in the layout. Query and layout must
 * agree, because the grouped bands read FINAL, CODIGO and DESCRICAO by name and the plain query
 * selects none of these.
 */
#include "followup/evasion.h"

#include "core/routines.h"
#include "followup/marketinglist.h"
#include "platform/db/dialect.h"

namespace qv::followup {

QDate evasionFirstDay(const EvasionChoice& c)
{
    return QDate(c.year, c.month, 1);
}
QDate evasionLastDay(const EvasionChoice& c)
{
    return QDate(c.year, c.month, DIAS_DO_MES(c.year, c.month));
}

db::BuiltQuery CONSULTA_EVAZAO(const EvasionChoice& c, bool email, const db::Dialect& d)
{
    // The plain list leaves P.FINAL out so that DISTINCT can fold a member's periods: two that
    // closed on the 5th and the 20th give one row here, but two rows per code under a grouping.
    const bool list = c.grouping == Grouping::List;
    QString columns = list
        ? QStringLiteral("A.MATRICULA, A.NOME, A.TELEFONE, A.EMAIL, A.TELEFONECOM, A.TELEFONE_CELULAR, A.RADIO, "
                         "A.ENDERECO, A.BAIRRO, A.ESTADO, A.CEP, A.OBSERVACAO")
        : QStringLiteral("A.MATRICULA, A.NOME, P.FINAL, A.TELEFONE, B.CODIGO, B.DESCRICAO, A.EMAIL, A.TELEFONECOM, "
                         "A.TELEFONE_CELULAR, A.RADIO, A.OBSERVACAO");
    // DISTINCT wants the order's columns among the selected ones.
    if (c.byName)
        columns += QStringLiteral(", ") + d.nameOrder(QStringLiteral("A.NOME")) + QStringLiteral(" AS NOME_ORDEM");

    // An open period begun in a later month does not take the member off the list; the inner range
    // looks at the examined month alone.
    db::Conditions where;
    where.add(QStringLiteral("P.BOLSISTA = 'N' AND P.FINAL IS NOT NULL"));
    where.add(d.dayRange(QStringLiteral("P.FINAL"), QStringLiteral(":JDATA_INICIAL"), QStringLiteral(":JDATA_FINAL")));
    where.add(QStringLiteral("NOT EXISTS (SELECT 1 FROM ENTRADASAIDA N WHERE N.MATRICULA = A.MATRICULA AND N.BOLSISTA = 'N' "
                             "AND N.FINAL IS NULL AND ")
        + d.dayRange(QStringLiteral("N.INICIAL"), QStringLiteral(":JJDATA_INICIAL"), QStringLiteral(":JJDATA_FINAL")) + u')');
    if (c.grouping == Grouping::Fee)
        where.add(QStringLiteral("(A.PLANOS IS NULL) OR (A.PLANOS = '')"));
    if (email)
        where.add(QStringLiteral("(A.EMAIL IS NOT NULL) AND (A.RECEBER_EMAIL = 'Sim')"));

    // P.FINAL and B.CODIGO must lead the grouped order, since the report groups by them in that
    // sequence; MATRICULA settles equal names.
    const QString member = c.byName ? QStringLiteral("NOME_ORDEM, A.MATRICULA") : QStringLiteral("A.MATRICULA");
    const QDate first = evasionFirstDay(c);
    // The end parameters take the day after the month: for month 3 of 2024 they carry 1 April,
    // with 1 March as the start.
    const QDate after = evasionLastDay(c).addDays(1);
    return { QStringLiteral("SELECT DISTINCT ") + columns
            + QStringLiteral(" FROM ALUNOS A JOIN ENTRADASAIDA P ON P.MATRICULA = A.MATRICULA") + groupingJoin(c.grouping)
            + where.sql() + QStringLiteral(" ORDER BY ") + (list ? member : QStringLiteral("P.FINAL, B.CODIGO, ") + member),
        { { QStringLiteral(":JDATA_INICIAL"), first }, { QStringLiteral(":JDATA_FINAL"), after },
            { QStringLiteral(":JJDATA_INICIAL"), first }, { QStringLiteral(":JJDATA_FINAL"), after } } };
}

std::unique_ptr<report::Report> evasionListLayout(Grouping g, const QString& monthText, const QString& yearText)
{
    // Indexed by the value of Grouping, so the titles must keep the order of the enum.
    static const char* const kTitles[] = { "Relatório de Evasão por Atividade", "Relatório de Evasão por Mensalidade",
        "Relatório de Evasão por Plano", "Relatório de Evasão " };
    auto r = std::make_unique<report::Report>(QString::fromUtf8(kTitles[int(g)]));
    r->landscape();
    monthYearListingPage(*r, monthText, yearText);
    if (g == Grouping::List) {
        plainListBands(*r, true, QStringLiteral("Total de Aluno(s) : "));
        return r;
    }
    GroupedLayout layout;
    layout.grouping = g;
    layout.dateColumn = QStringLiteral("FINAL");
    layout.observation = true;
    groupedListBands(*r, layout);
    return r;
}

std::unique_ptr<report::Report> evasionLabelsLayout(double headerMm)
{
    return addressLabels(QStringLiteral("Etiqueta de Evasão"), headerMm);
}

} // namespace qv::followup
