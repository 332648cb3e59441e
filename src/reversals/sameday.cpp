/*
 * Finds a member's receipt of the cash day, adds up what it paid for, reads it again under lock
 * and undoes its month records. PROCURA_RECEBIMENTOS fills a SameDayReversal with the receipt
 * number and amounts; holdReceipt reads the same receipt again with its payment rows locked, so
 * that a posting works on current figures. Both read through ReceiptAmountReads and total with
 * addUp, starting from cleared amounts because these add to what is there. VERIFICA_DEPENDENTES
 * lists the other members on the receipt, and has to run before Exclusao_Pendentes and
 * IMPRIMEDEPENDENTE, which work from that list.
 */
#include "reversals/sameday.h"

#include "reversals/receiptrows.h"

#include "core/dates.h"
#include "core/messages.h"
#include "members/paidmonths.h"
#include "platform/db/dberror.h"

#include <QHash>

namespace qv::reversals {
namespace {

QString codeAndDescription(db::Connection& c, const QString& table, const QString& code)
{
    // The table name goes into the SQL as text, so it has to be a fixed name from the code; only
    // the code value is bound. A null description leaves the code and a bare hyphen, such as
    // "012-".
    const QVariant d
        = c.scalar(QStringLiteral("SELECT DESCRICAO FROM %1 WHERE CODIGO = :C").arg(table), { { QStringLiteral(":C"), code } });
    return code + u'-' + d.toString();
}

void clearAmounts(SameDayReversal& r)
{
    // Five fields survive: whose receipt on which cash day and operator, and how the fee is
    // described. All others return to their defaults, the receipt number and IDGALAX_ESTORNO too,
    // so a caller that still needs those has to set them again.
    SameDayReversal cleared;
    cleared.MATRICULA_ESTORNO = r.MATRICULA_ESTORNO;
    cleared.DATA_CAIXA = r.DATA_CAIXA;
    cleared.OPERADOR_ATUAL = r.OPERADOR_ATUAL;
    cleared.DESCRICAO_PLANO = r.DESCRICAO_PLANO;
    cleared.plan = r.plan;
    r = cleared;
}

// VALOR_TOTAL of the receipt's kinds, and a plan's months taken off the
// register's plan total; false when there is nothing to reverse.
bool addUp(SameDayReversal& r)
{
    const Money items[] = { r.VALOR_MATRICULA, r.VALOR_REAVALIACAO, r.VALOR_FUNCIONAL, r.VALOR_MEDICA, r.VALOR_NUTRICIONISTA,
        r.VALOR_MENSAL, r.VALOR_OUTROS, r.VALOR_ARMARIO };
    bool found = false;
    // Each item is tested by itself, so a receipt counts as found even if its items were to sum to
    // zero. The sum is added onto VALOR_TOTAL, which therefore has to start cleared.
    for (const Money& m : items) {
        found = found || !m.isZero();
        r.VALOR_TOTAL += m;
    }
    // Moved after the summing, so the total keeps the months: with VALOR_MENSAL 300 and
    // VALOR_MATRICULA 50, a plan ends with VALOR_TOTAL 350, VALOR_PLANO 300 and VALOR_MENSAL 0.
    if (r.plan) {
        r.VALOR_PLANO = r.VALOR_MENSAL;
        r.VALOR_MENSAL = Money();
    }
    return found;
}

} // namespace

namespace {

// The plan's and the fee's descriptions come with the member's codes, in one statement.
db::Query& bindMemberFee(db::Query& m, const SameDayReversal& r)
{
    return m.bind(QStringLiteral(":M"), r.MATRICULA_ESTORNO);
}

// MAX makes each description a single value even when a code is listed twice, and null when it is
// not listed, so the member's row comes back either way.
const QString kMemberFee
    = QStringLiteral("SELECT A.PLANOS, A.MODALIDADE, SUBSTR(TRIM(A.PLANOS), 1, 3) AS PLANO, "
                     "(SELECT MAX(P.DESCRICAO) FROM Planos P WHERE P.CODIGO = SUBSTR(TRIM(A.PLANOS), 1, 3)) AS DESCRICAO_PLANO, "
                     "(SELECT MAX(F.DESCRICAO) FROM Mensalidades F WHERE F.CODIGO = A.MODALIDADE) AS DESCRICAO_MENSALIDADE "
                     "FROM AlunosAtivos A WHERE A.MATRICULA = :M");

void takeMemberFee(db::Connection& c, db::Query& m, SameDayReversal& r)
{
    // An unknown member leaves r.plan and the description as they were.
    if (!m.next())
        return;
    // The first three characters of PLANOS are the plan's code, so "ABC12" is described as "ABC-"
    // and the text of plan ABC. If the database's TRIM keeps a leading tab that trimmed() removes,
    // the two codes differ and the description is looked up again with the one trimmed here.
    const QString plan = m.text(QStringLiteral("PLANOS")).trimmed();
    r.plan = !plan.isEmpty();
    if (!r.plan)
        r.DESCRICAO_PLANO = m.text(QStringLiteral("MODALIDADE")) + u'-' + m.text(QStringLiteral("DESCRICAO_MENSALIDADE"));
    else if (m.text(QStringLiteral("PLANO")) == plan.left(3))
        r.DESCRICAO_PLANO = plan.left(3) + u'-' + m.text(QStringLiteral("DESCRICAO_PLANO"));
    else // a blank the database does not trim
        r.DESCRICAO_PLANO = codeAndDescription(c, QStringLiteral("Planos"), plan.left(3));
}

} // namespace

void memberFeeDescription(db::Connection& c, SameDayReversal& r)
{
    db::Query m = memberFeeQuery(c, r);
    m.exec();
    takeMemberFee(c, m, r);
}

// Returned bound but not run, so that a caller can send it together with other queries and then
// pass it to the memberFeeDescription that takes a query already run.
db::Query memberFeeQuery(db::Connection& c, const SameDayReversal& r)
{
    db::Query m(c, kMemberFee);
    bindMemberFee(m, r);
    return m;
}

void memberFeeDescription(db::Connection& c, db::Query& ran, SameDayReversal& r)
{
    takeMemberFee(c, ran, r);
}

namespace {

// A row's position here is its number k in the SQL aliases and its bit in itemRows. The
// constructor and read both walk this array in order, so moving a row changes which bit stands for
// which kind.
const struct AmountItem {
    const char *table, *column;
    Money SameDayReversal::*value;
    Money SameDayReversal::*discount;
} kAmountItems[] = { { "Matricula", "VALOR_MATRICULA", &SameDayReversal::VALOR_MATRICULA, &SameDayReversal::DESCONTO_MATRICULA },
    { "Medica", "VALOR_MEDICA", &SameDayReversal::VALOR_MEDICA, &SameDayReversal::DESCONTO_MEDICA },
    { "Funcional", "VALOR_FUNCIONAL", &SameDayReversal::VALOR_FUNCIONAL, &SameDayReversal::DESCONTO_FUNCIONAL },
    { "ReavaliacaoFuncional", "VALOR_REAVALIACAO", &SameDayReversal::VALOR_REAVALIACAO, &SameDayReversal::DESCONTO_REAVALIACAO },
    { "Nutricionista", "VALOR_NUTRICIONISTA", &SameDayReversal::VALOR_NUTRICIONISTA, &SameDayReversal::DESCONTO_NUTRICIONISTA } };

} // namespace

// One statement: each kind's first row joined in (E marks a row found), the
// locker's and the other items' sums beside them; then the receipt's month
// rows, the dependants' too, and the member's paid months that carry it.
ReceiptAmountReads::ReceiptAmountReads(db::Connection& c, const ReceiptKey& key, int receipt)
    : key_(key)
    , receipt_(receipt)
{
    const ReceiptRows rows { key, receipt, c };
    QStringList columns, joins;
    int k = 0;
    for (const AmountItem& i : kAmountItems) {
        columns << QStringLiteral("T%1.E AS E%1, T%1.V AS V%1, T%1.D AS D%1").arg(k);
        joins << QStringLiteral(" LEFT JOIN (SELECT 1 AS E, %1 AS V, DESCONTO AS D FROM %2%3 ORDER BY ID%4) T%5 ON 1 = 1")
                     .arg(QString::fromLatin1(i.column), QString::fromLatin1(i.table), rows.where(QStringLiteral("DATA_PAGTO")),
                         c.dialect().limit(1), QString::number(k));
        ++k;
    }
    columns << QStringLiteral("(SELECT SUM(VALOR_PAGO) FROM RecebArmario")
            + rows.where(QStringLiteral("DATA"), true, QStringLiteral("NUMEROSEQUENCIAL")) + QStringLiteral(") AS ARMARIO")
            << QStringLiteral("(SELECT SUM(VALOR_PAGO) FROM OutrosReceb") + rows.where(QStringLiteral("DATA"))
            + QStringLiteral(") AS OUTROS");
    // The one-row table O with left joins on 1 = 1, each limited to one row, always yields exactly
    // one row, even for a receipt with none of these kinds. This is why read treats a missing row
    // as an error and looks at the E columns to learn what exists.
    amounts_.emplace(c,
        QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM (SELECT 1 AS X) O")
            + joins.join(QString()));
    // The joins and both sums share the same placeholders, so one set of parameters serves the
    // whole statement.
    amounts_->bind(rows.params());
    months_.emplace(c,
        QStringLiteral("SELECT MATRICULA, MODALIDADE, PLANO, DESCRICAO, VALOR, DESCONTO, ACRESCIMO FROM RECEB")
            + rows.where(QStringLiteral("DATA"), false) + QStringLiteral(" ORDER BY ID"));
    months_->bind(rows.params(false));
    years_.emplace(c, QStringLiteral("SELECT * FROM RECEBE WHERE MATRICULA = :M ORDER BY ANO"));
    years_->bind(QStringLiteral(":M"), key.matricula);
}

QList<db::Query*> ReceiptAmountReads::queries()
{
    // The pointers lead into this object, so it has to stay in place until the queries have run
    // and read has taken their rows.
    return { &*amounts_, &*months_, &*years_ };
}

// Call it once, after the queries have run, on a record with cleared amounts: discounts,
// surcharges and months are added up, not assigned.
void ReceiptAmountReads::read(SameDayReversal& r)
{
    db::Query& amounts = *amounts_;
    if (!amounts.next())
        throw db::DbError(QStringLiteral("Recebimento: valores não lidos"));
    int k = 0;
    for (const AmountItem& i : kAmountItems) {
        if (!amounts.value(QStringLiteral("E%1").arg(k)).isNull()) {
            // Set for a row found even when its amount is zero. Rows in Matricula and Funcional,
            // positions 0 and 2, give itemRows 5.
            r.itemRows |= 1u << k;
            r.*i.value = amounts.money(QStringLiteral("V%1").arg(k));
            r.*i.discount = amounts.money(QStringLiteral("D%1").arg(k));
        }
        ++k;
    }
    r.VALOR_ARMARIO = Money::fromVariant(amounts.value(QStringLiteral("ARMARIO")));
    r.VALOR_OUTROS = Money::fromVariant(amounts.value(QStringLiteral("OUTROS")));

    db::Query& months = *months_;
    bool first = true;
    while (months.next()) {
        // The description comes from the receipt's earliest month row and replaces the one taken
        // from the member's current registration. A null MODALIDADE means the row is described by
        // its PLANO.
        if (first) {
            const QVariant fee = months.value(QStringLiteral("MODALIDADE"));
            r.DESCRICAO_PLANO = (fee.isNull() ? months.text(QStringLiteral("PLANO")) : fee.toString()) + u'-'
                + months.text(QStringLiteral("DESCRICAO"));
            first = false;
        }
        r.DESCONTO_RECEB += months.money(QStringLiteral("DESCONTO"));
        r.ACRESCIMO_RECEB += months.money(QStringLiteral("ACRESCIMO"));
        // Discount and surcharge are summed over all members on the receipt, but the value only
        // over members other than the holder; the holder's own months are added from RECEBE below.
        if (months.text(QStringLiteral("MATRICULA")) != key_.matricula)
            r.VALOR_DEPENDENTES_RECEB += months.money(QStringLiteral("VALOR"));
    }

    db::Query& years = *years_;
    const QString label = formatDate(key_.day);
    while (years.next()) {
        for (const members::MonthColumns& m : members::allMonthColumns()) {
            // A month belongs to the receipt only if date, operator and number all agree, as the
            // columns of one year's row may hold twelve different receipts.
            if (years.text(m.label).trimmed() == label && years.text(m.operatorCode) == key_.operador
                && years.integer(m.receipt) == receipt_) {
                ++r.MESES_ESTORNO;
                // The bit carries the month without its year. December 2023 and January 2024 set
                // bits 11 and 0, count 2 in MESES_ESTORNO, and leave MES_ANO at January 2024,
                // since the years are read in ascending order.
                r.monthsOfReceipt |= 1u << (m.month - 1);
                r.VALOR_MENSAL += years.money(m.value);
                r.MES_ANO = members::monthText(m.month) + u'/' + years.text(QStringLiteral("ANO"));
            }
        }
    }
}

void readReceiptAmounts(db::Connection& c, SameDayReversal& r)
{
    // r needs its receipt number set and its amounts cleared before this.
    ReceiptAmountReads reads(c, r.key(), r.SEQUENCIAL_ESTORNADO);
    db::execTogether(reads.queries());
    reads.read(r);
}

bool PROCURA_RECEBIMENTOS(db::Connection& c, SameDayReversal& r)
{
    // Removes what an earlier search left, while keeping the member, day and operator that the key
    // is made from.
    clearAmounts(r);
    const ReceiptKey key = r.key();
    db::Query member(c, kMemberFee);
    bindMemberFee(member, r);
    // The last payment row, those without a gateway id first, gives the receipt.
    db::Query pay(c,
        QStringLiteral("SELECT NumeroSequencial, IdGalax FROM Formarecebe WHERE MATRICULA = :M AND %1 AND OPERADOR = :OP "
                       "AND OPERACAO <> 'SHOP' AND OPERACAO <> 'BAIXA PENDENC' "
                       "ORDER BY CASE WHEN IdGalax IS NULL THEN 0 ELSE 1 END DESC, IdGalax DESC, ID DESC")
                .arg(c.dialect().dayRange(QStringLiteral("DATA_PAGTO"), QStringLiteral(":D0"), QStringLiteral(":D1")))
            + c.dialect().limit(1));
    // The descending CASE in the ordering puts rows that carry an IdGalax ahead of those without
    // one; among them the greatest IdGalax wins, then the highest ID. Shop sales and BAIXA PENDENC
    // rows are left out.
    pay.bind(QStringLiteral(":M"), key.matricula);
    pay.bind(QStringLiteral(":D0"), key.day);
    pay.bind(QStringLiteral(":D1"), key.day.addDays(1));
    pay.bind(QStringLiteral(":OP"), key.operador);
    db::execTogether({ &member, &pay });
    // Taken before the amounts, because addUp needs r.plan and a month row of the receipt may
    // still replace the description.
    takeMemberFee(c, member, r);
    if (pay.next()) {
        r.SEQUENCIAL_ESTORNADO = pay.integer(QStringLiteral("NumeroSequencial"));
        r.IDGALAX_ESTORNO = pay.text(QStringLiteral("IdGalax"));
        readReceiptAmounts(c, r);
    }
    // Without a payment row every amount is still clear, so this case ends in the same message as
    // a receipt whose items are all zero.
    const bool found = addUp(r);
    if (!found) {
        MENSAGEM(kInfo, QStringLiteral("Nenhum valor a ser ESTORNADO !"));
        clearAmounts(r);
    }
    return found;
}

std::optional<SameDayReversal> holdReceipt(db::Connection& c, const SameDayReversal& found, const QList<db::Query*>& alongWith)
{
    const ReceiptKey key = found.key();
    const ReceiptRows rows { key, found.SEQUENCIAL_ESTORNADO, c };
    db::Query held(c,
        QStringLiteral("SELECT ID, IdGalax FROM Formarecebe") + rows.where(QStringLiteral("DATA_PAGTO"))
            + c.dialect().forUpdate());
    // The row lock lasts only as long as the transaction around it, so the caller has to be inside
    // the one that does the posting.
    held.bind(rows.params());
    // Its amounts read with the lock: they are only used when the rows are still there.
    ReceiptAmountReads reads(c, key, found.SEQUENCIAL_ESTORNADO);
    // The locking query goes first in the batch. The queries in alongWith are only run here; their
    // rows are left for the caller to read.
    db::execTogether(QList<db::Query*> { &held } + reads.queries() + alongWith);
    bool any = false;
    // The bill as the search picks it: the greatest id any row carries.
    std::optional<QString> bill;
    while (held.next()) {
        any = true;
        const QVariant id = held.value(QStringLiteral("IdGalax"));
        // Ids are compared as text, so "9" ranks above "10".
        if (!id.isNull() && (!bill || id.toString() > *bill))
            bill = id.toString();
    }
    // The payment rows are gone since the search, for instance reversed at another desk, and the
    // caller gets nothing to post.
    if (!any)
        return std::nullopt;
    SameDayReversal now = found;
    clearAmounts(now);
    // Put back after clearAmounts has dropped it; the bill below comes from the locked rows and
    // not from the search.
    now.SEQUENCIAL_ESTORNADO = found.SEQUENCIAL_ESTORNADO;
    now.IDGALAX_ESTORNO = bill.value_or(QString());
    reads.read(now);
    // The result is not used: once its payment rows exist, a receipt is returned even if its
    // amounts are all zero.
    addUp(now);
    return now;
}

bool VERIFICA_DEPENDENTES(db::Connection& c, const ReceiptKey& key, int receipt, const Money& holderMonths, ReceiptDependants& d)
{
    // A flag left from an earlier receipt would reach this one's voucher.
    d = ReceiptDependants();
    const ReceiptRows rows { key, receipt, c };
    db::Query count(c, QStringLiteral("SELECT COUNT(*) FROM Formarecebe") + rows.where(QStringLiteral("DATA_PAGTO")));
    count.bind(rows.params());
    // The other members on the receipt's number, on any day.
    db::Query listed(c,
        QStringLiteral("SELECT MATRICULA FROM RECEB WHERE NumeroSequencial = :N AND OPERADOR = :OP AND MATRICULA <> :M "
                       "GROUP BY MATRICULA ORDER BY MATRICULA"));
    listed.bind(
        { { QStringLiteral(":N"), receipt }, { QStringLiteral(":OP"), key.operador }, { QStringLiteral(":M"), key.matricula } });
    // Their months of the cash day (none when there are no others).
    db::Query detail(c,
        QStringLiteral("SELECT MATRICULA, SUM(VALOR) AS VALOR, SUM(DESCONTO) AS DESCONTO, SUM(ACRESCIMO) AS ACRESCIMO, "
                       "SUM(VALOR_CADASTRO) AS VALOR_CADASTRO FROM RECEB")
            + rows.where(QStringLiteral("DATA"), false)
            + QStringLiteral(" AND MATRICULA <> :M GROUP BY MATRICULA ORDER BY MATRICULA"));
    detail.bind(rows.params());
    db::execTogether({ &count, &listed, &detail });
    // The count covers the payment rows under this member's own number. None means that someone
    // else paid, so the user is sent to the holder and d stays empty.
    if (!count.next() || count.value(0).toInt() == 0) {
        MENSAGEM(kInfo, QStringLiteral("Recebido pelo Titular "), QStringLiteral("Reemissão ou Estorno  somente pelo Titular"));
        return false;
    }
    while (listed.next())
        d.PArrDependente << listed.text(QStringLiteral("MATRICULA"));
    // Taken from the list of any day, while TABELA_DEPENDENTES below holds the cash day only. The
    // flag can therefore be set with no entry in the table.
    d.PBOO_PAGDEPEND = !d.PArrDependente.isEmpty();
    if (d.PArrDependente.isEmpty())
        return true;
    // The holder's own months decide which total all dependants go to. With holderMonths 120 and
    // dependants of 80 and 60, PCurTotalMensal becomes 140; with holderMonths 0 the 140 goes to
    // PCurTotalPlanos.
    const bool months = holderMonths > Money();
    while (detail.next()) {
        DependantEntry e;
        e.matricula = detail.text(QStringLiteral("MATRICULA"));
        e.valor = detail.money(QStringLiteral("VALOR"));
        e.valorCadastro = detail.money(QStringLiteral("VALOR_CADASTRO"));
        e.desconto = detail.money(QStringLiteral("DESCONTO"));
        e.acrescimo = detail.money(QStringLiteral("ACRESCIMO"));
        (months ? d.PCurTotalMensal : d.PCurTotalPlanos) += e.valor;
        d.TABELA_DEPENDENTES << e;
    }
    return true;
}

void emptyReceiptMonths(db::Posting& p, const QString& matricula, const ReceiptKey& key, int receipt,
    const std::function<bool(int month, const QString& year)>& only, unsigned months)
{
    // A mask without any month bit leaves the member's records alone, and no step is opened. Bit 0
    // is January, so a mask of 5 means January and March.
    if ((months & kEveryMonth) == 0)
        return;
    p.step(QStringLiteral("Recebe"), [&] {
        // The years the member paid: a month filter is told each one.
        QStringList years;
        // With a filter and no RECEBE row for the member there are no years to ask about, so
        // nothing is written.
        if (only) {
            db::Query y(p.db(), QStringLiteral("SELECT ANO FROM RECEBE WHERE MATRICULA = :M"));
            y.bind(QStringLiteral(":M"), matricula);
            y.exec();
            while (y.next())
                years << y.text(QStringLiteral("ANO"));
        }
        // One statement for the twelve months: each month's columns emptied
        // where that month holds the receipt, the others written back as
        // they were (every condition reads the row as it was).
        db::Params params { { QStringLiteral(":M"), matricula }, { QStringLiteral(":L"), formatDate(key.day) },
            { QStringLiteral(":OP"), key.operador }, { QStringLiteral(":N"), receipt } };
        QStringList sets, held;
        int named = 0;
        for (const members::MonthColumns& m : members::allMonthColumns()) {
            if ((months & (1u << (m.month - 1))) == 0)
                continue;
            QString holds = QStringLiteral("(%1 = :L AND %2 = :OP AND %3 = :N").arg(m.label, m.operatorCode, m.receipt);
            if (only) {
                QStringList ofMonth;
                for (const QString& year : years) {
                    if (!only(m.month, year))
                        continue;
                    // The counter runs on across months, so each accepted year gets its own
                    // placeholder in the single statement: two years for January take :A0 and :A1,
                    // and March goes on with :A2.
                    const QString name = QStringLiteral(":A%1").arg(named++);
                    ofMonth << name;
                    params.append({ name, year });
                }
                // A month with no accepted year is left out altogether; an empty IN list would not
                // be valid SQL everywhere.
                if (ofMonth.isEmpty())
                    continue;
                holds += QStringLiteral(" AND ANO IN (") + ofMonth.join(QStringLiteral(", ")) + u')';
            }
            holds += u')';
            held << holds;
            const std::pair<const QString&, const char*> emptied[] = { { m.label, "''" }, { m.operatorCode, "''" },
                { m.user, "''" }, { m.receptionist, "''" }, { m.value, "0" }, { m.receipt, "0" } };
            // User and receptionist are emptied along with the rest although they are not part of
            // the condition. Outside the matching month each CASE gives the column its own value
            // back.
            for (const auto& [column, empty] : emptied)
                sets << QStringLiteral("%1 = CASE WHEN %2 THEN %3 ELSE %1 END").arg(column, holds, QLatin1String(empty));
        }
        // No month passed the filter, and the UPDATE would have neither a SET list nor a
        // condition.
        if (held.isEmpty())
            return;
        p.write(QStringLiteral("Recebe"),
            QStringLiteral("UPDATE RECEBE SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE MATRICULA = :M AND (")
                + held.join(QStringLiteral(" OR ")) + u')',
            params);
    });
}

void Exclusao_Pendentes(db::Posting& p, const ReceiptDependants& d, const ReceiptKey& key, int receipt, bool keepHolder)
{
    // Only the dependants' months are emptied here; the holder is not in the table, so the
    // holder's own RECEBE months are left to the caller.
    for (const DependantEntry& e : d.TABELA_DEPENDENTES)
        emptyReceiptMonths(p, e.matricula, key, receipt);
    const ReceiptRows rows { key, receipt, p.db() };
    db::Params params = rows.params(false);
    QString others = rows.where(QStringLiteral("DATA"), false);
    // The base condition covers every member on the receipt, so without this the holder's rows are
    // deleted too. The holder's number gets a placeholder of its own because the parameters built
    // above leave the member out.
    if (keepHolder) {
        params.append({ QStringLiteral(":HOLDER"), key.matricula });
        others += QStringLiteral(" AND MATRICULA <> :HOLDER");
    }
    p.write(QStringLiteral("Recebe"), QStringLiteral("DELETE FROM RECEB") + others, params);
    p.write(QStringLiteral("RecebAtividade"), QStringLiteral("DELETE FROM RecebAtividade") + others, params);
}

void RETORNADEPENDENTES(db::Posting& p, const QString& holder)
{
    // Each dependant registered under the holder takes his registered discount.
    const QString sql = QStringLiteral("UPDATE %1 SET DESCONTO = (SELECT MAX(D.DESCONTO) FROM AlunosDependentes D "
                                       "WHERE D.MATRICULA = :H AND D.DEPENDENTE = %1.MATRICULA) "
                                       "WHERE MATRICULA IN (SELECT DEPENDENTE FROM AlunosDependentes WHERE MATRICULA = :H)");
    // The WHERE keeps the update to registered dependants; without it the subquery would give null
    // and wipe the discount of every other member. MAX keeps it to one value if a dependant is
    // registered twice. Both member tables are written so that they agree.
    for (const char* table : { "AlunosAtivos", "Alunos" })
        p.write(QStringLiteral("Alunos"), sql.arg(QString::fromLatin1(table)), { { QStringLiteral(":H"), holder } });
}

QStringList IMPRIMEDEPENDENTE(db::Connection& c, const ReceiptDependants& d)
{
    QStringList lines;
    // No lines without a total above zero. The test for an empty table also keeps the query below
    // from getting an empty IN list.
    if ((!(d.PCurTotalPlanos > Money()) && !(d.PCurTotalMensal > Money())) || d.TABELA_DEPENDENTES.isEmpty())
        return lines;
    QStringList names;
    db::Params params;
    for (qsizetype i = 0; i < d.TABELA_DEPENDENTES.size(); ++i) {
        names << QStringLiteral(":M%1").arg(i);
        params.append({ names.last(), d.TABELA_DEPENDENTES[i].matricula });
    }
    QHash<QString, QString> active;
    db::Query q(c,
        QStringLiteral("SELECT MATRICULA, NOME FROM AlunosAtivos WHERE MATRICULA IN (%1)").arg(names.join(QStringLiteral(", "))));
    q.bind(params);
    q.exec();
    while (q.next())
        active.insert(q.text(QStringLiteral("MATRICULA")), q.text(QStringLiteral("NOME")));
    // Walks the table and not the query's rows, so the lines keep the order by MATRICULA that
    // VERIFICA_DEPENDENTES read. A dependant no longer in AlunosAtivos gets no line.
    for (const DependantEntry& e : d.TABELA_DEPENDENTES)
        if (active.contains(e.matricula))
            lines << e.matricula + u' ' + active.value(e.matricula);
    return lines;
}

} // namespace qv::reversals
