/*
 * Supplies the data side of the telephone follow-up lists: which people are still to be called,
 * and how one call is read, checked and written. A caller gets a Candidates condition for its
 * list, opens the chosen person with openCall, passes the edited Call through checkCall and hands
 * it to saveCall. A CallLog value steers these steps, so lists differ by their settings and not by
 * their code. The lists and the saving meet in the outcome kContactMade: once it stands in STATUS,
 * the list conditions leave that person out. Conditions name the person's table "a" and carry
 * their values as named parameters.
 */
#include "followup/telecall.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "memberstatus/defaulters.h"
#include "platform/db/rows.h"
#include "platform/db/schema.h"

namespace qv::followup {
namespace {

// Fields not set here keep the defaults of CallLog: the date column "Data", the shared contact
// columns, and upperReturn and ownRow off. The names end up inside SQL text, so only fixed
// identifiers may be passed.
CallLog makeLog(const char* table, const char* listTable, const char* mirrorTable, QStringList answers, bool askReturn)
{
    CallLog log;
    log.table = QString::fromLatin1(table);
    log.listTable = QString::fromLatin1(listTable);
    log.mirrorTable = QString::fromLatin1(mirrorTable);
    log.answers = std::move(answers);
    log.askReturn = askReturn;
    return log;
}

QStringList absentAnswers()
{
    return { QStringLiteral("ATIVIDDES"), QStringLiteral("MOTIVO"), QStringLiteral("ATENDIMENTO"),
        QStringLiteral("ATENDIMENTO_QUE"), QStringLiteral("SUGESTOES"), QStringLiteral("RETORNO") };
}

// The fee or plan the member's row must name in the catalogue.
QString feeCondition(const FeeFilter& fee, db::Params& params)
{
    // With no filter the condition stays empty, so a member whose code is not in the catalogue is
    // still listed. Fee or Plan with an empty code is stricter: the catalogue row must exist.
    if (fee.kind == FeeFilter::All)
        return QString();
    const bool plan = fee.kind == FeeFilter::Plan;
    // The text begins with " AND ", so it can only follow a condition that is already there. Plan
    // with code "012" gives " AND EXISTS (SELECT 1 FROM Planos B WHERE B.CODIGO = a.PLANOS AND
    // B.CODIGO = :JCODIGO)" with "012" bound to :JCODIGO.
    QString sql = QStringLiteral(" AND EXISTS (SELECT 1 FROM %1 B WHERE B.CODIGO = a.%2")
                      .arg(plan ? QStringLiteral("Planos") : QStringLiteral("Mensalidades"),
                          plan ? QStringLiteral("PLANOS") : QStringLiteral("MODALIDADE"));
    // Either run of X means every code. The placeholder and its parameter are added in the same
    // branch, so the text and the parameter list stay in step.
    if (!fee.code.isEmpty() && fee.code != QStringLiteral("XXX") && fee.code != QStringLiteral("XX")) {
        sql += QStringLiteral(" AND B.CODIGO = :JCODIGO");
        params << db::Param(QStringLiteral(":JCODIGO"), fee.code);
    }
    return sql + QStringLiteral(")");
}

} // namespace

const QStringList& outcomes()
{
    // The first entry is the constant itself and not a second spelling of it, because notContacted
    // compares the saved STATUS with that exact text.
    static const QStringList list { kContactMade, QStringLiteral("Deixei recado"), QStringLiteral("Número não atualizado"),
        QStringLiteral("Contato não realizado"), QStringLiteral("Já tentei hoje") };
    return list;
}

const QStringList& contactColumns()
{
    static const QStringList list { QStringLiteral("HISTORICO"), QStringLiteral("OBSERVACAO"), QStringLiteral("TELEFONE"),
        QStringLiteral("TELEFONE_CELULAR"), QStringLiteral("PUBLICIDADE"), QStringLiteral("EMAIL"), QStringLiteral("MENSAGEM") };
    return list;
}

const CallLog& absentLog()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The same holds for the other logs below.
    static const CallLog log = makeLog("TeleAusentes", "AlunosAtivos", "ALUNOS", absentAnswers(), true);
    return log;
}

const CallLog& returningLog()
{
    static const CallLog log = makeLog("TeleRetornos", "AlunosAtivos", "ALUNOS", absentAnswers(), true);
    return log;
}

