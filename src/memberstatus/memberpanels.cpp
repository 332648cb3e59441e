/*
 * Reads and saves a member's notes and builds the text of his family panel. Notes leave as a
 * MemberNotes and come back through saveNotes, which writes them to ALUNOS and to the active or
 * inactive table in one posting. The family text takes two steps: the member is first traced to
 * his group's holder, then the holder and his dependants are read.
 */
#include "memberstatus/memberpanels.h"

#include "core/money.h"
#include "core/routines.h"
#include "platform/db/dberror.h"
#include "platform/db/posting.h"
#include "platform/db/rows.h"

namespace qv::memberstatus {
namespace {

// saveNotes pairs these names with its values array by position, so both must change together; the
// 7 in its loop is the length of both.
const char* const kNoteColumns[]
    = { "HISTORICO", "OBSERVACAO", "TELEFONE", "TELEFONE_CELULAR", "PUBLICIDADE", "EMAIL", "MENSAGEM" };

QString discount(const QVariant& v)
{
    return Money::fromVariant(v).format(QStringLiteral("#,##0.00"));
}

} // namespace

std::optional<MemberNotes> readNotes(db::Connection& c, const QString& matricula)
{
    db::Query q(c,
        QStringLiteral("SELECT HISTORICO, OBSERVACAO, TELEFONE, TELEFONE_CELULAR, PUBLICIDADE, EMAIL, MENSAGEM "
                       "FROM ALUNOS WHERE MATRICULA = :M"));
    q.bind(QStringLiteral(":M"), matricula);
    if (!q.first())
        return std::nullopt;
    return MemberNotes { q.text(QStringLiteral("HISTORICO")), q.text(QStringLiteral("OBSERVACAO")),
        q.text(QStringLiteral("TELEFONE")), q.text(QStringLiteral("TELEFONE_CELULAR")), q.text(QStringLiteral("PUBLICIDADE")),
        q.text(QStringLiteral("EMAIL")), q.text(QStringLiteral("MENSAGEM")) };
}

bool saveNotes(db::Connection& c, const QString& matricula, const MemberNotes& n)
{
    const QString values[]
        = { n.HISTORICO, n.OBSERVACAO, digitsOf(n.TELEFONE), digitsOf(n.TELEFONE_CELULAR), n.PUBLICIDADE, n.EMAIL, n.MENSAGEM };
    db::Values row;
    for (int i = 0; i < 7; ++i)
        row.append({ QString::fromLatin1(kNoteColumns[i]), values[i] });
    const db::Params key { { QStringLiteral(":MMATRICULA"), matricula } };
    const QString where = QStringLiteral("MATRICULA = :MMATRICULA");
    // Every failure is the database's ("Banco de Dados"), whichever table refused.
    return db::post(c, [&](db::Posting&) {
        // Throwing turns a number that matches no row into a database failure, so post does not
        // give Committed and saveNotes returns false.
        if (db::updateRows(c, QStringLiteral("ALUNOS"), row, where, key) == 0)
            throw db::DbError(QStringLiteral("ALUNOS: nenhuma linha alterada"));
        // A member is in one of the two; the other changes no row.
        db::updateRows(c, QStringLiteral("AlunosAtivos"), row, where, key);
        db::updateRows(c, QStringLiteral("AlunosInativos"), row, where, key);
        return true;
    }) == db::PostingResult::Committed;
}

FamilyLines MOSTRA_TITULAR_DEPENDENTE(db::Connection& c, const QString& matricula)
{
    FamilyLines f { QStringLiteral("Titular / Dependentes"), {} };
    QString holder = matricula;
    // Gives the group's MATRICULA for a number found in the named column, or nothing. A column
    // name cannot be bound, so it is pasted into the SQL and must stay a literal from this
    // function.
    const auto has = [&](const char* column, const QString& number) {
        db::Query q(c,
            QStringLiteral("SELECT MATRICULA FROM AlunosDependentes WHERE %1 = :M").arg(QLatin1String(column))
                + c.dialect().limit(1));
        q.bind(QStringLiteral(":M"), number);
        return q.first() ? std::optional<QString>(q.text(QStringLiteral("MATRICULA"))) : std::nullopt;
    };
    // The holder column is tried first, so a member who is both a holder and another's dependant
    // is shown with his own group.
    if (!has("MATRICULA", holder)) {
        const std::optional<QString> group = has("DEPENDENTE", holder);
        if (!group)
            return f;
        holder = *group;
    }
    db::Query h(c, QStringLiteral("SELECT MATRICULA, NOME, DESCONTO FROM ALUNOS WHERE MATRICULA = :M"));
    h.bind(QStringLiteral(":M"), holder);
    f.title = h.first() ? QStringLiteral("Titular - %1 %2 %3")
                              .arg(h.text(QStringLiteral("MATRICULA")), h.text(QStringLiteral("NOME")),
                                  discount(h.value(QStringLiteral("DESCONTO"))))
                        : QStringLiteral("Titular - ") + holder;
    // Dependants no longer among the members are left out uncounted.
    db::Query d(c,
        QStringLiteral("SELECT A.MATRICULA, A.NOME, A.DESCONTO FROM AlunosDependentes D "
                       "JOIN ALUNOS A ON A.MATRICULA = D.DEPENDENTE WHERE D.MATRICULA = :M ORDER BY D.DEPENDENTE")
            + c.dialect().limit(13));
    d.bind(QStringLiteral(":M"), holder).exec();
    // The size is read before the line is appended, so the first dependant is numbered 01. The
    // three texts go in through one arg call, which keeps a name containing %3 from being taken
    // for a placeholder.
    while (d.next())
        f.lines << QStringLiteral("%1 - %2 %3 %4")
                       .arg(f.lines.size() + 1, 2, 10, QLatin1Char('0'))
                       .arg(d.text(QStringLiteral("MATRICULA")), d.text(QStringLiteral("NOME")).left(30),
                           discount(d.value(QStringLiteral("DESCONTO"))));
    return f;
}

} // namespace qv::memberstatus
