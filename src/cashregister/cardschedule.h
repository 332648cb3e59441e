#pragma once
#include "core/money.h"
#include "platform/db/connection.h"

#include <QDate>
#include <QList>
#include <optional>

// Card operators as the payment splits offer them, and the instalments a card
// part is written in: the net after the operator's fee, equal shares, and due
// dates chained by the operator's term. The supply, the receipts and the
// settlement of pending debts write their card rows from this schedule.

namespace qv::cashregister {

// A row of Cartao.
struct CardOperator {
    QString codigo, descricao;
    int diasPrazo = 0; // days between two instalments
    double taxaAdm = 0; // the operator's fee, in percent
    QString creditoDebito; // "D" debit; anything else is credit here
};

// The operator of the recurring charge, never offered for a split.
inline constexpr char kRecurringCard[] = "99";

// Every card operator, in code order. Throws db::DbError.
QList<CardOperator> cardOperators(db::Connection& c);
// The operator of that code; none when not registered. Throws db::DbError.
std::optional<CardOperator> cardOperator(db::Connection& c, const QString& code);
// "01 - VISA - Crédito": the line of a split's card list.
QString cardLine(const CardOperator& op);

// A date on a Saturday or Sunday moved on to the next Monday.
QDate nextWorkingDay(const QDate& day);

// How the fee is taken off a card part: the cash register's splits round
// G - G x fee / 100 once to the cent; a receipt first stores that amount to
// 1/10000 and then rounds the stored amount to the cent. Halves go to even.
enum class CardNetRounding { Cent, UnitThenCent };

// The card part net of the operator's fee; the whole part when no operator or
// no fee.
Money cardNet(const Money& gross, const std::optional<CardOperator>& op, CardNetRounding how = CardNetRounding::Cent);

struct CardInstalment {
    Money gross, net; // the same for every instalment, to 1/10000
    QDate due; // DATA_VENCIMENTO and DATA_TROCA
    QDate invoiceDate; // DATA_RPS
};

// The instalments of a card part taken on the cash day `opening`.
QList<CardInstalment> cardSchedule(const Money& gross, int instalments, const std::optional<CardOperator>& op,
    const QDate& opening, CardNetRounding how = CardNetRounding::Cent);

} // namespace qv::cashregister
