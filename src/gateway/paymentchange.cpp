/*
 * Changes how one month already charged at the gateway was paid. TBLFORMARECEBESEEK finds the
 * month's open card row, and ConfirmaTroca posts the change through a Change object, then prints
 * the voucher. A Change first fixes the register, its day, the stamp and a new receipt number,
 * because the rows written afterwards carry them. It then moves the receipt and month rows to that
 * number, deletes the old card row, writes the new payment rows with their totals, and turns to
 * the gateway last. A refusal on the way ends the posting before the gateway step.
 */
#include "gateway/paymentchange.h"

#include "cashregister/cardschedule.h"
#include "cashregister/cashday.h"
#include "cashregister/cashmovement.h"
#include "cashregister/receiptnumbers.h"
#include "core/cardmask.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "gateway/chargereversal.h"
#include "members/paidmonths.h"
#include "platform/db/dberror.h"
#include "receipts/paymentforms.h"
#include "settingsdata/gatewayaccount.h"
#include "settingsdata/parameterrow.h"

#include <QCoreApplication>

namespace qv::gateway {
namespace {

using cashregister::Means;
using Column = QPair<QString, QVariant>;

// Told when the rows of the month no longer match what was read earlier, whichever of the checks
// in moveReceiptRows notices it.
const QString kSettled = QStringLiteral("Pagamento já compensado!");
const QString kFormarecebe = QStringLiteral("Formarecebe");
// Serves both as the text of the ledger entry and as the title of the printed voucher.
const QString kLedgerText = QStringLiteral("Troca de forma pagto Galax Pay");

// The register's revenue column of each kind of receipt a month was.
QString revenueColumn(const QString& operacao)
{
    // The keys are at most 13 characters long, the length TBLFORMARECEBESEEK cuts OPERACAO to:
    // "OUTROS RECEBI" is exactly 13. A longer key would not be found.
    static const QHash<QString, QString> columns { { QStringLiteral("MATRICULA"), QStringLiteral("MATRICULA") },
        { QStringLiteral("MEDICA"), QStringLiteral("MEDICA") },
        { QStringLiteral("FISICA"), QStringLiteral("REAVALIACAOFUNCIONAL") },
        { QStringLiteral("FUNCIONAL"), QStringLiteral("FUNCIONAL") },
        { QStringLiteral("NUTRICIONISTA"), QStringLiteral("NUTRICIONISTA") },
        { QStringLiteral("MENSAL"), QStringLiteral("MENSAL") }, { QStringLiteral("PLANO"), QStringLiteral("PLANO") },
        { QStringLiteral("OUTROS RECEBI"), QStringLiteral("OUTROS") }, { QStringLiteral("ARMARIO"), QStringLiteral("ARMARIO") },
        { QStringLiteral("RECEBIMENTOS"), QStringLiteral("MENSAL") } };
    // A kind outside the table gives an empty string, which moveRegister takes as no revenue
    // column to add to.
    return columns.value(operacao.trimmed());
}

// One change being posted: the month, the split, the register and the stamp.
class Change {
public:
    // Keeps references only, m_ pointing into the change itself, so the change, the split and the
    // take-back must outlive this object.
    Change(db::Posting& p, const PaymentChange& change, const receipts::PaymentForms& split, TakeBack& takeBack)
        : p_(p)
        , c_(p.db())
        , m_(change.month)
        , split_(split)
        , change_(change)
        , takeBack_(takeBack)
    {
    }

