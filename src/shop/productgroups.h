#pragma once
#include <QString>

namespace qv::shop {

// "99" in the group edit: every product group.
inline const QString kAllGroups = QStringLiteral("99");

} // namespace qv::shop
