/*
 * Saves or deletes one row of a table named at run time, each in a posting with a single step that
 * carries the row's detail name. The presence of an id decides between insert and update, and a
 * statement that touches no row throws instead of passing for a success.
 */
#include "finance/numberedrows.h"

#include "core/messages.h"
#include "finance/entries.h"
#include "platform/db/dberror.h"
#include "platform/db/rows.h"

namespace qv::finance {

db::PostingResult saveNumberedRow(db::Connection& c, NumberedRow& row, const db::Values& values)
{
    // Number and id go into a copy, so a posting that doesn't commit leaves the caller's row as it
    // was, still new and ready for another save.
    NumberedRow saved = row;
    const bool isNew = !row.id.isValid() || row.id.isNull();
    const db::PostingResult r = db::post(c, [&](db::Posting& p) {
        p.step(saved.detail, [&] {
            if (isNew) {
                saved.number = allocateEntryNumber(c, saved.table);
                saved.id = db::insertRow(
                    c, saved.table, db::Values { { QStringLiteral("LANCAMENTO"), saved.number } } + values, QStringLiteral("ID"));
            } else if (db::updateRows(c, saved.table, values, QStringLiteral("ID = :ID"), { { QStringLiteral(":ID"), saved.id } })
                == 0) {
                // Deleted at another desk meanwhile.
                throw db::DbError(saved.table + QStringLiteral(": a linha já não existe"));
            }
        });
        return true;
    });
    if (r == db::PostingResult::Committed)
        row = saved;
    return r;
}

db::PostingResult deleteNumberedRow(db::Connection& c, const NumberedRow& row)
{
    return db::post(c, [&](db::Posting& p) {
        p.step(row.detail, [&] {
            if (c.exec(QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(row.table), { { QStringLiteral(":ID"), row.id } })
                == 0)
                throw db::DbError(row.table + QStringLiteral(": a linha já não existe"));
        });
        return true;
    });
}

} // namespace qv::finance