const CallLog& newLog()
{
    // RETORNO is not among these answers, so askReturn has to be off: checkCall would otherwise
    // find it empty and refuse the call.
    static const CallLog log = makeLog("TeleNovos", "AlunosAtivos", "ALUNOS",
        { QStringLiteral("ATIVIDDES"), QStringLiteral("PROFESSOR"), QStringLiteral("ACOMPANHANDO"), QStringLiteral("SERIE"),
            QStringLiteral("ATENDIMENTO"), QStringLiteral("ATENCAO") },
        false);
    return log;
}

const CallLog& dropoutLog()
{
    static const CallLog log = [] {
        // The dropouts are listed from ALUNOS, so that row must exist when a call is saved, while
        // AlunosInativos is only the mirror and may lack the member. For the defaulters the mirror
        // is AlunosAtivos.
        CallLog l = makeLog("TeleEvasao", "ALUNOS", "AlunosInativos", absentAnswers(), true);
        l.upperReturn = true;
        return l;
    }();
    return log;
}

const CallLog& defaulterLog()
{
    static const CallLog log = [] {
        CallLog l = makeLog("TeleInadimplentes", "ALUNOS", "AlunosAtivos", absentAnswers(), true);
        l.upperReturn = true;
        return l;
    }();
    return log;
}

const CallLog& visitorLog()
{
    static const CallLog log = [] {
        // Log and list are the same table here and there is no mirror. The phone, e-mail and
        // publicity columns are therefore ordinary answers, written together with the outcome.
        CallLog l = makeLog("Visitantes", "Visitantes", "",
            { QStringLiteral("TELEFONE"), QStringLiteral("PUBLICIDADE"), QStringLiteral("EMAIL"), QStringLiteral("AREA"),
                QStringLiteral("MOTIVO"), QStringLiteral("FALTOU_ATIVIDADE"), QStringLiteral("SUGESTOES"),
                QStringLiteral("OBSERVACAO") },
            false);
        l.ownRow = true;
        l.dateColumn = QStringLiteral("DATA_TELE");
        // An empty contact list makes saveCall skip its separate contact updates, which would
        // touch the same row a second time.
        l.contact.clear();
        return l;
    }();
    return log;
}

namespace {

// A visitor's row is list, panel and log at once: the call is stamped on it
// when it opens, and only Confirma writes it.
Call openOwnRow(db::Connection& c, const CallLog& log, const QString& matricula, const QString& receptionist)
{
    Call call;
    call.matricula = matricula;
    db::Query row(c, QStringLiteral("SELECT * FROM %1 WHERE MATRICULA = :M").arg(log.table));
    row.bind(QStringLiteral(":M"), matricula);
    if (!row.first())
        throw db::DbError(QStringLiteral("%1: no row of %2").arg(log.table, matricula));
    // The member number stands in for the row's ID, so the call counts as an existing one. Saving
    // finds the row by MATRICULA.
    call.id = matricula;
    // This is the date of the stored call, while call.date below is today. A visitor last called
    // on 3 May and opened on 5 May therefore differs in date, and saving moves the earlier outcome
    // into STATUS1.
    call.openedDate = row.date(log.dateColumn);
    call.openedStatus = row.text(QStringLiteral("STATUS"));
    call.status1 = row.text(QStringLiteral("STATUS1"));
    call.status2 = row.text(QStringLiteral("STATUS2"));
    call.status = call.openedStatus;
    call.date = formatDate(Clock::today());
    call.usuario = globals().USUARIO_ATUAL.str();
    call.recepcionista = receptionist;
    for (const QString& col : log.answers)
        call.answers.insert(col, row.text(col));
    return call;
}

} // namespace

