/*
 * Reads and writes the cheque rows of Formarecebe for the grids, and builds the queries and
 * layouts of the cheque reports. The grid reads share listingSql and bindListing, so paging and
 * the search for a member see the same filter and order, and chequeOf turns the result into
 * ChequeRow values. Writes run inside db::post and address a row by its ID. A report takes two
 * calls, one for the bound query and one for the layout; both must get the same byDue, because the
 * layout groups on the date the query sorts by.
 */
#include "finance/cheques.h"

#include "core/dates.h"
#include "core/globals.h"
#include "platform/report/listing.h"

namespace qv::finance {

namespace {

// Values of OPERACAO left out of the grid listings and the observation report;
// RELATORIO_CHEQUES_DEVOLVIDOS does not test them.
const QString kWithdrawal = QStringLiteral("SANGRIA");
const QString kOffice = QStringLiteral("ESCRITÓRIO");

// The sort key as SQL: selected as ORDEM, sorted on, and compared in chequePage, so the three stay
// the same. COALESCE matters for the comparison: with a NULL MATRICULA neither > nor = would hold,
// and the cheque would be missing from later pages. The date needs no such care, since the range
// in the WHERE already drops NULL dates.
QString orderKey(const ChequeListing& l)
{
    return l.byMember ? QStringLiteral("COALESCE(A.MATRICULA, '')") : QStringLiteral("A.") + l.dateColumn;
}

QString listingSql(const ChequeListing& l, const QString& extra, int limit, const db::Dialect& dialect)
{
    // A bare <> would drop the rows whose OPERACAO is NULL, hence the IS NULL branch. dateColumn
    // becomes part of the text and so must be a column name, not a value.
    QString sql = QStringLiteral("SELECT A.ID, A.MATRICULA, A.NCHEQUE, A.DATA_PAGTO, A.DATA_TROCA, A.DATA_VENCIMENTO, A.VALOR, "
                                 "A.BAIXACHEQUE, A.CONTA_CORRENTE, A.OBS, %1 AS ORDEM FROM Formarecebe A "
                                 "WHERE A.%2 >= :MINICIAL AND A.%2 <= :MFINAL AND A.TIPO_RECEBIMENTO = 'C' "
                                 "AND (A.OPERACAO IS NULL OR (A.OPERACAO <> :SANGRIA AND A.OPERACAO <> :ESCRITORIO))")
                      .arg(orderKey(l), l.dateColumn);
    if (l.notReturnedOnly)
        sql += QStringLiteral(" AND (A.BAIXACHEQUE IS NULL OR A.BAIXACHEQUE = '')");
    sql += extra;
    // The ID breaks ties and makes the order total; without it, cheques of one date would have no
    // fixed order for the next page to continue from.
    sql += QStringLiteral(" ORDER BY %1, A.ID").arg(orderKey(l));
    if (limit > 0)
        sql += dialect.limit(limit);
    return sql;
}

void bindListing(db::Query& q, const ChequeListing& l)
{
    // Both bounds are midnights and the upper test is <=, so the last day is matched by dates
    // stored at midnight. saveChequeEdits writes DATA_VENCIMENTO through midnight() too, which
    // keeps a changed date inside a period that ends on it.
    q.bind(QStringLiteral(":MINICIAL"), midnight(l.first));
    q.bind(QStringLiteral(":MFINAL"), midnight(l.last));
    q.bind(QStringLiteral(":SANGRIA"), kWithdrawal);
    q.bind(QStringLiteral(":ESCRITORIO"), kOffice);
}

ChequeRow chequeOf(db::Query& q)
{
    ChequeRow r;
    r.id = q.value(QStringLiteral("ID")).toLongLong();
    r.matricula = q.text(QStringLiteral("MATRICULA"));
    r.ncheque = q.text(QStringLiteral("NCHEQUE"));
    r.movimento = q.date(QStringLiteral("DATA_PAGTO"));
    // The names cross here: vencimento takes DATA_TROCA and dataTroca takes DATA_VENCIMENTO.
    // saveChequeEdits crosses the second one back, so both places must change together.
    r.vencimento = q.date(QStringLiteral("DATA_TROCA"));
    r.dataTroca = q.date(QStringLiteral("DATA_VENCIMENTO"));
    r.valor = q.money(QStringLiteral("VALOR"));
    r.baixa = q.text(QStringLiteral("BAIXACHEQUE"));
    r.conta = q.text(QStringLiteral("CONTA_CORRENTE"));
    r.obs = q.text(QStringLiteral("OBS"));
    // As the database gave it, so that binding it back compares alike.
    r.orderKey = q.value(QStringLiteral("ORDEM"));
    return r;
}

const QString kUpdateFailed = QStringLiteral("nenhuma linha alterada");

} // namespace

QList<ChequeRow> chequePage(db::Connection& c, const ChequeListing& listing, const ChequeRow* after, int limit)
{
    // Continues by key, not by offset. If the last row has the date 10/03 and ID 57, the next page
    // takes cheques of 10/03 with an ID from 58 up, then those of later dates. The row must come
    // from a listing in the same order: one read by chequeRow has a NULL key, which matches
    // nothing.
    const QString extra
        = after ? QStringLiteral(" AND (%1 > :CHAVE OR (%1 = :CHAVE2 AND A.ID > :ID))").arg(orderKey(listing)) : QString();
    db::Query q(c, listingSql(listing, extra, limit, c.dialect()));
    bindListing(q, listing);
    if (after) {
        q.bind(QStringLiteral(":CHAVE"), after->orderKey);
        q.bind(QStringLiteral(":CHAVE2"), after->orderKey);
        q.bind(QStringLiteral(":ID"), after->id);
    }
    q.exec();
    QList<ChequeRow> rows;
    while (q.next())
        rows.append(chequeOf(q));
    return rows;
}

std::optional<ChequeRow> firstChequeOf(db::Connection& c, const ChequeListing& listing, const QString& matricula)
{
    // Keeps the listing's filter and order, so the row found is the member's first one that paging
    // through the grid would reach. A member whose cheques lie outside the period gives none.
    db::Query q(c, listingSql(listing, QStringLiteral(" AND A.MATRICULA = :MMATRICULA"), 1, c.dialect()));
    bindListing(q, listing);
    q.bind(QStringLiteral(":MMATRICULA"), matricula);
    if (!q.first())
        return std::nullopt;
    return chequeOf(q);
}

std::optional<ChequeRow> chequeRow(db::Connection& c, qint64 id)
{
    // NULL AS ORDEM is there because chequeOf reads that column. A caller that puts this row back
    // into a listing has to keep the old key.
    db::Query q(c,
        QStringLiteral("SELECT A.ID, A.MATRICULA, A.NCHEQUE, A.DATA_PAGTO, A.DATA_TROCA, A.DATA_VENCIMENTO, A.VALOR, "
                       "A.BAIXACHEQUE, A.CONTA_CORRENTE, A.OBS, NULL AS ORDEM FROM Formarecebe A WHERE A.ID = :ID"));
    q.bind(QStringLiteral(":ID"), id);
    if (!q.first())
        return std::nullopt;
    return chequeOf(q);
}

db::PostingResult toggleReturnMark(db::Connection& c, qint64 id, const std::optional<QString>& account)
{
    return db::post(c, [&](db::Posting& p) {
        // The mark as it stands now, not as the grid read it: another desk may
        // have changed it since.
        QVariant mark;
        p.step(QStringLiteral("Formarecebe"), [&] {
            // COALESCE separates two cases: a NULL mark comes back as a valid empty string, while
            // a missing row gives no valid value and ends in the throw.
            mark = c.scalar(QStringLiteral("SELECT COALESCE(BAIXACHEQUE, '') FROM Formarecebe WHERE ID = :ID"),
                { { QStringLiteral(":ID"), id } });
            if (!mark.isValid())
                throw db::DbError(kUpdateFailed);
        });
        db::Values values;
        // Clearing empties the mark and the account and ignores the account passed in. Setting the
        // mark with no account chosen leaves CONTA_CORRENTE as it stands.
        if (mark.toString() == QLatin1String("X")) {
            values = { { QStringLiteral("BAIXACHEQUE"), QString() }, { QStringLiteral("CONTA_CORRENTE"), QString() } };
        } else {
            values = { { QStringLiteral("BAIXACHEQUE"), QStringLiteral("X") } };
            if (account)
                values.append({ QStringLiteral("CONTA_CORRENTE"), *account });
        }
        values.append({ QStringLiteral("USUARIO"), globals().USUARIO_ATUAL.str() });
        p.update(QStringLiteral("Formarecebe"), values, QStringLiteral("ID = :ID"), { { QStringLiteral(":ID"), id } });
        return true;
    });
}

db::PostingResult saveChequeAccount(db::Connection& c, qint64 id, const QString& account)
{
    return db::post(c, [&](db::Posting& p) {
        p.update(QStringLiteral("Formarecebe"), { { QStringLiteral("CONTA_CORRENTE"), account } }, QStringLiteral("ID = :ID"),
            { { QStringLiteral(":ID"), id } });
        return true;
    });
}

db::PostingResult saveChequeEdits(db::Connection& c, const QHash<qint64, ChequeEdit>& edits)
{
    return db::post(c, [&](db::Posting& p) {
        for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
            const ChequeEdit& e = it.value();
            // An edit with nothing set would give an UPDATE without columns.
            if (e.isEmpty())
                continue;
            db::Values values;
            if (e.valor)
                values.append({ QStringLiteral("VALOR"), e.valor->toVariant() });
            // An optional that holds an invalid date sets the column to NULL; an empty optional
            // leaves the column out of the UPDATE.
            if (e.dataTroca)
                values.append(
                    { QStringLiteral("DATA_VENCIMENTO"), e.dataTroca->isValid() ? midnight(*e.dataTroca) : QVariant() });
            if (e.obs)
                values.append({ QStringLiteral("OBS"), *e.obs });
            p.update(QStringLiteral("Formarecebe"), values, QStringLiteral("ID = :ID"), { { QStringLiteral(":ID"), it.key() } });
        }
        return true;
    });
}

