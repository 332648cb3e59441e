/*
 * Reads the workstation's open journal entries first, so that a desk with none gets an empty
 * settlement back before the account is read or a client made.
 */
#include "gateway/journalsettling.h"

#include "core/globals.h"
#include "settingsdata/gatewayaccount.h"

namespace qv::gateway {

namespace gp = net::galaxpay;

gp::Settlement settleWorkstation(db::Connection& c, int limitMs)
{
    const QList<gp::JournalEntry> open = gp::Journal(c).openOfWorkstation(globals().NUMERO_PDR);
    if (open.isEmpty())
        return {};
    return gp::settle(c, gp::Client(settingsdata::gatewayAccount(c)), open, limitMs);
}

} // namespace qv::gateway
