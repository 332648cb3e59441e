#pragma once
#include "platform/db/connection.h"
#include "platform/report/document.h"

#include <QString>
#include <memory>
#include <optional>

namespace qv::report {
class Report;
}

// The sheet a stock count is written on: every product of one group, or of
// every group with a total per group, with a blank to write the count in.

namespace qv::shop {

// The products of the group ("99": every group), in group order; products
// whose group has no row in Grupo are left out.
db::Query countMapQuery(db::Connection& c, const QString& group);
// TFRMIMPMAPACONTAGEMESTOQUE: one group with a total at the end, or every
// group with a header and a total each. groupText is the header's
// "GRUPO 05 - BEBIDAS" as the window shows it.
std::unique_ptr<report::Report> countMapLayout(bool allGroups, const QString& groupCode, const QString& groupText);
// None when no product is listed. Throws db::DbError.
std::optional<report::Document> countMapDocument(db::Connection& c, const QString& group, const QString& groupText);

} // namespace qv::shop
