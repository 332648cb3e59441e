#pragma once
// What the crash driver posts and the crash test expects of it: both sides
// derive a receipt's payment from its number, so that the test knows which
// rows each number must have.
#include "core/money.h"

#include <QDate>
#include <QString>

namespace qv::crash {

inline const QDate kFirstDay(2026, 12, 7);
inline const QString kMembers[] = { QStringLiteral("0000000123"), QStringLiteral("0000000456") };
inline const QString kCard = QStringLiteral("07");
// The number table starts a little before its wrap, so that every run numbers
// across it.
constexpr qint64 kFirstCounter = 999'970;

enum class Paid { Cash, CardAndCash, Cheques, PendingAndCash };

// An enrolment paid as its number says.
struct ReceiptShape {
    Paid paid;
    Money total, cash, card, cheque1, cheque2, pending;
    int cardInstalments = 0;
};

inline ReceiptShape receiptShape(qint64 number)
{
    const auto r = [](qint64 v) { return Money::fromReais(v); };
    switch (number % 4) {
    case 0:
        return { Paid::Cash, r(80), r(80), {}, {}, {}, {} };
    case 1:
        return { Paid::CardAndCash, r(300), r(100), r(200), {}, {}, {}, 3 };
    case 2:
        return { Paid::Cheques, r(150), {}, {}, r(100), r(50), {} };
    default:
        return { Paid::PendingAndCash, r(90), r(60), {}, {}, {}, r(30) };
    }
}

// The number the workstation's next posting takes from a counter.
inline qint64 numberAfter(qint64 counter)
{
    return counter <= 0 || counter > 999'999 ? 1 : counter + 1;
}

inline const Money kSupply = Money::fromReais(50);
inline const Money kWithdrawal = Money::fromReais(20);
inline const Money kSettlement = Money::fromReais(20);

} // namespace qv::crash
