#include "gateway/chargereversal.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/dberror.h"
#include "platform/db/timelimits.h"
#include "platform/net/chargerecords.h"
#include "platform/net/paymentjournal.h"
#include "platform/progress/progress.h"
#include "settingsdata/gatewayaccount.h"

#include <QElapsedTimer>
#include <QThread>

namespace qv::gateway {

gp::Outcome CancelaContratoVenda_GalaxPay(const gp::Client& client, const QString& billId, int timeoutMs)
{
    return gp::cancelBill(client, billId, timeoutMs);
}

gp::Outcome EstornoContratoVenda_GalaxPay(
    const gp::Client& client, const gp::Walk& plan, int timeoutMs, const gp::MoneyCall& through)
{
    return gp::walk(client, plan, timeoutMs, through);
}

QString unknownChargesText(const QString& billId, const QStringList& candidates)
{
    const QString which = candidates.isEmpty() ? QString()
        : candidates.size() == 1               ? QStringLiteral(", transação %1").arg(candidates[0])
                                               : QStringLiteral(", transações %1").arg(candidates.join(QStringLiteral(", ")));
    return QStringLiteral("Parcela do recebimento não identificada no GalaxPay: fatura %1%2. Nada foi estornado.")
        .arg(billId.trimmed(), which);
}

QString heldText(const QString& billId, const gp::ClaimHolder& holder)
{
    return QStringLiteral("Fatura %1 em estorno na estação %2 desde %3.")
        .arg(billId.trimmed(), QString::number(holder.workstation), holder.since.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
}

QString unfitText(const QString& billId, const gp::Outcome::Unfit& unfit)
{
    const QString bill = billId.trimmed();
    QString why;
    if (!unfit.listed)
        why = QStringLiteral("Transação %1 da fatura %2 fora da lista do GalaxPay.").arg(unfit.transaction, bill);
    else if (unfit.read && *unfit.read != unfit.status)
        why = QStringLiteral("Transação %1 da fatura %2: %3 na consulta do GalaxPay e %4 na lista.")
                  .arg(unfit.transaction, bill, unfit.read->isEmpty() ? QStringLiteral("ausente") : *unfit.read, unfit.status);
    else if (gp::givenBack(unfit.status))
        why = QStringLiteral("Transação %1 da fatura %2 já devolvida no GalaxPay (%3), não por este pedido.")
                  .arg(unfit.transaction, bill, unfit.status);
    else
        why = QStringLiteral("Transação %1 da fatura %2 em situação %3 no GalaxPay: não pode ser estornada.")
                  .arg(unfit.transaction, bill, unfit.status.isEmpty() ? QStringLiteral("vazia") : unfit.status);
    return why + QStringLiteral(" Nada foi estornado.");
}

bool ChargeTakeBack::sameCalls(const ChargeTakeBack& o) const
{
    return billId == o.billId && kind == o.kind && rows == o.rows && cancelBill == o.cancelBill
        && transactionsFirst == o.transactionsFirst;
}

ChargeTakeBack ChargeTakeBack::ofRows(db::Posting& p, const QString& billId, const QList<BillRow>& rows)
{
    ChargeTakeBack t;
    t.billId = billId;
    t.kind = Kind::ReceiptRows;
    t.rows = rows;
    p.step(QStringLiteral("Formarecebe"), [&] { t.otherRows = billRows(p.db(), billId); });
    p.step(gp::kChargeRecords, [&] { t.known.records = gp::chargeRecords(p.db(), billId); });
    p.step(QStringLiteral("GalaxPayDiario"), [&] { t.known.givenBackForOthers = gp::Journal(p.db()).givenBackKept(billId); });
    return t;
}

ChargeTakeBack ChargeTakeBack::wholeBill(const QString& billId)
{
    ChargeTakeBack t;
    t.billId = billId;
    t.kind = Kind::WholeBill;
    return t;
}

namespace {

ChargePicker& installedPicker()
{
    static ChargePicker picker;
    return picker;
}

} // namespace

ChargePicker setChargePicker(ChargePicker picker)
{
    return std::exchange(installedPicker(), std::move(picker));
}

db::PostingEnd ChargeTakeBackNotice::end() const
{
    // The warning was told when the service gave it.
    if (!refused)
        return { db::PostingResult::Committed };
    // Cancela needs no word, but what the service may have done does; a
    // refusal is told even when nothing says why.
    const QStringList lines = detail.isEmpty() ? atService : QStringList { detail } + atService;
    if (lines.isEmpty() && cancelled)
        return { db::PostingResult::Refused };
    return db::notice(kRiderUrar, lines.join(QStringLiteral("\n\r")), beep);
}

void ChargeTakeBackNotice::tell() const
{
    db::tell(end());
}

QStringList atServiceLines(const QString& billId, const TakeBackDone& done, TakeBackFor purpose)
{
    QStringList lines;
    const QString bill = billId.trimmed();
    switch (purpose) {
    case TakeBackFor::Reversal:
    case TakeBackFor::PaymentChange: {
        const QString redo = purpose == TakeBackFor::Reversal
            ? QStringLiteral(" sem o estorno do recebimento: fatura %1. Refazer o estorno.")
            : QStringLiteral(" sem a troca do pagamento: fatura %1. Refazer a troca.");
        if (done.moneyBack)
            lines << (QStringLiteral("Estornado no GalaxPay") + redo).arg(bill);
        else if (done.billEnded)
            lines << (QStringLiteral("Cobranças futuras canceladas no GalaxPay") + redo).arg(bill);
        break;
    }
    case TakeBackFor::HistoryCancel:
        if (done.moneyBack)
            lines << QStringLiteral("Valor devolvido no GalaxPay: fatura %1.").arg(bill);
        if (done.billEnded)
            lines << QStringLiteral("Cobranças futuras canceladas no GalaxPay: fatura %1.").arg(bill);
        break;
    }
    if (done.moneyUnknown)
        lines << QStringLiteral("Sem resposta do GalaxPay: não se sabe se o valor da fatura %1 foi devolvido.").arg(bill);
    if (done.billUnknown)
        lines << QStringLiteral("Sem resposta do GalaxPay: não se sabe se as cobranças futuras da fatura %1 foram canceladas.")
                     .arg(bill);
    if (purpose == TakeBackFor::HistoryCancel && (done.moneyBack || done.moneyUnknown) && !done.billEnded && !done.billUnknown)
        lines << QStringLiteral("A fatura %1 segue ativa no GalaxPay: cancelar de novo.").arg(bill);
    return lines;
}

void dropBillDependants(db::Posting& p, const QString& billId)
{
    p.step(QStringLiteral("RecorrenteDependentes"), [&] {
        p.db().exec(QStringLiteral("DELETE FROM RecorrenteDependentes WHERE IdGalax = :pIdGalax"),
            { { QStringLiteral(":pIdGalax"), billId } });
    });
}

bool TakeBack::stop(const gp::Outcome& o, const QString& refusal)
{
    notice.refused = true;
    notice.connectionLost = o.transportFailed() && !o.cancelled;
    notice.cancelled = o.cancelled;
    // A transaction the walk cannot give back for sure: nothing can prove the money back.
    notice.detail = o.cancelled ? QString() : o.unfit ? unfitText(planned_->billId, *o.unfit) : gp::refusalText(o, refusal);
    notice.beep = o.refused();
    return false;
}

TakeBack::EarlierTries TakeBack::earlierTries()
{
    const ChargeTakeBack& t = *planned_;
    const QString bill = t.billId.trimmed();
    EarlierTries out;
    gp::Journal journal(c_);
    // A transaction found given back is this posting's money back only when
    // an earlier try of it asked for that: else it went back for another,
    // and a try for another receipt's rows, still open, is that one's.
    for (const gp::JournalEntry& e : journal.openOfMember(t.matricula))
        if (!e.claim && !e.cancelling && e.billId == bill && !e.transaction.isEmpty()
            && (e.operation == gp::Operation::chargeBackTransaction || e.operation == gp::Operation::cancelTransaction))
            (e.row == 0 || t.kind != ChargeTakeBack::Kind::ReceiptRows || ownRow(e.row) ? out.givenBack : out.othersGivenBack)
                << e.transaction;
    if (t.kind != ChargeTakeBack::Kind::ReceiptRows)
        return out;
    const QList<gp::JournalPick> picks = journal.picksOf(bill);
    for (const gp::JournalPick& pick : picks) {
        out.picks[pick.row] << pick;
        // Another row's money, asked back by its own take-back: none of this one's.
        if (!ownRow(pick.row) && out.givenBack.removeAll(pick.transaction) > 0)
            out.othersGivenBack << pick.transaction;
    }
    if (!picks.isEmpty())
        for (const gp::JournalEntry& e : journal.callsAfter(bill, picks.first().id))
            out.answered.insert(e.transaction, e.state);
    return out;
}

namespace {

// What an earlier try picked for a row and what the service answered.
QString earlierLine(const gp::JournalPick& pick, const std::optional<gp::JournalState>& answer)
{
    QString what = QStringLiteral("não enviada");
    if (answer == gp::JournalState::Accepted || answer == gp::JournalState::Attached)
        what = QStringLiteral("estornada");
    else if (answer == gp::JournalState::Refused)
        what = QStringLiteral("recusada");
    else if (answer)
        what = QStringLiteral("sem resposta");
    return QStringLiteral("Escolhida antes: transação %1, por %2 em %3; GalaxPay: %4.")
        .arg(pick.transaction, pick.user, pick.at.toString(QStringLiteral("dd/MM/yyyy hh:mm")), what);
}

} // namespace

bool TakeBack::askPick(const PaidChoice& paid, const EarlierTries& earlier, BillKnown& known)
{
    const ChargeTakeBack& t = *planned_;
    // A charge an earlier try gave back, answered or not, is the row's when
    // it is one it may be: never a second one for it.
    QStringList tried;
    for (const Candidate& c : paid.detail)
        if (earlier.givenBack.contains(c.transaction) && !known.givenBackForOthers.contains(c.transaction))
            tried << c.transaction;
    if (tried.size() == 1) {
        known.picked.insert(paid.undecidedRow, tried[0]);
        return true;
    }
    const ChargePicker& picker = installedPicker();
    const auto row = std::find_if(t.rows.cbegin(), t.rows.cend(), [&](const BillRow& r) { return r.id == paid.undecidedRow; });
    QStringList lines;
    for (const gp::JournalPick& pick : earlier.picks.value(paid.undecidedRow)) {
        const auto answer = earlier.answered.constFind(pick.transaction);
        lines << earlierLine(pick, answer == earlier.answered.cend() ? std::nullopt : std::optional<gp::JournalState>(*answer));
    }
    const PickAnswer answer = picker && !paid.detail.isEmpty()
        ? picker({ t.billId.trimmed(), row == t.rows.cend() ? BillRow {} : *row, paid.detail, t.pickRight, lines })
        : PickAnswer {};
    if (!answer.asked) {
        notice.refused = true;
        notice.detail = unknownChargesText(t.billId, paid.candidates);
        return false;
    }
    const std::optional<Pick>& pick = answer.pick;
    const auto candidate = std::find_if(
        paid.detail.cbegin(), paid.detail.cend(), [&](const Candidate& c) { return pick && c.transaction == pick->transaction; });
    if (candidate == paid.detail.cend()) {
        // Cancela: nothing is given back and nothing kept.
        notice.refused = notice.cancelled = true;
        return false;
    }
    picks_.insert(paid.undecidedRow,
        { paid.undecidedRow, t.billId.trimmed(), candidate->instalment, candidate->value, candidate->transaction, pick->user,
            Clock::now() });
    newPicks_ << paid.undecidedRow;
    known.picked.insert(paid.undecidedRow, candidate->transaction);
    return true;
}

bool TakeBack::rowsScope(const gp::Answer& billInfo, const EarlierTries& earlier, gp::Scope& scope)
{
    const ChargeTakeBack& t = *planned_;
    BillKnown known = t.known;
    // A pick of an earlier try whose charge it asked back stands: the
    // charge is the row's, and the person is not asked again.
    known.givenBackForOthers << earlier.othersGivenBack;
    for (const BillRow& row : t.rows)
        for (const gp::JournalPick& pick : earlier.picks.value(row.id))
            if (earlier.givenBack.contains(pick.transaction) && !known.picked.contains(row.id)) {
                known.picked.insert(row.id, pick.transaction);
                picks_.insert(row.id, { row.id, pick.billId, pick.instalment, pick.value, pick.transaction, pick.user, pick.at });
            }
    PaidChoice paid = paidTransactions(t.rows, t.otherRows, billInfo, known);
    // Where the rows cannot tell, a person holding the right picks, row by row.
    while (!paid.transactions && paid.refusal.isEmpty()) {
        if (!askPick(paid, earlier, known))
            return false;
        paid = paidTransactions(t.rows, t.otherRows, billInfo, known);
    }
    if (!paid.refusal.isEmpty()) {
        notice.refused = true;
        notice.detail = paid.refusal;
        return false;
    }
    // The service charged another value than the row holds: the cashier hears both first.
    if (!paid.otherValues.isEmpty()
        && MENSAGEM(QStringLiteral("?"), kRiderUrar,
               QStringLiteral("Fatura %1 com valor diferente no GalaxPay:\n\r%2\n\rEstornar a cobrança do GalaxPay?")
                   .arg(t.billId.trimmed(), paid.otherValues.join(QStringLiteral("\n\r"))))
            != IDYES) {
        notice.refused = notice.cancelled = true;
        return false;
    }
    // A charge the rows name that the service's read lacks cannot be proven given back.
    const QHash<QString, QString> read = statusesOf(billInfo);
    for (const QString& id : *paid.transactions)
        if (!read.contains(id)) {
            notice.refused = true;
            notice.detail = QStringLiteral("Transação %1 da fatura %2 ausente na consulta do GalaxPay. Nada foi estornado.")
                                .arg(id, t.billId.trimmed());
            return false;
        }
    scope = gp::Scope::only(*paid.transactions);
    rowOf_ = paid.rowOf;
    return true;
}

bool TakeBack::chooseTransactions(const gp::Client& client, gp::Scope& scope)
{
    const ChargeTakeBack& t = *planned_;
    scope = gp::Scope::only({});
    picks_.clear();
    newPicks_.clear();
    rowOf_.clear();
    if (t.kind == ChargeTakeBack::Kind::ReceiptRows && t.rows.isEmpty())
        return true;
    // A read: nothing is journalled, and its failure leaves nothing to settle.
    const gp::Outcome o = gp::billInfo(client, t.billId, t.timeoutMs);
    if (!o.accepted())
        return stop(o, o.message);
    // What earlier tries asked is known before anything is chosen or picked.
    const EarlierTries earlier = earlierTries();
    if (t.kind == ChargeTakeBack::Kind::WholeBill
        || (t.cancelBill && t.known.records.isEmpty() && t.known.givenBackForOthers.isEmpty() && earlier.picks.isEmpty()
            && wholeBillPaid(t.rows, t.otherRows, o.answer))) {
        // Every charge of the bill is this posting's: all of it goes back,
        // as listed, and what the service shows holding money must be there.
        scope = gp::Scope::wholeBill();
        scope.required = liveTransactions(o.answer);
    } else if (!rowsScope(o.answer, earlier, scope)) {
        return false;
    }
    scope.read = statusesOf(o.answer);
    scope.givenBackBefore = earlier.givenBack;
    return true;
}

bool TakeBack::journalPicks()
{
    const ChargeTakeBack& t = *planned_;
    try {
        gp::Journal journal(c_);
        for (const qint64 row : std::as_const(newPicks_)) {
            const gp::ChargeRecord& r = picks_.value(row);
            journal.picked(t.billId, t.matricula,
                { 0, row, t.billId.trimmed(), r.transaction, r.value.value_or(Money()), r.instalment, r.pickedBy, r.pickedAt });
        }
        newPicks_.clear();
    } catch (const db::DbError& e) {
        journalFailed(e);
        return false;
    }
    return true;
}

const gp::Client& TakeBack::service()
{
    if (!client_)
        client_.emplace(settingsdata::gatewayAccount(c_));
    return *client_;
}

void TakeBack::journalFailed(const db::DbError& e)
{
    exceptionlog::append(QStringLiteral("GalaxPayDiario: ") + e.message());
    notice.refused = true;
    notice.detail = MENSAGENS(65) + QStringLiteral(" GalaxPayDiario");
}

bool TakeBack::choose()
{
    try {
        return chooseTransactions(service(), scope_);
    } catch (const db::DbError& e) {
        journalFailed(e);
        return false;
    }
}

bool TakeBack::atService()
{
    const ChargeTakeBack& t = *planned_;
    rows_.clear();
    gp::Journal journal(c_);
    // Each call names the card row it is for: the one its transaction was
    // chosen for, else (the bill's cancellation, a whole bill of this
    // receipt) the take-back's first; none for a whole bill's.
    const qint64 first = t.kind == ChargeTakeBack::Kind::ReceiptRows && !t.rows.isEmpty() ? t.rows.first().id : 0;
    const gp::MoneyCall journalledCall = gp::journalled(
        journal, t.billId, t.matricula, t.value, rows_,
        [&](gp::Operation, const QString& transaction) { return rowOf_.value(transaction, first); }, claim_);
    // What the service answered, known even when the journal cannot be written after it.
    TakeBackDone answered;
    const gp::MoneyCall through = [&](gp::Operation op, const QString& transaction, const std::function<gp::Outcome()>& send) {
        return journalledCall(op, transaction, [&] {
            const gp::Outcome o = send();
            answered.add(op, gp::Journal::stateOf(o));
            return o;
        });
    };
    const auto bill = [&] {
        if (!t.cancelBill)
            return true;
        const gp::Outcome o = through(gp::Operation::cancelPaymentBill, QString(),
            [&] { return CancelaContratoVenda_GalaxPay(service(), t.billId, t.timeoutMs); });
        if (o.accepted())
            return true;
        if (o.refused() && o.message == kBillNotCancellable) {
            // An earlier try of this take-back cancelled it, answered or not: done.
            if (cancelledBefore())
                return true;
            if (t.notCancellableWarns) {
                // Told before the transactions, as nothing is held while the service is asked.
                notice.warning = QStringLiteral("Confirmar no Histórico Recorrente o Cancelamento.\n\r") + o.message;
                MENSAGEM(kInfo, kRiderUrar, notice.warning);
                return true;
            }
        }
        notice.billRefused = !o.cancelled;
        return stop(o, o.message);
    };
    gp::Walk plan;
    // Every check that can refuse comes before the first call that gives
    // back or cancels anything, the bill's own cancellation too.
    const auto plannedOver = [&](const gp::Scope& scope) {
        plan = gp::planWalk(service(), t.billId.trimmed(), scope, t.timeoutMs);
        return plan.list.accepted() || stop(plan.list, plan.list.message);
    };
    const auto transactions = [&] {
        const gp::Outcome o = EstornoContratoVenda_GalaxPay(service(), plan, t.timeoutMs, through);
        return o.accepted() || stop(o, o.message);
    };
    // After the bill's cancellation its list is read again and acted on as
    // it then stands: a charge not sent that the cancellation ended is money
    // this take-back stopped; anything else that moved refuses as before.
    const auto listedAgain = [&] {
        gp::Scope again = scope_;
        for (const gp::Row& r : plan.list.answer.rows(QStringLiteral("transactions")))
            if (r[QStringLiteral("status")].trimmed() == QLatin1String("notSend"))
                again.notSentBeforeCancel << r[QStringLiteral("internalId")].trimmed();
        return plannedOver(again);
    };
    bool ok = false;
    try {
        if (!plannedOver(scope_))
            return false;
        ok = t.transactionsFirst ? transactions() && bill() : bill() && (!t.cancelBill || listedAgain()) && transactions();
        if (!ok)
            notice.atService = atServiceLines(t.billId, done(), t.purpose);
    } catch (const db::DbError& e) {
        // The journal cannot be written: the call that would have gone is
        // not sent, and what those before it did is told now.
        journalFailed(e);
        notice.atService = atServiceLines(t.billId, answered, t.purpose);
        return false;
    }
    return ok;
}

bool TakeBack::noteUndone()
{
    const ChargeTakeBack& t = *planned_;
    try {
        const TakeBackDone d = done();
        if (!d.any())
            return false;
        notice.atService = atServiceLines(t.billId, d, t.purpose);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        // Not read back: every call was done.
        notice.atService = atServiceLines(t.billId, { true, false, t.cancelBill, false }, t.purpose);
    }
    return !notice.atService.isEmpty();
}

void TakeBackDone::add(gp::Operation op, gp::JournalState state)
{
    const bool accepted = state == gp::JournalState::Accepted;
    const bool unknown = state == gp::JournalState::Unknown || state == gp::JournalState::Sending;
    if (op == gp::Operation::cancelPaymentBill) {
        billEnded = billEnded || accepted;
        billUnknown = billUnknown || unknown;
    } else {
        moneyBack = moneyBack || accepted;
        moneyUnknown = moneyUnknown || unknown;
    }
}

TakeBackDone TakeBack::done()
{
    TakeBackDone d;
    gp::Journal journal(c_);
    for (const qint64 id : rows_)
        if (const std::optional<gp::JournalEntry> e = journal.entry(id))
            d.add(e->operation, e->state);
    return d;
}

bool TakeBack::cancelledBefore()
{
    const ChargeTakeBack& t = *planned_;
    for (const gp::JournalEntry& e : gp::Journal(c_).openOfMember(t.matricula))
        if (!e.claim && e.billId == t.billId.trimmed() && e.operation == gp::Operation::cancelPaymentBill
            && (e.state == gp::JournalState::Accepted || e.state == gp::JournalState::Unknown
                || e.state == gp::JournalState::Sending)
            && !rows_.contains(e.id) && (e.row == 0 || ownRow(e.row)))
            return true;
    return false;
}

bool TakeBack::step(db::Posting& p, const ChargeTakeBack& t, int number)
{
    if (mode_ == Mode::Probing) {
        // A bill is at stake after all: the rest of this try is its rehearsal.
        mode_ = Mode::Rehearsing;
    }
    // A person's pick is kept with the reversal it gave back (who, when,
    // which), its write rehearsed with the rest before any call.
    const auto writePicks = [&] {
        for (gp::ChargeRecord pick : std::as_const(picks_)) {
            pick.reversal = number;
            gp::writeChargeRecord(p, pick);
        }
    };
    // The journal's rows this take-back wrote, on this try and the earlier
    // ones, tied to the posting by their ids; rehearsed too, over those
    // written before this try's calls.
    const auto tie = [&] {
        p.step(QStringLiteral("GalaxPayDiario"), [&] {
            gp::Journal journal(p.db());
            QList<qint64> ids;
            for (const gp::JournalEntry& e : journal.openTakeBacksOf(t.billId))
                if (rows_.contains(e.id) || wroteIt(e))
                    ids << e.id;
            journal.attachTakeBacks(ids, number);
        });
    };
    if (mode_ == Mode::Rehearsing) {
        planned_ = t;
        tie();
        writePicks();
        return true;
    }
    // Another desk changed the receipt between the rehearsal and now.
    if (!planned_ || !planned_->sameCalls(t))
        return p.refuse(MENSAGENS(32));
    tie();
    writePicks();
    return true;
}

bool TakeBack::ownRow(qint64 row) const
{
    const ChargeTakeBack& t = *planned_;
    return row != 0 && std::any_of(t.rows.cbegin(), t.rows.cend(), [&](const BillRow& r) { return r.id == row; });
}

bool TakeBack::wroteIt(const gp::JournalEntry& e) const
{
    const ChargeTakeBack& t = *planned_;
    if (t.kind == ChargeTakeBack::Kind::WholeBill)
        return e.row == 0;
    if (e.row != 0)
        return ownRow(e.row);
    // Written before calls named their rows: this one's when it asked for
    // what this take-back gives back.
    if (e.pick || e.cancelling)
        return false;
    if (e.operation == gp::Operation::cancelPaymentBill)
        return t.cancelBill;
    return scope_.kind == gp::Scope::Kind::WholeBill || scope_.transactions.contains(e.transaction);
}

namespace {

// Another desk is taking the same charge back: it is waited for as a lock
// is, and then the posting is tried again, which finds what it left. A
// claim whose holder is gone is taken over at once; none past the wait,
// `holder` naming who still holds it.
std::optional<qint64> claimOrWait(db::Connection& c, const ChargeTakeBack& t, gp::ClaimHolder& holder)
{
    gp::Journal journal(c);
    const int limitMs = qMax(db::timeLimits(c).lockMs, 1000);
    QElapsedTimer waited;
    waited.start();
    std::optional<progress::Run> run;
    for (;;) {
        if (const std::optional<qint64> claim = journal.claim(t.billId, t.matricula, &holder))
            return claim;
        if (waited.elapsed() > limitMs)
            return std::nullopt;
        if (!run)
            run.emplace(QStringLiteral("Aguardando outra estação"));
        run->step(waited.elapsed(), limitMs);
        QThread::msleep(50);
    }
}

} // namespace

db::PostingEnd TakeBack::probe(
    db::Connection& c, const std::function<bool(db::Posting&)>& body, const QString& table, bool& takesBack)
{
    // Posted for good unless the body, reading the receipt inside this very
    // transaction, reaches a charge to take back: then it is rolled back and
    // was the rehearsal. A posting with nothing at the service runs once.
    planned_.reset();
    picks_.clear();
    newPicks_.clear();
    mode_ = Mode::Probing;
    const db::PostingEnd end = db::postUntold(c, table, [&](db::Posting& p) {
        if (!body(p))
            return false;
        takesBack = planned_.has_value();
        return !takesBack;
    });
    mode_ = Mode::Posting;
    return end;
}

std::optional<db::PostingEnd> TakeBack::rehearsed(
    db::Connection& c, const std::function<bool(db::Posting&)>& body, const QString& table, const ChargeTakeBack& first)
{
    planned_.reset();
    mode_ = Mode::Rehearsing;
    const db::PostingEnd tried = db::rehearseUntold(c, table, body);
    mode_ = Mode::Posting;
    if (tried.result != db::PostingResult::Committed)
        return tried;
    if (!planned_ || !planned_->sameCalls(first))
        return db::notice(MENSAGENS(32));
    return std::nullopt;
}

std::optional<db::PostingEnd> TakeBack::untilCalls(
    db::Connection& c, const std::function<bool(db::Posting&)>& body, const QString& table, const ChargeTakeBack& first)
{
    if (std::optional<db::PostingEnd> stopped = rehearsed(c, body, table, first))
        return stopped;
    if (!choose())
        return db::PostingEnd { db::PostingResult::Refused };
    // A person's pick is written with the posting: tried too before any call.
    if (!picks_.isEmpty())
        if (std::optional<db::PostingEnd> stopped = rehearsed(c, body, table, first))
            return stopped;
    // Written down before the call it leads to: a redo reads it back.
    if (!journalPicks() || !atService())
        return db::PostingEnd { db::PostingResult::Refused };
    return std::nullopt;
}

db::PostingEnd TakeBack::keep(
    db::Connection& c, const std::function<bool(db::Posting&)>& body, const QString& table, qint64 claim)
{
    db::PostingEnd kept = db::postUntold(c, table, [&](db::Posting& p) {
        if (!body(p))
            return false;
        p.step(QStringLiteral("GalaxPayDiario"), [&] { gp::Journal(p.db()).keepClaim(claim); });
        return true;
    });
    // Not kept after the service gave the money back or stopped the bill:
    // told at once with the bill, however the posting ended (a failed write,
    // a time limit, Cancela in the wait for another desk).
    if (kept.result != db::PostingResult::Committed && noteUndone()) {
        const QStringList lines = notice.atService;
        if (kept.message) {
            kept.detail = (kept.detail.isEmpty() ? lines : QStringList { kept.detail } + lines).join(QStringLiteral("\n\r"));
        } else {
            kept.message = true;
            kept.text = kRiderUrar;
            kept.detail = lines.join(QStringLiteral("\n\r"));
        }
    }
    return kept;
}

db::PostingEnd postTakingBack(
    db::Connection& c, TakeBack& takeBack, const std::function<bool(db::Posting&)>& body, const QString& table)
{
    struct Modes {
        TakeBack& t;
        ~Modes() { t.mode_ = TakeBack::Mode::Posting; }
    } modes { takeBack };
    bool takesBack = false;
    const db::PostingEnd end = takeBack.probe(c, body, table, takesBack);
    if (!takesBack || end.result != db::PostingResult::Refused || end.message)
        return end;
    // The charge is this desk's to take back until its posting ends; what
    // the rehearsal read is read again under the claim.
    const ChargeTakeBack first = *takeBack.planned_;
    std::optional<qint64> claim;
    gp::ClaimHolder holder;
    try {
        claim = claimOrWait(c, first, holder);
    } catch (const progress::Cancelled&) {
        // "Cancela" in the wait for another desk's claim on the bill.
        claim.reset();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return { db::PostingResult::Failed, false, true, MENSAGENS(65), QStringLiteral("GalaxPayDiario") };
    }
    // A live desk holds the bill's take-back: told as a record held is,
    // naming it, nothing kept, and what was typed stays for Confirma.
    if (!claim)
        return { db::PostingResult::Refused, false, true, MENSAGENS(0), heldText(first.billId, holder), true };
    struct LetGo {
        qint64 claim;
        ~LetGo() { gp::Journal::letGo(claim); }
    } letGo { *claim };
    takeBack.claim_ = *claim;
    const auto release = [&](const db::PostingEnd& end) {
        try {
            if (end.result != db::PostingResult::Committed)
                gp::Journal(c).record(*claim, gp::JournalState::Refused);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
        return end;
    };
    if (const std::optional<db::PostingEnd> stopped = takeBack.untilCalls(c, body, table, first))
        return release(*stopped);
    try {
        return release(takeBack.keep(c, body, table, *claim));
    } catch (const progress::Cancelled&) {
        // The run it belongs to unwinds; the cashier hears first what the service did.
        if (takeBack.noteUndone())
            MENSAGEM(kInfo, kRiderUrar, takeBack.notice.atService.join(QStringLiteral("\n\r")));
        release({ db::PostingResult::Refused });
        throw;
    }
}

} // namespace qv::gateway
