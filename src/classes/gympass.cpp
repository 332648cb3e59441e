/*
 * Gives a member a release for one day or takes it back, depending on whether a row for that
 * member and day already exists. The look-up and the removal share one condition and one set of
 * parameters, so the rows that count as a release are exactly the rows deleted. Each write runs in
 * a posting after the user has said yes, and the posting's result is turned into the Release
 * value.
 */
#include "classes/gympass.h"
#include "classes/utf8.h"

#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/posting.h"
#include "platform/db/transaction.h"

namespace qv::classes {
namespace {

const QString kTable = QStringLiteral("LiberaGympass");

// The day's rows of the member; the day as a range, so that a row stamped
// with a time of day still counts.
QString ofTheDay(const db::Connection& c)
{
    return s("(%1) AND (Matricula = :JMATRICULA)").arg(c.dialect().dayRange(s("Data"), s(":JDATA"), s(":JDIA_SEGUINTE")));
}

// The names must match those in ofTheDay. For 10 March the bounds are 10 March and 11 March.
db::Params dayParams(const QString& matricula, const QDate& day)
{
    return { { s(":JDATA"), day }, { s(":JDIA_SEGUINTE"), day.addDays(1) }, { s(":JMATRICULA"), matricula } };
}

} // namespace

bool releasedOn(db::Connection& c, const QString& matricula, const QDate& day)
{
    db::Query q(c, s("SELECT Matricula FROM LiberaGympass WHERE ") + ofTheDay(c) + c.dialect().limit(1));
    q.bind(dayParams(matricula, day));
    return q.first();
}

Release releaseOrTakeBack(
    db::Connection& c, const QString& matricula, const QString& name, const QDate& day, const QString& operador)
{
    if (!releasedOn(c, matricula, day)) {
        if (MENSAGEM(s("?"), s("Libera Aluno(a) ?"), matricula + s(" - ") + name) != IDYES)
            return Release::Declined;
        const db::PostingResult r = db::post(c, [&](db::Posting& p) {
            // Another desk may have released him while the question was open.
            bool released = false;
            // The lock comes before the second look-up: the other way round, a desk could insert
            // between the look and the lock, and the member would have two rows.
            p.step(kTable, [&] {
                db::lockTable(p.db(), kTable);
                released = releasedOn(p.db(), matricula, day);
            });
            if (released)
                return p.refuse(s("Aluno já Liberado"));
            p.insert(kTable,
                { { s("Matricula"), matricula }, { s("Data"), day }, { s("Operador"), operador },
                    { s("Usuario"), globals().USUARIO_ATUAL.str() } });
            return true;
        });
        if (r == db::PostingResult::Refused)
            return Release::AlreadyReleased;
        return r == db::PostingResult::Committed ? Release::Released : Release::Failed;
    }
    if (MENSAGEM(s("?"), s("Aluno já Liberado"), s("Deseja Excluir Liberação ?")) != IDYES)
        return Release::Kept;
    // No second look-up here: the number of deleted rows tells whether the release was still
    // there, and zero throws, so the outcome is Failed.
    const db::PostingResult r = db::post(c, [&](db::Posting& p) {
        p.step(kTable, [&] {
            // Another desk took it back meanwhile: nothing was removed here.
            if (p.db().exec(s("DELETE FROM LiberaGympass WHERE ") + ofTheDay(c), dayParams(matricula, day)) == 0)
                throw db::DbError(s("nenhuma linha excluída"));
        });
        return true;
    });
    return r == db::PostingResult::Committed ? Release::Removed : Release::Failed;
}

} // namespace qv::classes
