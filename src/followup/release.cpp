/*
 * Releases the calls of one past month per list, so that the people called can be listed again.
 * The typed texts become month counts, each count is matched by position with an entry of
 * releasedLists(), and a calendar month of that entry's table is then emptied in its own
 * transaction. The first failure ends the run.
 */
#include "followup/release.h"

#include "core/clock.h"
#include "core/messages.h"
#include "platform/db/posting.h"

namespace qv::followup {

// The order is shared: the months arrive by position, so the edits of the dialog have to be built
// from this same list. Built once, its reference stays valid.
const QList<ReleasedList>& releasedLists()
{
    static const QList<ReleasedList> lists {
        { QStringLiteral("TeleAusentes"), QStringLiteral("EDTAUSENTES"), QStringLiteral("Alunos Ausentes"),
            QStringLiteral("Alunos Ausentes Liberados referente -> "), QStringLiteral("MM-yyyy") },
        { QStringLiteral("TeleEvasao"), QStringLiteral("EDTEVASAO"), QStringLiteral("Evasão de Alunos "),
            QStringLiteral("Evasão de Alunos Liberados referente -> "), QStringLiteral("MM/yyyy") },
        { QStringLiteral("TeleNovos"), QStringLiteral("EDTNOVOS"), QStringLiteral("Alunos Novos"),
            QStringLiteral("Alunos Novos Liberados referente -> "), QStringLiteral("MM/yyyy") },
        { QStringLiteral("TeleRetornos"), QStringLiteral("EDTRETORNOS"), QStringLiteral("Retorno de Alunos"),
            QStringLiteral("Retornos de Alunos Liberados referente -> "), QStringLiteral("MM/yyyy") },
        { QStringLiteral("Visitantes"), QStringLiteral("EDTVISITANTES"), QStringLiteral("Visitamtes"),
            QStringLiteral("Visitantes Liberados referente -> "), QStringLiteral("MM/yyyy") },
        { QStringLiteral("TeleInadimplentes"), QStringLiteral("EDTINADIMPLENTES"), QStringLiteral("Inadimplentes"),
            QStringLiteral("Inadimplentes de Alunos Liberados referente -> "), QStringLiteral("MM/yyyy") },
    };
    return lists;
}

// One number comes out for each text, which keeps the positions. "1 2" becomes 12, and text that
// is no number becomes 0, which releaseCalls() skips.
QList<int> releaseMonths(const QStringList& typed)
{
    QList<int> out;
    for (QString t : typed) {
        t.remove(u' ');
        out << t.toInt(); // digits only reach the edits; empty is 0
    }
    return out;
}

QDate releasedMonth(const QDate& today, int months)
{
    // The last day of May less three months gives the last day of February, not a day in March, so
    // the year and month are right even where the day is clamped.
    return today.addMonths(-months);
}

bool releaseCalls(db::Connection& c, const QList<int>& months)
{
    const QList<ReleasedList>& lists = releasedLists();
    for (qsizetype i = 0; i < lists.size() && i < months.size(); ++i) {
        // 0 means leave this list alone, not the current month.
        if (months.at(i) == 0)
            continue;
        const ReleasedList& list = lists.at(i);
        const QDate day = releasedMonth(Clock::today(), months.at(i));
        // Only that one month is released, not everything older: on 15 May, 2 months give 1 March
        // here and 1 April as the closing bound.
        const QDate first(day.year(), day.month(), 1);
        // A visitor's call sits in the visitor's own row, so the row is kept and its call columns
        // are emptied; in the other tables the dated rows themselves are deleted.
        const bool visitors = list.table == QStringLiteral("Visitantes");
        const QString range = c.dialect().dayRange(
            visitors ? QStringLiteral("DATA_TELE") : QStringLiteral("Data"), QStringLiteral(":JINICIO"), QStringLiteral(":JFIM"));
        const QString sql = visitors ? QStringLiteral("UPDATE Visitantes SET DATA_TELE = NULL, STATUS = NULL, MOTIVO = NULL, "
                                                      "FALTOU_ATIVIDADE = NULL, SUGESTOES = NULL WHERE ")
                + range
                                     : QStringLiteral("DELETE FROM %1 WHERE ").arg(list.table) + range;
        // Each list in a transaction of its own: what was released stays
        // released, and a wait for another desk's row shows its box.
        const db::PostingResult r = db::post(c, list.table, [&](db::Posting& p) {
            p.write(list.table, sql, { { QStringLiteral(":JINICIO"), first }, { QStringLiteral(":JFIM"), first.addMonths(1) } });
            return true;
        });
        if (r != db::PostingResult::Committed)
            return false;
        MENSAGEM(kInfo, MENSAGENS(27), list.detail + first.toString(list.monthFormat));
    }
    return true;
}

} // namespace qv::followup
