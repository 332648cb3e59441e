/*
 * Decides whether a member may be booked into a collective class on a day, and writes or removes
 * the booking. Member data is read through one connection and classes and bookings through
 * another, the latter filtered by the client number. ClassBooking::book first runs the checks one
 * by one, talking to the user, and then repeats those that another desk could have upset while the
 * table is locked for the insert. The checks return a Refusal instead of showing it, which lets
 * both passes share them. BookingSettings switches some of the rules on or off.
 */
#include "classes/booking.h"
#include "classes/utf8.h"

#include "core/globals.h"
#include "core/messages.h"
#include "members/memberlookups.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"
#include "settingsdata/parameterrow.h"

namespace qv::classes {
namespace {

// The same value is bound in the searches and stored in new bookings, so a row written here is
// found again by the counts.
QVariant client()
{
    return double(globals().NUMERO_CLIENTE);
}
// Line breaks of the booking notices: LF then CR.
const QString kBreak = QStringLiteral("\n\r");
const QString kTitle = QStringLiteral("Agendamento de Aula");

} // namespace

// Counts the day's bookings per class in one query and then matches them to the classes in memory,
// so the number of queries does not grow with the number of classes.
QList<CollectiveClass> Vagas(db::Connection& classes, const QDate& day)
{
    QHash<QString, int> booked;
    db::Query count(classes,
        s("SELECT CODIGO_AULA, COUNT(MATRICULA) AS TOTAL FROM FrequenciaAula "
          "WHERE DATA = :JDATA AND CLIENTE = :JCLIENTE GROUP BY CODIGO_AULA"));
    count.bind(s(":JDATA"), day).bind(s(":JCLIENTE"), client()).exec();
    while (count.next())
        booked.insert(count.text(s("CODIGO_AULA")), count.integer(s("TOTAL")));

    QList<CollectiveClass> list;
    db::Query q(classes, s("SELECT * FROM AulasColetivas WHERE Cliente = :JCLIENTE ORDER BY Codigo"));
    q.bind(s(":JCLIENTE"), client()).exec();
    while (q.next()) {
        CollectiveClass c;
        c.code = q.text(s("Codigo"));
        c.description = q.text(s("Descricao"));
        c.teacher = q.text(s("Funcionario"));
        c.activity = q.text(s("Atividade"));
        c.activityCode = q.text(s("Codigo_Atividade"));
        c.branch = q.text(s("Filial"));
        c.places = q.integer(s("Maximo_Alunos"));
        c.start = q.dateTime(s("HORA_INICIAL")).time();
        c.end = q.dateTime(s("HORA_FINAL")).time();
        // A class without bookings has no entry in the hash and counts as 0. With 20 places, 18
        // booked leaves 2, while 22 booked leaves 0 and not -2.
        c.left = qMax(0, c.places - qMax(0, booked.value(c.code)));
        list << c;
    }
    return list;
}

// The description is padded or cut to exactly 30 characters so that the times line up: "Yoga" gets
// 26 blanks. The code must stay in front of the first dash, because entryCode reads it back from
// there.
QString classEntry(const CollectiveClass& c, bool withPlaces)
{
    QString entry = c.code + s(" - ") + c.description.leftJustified(30, u' ', true) + s(" Horário: ")
        + c.start.toString(s("HH:mm")) + s(" à ") + c.end.toString(s("HH:mm"));
    if (withPlaces)
        entry += s(" Vagas : ") + QString::number(c.left);
    return entry;
}

// "12 - Yoga" gives "12". Dashes further on, in the description, do no harm, but one inside the
// code would cut it short. Empty text gives an empty code.
QString entryCode(const QString& entry)
{
    return entry.section(u'-', 0, 0).trimmed();
}

// The first case that applies decides, so the order of the tests is part of the rule. 1 means
// nothing to warn about, also for a number that is not found; 2 to 5 are the cases
// situationWarning puts into words.
int SITUACAO_ALUNO(db::Connection& main, const QString& matricula, const QDate& day)
{
    db::Query m(main,
        s("SELECT Gympass, BOLSISTA, VALIDADE_BOLSA, DATA_TRANCAMENTO, REPASSE, DIA_VENCIMENTO "
          "FROM AlunosAtivos WHERE MATRICULA = :M"));
    m.bind(s(":M"), matricula);
    if (!m.first())
        return 1;
    if (m.integer(s("Gympass")) != 0)
        return 1;
    if (!m.isNull(s("DATA_TRANCAMENTO")))
        return 3;
    // A date here settles the matter, and neither the scholarship nor the monthly payments are
    // looked at. The date itself is already too late: with the 10th stored, the 9th gives 1 and
    // the 10th gives 4.
    if (!m.isNull(s("REPASSE")))
        return m.date(s("REPASSE")) > day ? 1 : 4;
    // A scholarship without an end date goes on counting; one with a date ends on that day, as
    // above.
    if (m.integer(s("BOLSISTA")) != 0)
        return m.isNull(s("VALIDADE_BOLSA")) || m.date(s("VALIDADE_BOLSA")) > day ? 1 : 5;
    return members::monthsInOrder(main, matricula, m.integer(s("DIA_VENCIMENTO")), day) ? 1 : 2;
}

// An empty text means no warning, and book tests for exactly that. A new situation code needs its
// text here or it passes silently.
QString situationWarning(int situation)
{
    switch (situation) {
    case 2:
        return s("Aluno Inadimplente!");
    case 3:
        return s("Aluno Trancado!");
    case 4:
        return s("Fim de Repasse do Aluno!");
    case 5:
        return s("Fim da Bolsa do Aluno!");
    default:
        return QString();
    }
}

// Weekdays from the calendar, never from a locale's day names.
QDate weekStart(const QDate& day)
{
    // Qt numbers Monday 1 to Sunday 7, and the remainder turns Sunday into 0, so weeks run from
    // Sunday to Saturday. A Wednesday goes back three days, a Saturday six, and a Sunday stays.
    return day.addDays(-(day.dayOfWeek() % 7));
}
QDate weekEnd(const QDate& day)
{
    return weekStart(day).addDays(6);
}

// Adds up the weekdays on which the member's groups meet. The result is 0 for an unknown member or
// one without groups, and weekFull reads that 0 as no limit, not as no bookings allowed.
int weeklyAllowance(db::Connection& main, const QString& matricula)
{
    const QStringList groupColumns { s("TURMA_A"), s("TURMA_B"), s("TURMA_C"), s("TURMA_D"), s("TURMA_E"), s("TURMA_F") };
    db::Query m(main, s("SELECT ") + groupColumns.join(s(", ")) + s(" FROM AlunosAtivos WHERE MATRICULA = :M"));
    m.bind(s(":M"), matricula);
    if (!m.first())
        return 0;
    QStringList groups;
    for (const QString& column : groupColumns)
        groups << m.text(column);
    // The six placeholders must match the six entries of groupColumns, since the loop below binds
    // one for each; a column added there needs its placeholder here.
    db::Query t(main,
        s("SELECT CODIGO, DOM, SEG, TER, QUA, QUI, SEX, SAB FROM Turma "
          "WHERE CODIGO IN (:T0, :T1, :T2, :T3, :T4, :T5)"));
    for (int i = 0; i < groups.size(); ++i)
        t.bind(QStringLiteral(":T%1").arg(i), groups[i]);
    t.exec();
    QHash<QString, int> days;
    while (t.next()) {
        int n = 0;
        // The day columns are flags: any value but 0 adds exactly one day.
        for (const char* day : { "DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SAB" })
            n += t.integer(s(day)) != 0 ? 1 : 0;
        days.insert(t.text(s("CODIGO")), n);
    }
    // A group named in two of the member's places counts twice.
    int allowance = 0;
    // Groups of 3 and 2 days give 5, and one of 3 days entered twice gives 6. A code without a row
    // in Turma adds 0.
    for (const QString& group : groups)
        allowance += group.isEmpty() ? 0 : days.value(group);
    return allowance;
}

WeekBookings weekBookings(
    db::Connection& main, db::Connection& classes, const QString& matricula, const QDate& from, const QDate& to)
{
    // The same pass gathers the count for the limit and the text shown to the user, so the two
    // cannot disagree.
    WeekBookings week;
    db::Query m(main, s("SELECT MODALIDADE, PLANOS FROM AlunosAtivos WHERE MATRICULA = :M"));
    m.bind(s(":M"), matricula);
    if (m.first()) {
        // A filled MODALIDADE takes precedence over PLANOS. Table, code and label all follow this
        // one flag and must be changed together.
        const bool fee = !m.text(s("MODALIDADE")).trimmed().isEmpty();
        db::Query p(main,
            fee ? s("SELECT CODIGO, DESCRICAO FROM Mensalidades WHERE CODIGO = :C")
                : s("SELECT CODIGO, DESCRICAO FROM Planos WHERE CODIGO = :C"));
        p.bind(s(":C"), m.text(fee ? s("MODALIDADE") : s("PLANOS")));
        if (p.first())
            week.text += kBreak + kBreak + (fee ? s("Mensalidade: ") : s("Plano: ")) + p.text(s("CODIGO")) + s(" - ")
                + p.text(s("DESCRICAO"));
    }
    week.text += kBreak;
    db::Query b(classes,
        s("SELECT CODIGO_AULA, DESCRICAO_AULA, DATA, ATIVIDADE FROM FrequenciaAula "
          "WHERE DATA >= :JDATAINI AND DATA <= :JDATAFIM AND MATRICULA = :JMATRICULA AND Cliente = :JCLIENTE "
          "ORDER BY CODIGO_AULA, DATA"));
    // Both ends are included, so a Sunday and the Saturday after it cover the full seven days.
    b.bind(s(":JDATAINI"), from).bind(s(":JDATAFIM"), to).bind(s(":JMATRICULA"), matricula).bind(s(":JCLIENTE"), client()).exec();
    QString current;
    bool any = false;
    while (b.next()) {
        // Bookings are counted, not days: two classes on one day use up two.
        ++week.count;
        const QString code = b.text(s("CODIGO_AULA"));
        // A heading is written when the code changes, which works only because the query sorts by
        // code first. Rows A 01, A 03, B 02 give A with two dates and then B with one. The flag
        // any lets the first row open a heading even if its code is empty.
        if (!any || code != current) {
            if (any)
                week.text += kBreak;
            week.text += kBreak + code + s("  ") + b.text(s("DESCRICAO_AULA")) + kBreak;
            current = code;
            any = true;
        }
        week.text += s("  ") + b.date(s("DATA")).toString(s("dd/MM"));
    }
    if (any)
        week.text += kBreak;
    return week;
}

// Without a matricula this counts everyone in the class that day, with one it tells whether that
// member is booked. An empty number passed by mistake would therefore count the whole class.
int bookingsOf(db::Connection& classes, const QString& code, const QDate& day, const QString& matricula)
{
    QString sql
        = s("SELECT COUNT(MATRICULA) FROM FrequenciaAula WHERE CODIGO_AULA = :JAULA AND DATA = :JDATA AND Cliente = :JCLIENTE");
    db::Params params { { s(":JAULA"), code }, { s(":JDATA"), day }, { s(":JCLIENTE"), client() } };
    if (!matricula.isEmpty()) {
        sql += s(" AND MATRICULA = :JMATRICULA");
        params.append({ s(":JMATRICULA"), matricula });
    }
    return classes.scalar(sql, params).toInt();
}

bool removalConfirmed(const QString& text, const QString& matricula, const QString& name)
{
    return MENSAGEM(s("?"), text, s("Deseja Excluir agendamento ?\n\r") + matricula + s(" - ") + name) == IDYES;
}

// The lock comes before the question, so that refused() judges the same state the insert will
// meet. On a refusal the transaction ends without a commit and no row is written. Database errors
// are left to the caller.
std::optional<Refusal> insertUnlessRefused(
    db::Connection& c, const QString& table, const std::function<std::optional<Refusal>()>& refused, const db::Values& row)
{
    db::Transaction tx(c);
    db::lockTable(c, table);
    if (std::optional<Refusal> r = refused())
        return r;
    db::insertRow(c, table, row);
    tx.commit();
    return std::nullopt;
}

// The chosen class is left out of the count; otherwise a member already booked in it would be
// refused by book before reaching the offer to remove that booking.
bool ALUNO_JA_AGENDADO_DIA(
    db::Connection& classes, const QString& matricula, const QDate& day, const QString& chosenCode, const QString& activity)
{
    return classes
               .scalar(s("SELECT COUNT(*) FROM FrequenciaAula WHERE DATA = :JDATA AND MATRICULA = :JMATRICULA "
                         "AND Cliente = :JCLIENTE AND CODIGO_AULA <> :JAULA AND ATIVIDADE = :A"),
                   { { s(":JDATA"), day }, { s(":JMATRICULA"), matricula }, { s(":JCLIENTE"), client() },
                       { s(":JAULA"), chosenCode }, { s(":A"), activity } })
               .toInt()
        > 0;
}

// The two texts only matter beside other settings: oneClassActivity when oneClassADay is on, and
// everyDayGroup for the notice weekFull can give.
BookingSettings BookingSettings::read(db::Connection& main)
{
    using settingsdata::ParameterTable;
    auto setting = [&](const char* column) { return settingsdata::setting(main, ParameterTable::Sacvar2, s(column)); };
    BookingSettings b;
    b.perReceptionist = setting("CONTROLEPORRECEPCIONISTA").isOn();
    b.oneClassADay = setting("Controle_Agendamento_Dia").isOn();
    b.oneClassActivity = setting("Atividade_Agendamento_Dia").text();
    b.weeklyLimit = setting("Controle_Agendamento_Turma").isOn();
    b.everyDayGroup = setting("Exclui_Turma_Agendamento").text();
    return b;
}

// The rule covers a single activity, the one named in the settings. The query comes last in the
// condition, so it is skipped when the switch is off or the class has another activity.
std::optional<Refusal> ClassBooking::otherClassThatDay(const QString& matricula, const CollectiveClass& c, const QDate& day)
{
    if (!settings_.oneClassADay || c.activity != settings_.oneClassActivity
        || !ALUNO_JA_AGENDADO_DIA(classes_, matricula, day, c.code, settings_.oneClassActivity))
        return std::nullopt;
    return Refusal { kTitle, s("Aluno já agendado nesta data em outra aula!") };
}

// With an allowance of 3, two bookings in the week let a further one through and three refuse it.
// The text in notice is optional and set only when there is no refusal; pass null where nothing
// can be shown.
std::optional<Refusal> ClassBooking::weekFull(const QString& matricula, const QDate& day, QString* notice)
{
    const int allowance = weeklyAllowance(main_, matricula);
    if (allowance == 0)
        return std::nullopt;
    const QDate first = weekStart(day), last = weekEnd(day);
    const WeekBookings week = weekBookings(main_, classes_, matricula, first, last);
    const QString period
        = s("Período da semana -> ") + first.toString(s("dd/MM/yyyy")) + s(" até ") + last.toString(s("dd/MM/yyyy")) + week.text;
    // A week already past the allowance (groups changed since) is refused too.
    if (week.count >= allowance)
        return Refusal { kTitle, kBreak + s("Fim do Limite de Dias!") + kBreak + period };
    if (notice && week.count > 0 && !settings_.everyDayGroup.isEmpty()) {
        // Only members with the configured group in one of their six places get the notice; an
        // invalid value means no such member was found.
        const QVariant enrolled = main_.scalar(s("SELECT MATRICULA FROM AlunosAtivos WHERE MATRICULA = :M AND :G IN (TURMA_A, "
                                                 "TURMA_B, TURMA_C, TURMA_D, TURMA_E, TURMA_F)"),
            { { s(":M"), matricula }, { s(":G"), settings_.everyDayGroup } });
        if (enrolled.isValid())
            *notice = kBreak + period;
    }
    return std::nullopt;
}

// Counts afresh instead of using c.left, which dates from when the list was read. With 20 places,
// 19 booked passes and 20 refuses.
std::optional<Refusal> ClassBooking::full(const CollectiveClass& c, const QDate& day)
{
    if (bookingsOf(classes_, c.code, day) < c.places)
        return std::nullopt;
    return Refusal { s("Aula Coletiva sem vaga !"), QString() };
}

// True means refused, so the caller stops on true. The week's notice is shown as information and
// still returns false.
bool ClassBooking::Controle_Turma_Agendamento(const QString& matricula, const QDate& day)
{
    QString notice;
    if (const std::optional<Refusal> r = weekFull(matricula, day, &notice)) {
        MENSAGEM(kInfo, r->text, r->detail);
        return true;
    }
    if (!notice.isEmpty())
        MENSAGEM(kInfo, kTitle, notice);
    return false;
}

// The questions and messages run with no lock held. Stopped covers every refusal, Declined a no to
// the booking question, and Kept a no to the removal question.
Booking ClassBooking::book(const QString& matricula, const CollectiveClass& c, const QDate& day, const QString& receptionist)
{
    if (const std::optional<Refusal> r = otherClassThatDay(matricula, c, day)) {
        MENSAGEM(kInfo, r->text, r->detail);
        return Booking::Stopped;
    }
    QString name;
    bool gympass = false;
    {
        // Let go before the write: on SQLite a statement left open keeps
        // its reading from before another desk's commit, and the write
        // would then be refused at once.
        db::Query member(main_, s("SELECT NOME, Gympass FROM AlunosAtivos WHERE MATRICULA = :M"));
        member.bind(s(":M"), matricula);
        if (!member.first())
            return Booking::Stopped;
        name = member.text(s("NOME"));
        gympass = member.integer(s("Gympass")) != 0;
    }
    // The situation is a warning only: after the message the booking goes on.
    const QString warning = situationWarning(SITUACAO_ALUNO(main_, matricula, day));
    if (!warning.isEmpty())
        MENSAGEM(kInfo, kTitle, warning);

    // Members with the Gympass flag need no entry for the activity. The test uses the activity's
    // code, whereas the one-class-a-day rule compares c.activity.
    if (!gympass
        && main_.scalar(
                    s("SELECT COUNT(MATRICULA) FROM AlunosAtividades WHERE MATRICULA = :JMATRICULA AND ATIVIDADE = :JATIVIDADE"),
                    { { s(":JMATRICULA"), matricula }, { s(":JATIVIDADE"), c.activityCode } })
                .toInt()
            == 0) {
        MENSAGEM(kInfo, s("Aluno não pertence a essa Atividade"), s("Aluno sem Acesso !"));
        return Booking::Stopped;
    }

    // Comes before the weekly limit and the places, so that a booking can still be removed when
    // the week or the class is full.
    if (bookingsOf(classes_, c.code, day, matricula) > 0) {
        if (!removalConfirmed(s("Aluno já agendado na Aula"), matricula, name))
            return Booking::Kept;
        db::Transaction tx(classes_);
        classes_.exec(s("DELETE FROM FrequenciaAula WHERE CODIGO_AULA = :JAULA AND DATA = :JDATA AND MATRICULA = :JMATRICULA "
                        "AND CLIENTE = :JCLIENTE"),
            { { s(":JAULA"), c.code }, { s(":JDATA"), day }, { s(":JMATRICULA"), matricula }, { s(":JCLIENTE"), client() } });
        tx.commit();
        return Booking::Removed;
    }

    if (settings_.weeklyLimit && Controle_Turma_Agendamento(matricula, day))
        return Booking::Stopped;

    if (const std::optional<Refusal> r = full(c, day)) {
        MENSAGEM(kInfo, r->text, r->detail);
        return Booking::Stopped;
    }

    if (MENSAGEM(s("?"), s("Agendar Aluno(a) ?"), name) != IDYES)
        return Booking::Declined;
    // The class's description, places and teacher are copied into the booking, which lets
    // weekBookings print the description without reading the class table.
    db::Values row { { s("Cliente"), client() }, { s("Data"), day }, { s("Codigo_Aula"), c.code },
        { s("Descricao_Aula"), c.description }, { s("Maximo_Alunos"), c.places }, { s("Funcionario"), c.teacher },
        { s("Atividade"), c.activity }, { s("Filial"), c.branch }, { s("Matricula"), matricula }, { s("Aluno"), name },
        { s("Usuario"), globals().USUARIO_ATUAL.str() } };
    // The column is named in the insert only when receptionists are in use.
    if (settings_.perReceptionist)
        row.append({ s("Recepcionista"), receptionist });
    // Checked again with the insert: while the question was open another
    // desk may have booked the member, here or in another class, or taken
    // the last place.
    const std::optional<Refusal> refused = insertUnlessRefused(
        classes_, s("FrequenciaAula"),
        [&]() -> std::optional<Refusal> {
            // No message box may open in here, as the table would stay locked until someone
            // answered; refusals are handed back and shown below.
            if (std::optional<Refusal> r = otherClassThatDay(matricula, c, day))
                return r;
            // Finding the member booked at this point is a refusal, not an offer to remove,
            // because the user has just agreed to add a booking.
            if (bookingsOf(classes_, c.code, day, matricula) > 0)
                return Refusal { s("Aluno já agendado na Aula"), QString() };
            if (settings_.weeklyLimit)
                if (std::optional<Refusal> r = weekFull(matricula, day, nullptr))
                    return r;
            return full(c, day);
        },
        row);
    // The transaction is over by now, so the user can take any time over the message.
    if (refused) {
        MENSAGEM(kInfo, refused->text, refused->detail);
        return Booking::Stopped;
    }
    return Booking::Booked;
}

} // namespace qv::classes
