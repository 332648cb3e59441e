#pragma once
#include "platform/db/connection.h"
#include "platform/db/posting.h"

#include <QDate>
#include <QList>
#include <QString>

namespace qv::staff {

// One employee's pay month, as the pay window's two grids hold it.
struct PayMonthKey {
    QString matricula; // 10 characters
    QString ano; // 4 digits
    QString mes; // "01" to "12"
};

// A line of the hours grid: the day ("" and "32" on marker rows) and the
// times "hh:mm" (entry and exit "" where the line has none).
struct DayLine {
    QString dia, entrada, saida, horas;
    bool operator==(const DayLine&) const = default;
};

// A line of the credits and debits grid: the date "dd/mm/yyyy", the
// description, the type letter and the value as shown ("1.234,50").
struct CreditDebitLine {
    QString data, descricao, tipo, valor;
    bool operator==(const CreditDebitLine&) const = default;
};

struct PayMonth {
    QList<DayLine> days;
    QList<CreditDebitLine> lines;
    QString total; // the month's TOTAL_HORA; "00:00" for a month without rows
};

// The day these windows call today: the newest cash opening of any
// workstation; the clock's day while no cash register was ever opened.
QDate payDay(db::Connection& c);

// The saved rows of the month, marker rows among the day lines. Throws db::DbError.
PayMonth readPayMonth(db::Connection& c, const PayMonthKey& key);

// Replaces the month in one transaction: its old rows of both tables go,
// then the day lines with a day, the credit and debit lines and, where they
// are due, the marker rows are written, stamped with the pay day, the employee's
// salary, the user and the branch. Any failed step rolls everything back and
// is told ("Gravando na tabela !" with the table).
db::PostingResult savePayMonth(db::Connection& c, const PayMonthKey& key, const PayMonth& month);
// Removes the month's rows of both tables, in one transaction.
db::PostingResult deletePayMonth(db::Connection& c, const PayMonthKey& key);

} // namespace qv::staff
