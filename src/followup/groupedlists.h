#pragma once
#include "platform/report/report.h"

#include <QString>
#include <QStringList>

// What the evasion list and the list of new and returning members share:
// the choice of grouping by activity, monthly fee or plan (or none), the
// join of the chosen table and the print layouts grouped by date and code.

namespace qv::followup {

// RGTIPO, in its order.
enum class Grouping { Activity, Fee, Plan, List };

// "Atividade", "Mensalidade", "Plano", "Listagem".
const QStringList& groupingItems();

// The join of the grouping's table (alias B: CODIGO, DESCRICAO) to the
// members A: the member's activities, his fee or his plan. None for List.
QString groupingJoin(Grouping g);

struct GroupedLayout {
    Grouping grouping = Grouping::Activity;
    QString dateColumn; // the rows come in its order; its groups
    QString shownDate; // the date their header prints; dateColumn when empty
    // Two lines a member, the observation at the end of the second.
    bool observation = false;
    // Per date "Total de Aluno(s) : " and "Total Geral de Aluno(s) : " at the end.
    bool totals = true;
};

// Column heads, bands and totals of a list grouped by date, then by code
// (the code and the description in its header, its count in its footer).
// The report's page header is the caller's.
void groupedListBands(report::Report& r, const GroupedLayout& g);
// The plain list's heads, detail and summary (summaryLabel with the count).
void plainListBands(report::Report& r, bool observation, const QString& summaryLabel);

} // namespace qv::followup