Call openCall(db::Connection& c, const CallLog& log, const QString& matricula, const QString& receptionist)
{
    if (log.ownRow)
        return openOwnRow(c, log, matricula, receptionist);
    Call call;
    call.matricula = matricula;
    // The opened date and the typed date start equal for a person without a log row. The earlier
    // outcomes are empty too, so STATUS1 and STATUS2 are saved as NULL whichever date is typed.
    call.openedDate = Clock::today();
    call.date = formatDate(call.openedDate);
    db::Query member(
        c, QStringLiteral("SELECT %1 FROM %2 WHERE MATRICULA = :M").arg(log.contact.join(QStringLiteral(", ")), log.listTable));
    member.bind(QStringLiteral(":M"), matricula);
    // A missing member row is not an error at this point: the contact values just stay empty.
    // Saving such a call fails later, because the update of the list's table must find its row.
    if (member.first())
        for (const QString& col : log.contact)
            call.contact.insert(col, member.text(col));
    // Ordering by ID before the limit picks the lowest one, so a person with several log rows gets
    // the same row at each opening.
    db::Query row(c, QStringLiteral("SELECT * FROM %1 WHERE MATRICULA = :M ORDER BY ID").arg(log.table) + c.dialect().limit(1));
    row.bind(QStringLiteral(":M"), matricula);
    if (row.first()) {
        call.id = row.value(QStringLiteral("ID"));
        call.openedDate = row.date(log.dateColumn);
        call.openedStatus = row.text(QStringLiteral("STATUS"));
        call.status1 = row.text(QStringLiteral("STATUS1"));
        call.status2 = row.text(QStringLiteral("STATUS2"));
        // An existing row shows its stored date and not today's. The caller must type a new date
        // for the history to move on; with the date left alone, saving corrects the earlier call.
        call.date = formatDate(call.openedDate);
        call.status = call.openedStatus;
        for (const QString& col : log.answers)
            call.answers.insert(col, row.text(col));
        // Branch, user and receptionist stay unset on this path, since saveCall writes them only
        // when it inserts a row.
        return call;
    }
    for (const QString& col : log.answers)
        call.answers.insert(col, QString());
    call.filial = globals().FILIAL_ATUAL;
    call.usuario = globals().USUARIO_ATUAL.str();
    call.recepcionista = receptionist;
    return call;
}

std::optional<CallRefusal> checkCall(const CallLog& log, const Call& call)
{
    // The checks run in the order Retorno, date, outcome and stop at the first refusal, so one
    // message and one focused box come out of each attempt.
    if (log.askReturn && call.answers.value(QStringLiteral("RETORNO")).toString().trimmed().isEmpty())
        return CallRefusal { QStringLiteral("Retorno"), QStringLiteral("RETORNO") };
    const QString typed = call.date;
    const QDate date = parseDate(typed);
    // Taking out the slashes tells an untouched mask from a mistyped date. "  /  /    " leaves
    // only blanks and is refused without a log entry; text with digits in it that parses to no
    // date is logged first and then refused.
    QString blank = typed;
    blank.remove(u'/');
    if (!blank.trimmed().isEmpty() && !date.isValid())
        exceptionlog::append(QStringLiteral("'%1' is not a valid date").arg(typed));
    // A date that parses but lies before 1900, such as one with the year typed as 0205, is refused
    // as well, without an entry in the exception log.
    if (!date.isValid() || date.year() < 1900)
        return CallRefusal { QStringLiteral("Data!"), QStringLiteral("Data") };
    if (call.status.trimmed().isEmpty())
        return CallRefusal { QStringLiteral("Situação"), QStringLiteral("STATUS") };
    return std::nullopt;
}

