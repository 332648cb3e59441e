#pragma once
#include "platform/report/document.h"
#include "reports/builtquery.h"

#include <QDate>
#include <memory>
#include <optional>

namespace qv::report {
class Report;
}

// The shop's sales of a period per product: per group (a summary, or every
// sale line with its discount and profit at the product's current last
// cost) and per member of a range of numbers.

namespace qv::reports {

// group "99": every group.
BuiltQuery RELATORIO_PRODUTOSVENDIDOS(const QDate& first, const QDate& last, const QString& group, const db::Dialect& d);
BuiltQuery RELATORIO_PRODUTOSVENDIDOSDETALHE(const QDate& first, const QDate& last, const QString& group, const db::Dialect& d);
// The member numbers as the window pads them.
BuiltQuery RELATORIO_PRODUTOSVENDIDOS_ALUNO(
    const QDate& first, const QDate& last, const QString& firstMember, const QString& lastMember, const db::Dialect& d);

// TFRMREIMPPRODUTOSVENDIDOS: the summary (portrait) or the detail (landscape).
std::unique_ptr<report::Report> productsSoldLayout(bool detailed, const QString& firstText, const QString& lastText);
// TFRMREIMPPRODUTOSVENDIDOSALUNOS.
std::unique_ptr<report::Report> productsSoldPerMemberLayout(const QString& firstText, const QString& lastText);

// None when the period holds no sale. Throws db::DbError.
std::optional<report::Document> productsSoldDocument(db::Connection& c, const QDate& first, const QDate& last,
    const QString& group, bool detailed, const QString& firstText, const QString& lastText);
std::optional<report::Document> productsSoldPerMemberDocument(db::Connection& c, const QDate& first, const QDate& last,
    const QString& firstMember, const QString& lastMember, const QString& firstText, const QString& lastText);

} // namespace qv::reports
