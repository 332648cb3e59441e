/*
 * Marks members present in their class groups on the cash day, and reads the groups, a month's
 * attendance and a day's calendar. Marking works as a toggle: a member already marked is offered
 * removal, while another goes through the place count, a question and a guarded insert. The
 * calendar is a separate view, built from the group columns of the member record and not from
 * attendance marks.
 */
#include "classes/groupattendance.h"
#include "classes/booking.h"
#include "classes/utf8.h"

#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"

namespace qv::classes {
namespace {

// The weekday columns of Turma, Sunday first as QDate counts from Monday.
const char* const kWeekdayColumns[] = { "DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SAB" };
const char* const kWeekdayNames[] = { "Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado" };
const char* const kMonths[] = { "janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto", "setembro",
    "outubro", "novembro", "dezembro" };

// QDate numbers Monday 1 to Sunday 7, so the remainder moves Sunday to 0 and leaves the rest as
// they are: Saturday stays 6. Both weekday arrays rely on this order.
int weekdayIndex(const QDate& day)
{
    return day.dayOfWeek() % 7;
}

// There is one placeholder per group column, each with its own name, so whoever uses this text
// must bind all six to the same code.
const QString kEnrolled = QStringLiteral("(A.TURMA_A = :G0 OR A.TURMA_B = :G1 OR A.TURMA_C = :G2 OR A.TURMA_D = :G3 "
                                         "OR A.TURMA_E = :G4 OR A.TURMA_F = :G5)");

} // namespace

QList<ClassGroup> classGroups(db::Connection& main)
{
    QList<ClassGroup> groups;
    db::Query q(main, s("SELECT CODIGO, DESCRICAO, MAXIMO, CODIGO_PROF, FILIAL FROM Turma ORDER BY CODIGO"));
    q.exec();
    // The values fill the struct by position, so their order must follow its fields and not the
    // SELECT list, where MAXIMO comes third.
    while (q.next())
        groups << ClassGroup { q.text(s("CODIGO")), q.text(s("DESCRICAO")), q.text(s("CODIGO_PROF")), q.text(s("FILIAL")),
            q.integer(s("MAXIMO")) };
    return groups;
}

QString groupEntry(const ClassGroup& g)
{
    return g.code + s(" - ") + g.description;
}

// With an empty matricula this counts everyone marked in the group that day, the number compared
// with its places. With one given, a result above zero means that member is already marked.
int presentIn(db::Connection& main, const QString& group, const QDate& day, const QString& matricula)
{
    QString sql = s("SELECT COUNT(MATRICULA) FROM FrequenciaTurma WHERE TURMA = :JTURMA AND DATA = :JDATA");
    db::Params params { { s(":JTURMA"), group }, { s(":JDATA"), day } };
    if (!matricula.isEmpty()) {
        sql += s(" AND MATRICULA = :JMATRICULA");
        params.append({ s(":JMATRICULA"), matricula });
    }
    return main.scalar(sql, params).toInt();
}

// The order of the tests matters: an existing mark is looked for before the places are counted, so
// a member can still be taken off a full group. Refusing the removal gives Kept, refusing the
// booking gives Declined, and both leave the table untouched.
Attendance GroupAttendance::mark(const QString& matricula, const ClassGroup& group, const QString& receptionist)
{
    if (group.teacher.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), s("Turma sem professor !"));
        return Attendance::Stopped;
    }
    QString name;
    {
        // Let go before the write (see ClassBooking::book).
        db::Query member(main_, s("SELECT A.NOME FROM AlunosAtivos A WHERE A.MATRICULA = :M AND ") + kEnrolled);
        member.bind(s(":M"), matricula);
        for (int i = 0; i < 6; ++i)
            member.bind(QStringLiteral(":G%1").arg(i), group.code);
        if (!member.first()) {
            MENSAGEM(kInfo, s("Aluno não pertence a essa Turma"), s("Aluno sem Acesso !"));
            return Attendance::Stopped;
        }
        name = member.text(s("NOME"));
    }
    if (presentIn(main_, group.code, cashDate_, matricula) > 0) {
        if (!removalConfirmed(s("Aluno já agendado na Turma"), matricula, name))
            return Attendance::Kept;
        db::Transaction tx(main_);
        main_.exec(s("DELETE FROM FrequenciaTurma WHERE TURMA = :JTURMA AND DATA = :JDATA AND MATRICULA = :JMATRICULA"),
            { { s(":JTURMA"), group.code }, { s(":JDATA"), cashDate_ }, { s(":JMATRICULA"), matricula } });
        tx.commit();
        return Attendance::Removed;
    }
    if (presentIn(main_, group.code, cashDate_) >= group.places) {
        MENSAGEM(kInfo, s("Turma sem vaga !"));
        return Attendance::Stopped;
    }
    if (MENSAGEM(s("?"), s("Agendar Aluno(a) ?"), name) != IDYES)
        return Attendance::Declined;
    db::Values row { { s("Data"), cashDate_ }, { s("Turma"), group.code }, { s("Descricao_Turma"), group.description },
        { s("Maximo_Alunos"), group.places }, { s("Matricula"), matricula }, { s("Codigo_Professor"), group.teacher },
        { s("Filial"), group.branch }, { s("Usuario"), globals().USUARIO_ATUAL.str() } };
    if (perReceptionist_)
        row.append({ s("Recepcionista"), receptionist });
    // Checked again with the insert: while the question was open another
    // desk may have marked the member or taken the last place.
    const std::optional<Refusal> refused = insertUnlessRefused(
        main_, s("FrequenciaTurma"),
        [&]() -> std::optional<Refusal> {
            if (presentIn(main_, group.code, cashDate_, matricula) > 0)
                return Refusal { s("Aluno já agendado na Turma"), QString() };
            if (presentIn(main_, group.code, cashDate_) >= group.places)
                return Refusal { s("Turma sem vaga !"), QString() };
            return std::nullopt;
        },
        row);
    if (refused) {
        MENSAGEM(kInfo, refused->text, refused->detail);
        return Attendance::Stopped;
    }
    return Attendance::Marked;
}