namespace {

// %1 is a slot for a further column with its trailing comma: the returned report puts
// A.RECEPCIONISTA there, the observation report nothing. The LEFT JOIN keeps cheques whose
// MATRICULA has no row in ALUNOS, with a NULL name.
const QString kSelect
    = QStringLiteral("SELECT A.MATRICULA, A.DATA_PAGTO, A.OPERADOR, A.NCHEQUE, A.DATA_TROCA, A.DATA_VENCIMENTO, "
                     "A.AGENCIA, A.BANCO, A.VALOR, A.USUARIO, A.OBS, %1B.NOME "
                     "FROM FORMARECEBE A LEFT JOIN ALUNOS B ON A.MATRICULA = B.MATRICULA ");

// A listing of cheques grouped on a date: the date opens each group, each
// group and the period close with the count and the sum.
void chequeListing(report::Report& r, const QString& groupColumn, const QList<report::Column>& columns, const QString& first,
    const QString& last)
{
    report::listingPage(r, first, last);
    report::listingColumns(r, columns);
    // The key is the formatted day, so rows of one day share a group even if their stored times
    // differ. groupColumn is captured by value because the report uses the lambda after this
    // function has returned.
    report::Group& g = r.group(
        groupColumn, [groupColumn](const report::Row& row) { return formatDate(db::dateFromDatabase(row.value(groupColumn))); });
    g.header(5).field(0, 0, columns.first().width, 5, groupColumn).date().bold();
    const QString sum = QStringLiteral("R$###,###,##0.00");
    // The count just left of the value.
    int countColumn = 0;
    // Stops at the column before the first total. In chequesByDateReport Valor is at index 6, so
    // the count goes under index 5, Nº Cheque; in TFRMREIMPCHEQUESOBS Valor is at 3 and the count
    // at 2.
    while (countColumn + 1 < columns.size() && !columns.at(countColumn + 1).total)
        ++countColumn;
    report::listingTotals(g.footer(7), QStringLiteral("Total da Data :"), columns, sum, QStringLiteral("######0"), countColumn);
    report::listingTotals(
        r.summary(8), QStringLiteral("Total do Período :"), columns, sum, QStringLiteral("######0"), countColumn);
}

} // namespace

