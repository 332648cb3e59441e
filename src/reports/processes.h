#pragma once
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/report/document.h"

#include <QDate>
#include <QString>
#include <array>

// The processes of a range of months: eleven kinds of membership events
// counted month by month into a scratch table, each with its share of the
// range's total.

namespace qv::reports {

// The eleven counts, in the order of the scratch table and the printed columns.
enum class Process {
    Matricula,
    ReMatricula,
    Trancamento,
    Destrancamento,
    Desistencia,
    Renovacao,
    TrocaAtividade,
    Cadastro,
    Inadimplencia,
    Adimplencia,
    Inativacao
};
inline constexpr int kProcessCount = 11;

// The scratch table's column of a count ("Matricula"); its share adds "Percentual".
QString processColumn(Process p);

// TempProcessos, connection-local: two desks never meet in it.
db::TableDef processesTable();
inline const QString kProcessesTable = QStringLiteral("TempProcessos");

// The totals of the last run.
using ProcessTotals = std::array<int, kProcessCount>;

// The dropouts, renewals and payers of the months that are over, kept per
// month: receipts alone decide them. Every write of a receipt drops the kept
// months it can change, in the writer's own transaction (keptProcessesHook).
inline const QString kKeptProcessesTable = QStringLiteral("ProcessosMes");
db::TableDef keptProcessesTable();
db::RowHook keptProcessesHook();
// Keeps those of the months over from `first` (a first day), `months` of
// them, that are not kept yet. False when they could not be written (the
// report then counts them again); a wait for another desk's lock past its
// limit ends it with db::LockWaitLimit, for the run to tell.
bool keepProcessMonths(db::Connection& c, const QDate& first, int months);

// Why a run failed, for the message the window shows.
enum class ProcessesFailure { None, Emptying, Counting };

// Keeps the months over not kept yet, empties the scratch table and fills
// one row per month from `first` to `last` (first days of months), then the
// shares: counted first, the rows written in one transaction. Errors go to
// the exception log; the failure says which step failed, with nothing
// half-written. A wait for another desk's lock past its limit ends it with
// db::LockWaitLimit.
ProcessesFailure RELATORIO_PROCESSOS(
    db::Connection& c, const QDate& first, const QDate& last, const QString& firstText, ProcessTotals& totals);

// "Relatório de Processos por Período", landscape, also without rows.
report::Document TFRMREIMPPROCESSOS(
    db::Connection& c, const ProcessTotals& totals, const QString& firstText, const QString& lastText);

} // namespace qv::reports