// The code 9999999 drops the group filter and so covers all groups. The month runs to its last day
// inclusive: February 2024 has 29 days, so the end is 1 February plus 28. The inner joins leave
// out marks whose member or teacher has no record.
db::Query attendanceOfMonth(db::Connection& main, const QString& group, int month, int year)
{
    const bool oneGroup = group != QLatin1String("9999999");
    const QString groups = s("A.TURMA, A.DESCRICAO_TURMA, A.MATRICULA, B.NOME, C.NOME, A.USUARIO, A.RECEPCIONISTA");
    QString sql = s("SELECT A.TURMA, A.DESCRICAO_TURMA, A.MATRICULA, B.NOME AS ALUNO, C.NOME AS PROFESSOR, A.USUARIO, "
                    "A.RECEPCIONISTA, COUNT(A.MATRICULA) AS Frequencia FROM FrequenciaTurma A, ALUNOS B, Funcionarios C WHERE ");
    if (oneGroup)
        sql += s("(A.TURMA = :JTURMA) AND ");
    sql += s("(A.DATA >= :JDATA_INICIAL) AND (A.DATA <= :JDATA_FINAL) AND (A.CODIGO_PROFESSOR = C.MATRICULA) "
             "AND (A.MATRICULA = B.MATRICULA) GROUP BY ")
        + groups + s(" ORDER BY A.TURMA, A.MATRICULA");
    const QDate first(year, month, 1);
    db::Query q(main, sql);
    if (oneGroup)
        q.bind(s(":JTURMA"), group);
    q.bind(s(":JDATA_INICIAL"), first).bind(s(":JDATA_FINAL"), first.addDays(first.daysInMonth() - 1));
    q.setStreaming(true);
    q.exec();
    return q;
}

// A member enrolled in two groups that meet that day yields a row for each; the same group in two
// of his columns still yields one.
QString calendarSql(const QDate& day)
{
    // The weekday column comes from the calendar, never from a day name.
    const QString weekday = s(kWeekdayColumns[weekdayIndex(day)]);
    // The members who have not left, read once from the index of their exit
    // and groups, each matched to his groups: never a pass over every member
    // per group, nor over the members' rows.
    return s("SELECT T.CODIGO, T.DESCRICAO, T.HORA_INICIAL, T.MAXIMO, A.MATRICULA, A.NOME FROM ALUNOS A CROSS JOIN Turma T "
             "WHERE A.SAIDA IS NULL AND T.CODIGO IN (A.TURMA_A, A.TURMA_B, A.TURMA_C, A.TURMA_D, A.TURMA_E, A.TURMA_F) "
             "AND T.%1 = 1 ORDER BY T.HORA_INICIAL, T.CODIGO, A.MATRICULA")
        .arg(weekday);
}

// Turns the ordered rows into headings, members and totals by watching the group code change, so
// it depends on the query keeping a group's rows together. With 20 places and 3 members the total
// reads 17; more members than places gives a negative number. A group without members gets no
// lines, as the query returns none for it.
QList<CalendarRow> calendarRows(db::Connection& main, const QDate& day)
{
    db::Query q(main, calendarSql(day));
    q.exec();
    QList<CalendarRow> rows;
    QString group;
    int places = 0, members = 0;
    auto closeGroup = [&] {
        if (!group.isEmpty())
            rows << CalendarRow { CalendarRow::Kind::Total, QString(),
                s("Total de vagas na turma : ") + QString::number(places - members) };
    };
    while (q.next()) {
        const QString code = q.text(s("CODIGO"));
        if (code != group) {
            closeGroup();
            group = code;
            places = q.integer(s("MAXIMO"));
            members = 0;
            rows << CalendarRow { CalendarRow::Kind::Group, q.dateTime(s("HORA_INICIAL")).time().toString(s("HH:mm")),
                code + s(" - ") + q.text(s("DESCRICAO")) };
        }
        rows << CalendarRow { CalendarRow::Kind::Member, QString(), q.text(s("MATRICULA")) + s(" - ") + q.text(s("NOME")) };
        ++members;
    }
    // The last group has no following code to close it, so its total is added here; an empty
    // result adds nothing.
    closeGroup();
    return rows;
}

QString weekdayName(const QDate& day)
{
    return s(kWeekdayNames[weekdayIndex(day)]);
}

// Months count from 1 and the array from 0, so 5 March 2024 takes entry 2 and gives "5 de março de
// 2024".
QString longDate(const QDate& day)
{
    return QString::number(day.day()) + s(" de ") + s(kMonths[day.month() - 1]) + s(" de ") + QString::number(day.year());
}

} // namespace qv::classes
