/*
 * Builds the query and the report layouts for members first included, or registered again, in a
 * period. newMembersDate picks the date column, and the query's period test and sort and the
 * layout's group break all take it from there. The functions keep no state, so the query and the
 * list layout must be given the same NewMembersChoice for rows and bands to agree.
 */
#include "followup/newmembers.h"

#include "followup/marketinglist.h"
#include "platform/db/dialect.h"

namespace qv::followup {

QString newMembersDate(const NewMembersChoice& c)
{
    return c.returning ? QStringLiteral("DATA_CADASTRADO") : QStringLiteral("DATA_INCLUSAO");
}

db::BuiltQuery RELATORIO_ALUNOSNOVOS(const NewMembersChoice& c, bool email, const db::Dialect& d)
{
    const bool list = c.grouping == Grouping::List;
    db::Conditions where;
    where.add(QStringLiteral("A.SAIDA IS NULL"));
    if (!list || c.returning)
        where.add(QStringLiteral("A.DATA_TRANCAMENTO IS NULL"));
    // Equal dates mean the member was registered just once. In SQL a null in either column also
    // fails this test, so such a row is left out.
    if (c.returning)
        where.add(QStringLiteral("A.DATA_INCLUSAO <> A.DATA_CADASTRADO"));
    const QString date = QStringLiteral("A.") + newMembersDate(c);
    where.add(d.dayRange(date, QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")));
    if (email)
        where.add(QStringLiteral("(A.EMAIL IS NOT NULL) AND (A.RECEBER_EMAIL = 'Sim')"));

    const QString member
        = c.byName ? d.nameOrder(QStringLiteral("A.NOME")) + QStringLiteral(", A.MATRICULA") : QStringLiteral("A.MATRICULA");
    // The grouped columns read B.CODIGO and B.DESCRICAO, so groupingJoin must supply a table under
    // the alias B for those groupings.
    const QString columns = list
        ? QStringLiteral("A.MATRICULA, A.DATA_INCLUSAO, A.DATA_CADASTRADO, A.NOME, A.TELEFONE, A.EMAIL, A.ENDERECO, "
                         "A.BAIRRO, A.ESTADO, A.CEP, A.TELEFONECOM, A.TELEFONE_CELULAR, A.RADIO")
        : QStringLiteral("A.MATRICULA, A.DATA_INCLUSAO, A.DATA_CADASTRADO, A.NOME, A.TELEFONE, B.CODIGO, "
                         "B.DESCRICAO, A.TELEFONECOM, A.TELEFONE_CELULAR, A.RADIO, A.EMAIL");
    // Grouped rows sort by date, then B.CODIGO, then member, which keeps the rows of a group
    // together. The upper bound is the day after the last: 1 to 31 March binds 1 March and 1
    // April.
    return { QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ALUNOSATIVOS A") + groupingJoin(c.grouping) + where.sql()
            + QStringLiteral(" ORDER BY ") + (list ? member : date + QStringLiteral(", B.CODIGO, ") + member),
        { { QStringLiteral(":MINICIAL"), c.first }, { QStringLiteral(":MFINAL"), c.last.addDays(1) } } };
}

std::unique_ptr<report::Report> newMembersListLayout(const NewMembersChoice& c, const QString& firstText, const QString& lastText)
{
    // Indexed by the numeric value of Grouping, so the texts must keep the enum's order and a new
    // value needs its own entry.
    static const char* const kKinds[] = { "por Atividades", "por Mensalidades", "por Planos", "(Listagem)" };
    const QString kind = QString::fromUtf8(kKinds[int(c.grouping)]);
    auto r = std::make_unique<report::Report>(c.returning ? QStringLiteral("Relatório de Retorno de Alunos ") + kind
                                                          : QStringLiteral("Relatório de Alunos Novos ") + kind);
    r->landscape();
    periodListingPage(*r, QStringLiteral("De:"), firstText, lastText);
    if (c.grouping == Grouping::List) {
        plainListBands(*r, false, QStringLiteral("Total Geral de Aluno(s) : "));
        return r;
    }
    GroupedLayout layout;
    layout.grouping = c.grouping;
    // The rows come in the order of this date: the groups break on it too.
    layout.dateColumn = newMembersDate(c);
    layout.totals = c.grouping != Grouping::Activity;
    groupedListBands(*r, layout);
    return r;
}

std::unique_ptr<report::Report> newMembersLabelsLayout(double headerMm)
{
    return addressLabels(QStringLiteral("Etiqueta de Alunos Novos / Retornos"), headerMm);
}

} // namespace qv::followup
