#pragma once
// The payables and receivables report: the entries of a period, settled,
// open or all, by account type of the chart or by date.
#include "finance/entries.h"
#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <QDate>

namespace qv::finance {

// Settled: paid (received) above zero, on the paid date; open: nothing paid,
// on the due date; all: on the due date.
enum class EntryState { Settled, Open, All };

// By date.
db::Query RELATORIO_PAGAR(db::Connection& c, EntryState state, const QDate& first, const QDate& last);
db::Query RELATORIO_RECEBER(db::Connection& c, EntryState state, const QDate& first, const QDate& last);
// By account type, within a range of the chart's codes; by code or by description.
db::Query RELATORIO_TIPOAPAGAR(db::Connection& c, EntryState state, const QDate& first, const QDate& last,
    const QString& typeFrom, const QString& typeTo, bool byDescription);
db::Query RELATORIO_TIPOARECEBER(db::Connection& c, EntryState state, const QDate& first, const QDate& last,
    const QString& typeFrom, const QString& typeTo, bool byDescription);

QString entriesTitle(const EntrySide& side, EntryState state);
// The layouts of TFRMIMPCONTASAPAGAR (payables) and TFRMIMPCONTASARECEBER (receivables).
void entriesReport(
    report::Report& r, const EntrySide& side, bool byType, EntryState state, const QString& first, const QString& last);

} // namespace qv::finance
