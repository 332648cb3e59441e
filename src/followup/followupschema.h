#pragma once
#include "platform/db/schema.h"

namespace qv::followup {

// The follow-up tables: the delays after which each telephone list is due,
// the visitors with their photos and turnstile releases, the telephone follow-up logs
// and the log of marketing e-mails.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::followup
