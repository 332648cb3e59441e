#pragma once
#include "platform/report/document.h"
#include "reports/builtquery.h"

#include <QDate>
#include <memory>
#include <optional>

namespace qv::report {
class Report;
}

// The shop's stock: the stored position of every product, and the stock
// movements of one event in a period.

namespace qv::reports {

enum class PositionKind { FisicoFinanceiro, Fisico };

BuiltQuery RELATORIO_POSICAOESTOQUE(bool byDescription);
// TFRMIMPPOSICAOESTOQUE.
std::unique_ptr<report::Report> stockPositionLayout(PositionKind kind);
// Printed also without products. Throws db::DbError.
report::Document stockPositionDocument(db::Connection& c, bool byDescription, PositionKind kind);
// (sale − cost) / sale × 100 as printed: "0%" without stock or sale value.
QString marginText(double quantity, double cost, double sale);

struct StockMovementChoice {
    QDate first, last;
    QString evento; // the event's code
    QString eventText; // its entry in the list, "01 - COMPRA #C"
    QString historico; // as typed; empty: any
    QString fornecedor; // the supplier's code; empty: any
    bool employees = false;
};
enum class MovementLayout { Suppliers, Exits, Employees };
// Employees in employee mode; an event whose entry holds "#C" with its
// suppliers; the exits otherwise.
MovementLayout movementLayoutOf(const StockMovementChoice& c);
BuiltQuery RELATORIO_MOVESTOQUE_CREDITO(const StockMovementChoice& c, const db::Dialect& d);
BuiltQuery RELATORIO_MOVESTOQUE_DEBITO(const StockMovementChoice& c, const db::Dialect& d);
// TFRMIMPMOVESTOQUE.
std::unique_ptr<report::Report> stockMovementLayout(
    MovementLayout layout, const QString& firstText, const QString& lastText, const QString& eventText);
// Printed also without rows. Throws db::DbError.
report::Document stockMovementDocument(
    db::Connection& c, const StockMovementChoice& choice, const QString& firstText, const QString& lastText);

} // namespace qv::reports
