/*
 * Runs the shared end of a reversal: posts to the database, settles the coupon, then prints the
 * voucher. endReversal hands its steps to a posting with or without a charge to take back, and
 * goes on to the committed hook and the printer only once that posting has committed.
 * postedOutcome then turns the result into what a window acts on.
 */
#include "reversals/reversalending.h"

#include "core/exceptionlog.h"
#include "core/globals.h"
#include "gateway/chargereversal.h"
#include "printing/defineimpressora.h"
#include "reversals/samedayposting.h"

namespace qv::reversals {

Ended endReversal(db::Connection& c, const ReversalEnding& e)
{
    LoginGlobals& g = globals();
    // Copied before the posting runs, so that a rollback can put the global number back.
    const QString numberBefore = g.NUMERO_CUPOM_ATUAL;
    const auto body = [&](db::Posting& p) {
        if (!e.post(p))
            return false;
        // A rehearsal cancels no coupon.
        if (e.takeBack && e.takeBack->rehearsing())
            return true;
        return !e.fiscalCoupon || g.CONTROLE_TIPO_IMPRESSORA == 0 || p.printed(CANCELA_CUPOM(g.CONTROLE_TIPO_IMPRESSORA));
    };
    Ended ended;
    const db::PostingEnd end
        = e.takeBack ? gateway::postTakingBack(c, *e.takeBack, body, e.table) : db::postUntold(c, e.table, body);
    ended.told << end;
    ended.waitGivenUp = end.waitGivenUp;
    if (e.takeBack)
        ended.told << e.takeBack->notice.end();
    if (end.result != db::PostingResult::Committed) {
        g.NUMERO_CUPOM_ATUAL = numberBefore;
        return ended;
    }
    if (e.committed)
        e.committed();
    ended.result = EndingResult::Posted;
    // With a fiscal printer the coupon was already cancelled inside the posting, so the result
    // stays Posted and e.print is not called.
    if (e.fiscalCoupon && g.CONTROLE_TIPO_IMPRESSORA != 0)
        return ended;
    bool printed = false;
    try {
        printed = e.print();
    } catch (const std::exception& ex) {
        exceptionlog::append(QString::fromUtf8(ex.what()));
        printed = false;
    }
    ended.result = printed ? EndingResult::Printed : EndingResult::NotPrinted;
    // The posting stays: only the printer is told of.
    if (!printed)
        ended.told << db::printerProblem();
    return ended;
}

ReversalOutcome postedOutcome(const Ended& e, bool closeUnprinted)
{
    // Meant for committed endings: any result other than NotPrinted, NotPosted included, comes out
    // as Reversed.
    if (e.result == EndingResult::NotPrinted)
        return { ReversalEnd::NotPrinted, closeUnprinted, e.told };
    return { ReversalEnd::Reversed, false, e.told };
}

} // namespace qv::reversals
