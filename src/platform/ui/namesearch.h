#pragma once
#include <QString>

namespace qv::db {
class Dialect;
}

namespace qv::ui {

// Searches by name ignore case and accents, on either engine: "agu" finds
// "ÁGUA MINERAL", "joao" finds "JOÃO".
//
//   db::Query q(db, "SELECT CODIGO FROM Produtos WHERE " + nameMatches(db.dialect(), "DESCRICAO", ":N"));
//   q.bind(":N", namePattern(typed));

// The condition that the column matches the pattern bound to the parameter.
QString nameMatches(const db::Dialect& dialect, const QString& column, const QString& param);
// The pattern of the names that begin with what was typed, or that hold it anywhere.
QString namePattern(const QString& typed, bool anywhere = false);

} // namespace qv::ui
