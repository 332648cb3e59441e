/*
 * Brings inactive members back to the active list. Members are first gathered by collect, which
 * copies what the return needs from the list row, and confirm then runs bringBack for each of them
 * inside one posting. The steps depend on their order: the ALUNOS row is reset before it is copied
 * to AlunosAtivos, and the copy supplies the address for the e-mail. Portal writes are queued on
 * the way and flushed once the posting has committed. The settings are passed in at construction,
 * so all members of a batch share the same return day and due-day rule.
 */
#include "members/reactivation.h"

#include "cashregister/cashdesk.h"
#include "core/globals.h"
#include "members/alunoscopy.h"
#include "members/memberemails.h"
#include "members/memberservices.h"
#include "settingsdata/parameterrow.h"

#include <algorithm>

namespace qv::members {
namespace {

QDate reactivationDate(const MemberRow& m, const char* column)
{
    // An empty date becomes a null QDate, so that later code can rely on isValid() alone.
    const QDate d = db::dateFromDatabase(m.value(QString::fromLatin1(column)));
    return isEmptyDate(d) ? QDate() : d;
}

} // namespace

ReactivationSettings ReactivationSettings::read(db::Connection& c, const QString& receptionist)
{
    using settingsdata::ParameterTable;
    ReactivationSettings s;
    s.cashDate = cashregister::memberCashDate(c);
    s.VENCIMENTOFIXO = settingsdata::setting(c, ParameterTable::Sacvar, QStringLiteral("VENCIMENTOFIXO")).integer();
    s.VINCULAMATRICULA = settingsdata::setting(c, ParameterTable::Sacvar, QStringLiteral("VINCULAMATRICULA")).isOn();
    s.byReceptionist = settingsdata::setting(c, ParameterTable::Sacvar2, QStringLiteral("CONTROLEPORRECEPCIONISTA")).isOn();
    s.receptionist = receptionist;
    return s;
}

bool Reactivation::collect(const MemberRow& inactive)
{
    const QString matricula = inactive.value(QStringLiteral("MATRICULA")).toString();
    // The number identifies a member here. Taking him twice would run bringBack twice and insert
    // two rows in AlunosAtivos.
    for (const Returning& r : collected_)
        if (r.matricula == matricula)
            return false;
    // CPF and e-mail always, whichever way he was found: the portal needs both.
    collected_.append(
        { matricula, inactive.value(QStringLiteral("NOME")).toString(), inactive.value(QStringLiteral("CPF")).toString(),
            inactive.value(QStringLiteral("EMAIL")).toString(), settings_.cashDate, reactivationDate(inactive, "REPASSE"),
            reactivationDate(inactive, "SAIDA"), inactive.value(QStringLiteral("BOLSISTA")).toInt() != 0 });
    return true;
}

db::PostingResult Reactivation::confirm(db::Connection* portal)
{
    QList<Returning> ordered = collected_;
    // Sorts a copy, leaving collected_ in the order shown in the window. The numbers compare as
    // text, so "10" comes before "9".
    std::sort(ordered.begin(), ordered.end(), [](const Returning& a, const Returning& b) { return a.matricula < b.matricula; });
    PortalQueue portalWrites;
    const db::PostingResult result = db::post(c_, [&](db::Posting& p) {
        for (const Returning& r : ordered)
            bringBack(p, r, portalWrites);
        return true;
    });
    // Without a commit the local queue is dropped unsent and collected_ is kept. The result of
    // flush is not passed on: a portal failure still returns Committed.
    if (result == db::PostingResult::Committed) {
        portalWrites.flush(portal);
        collected_.clear();
    }
    return result;
}

void Reactivation::bringBack(db::Posting& p, const Returning& r, PortalQueue& portal)
{
    const LoginGlobals& g = globals();
    const QDate& N = r.DATA_CADASTRADO;
    const db::Params key = byNumber(r.matricula, QStringLiteral(":M"));
    // The ALUNOS row is stamped with either the receptionist or the current user, depending on the
    // setting, never both.
    const db::Values stamp = settings_.byReceptionist ? db::Values { { QStringLiteral("RECEPCIONISTA"), settings_.receptionist } }
                                                      : db::Values { { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() } };

    p.step(QStringLiteral("EntradaSaida"), [&] {
        // A period that starts on the day he comes back is reopened, else a
        // new one starts that day.
        MemberRow back = { { QStringLiteral("MATRICULA"), r.matricula }, { QStringLiteral("DATA_CADASTRADO"), N },
            { QStringLiteral("BOLSISTA"), r.bolsista ? 1 : 0 } };
        // Without a recorded leaving day, the return day N stands in for it.
        ControleEntradaSaida(p.db(), back, r.SAIDA.isValid() ? r.SAIDA : N, N);
    });

    bool hasAlunos = false;
    p.step(QStringLiteral("Alunos"),
        [&] { hasAlunos = c_.scalar(QStringLiteral("SELECT COUNT(*) FROM ALUNOS WHERE MATRICULA = :M"), key).toInt() > 0; });
    // Without an ALUNOS row the reset, the copy, the e-mail and the delete from AlunosInativos are
    // skipped. The membership period, the suspension, the dropout list and the portal are still
    // handled.
    if (hasAlunos) {
        // Runs before the row is read back below, so the active copy gets the cleared values. For
        // the due day, VENCIMENTOFIXO 10 gives 10; with 0 and a cash date of 17 March it is 17.
        p.update(QStringLiteral("ALUNOS"),
            stamp
                + db::Values { { QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), 0 }, { QStringLiteral("DESCONTO"), 0 },
                    { QStringLiteral("CONVENIO"), QStringLiteral("99") }, { QStringLiteral("DIAS_TRANCAMENTO"), 0 },
                    { QStringLiteral("SAIDA"), QVariant() }, { QStringLiteral("DATA_CADASTRADO"), N },
                    { QStringLiteral("DIA_VENCIMENTO"), settings_.dueDay() }, { QStringLiteral("DATA_TRANCAMENTO"), QVariant() },
                    { QStringLiteral("PRAZO_TRANCAMENTO"), QVariant() }, { QStringLiteral("REPASSE"), QVariant() } },
            QStringLiteral("MATRICULA = :M"), key);
        MemberRow active;
        p.step(QStringLiteral("AlunosAtivos"), [&] {
            db::Query q(c_, QStringLiteral("SELECT * FROM ALUNOS WHERE MATRICULA = :M"));
            q.bind(key);
            // The row was counted a moment ago; if it is gone now, the DbError leaves the step
            // before anything is inserted.
            if (!q.first())
                throw db::DbError(QStringLiteral("ALUNOS sem a matrícula ") + r.matricula);
            active = rowOf(q);
            db::Values values;
            // The row is copied column by column with three exceptions. LIBERADO_TRANCAMENTO is
            // left out, DIAS_PRAZO_TRANCAMENTO takes the value of DIAS_TRANCAMENTO, which the
            // update above set to 0, and PAGMATRICULA is 0 with VINCULAMATRICULA on, else 1.
            for (auto [column, v] : memberValues(q)) {
                if (column == QLatin1String("LIBERADO_TRANCAMENTO"))
                    continue;
                if (column == QLatin1String("DIAS_PRAZO_TRANCAMENTO"))
                    v = q.value(QStringLiteral("DIAS_TRANCAMENTO"));
                else if (column == QLatin1String("PAGMATRICULA"))
                    v = settings_.VINCULAMATRICULA ? 0 : 1;
                values.append({ column, v });
            }
            db::insertRow(c_, QStringLiteral("AlunosAtivos"), values);
        });
        p.step(QStringLiteral("MarkintingOnLine"), [&] {
            queueMemberEmail(c_, MemberEmail::Retorno, active.value(QStringLiteral("EMAIL")).toString(),
                active.value(QStringLiteral("RECEBER_EMAIL")).toString());
        });
        p.step(QStringLiteral("AlunosInativos"), [&] {
            // One row goes, the one with the lowest ID: of IDs 4 and 9 for the same member, 4 is
            // deleted and 9 stays.
            c_.exec(
                QStringLiteral("DELETE FROM AlunosInativos WHERE ID = (SELECT MIN(ID) FROM AlunosInativos WHERE MATRICULA = :M)"),
                key);
        });
    }

    p.step(QStringLiteral("HistoricoTrancamento"), [&] {
        db::Values released
            = { { QStringLiteral("LIBERADO"), N }, { QStringLiteral("USUARIO_LIBERADO"), g.USUARIO_ATUAL.str() } };
        // Unlike the stamp on ALUNOS, the receptionist is added here beside the user, not in his
        // place.
        if (settings_.byReceptionist)
            released.append({ QStringLiteral("RECEPCIONISTA_LIBERADO"), settings_.receptionist });
        // Releases the open suspension with the lowest ID. With none open the subquery yields
        // NULL, which equals no ID, so no row changes.
        db::updateRows(c_, QStringLiteral("HistoricoTrancamento"), released,
            QStringLiteral("ID = (SELECT MIN(ID) FROM HistoricoTrancamento WHERE MATRICULA = :M AND LIBERADO IS NULL)"), key);
    });
    p.step(QStringLiteral("TeleEvasao"), [&] { c_.exec(QStringLiteral("DELETE FROM TeleEvasao WHERE MATRICULA = :M"), key); });
    // Only queued here; the portal is contacted in confirm, after the commit.
    portal.upsertMember(r.matricula, r.nome, r.email, r.cpf);
}

} // namespace qv::members
