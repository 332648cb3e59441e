#pragma once
#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The lockers board and its holders' report, and the day's movement of a
// workstation: front-desk views that only read.

namespace qv::classes {

// The board's size: 20 rows of 30 panels, Panel1 to Panel600.
inline constexpr int kLockerPanels = 600;
inline constexpr int kLockersPerRow = 30;

// One row of Armario with what the board shows of its holder.
struct LockerRow {
    QString armario;
    QString matricula; // empty for a free locker
    bool holderFound = false; // the holder is in ALUNOS
    QString nome;
    std::optional<int> dueDay; // DIA_VENCIMENTO
    std::optional<QDate> lastPaid; // the first day of the last month paid in RecebArmario
};

// The first lockers in ID order, each with its holder and last paid month,
// read by one statement whatever their number.
QList<LockerRow> lockerRows(db::Connection& c, int count = kLockerPanels);

enum class LockerColour { Black, Red, Green };
struct LockerState {
    LockerColour colour = LockerColour::Black;
    QString hint; // empty: none shown
};
// A free locker is black; a holder without a payment, or without a due day,
// red; else red once the business date passes the due day (lowered to the
// month's length) of the last paid month plus one month, green until then.
LockerState lockerState(const LockerRow& row, const QDate& businessDate);
QColor colourOf(LockerColour colour);

// RELATORIO_ALUNOS: the active members holding a locker by their member
// record; in e-mail mode only those who accept e-mail and have an address.
enum class LockerOrder { Number, Name, Locker };
db::Query RELATORIO_ALUNOS(db::Connection& c, LockerOrder order, bool emailMode);
// QuickRep1: the list with its total.
std::unique_ptr<report::Report> TFRMIMPRELATORIOALUNOSARMARIO();

// ---------------------------------------------------------------- the day's movement

// The ledger of a workstation on a day, in coupon order.
db::Query dayLedger(db::Connection& c, int pdr, const QDate& day);
// Each coupon's ledger row first (empty means of payment), then its rows per
// means of payment.
db::Query dayLedgerItemised(db::Connection& c, int pdr, const QDate& day);

} // namespace qv::classes
