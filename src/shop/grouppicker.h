#pragma once
#include "platform/db/connection.h"
#include "platform/ui/codechoice.h"
#include "shop/productgroups.h"

namespace qv::shop {

// The product group a report runs on: DBGGRUPO, EDTGRUPO and the label named
// here; a character typed on the list chooses too.
ui::CodeChoice* groupChoice(QWidget* parent, const QString& labelName);
// Reads the groups. Throws db::DbError.
void loadGroups(ui::CodeChoice& choice, db::Connection& c);

} // namespace qv::shop