// All values are worked out before the posting starts, and the Call is changed only after the
// commit. After a failure it still holds what was typed and how the row stood, so the same Call
// can be saved again.
db::PostingResult saveCall(db::Connection& c, const CallLog& log, Call& call)
{
    const QDate date = parseDate(call.date);
    const bool moved = date != call.openedDate;
    // Take a row of 1 March with STATUS "Deixei recado" and STATUS1 "Contato não realizado". Saved
    // with 2 March, it gets STATUS1 "Deixei recado" and STATUS2 "Contato não realizado", and its
    // old STATUS2 is dropped. Saved again with 1 March, both history columns are written back
    // unchanged and only STATUS takes the new outcome.
    const QString status1 = moved ? call.openedStatus : call.status1;
    const QString status2 = moved ? call.status1 : call.status2;
    db::Values contact;
    for (const QString& col : log.contact)
        contact << qMakePair(col, call.contact.value(col));
    db::Values row;
    for (const QString& col : log.answers) {
        QVariant v = call.answers.value(col);
        // Only the stored value is put in capitals; the answer held in the Call keeps the form the
        // panel gave it.
        if (col == QStringLiteral("RETORNO") && log.upperReturn)
            v = v.toString().toUpper();
        row << qMakePair(col, v);
    }
    // An empty earlier outcome is stored as NULL and not as an empty string.
    row << qMakePair(log.dateColumn, QVariant(date)) << qMakePair(QStringLiteral("STATUS"), QVariant(call.status))
        << qMakePair(QStringLiteral("STATUS1"), status1.isEmpty() ? QVariant() : QVariant(status1))
        << qMakePair(QStringLiteral("STATUS2"), status2.isEmpty() ? QVariant() : QVariant(status2));
    // Filled inside the posting and read only once it has committed, so the Call never takes the
    // ID of a row that was not kept.
    QVariant newId;
    const auto result = db::post(c, [&](db::Posting& p) {
        // Every step is told as the database's: the person's rows go or stay together.
        const QString detail = QStringLiteral("Banco de Dados");
        const db::Params byNumber { { QStringLiteral(":MMATRICULA"), call.matricula } };
        for (const QString& table : { log.listTable, log.mirrorTable })
            if (!contact.isEmpty() && !table.isEmpty())
                p.step(detail, [&] {
                    // The row the panel was read from must still stand; the
                    // other table's copy of the member may be missing.
                    if (db::updateRows(c, table, contact, QStringLiteral("MATRICULA = :MMATRICULA"), byNumber) == 0
                        && table == log.listTable)
                        throw db::DbError(QStringLiteral("%1: no row of member %2").arg(table, call.matricula));
                });
        // The log row comes after the contact updates, within the same posting. A throw in this
        // step therefore also undoes the contact columns already written.
        p.step(detail, [&] {
            if (log.ownRow) {
                // For a visitor the user and receptionist of the latest call replace those of the
                // one before, unlike the other logs, where they stay with the row's first call.
                const db::Values stamp { { QStringLiteral("USUARIO_TELE"), call.usuario },
                    { QStringLiteral("RECEPCIONISTA_TELE"),
                        call.recepcionista.isEmpty() ? QVariant() : QVariant(call.recepcionista) } };
                if (db::updateRows(c, log.table, row + stamp, QStringLiteral("MATRICULA = :MMATRICULA"), byNumber) == 0)
                    throw db::DbError(QStringLiteral("%1: no row of %2").arg(log.table, call.matricula));
                return;
            }
            // The update goes by ID, so other log rows of the same person are left alone. No row
            // updated means it was removed after the panel opened, and the save fails instead of
            // quietly making a new one.
            if (call.id.isValid()) {
                if (db::updateRows(c, log.table, row, QStringLiteral("ID = :ID"), { { QStringLiteral(":ID"), call.id } }) == 0)
                    throw db::DbError(QStringLiteral("%1: the row of member %2 is gone").arg(log.table, call.matricula));
                return;
            }
            db::Values fresh { { QStringLiteral("MATRICULA"), call.matricula }, { QStringLiteral("Filial"), call.filial },
                { QStringLiteral("Usuario"), call.usuario },
                { QStringLiteral("RECEPCIONISTA"), call.recepcionista.isEmpty() ? QVariant() : QVariant(call.recepcionista) } };
            newId = db::insertRow(c, log.table, fresh + row, QStringLiteral("ID"));
        });
        return true;
    });
    // The Call now takes over what the database holds. A second save with the same date then finds
    // the row by its ID and sees no change of date, so it neither inserts a duplicate nor shifts
    // the history twice.
    if (result == db::PostingResult::Committed) {
        if (!call.id.isValid())
            call.id = newId;
        call.openedDate = date;
        call.openedStatus = call.status;
        call.status1 = status1;
        call.status2 = status2;
    }
    return result;
}

QString notContacted(const QString& logTable, const QString& number)
{
    // The number is an SQL expression such as a.MATRICULA, not a value, and goes into the text as
    // it is. A person with no log row passes, as does one with other outcomes only; a single row
    // with the contact made is enough to drop the person.
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 C WHERE C.MATRICULA = %2 AND C.STATUS = '%3')")
        .arg(logTable, number, kContactMade);
}

