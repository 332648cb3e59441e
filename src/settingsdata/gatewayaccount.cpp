/*
 * Reads the gateway's address and credentials from the Sacvar2 row, opening the row anew on each
 * call.
 */
#include "settingsdata/gatewayaccount.h"

#include "settingsdata/parameterrow.h"

namespace qv::settingsdata {

net::galaxpay::Account gatewayAccount(db::Connection& db)
{
    ParameterRow row(db, ParameterTable::Sacvar2);
    row.open();
    return { row.text(QStringLiteral("galaxUrl")), row.text(QStringLiteral("galaxId")), row.text(QStringLiteral("galaxHash")) };
}

} // namespace qv::settingsdata
