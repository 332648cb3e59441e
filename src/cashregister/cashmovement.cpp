/*
 * Posts a supply to, or a withdrawal from, the open register as one db::post run. beginPosting
 * comes first and fills a CashPosting with the register, stamp and receipt number that the later
 * rows share. Then the register's totals move, each means gets its payment forms and daily
 * receipt, the movement row and the ledger follow, and the voucher prints last. Rows take their
 * base date from the register's opening day, not from the clock.
 */
#include "cashregister/cashmovement.h"

#include "cashregister/cardschedule.h"
#include "cashregister/cashday.h"
#include "cashregister/receiptnumbers.h"
#include "core/cardmask.h"
#include "core/clock.h"
#include "core/globals.h"
#include "core/routines.h"
#include "printing/cashdocuments.h"
#include "settingsdata/parameterrow.h"

namespace qv::cashregister {
namespace {

using Column = QPair<QString, QVariant>;

// With no member the column is left out of the row altogether, which is the case for supplies and
// withdrawals, as they never set matricula.
db::Values memberColumn(const CashPosting& x)
{
    if (x.matricula.isEmpty())
        return {};
    return { { QStringLiteral("MATRICULA"), x.matricula } };
}

} // namespace

db::Values paymentForm(const CashPosting& x, const char* kind, const QString& operacao, const Money& value)
{
    return paymentFormRow(x.reg.dataAbertura, x.stamp, kind, operacao, value) + memberColumn(x);
}

// Hands over to the six-argument overload of the same name; the member is passed on even when
// empty, unlike in paymentForm.
void dailyReceipt(db::Posting& p, const CashPosting& x, const char* kind, const Money& value)
{
    cashregister::dailyReceipt(p, x.reg.dataAbertura, x.stamp, kind, value, x.matricula);
}

// Column names are spliced into the SQL text, so they must be names fixed in the code that exist
// in Caixa; the amounts travel as parameters. Each of the five means also needs an _OP column
// there.
void moveRegister(db::Posting& p, const CashRow& reg, const RegisterMove& move, RegisterState state)
{
    QStringList sets;
    db::Params params { { QStringLiteral(":MID"), reg.id } };
    auto add = [&](const QString& column, const Money& value, bool operatorCopy) {
        // The list already holds :MID, so numbering starts at 1 and stays unique: in a supply
        // SUPRIMENTO gets :V_1, DINHEIRO :V_2, and so on up to PENDENCIA with :V_6.
        const QString param = QStringLiteral(":V_%1").arg(params.size());
        // A column that is still NULL has to count as 0, because NULL plus an amount stays NULL
        // and the move would be lost.
        sets << QStringLiteral("%1 = COALESCE(%1, 0) + %2").arg(column, param);
        if (operatorCopy)
            sets << QStringLiteral("%1_OP = COALESCE(%1_OP, 0) + %2").arg(column, param);
        params.append({ param, value.toVariant() });
    };
    for (const auto& [column, value] : move.totals)
        add(column, value, false);
    const struct {
        const char* column;
        const Money& value;
    } means[] = { { "DINHEIRO", move.cash }, { "CHEQUE", move.cheque }, { "CARTAO", move.card }, { "Recorrente", move.recurring },
        { "PENDENCIA", move.pending } };
    for (const auto& m : means)
        add(QString::fromLatin1(m.column), m.value, true);
    // No row changed: the register is gone, or no longer open when it had to be.
    p.write(QStringLiteral("Caixa"),
        QStringLiteral("UPDATE Caixa SET %1 WHERE ID = :MID%2")
            .arg(sets.join(QStringLiteral(", ")), state == RegisterState::Open ? QStringLiteral(" AND ATIVO = 1") : QString()),
        params, true);
}

// Only the means take the sign; the movement's total is added as given. A withdrawal of 50 in cash
// adds 50 to SANGRIA and -50 to both DINHEIRO and DINHEIRO_OP.
void moveRegister(db::Posting& p, const CashRow& reg, const char* movement, const Money& total, const Means3& parts, int sign)
{
    RegisterMove move;
    move.totals = { { QString::fromLatin1(movement), total } };
    move.cash = parts.cash * sign;
    move.cheque = parts.cheque * sign;
    move.card = parts.card * sign;
    moveRegister(p, reg, move);
}

namespace {

// The supply or withdrawal row, then the ledger.
void movementRows(db::Posting& p, const CashPosting& x, const QString& table, const char* dateColumn, const QString& description,
    const Money& total, const QString& ledgerOperation)
{
    // OPERADOR comes from the login globals, while receptionist and user come from the stamp; the
    // ledger takes the stamp's operator.
    const LoginGlobals& g = globals();
    p.insert(table,
        { { QStringLiteral("RECEPCIONISTA"), x.stamp.recepcionista }, { QStringLiteral("USUARIO"), x.stamp.usuario },
            { QStringLiteral("OPERADOR"), g.OPERADOR_ATUAL.str() }, { QString::fromLatin1(dateColumn), x.reg.dataAbertura },
            { QStringLiteral("DESCRICAO"), description }, { QStringLiteral("VALOR"), total.toVariant() },
            { QStringLiteral("FILIAL"), g.FILIAL_ATUAL }, { QStringLiteral("PDR"), g.NUMERO_PDR },
            { QStringLiteral("NumeroSequencial"), x.number } });
    ledger(p, x.reg.dataAbertura, x.stamp.operador, ledgerOperation, total);
}

// The voucher's common part, the CNPJ left off when the academy says so.
template <class Voucher> Voucher voucherFor(db::Connection& c, const CashMovement& m, const Means3& parts)
{
    dropCnpjUnlessPrinted(settingsdata::setting(c, settingsdata::ParameterTable::Sacvar2, QStringLiteral("IMP_CNPJ")));
    Voucher v;
    v.head() = loginVoucherHead(
        RETIRA_ACENTOS(m.perReceptionist ? m.receptionist + QStringLiteral(" - ") + m.receptionistName : m.operatorText));
    v.description = m.description;
    v.cash = parts.cash;
    v.cheque = parts.cheque;
    v.card = parts.card;
    // Summed from the parts, not taken from the total posted, so a split has to add up to that
    // total for the voucher and the movement row to agree.
    v.total = parts.total();
    return v;
}

} // namespace

// On false the stamp and number are not set and the caller must give up the posting. The number is
// read from the global only after takeNumberAndRegister has succeeded.
bool beginPosting(db::Posting& p, bool perReceptionist, const QString& receptionist, CashPosting& x)
{
    if (!takeNumberAndRegister(p, x.reg, true))
        return false;
    x.stamp = stampFor(perReceptionist, receptionist);
    x.number = globals().NUMERO_CUPOM_ATUAL.toInt();
    return true;
}

void cardRows(db::Posting& p, const CashPosting& x, const QString& operacao, const SupplySplit& split)
{
    cardRows(p, x, operacao, split.part(Means::Card), split.instalments(), split.cardCode(), split.cardNumber());
}

// Writes one payment form per instalment from cardSchedule. The form's value is the net amount,
// with the gross in VALOR_RPS and VALOR_CARTAO; a supply's register total and daily receipt use
// the gross. The card number goes through maskCardNumber before it is stored.
void cardRows(db::Posting& p, const CashPosting& x, const QString& operacao, const Money& gross, int instalments,
    const QString& code, const QString& number)
{
    // A code with no operator does not stop the posting: the schedule is made without one and
    // TAXA_ADM is written as NULL.
    const std::optional<CardOperator> op = cardOperator(p.db(), code);
    for (const CardInstalment& i : cardSchedule(gross, instalments, op, x.reg.dataAbertura)) {
        db::Values v = paymentForm(x, "A", operacao, i.net);
        v << Column { QStringLiteral("VALOR_RPS"), i.gross.toVariant() }
          << Column { QStringLiteral("VALOR_CARTAO"), i.gross.toVariant() }
          << Column { QStringLiteral("DATA_RPS"), i.invoiceDate } << Column { QStringLiteral("DATA_VENCIMENTO"), i.due }
          << Column { QStringLiteral("DATA_TROCA"), i.due } << Column { QStringLiteral("NCHEQUE"), maskCardNumber(number) }
          << Column { QStringLiteral("CARTAO"), code }
          << Column { QStringLiteral("TAXA_ADM"), op ? QVariant(op->taxaAdm) : QVariant() }
          << Column { QStringLiteral("BaixaCartao"), 1 };
        p.insert(kFormarecebe, v);
    }
}

// The match is exact, capitals and accent included, so "Escritório" gives SANGRIA.
QString withdrawalOperation(const QString& description)
{
    return description == QStringLiteral("ESCRITÓRIO") ? QStringLiteral("ESCRITÓRIO") : QStringLiteral("SANGRIA");
}

// A null split turns a total of 100 into 100 in cash and nothing in cheque or card. With a split,
// the caller's total still goes to SUPRIMENTO, the movement row and the ledger, while the parts
// move the means.
db::PostingResult postSupply(db::Connection& c, const CashMovement& m, const Money& total, const SupplySplit* split)
{
    const Means3 parts = split ? Means3 { split->part(Means::Cash), split->part(Means::Cheque), split->part(Means::Card) }
                               : Means3 { total, Money(), Money() };
    const QString operacao = QStringLiteral("SUPRIMENTO");
    return db::post(c, [&](db::Posting& p) {
        CashPosting x;
        if (!beginPosting(p, m.perReceptionist, m.receptionist, x))
            return false; // told after the rollback
        moveRegister(p, x.reg, "SUPRIMENTO", total, parts, 1);
        const QDate d0 = x.reg.dataAbertura;
        auto cashRow = [&](const Money& value) {
            db::Values v = paymentForm(x, "D", operacao, value);
            v << Column { QStringLiteral("VALOR_RPS"), value.toVariant() } << Column { QStringLiteral("DATA_RPS"), d0 }
              << Column { QStringLiteral("DATA_VENCIMENTO"), d0 } << Column { QStringLiteral("DATA_TROCA"), d0 };
            return v;
        };
        if (!split) {
            p.step(QStringLiteral("FormaRecebe"), [&] { db::insertRow(c, kFormarecebe, cashRow(total)); });
            dailyReceipt(p, x, "DINHEIRO", total);
        } else {
            // The tick decides, not the amount: a ticked means with a zero part still gets its
            // payment form and daily receipt.
            if (split->ticked(Means::Cash)) {
                p.insert(kFormarecebe, cashRow(parts.cash));
                dailyReceipt(p, x, "DINHEIRO", parts.cash);
            }
            if (split->ticked(Means::Cheque)) {
                const SupplySplit::Cheque& ch = split->cheque();
                // The due date goes into DATA_RPS as well, where cash has the opening day and a
                // card instalment its invoice date.
                const QDate due = split->chequeDue();
                db::Values v = paymentForm(x, "C", operacao, parts.cheque);
                v << Column { QStringLiteral("VALOR_RPS"), parts.cheque.toVariant() }
                  << Column { QStringLiteral("DATA_RPS"), due } << Column { QStringLiteral("DATA_VENCIMENTO"), due }
                  << Column { QStringLiteral("DATA_TROCA"), due } << Column { QStringLiteral("BANCO"), ch.bank }
                  << Column { QStringLiteral("AGENCIA"), ch.agency } << Column { QStringLiteral("NCHEQUE"), ch.number };
                p.insert(kFormarecebe, v);
                dailyReceipt(p, x, "CHEQUE", parts.cheque);
            }
            if (split->ticked(Means::Card)) {
                cardRows(p, x, operacao, *split);
                dailyReceipt(p, x, "CARTAO", parts.card);
            }
        }
        movementRows(p, x, QStringLiteral("Suprimento"), "DATASUPRIMENTO", m.description, total, operacao);

        auto v = voucherFor<printing::CashSupply>(c, m, parts);
        v.printTicket = globals().CONTROLE_IMPRIMESUPRIM;
        // Printing stays the last step because its result is what db::post receives; a write
        // placed after it could fail with the paper already out.
        return p.printed(IMPRIME_SUPRIMENTO(v));
    });
}

// Follows the order of postSupply. The operation chosen here marks only the payment forms: the
// register column and the ledger use SANGRIA even for money sent to the office.
db::PostingResult postWithdrawal(db::Connection& c, const CashMovement& m, const WithdrawalSplit& split)
{
    const Means3 parts { split.part(Means::Cash), split.part(Means::Cheque), split.part(Means::Card) };
    const QString operacao = withdrawalOperation(m.description);
    return db::post(c, [&](db::Posting& p) {
        CashPosting x;
        if (!beginPosting(p, m.perReceptionist, m.receptionist, x))
            return false; // told after the rollback
        moveRegister(p, x.reg, "SANGRIA", split.total(), parts, -1);
        const QDate d0 = x.reg.dataAbertura;
        // Pairs each payment-form code with the daily-receipt name of the same means; the pairs
        // have to match those postSupply writes.
        const struct {
            Means means;
            const char* kind;
            const char* daily;
        } rows[] = { { Means::Cash, "D", "DINHEIRO" }, { Means::Cheque, "C", "CHEQUE" }, { Means::Card, "A", "CARTAO" } };
        for (const auto& r : rows) {
            if (!split.ticked(r.means))
                continue;
            // The amount is written as the split gives it, with no change of sign; only the
            // register's means go down. A card part is a single row here, not one per instalment.
            db::Values v = paymentForm(x, r.kind, operacao, split.part(r.means));
            v << Column { QStringLiteral("DATA_VENCIMENTO"), d0 } << Column { QStringLiteral("DATA_TROCA"), d0 };
            if (r.means == Means::Card)
                v << Column { QStringLiteral("BaixaCartao"), 1 };
            p.insert(kFormarecebe, v);
            dailyReceipt(p, x, r.daily, split.part(r.means));
        }
        movementRows(p, x, QStringLiteral("Sangria"), "DATASANGRIA", m.description, split.total(), QStringLiteral("SANGRIA"));
        return p.printed(IMPRIME_SANGRIA(voucherFor<printing::CashVoucher>(c, m, parts)));
    });
}

} // namespace qv::cashregister