Candidates defaulterCandidates(
    db::Connection& c, const QDate& first, const QDate& last, DefaulterBasis basis, const QString& code)
{
    memberstatus::DefaulterChoice choice;
    choice.kind = basis == DefaulterBasis::Plan ? memberstatus::DefaulterKind::Plan
        : basis == DefaulterBasis::Activity     ? memberstatus::DefaulterKind::Activity
                                                : memberstatus::DefaulterKind::Fee;
    // Month and year come from the final date, while the first date gives the start day and the
    // limit for the open period. For 5 to 20 March the rule gets month 3 and days 5 to 20.
    choice.month = last.month();
    choice.year = last.year();
    // Locked on the final date itself; the open period begun by the first date's month.
    choice.lockDay = last;
    choice.begunBy = first;
    choice.days = memberstatus::DueDays::Periodo;
    choice.firstDay = first.day();
    choice.lastDay = last.day();
    // Testing only the first two characters covers "XXX" as well as "XX " with a trailing blank,
    // which is what the first three characters of "XX - Todas" give. Trimming removes such a blank
    // from a real code.
    choice.code = code.startsWith(QStringLiteral("XX")) ? QString() : code.trimmed();
    // The kept list holds names and codes: no address nor phone is read and sorted.
    choice.keysOnly = true;
    Candidates out;
    // The search box finds the listed members only: their numbers are kept
    // in a table of this connection.
    const db::Dialect& d = c.dialect();
    // The rule is run once: the list is read back from what it kept, a page
    // at a time, ORDEM numbering its rows in the order the rule gave them.
    const QString scratch = QStringLiteral("qv_tele_inadimplentes");
    // The insert below leaves ORDEM out, so the database numbers the rows itself. Only the rising
    // order may be relied on: on PostgreSQL a serial goes on counting after the table has been
    // emptied.
    const QString columns
        = QStringLiteral("(ORDEM %1, MATRICULA varchar(10), NOME varchar(35), CODIGO varchar(13))")
              .arg(d.engine() == db::Engine::SQLite ? QStringLiteral("INTEGER PRIMARY KEY") : QStringLiteral("serial"));
    // Made once per connection; on PostgreSQL its making commits without
    // waiting for the server's disk, which a first opening waited for.
    if (!d.scratchTableExists(c, scratch))
        db::createScratchTable(c, scratch, columns);
    // Its own table only: no transaction, which on SQLite would take the
    // database's write lock and wait on another desk's posting.
    const db::BuiltQuery rule = memberstatus::defaulterQuery(c, choice);
    const QString listed
        = QStringLiteral("FROM (%1) L WHERE %2").arg(rule.sql, notContacted(defaulterLog().table, QStringLiteral("L.MATRICULA")));
    // The rule's text is joined on after arg has run, so a percent sign followed by a digit inside
    // it cannot be taken for a placeholder.
    const QString fill
        = QStringLiteral("INSERT INTO %1 (MATRICULA, NOME, CODIGO) SELECT L.MATRICULA, L.NOME, L.CODIGO ").arg(scratch) + listed;
    // One table serves the whole connection, so a new run replaces the rows that an earlier
    // Candidates of the same connection points to.
    c.exec(QStringLiteral("DELETE FROM ") + scratch);
    c.exec(fill, rule.params);
    out.keptIn = scratch;
    // A fresh session lists them again as the rule finds them then.
    out.kept = std::make_shared<db::KeptInSession>(c, [scratch, columns, fill, params = rule.params](db::Connection& again) {
        // Runs later, on a session that does not have the table yet. The texts and parameters are
        // captured by value because the locals of this function are gone by then.
        db::createScratchTable(again, scratch, columns);
        again.exec(fill, params);
    });
    // EXISTS yields a member once even when the activity basis has kept several rows for that
    // number.
    out.condition = QStringLiteral("EXISTS (SELECT 1 FROM %1 T WHERE T.MATRICULA = a.MATRICULA)").arg(scratch);
    return out;
}

int absentDays(const QString& typed)
{
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok);
    // " 15 " gives 15; an empty box, "abc", "0" and "100" all give 1.
    return ok && n >= 1 && n <= 99 ? n : 1;
}

Candidates absentCandidates(const QDate& today, int days, bool payersOnly, const FeeFilter& fee)
{
    Candidates out;
    // The latest access, found through the member's own rows of the (MATRICULA, DATA) index;
    // a member with no access has none and is not listed.
    out.condition = QStringLiteral("a.DATA_TRANCAMENTO IS NULL AND a.BOLSISTA = 0 AND %1"
                                   " AND (SELECT MAX(B.DATA) FROM Acesso B WHERE B.MATRICULA = a.MATRICULA) < :JCORTE")
                        .arg(notContacted(absentLog().table));
    // The comparison is strict. On 20 March with 10 days the limit is 10 March: a member last seen
    // on 9 March is listed, one seen on 10 March is not.
    out.params << db::Param(QStringLiteral(":JCORTE"), today.addDays(-days));
    if (payersOnly) {
        out.condition += QStringLiteral(
            " AND EXISTS (SELECT 1 FROM RECEB D WHERE D.MATRICULA = a.MATRICULA AND D.MES = :JMES AND D.ANO = :JANO)");
        // Month and year are bound as text, the month with its leading zero: March is "03".
        out.params << db::Param(QStringLiteral(":JMES"), today.toString(QStringLiteral("MM")))
                   << db::Param(QStringLiteral(":JANO"), today.toString(QStringLiteral("yyyy")));
    }
    out.condition += feeCondition(fee, out.params);
    return out;
}

