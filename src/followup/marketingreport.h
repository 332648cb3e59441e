#pragma once
#include "platform/db/builtquery.h"
#include "platform/report/document.h"

#include <QDate>
#include <memory>
#include <optional>

namespace qv::report {
class Report;
}

// The marketing manager's report: per member of staff and call date, the
// people of one follow-up list whose latest call lies in a period.

namespace qv::followup {

// RGTIPOALUNO, in its order.
enum class MarketingList { Absent, Dropouts, New, Returning, Visitors, Defaulters };

struct MarketingChoice {
    QDate first, last;
    MarketingList list = MarketingList::Absent;
    bool receptionists = false; // CONTROLEPORRECEPCIONISTA "Sim"
    QString staff = QStringLiteral("TODOS"); // or "code - name"
    QString situation = QStringLiteral("Todas"); // or one outcome
};

// RELATORIO_MARKETING: QRYAUSENTES_RETORNOS_MARKETING, QRYNOVOS_MARKETING or
// QRYVISITANTES_MARKETING, ordered by person, call day and number.
db::BuiltQuery RELATORIO_MARKETING(const MarketingChoice& c, const db::Dialect& d);
// TFRMREIMPMTELE_MARKETING: QuickRep1 (member lists), QuickRep2 (new), QuickRep3 (visitors).
std::unique_ptr<report::Report> marketingLayout(const MarketingChoice& c, const QString& firstText, const QString& lastText);
// None without rows. Throws db::DbError.
std::optional<report::Document> marketingDocument(
    db::Connection& c, const MarketingChoice& choice, const QString& firstText, const QString& lastText);

} // namespace qv::followup
