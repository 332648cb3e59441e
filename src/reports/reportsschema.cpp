/*
 * Adds the table and the hook from processes.h to the schema registry.
 */
#include "reports/reportsschema.h"

#include "reports/processes.h"

namespace qv::reports {

void registerSchema(db::SchemaRegistry& registry)
{
    registry.add(keptProcessesTable());
    registry.addHook(keptProcessesHook());
}

} // namespace qv::reports
