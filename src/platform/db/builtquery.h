#pragma once
#include "platform/db/connection.h"

namespace qv::db {

// A statement and the values it binds, built without a widget so that tests
// read what a run would ask the database.
struct BuiltQuery {
    QString sql;
    Params params;
    Query query(Connection& c) const
    {
        Query q(c, sql);
        q.bind(params);
        return q;
    }
};

} // namespace qv::db

namespace qv::db {

// The conditions of a statement built line by line: the first one opens with
// WHERE, each later one with AND, and each stands in brackets, so that a
// condition holding an OR ("the value, or blank") never lets rows past the
// conditions after it.
class Conditions {
public:
    Conditions& add(const QString& condition)
    {
        sql_ += (sql_.isEmpty() ? QStringLiteral(" WHERE (") : QStringLiteral(" AND (")) + condition + u')';
        return *this;
    }
    bool isEmpty() const { return sql_.isEmpty(); }
    const QString& sql() const { return sql_; }

private:
    QString sql_;
};

} // namespace qv::db
