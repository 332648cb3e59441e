#include "gateway/chargereversal.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/dberror.h"
#include "platform/db/timelimits.h"
#include "platform/net/paymentjournal.h"
#include "platform/progress/progress.h"
#include "settingsdata/gatewayaccount.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

namespace qv::gateway {

gp::Outcome CancelaContratoVenda_GalaxPay(const gp::Client& client, const QString& billId, int timeoutMs)
{
    return gp::cancelBill(client, billId, timeoutMs);
}

gp::Outcome EstornoContratoVenda_GalaxPay(
    const gp::Client& client, const QString& billId, const gp::Scope& scope, int timeoutMs, const gp::MoneyCall& through)
{
    return gp::chargeBackOrCancel(client, billId.trimmed(), scope, timeoutMs, through);
}

bool ChargeTakeBack::sameCalls(const ChargeTakeBack& o) const
{
    return billId == o.billId && scope.kind == o.scope.kind && scope.instalments == o.scope.instalments
        && cancelBill == o.cancelBill && transactionsFirst == o.transactionsFirst;
}

void ChargeTakeBackNotice::tell() const
{
    if (!warning.isEmpty())
        MENSAGEM(kInfo, kRiderUrar, warning);
    if (refused)
        MENSAGEM(kInfo, kRiderUrar, undone.isEmpty() ? detail : detail + QStringLiteral("\n\r") + gp::undoneText(undone));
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
    notice.connectionLost = o.transportFailed();
    notice.detail = gp::refusalText(o, refusal);
    QApplication::beep();
    return false;
}

bool TakeBack::atService()
{
    const ChargeTakeBack& t = *planned_;
    rows_.clear();
    gp::Journal journal(c_);
    const gp::MoneyCall through = gp::journalled(journal, t.billId, t.matricula, t.value, rows_);
    const auto client = [&]() -> const gp::Client& {
        if (!client_)
            client_.emplace(settings::gatewayAccount(c_));
        return *client_;
    };
    const auto bill = [&] {
        if (!t.cancelBill)
            return true;
        const gp::Outcome o = through(gp::Operation::cancelPaymentBill, QString(),
            [&] { return CancelaContratoVenda_GalaxPay(client(), t.billId, t.timeoutMs); });
        if (o.accepted())
            return true;
        if (o.refused() && t.notCancellableWarns && o.message == kBillNotCancellable) {
            notice.warning = QStringLiteral("Confirmar no Histórico Recorrente o Cancelamento.\n\r") + o.message;
            return true;
        }
        notice.billRefused = true;
        return stop(o, o.message);
    };
    const auto transactions = [&] {
        const gp::Outcome o = EstornoContratoVenda_GalaxPay(client(), t.billId, t.scope, t.timeoutMs, through);
        return o.accepted() || stop(o, o.message);
    };
    bool ok = false;
    try {
        ok = t.transactionsFirst ? transactions() && bill() : bill() && transactions();
        if (!ok && anyDone())
            notice.undone << t.billId;
    } catch (const db::DbError& e) {
        // The journal cannot be written: the call that would have gone is not sent.
        exceptionlog::append(QStringLiteral("GalaxPayDiario: ") + e.message());
        notice.refused = true;
        notice.detail = MENSAGENS(65) + QStringLiteral(" GalaxPayDiario");
        return false;
    }
    return ok;
}

bool TakeBack::anyDone()
{
    gp::Journal journal(c_);
    for (const qint64 id : rows_)
        if (const std::optional<gp::JournalEntry> e = journal.entry(id); e && e->state == gp::JournalState::Accepted)
            return true;
    return false;
}

bool TakeBack::step(db::Posting& p, const ChargeTakeBack& t, int number)
{
    if (rehearsing_) {
        planned_ = t;
        return true;
    }
    // Another desk changed the receipt between the rehearsal and now.
    if (!planned_ || !planned_->sameCalls(t))
        return p.refuse(MENSAGENS(32));
    p.step(QStringLiteral("GalaxPayDiario"), [&] { gp::Journal(p.db()).attachTakeBacks(t.billId, number); });
    return true;
}

namespace {

// Another desk is taking the same charge back: it is waited for as a lock
// is, and then the posting is tried again, which finds what it left.
std::optional<qint64> claimOrWait(db::Connection& c, const ChargeTakeBack& t)
{
    gp::Journal journal(c);
    const int limitMs = qMax(db::timeLimits(c).lockMs, 1000);
    QElapsedTimer waited;
    waited.start();
    std::optional<progress::Run> run;
    for (;;) {
        if (const std::optional<qint64> claim = journal.claim(t.billId, t.matricula))
            return claim;
        if (waited.elapsed() > limitMs)
            throw db::DbError(QStringLiteral("GalaxPayDiario: a fatura %1 está sendo estornada em outra estação").arg(t.billId));
        if (!run)
            run.emplace(QStringLiteral("Aguardando outra estação"));
        run->step(waited.elapsed(), limitMs);
        QThread::msleep(50);
    }
}

} // namespace

db::PostingResult postTakingBack(db::Connection& c, TakeBack& takeBack, const std::function<bool(db::Posting&)>& body)
{
    const auto rehearse = [&] {
        takeBack.planned_.reset();
        takeBack.rehearsing_ = true;
        const db::PostingResult tried = db::rehearse(c, body);
        takeBack.rehearsing_ = false;
        return tried;
    };
    db::PostingResult tried = rehearse();
    if (tried != db::PostingResult::Committed || !takeBack.planned_)
        return tried == db::PostingResult::Committed ? db::post(c, body) : tried;
    // The charge is this desk's to take back until its posting ends; what
    // the rehearsal read is read again under the claim.
    const ChargeTakeBack first = *takeBack.planned_;
    std::optional<qint64> claim;
    try {
        claim = claimOrWait(c, first);
    } catch (const progress::Cancelled&) {
        return db::PostingResult::Refused;
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        MENSAGEM(kInfo, MENSAGENS(65), QStringLiteral("GalaxPayDiario"));
        return db::PostingResult::Failed;
    }
    gp::Journal journal(c);
    const auto release = [&](db::PostingResult result) {
        try {
            if (result != db::PostingResult::Committed)
                journal.record(*claim, gp::JournalState::Refused);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
        return result;
    };
    tried = rehearse();
    if (tried != db::PostingResult::Committed)
        return release(tried);
    if (!takeBack.planned_ || !takeBack.planned_->sameCalls(first)) {
        MENSAGEM(kInfo, MENSAGENS(32));
        return release(db::PostingResult::Refused);
    }
    if (!takeBack.atService())
        return release(db::PostingResult::Refused);
    return release(db::post(c, [&](db::Posting& p) {
        // Not kept after the service gave the money back: the cashier hears so.
        p.onRollback([&takeBack](QString&, QString& detail) {
            if (!takeBack.anyDone())
                return;
            takeBack.notice.undone << takeBack.planned_->billId;
            detail = (detail.isEmpty() ? QString() : detail + QStringLiteral("\n\r")) + gp::undoneText(takeBack.notice.undone);
        });
        if (!body(p))
            return false;
        p.step(QStringLiteral("GalaxPayDiario"), [&] { journal.record(*claim, gp::JournalState::Attached); });
        return true;
    }));
}

} // namespace qv::gateway
