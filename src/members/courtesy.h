#pragma once
#include "platform/db/connection.h"

#include <QDate>

// A month given to a member free of charge: written in RECEB and RECEBE with
// value zero as if it had been paid, and taken back the same way. No receipt
// number, cash, ledger or commission row and nothing printed.

namespace qv::members {

// The date a courtesy is given on: the newest cash opening of any
// workstation; the zero date when no register was ever opened.
QDate courtesyDate(db::Connection& c);

enum class CourtesyResult {
    Committed,
    Failed, // rolled back, nothing written
    MonthPaid, // another desk paid the month with money meanwhile: nothing written
};

// Posts (tipo "I") or cancels (any other tipo) the courtesy of month mes
// ("01" to "12") of year ano for the member, in one transaction.
CourtesyResult CORTESIA(db::Connection& c, const QString& matricula, const QString& mes, const QString& ano, const QString& tipo);

} // namespace qv::members