    // False means the change was refused or the gateway step did not succeed; the caller hands
    // this result to the posting.
    bool post();

private:
    // The amount of a means counts as zero unless its box is ticked, even when the split still
    // holds a figure for it.
    Money tender(Means m) const { return split_.ticked(m) ? split_.part(m) : Money(); }
    // Columns shared by the new payment rows. The due date goes into both DATA_VENCIMENTO and
    // DATA_TROCA. The result is a plain list of pairs, so a caller wanting another value for a
    // column must remove the old pair before appending, or the insert names the column twice.
    db::Values row(const char* kind, const Money& value, const QDate& due, const Money& rps, const QVariant& rpsDate) const
    {
        db::Values v = cashregister::paymentFormRow(day_, stamp_, kind, m_.MOPERACAO, value);
        v << Column { QStringLiteral("MATRICULA"), m_.matricula } << Column { QStringLiteral("DATA_VENCIMENTO"), due }
          << Column { QStringLiteral("DATA_TROCA"), due } << Column { QStringLiteral("VALOR_RPS"), rps.toVariant() }
          << Column { QStringLiteral("DATA_RPS"), rpsDate } << Column { QStringLiteral("LANCAMENTO"), QString() };
        return v;
    }
    // A means with one row and nothing to wait for: it falls due on the register's day, and its
    // RPS value is the whole amount.
    void simple(const char* kind, const Money& value, const char* daily)
    {
        p_.insert(kFormarecebe, row(kind, value, day_, value, day_));
        cashregister::dailyReceipt(p_, day_, stamp_, daily, value, m_.matricula);
    }
    bool moveReceiptRows();
    void TIPO_PAGAMENTO();
    void cheques();
    void card(Means m, const char* daily, bool rpsOnDue);
    void pending();
    void moveRegister();
    bool undoAtGateway();

