#pragma once
#include "members/memberlookups.h"

namespace qv::db {
class Posting;
}

namespace qv::members {

inline const QString kVisitors = QStringLiteral("Visitantes");

// A registered visitor as a new member takes him: his data in the member's
// columns (his telephone as the mobile, a birth year before 1900 as no
// date), the codes of whoever registered him, and his photo.
struct ImportedVisitor {
    QString matricula;
    QString name;
    MemberRow member;
    QString USUARIO_VISITANTE, RECEPCIONISTA_VISITANTE;
    QByteArray photo; // empty: none
};
// None when no visitor has the number. Throws db::DbError.
std::optional<ImportedVisitor> importVisitor(db::Connection& c, const QString& matricula);

// The question asked before an import: "Visitante : " + name, then "Deseja fazer importação?".
QString importQuestion(const QString& name);

// The member's save removes the visitor he was imported from: his row and
// his photo row, each step under its table's name.
void deleteImportedVisitor(db::Posting& p, const QString& matricula);

} // namespace qv::members
