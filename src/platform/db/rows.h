#pragma once
#include "platform/db/connection.h"

#include <QList>
#include <QPair>
#include <functional>

namespace qv::db {

// Column values of a row to write, in the order given.
using Values = QList<QPair<QString, QVariant>>;

// Texts longer than their column are cut to its width, as the shared database
// has always done silently; PostgreSQL would otherwise refuse the row.
QVariant fitToColumn(const QString& table, const QString& column, const QVariant& value);

// INSERT of one row. Returns the new identity value when the table has one
// (asked for by name), otherwise an invalid QVariant.
QVariant insertRow(Connection& c, const QString& table, const Values& values, const QString& identityColumn = QString());

// Rows of one table with the same columns in one statement: one round trip
// for the lot on a server across a network.
void insertRows(Connection& c, const QString& table, const QList<Values>& rows);

// UPDATE table SET values WHERE where; returns the rows changed.
int updateRows(Connection& c, const QString& table, const Values& values, const QString& where, const Params& params = {});

// The statements of the three above, bound and not yet run.
Query insertStatement(Connection& c, const QString& table, const Values& values, const QString& identityColumn = QString());
// Each statement of insertRows, bound, handed to run.
void insertStatements(Connection& c, const QString& table, const QList<Values>& rows, const std::function<void(Query&)>& run);
Query updateStatement(Connection& c, const QString& table, const Values& values, const QString& where, const Params& params = {});

} // namespace qv::db
