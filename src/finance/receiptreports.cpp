/*
 * Builds the queries and page layouts for three listings: cheques, card transactions and other
 * receipts. For each, a RELATORIO function assembles the SQL from the choices made and returns the
 * query bound but not yet run, and a separate function describes columns, groups and totals on a
 * report. The two halves meet only through column names and sort order, so a column a layout reads
 * must be in the SELECT, and the same date choice must be given to both. Two small lookups supply
 * the card operators and item codes to choose from.
 */
#include "finance/receiptreports.h"

#include "core/dates.h"
#include "finance/cheques.h"
#include "platform/report/listing.h"

namespace qv::finance {

namespace {

const QString kSum = QStringLiteral("R$###,###,##0.00");

// The three listing statements share these placeholder names; one renamed in a statement must be
// renamed here too.
void bindPeriod(db::Query& q, const QDate& first, const QDate& last)
{
    q.bind(QStringLiteral(":MINICIAL"), midnight(first));
    q.bind(QStringLiteral(":MFINAL"), midnight(last));
}

// A received-money listing: its period, the withdrawals and office moves it
// leaves out, and the member when one was asked for.
void bindReceived(db::Query& q, const QDate& first, const QDate& last, const QString& matricula)
{
    bindPeriod(q, first, last);
    q.bind(QStringLiteral(":SANGRIA"), QStringLiteral("SANGRIA"));
    q.bind(QStringLiteral(":ESCRITORIO"), QStringLiteral("ESCRITÓRIO"));
    // Bound under the same test that adds the member condition to the SQL. The two tests must stay
    // alike, or the statement would have a placeholder without a value or the reverse.
    if (!matricula.isEmpty())
        q.bind(QStringLiteral(":MMATRICULA"), matricula);
}

} // namespace

QString printedCardNumber(const QString& stored)
{
    // A 16-character number ending in 4321 prints as twelve asterisks and 4321, keeping its
    // length; one of 14 characters shows its last two.
    return stored.size() > 13 ? QString(12, u'*') + stored.mid(12) : stored;
}

// The LEFT JOIN keeps a cheque whose MATRICULA has no row in ALUNOS; it is listed with an empty
// name. Both a null and an empty BAIXACHEQUE count as not returned.
db::Query RELATORIO_CHEQUES(
    db::Connection& c, bool byDue, const QDate& first, const QDate& last, const QString& matricula, int order)
{
    // The due listing goes by DATA_TROCA, not by DATA_VENCIMENTO, which is selected as well. The
    // chosen column serves as both period bounds and as the first sort key, and
    // receivedChequesReport must be given the same byDue to group on it.
    const QString d = byDue ? QStringLiteral("A.DATA_TROCA") : QStringLiteral("A.DATA_PAGTO");
    QString sql
        = QStringLiteral("SELECT A.MATRICULA, A.DATA_PAGTO, A.OPERADOR, A.NCHEQUE, A.DATA_TROCA, A.DATA_VENCIMENTO, A.AGENCIA, "
                         "A.BANCO, A.VALOR, A.USUARIO, A.OBS, A.BAIXACHEQUE, A.RECEPCIONISTA, B.NOME "
                         "FROM FORMARECEBE A LEFT JOIN ALUNOS B ON A.MATRICULA = B.MATRICULA "
                         "WHERE (%1 >= :MINICIAL) AND (%1 <= :MFINAL) AND ((A.TIPO_RECEBIMENTO = 'C') AND "
                         "(A.OPERACAO <> :SANGRIA) AND (A.OPERACAO <> :ESCRITORIO)) AND "
                         "((A.BAIXACHEQUE IS NULL) OR (A.BAIXACHEQUE = '')) ")
              .arg(d);
    if (!matricula.isEmpty())
        sql += QStringLiteral("AND (A.MATRICULA = :MMATRICULA) ");
    sql += QStringLiteral("ORDER BY ") + d;
    // The date always sorts first, so member or name only orders the cheques within one day. With
    // any other value the order within a day is left to the database.
    if (order == 0)
        sql += QStringLiteral(", A.MATRICULA");
    else if (order == 1)
        sql += QStringLiteral(", B.NOME");
    db::Query q(c, sql);
    bindReceived(q, first, last, matricula);
    return q;
}

QString receivedChequesTitle(bool byDue)
{
    return byDue ? QStringLiteral("Relatório de Cheques por Data do Vencimento")
                 : QStringLiteral("Relatório de Cheques por Data do Movimento");
}

// Both variants share one layout with the date roles swapped. The first column named is the one
// RELATORIO_CHEQUES sorts by for the same byDue; the second is the other date shown beside it.
void receivedChequesReport(report::Report& r, bool byDue, const QString& first, const QString& last)
{
    if (byDue)
        chequesByDateReport(r, QStringLiteral("DATA_TROCA"), QStringLiteral("Vencimento"), QStringLiteral("DATA_PAGTO"),
            QStringLiteral("Movimento"), first, last);
    else
        chequesByDateReport(r, QStringLiteral("DATA_PAGTO"), QStringLiteral("Movimento"), QStringLiteral("DATA_VENCIMENTO"),
            QStringLiteral("Vencimento"), first, last);
}

namespace {

// What each way of dating a card transaction reads and calls itself.
struct CardDating {
    const char* column;
    const char* title;
};

// Keeps the column and the title of a dating together, so the query, the grouping and the heading
// can't drift apart. Movement is the default case; a new CardDate value would fall there until it
// gets a case of its own.
CardDating cardDating(CardDate by)
{
    switch (by) {
    case CardDate::Due:
        return { "DATA_VENCIMENTO", "Relatório de Cartões por Data de Vencimento" };
    case CardDate::Capture:
        return { "DataCapturaGalax", "Relatório de Cartões por Data de Captura da Transação" };
    default:
        return { "DATA_PAGTO", "Relatório de Cartões por Data do Movimento" };
    }
}

QString cardDateColumn(CardDate by)
{
    return QString::fromLatin1(cardDating(by).column);
}

} // namespace

// Each optional condition ends in AND, and the fixed condition on type and operation closes the
// chain, so any mix of filters gives a valid WHERE. With Compensated and an operator, for example,
// the text runs from the period through BAIXACARTAO = 1, the operator join and the operator code
// to that last part.
db::Query RELATORIO_CARTOES(db::Connection& c, CardDate by, CardTransactions which, const QDate& first, const QDate& last,
    const QString& matricula, const QString& operatorCode, int order)
{
    const QString d = QStringLiteral("A.") + cardDateColumn(by);
    QString sql
        = QStringLiteral("SELECT A.MATRICULA, A.DATA_PAGTO, A.OPERADOR, A.DATA_VENCIMENTO, A.DataCapturaGalax, A.VALOR, "
                         "A.VALOR_CARTAO, A.TAXA_ADM, A.USUARIO, A.NCHEQUE, C.CODIGO, C.DESCRICAO, B.NOME, A.RECEPCIONISTA "
                         "FROM CARTAO C, FORMARECEBE A LEFT JOIN ALUNOS B ON A.MATRICULA = B.MATRICULA "
                         "WHERE (%1 >= :MINICIAL) AND (%1 <= :MFINAL) AND ")
              .arg(d);
    // All adds no condition, so it also takes in rows whose BAIXACARTAO is null, which neither of
    // the other two choices would find.
    if (which == CardTransactions::Compensated)
        sql += QStringLiteral("(A.BAIXACARTAO = 1) AND ");
    else if (which == CardTransactions::Pending)
        sql += QStringLiteral("(A.BAIXACARTAO = 0) AND ");
    // Joins the operator table named with a comma in the FROM. A transaction whose CARTAO has no
    // row there drops out, while one without a member row stays because of the LEFT JOIN.
    sql += QStringLiteral("(C.CODIGO = A.CARTAO) AND ");
    if (!matricula.isEmpty())
        sql += QStringLiteral("(A.MATRICULA = :MMATRICULA) AND ");
    if (!operatorCode.isEmpty())
        sql += QStringLiteral("(C.CODIGO = :MCARTAO) AND ");
    sql += QStringLiteral("((A.TIPO_RECEBIMENTO = 'A') AND (A.OPERACAO <> :SANGRIA) AND (A.OPERACAO <> :ESCRITORIO)) ");
    // Orders 0 and 1 sort by operator and then by date, the same nesting as the operator and day
    // groups in cardsReport; member or name only decides within a day. Order 2 drops the operator
    // from the sort.
    if (order == 2)
        sql += QStringLiteral("ORDER BY %1").arg(d);
    else
        sql += QStringLiteral("ORDER BY C.CODIGO, %1, %2")
                   .arg(d, order == 1 ? QStringLiteral("B.NOME") : QStringLiteral("A.MATRICULA"));
    db::Query q(c, sql);
    bindReceived(q, first, last, matricula);
    // Same test as the one that added the operator condition above; change both together.
    if (!operatorCode.isEmpty())
        q.bind(QStringLiteral(":MCARTAO"), operatorCode);
    return q;
}

QString cardsTitle(CardDate by)
{
    // The titles hold accented letters and need UTF-8 decoding; the column names are plain ASCII,
    // for which Latin-1 is enough.
    return QString::fromUtf8(cardDating(by).title);
}

// The layout is only described here; the text and group functions run later, when the rows are
// laid out. They therefore capture what they need by value, since this function's locals are gone
// by then.
void cardsReport(report::Report& r, CardDate by, CardTransactions which, const QString& first, const QString& last)
{
    r.landscape();
    const QString kind = which == CardTransactions::Compensated ? QStringLiteral("Tipo Transação: Compensada(s)")
        : which == CardTransactions::Pending                    ? QStringLiteral("Tipo Transação: A compensadar")
                                                                : QStringLiteral("Tipo Transação: Todas");
    report::Band& head = report::listingPage(r, first, last);
    head.label(70, 14, 80, 5, kind).name(QStringLiteral("QRLBLTIPOTRANSACAO"));
    const bool movement = by == CardDate::Movement;
    const QString groupDate = cardDateColumn(by);
    report::Column fee { QStringLiteral("Taxa Adm."), QStringLiteral("TAXA_ADM"), 18, Qt::AlignRight,
        QStringLiteral("####0.00") };
    report::Column card { QStringLiteral("Nº do Cartão"), QString(), 36 };
    // The column names no field of its own; its text comes from this function, so the full stored
    // number isn't what gets printed for longer numbers.
    card.text = [](const report::Context& x) { return printedCardNumber(x.text(QStringLiteral("NCHEQUE"))); };
    report::Column opUs { QStringLiteral("Op/Us"), QString(), 12 };
    // The first code is padded to two characters so the users line up: operator 5 and user 12
    // print as 5, two spaces, 12. A longer code isn't cut.
    opUs.text = [movement](const report::Context& x) {
        return x.text(movement ? QStringLiteral("OPERADOR") : QStringLiteral("RECEPCIONISTA")).leftJustified(2) + u' '
            + x.text(QStringLiteral("USUARIO"));
    };
    const QString groupCaption = by == CardDate::Movement ? QStringLiteral("Movimento")
        : by == CardDate::Due                             ? QStringLiteral("Vencimento")
                                                          : QStringLiteral("Captura");
    // The first column has a caption but no field, because the day is printed once in the day
    // group's header. The date column near the end shows the date the report does not go by: the
    // due date on a movement report, the movement date on the other two.
    const QList<report::Column> columns = {
        report::dayColumn(groupCaption, QString(), 24),
        { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA"), 20 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 58 },
        card,
        report::totalColumn(QStringLiteral("Valor Cobrado"), QStringLiteral("VALOR_CARTAO"), 26),
        fee,
        report::totalColumn(QStringLiteral("Valor Líquido"), QStringLiteral("VALOR"), 26),
        movement ? report::dayColumn(QStringLiteral("Vencimento"), QStringLiteral("DATA_VENCIMENTO"), 24)
                 : report::dayColumn(QStringLiteral("Movimento"), QStringLiteral("DATA_PAGTO"), 24),
        opUs,
    };
    report::listingColumns(r, columns);
    // The operator group is created before the day group and so encloses it, in line with a sort
    // on CODIGO and then the date.
    report::Group& op = r.group(QStringLiteral("CODIGO"));
    report::Band& opHead = op.header(6);
    opHead.field(0, 0.5, 10, 5, QStringLiteral("CODIGO")).bold();
    opHead.field(12, 0.5, 80, 5, QStringLiteral("DESCRICAO")).bold();
    // One group a day: a capture date carries its time of day.
    report::Group& day = r.group(groupDate,
        [groupDate](const report::Row& row) { return formatDate(db::dateTimeFromDatabase(row.value(groupDate)).date()); });
    day.header(5).field(0, 0, 24, 5, groupDate).date().bold();
    report::listingTotals(day.footer(7), QStringLiteral("Total da Data :"), columns, kSum);
    report::Band& opFoot = op.footer(7);
    // No caption is passed here, because the next statement writes one holding the operator's
    // description, which differs from group to group.
    report::listingTotals(opFoot, QString(), columns, kSum);
    opFoot
        .expr(0, 1, 85, 5,
            [](const report::Context& x) { return QStringLiteral("Total do ") + x.text(QStringLiteral("DESCRICAO")); })
        .bold();
    report::listingTotals(r.summary(8), QStringLiteral("Total Geral de Cartões :"), columns, kSum);
}

QStringList cardOperatorChoices(db::Connection& c)
{
    QStringList out { QStringLiteral("TODOS") };
    db::Query q(c, QStringLiteral("SELECT CODIGO, DESCRICAO FROM Cartao ORDER BY CODIGO"));
    q.exec();
    while (q.next())
        out << q.text(QStringLiteral("CODIGO")) + u' ' + q.text(QStringLiteral("DESCRICAO"));
    return out;
}

QString otherReceiptItemsSql()
{
    // Read from the index of the items alone, never from the table's rows.
    return QStringLiteral(
        "SELECT DISTINCT OUTRO AS CODIGO, DESCRICAO FROM OUTROSRECEB WHERE (OUTRO <> '') ORDER BY OUTRO, DESCRICAO");
}

// The pairs are distinct, not the codes: a code received under two descriptions comes back twice,
// once with each. Rows with an empty or null OUTRO are left out by the statement's condition.
QList<QPair<QString, QString>> otherReceiptItems(db::Connection& c)
{
    QList<QPair<QString, QString>> out;
    db::Query q(c, otherReceiptItemsSql());
    q.exec();
    while (q.next())
        out.append({ q.text(QStringLiteral("CODIGO")), q.text(QStringLiteral("DESCRICAO")) });
    return out;
}

// Date column, description filter, grouping and sort vary, so the statement is put together in
// clause order: SELECT and FROM with the conditions first, then the optional description, then
// GROUP BY, then ORDER BY.
db::Query RELATORIO_OUTROS_RECEBIMENTOS(db::Connection& c, bool byDue, const QDate& first, const QDate& last,
    const QString& codeFrom, const QString& codeTo, const std::optional<QString>& description, bool byDescription)
{
    // Both marks carry the same number, so the single arg call in either branch fills in the lower
    // and the upper bound at once. The inner join leaves out receipts without a member row.
    const QString common
        = QStringLiteral("FROM ALUNOS A, OUTROSRECEB B WHERE (A.MATRICULA = B.MATRICULA) AND (B.%1 >= :MINICIAL) "
                         "AND (B.%1 <= :MFINAL) AND ((B.OUTRO >= :JOUTROINICIAL) AND (B.OUTRO <= :JOUTROFINAL)) ");
    QString sql;
    // Two receipts of 50.00 alike in every grouped column, NUMEROSEQUENCIAL included, print as one
    // line of 100.00. If they differ in one, such as the discount, they stay two lines.
    if (!byDue) {
        // Rows equal in every column become one line with their values added.
        sql = QStringLiteral("SELECT A.MATRICULA, A.NOME, SUM(B.VALOR) AS VALOR, SUM(B.DESCONTO) AS DESCONTO, SUM(B.VALOR_PAGO) "
                             "AS VALOR_PAGO, "
                             "B.OPERADOR, B.USUARIO, B.OUTRO, B.DESCRICAO, B.DATA, B.RECEPCIONISTA, B.NUMEROSEQUENCIAL ")
            + common.arg(QStringLiteral("DATA"));
    } else {
        sql = QStringLiteral("SELECT A.MATRICULA, A.NOME, B.VALOR, B.DESCONTO, B.VALOR_PAGO, B.OPERADOR, B.USUARIO, B.OUTRO, "
                             "B.DESCRICAO, B.DATA, B.RECEPCIONISTA, B.NUMEROSEQUENCIAL, B.DATAVENCIMENTO ")
            + common.arg(QStringLiteral("DATAVENCIMENTO"));
    }
    // A description restricts the listing only when the range is a single code; across a wider
    // range it would hide the other codes. The same flag guards the condition and its bind.
    const bool one = description.has_value() && codeFrom == codeTo;
    if (one)
        sql += QStringLiteral("AND (B.DESCRICAO = :JDESCRICAO) ");
    // Every selected column that isn't summed must be listed here; a column added to the SELECT
    // above needs adding here as well.
    if (!byDue)
        sql += QStringLiteral("GROUP BY A.MATRICULA, A.NOME, B.VALOR, B.DESCONTO, B.VALOR_PAGO, B.OPERADOR, B.USUARIO, B.OUTRO, "
                              "B.DESCRICAO, B.DATA, B.RECEPCIONISTA, B.NUMEROSEQUENCIAL ");
    // Either order sorts by both code and description, which keeps the rows of one pair together
    // for the report's groups.
    sql += byDescription ? QStringLiteral("ORDER BY B.DESCRICAO, B.OUTRO") : QStringLiteral("ORDER BY B.OUTRO, B.DESCRICAO");
    db::Query q(c, sql);
    bindPeriod(q, first, last);
    q.bind(QStringLiteral(":JOUTROINICIAL"), codeFrom);
    q.bind(QStringLiteral(":JOUTROFINAL"), codeTo);
    if (one)
        q.bind(QStringLiteral(":JDESCRICAO"), *description);
    return q;
}

void TFRMREIMPOUTROSRECEBIMENTOS(report::Report& r, bool byDue, const QString& first, const QString& last)
{
    report::listingPage(r, first, last);
    // A name of 35 characters, the values and the dates side by side on a
    // portrait page: the listing in 8 points.
    r.font(QStringLiteral("Arial"), 8);
    const QList<report::Column> columns = {
        { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA"), 18.5 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 68 },
        report::totalColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 21),
        report::totalColumn(QStringLiteral("Desconto"), QStringLiteral("DESCONTO"), 20),
        report::totalColumn(QStringLiteral("Recebido"), QStringLiteral("VALOR_PAGO"), 21),
        report::dayColumn(byDue ? QStringLiteral("Vencimento") : QStringLiteral("Data"),
            byDue ? QStringLiteral("DATAVENCIMENTO") : QStringLiteral("DATA"), 19.5),
        report::opUsColumn(10),
    };
    report::listingColumns(r, columns);
    // The key joins code and description, so each description of a code gets its own total. The
    // separator keeps pairs apart that would otherwise read alike, such as 1 with 23 and 12 with
    // 3.
    report::Group& g = r.group(QStringLiteral("OUTRO"), [](const report::Row& row) {
        return row.text(QStringLiteral("OUTRO")) + u'\x1f' + row.text(QStringLiteral("DESCRICAO"));
    });
    report::Band& head = g.header(6);
    head.label(0, 0.5, 12, 5, QStringLiteral("Outro ")).bold();
    head.field(12, 0.5, 10, 5, QStringLiteral("OUTRO")).bold();
    head.field(24, 0.5, 90, 5, QStringLiteral("DESCRICAO")).bold();
    const QString sum = QStringLiteral("R$ ###,###,##0.00"), count = QStringLiteral("######0");
    report::listingTotals(g.footer(7), QStringLiteral("Total de Outro(s) : "), columns, sum, count, 1);
    report::listingTotals(r.summary(8), QStringLiteral("Total Geral de Outro(s) : "), columns, sum, count, 1);
}

} // namespace qv::finance