Candidates dropoutCandidates(const db::Dialect& d, const QDate& first, const QDate& last, const FeeFilter& fee)
{
    Candidates out;
    out.condition = QStringLiteral("%1 AND %2")
                        .arg(d.dayRange(QStringLiteral("a.SAIDA"), QStringLiteral(":JINICIAL"), QStringLiteral(":JFINAL")),
                            notContacted(dropoutLog().table));
    // The upper bound handed over is the day after the final date. For a period ending on 31 March
    // it is 1 April, so that exits at any hour of the 31st still count.
    out.params << db::Param(QStringLiteral(":JINICIAL"), first) << db::Param(QStringLiteral(":JFINAL"), last.addDays(1));
    out.condition += feeCondition(fee, out.params);
    return out;
}

Candidates visitorCandidates(const db::Dialect& d, const QDate& first, const QDate& last)
{
    Candidates out;
    // The visitor's own STATUS is tested, without a separate log. The NULL test is needed because
    // a comparison with NULL is never true in SQL, and a visitor not yet called would drop out.
    // STATUS1 and STATUS2 play no part.
    out.condition
        = QStringLiteral("%1 AND (a.STATUS IS NULL OR a.STATUS <> '%2')")
              .arg(d.dayRange(QStringLiteral("a.DATA_CADASTRADO"), QStringLiteral(":JINICIAL"), QStringLiteral(":JFINAL")),
                  kContactMade);
    out.params << db::Param(QStringLiteral(":JINICIAL"), first) << db::Param(QStringLiteral(":JFINAL"), last.addDays(1));
    return out;
}

Candidates newCandidates(const db::Dialect& d, bool returning, const QDate& first, const QDate& last, const FeeFilter& fee)
{
    Candidates out;
    const QString date = returning ? QStringLiteral("a.DATA_CADASTRADO") : QStringLiteral("a.DATA_INCLUSAO");
    // Equal dates mean a new member and different dates a returning one, so nobody is in both
    // lists; a member with either date NULL is in neither. The period is matched against the
    // enrolment date for new members and the registration date for returning ones, and each kind
    // looks in its own log.
    out.condition = QStringLiteral("a.DATA_TRANCAMENTO IS NULL AND a.DATA_INCLUSAO %1 a.DATA_CADASTRADO AND %2 AND %3")
                        .arg(returning ? QStringLiteral("<>") : QStringLiteral("="),
                            d.dayRange(date, QStringLiteral(":JINICIAL"), QStringLiteral(":JFINAL")),
                            notContacted(returning ? returningLog().table : newLog().table));
    out.params << db::Param(QStringLiteral(":JINICIAL"), first) << db::Param(QStringLiteral(":JFINAL"), last.addDays(1));
    out.condition += feeCondition(fee, out.params);
    return out;
}

std::optional<LastAccess> lastAccess(db::Connection& c, const QString& matricula)
{
    // The hour decides between several accesses on the latest day, so the status returned belongs
    // to the very last one.
    db::Query q(c,
        QStringLiteral("SELECT DATA AS ULTIMO_ACESSO, STATUS FROM Acesso WHERE (MATRICULA = :JMATRICULA) "
                       "ORDER BY DATA DESC, HORA DESC")
            + c.dialect().limit(1));
    q.bind(QStringLiteral(":JMATRICULA"), matricula);
    if (!q.first())
        return std::nullopt;
    return LastAccess { q.date(QStringLiteral("ULTIMO_ACESSO")), q.value(QStringLiteral("STATUS")) };
}

AccessShown accessShown(const QVariant& status)
{
    // A null or invalid value stands for a member without an access, so a caller that got nothing
    // from lastAccess can pass an empty QVariant.
    if (status.isNull() || !status.isValid())
        return { QStringLiteral("Sem Acesso"), QStringLiteral("red") };
    const QString s = status.toString();
    if (s == QStringLiteral("L"))
        return { QStringLiteral("Livre"), QStringLiteral("green") };
    if (s == QStringLiteral("S"))
        return { QStringLiteral("Sob Consulta"), QStringLiteral("red") };
    // Whatever is neither "L" nor "S" ends up here, including lower-case letters and an empty
    // text.
    return { QStringLiteral("Fora de Hora"), QStringLiteral("maroon") };
}

} // namespace qv::followup
