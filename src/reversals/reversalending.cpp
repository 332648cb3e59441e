#include "reversals/reversalending.h"

#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "gateway/chargereversal.h"
#include "printing/defineimpressora.h"
#include "reversals/samedayposting.h"

namespace qv::reversals {

EndingResult endReversal(db::Connection& c, const ReversalEnding& e)
{
    LoginGlobals& g = globals();
    const QString numberBefore = g.NUMERO_CUPOM_ATUAL;
    const auto body = [&](db::Posting& p) {
        if (!e.post(p))
            return false;
        // A rehearsal cancels no coupon.
        if (e.takeBack && e.takeBack->rehearsing())
            return true;
        if (e.fiscalCoupon && g.CONTROLE_TIPO_IMPRESSORA != 0 && !CANCELA_CUPOM(g.CONTROLE_TIPO_IMPRESSORA))
            return p.refuse(QStringLiteral("Impressora com problema !"), QString(), true);
        return true;
    };
    const db::PostingResult result = e.takeBack ? gateway::postTakingBack(c, *e.takeBack, body) : db::post(c, body);
    if (e.takeBack)
        e.takeBack->notice.tell();
    if (result != db::PostingResult::Committed) {
        g.NUMERO_CUPOM_ATUAL = numberBefore;
        return EndingResult::NotPosted;
    }
    if (e.committed)
        e.committed();
    if (e.fiscalCoupon && g.CONTROLE_TIPO_IMPRESSORA != 0)
        return EndingResult::Posted;
    bool printed = false;
    try {
        printed = e.print();
    } catch (const std::exception& ex) {
        exceptionlog::append(QString::fromUtf8(ex.what()));
        printed = false;
    }
    if (printed)
        return EndingResult::Printed;
    // The posting stays: only the printer is told of.
    qv::beep();
    MENSAGEM(kInfo, QStringLiteral("Impressora com problema !"));
    return EndingResult::NotPrinted;
}

ReversalOutcome postedOutcome(EndingResult e, bool closeUnprinted)
{
    if (e == EndingResult::NotPrinted)
        return { ReversalEnd::NotPrinted, closeUnprinted };
    return { ReversalEnd::Reversed, false };
}

} // namespace qv::reversals
