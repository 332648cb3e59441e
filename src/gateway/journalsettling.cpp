#include "gateway/journalsettling.h"

#include "core/exceptionlog.h"
#include "core/globals.h"
#include "platform/db/dberror.h"
#include "platform/net/paymentjournal.h"
#include "platform/ui/frameservices.h"
#include "settingsdata/gatewayaccount.h"

namespace qv::gateway {

namespace gp = net::galaxpay;

void installJournalSettling(ui::LoginHooks& services, int limitMs)
{
    services.paymentJournal = [limitMs](QWidget*) {
        ui::FrameServices* main = ui::FrameServices::current();
        if (!main || !main->ADOConnectionQuorvale())
            return;
        db::Connection& c = *main->ADOConnectionQuorvale();
        try {
            const QList<gp::JournalEntry> open = gp::Journal(c).openOfWorkstation(globals().NUMERO_PDR);
            if (open.isEmpty())
                return;
            gp::settle(c, gp::Client(settings::gatewayAccount(c)), open, limitMs).tell();
        } catch (const db::DbError& e) {
            // The login goes on; the rows stay to be settled later.
            exceptionlog::append(QStringLiteral("GalaxPayDiario: ") + e.message());
        }
    };
}

} // namespace qv::gateway
