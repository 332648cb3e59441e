#pragma once
#include "platform/report/document.h"
#include "reports/builtquery.h"

#include <QDate>
#include <memory>
#include <optional>

namespace qv::report {
class Report;
}

// "Relatório de Dinheiro Recebido": the cash taken at the front desk, day by
// day: the cash part of members' receipts and the cash supplies, receivable
// settlements and shop sales without a member.

namespace qv::reports {

enum class CashOrder { Matricula, Nome, Recebimento };

BuiltQuery RELATORIO_DINHEIRO(const QDate& first, const QDate& last, CashOrder order, const db::Dialect& d);
std::unique_ptr<report::Report> TFRMIMPDINHEIRORECEBIDO(const QString& firstText, const QString& lastText);
// None when the period holds no cash. Throws db::DbError.
std::optional<report::Document> cashReceivedDocument(
    db::Connection& c, const QDate& first, const QDate& last, CashOrder order, const QString& firstText, const QString& lastText);

} // namespace qv::reports
