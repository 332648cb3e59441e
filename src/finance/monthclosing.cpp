/*
 * Computes the figures of a month, stores them as its row of SaldoMes, closes that row and lays
 * out the printed closing. RELATORIO_MENSAL fills a MonthFigures from the payment forms,
 * writeMonthRow stores it unless the month is closed, and closeMonthRow sets the mark if the row
 * still equals what was printed. The DINHEIRO of one row becomes the SALDO_ANT of the next month,
 * so months have to be made in order, which monthSequenceRefusal checks. Sums by due month are
 * kept in a table of their own, whose rows a hook on Formarecebe drops.
 */
#include "finance/monthclosing.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/routines.h"
#include "finance/keptbalances.h"
#include "finance/monthcounts.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"

#include <QColor>
#include <cmath>

namespace qv::finance {

namespace {

const QString kTable = QStringLiteral("SaldoMes");

// The money columns of a row, in the table's order, with their figure.
struct MoneyColumn {
    const char* name;
    // A pointer to member, so that one loop can read, compare or write the column in whichever
    // MonthFigures it is given.
    Money MonthFigures::*field;
};
// figuresOf, sameFigures and writeMonthRow all run over this list. A figure missing from it would
// be neither stored nor compared before a closing.
const MoneyColumn kMoney[] = {
    { "SALDO_ANT", &MonthFigures::SALDO_ANT },
    { "SALDO", &MonthFigures::SALDO },
    { "DINHEIRO", &MonthFigures::DINHEIRO },
    { "CHEQUE", &MonthFigures::CHEQUE },
    { "CARTAO", &MonthFigures::CARTAO },
    { "PENDENCIA", &MonthFigures::PENDENCIA },
    { "MATRICULA", &MonthFigures::MATRICULA },
    { "MEDICA", &MonthFigures::MEDICA },
    { "FUNCIONAL", &MonthFigures::FUNCIONAL },
    { "REAVALIACAO", &MonthFigures::REAVALIACAO },
    { "NUTRICIONAL", &MonthFigures::NUTRICIONAL },
    { "MENSAL", &MonthFigures::MENSAL },
    { "PLANO", &MonthFigures::PLANO },
    { "TRANCAMENTO", &MonthFigures::TRANCAMENTO },
    { "SHOP", &MonthFigures::SHOP },
    { "ARMARIO", &MonthFigures::ARMARIO },
    { "OUTROSRECEBIMENTOS", &MonthFigures::OUTROSRECEBIMENTOS },
    { "RECEBIMENTOS", &MonthFigures::RECEBIMENTOS },
    { "BAIXAPENDENCIA", &MonthFigures::BAIXAPENDENCIA },
    { "SUPRIMENTO", &MonthFigures::SUPRIMENTO },
    { "SANGRIA", &MonthFigures::SANGRIA },
    { "APAGAR", &MonthFigures::APAGAR },
    { "ARECEBER", &MonthFigures::ARECEBER },
};
// Money kept as plain floating-point amounts.
const MoneyColumn kFloat[] = {
    { "DinheiroR", &MonthFigures::DinheiroR },
    { "ChequeR", &MonthFigures::ChequeR },
    { "CartaoR", &MonthFigures::CartaoR },
    { "Investimento", &MonthFigures::Investimento },
};
struct CountColumn {
    const char* name;
    int MonthFigures::*field;
};
// FECHAMENTO is in none of the three lists: it is read and written by name, because the comparison
// of figures must leave it out.
const CountColumn kCounts[] = {
    { "TOTALMENSAL", &MonthFigures::TOTALMENSAL },
    { "TOTALPLANO", &MonthFigures::TOTALPLANO },
    { "TOTALNOVOS", &MonthFigures::TOTALNOVOS },
    { "TOTALRETORNO", &MonthFigures::TOTALRETORNO },
    { "TOTALTRACANMENTO", &MonthFigures::TOTALTRACANMENTO },
    { "TOTALEVASAO", &MonthFigures::TOTALEVASAO },
};

// The item column of an incoming operation.
Money* itemOf(MonthFigures& f, const QString& operacao)
{
    // The keys are matched whole and with their case, as OPERACAO holds them, including the two
    // that end mid-word. Some differ from their column: FISICA goes to REAVALIACAO and
    // NUTRICIONISTA to NUTRICIONAL.
    static const QHash<QString, Money MonthFigures::*> items = {
        { QStringLiteral("MATRICULA"), &MonthFigures::MATRICULA },
        { QStringLiteral("MEDICA"), &MonthFigures::MEDICA },
        { QStringLiteral("FUNCIONAL"), &MonthFigures::FUNCIONAL },
        { QStringLiteral("FISICA"), &MonthFigures::REAVALIACAO },
        { QStringLiteral("NUTRICIONISTA"), &MonthFigures::NUTRICIONAL },
        { QStringLiteral("MENSAL"), &MonthFigures::MENSAL },
        { QStringLiteral("PLANO"), &MonthFigures::PLANO },
        { QStringLiteral("SHOP"), &MonthFigures::SHOP },
        { QStringLiteral("ARMARIO"), &MonthFigures::ARMARIO },
        { QStringLiteral("OUTROS RECEBI"), &MonthFigures::OUTROSRECEBIMENTOS },
        { QStringLiteral("RECEBIMENTOS"), &MonthFigures::RECEBIMENTOS },
        { QStringLiteral("BAIXA PENDENC"), &MonthFigures::BAIXAPENDENCIA },
        { QStringLiteral("ARECEBER"), &MonthFigures::ARECEBER },
        { QStringLiteral("SUPRIMENTO"), &MonthFigures::SUPRIMENTO },
    };
    const auto it = items.constFind(operacao);
    // Points into the caller's figures. Null for an operation without a column, whose amount then
    // counts in the cash but in no item.
    return it == items.cend() ? nullptr : &(f.*(*it));
}

Money floatMoney(const QVariant& v)
{
    // A null column, as in a row written by writeOpeningRow, reads as zero.
    return v.isNull() ? Money() : Money::fromDouble(v.toDouble());
}

// The query must stand on a row holding every column of SaldoMes, which is why its callers select
// them all.
MonthFigures figuresOf(db::Query& q)
{
    MonthFigures f;
    for (const MoneyColumn& m : kMoney)
        f.*(m.field) = q.money(QString::fromLatin1(m.name));
    for (const MoneyColumn& m : kFloat)
        f.*(m.field) = floatMoney(q.value(QString::fromLatin1(m.name)));
    for (const CountColumn& n : kCounts)
        f.*(n.field) = q.integer(QString::fromLatin1(n.name));
    f.FECHAMENTO = q.integer(QStringLiteral("FECHAMENTO")) != 0;
    return f;
}

// Every figure a row keeps, the closing mark aside.
bool sameFigures(const MonthFigures& a, const MonthFigures& b)
{
    for (const MoneyColumn& m : kMoney)
        if (a.*(m.field) != b.*(m.field))
            return false;
    // These are compared as Money, after figuresOf has converted the stored floats, and not as raw
    // floating-point numbers.
    for (const MoneyColumn& m : kFloat)
        if (a.*(m.field) != b.*(m.field))
            return false;
    for (const CountColumn& n : kCounts)
        if (a.*(n.field) != b.*(n.field))
            return false;
    return true;
}

// A sum of amounts, exact on both engines: SQLite adds amounts as floating
// point, whole ten-thousandths it adds exactly.
QString exactSum(const QString& column)
{
    // 0.10 and 0.20 become 1000 and 2000 and add up to exactly 3000. The result is in
    // ten-thousandths, so it must be read through exactSumOf and not as an amount.
    return QStringLiteral("SUM(ROUND(%1 * 10000))").arg(column);
}

Money exactSumOf(const QVariant& v)
{
    // Rounds to the whole number the sum stands for, 3000 giving 0.30. A null sum, from a group
    // without values, gives zero.
    return Money::fromRaw(qint64(std::llround(v.toDouble())));
}

// The payment forms still to come in when they fall due: cheques not
// returned and card credits, of every operation but the office's,
// withdrawals and payables.
const QString kStillToCome = QStringLiteral("TIPO_RECEBIMENTO IN ('C', 'A') "
                                            "AND (TIPO_RECEBIMENTO = 'A' OR BAIXACHEQUE IS NULL OR BAIXACHEQUE = '') "
                                            "AND (OPERACAO IS NULL OR OPERACAO NOT IN (:ESCRITORIO, 'SANGRIA', 'APAGAR'))");
// Bound as :ESCRITORIO wherever kStillToCome is part of a statement, and compared in code by
// RELATORIO_MENSAL.
const QString kOfficeOperation = QStringLiteral("ESCRITÓRIO");

struct StillToCome {
    Money cheques, cards;
    StillToCome& operator+=(const StillToCome& o)
    {
        cheques += o.cheques;
        cards += o.cards;
        return *this;
    }
};

// What falls due from `from` on.
StillToCome dueFrom(db::Connection& c, const QDate& from)
{
    // Has no upper limit, so whatever falls due later, however far ahead, is in the sum.
    db::Query q(c,
        QStringLiteral("SELECT TIPO_RECEBIMENTO, %1 AS TOTAL FROM Formarecebe WHERE DATA_VENCIMENTO >= :DESDE AND %2 "
                       "GROUP BY TIPO_RECEBIMENTO")
            .arg(exactSum(QStringLiteral("VALOR")), kStillToCome));
    q.bind(QStringLiteral(":DESDE"), from);
    q.bind(QStringLiteral(":ESCRITORIO"), kOfficeOperation);
    q.exec();
    StillToCome due;
    // The condition lets through types C and A alone, so a row that is not a cheque is a card
    // credit.
    while (q.next())
        (q.text(QStringLiteral("TIPO_RECEBIMENTO")) == QLatin1String("C") ? due.cheques : due.cards)
            += exactSumOf(q.value(QStringLiteral("TOTAL")));
    return due;
}

// The months from `from` up to `to` (first days), each with what falls due in it.
using DueMonths = QMap<QDate, StillToCome>;

// Takes `from` in and leaves `to` out. A month without a row is simply absent from the result,
// which differs from a month kept with zero sums.
DueMonths keptMonths(db::Connection& c, const QDate& from, const QDate& to)
{
    db::Query q(c,
        QStringLiteral("SELECT INICIO, CHEQUES, CARTOES FROM %1 WHERE INICIO >= :DESDE AND INICIO < :ATE").arg(kDueMonthsTable));
    q.bind(QStringLiteral(":DESDE"), from);
    q.bind(QStringLiteral(":ATE"), to);
    q.exec();
    DueMonths kept;
    while (q.next())
        kept.insert(q.date(QStringLiteral("INICIO")), { q.money(QStringLiteral("CHEQUES")), q.money(QStringLiteral("CARTOES")) });
    return kept;
}

// The months of [from, to) that `kept` lacks, counted: one statement for
// each run of months in a row, summed by day in the order of the due date's
// index and added up by month here.
DueMonths countMonths(db::Connection& c, const QDate& from, const QDate& to, const DueMonths& kept)
{
    DueMonths counted;
    // Both limits must be first days of a month, as the keys of `kept` are. From January up to
    // June with March kept, two statements run: one for January and February, one for April and
    // May.
    for (QDate month = from; month < to;) {
        if (kept.contains(month)) {
            month = month.addMonths(1);
            continue;
        }
        QDate end = month;
        while (end < to && !kept.contains(end)) {
            // Each month of the run is entered with zeros first, so that one in which nothing
            // falls due is kept as well and not counted again on the next run.
            counted.insert(end, {});
            end = end.addMonths(1);
        }
        db::Query q(c,
            QStringLiteral("SELECT DATA_VENCIMENTO, TIPO_RECEBIMENTO, %1 AS TOTAL FROM Formarecebe "
                           "WHERE DATA_VENCIMENTO >= :DESDE AND DATA_VENCIMENTO < :ATE AND %2 "
                           "GROUP BY DATA_VENCIMENTO, TIPO_RECEBIMENTO")
                .arg(exactSum(QStringLiteral("VALOR")), kStillToCome));
        q.bind(QStringLiteral(":DESDE"), month);
        q.bind(QStringLiteral(":ATE"), end);
        q.bind(QStringLiteral(":ESCRITORIO"), kOfficeOperation);
        q.setStreaming(true);
        q.exec();
        while (q.next()) {
            const QDate due = q.date(QStringLiteral("DATA_VENCIMENTO"));
            // Brings the due date to its month's key: 17 February 2024 is added to 1 February
            // 2024, an entry made by the loop above.
            StillToCome& m = counted[QDate(due.year(), due.month(), 1)];
            (q.text(QStringLiteral("TIPO_RECEBIMENTO")) == QLatin1String("C") ? m.cheques : m.cards)
                += exactSumOf(q.value(QStringLiteral("TOTAL")));
        }
        month = end;
    }
    return counted;
}

// What falls due in the months from `from` up to `to`, months that are over:
// the sums kept for them, and those missing worked out and kept, under the
// table's lock in a transaction of their own. A movement written meanwhile
// at another desk is either in the sums or drops them when its hook runs
// after this commit. A failure to keep only counts them again next time.
StillToCome dueInMonthsOver(db::Connection& c, const QDate& from, const QDate& to)
{
    DueMonths kept = keptMonths(c, from, to);
    DueMonths counted;
    // The number of months in the span: from 1 November 2023 to 1 February 2024 it is 12 + 2 - 11
    // = 3. With that many kept, neither lock nor count is needed.
    if (kept.size() < (to.year() - from.year()) * 12 + to.month() - from.month()) {
        const bool keptNow = db::attempt(c, [&] {
            db::lockTable(c, kDueMonthsTable);
            // Read again under the lock, since another desk may have kept some of the missing
            // months after the first read; inserting those again would break the primary key.
            kept = keptMonths(c, from, to);
            counted = countMonths(c, from, to, kept);
            QList<db::Values> rows;
            for (auto it = counted.cbegin(); it != counted.cend(); ++it)
                rows.append({ { QStringLiteral("INICIO"), it.key() }, { QStringLiteral("FIM"), it.key().addMonths(1) },
                    { QStringLiteral("CHEQUES"), it->cheques.toVariant() },
                    { QStringLiteral("CARTOES"), it->cards.toVariant() } });
            db::insertRows(c, kDueMonthsTable, rows);
        });
        // Counted afresh without keeping anything. The result replaces whatever the failed attempt
        // left in `counted`, and it covers just the months that `kept` lacks.
        if (!keptNow)
            counted = countMonths(c, from, to, kept);
    }
    // The two maps share no month, so each month is added once.
    StillToCome due;
    for (const StillToCome& m : std::as_const(kept))
        due += m;
    for (const StillToCome& m : std::as_const(counted))
        due += m;
    return due;
}

} // namespace

// SUPRIMENTO and ARECEBER are left out, though both come in; the report adds them apart to get the
// total received. The same thirteen columns are listed one by one in the report, and the two must
// stay in step.
Money MonthFigures::receipts() const
{
    return MATRICULA + MEDICA + FUNCIONAL + REAVALIACAO + NUTRICIONAL + MENSAL + PLANO + TRANCAMENTO + SHOP + ARMARIO
        + OUTROSRECEBIMENTOS + RECEBIMENTOS + BAIXAPENDENCIA;
}

// Zeros fill the year to four digits and the month to two, March 2024 giving 202403. The ordering
// by ANOMES and the text comparison in monthSequenceRefusal rely on that fixed width.
QString monthKey(int year, int month)
{
    return QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

QString previousMonthKey(int year, int month)
{
    // January goes back to December of the year before: 2024 and 1 give 202312.
    return month == 1 ? monthKey(year - 1, 12) : monthKey(year, month - 1);
}

// Leaves SaldoMes as it is, but may add rows to the table of due months through dueInMonthsOver.
// The month must be 1 to 12, as dates are built from it.
MonthFigures RELATORIO_MENSAL(db::Connection& c, int year, int month)
{
    MonthFigures f;
    const QDate first(year, month, 1);
    const QDate last(year, month, DIAS_DO_MES(year, month));
    // The statements below stop before this day, so a due date carrying a time on the month's last
    // day still counts; `last` is for the count functions.
    const QDate next = first.addMonths(1);
    // The month's rows summed by what decides where they count, in one
    // exchange with the payers and the locks, each counted once per receipt
    // (a row of no receipt is its own). A fee counts its receipt's lock, the
    // greatest, in place of its value; an aggregate receipt counts a fee or
    // plan payer when it paid a fee or plan month. The locks are few:
    // grouped once and joined.
    {
        const QString ofMonth = QStringLiteral("F.DATA_VENCIMENTO >= :PRIMEIRO AND F.DATA_VENCIMENTO < :SEGUINTE");
        // A null type or a null BAIXACHEQUE is let in by name, because a comparison with null is
        // not true in SQL and would drop the row.
        const QString counted = QStringLiteral(
            "F.OPERACAO IN ('MENSAL', 'PLANO', 'RECEBIMENTOS') AND (F.BAIXACHEQUE IS NULL OR F.BAIXACHEQUE = '') "
            "AND (F.TIPO_RECEBIMENTO IS NULL OR F.TIPO_RECEBIMENTO <> 'P')");
        // Tied to the outer row through F.NumeroSequencial and used twice below, once for
        // MODALIDADE and once for PLANO.
        const QString paid = QStringLiteral("EXISTS (SELECT 1 FROM RECEB R WHERE R.NUMEROSEQUENCIAL = F.NumeroSequencial "
                                            "AND R.%1 <> '' AND R.%1 IS NOT NULL)");
        // The locks are made distinct before the join: a receipt with two of them would otherwise
        // double its payment rows and their sum. The CASE in the grouping must stay the same as
        // the selected one.
        db::Query sums(c,
            QStringLiteral(
                "SELECT F.TIPO_RECEBIMENTO, F.OPERACAO, F.BAIXACHEQUE, F.BaixaCartao, "
                "CASE WHEN F.OPERACAO = 'MENSAL' AND L.NUMEROSEQUENCIAL IS NOT NULL THEN 1 ELSE 0 END AS LOCKED, "
                "%1 AS TOTAL FROM Formarecebe F "
                "LEFT JOIN (SELECT DISTINCT NUMEROSEQUENCIAL FROM TRANCAMENTO) L ON L.NUMEROSEQUENCIAL = F.NumeroSequencial "
                "WHERE %2 GROUP BY F.TIPO_RECEBIMENTO, F.OPERACAO, F.BAIXACHEQUE, F.BaixaCartao, "
                "CASE WHEN F.OPERACAO = 'MENSAL' AND L.NUMEROSEQUENCIAL IS NOT NULL THEN 1 ELSE 0 END")
                .arg(exactSum(QStringLiteral("F.VALOR")), ofMonth));
        // COUNT DISTINCT passes over nulls, so rows without a receipt are summed apart. Two fee
        // rows of one receipt and one fee row of none give FEES 1 and OWNFEES 1, two payers in
        // all. An aggregate receipt that paid both a fee and a plan counts in both totals.
        db::Query payers(c,
            QStringLiteral("SELECT COUNT(DISTINCT CASE WHEN FEE = 1 THEN RECEIPT END) AS FEES, "
                           "SUM(CASE WHEN FEE = 1 AND RECEIPT IS NULL THEN 1 ELSE 0 END) AS OWNFEES, "
                           "COUNT(DISTINCT CASE WHEN PLAN = 1 THEN RECEIPT END) AS PLANS, "
                           "SUM(CASE WHEN PLAN = 1 AND RECEIPT IS NULL THEN 1 ELSE 0 END) AS OWNPLANS FROM ("
                           "SELECT F.NumeroSequencial AS RECEIPT, "
                           "CASE WHEN F.OPERACAO = 'MENSAL' OR (F.OPERACAO = 'RECEBIMENTOS' AND %1) THEN 1 ELSE 0 END AS FEE, "
                           "CASE WHEN F.OPERACAO = 'PLANO' OR (F.OPERACAO = 'RECEBIMENTOS' AND %2) THEN 1 ELSE 0 END AS PLAN "
                           "FROM Formarecebe F WHERE %3 AND %4) P")
                .arg(paid.arg(QStringLiteral("MODALIDADE")), paid.arg(QStringLiteral("PLANO")), ofMonth, counted));
        // Each of the month's fees looks its locks up by its receipt: joined
        // to the locks grouped, SQLite may walk every receipt's locks and
        // the month's rows for each (seconds on a large academy).
        db::Query locks(c,
            QStringLiteral("SELECT DISTINCT F.NumeroSequencial, (SELECT MAX(T.VALOR_TRANCAMENTO) FROM TRANCAMENTO T "
                           "WHERE T.NUMEROSEQUENCIAL = F.NumeroSequencial) AS LOCKVALUE FROM Formarecebe F "
                           "WHERE %1 AND %2 AND F.OPERACAO = 'MENSAL' "
                           "AND EXISTS (SELECT 1 FROM TRANCAMENTO T WHERE T.NUMEROSEQUENCIAL = F.NumeroSequencial)")
                .arg(ofMonth, counted));
        // All three statements carry the same month condition and so need the same two dates
        // bound.
        for (db::Query* q : { &sums, &payers, &locks }) {
            q->bind(QStringLiteral(":PRIMEIRO"), first);
            q->bind(QStringLiteral(":SEGUINTE"), next);
        }
        db::execTogether({ &sums, &payers, &locks });
        while (sums.next()) {
            const QString tipo = sums.text(QStringLiteral("TIPO_RECEBIMENTO"));
            const QString operacao = sums.text(QStringLiteral("OPERACAO"));
            const Money valor = exactSumOf(sums.value(QStringLiteral("TOTAL")));
            // A filled BAIXACHEQUE marks the row as returned; null and empty both mean it is not.
            const bool returned = !sums.text(QStringLiteral("BAIXACHEQUE")).isEmpty();
            const bool compensated = sums.integer(QStringLiteral("BaixaCartao")) != 0;
            // Skipped before anything is added, so the office's operation changes neither the cash
            // nor an item.
            if (operacao == kOfficeOperation)
                continue;
            // Money going out. Cash, and cheques not returned, are taken from DINHEIRO; a card
            // amount is taken from DINHEIRO when compensated and from CARTAO when not. The amount
            // goes into SANGRIA or APAGAR whatever its type: a withdrawal of 200 in cash makes
            // DINHEIRO 200 less and SANGRIA 200 more.
            if (operacao == QLatin1String("SANGRIA") || operacao == QLatin1String("APAGAR")) {
                if (tipo == QLatin1String("D") || (tipo == QLatin1String("C") && !returned))
                    f.DINHEIRO -= valor;
                else if (tipo == QLatin1String("A"))
                    (compensated ? f.DINHEIRO : f.CARTAO) -= valor;
                (operacao == QLatin1String("SANGRIA") ? f.SANGRIA : f.APAGAR) += valor;
                continue;
            }
            // Money coming in. Each amount added to DINHEIRO is added to one of DinheiroR, ChequeR
            // and CartaoR as well, so those three show the receipts by form before withdrawals and
            // payables are taken off.
            if (tipo == QLatin1String("D")) {
                f.DINHEIRO += valor;
                f.DinheiroR += valor;
            } else if (tipo == QLatin1String("C") && !returned) {
                f.DINHEIRO += valor;
                f.ChequeR += valor;
            } else if (tipo == QLatin1String("A")) {
                if (compensated) {
                    f.DINHEIRO += valor;
                    f.CartaoR += valor;
                } else {
                    // Due this month but not compensated, so it stays among the card credits to
                    // receive, to which the later ones are added further down.
                    f.CARTAO += valor;
                }
            }
            // From here on the amounts go to the item columns, where returned rows and type P have
            // no part.
            if (returned || tipo == QLatin1String("P"))
                continue;
            // A locked fee adds nothing here: its lock value reaches TRANCAMENTO from the third
            // statement. Dropping the test would count the receipt in both columns.
            if (operacao == QLatin1String("MENSAL")) {
                if (sums.integer(QStringLiteral("LOCKED")) == 0)
                    f.MENSAL += valor;
            } else if (Money* item = itemOf(f, operacao)) {
                *item += valor;
            }
        }
        if (payers.next()) {
            // Receipts counted once each, plus the rows that have no receipt.
            f.TOTALMENSAL = payers.integer(QStringLiteral("FEES")) + payers.integer(QStringLiteral("OWNFEES"));
            f.TOTALPLANO = payers.integer(QStringLiteral("PLANS")) + payers.integer(QStringLiteral("OWNPLANS"));
        }
        // One row for each receipt, as its lock value depends on the receipt alone; a fee paid in
        // two forms adds its lock once.
        while (locks.next())
            f.TRANCAMENTO += locks.money(QStringLiteral("LOCKVALUE"));
    }
    // What falls due after the month is only summed: the months over are
    // kept, the current month and those to come are summed on each run.
    const QDate thisMonth(Clock::today().year(), Clock::today().month(), 1);
    // With today in June 2024, the report of March sums from 1 June here and takes April and May
    // from the kept months. The report of June sums from 1 July, and the branch below is not
    // entered.
    StillToCome later = dueFrom(c, std::max(next, thisMonth));
    if (next < thisMonth)
        later += dueInMonthsOver(c, next, thisMonth);
    // CARTAO is added to, not set, because it already holds the month's own cards that are not
    // compensated.
    f.CHEQUE += later.cheques;
    f.CARTAO += later.cards;
    // The month's own movement of cash, taken before DINHEIRO is overwritten below with the
    // balance carried on. Moved after that step, it would count the month before twice.
    f.SALDO = f.DINHEIRO;
    f.TOTALTRACANMENTO = TOTAL_TRANCAMENTO(c, first, last);
    f.TOTALNOVOS = TOTAL_ALUNOS_NOVOS(c, first, last);
    f.TOTALRETORNO = TOTAL_RETORNOS_ALUNOS(c, first, last);
    f.TOTALEVASAO = TOTAL_EVASAO_ALUNOS(c, first, last);
    f.Investimento = TOTAL_INVESTIMENTO(c, first, last);
    // Investments are paid as payables and are already in APAGAR. With 1000 paid, 300 of it
    // invested, APAGAR becomes 700, and the report can add both without counting the 300 twice.
    f.APAGAR -= f.Investimento;
    // Without a row for the month before, SALDO_ANT stays zero.
    if (const auto previous = storedMonth(c, previousMonthKey(year, month)))
        f.SALDO_ANT = previous->DINHEIRO;
    // Has no date in it: this is what is pending at the time of the run, whichever month is asked
    // for. Negative balances are not set off against the others.
    f.PENDENCIA
        = Money::fromVariant(c.scalar(QStringLiteral("SELECT COALESCE(SUM(PENDENCIA), 0) FROM ALUNOS WHERE PENDENCIA > 0")));
    // What the row will keep: the cash carried on from the month before.
    f.DINHEIRO = f.SALDO_ANT + f.SALDO;
    return f;
}

bool saldoMesEmpty(db::Connection& c)
{
    // The scalar is invalid when no row comes back, so one row is enough to answer and nothing has
    // to be counted.
    return !c.scalar(QStringLiteral("SELECT 1 FROM SaldoMes") + c.dialect().limit(1)).isValid();
}

// Returns the message to show, or an empty text when the month may be worked on. `typedMonth` is
// the month as entered, while `year` and `month` are its numbers.
QString monthSequenceRefusal(db::Connection& c, const QString& typedMonth, int year, int month)
{
    const QString earlier = QStringLiteral("Data inferior ao inicio de Fechamento de Mês");
    // The lowest ANOMES is the month the closings began with.
    db::Query firstRow(c, QStringLiteral("SELECT ANOMES, FECHAMENTO FROM SaldoMes ORDER BY ANOMES") + c.dialect().limit(1));
    const bool empty = !firstRow.first();
    const QString firstMonth = empty ? QString() : firstRow.text(QStringLiteral("ANOMES"));
    const QString yearText = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    // As the month was typed: "3" is not the first row's "03".
    if (!empty && firstMonth == yearText + typedMonth && firstRow.integer(QStringLiteral("FECHAMENTO")) != 0)
        return earlier;
    const QString previous = previousMonthKey(year, month);
    // A stored month before this one settles the question by its closing mark alone; the checks
    // below are for when it has no row.
    if (const auto stored = storedMonth(c, previous))
        return stored->FECHAMENTO ? QString() : QStringLiteral("Por favor fechar o mês anterior !");
    // With no row at all, the sequence may begin at whatever month is asked for.
    if (empty)
        return QString();
    const QString typed = monthKey(year, month);
    // The first month has no row before it to be closed.
    if (typed == firstMonth)
        return QString();
    // With 202403 as the first row, January 2024 has 202312 before it, which is lower, and is
    // refused as too early. June 2024 has 202405, which is not lower, and the missing month is
    // asked for instead.
    if (previous < firstMonth)
        return earlier;
    return QStringLiteral("Por favor fechar o mês anterior !");
}

// Empty when the month has no row, which callers must tell from a row of zeros: the first has no
// closing mark to check.
std::optional<MonthFigures> storedMonth(db::Connection& c, const QString& anomes)
{
    db::Query q(c, QStringLiteral("SELECT * FROM SaldoMes WHERE ANOMES = :ANOMES"));
    q.bind(QStringLiteral(":ANOMES"), anomes);
    if (!q.first())
        return std::nullopt;
    return figuresOf(q);
}

// Puts the opening balance in DINHEIRO, from where the next month's report takes its SALDO_ANT,
// and in SALDO. The row is written closed, since monthSequenceRefusal would otherwise hold back
// the month after it. ANOMES is unique, so a second row for the same month cannot be inserted.
db::PostingResult writeOpeningRow(db::Connection& c, const QString& anomes, const Money& balance)
{
    return db::post(c, kTable, [&](db::Posting& p) {
        p.insert(kTable,
            { { QStringLiteral("ANOMES"), anomes }, { QStringLiteral("SALDO_ANT"), Money().toVariant() },
                { QStringLiteral("SALDO"), balance.toVariant() }, { QStringLiteral("DINHEIRO"), balance.toVariant() },
                { QStringLiteral("CHEQUE"), Money().toVariant() }, { QStringLiteral("CARTAO"), Money().toVariant() },
                { QStringLiteral("PENDENCIA"), Money().toVariant() }, { QStringLiteral("FECHAMENTO"), true } });
        return true;
    });
}

// `figures` goes both ways: for a month already closed it comes back holding the stored figures,
// closing mark included, and nothing is written. For an open month it is stored as given and its
// mark set to false.
db::PostingResult writeMonthRow(db::Connection& c, const QString& anomes, MonthFigures& figures)
{
    return db::post(c, kTable, [&](db::Posting& p) {
        // Read in the writing transaction: a month closed meanwhile at
        // another desk keeps what it was closed with.
        std::optional<MonthFigures> stored;
        p.step(kTable, [&] { stored = storedMonth(c, anomes); });
        if (stored && stored->FECHAMENTO) {
            // Replaced, so that what the caller goes on to use is what the month was closed with
            // and not the fresh computation.
            figures = *stored;
            return true;
        }
        db::Values values;
        for (const MoneyColumn& m : kMoney)
            values.append({ QString::fromLatin1(m.name), (figures.*(m.field)).toVariant() });
        for (const CountColumn& n : kCounts)
            values.append({ QString::fromLatin1(n.name), figures.*(n.field) });
        // Stored as plain doubles, the type these columns have in SaldoMes.
        for (const MoneyColumn& m : kFloat)
            values.append({ QString::fromLatin1(m.name), (figures.*(m.field)).toDouble() });
        figures.FECHAMENTO = false;
        if (stored) {
            // The closing mark is not among the values, as the stored row was just found open.
            p.update(kTable, values, QStringLiteral("ANOMES = :ANOMES"), { { QStringLiteral(":ANOMES"), anomes } });
        } else {
            // The key is needed for a new row alone; an update finds its row by it.
            values.prepend({ QStringLiteral("ANOMES"), anomes });
            values.append({ QStringLiteral("FECHAMENTO"), false });
            p.insert(kTable, values);
        }
        return true;
    });
}

// `printed` must be the figures the user was shown. The row is compared with them before the mark
// is set, and the mark is the only column changed.
db::PostingResult closeMonthRow(db::Connection& c, const QString& anomes, const MonthFigures& printed)
{
    const db::PostingResult result = db::post(c, kTable, [&](db::Posting& p) {
        // The row as it stands, held until the commit: a month computed again
        // at another desk since the print is not closed with figures unseen.
        std::optional<MonthFigures> stored;
        p.step(kTable, [&] {
            db::Query q(c, QStringLiteral("SELECT * FROM SaldoMes WHERE ANOMES = :ANOMES") + c.dialect().forUpdate());
            q.bind(QStringLiteral(":ANOMES"), anomes);
            if (q.first())
                stored = figuresOf(q);
        });
        // A missing row is refused like a changed one. The mark itself is not compared, so closing
        // a closed month with equal figures passes.
        if (!stored || !sameFigures(*stored, printed))
            return p.refuse(QStringLiteral("Registro já alocado"), kTable);
        p.update(kTable, { { QStringLiteral("FECHAMENTO"), true } }, QStringLiteral("ANOMES = :ANOMES"),
            { { QStringLiteral(":ANOMES"), anomes } });
        return true;
    });
    // The accounts' balances at the start of the next month are kept from
    // now on; a failure there only leaves them to the first statement.
    if (result == db::PostingResult::Committed) {
        // 202403 is cut into 2024 and 03, and the day passed on is 1 April 2024; December moves on
        // to January of the next year.
        const QDate month(anomes.left(4).toInt(), anomes.mid(4, 2).toInt(), 1);
        // A key that makes no date skips the keeping and leaves the result as it is.
        if (month.isValid()) {
            // The closing is already committed, so an error here must not reach the caller as a
            // failed closing.
            try {
                keepMonthBalances(c, month.addMonths(1));
            } catch (const db::DbError&) {
            }
        }
    }
    return result;
}

// Each row spans INICIO up to, but not including, FIM. Keeping FIM in the row lets the hook find
// the month without date arithmetic: a payment form due on 31 March drops the row from 1 March to
// 1 April, and one due on 1 April does not.
void registerMonthClosing(db::SchemaRegistry& registry)
{
    db::TableDef t(kDueMonthsTable);
    t.col(QStringLiteral("INICIO"), QStringLiteral("datetime"), true);
    t.col(QStringLiteral("FIM"), QStringLiteral("datetime"), true);
    t.col(QStringLiteral("CHEQUES"), QStringLiteral("money"));
    t.col(QStringLiteral("CARTOES"), QStringLiteral("money"));
    t.primaryKey({ QStringLiteral("INICIO") });
    registry.add(t);
    // Any write of a payment form drops the month it falls due in.
    registry.addHook({ QStringLiteral("HK_VENCIMENTOMES_FORMARECEBE"), QStringLiteral("Formarecebe"), kDueMonthsTable,
        QStringLiteral("DELETE FROM %1 WHERE INICIO <= %2.DATA_VENCIMENTO AND FIM > %2.DATA_VENCIMENTO")
            .arg(kDueMonthsTable, QStringLiteral("%1")) });
}

// ---------------------------------------------------------------- the report

namespace {

const QColor kRed(0xC0, 0x00, 0x00);
const QColor kGreen(0x00, 0x80, 0x00);
// Serves both as the height of a printed row and as the step from one row to the next.
constexpr double kClosingLine = 5.5;

QString money(const Money& m)
{
    // "R$" against the amount, the sign before it: -R$600,00.
    return (m.isNegative() ? QStringLiteral("-") : QString()) + m.abs().format(QStringLiteral("R$###,###,##0.00"));
}

struct Block {
    report::Band& band;
    double y = 0;
};

// Takes 88 of width, 50 for the caption and 38 for the value aligned right, so that columns
// starting at 0 and 100 do not meet. The value turns red when both flags are set.
void value(report::Band& b, double x, double y, const QString& caption, const QString& text, bool redWhenNegative = false,
    bool negative = false, bool bold = false)
{
    b.label(x, y, 50, kClosingLine, caption).bold(bold);
    report::Element& v = b.label(x + 50, y, 38, kClosingLine, text).right().bold(bold);
    if (redWhenNegative && negative)
        v.color(kRed);
}

// `red` asks for the colour on a negative amount; a positive one stays as it is.
void money(report::Band& b, double x, double y, const QString& caption, const Money& m, bool red = false, bool bold = false)
{
    value(b, x, y, caption, money(m), red, m.isNegative(), bold);
}

void count(report::Band& b, double x, double y, const QString& caption, int n, bool bold = false)
{
    value(b, x, y, caption, QString::number(n), false, false, bold);
}

} // namespace

// Changes `f`: the four amounts rounded for the first block stay rounded in the caller's figures.
// `mes` and `ano` are printed as given and not checked against them.
void TFRMREIMPFECHAMENTOMES(report::Report& r, MonthFigures& f, const QString& mes, const QString& ano)
{
    const double w = r.width();
    report::Band& head = r.pageHeader(30);
    head.label(0, 0, w, 8, r.name()).center().size(14).bold();
    // Given as a function, like the date and the hour below, while the month and the year are
    // fixed texts.
    head.expr(0, 9, w, 6, [](const report::Context&) { return globals().NOME_ACADEMIA.str(); })
        .name(QStringLiteral("QRLBLACADEMIA"))
        .center()
        .bold();
    head.expr(w - 50, 16, 50, 5, [](const report::Context&) { return QStringLiteral("Data : ") + formatDate(Clock::today()); })
        .right();
    head.expr(w - 50, 21, 50, 5,
            [](const report::Context&) {
                return QStringLiteral("Hora : ") + Clock::now().time().toString(QStringLiteral("hh:mm:ss"));
            })
        .right();
    head.label(60, 18, 12, 5, QStringLiteral("Mês :")).bold();
    head.label(72, 18, 12, 5, mes).name(QStringLiteral("QRLabel48"));
    head.label(88, 18, 12, 5, QStringLiteral("Ano :")).bold();
    head.label(100, 18, 16, 5, ano).name(QStringLiteral("QRLabel25"));
    head.line(0, 28, w, 28);

    // Block 1's total adds the four assets as printed, each to cents.
    for (Money* m : { &f.DINHEIRO, &f.CHEQUE, &f.CARTAO, &f.PENDENCIA })
        *m = m->rounded(2);
    const double left = 0, right = 100;
    report::Band& b = r.title(200);
    double y = 2;
    b.label(left, y, 88, kClosingLine, f.FECHAMENTO ? QStringLiteral("Mês Fechado") : QStringLiteral("Mês em Aberto"))
        .bold()
        .color(f.FECHAMENTO ? kGreen : kRed);
    money(b, right, y, QStringLiteral("Dinheiro"), f.DINHEIRO);
    y += kClosingLine;
    money(b, left, y, QStringLiteral("Saldo do Mês Anterior"), f.SALDO_ANT, true);
    money(b, right, y, QStringLiteral("Cheque Pré"), f.CHEQUE);
    y += kClosingLine;
    money(b, left, y, QStringLiteral("Saldo do Mês"), f.SALDO, true);
    money(b, right, y, QStringLiteral("Cartão a receber"), f.CARTAO);
    y += kClosingLine;
    // The same sum RELATORIO_MENSAL puts in DINHEIRO, made again here from its two parts.
    money(b, left, y, QStringLiteral("Saldo do Atual"), f.SALDO_ANT + f.SALDO, true);
    money(b, right, y, QStringLiteral("Pendência"), f.PENDENCIA);
    y += kClosingLine;
    money(b, right, y, QStringLiteral("Total"), f.DINHEIRO + f.CHEQUE + f.CARTAO + f.PENDENCIA, false, true);
    y += kClosingLine + 2;
    b.line(0, y, w, y);
    y += 2;

    const Money receipts = f.receipts();
    const Money received = receipts + f.SUPRIMENTO + f.ARECEBER;
    // Investments count in the total paid but not in the costs below. With 10000 received, 500
    // withdrawn, 4000 of payables and 1500 invested, paid is 6000 and costs 4500, so the month's
    // balance is 4000 and its billing 5500.
    const Money paid = f.SANGRIA + f.APAGAR + f.Investimento;
    const Money costs = f.SANGRIA + f.APAGAR;
    // The costs shared among the payers, 4500 over 90 payers giving 50. Without payers it is zero,
    // which avoids the division.
    const Money breakEven = f.payers() > 0 ? Money::fromDouble(costs.toDouble() / f.payers()) : Money();
    const QList<std::pair<QString, Money>> items = {
        { QStringLiteral("Matrícula"), f.MATRICULA },
        { QStringLiteral("Avaliação Médica"), f.MEDICA },
        { QStringLiteral("Avaliação Funcional"), f.FUNCIONAL },
        { QStringLiteral("Reavaliação Funcional"), f.REAVALIACAO },
        { QStringLiteral("Avaliação Nutricional"), f.NUTRICIONAL },
        { QStringLiteral("Mensal"), f.MENSAL },
        { QStringLiteral("Plano"), f.PLANO },
        { QStringLiteral("Trancamento"), f.TRANCAMENTO },
        { QStringLiteral("Shop"), f.SHOP },
        { QStringLiteral("Armário"), f.ARMARIO },
        { QStringLiteral("Outros Recebimentos"), f.OUTROSRECEBIMENTOS },
        { QStringLiteral("Recebimentos Agregados"), f.RECEBIMENTOS },
        { QStringLiteral("Baixa Pendência"), f.BAIXAPENDENCIA },
    };
    // `red` has the meaning it has in money(): the colour appears when the value is negative.
    struct Right {
        QString caption;
        Money value;
        bool red;
        bool bold;
    };
    const QList<Right> others = {
        { QStringLiteral("Suprimento"), f.SUPRIMENTO, false, false },
        { QStringLiteral("Sangria"), f.SANGRIA, false, false },
        { QStringLiteral("Total Extra"), f.SUPRIMENTO - f.SANGRIA, true, true },
        { QStringLiteral("Contas a Receber"), f.ARECEBER, false, false },
        { QStringLiteral("Contas a Pagar"), f.APAGAR, false, false },
        { QStringLiteral("Contas Investimento"), f.Investimento, false, false },
        { QStringLiteral("Total Recebido"), received, false, true },
        { QStringLiteral("Total Pago"), paid, false, true },
        { QStringLiteral("Saldo do Mês"), received - paid, true, true },
        { QStringLiteral("Faturamento do Mês"), received - costs, true, true },
        { QStringLiteral("Break Even Point"), breakEven, false, true },
    };
    // Both columns start at this height, and each then moves down by itself.
    const double top = y;
    for (const auto& [caption, m] : items) {
        money(b, left, y, caption, m);
        y += kClosingLine;
    }
    money(b, left, y, QStringLiteral("Total de Recebimentos"), receipts, false, true);
    double ry = top;
    for (const Right& o : others) {
        money(b, right, ry, o.caption, o.value, o.red, o.bold);
        ry += kClosingLine;
    }
    // Goes on from the left column, the longer one with fourteen rows against eleven. If the right
    // column ever outgrew it, its last rows would run over the line drawn here.
    y += kClosingLine + 2;
    b.line(0, y, w, y);
    y += 2;

    count(b, left, y, QStringLiteral("Total de Alunos Novos"), f.TOTALNOVOS);
    count(b, right, y, QStringLiteral("Total de Pagantes Mensal"), f.TOTALMENSAL);
    y += kClosingLine;
    count(b, left, y, QStringLiteral("Total Retorno de Alunos"), f.TOTALRETORNO);
    count(b, right, y, QStringLiteral("Total de Pagantes Plano"), f.TOTALPLANO);
    y += kClosingLine;
    count(b, left, y, QStringLiteral("Total de Alunos Trancados"), f.TOTALTRACANMENTO);
    count(b, right, y, QStringLiteral("Total de Pagantes"), f.payers(), true);
    y += kClosingLine;
    count(b, left, y, QStringLiteral("Total Evasão de Alunos"), f.TOTALEVASAO);
    y += kClosingLine + 2;
    b.line(0, y, w, y);
    y += 2;

    b.label(left, y, 88, kClosingLine, QStringLiteral("Forma de recebimentos")).bold();
    y += kClosingLine;
    money(b, left, y, QStringLiteral("Dinheiro"), f.DinheiroR);
    y += kClosingLine;
    money(b, left, y, QStringLiteral("Cheque"), f.ChequeR);
    y += kClosingLine;
    money(b, left, y, QStringLiteral("Cartão"), f.CartaoR);
    y += kClosingLine;
    // What came in by form, with withdrawals and payables not taken off, so it need not equal the
    // month's balance above.
    money(b, left, y, QStringLiteral("Total"), f.DinheiroR + f.ChequeR + f.CartaoR, false, true);
    // The band was opened with a provisional height of 200; the last row printed now sets the real
    // one.
    b.height(y + kClosingLine + 2);
}

} // namespace qv::finance
