#pragma once
#include "platform/db/connection.h"
#include "platform/db/posting.h"

#include <optional>

namespace qv::cashregister {

// The workstation's own receipt-number table: "Sequencial" and its number.
QString sequencialTable(int workstation);
// Creates that table (one integer column, no row) when it is missing.
void ensureSequencialTable(db::Connection& c, int workstation);

// The next receipt number of a workstation's own number table: the stored
// number plus one, 1 after 1,000,000; the row is created by the first number.
// Runs inside the caller's transaction, so a posting that is rolled back
// gives its number back. Throws db::DbError.
qint64 nextTableNumber(db::Connection& c, int workstation);
// The same as one of several statements sent together (db::execTogether):
// its query, then the number once run (the table's first row written then).
db::Query nextNumberQuery(db::Connection& c, int workstation);
qint64 nextTableNumber(db::Connection& c, db::Query& ran, int workstation);

// At least six digits: 000001 ... 999999, 1000000.
QString formatReceiptNumber(qint64 number);

// The next number of this workstation's table as text; on a failure shows
// "Gravando na tabela !" with the table and gives nothing.
std::optional<QString> NUMERO_SEQUENCIAL(db::Connection& c);

// Only a fiscal printer (type 1) numbers the documents itself and cancels its
// coupons; type 0 and any other take the workstation's own table.
bool fiscalNumbering();

// The numbering step of a posting, right after its transaction began: with
// a fiscal printer its coupon counter plus one, otherwise the workstation's
// own table. Sets NUMERO_CUPOM_ATUAL. False when no number could be drawn:
// the posting is then ended (p.refuse) with the message it shows after the
// rollback, so no message box waits with the number table locked; the body
// must return false without refusing again.
bool takeReceiptNumber(db::Posting& p);
// The first step of a posting that works on the workstation's register: the
// register read and, when numbered, the receipt number drawn as
// takeReceiptNumber draws it, in one exchange with the server together with
// the reads alongside (none of them may need the others' rows). False as
// takeReceiptNumber; a register that cannot be read fails the step "Caixa".
struct CashRow;
bool takeNumberAndRegister(db::Posting& p, CashRow& reg, bool numbered, const QList<db::Query*>& alongside = {});
// A number drawn the same way for a further document of a posting, which
// keeps it apart and leaves NUMERO_CUPOM_ATUAL alone. None as above.
std::optional<QString> drawNumber(db::Posting& p);

} // namespace qv::cashregister