db::Query RELATORIO_CHEQUES_DEVOLVIDOS(
    db::Connection& c, bool byDue, const QDate& first, const QDate& last, const QString& matricula, bool byName)
{
    const QString d = byDue ? QStringLiteral("A.DATA_VENCIMENTO") : QStringLiteral("A.DATA_PAGTO");
    QString sql = kSelect.arg(QStringLiteral("A.RECEPCIONISTA, "))
        + QStringLiteral("WHERE (%1 >= :MINICIAL) AND (%1 <= :MFINAL) AND (A.TIPO_RECEBIMENTO = 'C') AND (A.BAIXACHEQUE = 'X') ")
              .arg(d);
    // The condition and its binding below hang on the same test, so the placeholder is in the text
    // exactly when a value is bound to it.
    if (!matricula.isEmpty())
        sql += QStringLiteral("AND (A.MATRICULA = :MMATRICULA) ");
    sql += QStringLiteral("ORDER BY %1, %2, A.ID").arg(d, byName ? QStringLiteral("B.NOME") : QStringLiteral("A.MATRICULA"));
    db::Query q(c, sql);
    q.bind(QStringLiteral(":MINICIAL"), midnight(first));
    q.bind(QStringLiteral(":MFINAL"), midnight(last));
    if (!matricula.isEmpty())
        q.bind(QStringLiteral(":MMATRICULA"), matricula);
    return q;
}

QString returnedChequesTitle(bool byDue)
{
    return byDue ? QStringLiteral("Relatório de Cheques Devolvidos por Data do Vencimento")
                 : QStringLiteral("Relatório de Cheques Devolvidos por Data do Movimento");
}

