/*
 * Declares the RecorrenteDependentes table, whose rows link a member's MATRICULA to a charge's
 * IdGalax, and adds it to the given registry.
 */
#include "gateway/gatewayschema.h"

namespace qv::gateway {
namespace {

using db::ColumnSpec;

const ColumnSpec kRecorrenteDependentes[] = {
    { "ID", "identity", nullptr },
    { "IdGalax", "nvarchar(20)", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
};

} // namespace

void registerSchema(db::SchemaRegistry& registry)
{
    registry.add(db::tableFromSpecs(QStringLiteral("RecorrenteDependentes"), kRecorrenteDependentes));
}

} // namespace qv::gateway
