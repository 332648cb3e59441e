#pragma once
#include "platform/db/connection.h"
#include "platform/db/rows.h"

#include <QDate>

namespace qv::members {

// The zero date some copies store for an empty date. Readers of the member
// tables treat every date before 1900 as empty.
inline const QDate kZeroDate { 1899, 12, 30 };
inline bool isEmptyDate(const QDate& date)
{
    return !date.isValid() || date.year() < 1900;
}

// Writes the member's ALUNOS row (found by number, appended when missing)
// from his AlunosAtivos row, every column of the layout, with these rules:
// the dates of an evaluation, scholarship, exit, suspension, repasse, parent
// or pending debt are written NULL when empty, the other dates as date
// values (an empty one as the zero date), and DESCONTO 0 when the member has
// an exit date. Throws db::DbError, also when the member is not active.
void copyToAlunos(db::Connection& c, const QString& matricula);
// The same from the row just written to AlunosAtivos in this transaction,
// every column of the layout: nothing read back.
void copyToAlunos(db::Connection& c, const QString& matricula, const db::Values& written);
// Every column of the member row q stands on, for another member table, the
// dates written by the rules above.
db::Values memberValues(const db::Query& q);

} // namespace qv::members
