#pragma once
// Current-account sums kept at the start of a month, so that a balance adds
// up at most a month of movements over the last one kept. Every write of a
// movement (the row hooks of registerKeptBalances) drops the sums kept at the
// starts of the months after its date, in the writer's own transaction.
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"

#include <QDate>
#include <array>
#include <optional>

namespace qv::finance {

inline const QString kKeptBalancesTable = QStringLiteral("SaldoContaMes");

// An account's six sums: transfers in, transfers out, deposits, payables paid,
// returned cheques and card credits.
using KeptSums = std::array<Money, 6>;

struct KeptStart {
    QDate start; // the sums are those of every movement dated before this day
    KeptSums sums;
};

// The account's sums before the first day of `month` (at most the current
// month: later months are not over): the ones kept there, or worked out from
// the last ones kept before it (or from the first movement) and kept. Empty
// when nothing can be kept (the sums are then to be added in full).
std::optional<KeptStart> keptSumsAt(db::Connection& c, const QString& account, const QDate& month);

// Keeps every account's sums at the first day of `month` (the month closing).
void keepMonthBalances(db::Connection& c, const QDate& month);

// The table and the hooks on the tables the movements are read from.
void registerKeptBalances(db::SchemaRegistry& registry);

} // namespace qv::finance
