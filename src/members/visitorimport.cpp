/*
 * Builds a new member's data from a visitor's row and photo, and removes that visitor when the
 * member is saved. importVisitor only reads, so an import given up halfway leaves the visitor in
 * place; deleteImportedVisitor does its work as steps of the caller's Posting.
 */
#include "members/visitorimport.h"

#include "core/dates.h"
#include "members/photostore.h"
#include "platform/db/posting.h"
#include "platform/db/rows.h"

namespace qv::members {

std::optional<ImportedVisitor> importVisitor(db::Connection& c, const QString& matricula)
{
    const std::optional<MemberRow> visitor = MemberList(c, kVisitors).read(matricula);
    if (!visitor)
        return std::nullopt;
    ImportedVisitor out;
    out.matricula = matricula;
    out.name = visitor->value(QStringLiteral("NOME")).toString();
    // These columns have the same name on both sides; the telephone and the birth date are handled
    // apart below.
    for (const char* column : { "NOME", "SEXO", "ENDERECO", "BAIRRO", "CIDADE", "ESTADO", "CEP", "EMAIL", "PUBLICIDADE",
             "RECEBER_EMAIL", "IDENTIDADE", "CPF" }) {
        const QString name = QString::fromLatin1(column);
        out.member.insert(name, visitor->value(name));
    }
    out.member.insert(QStringLiteral("TELEFONE_CELULAR"), visitor->value(QStringLiteral("TELEFONE")));
    const QDate birth = db::dateFromDatabase(visitor->value(QStringLiteral("DATA_NASCIMENTO")));
    // A stored 30/12/1899 becomes null, while 01/01/1900 is kept.
    out.member.insert(QStringLiteral("DATA_NASCIMENTO"), birth.isValid() && birth.year() > 1899 ? QVariant(birth) : QVariant());
    out.USUARIO_VISITANTE = visitor->value(QStringLiteral("USUARIO")).toString();
    out.RECEPCIONISTA_VISITANTE = visitor->value(QStringLiteral("RECEPCIONISTA")).toString();
    out.photo = visitorPhoto(c, matricula);
    return out;
}

QString importQuestion(const QString& name)
{
    return QStringLiteral("Visitante : ") + name.trimmed() + QStringLiteral("\n\r") + QStringLiteral("Deseja fazer importação?");
}

void deleteImportedVisitor(db::Posting& p, const QString& matricula)
{
    db::Connection& c = p.db();
    const db::Params key = { { QStringLiteral(":M"), matricula } };
    // Both lambdas borrow key and c from this call, so a step has to run before the function
    // returns.
    p.step(kVisitors, [&] {
        // A visitor removed meanwhile at another desk is not imported twice.
        if (c.exec(QStringLiteral("DELETE FROM Visitantes WHERE MATRICULA = :M"), key) == 0)
            throw db::DbError(QStringLiteral("Visitantes sem a matrícula ") + matricula);
    });
    // Visitors of older copies may have no photo row.
    p.step(QStringLiteral("FotosVisitantes"),
        [&] { c.exec(QStringLiteral("DELETE FROM FotosVisitantes WHERE MATRICULA = :M"), key); });
}

} // namespace qv::members
