/*
 * Fetches what one operator's cash day has to report and holds it in memory. The selection gives a
 * list of queries, each query gives SQL and named parameters, and RELATORIO_DESCRIMINADO runs them
 * in turn and files each result under its query, where readers find it by query and column name.
 * SQL text and parameters are built in separate functions from the same flags, so a change to one
 * needs the matching change in the other. When asked, a last pass adds to each fee row the means
 * its receipt was paid by.
 */
#include "cashregister/closingreport.h"

#include <QSqlRecord>

namespace qv::cashregister {
namespace {

using Q = ItemisedQuery;

// Rows written by withdrawals carry these; a receipt's rows carry anything
// else, NULL included.
const QString kNotWithdrawal
    = QStringLiteral("COALESCE(%1OPERACAO, '') <> 'SANGRIA' AND COALESCE(%1OPERACAO, '') <> 'ESCRITÓRIO'");

// The alias is passed with its dot: "A." gives COALESCE(A.OPERACAO, ''), none gives the bare
// column. Without COALESCE a NULL OPERACAO would make both comparisons unknown, and WHERE would
// drop the row.
QString notWithdrawal(const QString& alias = QString())
{
    return kNotWithdrawal.arg(alias);
}

// An item table of a receipt beside the member's name.
QString itemOfMember(const QString& table, const QString& value)
{
    // Table and column names cannot be bound, so arg() puts them in the text; the callers pass
    // fixed names. The %2 column keeps its own name in the result, so the report has to ask for it
    // by that name.
    return QStringLiteral("SELECT A.NUMEROSEQUENCIAL, A.MATRICULA, A.%2, B.NOME, A.USUARIO, A.DESCONTO "
                          "FROM %1 A INNER JOIN ALUNOS B ON A.MATRICULA = B.MATRICULA "
                          "WHERE A.OPERADOR = :JOPERADOR AND A.DATA_PAGTO = :JDATA AND A.%2 >= 0 "
                          "ORDER BY A.NUMEROSEQUENCIAL")
        .arg(table, value);
}

QString feesSql(bool groupPlans)
{
    if (!groupPlans)
        return QStringLiteral("SELECT A.NUMEROSEQUENCIAL, A.MATRICULA, A.MES, A.ANO, A.VALOR, A.DESCONTO, B.DIA_VENCIMENTO, "
                              "A.ACRESCIMO, A.USUARIO, B.NOME FROM RECEB A, ALUNOS B "
                              "WHERE A.OPERADOR = :JOPERADOR AND A.DATA = :JDATA AND A.MATRICULA = B.MATRICULA AND A.VALOR >= 0 "
                              "ORDER BY A.NUMEROSEQUENCIAL, A.ANO, A.MES");
    // Rows with a MODALIDADE and rows with a PLANO are read by separate halves, and the plan half
    // puts '**' for month and year. The union takes its column names from the first half, which is
    // why the sums need no alias. ORDER BY goes by position: 1 is the receipt number, 9 and 10 are
    // MES and ANO, so moving a column changes the sort.
    return QStringLiteral(
        "SELECT A.NUMEROSEQUENCIAL, A.MATRICULA, A.VALOR, A.DESCONTO, B.DIA_VENCIMENTO, A.ACRESCIMO, A.USUARIO, B.NOME, "
        "A.MES, A.ANO FROM RECEB A, ALUNOS B "
        "WHERE A.OPERADOR = :JOPERADOR AND A.DATA = :JDATA AND A.MATRICULA = B.MATRICULA AND A.VALOR >= 0 "
        "AND A.MODALIDADE <> '' AND A.MODALIDADE IS NOT NULL "
        "GROUP BY A.NUMEROSEQUENCIAL, A.MATRICULA, A.MES, A.ANO, A.VALOR, A.DESCONTO, B.DIA_VENCIMENTO, A.ACRESCIMO, "
        "A.USUARIO, B.NOME "
        "UNION "
        "SELECT C.NUMEROSEQUENCIAL, C.MATRICULA, SUM(C.VALOR), SUM(C.DESCONTO), B.DIA_VENCIMENTO, SUM(C.ACRESCIMO), "
        "C.USUARIO, B.NOME, '**', '**' FROM RECEB C, ALUNOS B "
        "WHERE C.OPERADOR = :MOPERADOR AND C.DATA = :MDATA AND C.MATRICULA = B.MATRICULA AND C.VALOR >= 0 "
        "AND C.PLANO <> '' AND C.PLANO IS NOT NULL "
        "GROUP BY C.NUMEROSEQUENCIAL, C.VALOR, C.DESCONTO, C.ACRESCIMO, C.MATRICULA, B.DIA_VENCIMENTO, C.USUARIO, B.NOME "
        "ORDER BY 1, 9, 10");
}

QString sqlOf(Q query, const ItemisedSelection& s)
{
    // Each value of the enum has its case and there is no default, so the compiler can warn when a
    // new query has no SQL. The >= 0 tests also drop rows whose amount is NULL.
    switch (query) {
    case Q::Suprimento:
        return QStringLiteral("SELECT NUMEROSEQUENCIAL, DESCRICAO, VALOR, USUARIO FROM SUPRIMENTO "
                              "WHERE OPERADOR = :JOPERADOR AND DATASUPRIMENTO = :JDATA AND VALOR >= 0 ORDER BY NUMEROSEQUENCIAL");
    case Q::Sangria:
        return QStringLiteral("SELECT NUMEROSEQUENCIAL, DESCRICAO, VALOR, USUARIO FROM SANGRIA "
                              "WHERE OPERADOR = :JOPERADOR AND DATASANGRIA = :JDATA AND VALOR >= 0 ORDER BY NUMEROSEQUENCIAL");
    case Q::Matricula:
        return itemOfMember(QStringLiteral("MATRICULA"), QStringLiteral("VALOR_MATRICULA"));
    case Q::Medica:
        return itemOfMember(QStringLiteral("MEDICA"), QStringLiteral("VALOR_MEDICA"));
    case Q::Funcional:
        return itemOfMember(QStringLiteral("FUNCIONAL"), QStringLiteral("VALOR_FUNCIONAL"));
    case Q::ReavaliacaoFuncional:
        return itemOfMember(QStringLiteral("REAVALIACAOFUNCIONAL"), QStringLiteral("VALOR_REAVALIACAO"));
    case Q::Nutricionista:
        return itemOfMember(QStringLiteral("NUTRICIONISTA"), QStringLiteral("VALOR_NUTRICIONISTA"));
    case Q::Mensal:
        return feesSql(s.groupPlans && !s.feesAndPlansApart);
    case Q::Trancamento:
        return QStringLiteral("SELECT A.NUMEROSEQUENCIAL, A.MATRICULA, A.VALOR_TRANCAMENTO, A.USUARIO, B.NOME "
                              "FROM TRANCAMENTO A INNER JOIN ALUNOS B ON A.MATRICULA = B.MATRICULA "
                              "WHERE A.OPERADOR = :JOPERADOR AND A.DATA_PAGTO = :JDATA AND A.VALOR_TRANCAMENTO >= 0 "
                              "ORDER BY A.NUMEROSEQUENCIAL");
    case Q::Shop:
        // TOTAL takes the discount once per line, not per piece: 3 at 10.00 with 5.00 off give
        // 25.00.
        return QStringLiteral("SELECT A.NUMEROSEQUENCIAL, A.PRODUTO, A.QUANTIDADE, A.USUARIO, A.VALOR_UNITARIO, A.DESCONTO, "
                              "(A.QUANTIDADE * A.VALOR_UNITARIO) - A.DESCONTO AS TOTAL, B.DESCRICAO "
                              "FROM VENDAS A INNER JOIN PRODUTOS B ON A.PRODUTO = B.CODIGO "
                              "WHERE A.OPERADOR = :JOPERADOR AND A.DATA_VENDA = :JDATA AND A.VALOR_UNITARIO >= 0 "
                              "ORDER BY A.NUMEROSEQUENCIAL, A.ITEM");
    case Q::OutrosReceb:
        // The amounts are part of the grouping, so only rows alike in all grouped columns are
        // added up: two of 50.00 become one line of 100.00, while 50.00 and 30.00 stay apart.
        // OUTRO leads the order because the report groups on it.
        return QStringLiteral("SELECT A.NUMEROSEQUENCIAL, A.MATRICULA, SUM(A.VALOR) AS VALOR, SUM(A.VALOR_PAGO) AS VALOR_PAGO, "
                              "SUM(A.DESCONTO) AS DESCONTO, A.USUARIO, B.NOME, A.OUTRO, C.DESCRICAO "
                              "FROM OUTROSRECEB A INNER JOIN ALUNOS B ON A.MATRICULA = B.MATRICULA "
                              "INNER JOIN OUTROS C ON A.OUTRO = C.CODIGO "
                              "WHERE A.OPERADOR = :JOPERADOR AND A.DATA = :JDATA AND A.VALOR_PAGO >= 0 "
                              "GROUP BY A.NUMEROSEQUENCIAL, A.MATRICULA, A.VALOR, A.VALOR_PAGO, A.DESCONTO, A.USUARIO, B.NOME, "
                              "A.OUTRO, C.DESCRICAO ORDER BY A.OUTRO, A.NUMEROSEQUENCIAL");
    case Q::BaixaPendencia:
        return QStringLiteral("SELECT B.NUMEROSEQUENCIAL, A.MATRICULA, A.NOME, B.OPERADOR, B.VALOR, B.USUARIO, B.DATA "
                              "FROM BAIXAPENDENCIA B INNER JOIN ALUNOS A ON B.MATRICULA = A.MATRICULA "
                              "WHERE B.OPERADOR = :JOPERADOR AND B.DATA = :JDATA AND B.VALOR >= 0 ORDER BY B.NUMEROSEQUENCIAL");
    case Q::Armario:
        return QStringLiteral(
            "SELECT B.NUMEROSEQUENCIAL, A.MATRICULA, A.NOME, B.MES, B.ANO, B.VALOR_PAGO, B.USUARIO, B.DESCONTO, "
            "B.ACRESCIMO FROM RECEBARMARIO B INNER JOIN ALUNOS A ON B.MATRICULA = A.MATRICULA "
            "WHERE B.OPERADOR = :JOPERADOR AND B.DATA = :JDATA ORDER BY B.NUMEROSEQUENCIAL");
    case Q::FormaRecebe:
        // The payment-forms section reads the sum by position, so VALOR has to stay the second
        // column here and in SangriaFormaRecebe.
        return QStringLiteral("SELECT B.DESCRICAO, SUM(A.VALOR_CARTAO) AS VALOR "
                              "FROM FORMARECEBE A INNER JOIN CARTAO B ON A.CARTAO = B.CODIGO "
                              "WHERE A.OPERADOR = :JOPERADOR AND A.DATA_PAGTO = :JDATA AND %1 AND A.VALOR >= 0 "
                              "GROUP BY B.DESCRICAO ORDER BY B.DESCRICAO")
            .arg(notWithdrawal(QStringLiteral("A.")));
    case Q::SangriaFormaRecebe:
        return QStringLiteral("SELECT TIPO_RECEBIMENTO, SUM(VALOR) AS VALOR FROM FORMARECEBE "
                              "WHERE OPERADOR = :JOPERADOR AND DATA_PAGTO = :JDATA "
                              "AND (OPERACAO = 'SANGRIA' OR OPERACAO = 'ESCRITÓRIO') AND VALOR >= 0 "
                              "GROUP BY TIPO_RECEBIMENTO ORDER BY TIPO_RECEBIMENTO");
    case Q::FormaRecebeDinChe:
        // There is at most one row each for D, C and P, so moneyWhere, which stops at the first
        // match, gets the whole sum.
        return QStringLiteral("SELECT TIPO_RECEBIMENTO, SUM(VALOR) AS VALOR FROM FORMARECEBE "
                              "WHERE OPERADOR = :JOPERADOR AND DATA_PAGTO = :JDATA AND TIPO_RECEBIMENTO IN ('D', 'C', 'P') "
                              "AND %1 AND VALOR >= 0 GROUP BY TIPO_RECEBIMENTO ORDER BY TIPO_RECEBIMENTO")
            .arg(notWithdrawal());
    case Q::Caixa:
        // A register whose four totals are all NULL gives no row, and the report then has no
        // payment-forms section.
        return QStringLiteral("SELECT DINHEIRO_OP, CHEQUE_OP, CARTAO_OP, PENDENCIA_OP, "
                              "DINHEIRO_OP + CHEQUE_OP + CARTAO_OP + PENDENCIA_OP AS TOTAL_REC FROM CAIXA "
                              "WHERE OPERADOR = :JOPERADOR AND DATAABERTURA = :JDATA AND (DINHEIRO_OP >= 0 OR CHEQUE_OP >= 0 "
                              "OR CARTAO_OP >= 0 OR PENDENCIA_OP >= 0) ORDER BY ID");
    case Q::Mudanca:
        // Not limited to the operator: the day's changes by all operators are listed.
        return QStringLiteral(
            "SELECT A.MATRICULA, A.DATA, A.MODALIDADE_ANT, A.VALOR_ANT, A.MODALIDADE_ATU, A.VALOR_ATU, A.USUARIO, "
            "B.NOME FROM MUDANCA A INNER JOIN ALUNOS B ON A.MATRICULA = B.MATRICULA "
            "WHERE A.DATA = :JDATA ORDER BY A.USUARIO, A.MATRICULA");
    case Q::Estorno:
        // Shop-sale reversals have no member: the second half lists them.
        return QStringLiteral(
            "SELECT B.NUMEROSEQUENCIAL, B.MATRICULA, A.NOME AS NOME_ALUNO, B.VALOR, B.USUARIO, B.SEQUENCIALESTORNADO "
            "FROM ESTORNO B INNER JOIN ALUNOS A ON B.MATRICULA = A.MATRICULA "
            "WHERE B.MATRICULA IS NOT NULL AND B.OPERADOR = :JOPERADOR AND B.DATA = :JDATA "
            "UNION "
            "SELECT B.NUMEROSEQUENCIAL, B.MATRICULA, '' AS NOME_ALUNO, B.VALOR, B.USUARIO, B.SEQUENCIALESTORNADO "
            "FROM ESTORNO B WHERE COALESCE(B.MATRICULA, '') = '' AND B.DATA = :KDATA AND B.OPERADOR = :KOPERADOR "
            "ORDER BY 1");
    case Q::Mensalidade:
        return QStringLiteral("SELECT C.CODIGO, C.DESCRICAO, A.MATRICULA, A.MES, A.ANO, A.VALOR, A.DESCONTO, B.DIA_VENCIMENTO, "
                              "A.ACRESCIMO, A.USUARIO, B.NOME FROM RECEB A, ALUNOS B, MENSALIDADES C "
                              "WHERE A.OPERADOR = :JOPERADOR AND A.DATA = :JDATA AND A.MATRICULA = B.MATRICULA "
                              "AND A.MODALIDADE = C.CODIGO AND A.PLANO IS NULL AND A.VALOR >= 0 "
                              "ORDER BY C.CODIGO, A.USUARIO, A.MATRICULA, A.ANO, A.MES");
    case Q::Plano:
        // Three rows of 100.00 for one member, plan and user become one line with VALOR 300.00 and
        // MESES 3.
        return QStringLiteral(
            "SELECT C.CODIGO, C.DESCRICAO, A.MATRICULA, B.NOME, SUM(A.VALOR) AS VALOR, SUM(A.DESCONTO) AS DESCONTO, "
            "SUM(A.ACRESCIMO) AS ACRESCIMO, A.USUARIO, B.DIA_VENCIMENTO, COUNT(A.MATRICULA) AS MESES "
            "FROM RECEB A, ALUNOS B, PLANOS C "
            "WHERE A.OPERADOR = :JOPERADOR AND A.DATA = :JDATA AND A.MATRICULA = B.MATRICULA "
            "AND A.PLANO = C.CODIGO AND A.VALOR >= 0 "
            "GROUP BY C.CODIGO, A.USUARIO, A.MATRICULA, C.DESCRICAO, B.NOME, B.DIA_VENCIMENTO "
            "ORDER BY C.CODIGO, A.USUARIO, A.MATRICULA");
    case Q::FormaRecebeDescriminado:
        // The card's description comes along, for the card lines.
        return QStringLiteral("SELECT A.MATRICULA, B.NOME, A.TIPO_RECEBIMENTO, A.USUARIO, SUM(A.VALOR) AS VALOR, "
                              "SUM(A.VALOR_CARTAO) AS VALOR_CARTAO, A.CARTAO, D.DESCRICAO AS CARTAO_DESCRICAO "
                              "FROM FORMARECEBE A INNER JOIN ALUNOS B ON A.MATRICULA = B.MATRICULA "
                              "LEFT JOIN CARTAO D ON A.CARTAO = D.CODIGO "
                              "WHERE A.OPERADOR = :JOPERADOR AND A.DATA_PAGTO = :JDATA AND A.VALOR >= 0 "
                              "GROUP BY A.MATRICULA, A.USUARIO, B.NOME, A.TIPO_RECEBIMENTO, A.CARTAO, D.DESCRICAO "
                              "ORDER BY A.USUARIO, A.MATRICULA, A.TIPO_RECEBIMENTO DESC, A.CARTAO");
    }
    return {};
}

// The means of each receipt of the operator's day, for the fee lines.
QHash<QString, QString> receivedIn(db::Connection& c, const ItemisedSelection& s)
{
    // CARTAO is in the grouping, so a receipt paid with two cards gives two rows. PRIMEIRO, the
    // lowest ID of each group, lists the means of a receipt in the order of their IDs.
    db::Query q(c,
        QStringLiteral("SELECT A.MATRICULA, A.NUMEROSEQUENCIAL, A.TIPO_RECEBIMENTO, B.CODIGO AS ACHADO, B.CREDITO_DEBITO, "
                       "MIN(A.ID) AS PRIMEIRO FROM FORMARECEBE A LEFT JOIN CARTAO B ON A.CARTAO = B.CODIGO "
                       "WHERE A.OPERADOR = :JOPERADOR AND A.DATA_PAGTO = :JDATA "
                       "GROUP BY A.MATRICULA, A.NUMEROSEQUENCIAL, A.TIPO_RECEBIMENTO, A.CARTAO, B.CODIGO, B.CREDITO_DEBITO "
                       "ORDER BY A.MATRICULA, A.NUMEROSEQUENCIAL, PRIMEIRO"));
    q.bind(QStringLiteral(":JOPERADOR"), s.operador).bind(QStringLiteral(":JDATA"), s.day).exec();
    QHash<QString, QString> forms;
    while (q.next()) {
        // Member and receipt number make the key, as in "1001|42"; RELATORIO_DESCRIMINADO builds
        // the same text from the fee rows to look it up.
        const QString key
            = q.text(QStringLiteral("MATRICULA")) + u'|' + QString::number(q.integer(QStringLiteral("NUMEROSEQUENCIAL")));
        QString word;
        const QString kind = q.text(QStringLiteral("TIPO_RECEBIMENTO"));
        if (kind == QLatin1String("D"))
            word = QStringLiteral("Dinheiro");
        else if (kind == QLatin1String("C"))
            word = QStringLiteral("Cheque");
        else if (kind == QLatin1String("P"))
            word = QStringLiteral("Pendência");
        else if (kind == QLatin1String("A") && !q.isNull(QStringLiteral("ACHADO")))
            word = q.text(QStringLiteral("CREDITO_DEBITO")) == QLatin1String("C") ? QStringLiteral("Cartão de Crédito")
                                                                                  : QStringLiteral("Cartão de Dédito");
        const auto it = forms.find(key);
        if (it == forms.end())
            forms.insert(key, word);
        else
            *it += u',' + word;
    }
    return forms;
}

} // namespace

// Fees are fetched either as one list or as fees by type and plans by member, not both. The order
// matters only for running the queries: results are filed by query, and the report has its own
// order.
QList<ItemisedQuery> itemisedQueries(const ItemisedSelection& s)
{
    QList<Q> list { Q::Suprimento, Q::Sangria, Q::Matricula, Q::Medica, Q::Funcional, Q::ReavaliacaoFuncional, Q::Nutricionista };
    if (s.feesAndPlansApart)
        list << Q::Mensalidade << Q::Plano;
    else
        list << Q::Mensal;
    list << Q::Trancamento << Q::Shop << Q::OutrosReceb << Q::BaixaPendencia << Q::Armario << Q::FormaRecebe
         << Q::SangriaFormaRecebe << Q::FormaRecebeDinChe << Q::Caixa;
    if (s.changes)
        list << Q::Mudanca;
    list << Q::Estorno;
    if (s.formsByMember)
        list << Q::FormaRecebeDescriminado;
    return list;
}

// Binds just the names this query's text contains: Q::Mudanca has no operator, and the two queries
// made of two halves take operator and day a second time. The test for Q::Mensal has to stay equal
// to the one in sqlOf, which chooses the folded text.
Statement itemisedStatement(ItemisedQuery query, const ItemisedSelection& s)
{
    Statement st { sqlOf(query, s), {} };
    const QVariant day(s.day);
    if (query != Q::Mudanca)
        st.params << db::Param(QStringLiteral(":JOPERADOR"), s.operador);
    st.params << db::Param(QStringLiteral(":JDATA"), day);
    if (query == Q::Mensal && s.groupPlans && !s.feesAndPlansApart)
        st.params << db::Param(QStringLiteral(":MOPERADOR"), s.operador) << db::Param(QStringLiteral(":MDATA"), day);
    if (query == Q::Estorno)
        st.params << db::Param(QStringLiteral(":KOPERADOR"), s.operador) << db::Param(QStringLiteral(":KDATA"), day);
    return st;
}

// A query that did not run gives one shared empty list, so callers can loop without asking first.
// Otherwise the reference points into the hash and holds only while this object lives and is not
// changed.
const ItemisedData::Rows& ItemisedData::rows(ItemisedQuery q) const
{
    static const Rows none;
    const auto it = rows_.constFind(q);
    return it == rows_.constEnd() ? none : it.value();
}

report::ListRows ItemisedData::source(ItemisedQuery q) const
{
    const Rows& r = rows(q);
    return report::ListRows(r.columns, r.rows);
}

// Values are compared as text. An unknown column gives index -1 and, like a missing row, an amount
// of 0 and no error, so a misspelt column name shows only as zeros in the report.
Money ItemisedData::moneyWhere(ItemisedQuery q, const QString& key, const QString& value, const QString& column) const
{
    const Rows& r = rows(q);
    const qsizetype k = r.columns.indexOf(key), v = r.columns.indexOf(column);
    for (const QVariantList& row : r.rows)
        if (k >= 0 && v >= 0 && row.value(k).toString() == value)
            return Money::fromVariant(row.value(v));
    return {};
}

bool ItemisedData::any() const
{
    for (auto it = rows_.constBegin(); it != rows_.constEnd(); ++it)
        if (it.key() != Q::FormaRecebe && !it.value().rows.isEmpty())
            return true;
    return false;
}

// Each result is read to its end before the next query starts. A failing query throws out of here
// and the partly filled data goes with it, so the caller gets the whole day or nothing.
ItemisedData RELATORIO_DESCRIMINADO(db::Connection& c, const ItemisedSelection& s)
{
    ItemisedData data;
    for (Q query : itemisedQueries(s)) {
        const Statement st = itemisedStatement(query, s);
        db::Query q(c, st.sql);
        q.bind(st.params).exec();
        ItemisedData::Rows rows;
        // Lookups use upper-case names, so the names are brought to upper case whatever the driver
        // reports. An empty result keeps its columns too.
        for (int i = 0; i < q.record().count(); ++i)
            rows.columns << q.record().fieldName(i).toUpper();
        while (q.next()) {
            QVariantList values;
            for (int i = 0; i < rows.columns.size(); ++i)
                values << q.value(i);
            rows.rows << values;
        }
        data.rows_.insert(query, rows);
    }
    // Q::Mensal has rows only when fees and plans are not fetched apart, so the extra query runs
    // only with a fee list to complete.
    if (s.receivedIn && data.hasRows(Q::Mensal)) {
        const QHash<QString, QString> forms = receivedIn(c, s);
        ItemisedData::Rows& fees = data.rows_[Q::Mensal];
        const qsizetype matricula = fees.columns.indexOf(QStringLiteral("MATRICULA"));
        const qsizetype number = fees.columns.indexOf(QStringLiteral("NUMEROSEQUENCIAL"));
        // Name and values both go to the end, which keeps columns and rows in step. A receipt
        // without payment rows gets an empty text.
        fees.columns << QStringLiteral("RECEBIDO_EM");
        for (QVariantList& row : fees.rows)
            row << forms.value(row.value(matricula).toString() + u'|' + QString::number(row.value(number).toInt()));
    }
    return data;
}

} // namespace qv::cashregister