void chequesByDateReport(report::Report& r, const QString& groupColumn, const QString& groupCaption, const QString& dateColumn,
    const QString& dateCaption, const QString& first, const QString& last)
{
    const QList<report::Column> columns = {
        report::dayColumn(groupCaption, QString(), 22),
        { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA"), 22 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 36 },
        { QStringLiteral("Banco"), QStringLiteral("BANCO"), 10 },
        { QStringLiteral("Agência"), QStringLiteral("AGENCIA"), 13 },
        { QStringLiteral("Nº Cheque"), QStringLiteral("NCHEQUE"), 18 },
        report::totalColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 22),
        report::dayColumn(dateCaption, dateColumn, 20),
        report::opUsColumn(10),
    };
    chequeListing(r, groupColumn, columns, first, last);
}

void TFRMIMPCHEQUESDEVOLVIDOS(report::Report& r, bool byDue, const QString& first, const QString& last)
{
    if (byDue)
        chequesByDateReport(r, QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), QStringLiteral("DATA_PAGTO"),
            QStringLiteral("Movimento"), first, last);
    else
        chequesByDateReport(r, QStringLiteral("DATA_PAGTO"), QStringLiteral("Movimento"), QStringLiteral("DATA_VENCIMENTO"),
            QStringLiteral("Vencimento"), first, last);
}

db::Query RELATORIO_CHEQUES_OBS(db::Connection& c, bool byDue, const QDate& first, const QDate& last, int order)
{
    const QString d = byDue ? QStringLiteral("A.DATA_VENCIMENTO") : QStringLiteral("A.DATA_PAGTO");
    // NULL operations drop out here, as "<>" leaves them.
    QString sql = kSelect.arg(QString())
        + QStringLiteral("WHERE ((%1 >= :MINICIAL) AND (%1 <= :MFINAL)) AND (A.TIPO_RECEBIMENTO = 'C') AND "
                         "(A.OPERACAO <> :SANGRIA) AND (A.OPERACAO <> :ESCRITORIO) AND "
                         "((A.BAIXACHEQUE = '') OR A.BAIXACHEQUE IS NULL) ORDER BY %1")
              .arg(d);
    // Member or name sorts within a day. Another order, such as 2, adds neither and leaves the
    // date followed by the ID.
    if (order == 0)
        sql += QStringLiteral(", A.MATRICULA");
    else if (order == 1)
        sql += QStringLiteral(", B.NOME");
    sql += QStringLiteral(", A.ID");
    db::Query q(c, sql);
    q.bind(QStringLiteral(":MINICIAL"), midnight(first));
    q.bind(QStringLiteral(":MFINAL"), midnight(last));
    q.bind(QStringLiteral(":SANGRIA"), kWithdrawal);
    q.bind(QStringLiteral(":ESCRITORIO"), kOffice);
    return q;
}

QString observedChequesTitle(bool byDue)
{
    return byDue ? QStringLiteral("Relatório de Observação Cheques por Data do Vencimento")
                 : QStringLiteral("Relatório de Observação Cheques por Data do Movimento");
}

void TFRMREIMPCHEQUESOBS(report::Report& r, bool byDue, const QString& first, const QString& last)
{
    report::Column opUs { QStringLiteral("Op/Us"), QString(), 10 };
    // USUARIO is padded to two characters so that OPERADOR lines up: "A" and "7" give "A", two
    // spaces and "7". A longer USUARIO is not cut.
    opUs.text = [](const report::Context& x) {
        return x.text(QStringLiteral("USUARIO")).leftJustified(2) + u' ' + x.text(QStringLiteral("OPERADOR"));
    };
    report::Column obs { QStringLiteral("Observação"), QStringLiteral("OBS"), 46 };
    obs.italic = true;
    const QList<report::Column> columns = {
        report::dayColumn(byDue ? QStringLiteral("Vencimento") : QStringLiteral("Movimento"), QString(), 24),
        { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA"), 20 },
        { QStringLiteral("Nº Cheque"), QStringLiteral("NCHEQUE"), 22 },
        report::totalColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 22),
        // The movement layout prints the due date as posted.
        report::dayColumn(byDue ? QStringLiteral("Movimento") : QStringLiteral("Vencimento"),
            byDue ? QStringLiteral("DATA_PAGTO") : QStringLiteral("DATA_TROCA"), 24),
        opUs,
        obs,
    };
    chequeListing(r, byDue ? QStringLiteral("DATA_VENCIMENTO") : QStringLiteral("DATA_PAGTO"), columns, first, last);
}

} // namespace qv::finance
