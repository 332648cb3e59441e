#pragma once
#include "platform/db/schema.h"

namespace qv::classes {

// The access tables the turnstile program writes and this system reads, the
// collective classes with their bookings, the partner-network releases and the
// personal trainers' workouts.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::classes
