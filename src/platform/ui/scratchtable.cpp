/*
 * Creates a scratch table on a connection, has it made again in each later session, and takes both
 * away in drop(), which the destructor also runs.
 */
#include "platform/ui/scratchtable.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/schema.h"
#include "platform/ui/messagebox.h"

namespace qv::ui {

WindowScratchTable::~WindowScratchTable()
{
    drop();
}

bool WindowScratchTable::create(const db::TableDef& table)
{
    try {
        db::createScratchTable(c_, table);
        made_ = true;
        kept_ = std::make_unique<db::KeptInSession>(c_, [table](db::Connection& c) { db::createScratchTable(c, table); });
        return true;
    } catch (const db::DbError& e) {
        return ui::tableFailed(e, name_);
    }
}

void WindowScratchTable::drop()
{
    // Goes before the drop, so that a fresh session cannot make the table again afterwards.
    kept_.reset();
    if (!made_)
        return;
    // Cleared even if the drop then fails: the destructor does not try again.
    made_ = false;
    try {
        db::dropScratchTable(c_, name_);
    } catch (const db::DbError& e) {
        // Gone with the connection anyway.
        exceptionlog::append(e.message());
    }
}

} // namespace qv::ui
