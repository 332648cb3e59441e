#pragma once
#include "platform/db/forward.h"
#include "platform/net/galaxpay.h"

namespace qv::settingsdata {

// The gateway's address and the academy's credentials as Sacvar2 keeps them
// now (throws db::DbError when the row cannot be read).
net::galaxpay::Account gatewayAccount(db::Connection& db);

} // namespace qv::settingsdata
