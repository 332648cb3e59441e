#pragma once
#include "finance/entries.h"
#include "platform/report/listing.h"
#include "platform/ui/forward.h"
#include "platform/ui/registerwindow.h"

namespace qv::finance {

// The charts of account types, and the payable and receivable entries with
// their query windows: configurations of the register window.
ui::RegisterConfig payableChartRegister();
ui::RegisterConfig receivableChartRegister();
ui::RegisterConfig payablesRegister();
ui::RegisterConfig receivablesRegister();
ui::QueryConfig payablesQuery();
ui::QueryConfig receivablesQuery();

// The query window of a register numbered by LANCAMENTO: the range of
// numbers, the number, date and history in its grid.
ui::QueryConfig numberedQuery(const QString& windowClass, const QString& caption, const QString& entity, const QString& table,
    const QString& detail, const QString& numberCaption, const QString& dateCaption, const QString& browseCaption);

// Confirma's checks of the back-office registers; false after telling (the
// field focused). A day of 1900 or later, rewritten dd/mm/yyyy:
bool dayChecked(ui::RegisterWindow& w, const QString& column, const QString& detail);
// An account of `Conta` (the list emptied when not):
bool accountChecked(ui::RegisterWindow& w, const QString& column, const QString& detail);
// An amount typed (0 is one):
bool valueGiven(ui::RegisterWindow& w, const QString& column, const QString& detail);

// Plugs the back-office windows into their menu entries.
void registerWindows(ui::FunctionWindows& windows);

} // namespace qv::finance
