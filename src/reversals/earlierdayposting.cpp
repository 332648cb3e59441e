/*
 * Posts the reversal of the receipt an EarlierDayModel holds. LIBERADO_ESTORNO reads the voucher's
 * data while the rows still stand, then hands the posting, the clearing of kept kinds and the
 * printing to endReversal as callbacks. postReversal checks the receipt again, removes what was
 * ticked, spreads the amount over the payment rows, writes the ledger and turns to the gateway
 * last. Its steps share back_, the result of the payment split, and reversedCharges_, the gateway
 * card rows concerned, so their order matters.
 */
#include "reversals/earlierdayposting.h"

#include "cashregister/cashday.h"
#include "cashregister/cashdesk.h"
#include "cashregister/receiptnumbers.h"
#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "gateway/chargereversal.h"
#include "members/paidmonths.h"
#include "platform/db/dberror.h"
#include "platform/db/posting.h"
#include "printing/defineimpressora.h"
#include "reversals/receiptrows.h"
#include "reversals/reversalending.h"
#include "settingsdata/gatewayaccount.h"
#include "settingsdata/parameterrow.h"

#include <algorithm>

namespace qv::reversals {

// Works out, without touching the database, which payment rows give the money back. Future cheques
// go first, then pending debt, cash and cards, until the amount is used up. For 100 against a
// future cheque of 60, a debt of 30 and cash of 50, the cheque and the debt are deleted and the
// cash row is lowered to 40. The caller carries out the deletions and new values.
TakeBack takeBackPayments(const QList<PaymentRow>& rows, const Money& amount, const QDate& registerDay, const QString& idGalax,
    const QList<qint64>& reversedCards)
{
    TakeBack t;
    // A reference into the result, so each return carries the remainder: above zero is money no
    // row could give, below zero is too much taken.
    Money& left = t.LCur_ValorEstorno;
    left = amount;
    const auto ofKind = [&](const char* kind) {
        QList<PaymentRow> out;
        for (const PaymentRow& r : rows)
            if (r.tipo == QLatin1String(kind))
                out << r;
        return out;
    };
    // Latest due first; the row written first among equals.
    const auto latestDueFirst = [](QList<PaymentRow> list) {
        std::stable_sort(list.begin(), list.end(), [](const PaymentRow& a, const PaymentRow& b) {
            return a.vencimento != b.vencimento ? a.vencimento > b.vencimento : a.id < b.id;
        });
        return list;
    };
    // The comparison is strict: a payment due on the register's own day is no longer future, nor
    // is one without a valid due date.
    const auto isFuture = [&](const PaymentRow& r) { return r.vencimento.isValid() && r.vencimento > registerDay; };

    for (const PaymentRow& r : latestDueFirst(ofKind("C"))) {
        // A cheque is taken whole even if it is worth more than what is left: 80 left against a
        // cheque of 100 gives -20, which leaveExcessAsDebt later books. A remainder below zero
        // also stops the kinds that follow.
        if (!(left > Money()) || !isFuture(r))
            continue;
        t.TOTAL_CHEQUE += r.valor;
        left -= r.valor;
        t.deleted << r.id;
    }
    for (const PaymentRow& r : ofKind("P")) {
        if (!(left > Money()))
            continue;
        // A debt larger than the remainder is only lowered: 10 left against 30 keeps the row with
        // 20. One that is equal or smaller is deleted.
        if (r.valor > left) {
            t.LCur_Pendencia += left;
            t.newValues << qMakePair(r.id, r.valor - left);
            left = Money();
        } else {
            t.LCur_Pendencia += r.valor;
            left -= r.valor;
            t.deleted << r.id;
        }
    }
    for (const PaymentRow& r : ofKind("D")) {
        if (!(left > Money()))
            continue;
        if (r.valor > left) {
            t.TOTAL_DINHEIRO += left;
            t.newValues << qMakePair(r.id, r.valor - left);
            left = Money();
        } else if (r.valor < left) {
            // Used up, the row stays with nothing.
            t.TOTAL_DINHEIRO += r.valor;
            left -= r.valor;
            t.newValues << qMakePair(r.id, Money());
        } else {
            t.TOTAL_DINHEIRO += r.valor;
            left = Money();
            t.deleted << r.id;
        }
    }
    // Cards are touched only when debt and cash did not cover the amount.
    if (!(left > Money()))
        return t;
    const QList<PaymentRow> cards = ofKind("A");
    if (!idGalax.isEmpty()) {
        // The gateway's card row of each month reversed.
        for (const PaymentRow& r : cards) {
            // A card row must carry the bill's id and also be among the rows paired with the
            // reversed months, so other instalments of the same bill stay. Cards count by
            // valorCartao, not by valor as the other kinds do.
            if (r.idGalax == idGalax && reversedCards.contains(r.id) && !t.deleted.contains(r.id)) {
                t.deleted << r.id;
                t.TOTAL_CARTAO += r.valorCartao;
            }
        }
        // TOTAL_CARTAO holds only the gateway rows at this point. The result may fall below zero,
        // and then the loop over other cards takes nothing.
        left -= t.TOTAL_CARTAO;
    }
    // Every future instalment of a card outside the gateway, even past the amount.
    Money walk;
    // The remainder is not lowered inside the loop, so one instalment does not stop the next: 50
    // left and three future instalments of 40 deletes all three, making walk 120 and the remainder
    // -70. A row with an instalment number is skipped even when its idGalax is empty.
    for (const PaymentRow& r : latestDueFirst(cards)) {
        if (!(left > Money()) || !r.idGalax.isEmpty() || r.parcela || !isFuture(r))
            continue;
        t.deleted << r.id;
        walk += r.valorCartao;
    }
    t.TOTAL_CARTAO += walk;
    left -= walk;
    return t;
}

namespace {

// The rows of the plan's marked months among a receipt's month rows.
QString markedMonths(const EarlierDayModel& m, db::Params& params)
{
    QStringList pairs;
    for (const PlanMonth& month : m.months) {
        if (!month.marked())
            continue;
        // Numbered by the pairs kept and not by list position, so each marked month has its own
        // parameter names, :MES0 and :ANO0, then :MES1 and :ANO1.
        const int k = int(pairs.size());
        pairs << QStringLiteral("(MES = :MES%1 AND ANO = :ANO%1)").arg(k);
        params.append({ QStringLiteral(":MES%1").arg(k), month.MES });
        params.append({ QStringLiteral(":ANO%1").arg(k), month.ANO });
    }
    // With no month marked the condition matches no row. An empty text would drop the restriction
    // and let a DELETE take every month of the receipt.
    return pairs.isEmpty() ? QStringLiteral(" AND 1 = 0") : QStringLiteral(" AND (") + pairs.join(QStringLiteral(" OR ")) + u')';
}

} // namespace

EarlierDayReversalPosting::EarlierDayReversalPosting(db::Connection& c, EarlierDayModel& m, ReversalDesk desk)
    : print(&IMPRIME_ESTORNO)
    , c_(c)
    , m_(m)
    , desk_(std::move(desk))
{
    // Set here whatever the caller passed, since this posting is the back office's.
    desk_.backOffice = true;
}

bool EarlierDayReversalPosting::unchanged(db::Connection& c, const QList<db::Query*>& alongWith)
{
    // Held for this desk and read again: what another desk reversed
    // meanwhile is gone or smaller.
    const EarlierDayReversal& r = m_.r;
    // No value means the receipt could not be held as asked, which counts as changed. The queries
    // in alongWith are passed on to be run with this read.
    const std::optional<SameDayReversal> now = holdReceipt(c, r, alongWith);
    if (!now)
        return false;
    // In the order of ReceiptKind. The month slot is a filler the loop skips, because fee and plan
    // are compared separately below.
    const Money amounts[kReceiptKinds] = { now->VALOR_MATRICULA, now->VALOR_MEDICA, now->VALOR_FUNCIONAL, now->VALOR_REAVALIACAO,
        now->VALOR_NUTRICIONISTA, Money(), now->VALOR_OUTROS, now->VALOR_ARMARIO };
    // Kinds left unticked are not compared: a change there does not disturb what is being
    // reversed.
    for (int i = 0; i < kReceiptKinds; ++i)
        if (m_.ticked[i] && i != int(ReceiptKind::MensalPlano) && amounts[i] != m_.amount(ReceiptKind(i)))
            return false;
    // The dependants' months go with any reversal of the receipt.
    if (now->VALOR_DEPENDENTES_RECEB != m_.dependants.PCurTotalPlanos + m_.dependants.PCurTotalMensal)
        return false;
    if (!m_.ticked[int(ReceiptKind::MensalPlano)])
        return true;
    if (!m_.planReceipt())
        return (now->VALOR_MENSAL + now->VALOR_PLANO).rounded(2, Rounding::HalfAwayFromZero) == r.VALOR_MENSAL;
    // A plan: its marked months still paid as they were (a gateway
    // receipt's months are its charge's).
    const ReceiptKey key = r.key();
    const ReceiptRows rows { key, r.SEQUENCIAL_ESTORNADO, c };
    db::Params params = rows.params();
    QString marked = markedMonths(m_, params);
    // The same restriction the month list was filled with; without it, months outside the charge
    // could enter the sum and make an untouched receipt look changed.
    if (m_.gatewayMonths()) {
        marked += QStringLiteral(" AND IdGalax = :G");
        params.append({ QStringLiteral(":G"), r.IDGALAX_ESTORNO });
    }
    // The marked months are compared by their sum: two of 150 expect 300, and if one has been
    // reversed elsewhere the table gives 150 and the posting is refused.
    Money markedValue;
    for (const PlanMonth& month : m_.months)
        if (month.marked())
            markedValue += month.VALOR;
    return Money::fromVariant(
               c.scalar(QStringLiteral("SELECT SUM(VALOR) FROM RECEB") + rows.where(QStringLiteral("DATA")) + marked, params))
        == markedValue;
}

ReversalOutcome EarlierDayReversalPosting::LIBERADO_ESTORNO()
{
    EarlierDayReversal& r = m_.r;
    pendenciaAluno_ = Money();
    // 1. to 3. The voucher's months, unit price, discount and surcharge, read
    // while the receipt's rows stand.
    const Money monthsOrPlan = r.VALOR_MENSAL > Money() ? r.VALOR_MENSAL : r.VALOR_PLANO;
    printing::FeeReceipt fee;
    Money planListValue;
    try {
        // The list price of the receipt's own plan, not of the one the member has now.
        const ReceiptKey key = r.key();
        const ReceiptRows rows { key, r.SEQUENCIAL_ESTORNADO, c_ };
        // The first three characters of the month row's plan text are the plan's code. The inner
        // select yields NULL when that text is empty or the code is not in Planos, so the row
        // still comes back.
        db::Query plan(c_,
            QStringLiteral("SELECT (SELECT P.VALOR FROM Planos P WHERE P.CODIGO = SUBSTR(RECEB.PLANO, 1, 3)"
                           " AND RECEB.PLANO <> '') AS VALOR FROM RECEB")
                + rows.where(QStringLiteral("DATA")) + QStringLiteral(" ORDER BY ID") + c_.dialect().limit(1));
        plan.bind(rows.params());
        // The plan query is handed over to be run together with the voucher's own reads, which is
        // why it is read below without an exec here.
        fee = receiptVoucher(c_, r, m_.dependants, desk_, {}, QStringLiteral("ESTORNO"), { &plan });
        planListValue = Money::fromVariant(plan.next() ? plan.value(0) : QVariant());
    } catch (const db::DbError& e) {
        // Nothing has been written at this point, so a failed read ends the attempt with no
        // posting to undo.
        return { ReversalEnd::Failed, true, { db::writeFailure(e, QStringLiteral("Banco de Dados")) } };
    }

    gateway::TakeBack takeBack(c_);
    const gateway::ChargeTakeBackNotice& gatewayNotice = takeBack.notice;
    // These flags tell, after a refused posting, which check stopped it, so marks from an earlier
    // attempt have to go.
    notLastCoupon_ = false;
    gone_ = unknownCharges_ = false;
    // An empty list and not an empty optional: no value would mean that the charges could not be
    // determined.
    reversedCharges_ = QList<PaymentRow>();
    ReversalEnding ending;
    ending.fiscalCoupon = true;
    ending.takeBack = &takeBack;
    // The callbacks capture local variables by reference and are usable only while this function
    // runs.
    ending.post = [&](db::Posting& p) { return postReversal(p, takeBack); };
    // The kept kinds are cleared only after the commit because the posting still reads their
    // amounts. The voucher then prints from the cleared values.
    ending.committed = [&] { keptKindsPrintAsNothing(); };
    // 13. The voucher.
    ending.print = [&] { return print(voucher(fee, monthsOrPlan, planListValue)); };
    ending.table = QStringLiteral("Formarecebe");
    const Ended end = endReversal(c_, ending);
    // What follows sorts out why nothing was posted. The more specific causes are tested first,
    // and whatever none of them explains is reported as a failure.
    if (end.result != EndingResult::NotPosted)
        return postedOutcome(end, true);
    if (end.waitGivenUp)
        return { ReversalEnd::Stopped, false, end.told };
    if (gatewayNotice.refused)
        return { ReversalEnd::GatewayRefused, gatewayNotice.billRefused || gatewayNotice.connectionLost, end.told };
    if (unknownCharges_)
        return { ReversalEnd::GatewayRefused, false, end.told };
    // Changed elsewhere meanwhile, or a coupon not the last (which closes the window): told.
    if (gone_ || notLastCoupon_)
        return { ReversalEnd::Refused, notLastCoupon_, end.told };
    return { ReversalEnd::Failed, true, end.told };
}

bool EarlierDayReversalPosting::postReversal(db::Posting& p, gateway::TakeBack& takeBack)
{
    EarlierDayReversal& r = m_.r;
    // Before anything is written or sent to the gateway; the newest register
    // read in the same exchange.
    db::Query newestQuery(p.db(), cashregister::newestRegisterSql(p.db()));
    // The register query is handed to unchanged so that it runs in the same exchange; its result
    // is read further down.
    p.step(QStringLiteral("Formarecebe"), [&] { gone_ = !unchanged(p.db(), { &newestQuery }); });
    if (gone_)
        return p.refuse(MENSAGENS(32));
    // Taken before any row is written, because the new debt, the reversal record and the gateway
    // step all use NUMERO_CUPOM_ATUAL.
    if (!cashregister::takeReceiptNumber(p))
        return false;
    notLastCoupon_ = !printersLastCoupon(p, r.SEQUENCIAL_ESTORNADO);
    if (notLastCoupon_)
        return false;
    std::optional<cashregister::CashRow> newest;
    p.step(QStringLiteral("Caixa"), [&] {
        // The query has already run, so only its row is read. Without a register there is no day
        // to post on, and the exception ends the step before anything of the receipt is removed.
        newest = cashregister::newestRegister(newestQuery);
        if (!newest)
            throw db::DbError(QStringLiteral("Caixa: nenhum caixa aberto"));
    });
    // This fills back_ and reversedCharges_. The gateway step needs the second and looks at the
    // card rows that remain, so it cannot come earlier.
    if (!ESTORNO_RECEBIMENTOS(p, newest->dataAbertura))
        return false;
    cashregister::ledger(p, newest->dataAbertura, desk_.serving(), QStringLiteral("ESTORNO - RETAGUARDA"), r.VALOR_TOTAL,
        QString(), r.MATRICULA_ESTORNO);
    // A receipt without a gateway id is finished here. For the others the gateway comes last, so a
    // failure in the desk's own writes shows before a charge is sent back.
    return r.IDGALAX_ESTORNO.isEmpty() || takeBackAtGateway(p, takeBack);
}

// The gateway's charges of the months reversed taken back; the bill itself
// cancelled when none of its card rows is left, or its contract open-ended.
bool EarlierDayReversalPosting::takeBackAtGateway(db::Posting& p, gateway::TakeBack& takeBack)
{
    const EarlierDayReversal& r = m_.r;
    const ReceiptKey key = r.key();
    const ReceiptRows rows { key, r.SEQUENCIAL_ESTORNADO, p.db() };
    db::Params params = rows.params();
    params.append({ QStringLiteral(":G"), r.IDGALAX_ESTORNO });
    QVariant transaction;
    bool cardsLeft = false;
    // Runs after the payment rows were deleted, so it sees only the bill's card rows that this
    // receipt keeps. The first of them gives the transaction text.
    p.step(QStringLiteral("Formarecebe"), [&] {
        db::Query q(p.db(),
            QStringLiteral("SELECT TransacaoGalax FROM Formarecebe") + rows.where(QStringLiteral("DATA_PAGTO"))
                + QStringLiteral(" AND TIPO_RECEBIMENTO = 'A' AND IdGalax = :G ORDER BY ID"));
        q.bind(params);
        cardsLeft = q.first();
        if (cardsLeft)
            transaction = q.value(QStringLiteral("TransacaoGalax"));
    });
    // No value means the receipt names a bill but holds no card row of it, so what was paid there
    // is unknown. The posting is refused instead of guessing a charge.
    if (!reversedCharges_) {
        unknownCharges_ = true;
        return p.refuse(gateway::kRiderUrar, gateway::unknownChargesText(r.IDGALAX_ESTORNO));
    }
    // Only the charges of what is reversed go back, never the bill's others.
    QList<gateway::BillRow> paid;
    // A row without an instalment number is passed on with 0.
    for (const PaymentRow& row : *reversedCharges_)
        paid << gateway::BillRow { row.id, row.parcela.value_or(0), row.capture, row.valorCartao };
    // With three card rows and one month reversed, two rows remain and the bill stays, unless the
    // first of them is marked "Indeterminada"; with none remaining the bill is cancelled.
    const bool cancelBill = !cardsLeft || transaction.toString() == QLatin1String("Indeterminada");
    if (cancelBill)
        gateway::dropBillDependants(p, r.IDGALAX_ESTORNO);
    // The bill stays and no card row belongs to what is reversed, for example when only an
    // enrolment was ticked, so there is nothing to ask of the gateway.
    if (!cancelBill && paid.isEmpty())
        return true;
    gateway::ChargeTakeBack t = gateway::ChargeTakeBack::ofRows(p, r.IDGALAX_ESTORNO, paid);
    t.timeoutMs = gatewayTimeoutMs;
    t.transactionsFirst = true;
    t.matricula = r.MATRICULA_ESTORNO;
    t.value = r.VALOR_TOTAL;
    t.cancelBill = cancelBill;
    // The notice for a charge that cannot be cancelled is only a warning when the whole bill is
    // being cancelled.
    t.notCancellableWarns = cancelBill;
    // A pick in the back office asks its window's right.
    t.pickRight = QStringLiteral("R_ESTORNO");
    return takeBack.step(p, t, globals().NUMERO_CUPOM_ATUAL.toInt());
}

// 12. The kinds kept print as nothing.
void EarlierDayReversalPosting::keptKindsPrintAsNothing()
{
    EarlierDayReversal& r = m_.r;
    // Pointers in the order of ReceiptKind, so a tick's index finds its amount. VALOR_TOTAL is
    // left alone because unticking has already taken the kept kinds out of it. From here on r no
    // longer describes the whole receipt.
    Money* kinds[kReceiptKinds] = { &r.VALOR_MATRICULA, &r.VALOR_MEDICA, &r.VALOR_FUNCIONAL, &r.VALOR_REAVALIACAO,
        &r.VALOR_NUTRICIONISTA, &r.VALOR_MENSAL, &r.VALOR_OUTROS, &r.VALOR_ARMARIO };
    for (int i = 0; i < kReceiptKinds; ++i) {
        if (m_.ticked[i])
            continue;
        *kinds[i] = Money();
        // The month kind has two amounts, fee and plan, and both must go.
        if (i == int(ReceiptKind::MensalPlano))
            r.VALOR_PLANO = Money();
    }
}

printing::ReversalReceipt EarlierDayReversalPosting::voucher(
    const printing::FeeReceipt& fee, const Money& monthsOrPlan, const Money& planListValue)
{
    const LoginGlobals& g = globals();
    const EarlierDayReversal& r = m_.r;
    printing::ReversalReceipt v;
    v.head() = fee.head();
    v.title = QStringLiteral("ESTORNO");
    v.memberNumber = fee.memberNumber;
    v.memberName = fee.memberName;
    v.referenceMonth = fee.referenceMonth;
    v.dueDay = fee.dueDay;
    v.months = fee.months;
    v.enrolment = r.VALOR_MATRICULA;
    v.enrolmentDiscount = r.DESCONTO_MATRICULA;
    v.medical = r.VALOR_MEDICA;
    v.medicalDiscount = r.DESCONTO_MEDICA;
    v.reevaluation = r.VALOR_REAVALIACAO;
    v.reevaluationDiscount = r.DESCONTO_REAVALIACAO;
    v.functional = r.VALOR_FUNCIONAL;
    v.functionalDiscount = r.DESCONTO_FUNCIONAL;
    v.nutritionist = r.VALOR_NUTRICIONISTA;
    v.nutritionistDiscount = r.DESCONTO_NUTRICIONISTA;
    v.monthlyFees = r.VALOR_MENSAL;
    // The difference stays with the desk, so the voucher shows the plan without it, as the total
    // below also does.
    v.plan = r.VALOR_PLANO - m_.DIFERENCA_PLANO;
    v.locker = r.VALOR_ARMARIO;
    v.monthsOrPlanTotal = monthsOrPlan;
    v.dependantsTotal = m_.dependants.PCurTotalPlanos + m_.dependants.PCurTotalMensal;
    v.monthlyValue = fee.monthlyUnitPrice;
    v.discount = fee.discount;
    v.surcharge = fee.increase;
    v.cash = back_.TOTAL_DINHEIRO;
    v.cheque = back_.TOTAL_CHEQUE;
    v.card = back_.TOTAL_CARTAO;
    v.pending = back_.LCur_Pendencia;
    v.total = r.VALOR_MATRICULA + r.VALOR_MEDICA + r.VALOR_REAVALIACAO + r.VALOR_FUNCIONAL + r.VALOR_NUTRICIONISTA + monthsOrPlan
        + r.VALOR_OUTROS + v.dependantsTotal + r.VALOR_ARMARIO - m_.DIFERENCA_PLANO;
    v.planLine = fee.planLine;
    v.planListValue = planListValue;
    v.otherItemsTotal = r.VALOR_OUTROS;
    // The amount asked for, what the payment rows gave and the remainder belong together: 100
    // reversed with 120 taken back leaves a balance of -20, which has been booked as the member's
    // debt.
    v.amountReversed = r.VALOR_TOTAL;
    v.amountPaidBack = back_.TOTAL_DINHEIRO + back_.TOTAL_CHEQUE + back_.TOTAL_CARTAO + back_.LCur_Pendencia;
    v.resultingBalance = back_.LCur_ValorEstorno;
    v.cnpj = g.CONTROLE_CNPJCPF;
    v.sequence = g.NUMERO_CUPOM_ATUAL;
    return v;
}

bool EarlierDayReversalPosting::ESTORNO_RECEBIMENTOS(db::Posting& p, const QDate& registerDay)
{
    const EarlierDayReversal& r = m_.r;
    const ReceiptKey key = r.key();
    const ReceiptRows rows { key, r.SEQUENCIAL_ESTORNADO, p.db() };
    // Emptied before the steps below. takeBackFromPayments fills it, and the two debt steps after
    // it read it, so they cannot be moved ahead.
    back_ = TakeBack();
    reverseKinds(p, rows);
    reverseMonths(p, rows);
    takeBackFromPayments(p, rows, registerDay);
    takeBackPendingDebt(p, rows);
    leaveExcessAsDebt(p, rows);
    reversalRecord(p, rows, registerDay);
    RETORNADEPENDENTES(p, key.matricula);
    return true;
}

// 3. to 7. The kinds ticked besides the months, each with what it booked.
void EarlierDayReversalPosting::reverseKinds(db::Posting& p, const ReceiptRows& rows)
{
    // The evaluation's due date is reset from the amounts and not the ticks, which works because
    // kept kinds are cleared only after the commit. It goes to 30 days before the receipt's day: a
    // receipt of 31 May gives 1 May.
    const EarlierDayReversal& r = m_.r;
    const ReceiptKey& key = rows.key;
    const auto ticked = [&](ReceiptKind k) { return m_.ticked[int(k)]; };
    // 3. The evaluation and enrolment kinds ticked, each with its booking.
    const struct {
        ReceiptKind kind;
        const char *table, *step, *booking;
    } items[] = { { ReceiptKind::Matricula, "Matricula", "Matricula", nullptr },
        { ReceiptKind::Medica, "Medica", "Medica", "AgendadoMedica" },
        { ReceiptKind::Funcional, "Funcional", "Funcional", "AgendadoFuncional" },
        { ReceiptKind::Reavaliacao, "ReavaliacaoFuncional", "ReAvaliacaoFuncional", "AgendadoFuncional" },
        { ReceiptKind::Nutricional, "Nutricionista", "Nutricionista", "AgendadoNutricionista" } };
    for (const auto& i : items) {
        if (!ticked(i.kind))
            continue;
        deleteFirst(p, QString::fromLatin1(i.step), QString::fromLatin1(i.table), rows.where(QStringLiteral("DATA_PAGTO")),
            rows.params());
        // Enrolment has no booking. The two functional kinds share one booking table, so with both
        // ticked it is gone through twice.
        if (i.booking)
            deleteFirst(p, QString::fromLatin1(i.booking), QString::fromLatin1(i.booking),
                QStringLiteral(" WHERE MATRICULA = :M AND NumeroSequencial = :N"),
                { { QStringLiteral(":M"), key.matricula }, { QStringLiteral(":N"), rows.receipt } });
    }
    // 4. The functional evaluation is due again, ticked or not.
    if (!r.VALOR_FUNCIONAL.isZero() || !r.VALOR_REAVALIACAO.isZero())
        updateMember(p, r.memberList, key.matricula, QStringLiteral("DATA_FUNCIONAL = :F"),
            { { QStringLiteral(":F"), key.day.addDays(-30) } });
    // Done before reverseMonths deletes the receipt's month rows.
    if (ticked(ReceiptKind::MensalPlano))
        undoReceiptLock(p, r.memberList, key, rows.receipt);
    // This table's receipt column is named explicitly, where the other deletes here rely on the
    // default of rows.where.
    if (ticked(ReceiptKind::Armario))
        p.write(QStringLiteral("RecebArmario"),
            QStringLiteral("DELETE FROM RecebArmario")
                + rows.where(QStringLiteral("DATA"), true, QStringLiteral("NUMEROSEQUENCIAL")),
            rows.params());
    if (ticked(ReceiptKind::Outros))
        p.write(QStringLiteral("OutrosReceb"), QStringLiteral("DELETE FROM OutrosReceb") + rows.where(QStringLiteral("DATA")),
            rows.params());
}

// 8. The months, of a plan only those marked; 9. the dependants' months, when
// they are reversed with the holder's.
void EarlierDayReversalPosting::reverseMonths(db::Posting& p, const ReceiptRows& rows)
{
    const ReceiptKey& key = rows.key;
    if (m_.ticked[int(ReceiptKind::MensalPlano)]) {
        const bool plan = m_.r.VALOR_PLANO > Money();
        // Stays empty for a fee, so the deletes below take all month rows of the receipt. For a
        // plan, markedMonths adds both the condition and its parameters, which the two deletes
        // share.
        QString marked;
        db::Params params = rows.params();
        // Only the months the search found holding the receipt: no later
        // receipt takes its number, so no other month can hold it now.
        const unsigned months = m_.r.monthsOfReceipt;
        if (plan) {
            // The month number is turned into text before it is looked up, since ESTONO_MES
            // compares text. Months the user left unmarked keep the receipt.
            emptyReceiptMonths(
                p, key.matricula, key, rows.receipt,
                [&](int month, const QString& year) { return m_.ESTONO_MES(members::monthText(month), year); }, months);
            marked = markedMonths(m_, params);
        } else {
            emptyReceiptMonths(p, key.matricula, key, rows.receipt, {}, months);
        }
        // The receipt's activity rows, of a plan those of the marked months
        // (ESTORNO_RECEBATIVIDADE, ESTORNO_RECEBATIVIDADE_PLANO).
        p.write(QStringLiteral("RecebAtividade"),
            QStringLiteral("DELETE FROM RecebAtividade") + rows.where(QStringLiteral("DATA")) + marked, params);
        p.write(
            QStringLiteral("Receb"), QStringLiteral("DELETE FROM RECEB") + rows.where(QStringLiteral("DATA")) + marked, params);
    }
    // This stands outside the test of the month box: the dependants' totals alone decide, so their
    // months also go when the holder's box is not ticked.
    if (m_.dependants.PCurTotalPlanos > Money() || m_.dependants.PCurTotalMensal > Money())
        Exclusao_Pendentes(p, m_.dependants, key, rows.receipt, true);
}

std::optional<QList<PaymentRow>> EarlierDayReversalPosting::reversedCharges(const QList<PaymentRow>& payments) const
{
    const EarlierDayReversal& r = m_.r;
    // The result has three meanings: an empty list says no charge is concerned, no value says the
    // charges are unknown, and a filled list names the card rows to take back.
    QList<PaymentRow> cards;
    if (r.IDGALAX_ESTORNO.isEmpty() || !m_.ticked[int(ReceiptKind::MensalPlano)])
        return cards;
    for (const PaymentRow& row : payments)
        if (row.tipo == QLatin1String("A") && row.idGalax == r.IDGALAX_ESTORNO.trimmed())
            cards << row;
    // Months of a fee: every card row of the bill the receipt holds; none
    // of them, and what it paid there cannot be told.
    if (m_.months.isEmpty())
        return cards.isEmpty() ? std::nullopt : std::optional(cards);
    // A plan's marked months, each with the card row it was paired with by
    // position; past the last row, a row of the instalment it carries.
    QList<PaymentRow> marked;
    // A card row answers for one month only; without this test two months could claim the same
    // charge.
    const auto taken = [&](const PaymentRow& row) {
        return std::any_of(marked.cbegin(), marked.cend(), [&](const PaymentRow& m) { return m.id == row.id; });
    };
    // Say card rows 11 and 12 hold instalments 1 and 2, and a third month has cardRow 0 and
    // carries instalment 2. It gets row 12 if the second month is not marked; if it is, row 12 is
    // taken and the third month adds nothing. A month paired with a row that is not a card of this
    // bill adds nothing either.
    for (const PlanMonth& month : m_.months) {
        if (!month.marked())
            continue;
        const auto own = std::find_if(cards.cbegin(), cards.cend(),
            [&](const PaymentRow& row) { return month.cardRow != 0 && row.id == month.cardRow && !taken(row); });
        const auto same = std::find_if(cards.cbegin(), cards.cend(),
            [&](const PaymentRow& row) { return row.parcela.value_or(0) == month.PARCELA && !taken(row); });
        if (own != cards.cend())
            marked << *own;
        else if (month.cardRow == 0 && same != cards.cend())
            marked << *same;
    }
    return marked;
}

// 10. The money taken back from the receipt's own payment rows.
void EarlierDayReversalPosting::takeBackFromPayments(db::Posting& p, const ReceiptRows& rows, const QDate& registerDay)
{
    db::Connection& c = rows.c;
    const EarlierDayReversal& r = m_.r;
    p.step(QStringLiteral("Fomarecebe"), [&] {
        // Ordered by ID because debt and cash rows are used up in the order they were written.
        db::Query q(c,
            QStringLiteral(
                "SELECT ID, TIPO_RECEBIMENTO, VALOR, VALOR_CARTAO, DATA_VENCIMENTO, IdGalax, NumParcelasGalax, DataCapturaGalax "
                "FROM Formarecebe")
                + rows.where(QStringLiteral("DATA_PAGTO")) + QStringLiteral(" ORDER BY ID"));
        q.bind(rows.params());
        q.exec();
        QList<PaymentRow> payments;
        while (q.next()) {
            PaymentRow row;
            row.id = q.value(QStringLiteral("ID")).toLongLong();
            row.tipo = q.text(QStringLiteral("TIPO_RECEBIMENTO")).trimmed();
            row.valor = q.money(QStringLiteral("VALOR"));
            row.valorCartao = q.money(QStringLiteral("VALOR_CARTAO"));
            row.vencimento = q.date(QStringLiteral("DATA_VENCIMENTO"));
            row.idGalax = q.text(QStringLiteral("IdGalax")).trimmed();
            // NULL leaves parcela without a value, which differs from 0: takeBackPayments treats a
            // card as outside the gateway only when there is no number at all.
            if (!q.value(QStringLiteral("NumParcelasGalax")).isNull())
                row.parcela = q.integer(QStringLiteral("NumParcelasGalax"));
            row.capture = q.date(QStringLiteral("DataCapturaGalax"));
            payments << row;
        }
        // Must come before the split, which deletes gateway card rows only when their ids are in
        // this list. If the charges are unknown the list is empty, and takeBackAtGateway refuses
        // the posting afterwards.
        reversedCharges_ = reversedCharges(payments);
        QList<qint64> reversedCards;
        for (const PaymentRow& row : reversedCharges_.value_or(QList<PaymentRow>()))
            reversedCards << row.id;
        back_ = takeBackPayments(payments, r.VALOR_TOTAL.rounded(2), registerDay, r.IDGALAX_ESTORNO, reversedCards);
        // The rows just read, held by this posting since it read the receipt again: each is there.
        for (qint64 id : back_.deleted)
            p.write(QStringLiteral("Fomarecebe"), QStringLiteral("DELETE FROM Formarecebe WHERE ID = :ID"),
                { { QStringLiteral(":ID"), id } }, true);
        for (const auto& [id, value] : back_.newValues)
            p.write(QStringLiteral("Fomarecebe"), QStringLiteral("UPDATE Formarecebe SET VALOR = :V WHERE ID = :ID"),
                { { QStringLiteral(":V"), value.toVariant() }, { QStringLiteral(":ID"), id } }, true);
    });
}

// 11. The pending debt taken back: the member owes that much less, when he owes it.
void EarlierDayReversalPosting::takeBackPendingDebt(db::Posting& p, const ReceiptRows& rows)
{
    // Counts only what came from the receipt's pending rows; with none, the member's debt has not
    // changed.
    if (!(back_.LCur_Pendencia > Money()))
        return;
    db::Connection& c = rows.c;
    const EarlierDayReversal& r = m_.r;
    const ReceiptKey& key = rows.key;
    Money owed;
    p.step(QStringLiteral("Alunos Ativos"), [&] {
        // Held until the commit: the new debt is written from this one.
        owed = Money::fromVariant(
            c.scalar(QStringLiteral("SELECT PENDENCIA FROM %1 WHERE MATRICULA = :M").arg(r.memberList) + c.dialect().forUpdate(),
                { { QStringLiteral(":M"), key.matricula } }));
    });
    // With 50 owed and 30 taken back the member owes 20. If more was taken back than he owes, his
    // debt is left as it stands and does not turn negative.
    if (!(back_.LCur_Pendencia > owed))
        updateMember(p, r.memberList, key.matricula, QStringLiteral("PENDENCIA = :P, DATA_PENDENCIA = :D"),
            { { QStringLiteral(":P"), (owed - back_.LCur_Pendencia).rounded(2, Rounding::TowardZero).toVariant() },
                { QStringLiteral(":D"), key.day } });
    // The single debt entries of the receipt are lowered whether or not the member's own figure
    // was changed above.
    p.step(QStringLiteral("Pendência"), [&] {
        db::Query q(c,
            QStringLiteral("SELECT ID, VALOR FROM Pendencia") + rows.where(QStringLiteral("DATA"))
                + QStringLiteral(" ORDER BY ID"));
        q.bind(rows.params());
        q.exec();
        QList<QPair<qint64, Money>> debts;
        while (q.next())
            debts << qMakePair(q.value(QStringLiteral("ID")).toLongLong(), q.money(QStringLiteral("VALOR")));
        // Oldest entry first: 50 against entries of 30 and 40 deletes the first and leaves 20 on
        // the second. An entry equal to the rest is deleted, not kept at zero.
        Money rest = back_.LCur_Pendencia;
        for (const auto& [id, value] : debts) {
            if (rest.isZero())
                break;
            if (rest >= value) {
                c.exec(QStringLiteral("DELETE FROM Pendencia WHERE ID = :ID"), { { QStringLiteral(":ID"), id } });
                rest -= value;
            } else {
                c.exec(QStringLiteral("UPDATE Pendencia SET VALOR = :V WHERE ID = :ID"),
                    { { QStringLiteral(":V"), (value - rest).toVariant() }, { QStringLiteral(":ID"), id } });
                rest = Money();
            }
        }
    });
}

// 12. Taken back too much: the excess becomes the member's debt.
void EarlierDayReversalPosting::leaveExcessAsDebt(db::Posting& p, const ReceiptRows& rows)
{
    // The remainder falls below zero when a cheque or card row was worth more than the amount
    // still to give back, since those are taken whole.
    if (!(back_.LCur_ValorEstorno < Money()))
        return;
    db::Connection& c = rows.c;
    const LoginGlobals& g = globals();
    const EarlierDayReversal& r = m_.r;
    const ReceiptKey& key = rows.key;
    const QString serving = desk_.serving();
    // Turned positive, because it is now an amount the member owes: a remainder of -20 becomes a
    // debt of 20.
    const Money x = -back_.LCur_ValorEstorno;
    pendenciaAluno_ = x;
    // The new rows carry the reversal's own number; the reversed receipt's number appears only in
    // the description.
    const int newNumber = g.NUMERO_CUPOM_ATUAL.toInt();
    p.step(QStringLiteral("Pendência"), [&] {
        db::insertRow(c, QStringLiteral("Pendencia"),
            { { QStringLiteral("OPERADOR"), QStringLiteral("RE") }, { QStringLiteral("RECEPCIONISTA"), serving },
                { QStringLiteral("VALOR"), x.toVariant() }, { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() },
                { QStringLiteral("MATRICULA"), key.matricula }, { QStringLiteral("FILIAL"), g.FILIAL_ATUAL },
                { QStringLiteral("PDR"), g.NUMERO_PDR }, { QStringLiteral("DATA"), key.day },
                { QStringLiteral("DESCRICAO"), QStringLiteral("Estorno na retaguarda - ") + QString::number(rows.receipt) },
                { QStringLiteral("NumeroSequencial"), newNumber } });
    });
    // Added inside the database, on top of what takeBackPendingDebt may just have written.
    // COALESCE is needed because adding to a NULL debt would give NULL and lose the excess.
    updateMember(p, r.memberList, key.matricula, QStringLiteral("PENDENCIA = COALESCE(PENDENCIA, 0) + :X, DATA_PENDENCIA = :D"),
        { { QStringLiteral(":X"), x.toVariant() }, { QStringLiteral(":D"), key.day } });
    // The excess joins the oldest pending row the receipt still has: 30 with an excess of 20
    // becomes 50. Such a row remains only when cheques went past the amount, because cards are
    // reached only after every pending row has been used up.
    p.step(QStringLiteral("Formarecebe"), [&] {
        const QVariant pending = c.scalar(QStringLiteral("SELECT MIN(ID) FROM Formarecebe")
                + rows.where(QStringLiteral("DATA_PAGTO")) + QStringLiteral(" AND TIPO_RECEBIMENTO = 'P'"),
            rows.params());
        if (!pending.isNull()) {
            c.exec(QStringLiteral("UPDATE Formarecebe SET VALOR = VALOR + :X WHERE ID = :ID"),
                { { QStringLiteral(":X"), x.toVariant() }, { QStringLiteral(":ID"), pending } });
            return;
        }
        // Without a pending row a new one is written under the reversal's number, but dated with
        // the receipt's day and not today's.
        db::insertRow(c, QStringLiteral("Formarecebe"),
            { { QStringLiteral("OPERADOR"), QStringLiteral("RE") }, { QStringLiteral("RECEPCIONISTA"), serving },
                { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() }, { QStringLiteral("MATRICULA"), key.matricula },
                { QStringLiteral("DATA_PAGTO"), key.day }, { QStringLiteral("DATA_VENCIMENTO"), key.day },
                { QStringLiteral("DATA_TROCA"), key.day }, { QStringLiteral("VALOR"), x.toVariant() },
                { QStringLiteral("OPERACAO"), QStringLiteral("RECEBIMENTOS") },
                { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("P") },
                { QStringLiteral("HORA"), Clock::now().time().toString(QStringLiteral("hh:mm:ss")) },
                { QStringLiteral("FILIAL"), g.FILIAL_ATUAL }, { QStringLiteral("PDR"), g.NUMERO_PDR },
                { QStringLiteral("NumeroSequencial"), newNumber } });
    });
}

// 13. The reversal record, of the register's day.
void EarlierDayReversalPosting::reversalRecord(db::Posting& p, const ReceiptRows& rows, const QDate& registerDay)
{
    const LoginGlobals& g = globals();
    const ReceiptKey& key = rows.key;
    // Ties the two receipts together: NumeroSequencial is the reversal's number and
    // SequencialEstornado the one reversed. OPERADOR stays that of the old receipt, while USUARIO
    // is whoever is logged in now.
    p.insert(QStringLiteral("Estorno"),
        { { QStringLiteral("MATRICULA"), key.matricula }, { QStringLiteral("DATA"), registerDay },
            { QStringLiteral("OPERADOR"), key.operador }, { QStringLiteral("NumeroSequencial"), g.NUMERO_CUPOM_ATUAL.toInt() },
            { QStringLiteral("VALOR"), m_.r.VALOR_TOTAL.toVariant() }, { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() },
            { QStringLiteral("FILIAL"), g.FILIAL_ATUAL }, { QStringLiteral("PDR"), g.NUMERO_PDR },
            { QStringLiteral("RECEPCIONISTA"), desk_.serving() }, { QStringLiteral("SequencialEstornado"), rows.receipt } });
}

} // namespace qv::reversals
