/*
 * Hooks the settling of the workstation's journal into the login and shows a message when
 * something is left over.
 */
#include "gateway/settlementbox.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/dberror.h"
#include "platform/ui/frameservices.h"

namespace qv::gateway {

void tellSettlement(const net::galaxpay::Settlement& settled)
{
    if (!settled.clean())
        MENSAGEM(kInfo, QStringLiteral("Rider Urar"), settled.text());
}

void installJournalSettling(ui::LoginHooks& services, int limitMs)
{
    // limitMs is captured by value because the hook runs after this function has returned. Without
    // a current frame or its connection the hook does nothing.
    services.paymentJournal = [limitMs](QWidget*) {
        ui::FrameServices* main = ui::FrameServices::current();
        if (!main || !main->ADOConnectionQuorvale())
            return;
        try {
            tellSettlement(settleWorkstation(*main->ADOConnectionQuorvale(), limitMs));
        } catch (const db::DbError& e) {
            // The login goes on; the rows stay to be settled later.
            exceptionlog::append(QStringLiteral("GalaxPayDiario: ") + e.message());
        }
    };
}

} // namespace qv::gateway