    db::Posting& p_;
    db::Connection& c_;
    const GatewayMonth& m_;
    const receipts::PaymentForms& split_;
    const PaymentChange& change_;
    TakeBack& takeBack_;
    cashregister::CashRow reg_;
    cashregister::Stamp stamp_;
    // The opening date of the register, which can differ from the calendar date when a register
    // stays open past midnight.
    QDate day_;
    qint64 number_ = 0;
};

bool Change::post()
{
    LoginGlobals& g = globals();
    p_.step(QStringLiteral("Caixa"), [&] { reg_ = *cashregister::requireRegister(c_); });
    day_ = reg_.dataAbertura;
    const bool perReceptionist = cashregister::perReceptionist(c_);
    stamp_ = cashregister::stampFor(perReceptionist, change_.GStrCodigoRecepcionista);
    // Always a number of its own, also for a change of nothing received.
    p_.step(QStringLiteral("Sequencial%1").arg(g.NUMERO_PDR), [&] { number_ = cashregister::nextTableNumber(c_, g.NUMERO_PDR); });
    // The global changes before the outcome is known; ConfirmaTroca puts the former number back
    // when the posting is not committed.
    g.NUMERO_CUPOM_ATUAL = cashregister::formatReceiptNumber(number_);
    p_.onFailure(QStringLiteral("Registro já alocado"), QString());
    if (!moveReceiptRows())
        return false;
    // The new payment rows tell the table that failed.
    p_.onFailure(QString(), QString());
    // Runs only after the old card row is deleted, so the month's old and new payment rows do not
    // stand side by side.
    TIPO_PAGAMENTO();
    p_.onFailure(QStringLiteral("Registro já alocado"), QString());
    return undoAtGateway();
}

// Moves the month from its old receipt to the new one in RECEB, RecebAtividade and RECEBE, then
// deletes the charge's card row. The three checks on the way (receipt found, rows updated, card
// row deleted) each refuse the change when another desk got there first.
bool Change::moveReceiptRows()
{
    const LoginGlobals& g = globals();
    db::Params keys { { QStringLiteral(":OLDPDR"), m_.pdr }, { QStringLiteral(":IDGALAX"), m_.billId },
        { QStringLiteral(":MES"), members::monthText(m_.month) }, { QStringLiteral(":ANO"), members::yearText(m_.year) },
        { QStringLiteral(":OLDNUM"), m_.numero } };
    // The month of the holder's receipt, with the dependants posted under it
    // at the desk, and the month of every dependant the charge covers, which
    // the synchronisation posts under a receipt of his own.
    QStringList dependants;
    p_.step(QStringLiteral("Recorrente Dependentes"), [&] {
        db::Query q(c_, QStringLiteral("SELECT MATRICULA FROM RecorrenteDependentes WHERE IdGalax = :IDGALAX ORDER BY ID"));
        q.bind(QStringLiteral(":IDGALAX"), m_.billId).exec();
        while (q.next())
            dependants << q.text(QStringLiteral("MATRICULA")).trimmed();
    });
    // One condition serves the SELECT and both updates, so the members read are the members moved.
    // The parenthesis opened before PDR is closed after the optional dependants part; with two
    // dependants it ends in "OR MATRICULA IN (:D0, :D1))".
    QString where
        = QStringLiteral("IdGalax = :IDGALAX AND MES = :MES AND ANO = :ANO AND ((PDR = :OLDPDR AND NumeroSequencial = :OLDNUM)");
    // Without dependants the IN part is left out, since an empty list is not valid SQL.
    if (!dependants.isEmpty()) {
        QStringList names;
        for (int i = 0; i < dependants.size(); ++i) {
            names << QStringLiteral(":D%1").arg(i);
            keys.append({ names.last(), dependants[i] });
        }
        where += QStringLiteral(" OR MATRICULA IN (%1)").arg(names.join(QStringLiteral(", ")));
    }
    where += u')';
    // Each member whose month moves, with the receipt it leaves.
    QList<QPair<QString, int>> moved;
    bool receiptFound = false;
    // Must be read before the update, which overwrites the receipt number and the bill id the
    // condition looks for. The old numbers are needed again further down for RECEBE.
    p_.step(QStringLiteral("Receb"), [&] {
        db::Query q(c_, QStringLiteral("SELECT DISTINCT MATRICULA, PDR, NumeroSequencial FROM RECEB WHERE ") + where);
        q.bind(keys).exec();
        while (q.next()) {
            const int number = q.integer(QStringLiteral("NumeroSequencial"));
            // The holder's own receipt has to be among the rows; finding only dependants under
            // other receipts is not enough to go on.
            receiptFound = receiptFound || (q.integer(QStringLiteral("PDR")) == m_.pdr && number == m_.numero);
            moved.append({ q.text(QStringLiteral("MATRICULA")), number });
        }
    });
    // Another desk changed the month first: its rows no longer name the charge.
    if (!receiptFound)
        return p_.refuse(kRiderUrar, kSettled);
    // Emptying IdGalax cuts the rows loose from the charge. A second attempt on the same month
    // then matches no row and is refused.
    const db::Values values { { QStringLiteral("PDR"), g.NUMERO_PDR }, { QStringLiteral("NumeroSequencial"), number_ },
        { QStringLiteral("DATA"), day_ }, { QStringLiteral("OPERADOR"), g.OPERADOR_ATUAL.str() },
        { QStringLiteral("RECEPCIONISTA"), stamp_.recepcionista }, { QStringLiteral("USUARIO"), stamp_.usuario },
        { QStringLiteral("IdGalax"), QStringLiteral("") } };
    int changed = 0;
    p_.step(QStringLiteral("Receb"), [&] { changed = db::updateRows(c_, QStringLiteral("RECEB"), values, where, keys); });
    if (changed == 0)
        return p_.refuse(kRiderUrar, kSettled);
    // The number of rows is not checked here, so a month without activity rows goes through.
    p_.step(QStringLiteral("RecebAtividade"), [&] { db::updateRows(c_, QStringLiteral("RecebAtividade"), values, where, keys); });

    // RECEBE holds the months of a year side by side in one row, so the column names depend on the
    // month.
    const members::MonthColumns& cols = members::monthColumns(m_.month);
    const db::Values month { { QStringLiteral("PDR"), g.NUMERO_PDR }, { cols.receipt, number_ },
        { cols.label, day_.toString(QStringLiteral("dd/MM/yyyy")) }, { cols.operatorCode, g.OPERADOR_ATUAL.str() },
        { cols.receptionist, stamp_.recepcionista }, { cols.user, stamp_.usuario } };
    // Each member is looked up by the number he left, which may differ from the holder's. A month
    // column that already carries another receipt number is therefore not touched. The copies in
    // the capture are needed because C++17 lambdas cannot capture structured bindings by name.
    for (const auto& [member, number] : moved)
        p_.step(QStringLiteral("Recebe"), [&, member = member, number = number] {
            db::updateRows(c_, QStringLiteral("RECEBE"), month,
                QStringLiteral("MATRICULA = :M AND ANO = :ANO AND %1 = :OLDNUM").arg(cols.receipt),
                { { QStringLiteral(":M"), member }, { QStringLiteral(":ANO"), members::yearText(m_.year) },
                    { QStringLiteral(":OLDNUM"), number } });
        });
    // Only the month's own card row of the charge; one already gone was
    // changed by another desk.
    p_.step(kFormarecebe, [&] {
        changed = c_.exec(QStringLiteral("DELETE FROM Formarecebe WHERE PDR = :OLDPDR AND IdGalax = :IDGALAX AND MATRICULA = :M "
                                         "AND NumParcelasGalax = :N AND NumeroSequencial = :OLDNUM"),
            { { QStringLiteral(":OLDPDR"), m_.pdr }, { QStringLiteral(":IDGALAX"), m_.billId },
                { QStringLiteral(":M"), m_.matricula }, { QStringLiteral(":N"), m_.GIntParcela },
                { QStringLiteral(":OLDNUM"), m_.numero } });
    });
    // refuse is reached only when nothing was deleted, and its value is then the result that stops
    // post.
    return changed > 0 || p_.refuse(kRiderUrar, kSettled);
}

// Writes the ledger entry for the whole split, then the payment rows, then the member's debt and
// the register's totals. The last two run whichever way the payment rows were written.
void Change::TIPO_PAGAMENTO()
{
    const Money MVVALOR_RECEBIDO = split_.allocated();
    cashregister::ledger(p_, day_, stamp_.operador, kLedgerText, MVVALOR_RECEBIDO, QString(), m_.matricula, int(number_));
    settingsdata::Setting cashOnly;
    p_.step(QStringLiteral("Controle"), [&] {
        cashOnly = settingsdata::setting(c_, settingsdata::ParameterTable::Sacvar, QStringLiteral("RECEBIMENTO_DINHEIRO"));
    });
    // Unless the parameter says no, a single cash row is written with the split's cash part,
    // ticked or not, and the other means get no payment row.
    if (!cashOnly.isNao()) {
        simple("D", split_.part(Means::Cash), "DINHEIRO");
    } else {
        if (tender(Means::Pending) > Money())
            simple("P", tender(Means::Pending), "PENDENCIA");
        if (tender(Means::Cheque) > Money())
            cheques();
        const bool debit = tender(Means::DebitCard) > Money();
        if (debit)
            card(Means::DebitCard, "CARTAO D", true);
        // The last argument puts the credit card's RPS dates on the due dates whenever debit, cash
        // or cheque shares the payment.
        if (tender(Means::Card) > Money())
            card(Means::Card, "CARTAO C", debit || split_.ticked(Means::Cash) || split_.ticked(Means::Cheque));
        if (tender(Means::Cash) > Money())
            simple("D", tender(Means::Cash), "DINHEIRO");
    }
    if (split_.part(Means::Pending) > Money())
        pending();
    moveRegister();
}

void Change::cheques()
{
    // The cheques of one change one second apart, so each row is told apart.
    int written = 0;
    // Counts by the same test as the loop below skips by, because secondsApartFrom has to know how
    // many seconds will be used.
    for (const cashregister::ListedCheque& ch : split_.cheques())
        written += ch.value > Money() ? 1 : 0;
    const QDateTime now = Clock::now();
    QDateTime at(now.date(), secondsApartFrom(now.time(), written));
    for (const cashregister::ListedCheque& ch : split_.cheques()) {
        if (ch.value <= Money())
            continue;
        // Advanced before use: from a start of 10:00:00, three cheques are stamped 10:00:01,
        // 10:00:02 and 10:00:03. A cheque without value takes no second.
        at = at.addSecs(1);
        db::Values v = row("C", ch.value, ch.dueDate, ch.value, ch.dueDate);
        // The time that came with the shared columns makes way for the cheque's own.
        v.removeIf([](const Column& c) { return c.first == QLatin1String("HORA"); });
        v << Column { QStringLiteral("BANCO"), ch.bank } << Column { QStringLiteral("AGENCIA"), ch.agency }
          << Column { QStringLiteral("NCHEQUE"), ch.number }
          << Column { QStringLiteral("HORA"), at.time().toString(QStringLiteral("hh:mm:ss")) };
        p_.insert(kFormarecebe, v);
    }
    // The day total takes the cheques as one sum, not cheque by cheque.
    cashregister::dailyReceipt(p_, day_, stamp_, "CHEQUE", tender(Means::Cheque), m_.matricula);
}

// Writes one row per instalment of the schedule, the net amount as the row's value and the gross
// in VALOR_RPS and VALOR_CARTAO. The day total gets the full amount once, after the loop.
void Change::card(Means m, const char* daily, bool rpsOnDue)
{
    const QString code = split_.cardCode(m);
    std::optional<cashregister::CardOperator> op;
    p_.step(kFormarecebe, [&] { op = cashregister::cardOperator(c_, code); });
    // With no operator found for the code, the term and the fee rate count as zero.
    const int term = op ? op->diasPrazo : 0;
    const bool debit = m == Means::DebitCard;
    const QList<cashregister::CardInstalment> schedule
        = cashregister::cardSchedule(tender(m), split_.instalments(m), op, day_, cashregister::CardNetRounding::UnitThenCent);
    for (int k = 1; k <= schedule.size(); ++k) {
        const cashregister::CardInstalment& i = schedule[k - 1];
        db::Values v = row("A", i.net, i.due, i.gross, QVariant());
        // The empty date from row is removed here and a real one is added only when there is a
        // card code; without a code the insert does not name DATA_RPS.
        v.removeIf([](const Column& c) { return c.first == QLatin1String("DATA_RPS"); });
        // The rows are written as already settled and with the card number masked.
        v << Column { QStringLiteral("VALOR_CARTAO"), i.gross.toVariant() }
          << Column { QStringLiteral("NCHEQUE"), maskCardNumber(split_.cardNumber(m)) }
          << Column { QStringLiteral("TAXA_ADM"), op ? op->taxaAdm : 0.0 } << Column { QStringLiteral("BaixaCartao"), true };
        if (!code.isEmpty()) {
            // Debit takes the register's day. Credit takes the due date when rpsOnDue is set;
            // otherwise the first instalment takes the register's day and later ones their due
            // date less the operator's term. With a term of 30 days, a second instalment due 9 May
            // gets 9 April.
            const QDate rps = debit ? day_ : rpsOnDue ? i.due : k == 1 ? day_ : i.due.addDays(-term);
            v << Column { QStringLiteral("CARTAO"), code } << Column { QStringLiteral("DATA_RPS"), rps };
        }
        p_.insert(kFormarecebe, v);
    }
    cashregister::dailyReceipt(p_, day_, stamp_, daily, tender(m), m_.matricula);
}

void Change::pending()
{
    const LoginGlobals& g = globals();
    const Money debt = split_.part(Means::Pending);
    const db::Params params { { QStringLiteral(":M"), m_.matricula }, { QStringLiteral(":D"), day_ },
        { QStringLiteral(":V"), debt.toVariant() } };
    // The first debt dates it; a later one adds to it and keeps that date.
    const QString sql = QStringLiteral("UPDATE %1 SET DATA_PENDENCIA = CASE WHEN COALESCE(PENDENCIA, 0) = 0 THEN :D "
                                       "ELSE DATA_PENDENCIA END, PENDENCIA = COALESCE(PENDENCIA, 0) + :V WHERE MATRICULA = :M");
    // The same statement runs on both member tables so that their balances move together. A debt
    // of 20.00 dated 1 March plus 30.00 today becomes 50.00, still dated 1 March; from a balance
    // of zero or null it would be 30.00 with the register's day.
    p_.step(QStringLiteral("Alunos Ativos"), [&] { c_.exec(sql.arg(QStringLiteral("AlunosAtivos")), params); });
    p_.step(QStringLiteral("Alunos"), [&] { c_.exec(sql.arg(QStringLiteral("Alunos")), params); });
    // The single debt behind the balance, tied to the new receipt by PDR and number.
    p_.insert(QStringLiteral("Pendencia"),
        { { QStringLiteral("VALOR"), debt.toVariant() }, { QStringLiteral("OPERADOR"), g.OPERADOR_ATUAL.str() },
            { QStringLiteral("RECEPCIONISTA"), stamp_.recepcionista }, { QStringLiteral("USUARIO"), stamp_.usuario },
            { QStringLiteral("MATRICULA"), m_.matricula }, { QStringLiteral("DATA"), day_ },
            { QStringLiteral("FILIAL"), g.FILIAL_ATUAL }, { QStringLiteral("PDR"), g.NUMERO_PDR },
            { QStringLiteral("DESCRICAO"), split_.description() }, { QStringLiteral("NumeroSequencial"), number_ } });
}

// Adds the new means to the register's totals and settles where the money came from. For a month
// of 89.00 now paid in cash, the register that counted it gets recurring -89.00 and cash +89.00;
// another one gets 89.00 in the revenue column and cash +89.00.
void Change::moveRegister()
{
    const Money MVVALOR_RECEBIDO = split_.allocated();
    cashregister::RegisterMove move;
    // Paid at the gateway on this register by its operator, the month was
    // counted as recurring money here: it only changes means. Otherwise it is
    // new money of its kind for this register.
    if (reg_.dataAbertura > m_.MDATA_PGTO || m_.operador != reg_.operador) {
        const QString column = revenueColumn(m_.MOPERACAO);
        // A kind without a column adds no revenue, but the means below are still moved.
        if (!column.isEmpty())
            move.totals = { { column, MVVALOR_RECEBIDO } };
    } else {
        move.recurring = -MVVALOR_RECEBIDO;
    }
    move.cash = split_.part(Means::Cash);
    move.cheque = split_.part(Means::Cheque);
    // The register keeps one card total, so credit and debit are added together.
    const Money LCUR_CARTAO = split_.part(Means::Card) + split_.part(Means::DebitCard);
    move.card = LCUR_CARTAO;
    move.pending = split_.part(Means::Pending);
    cashregister::moveRegister(p_, reg_, move);
}

bool Change::undoAtGateway()
{
    // The month's own transaction, its card row gone by now: its record still tells.
    ChargeTakeBack t = ChargeTakeBack::ofRows(p_, m_.billId, { BillRow { m_.row, m_.GIntParcela, m_.capture, m_.charged } });
    // Only this month's charge is taken back; the bill itself is not cancelled.
    t.cancelBill = false;
    t.timeoutMs = change_.gatewayTimeoutMs;
    t.matricula = m_.matricula;
    t.value = m_.MVTOTAL;
    t.purpose = TakeBackFor::PaymentChange;
    // The gateway step's answer becomes the result of the whole change.
    return takeBack_.step(p_, t, int(number_));
}

} // namespace

// Finds the card row of a month by the month of its capture date, within the member's receipt and
// bill. Empty when no row was captured in that month, or when the first one that was cannot be
// changed.
std::optional<GatewayMonth> TBLFORMARECEBESEEK(
    db::Connection& c, const QString& matricula, int pdr, int numero, const QString& billId, int month, int year)
{
    db::Query q(c,
        QStringLiteral("SELECT ID, NumParcelasGalax, OPERACAO, OPERADOR, DATA_PAGTO, VALOR_CARTAO, BaixaCartao, "
                       "DataCapturaGalax FROM Formarecebe WHERE MATRICULA = :M AND PDR = :PDR AND IdGalax = :I "
                       "AND NumeroSequencial = :N ORDER BY ID"));
    q.bind({ { QStringLiteral(":M"), matricula }, { QStringLiteral(":PDR"), pdr }, { QStringLiteral(":I"), billId },
        { QStringLiteral(":N"), numero } });
    q.exec();
    while (q.next()) {
        const QDate capture = q.date(QStringLiteral("DataCapturaGalax"));
        // The capture date decides, not the payment or due date: for March, a row captured on 31
        // March fits and one captured on 1 April is passed over. Rows without a valid date are
        // skipped too.
        if (!capture.isValid() || capture.year() != year || capture.month() != month)
            continue;
        const int instalment = q.integer(QStringLiteral("NumParcelasGalax"));
        // The first row of the month, in ID order, settles the answer. If it is already settled or
        // has no instalment number the search ends there, without trying later rows.
        if (q.integer(QStringLiteral("BaixaCartao")) != 0 || instalment == 0)
            return std::nullopt;
        GatewayMonth m;
        m.matricula = matricula;
        m.pdr = pdr;
        m.numero = numero;
        m.billId = billId;
        m.month = month;
        m.year = year;
        m.row = q.value(QStringLiteral("ID")).toLongLong();
        m.GIntParcela = instalment;
        // The cut has to leave the keys of revenueColumn whole; the longest of them have 13
        // characters.
        m.MOPERACAO = q.text(QStringLiteral("OPERACAO")).left(13);
        m.operador = q.text(QStringLiteral("OPERADOR")).left(2);
        m.MDATA_PGTO = q.date(QStringLiteral("DATA_PAGTO"));
        m.charged = q.money(QStringLiteral("VALOR_CARTAO"));
        // Integer division drops the last two digits of the raw amount without rounding: raw
        // 899050 becomes 899000. The uncut amount stays in charged, and both go to the gateway
        // step.
        m.MVTOTAL = Money::fromRaw(m.charged.raw() / 100 * 100);
        m.capture = capture;
        return m;
    }
    return std::nullopt;
}

// Posts the change, then prints its voucher if money was received. The result stays Committed
// whatever happens at the printer.
db::Posted ConfirmaTroca(db::Connection& c, const PaymentChange& change, const receipts::PaymentForms& split)
{
    LoginGlobals& g = globals();
    // Kept because post overwrites the global number as soon as it draws a new one.
    const QString numberBefore = g.NUMERO_CUPOM_ATUAL;
    QCoreApplication::processEvents();
    // Lives outside the posting because its notice is read after the posting has ended.
    TakeBack takeBack(c);
    const db::PostingEnd end
        = postTakingBack(c, takeBack, [&](db::Posting& p) { return Change(p, change, split, takeBack).post(); });
    db::Posted posted { end.result, { end, takeBack.notice.end() } };
    if (end.result != db::PostingResult::Committed) {
        g.NUMERO_CUPOM_ATUAL = numberBefore;
        return posted;
    }
    // A change with nothing received is kept under its new number but prints no voucher.
    if (split.received() <= Money())
        return posted;
    // Printed once kept: the gateway has already taken the charge back, so
    // a printer failure must not undo the change here.
    printing::PaymentExchange e;
    e.head() = cashregister::loginVoucherHead(g.OPERADOR_ATUAL.str());
    e.user = g.USUARIO_ATUAL.str();
    e.title = kLedgerText;
    e.memberNumber = change.month.matricula;
    e.memberName = RETIRA_ACENTOS(change.memberName);
    e.month = members::monthText(change.month.month) + members::yearText(change.month.year);
    e.cash = split.part(Means::Cash);
    e.cheque = split.part(Means::Cheque);
    e.card = split.part(Means::Card) + split.part(Means::DebitCard);
    e.pending = split.part(Means::Pending);
    e.total = split.allocated();
    e.municipalRegistration = g.CONTROLE2_INSC_MUNICIPAL;
    bool printed = false;
    try {
        // A print function supplied with the change takes the place of the usual voucher routine.
        printed = change.print ? change.print(e) : IMPRIME_TROCA(e);
    } catch (const std::exception& ex) {
        // The exception stops here and is logged; printed stays false, so the user is told the
        // same as when the printer reports failure.
        exceptionlog::append(QString::fromUtf8(ex.what()));
    }
    if (!printed)
        posted.told << db::printerProblem();
    return posted;
}

} // namespace qv::gateway
