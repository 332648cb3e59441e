#pragma once
#include "platform/report/document.h"
#include "reports/builtquery.h"

#include <QDate>
#include <memory>
#include <optional>

namespace qv::report {
class Report;
}

// The payers of one month: the activity months (RecebAtividade) or the fee or
// plan months (RECEB) members paid, grouped by what they paid for, as a
// listing with the amounts or as a grid of boxes to tick by hand.

namespace qv::reports {

enum class PayersKind { Activities, Fees, Plans };
enum class NewOrReturning { New, Returning, All };

struct PayersChoice {
    PayersKind kind = PayersKind::Activities;
    int month = 0; // 1 to 12
    int year = 0;
    QString code; // empty: every activity, fee or plan
    QString description; // with the code: the stored description must match too
    QString turma; // empty: any class
    // The payment days: none (0) any; the first alone or both ends a range.
    int firstDay = 0;
    int lastDay = 0;
    bool byName = false;
    bool competencia = true; // by the month paid for; else by the payment date
    bool grid = false;
    NewOrReturning members = NewOrReturning::All; // fees and plans only
};

// The distinct codes and descriptions ever paid, for the list to choose from.
BuiltQuery payersList(PayersKind kind);
// RELATORIO_COMPETENCIA_ATIVIDADES, RELATORIO_ATIVIDADES, RELATORIO_MODALIDADES.
BuiltQuery payersQuery(const PayersChoice& c, const db::Dialect& d);

// The "Dia:" text: "5", "Todos" or "1 á 15".
QString paymentDayText(int firstDay, int lastDay);

// TFRMREIMPATIVIDADES, TFRMREIMPMODALIDADES and TFRMREIMPGRADE.
std::unique_ptr<report::Report> payersLayout(const PayersChoice& c);
// The detail of "Nenhum resultado encontrado !".
QString payersEmptyDetail(const PayersChoice& c);
// None when no row is found. Throws db::DbError.
std::optional<report::Document> payersDocument(db::Connection& c, const PayersChoice& choice);

} // namespace qv::reports
