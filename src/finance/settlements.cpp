/*
 * Settles and cancels payable and receivable entries, and supplies the limit and the statement of
 * the reminder of unpaid payables. Each of the four operations is one posting: standsAs first
 * reads the entry and refuses it if it is in the wrong state, then the entry's payment columns and
 * its FORMARECEBE rows are written together. The typed fields of a payable are checked apart, by
 * checkPayableSettlement, which has to pass before settlePayable is called.
 */
#include "finance/settlements.h"

#include "cashregister/cashdesk.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "finance/entries.h"
#include "platform/db/dberror.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"

namespace qv::finance {

namespace {

// The two details of the refusal in standsAs; they name the state the entry was found in, not the
// one wanted.
const QString kSettled = QStringLiteral("Lançamento com Baixa Realizada");
const QString kNotSettled = QStringLiteral("Lançamento sem Baixa Realizada");

// The entry as it stands in the transaction, settled or not as the mode needs.
bool standsAs(db::Posting& p, const EntrySide& side, const QVariant& id, bool settled, QString* lancamento = nullptr)
{
    // Stays empty when no row has the ID, which keeps a missing entry apart from one whose paid
    // value is 0.
    std::optional<std::pair<QString, Money>> entry;
    // Two desks settling one entry: the second reads it once the first has
    // written; waiting in vain is a failed write of the entry.
    p.step(side.table, [&] {
        // The lock comes before the read; the other way round, two desks could both read the entry
        // as unsettled and both write a payment.
        db::lockTable(p.db(), side.table);
        db::Query q(p.db(), QStringLiteral("SELECT LANCAMENTO, %1 FROM %2 WHERE ID = :ID").arg(side.paidValue, side.table));
        q.bind(QStringLiteral(":ID"), id);
        if (q.first())
            entry.emplace(q.value(0).toString(), Money::fromVariant(q.value(1)));
    });
    if (!entry)
        return p.refuse(MENSAGENS(0), side.table);
    if (lancamento)
        *lancamento = entry->first;
    // The amount decides, not the date: 150,00 paid is settled, 0 is not. That is why the cancels
    // write a zero amount and why a payment of zero is refused before it gets here.
    const bool isSettled = entry->second > Money();
    if (isSettled == settled)
        return true;
    return p.refuse(MENSAGENS(26), isSettled ? kSettled : kNotSettled);
}

// The entry's payment-form rows of its operation.
void QRYCANCELABAIXA(db::Posting& p, const QString& table, const QString& operacao, const QString& lancamento)
{
    p.step(table, [&] {
        // Filtered by operation as well as number, since payables and receivables share this table
        // and a number alone could match rows of the other side.
        p.db().exec(QStringLiteral("DELETE FROM FORMARECEBE WHERE LANCAMENTO = :JLANCAMENTO AND OPERACAO = :OP"),
            { { QStringLiteral(":JLANCAMENTO"), lancamento }, { QStringLiteral(":OP"), operacao } });
    });
}

} // namespace

std::optional<Account> findAccount(db::Connection& c, const QString& number)
{
    // The number is compared as given, so callers trim it first. A TIPO_CONTA of 1 marks a current
    // account.
    db::Query q(c, QStringLiteral("SELECT CONTACORRENTE, NUMEROBANCO, AGENCIA, TIPO_CONTA FROM Conta WHERE CONTACORRENTE = :C"));
    q.bind(QStringLiteral(":C"), number);
    if (!q.first())
        return std::nullopt;
    return Account { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt() == 1 };
}

std::optional<SettlementRefusal> checkPayableSettlement(db::Connection& c, const PayableSettlement& s)
{
    using F = SettlementRefusal::Field;
    // The first failing check ends the list, so one refusal is reported at a time.
    if (!parseDate(s.paidOn).isValid())
        return SettlementRefusal { QStringLiteral("Data de Pagamento"), F::Date };
    const QString account = s.account.trimmed();
    const QString cheque = s.cheque.trimmed();
    if (!account.isEmpty() && !findAccount(c, account))
        return SettlementRefusal { QStringLiteral("Nº de Conta"), F::Account };
    // Account and cheque go together: an account without a cheque number is refused here, a cheque
    // number without an account just below. Both empty is a payment without an account.
    if (!account.isEmpty() && cheque.isEmpty())
        return SettlementRefusal { QStringLiteral("Nº de Cheque"), F::Cheque };
    if (account.isEmpty() && !cheque.isEmpty())
        return SettlementRefusal { QStringLiteral("Nº Conta"), F::Account };
    // Text that is no amount and amounts of zero or less are refused alike; a zero payment would
    // still read as unsettled in standsAs.
    const std::optional<Money> paid = cashregister::typedAmount(s.paid);
    if (!paid || *paid <= Money())
        return SettlementRefusal { QStringLiteral("Valor Pago"), F::Value };
    return std::nullopt;
}

db::PostingResult settlePayable(db::Connection& c, const PayableSettlement& s)
{
    const QDate day = parseDate(s.paidOn);
    // Counts on checkPayableSettlement having passed: text that is no amount would become zero
    // here without a message.
    const Money paid = cashregister::typedAmount(s.paid).value_or(Money());
    // Looked up again for the bank and agency. With no account found, those columns and the cheque
    // number are all written empty.
    const std::optional<Account> account = s.account.trimmed().isEmpty() ? std::nullopt : findAccount(c, s.account.trimmed());
    return db::post(c, payables().table, [&](db::Posting& p) {
        QString lancamento;
        if (!standsAs(p, payables(), s.id, false, &lancamento))
            return false;
        p.update(QStringLiteral("Apagar"),
            { { QStringLiteral("DATA_PAGO"), midnight(day) }, { QStringLiteral("VALOR_PAGO"), paid.toVariant() },
                { QStringLiteral("NCONTA"), account ? account->number : QString() },
                { QStringLiteral("NCHEQUE"), account ? s.cheque.trimmed().toUpper() : QString() },
                { QStringLiteral("BANCO"), account ? account->bank : QString() },
                { QStringLiteral("AGENCIA"), account ? account->agency : QString() },
                { QStringLiteral("USUARIO"), globals().USUARIO_ATUAL.str() },
                { QStringLiteral("FILIAL"), globals().FILIAL_ATUAL } },
            QStringLiteral("ID = :ID"), { { QStringLiteral(":ID"), s.id } });
        // Paid by cheque or not, the row is cash out of the office.
        p.step(
            QStringLiteral("Formarecebe"),
            [&] {
                // The form 'D' is the one settleReceivable gives to cash; its cheques get 'C'. The
                // number read by standsAs ties the row to the entry, and QRYCANCELABAIXA finds it
                // again by that number.
                db::insertRow(c, QStringLiteral("Formarecebe"),
                    backOfficePaymentForm(
                        QStringLiteral("APAGAR"), QStringLiteral("D"), day, paid, lancamento, Clock::now().time()));
            },
            MENSAGENS(0));
        return true;
    });
}

db::PostingResult cancelPayable(db::Connection& c, const QVariant& id)
{
    return db::post(c, payables().table, [&](db::Posting& p) {
        QString lancamento;
        if (!standsAs(p, payables(), id, true, &lancamento))
            return false;
        // The zero amount makes standsAs read the entry as unsettled again, and the null date
        // brings it back under the DATA_PAGO IS NULL of the reminder.
        p.update(QStringLiteral("Apagar"),
            { { QStringLiteral("NCONTA"), QString() }, { QStringLiteral("BANCO"), QString() },
                { QStringLiteral("AGENCIA"), QString() }, { QStringLiteral("NCHEQUE"), QString() },
                { QStringLiteral("VALOR_PAGO"), Money().toVariant() },
                { QStringLiteral("DATA_PAGO"), QVariant(QMetaType(QMetaType::QDateTime)) } },
            QStringLiteral("ID = :ID"), { { QStringLiteral(":ID"), id } });
        // The numbers are unique: only this entry's rows go.
        QRYCANCELABAIXA(p, QStringLiteral("Formarecebe"), QStringLiteral("APAGAR"), lancamento);
        return true;
    });
}

db::PostingResult settleReceivable(db::Connection& c, const ReceivableSettlement& s)
{
    // Nothing of the settlement is checked here, neither the date nor whether cash and cheques add
    // up to the amount; the caller answers for that.
    return db::post(c, receivables().table, [&](db::Posting& p) {
        QString lancamento;
        if (!standsAs(p, receivables(), s.id, false, &lancamento))
            return false;
        p.update(QStringLiteral("Areceber"),
            { { QStringLiteral("DATA_RECEBIDO"), midnight(s.receivedOn) },
                { QStringLiteral("VALOR_RECEBIDO"), s.amount.toVariant() },
                { QStringLiteral("USUARIO"), globals().USUARIO_ATUAL.str() } },
            QStringLiteral("ID = :ID"), { { QStringLiteral(":ID"), s.id } });
        // The cash row, then each cheque a second later, all on the same day:
        // near midnight the start moves back rather than the cheques past it.
        int written = 0;
        // Has to count by the same rule as the loop below that skips cheques of 0, or the start
        // time would leave room for the wrong number of rows.
        for (const cashregister::ListedCheque& ch : s.cheques)
            written += ch.value > Money() ? 1 : 0;
        // Starting at 10:00:00, cash and two cheques are timed 10:00:00, 10:00:01 and 10:00:02.
        // QTime::addSecs wraps at midnight, so a cheque one second after 23:59:59 would be timed
        // 00:00:00 of the same day.
        const QTime now = secondsApartFrom(Clock::now().time(), written);
        if (s.cash > Money())
            p.insert(QStringLiteral("Formarecebe"),
                backOfficePaymentForm(QStringLiteral("ARECEBER"), QStringLiteral("D"), s.receivedOn, s.cash, lancamento, now));
        int second = 0;
        for (const cashregister::ListedCheque& ch : s.cheques) {
            if (ch.value <= Money())
                continue;
            // The counter goes up before use, so the first cheque is one second after the start
            // even when there is no cash row.
            db::Values v = backOfficePaymentForm(
                QStringLiteral("ARECEBER"), QStringLiteral("C"), s.receivedOn, ch.value, lancamento, now.addSecs(++second));
            // A cheque falls due on its own date, not on the day it was received. The columns are
            // found by name; one that the form row lacks is passed over in silence.
            for (auto& [column, value] : v)
                if (column == QLatin1String("DATA_VENCIMENTO") || column == QLatin1String("DATA_TROCA"))
                    value = ch.dueDate;
            v.append({ QStringLiteral("BANCO"), ch.bank });
            v.append({ QStringLiteral("AGENCIA"), ch.agency });
            v.append({ QStringLiteral("NCHEQUE"), ch.number });
            p.insert(QStringLiteral("Formarecebe"), v);
        }
        return true;
    });
}

db::PostingResult cancelReceivable(db::Connection& c, const QVariant& id)
{
    // Cash and cheque rows go in one delete, as both were written under 'ARECEBER' with the
    // entry's number.
    return db::post(c, receivables().table, [&](db::Posting& p) {
        QString lancamento;
        if (!standsAs(p, receivables(), id, true, &lancamento))
            return false;
        QRYCANCELABAIXA(p, QStringLiteral("Areceber"), QStringLiteral("ARECEBER"), lancamento);
        p.update(QStringLiteral("Areceber"),
            { { QStringLiteral("VALOR_RECEBIDO"), Money().toVariant() },
                { QStringLiteral("DATA_RECEBIDO"), QVariant(QMetaType(QMetaType::QDateTime)) } },
            QStringLiteral("ID = :ID"), { { QStringLiteral(":ID"), id } });
        return true;
    });
}

std::optional<QDate> reminderLimit(db::Connection& c)
{
    // Counted from the newest cash day, not from today: a newest day of 25 March gives 4 April.
    const QDate newest = cashregister::newestCashDay(c);
    if (!newest.isValid())
        return std::nullopt;
    return newest.addDays(10);
}

QString reminderSql()
{
    // There is no lower bound, so overdue entries are listed too. Unpaid is judged by the date
    // here and by the amount in standsAs, so settling and cancelling must go on writing both
    // columns together; ID settles the order within a day.
    return QStringLiteral("SELECT LANCAMENTO, DATA, HISTORICO, VALOR FROM APAGAR "
                          "WHERE (DATA_PAGO IS NULL) AND (DATA <= :JDATA) ORDER BY DATA, ID");
}

} // namespace qv::finance
