#pragma once
#include "platform/db/forward.h"
#include "platform/report/labels.h"

#include <QString>

namespace qv::settingsdata {

// A text of Sacvar; empty (logged) when it cannot be read.
QString labelSetting(db::Connection& c, const QString& column);
// The label printer and the sheet's header height, read when a label window opens.
report::LabelSettings labelSettings(db::Connection& c);

} // namespace qv::settingsdata
