/*
 * Copies the members registered in a period from the main database into one client's rows in the
 * portal. The members are read into memory first; a single portal transaction then writes the
 * client row, maps the portal's CPFs to row IDs and updates or inserts each member by that map. An
 * error thrown on the way leaves before the commit.
 */
#include "classes/portalcopy.h"

#include "core/routines.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"

#include <QHash>
#include <vector>

namespace qv::classes {
namespace {

struct Member {
    QString matricula, nome, cpf, email;
};

} // namespace

PortalCopyResult copyMembersToPortal(db::Connection& main, db::Connection& portal, qint64 client, const QString& academy,
    const QDate& from, const QDate& to, const std::function<void(int, int)>& progress)
{
    std::vector<Member> members;
    {
        // The block closes the query on the main database before the portal transaction starts.
        db::Query q(main,
            QStringLiteral("SELECT MATRICULA, NOME, CPF, EMAIL FROM AlunosAtivos WHERE %1 ORDER BY MATRICULA")
                .arg(main.dialect().dayRange(
                    QStringLiteral("DATA_CADASTRADO"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL"))));
        // The end bound is the day after to: for a period ending on 31 March it is 1 April, so
        // times during the 31st are included.
        q.bind(QStringLiteral(":MINICIAL"), from).bind(QStringLiteral(":MFINAL"), to.addDays(1)).exec();
        while (q.next())
            members.push_back({ q.text(QStringLiteral("MATRICULA")), q.text(QStringLiteral("NOME")),
                q.text(QStringLiteral("CPF")), q.text(QStringLiteral("EMAIL")) });
    }

    PortalCopyResult result;
    db::Transaction tx(portal);
    const db::Params byClient { { QStringLiteral(":JCLIENTE"), client } };
    // Update first, and insert only when no client row was touched.
    if (db::updateRows(portal, QStringLiteral("clientes"), { { QStringLiteral("academia"), academy } },
            QStringLiteral("cod_cliente = :JCLIENTE"), byClient)
        == 0)
        db::insertRow(portal, QStringLiteral("clientes"),
            { { QStringLiteral("cod_cliente"), client }, { QStringLiteral("academia"), academy } });

    // The client's portal members by CPF, read once.
    QHash<QString, QVariant> rows;
    {
        db::Query q(portal, QStringLiteral("SELECT ID, CPF FROM Alunos WHERE cliente = :JCLIENTE"));
        q.bind(byClient).exec();
        while (q.next())
            rows.insert(q.text(QStringLiteral("CPF")), q.value(QStringLiteral("ID")));
    }
    const int total = int(members.size());
    for (int i = 0; i < total; ++i) {
        const Member& m = members[size_t(i)];
        QString cpf = m.cpf.trimmed();
        // The map is searched by plain text, so punctuation is taken out first; a formatted CPF
        // would miss its row and be added again.
        if (cpf.contains(u'-') || cpf.contains(u'.'))
            cpf = LIMPA_CPF(cpf);
        if (!VALIDA_CPF(cpf)) {
            ++result.skipped;
        } else {
            const db::Values values { { QStringLiteral("cliente"), client }, { QStringLiteral("Email"), m.email },
                { QStringLiteral("Matricula"), m.matricula }, { QStringLiteral("Nome"), m.nome } };
            if (const auto found = rows.constFind(cpf); found != rows.cend()) {
                // The row was there when the map was read, so no row changed means it has gone;
                // throwing gives up the whole copy.
                if (db::updateRows(portal, QStringLiteral("Alunos"), values, QStringLiteral("ID = :ID"),
                        { { QStringLiteral(":ID"), *found } })
                    == 0)
                    throw db::DbError(QStringLiteral("Alunos: nenhuma linha alterada"));
            } else {
                db::Values added = values;
                added.append({ QStringLiteral("CPF"), cpf });
                // The new ID joins the map, so a second member with the same CPF updates this row
                // instead of adding another. The later MATRICULA wins, and both count as copied.
                rows.insert(cpf, db::insertRow(portal, QStringLiteral("Alunos"), added, QStringLiteral("ID")));
            }
            ++result.copied;
        }
        if (progress)
            progress(i + 1, total);
    }
    tx.commit();
    return result;
}

} // namespace qv::classes
