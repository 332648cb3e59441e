/*
 * Reads the label settings from Sacvar one column at a time, each with its own fallback, so that a
 * failed read of one still leaves the other usable.
 */
#include "settingsdata/labelsettings.h"

#include "core/exceptionlog.h"
#include "platform/db/dberror.h"
#include "settingsdata/parameterrow.h"

namespace qv::settingsdata {

QString labelSetting(db::Connection& c, const QString& column)
{
    try {
        return setting(c, ParameterTable::Sacvar, column).text();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return QString();
    }
}

report::LabelSettings labelSettings(db::Connection& c)
{
    return report::LabelSettings::from(
        labelSetting(c, QStringLiteral("IMPRESSORA_ETIQ")), labelSetting(c, QStringLiteral("ESPACO")));
}

} // namespace qv::settingsdata
