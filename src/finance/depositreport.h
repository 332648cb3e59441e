#pragma once
#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <QDate>

namespace qv::finance {

// The deposits of a period (both days included), by date or by account.
db::Query RELATORIO_DEPOSITO(db::Connection& c, bool byAccount, const QDate& first, const QDate& last);
// "Relatório de Depósitos Bancários": a group per date or per account with
// its count and sums, the headings on the first page, the period's totals.
void TFRMREIMPDEPOSITOBANCARIO(report::Report& r, bool byAccount, const QString& first, const QString& last);

} // namespace qv::finance
