#pragma once
#include "core/money.h"
#include "platform/db/posting.h"

#include <QDate>
#include <QString>
#include <optional>

// Stock outside the sales: the movements of products in and out (purchases,
// other entries, exits, products handed to employees) and the periodic count
// that replaces the book balance by what was counted. The product's figures
// move by increments in the write itself, so that a sale or a movement at
// another desk meanwhile is kept.

namespace qv::shop {

// ---- movements

inline constexpr char kPurchaseEvent[] = "01";
inline constexpr char kEmployeeEvent[] = "99";

struct StockMovement {
    QString evento; // Eventos.CODIGO
    bool credit = false; // Eventos.TIPO 'C': an entry
    QDate date;
    QString historico;
    QString produto;
    int quantity = 0;
    double cost = 0; // the unit cost typed; the product's own for event 99
    Money price; // the sale price typed; written on entries only
    QString fornecedor; // the supplier chosen for an entry; empty otherwise
};
// The product and one Movimentacao row, in one transaction; a failure is
// told as "Gravando na tabela !" with "Movimentacao".
db::PostingResult postMovement(db::Connection& c, const StockMovement& m);

// ---- the count

struct StockCount {
    qint64 id = 0;
    QDate date;
    bool open = false;
    QString historico;
};
// The count in force: the last one opened. Throws db::DbError.
std::optional<StockCount> lastCount(db::Connection& c);

// A count asked for on that date: the detail of "Dado INCORRETO !" and
// whether the window closes after it; none when it may be opened.
struct CountRefusal {
    QString detail;
    bool closes = false;
};
std::optional<CountRefusal> openingRefusal(const std::optional<StockCount>& last, const QDate& date, const QString& historico);
// The new open count; "Gravando na tabela !" with "Balanco" on a failure.
db::PostingResult openCount(db::Connection& c, const QDate& date, const QString& historico);

// The counted quantity of a product on the count's date; a recount replaces
// it. "Gravando na tabela !" with "LancamentoBalanco" on a failure.
db::PostingResult recordCount(
    db::Connection& c, const QString& codigo, const QString& descricao, const QDate& date, double quantity);

// Each counted product's figures, book balance and difference, in one short
// transaction.
db::PostingResult calculateCount(db::Connection& c, const QDate& date);
// The counted products take their counts as balance and start their
// movements again; the count is closed. One short transaction.
db::PostingResult closeCount(db::Connection& c, const StockCount& count);

} // namespace qv::shop
