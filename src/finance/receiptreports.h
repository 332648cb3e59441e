#pragma once
// The back office's reports of what the desk received: cheques still held,
// card instalments, other receipts.
#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <optional>

namespace qv::finance {

// A card number as the reports print it: past 13 characters, twelve "*"
// and the characters from the 13th on; shorter ones as kept.
QString printedCardNumber(const QString& stored);

// Cheques not returned, of the period on the movement or the posted due
// date; order 0 by member, 1 by name, 2 by the date alone.
db::Query RELATORIO_CHEQUES(
    db::Connection& c, bool byDue, const QDate& first, const QDate& last, const QString& matricula, int order);
QString receivedChequesTitle(bool byDue);
// TFRMIMPCHEQUES by the movement date, TFRMIMPCHEQUESVENCIMENTO by the due date.
void receivedChequesReport(report::Report& r, bool byDue, const QString& first, const QString& last);

// Which date the card report goes by.
enum class CardDate { Movement, Due, Capture };
// Which transactions: compensated, to be compensated, all.
enum class CardTransactions { Compensated, Pending, All };
// Card instalments of the period; one operator when its code is given, one
// member when given; order 0 by member, 1 by name (both within the
// operator), 2 by the date alone.
db::Query RELATORIO_CARTOES(db::Connection& c, CardDate by, CardTransactions which, const QDate& first, const QDate& last,
    const QString& matricula, const QString& operatorCode, int order);
QString cardsTitle(CardDate by);
// TFRMREIMPCARTOES by the movement date, TFRMREIMPCARTOESVENCIMENTO by the due or capture date.
void cardsReport(report::Report& r, CardDate by, CardTransactions which, const QString& first, const QString& last);
// The card operators as CBCARTAO lists them: "TODOS", then "code description" in code order.
QStringList cardOperatorChoices(db::Connection& c);

// Item code and description pairs found in the other receipts, by code.
QList<QPair<QString, QString>> otherReceiptItems(db::Connection& c);
// Its statement.
QString otherReceiptItemsSql();
// Other receipts of the code range and period (by receipt date, identical
// rows added into one line; or by due date, one line per instalment). One
// code chosen (from = to, with the description shown for it): only under
// that description; none chosen: every description.
db::Query RELATORIO_OUTROS_RECEBIMENTOS(db::Connection& c, bool byDue, const QDate& first, const QDate& last,
    const QString& codeFrom, const QString& codeTo, const std::optional<QString>& description, bool byDescription);
void TFRMREIMPOUTROSRECEBIMENTOS(report::Report& r, bool byDue, const QString& first, const QString& last);

} // namespace qv::finance
