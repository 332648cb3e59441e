/*
 * Turns a suspension's start date into a kept period and credit days, lifts a suspension into a
 * repasse date, and takes an open suspension back from the history table. The results go into the
 * caller's member row and, except for the recovery, into SuspensionEdit; nothing here writes to
 * the database. leaveSuspensionStart asks keptUntil for the end of the period and stores the days
 * up to it as credit, which liftSuspension later reads back from the row to date the repasse.
 */
#include "members/suspension.h"

#include "core/dates.h"
#include "core/messages.h"
#include "members/alunoscopy.h"
#include "platform/db/rows.h"

namespace qv::members {
namespace {

const QString kStart = QStringLiteral("DATA_TRANCAMENTO");
const QString kKept = QStringLiteral("PRAZO_TRANCAMENTO");
const QString kCredit = QStringLiteral("DIAS_TRANCAMENTO");
const QString kTerm = QStringLiteral("DIAS_PRAZO_TRANCAMENTO");
const QString kRepasse = QStringLiteral("REPASSE");

// An empty date comes back as a null QDate, so the rules below need only test isValid().
QDate suspensionDate(const MemberRow& m, const QString& column)
{
    const QDate d = db::dateFromDatabase(m.value(column));
    return isEmptyDate(d) ? QDate() : d;
}

// The result is false in every case, so a bool rule can tell the user and give up in one return.
bool refuse(const QString& detail, const QString& text = MENSAGENS(12))
{
    MENSAGEM(kInfo, text, detail);
    return false;
}

// The end of the kept period from the last paid month, or the repasse date;
// null (told) when there is none.
std::optional<QDate> keptUntil(db::Connection& c, MemberRow& m, SuspensionEdit& s)
{
    // The year sorts before the month, so that 01/2024 counts as later than 12/2023; the first row
    // is then the last paid month.
    db::Query q(c,
        QStringLiteral("SELECT MES, ANO FROM RECEB WHERE MATRICULA = :MMATRICULA ORDER BY ANO DESC, MES DESC")
            + c.dialect().limit(1));
    q.bind(QStringLiteral(":MMATRICULA"), m.value(QStringLiteral("MATRICULA")).toString());
    const QDate repasse = suspensionDate(m, kRepasse);
    // A repasse date in the row outranks the payments: the paid month counts only when there is
    // none.
    if (q.first() && !repasse.isValid()) {
        const QString day = m.value(QStringLiteral("DIA_VENCIMENTO")).toString().trimmed();
        const QString due = day + u'/' + q.text(QStringLiteral("MES")).trimmed() + u'/' + q.text(QStringLiteral("ANO")).trimmed();
        // A due day that the paid month lacks, such as 31 in month 4, gives an invalid date and is
        // refused rather than moved to another day.
        const QDate dueDate(q.text(QStringLiteral("ANO")).toInt(), q.text(QStringLiteral("MES")).toInt(), day.toInt());
        if (!dueDate.isValid()) {
            refuse(QStringLiteral("Dia de vencimento incompatível com o mês - ") + due);
            return std::nullopt;
        }
        // addMonths stops at the month's end: a due date of 31/01/2023 gives 28/02/2023.
        return dueDate.addMonths(1);
    }
    if (repasse.isValid()) {
        // The repasse date is used up here. It leaves the row, and REPASSE_USADO remembers it, so
        // that a second pass for a member without payments is not refused.
        s.REPASSE_USADO = true;
        s.REPASSE_ANTERIOR = QDate();
        m.insert(kRepasse, QVariant());
        return repasse;
    }
    if (!s.REPASSE_USADO) {
        refuse(QStringLiteral("Nenhum pagamento superior ao Trancamento"), MENSAGENS(25));
        return std::nullopt;
    }
    // The repasse date taken earlier in this change still stands.
    return s.PRAZO;
}

} // namespace

QDate suspensionAllowedFrom(const QDate& LIBERADO_TRANCAMENTO, int waitDays)
{
    if (waitDays <= 0 || isEmptyDate(LIBERADO_TRANCAMENTO))
        return {};
    // A last start on 01/03 with a wait of 30 days gives 31/03.
    return LIBERADO_TRANCAMENTO.addDays(waitDays);
}

SuspensionStart leaveSuspensionStart(db::Connection& c, MemberRow& m, SuspensionEdit& s, const QDate& cashDate, int waitDays)
{
    const QDate start = suspensionDate(m, kStart);
    if (start.isValid()) {
        if (start < cashDate) {
            refuse(QStringLiteral("Data de Trancamento menor da Data do caixa"));
            return SuspensionStart::Refused;
        }
        const QDate from = suspensionAllowedFrom(suspensionDate(m, QStringLiteral("LIBERADO_TRANCAMENTO")), waitDays);
        // The wait is measured against the cash date, not the typed start, so typing a later start
        // does not shorten it.
        if (from.isValid() && from > cashDate) {
            refuse(QStringLiteral("Trancamento só poderá ser realizado após a data ") + formatDate(from));
            return SuspensionStart::Refused;
        }
        // Refusals below leave the row and the edit state as they were.
        MemberRow row = m;
        SuspensionEdit edit = s;
        const std::optional<QDate> until = keptUntil(c, row, edit);
        if (!until)
            return SuspensionStart::Refused;
        // A period already over by the start gives no credit rather than a negative one. With
        // 05/2024 paid and due day 10, the period ends on 10/06/2024: a start on 25/05 earns 16
        // days, while one on 20/06 becomes its own end and earns 0.
        const QDate kept = until->isValid() && *until > start ? *until : start;
        edit.start = start;
        edit.PRAZO = kept;
        edit.DIAS_CREDITO = int(start.daysTo(kept));
        edit.DIAS_PRAZO = row.value(kTerm).toInt();
        row.insert(kKept, kept);
        row.insert(kCredit, edit.DIAS_CREDITO);
        row.insert(kTerm, edit.DIAS_PRAZO);
        m = row;
        s = edit;
    } else {
        // No suspension: nothing kept, and no kept period left for the save.
        m.insert(kStart, QVariant());
        m.insert(kKept, QVariant());
        m.insert(kCredit, 0);
        m.insert(kTerm, 0);
        s.start = QDate();
        s.PRAZO = QDate();
        s.DIAS_CREDITO = 0;
        s.DIAS_PRAZO = 0;
    }
    // Without a valid REPASSE_ANTERIOR the row keeps no repasse date, and this holds for a cleared
    // start too.
    if (!s.REPASSE_ANTERIOR.isValid())
        m.insert(kRepasse, QVariant());
    return start.isValid() ? SuspensionStart::Started : SuspensionStart::Cleared;
}

bool liftSuspension(MemberRow& m, SuspensionEdit& s, const QDate& cashDate)
{
    s.DIAS_PRAZO = m.value(kTerm).toInt();
    m.insert(kTerm, s.DIAS_PRAZO);
    const QDate start = suspensionDate(m, kStart);
    if (!start.isValid())
        return refuse(QStringLiteral("Data de Trancamento"));
    const int credit = m.value(kCredit).toInt();
    // Lifted on 20/03 with 16 days of credit, the repasse date is 05/04. Without credit the row's
    // repasse date stays as it is, unless the term has run out.
    if (credit > 0)
        m.insert(kRepasse, cashDate.addDays(credit));
    const QDate limit = start.addDays(s.DIAS_PRAZO);
    // A term of 0 sets no limit. With a start on 01/03 and 30 days the limit is 31/03: lifting on
    // that day keeps the credit, while on 01/04 the repasse date just set is taken away again.
    if (s.DIAS_PRAZO > 0 && cashDate > limit) {
        m.insert(kRepasse, QVariant());
        MENSAGEM(kInfo, QStringLiteral("Fim de prazo!"), QStringLiteral("Créditos de Destrancamento \n\r") + formatDate(limit));
    }
    // The start has to be saved here, before the lines below empty it in both the state and the
    // row.
    s.TRANCAMENTO_LIBERADO = start;
    s.start = QDate();
    s.PRAZO = QDate();
    s.DIAS_CREDITO = 0;
    s.DIAS_PRAZO = 0;
    m.insert(kStart, QVariant());
    m.insert(kKept, QVariant());
    m.insert(kCredit, QVariant());
    m.insert(kTerm, QVariant());
    return true;
}

bool takeOpenSuspension(db::Connection& c, MemberRow& m)
{
    const QString matricula = m.value(QStringLiteral("MATRICULA")).toString();
    // A start already in the row wins over the history, so a second call after a successful one
    // changes nothing.
    if (matricula.isEmpty() || suspensionDate(m, kStart).isValid())
        return false;
    db::Query q(c,
        QStringLiteral("SELECT TRANCAMENTO, PRAZO, DIAS_PRAZO_TRANCAMENTO FROM HistoricoTrancamento "
                       "WHERE MATRICULA = :MMATRICULA AND LIBERADO IS NULL ORDER BY TRANCAMENTO DESC")
            + c.dialect().limit(1));
    q.bind(QStringLiteral(":MMATRICULA"), matricula);
    if (!q.first())
        return false;
    const QDate start = db::dateFromDatabase(q.value(QStringLiteral("TRANCAMENTO")));
    if (isEmptyDate(start))
        return false;
    const QDate prazo = db::dateFromDatabase(q.value(QStringLiteral("PRAZO")));
    // A missing PRAZO, or one before the start, falls back to the start, which makes the credit 0
    // and not negative.
    const QDate kept = !isEmptyDate(prazo) && prazo > start ? prazo : start;
    m.insert(kStart, start);
    m.insert(kKept, kept);
    m.insert(kCredit, int(start.daysTo(kept)));
    m.insert(kTerm, q.integer(QStringLiteral("DIAS_PRAZO_TRANCAMENTO")));
    return true;
}

} // namespace qv::members
