/*
 * Reads and writes the trainer database's timetable and bookings, and records a confirmed booking
 * in the main database. The readers run one query each and leave a database error to the caller,
 * while the writers go through db::post and turn a failure into a false or empty result.
 * confirmBooking works in two separate postings, the booking first and the receipt number with its
 * ledger row second, so the second can fail while the first stands. The slip comes last and
 * depends on a setting read after both.
 */
#include "classes/seriesagenda.h"
#include "classes/utf8.h"

#include "cashregister/cashday.h"
#include "cashregister/receiptnumbers.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "platform/db/posting.h"
#include "platform/db/transaction.h"
#include "printing/receiptdocuments.h"
#include "settingsdata/parameterrow.h"

namespace qv::classes {
db::SchemaRegistry trainerSchema()
{
    static const db::ColumnSpec agenda[] = { { "HORA", "nvarchar(5)", nullptr }, { "AVALIADOR_SEGUNDA", "nvarchar(10)", nullptr },
        { "AVALIADOR_TERCA", "nvarchar(10)", nullptr }, { "AVALIADOR_QUARTA", "nvarchar(10)", nullptr },
        { "AVALIADOR_QUINTA", "nvarchar(10)", nullptr }, { "AVALIADOR_SEXTA", "nvarchar(10)", nullptr },
        { "AVALIADOR_SABADO", "nvarchar(10)", nullptr } };
    static const db::ColumnSpec agendado[] = { { "ID", "identity", nullptr }, { "MATRICULA", "nvarchar(10)", nullptr },
        { "TREINO", "nvarchar(1)", nullptr }, { "DATA", "date", nullptr }, { "HORA", "nvarchar(5)", nullptr },
        { "AVALIADOR", "nvarchar(10)", nullptr }, { "USUARIO", "nvarchar(2)", nullptr }, { "DATA_FEITA", "date", nullptr } };
    static const db::ColumnSpec secvar[] = { { "AlunosAtivos", "nvarchar(3)", nullptr } };
    db::SchemaRegistry r;
    r.add(db::tableFromSpecs(s("Agenda"), agenda));
    // The index follows the member and date conditions by which pendingBooking and removeBooking
    // search.
    r.add(db::tableFromSpecs(s("Agendado"), agendado).index(s("IX_Agendado_MATRICULA"), { s("MATRICULA"), s("DATA") }));
    r.add(db::tableFromSpecs(s("Secvar"), secvar));
    return r;
}

bool activeMembersOnly(db::Connection& trainer)
{
    // The comparison is exact and case-sensitive after trimming, so NULL or any other text means
    // the full member list.
    return trainer.scalar(s("SELECT AlunosAtivos FROM Secvar")).toString().trimmed() == u"Sim";
}

QList<receipts::TimetableRow> trainerTimetable(db::Connection& trainer)
{
    // HORA is text and sorts character by character, which matches the clock as long as the hours
    // are zero-padded: "08:00" before "10:00".
    db::Query q(trainer,
        s("SELECT HORA, AVALIADOR_SEGUNDA, AVALIADOR_TERCA, AVALIADOR_QUARTA, AVALIADOR_QUINTA, AVALIADOR_SEXTA, "
          "AVALIADOR_SABADO FROM Agenda ORDER BY HORA"));
    q.exec();
    QList<receipts::TimetableRow> rows;
    while (q.next()) {
        receipts::TimetableRow r;
        r.hora = q.value(0).toString();
        // Column 0 holds the hour, so the evaluator of day d is in column d + 1: d = 2 reads
        // column 3, AVALIADOR_QUARTA. Sunday has no column.
        for (int d = 0; d < 6; ++d)
            r.avaliadores[size_t(d)] = q.value(d + 1).toString();
        rows << r;
    }
    return rows;
}

QList<receipts::Booking> trainerBookingsOn(db::Connection& trainer, const QDate& day)
{
    db::Query q(trainer, s("SELECT HORA, MATRICULA FROM Agendado WHERE DATA = :D ORDER BY ID"));
    q.bind(s(":D"), day);
    q.exec();
    QList<receipts::Booking> out;
    while (q.next())
        out << receipts::Booking { q.value(0).toString(), q.value(1).toString() };
    return out;
}

std::optional<SeriesBooking> pendingBooking(db::Connection& trainer, const QString& matricula, const QDate& from)
{
    // ID settles a tie between two bookings on one date, so the single row let through by the
    // limit is the one with the lower ID.
    db::Query q(trainer,
        s("SELECT MATRICULA, TREINO, DATA, HORA FROM Agendado WHERE MATRICULA = :M AND DATA >= :D "
          "AND DATA_FEITA IS NULL ORDER BY DATA, ID")
            + trainer.dialect().limit(1));
    q.bind(s(":M"), matricula).bind(s(":D"), from);
    if (!q.first())
        return std::nullopt;
    return SeriesBooking { q.text(s("MATRICULA")), q.text(s("TREINO")), q.text(s("HORA")), q.date(s("DATA")) };
}

namespace {

void removeBooking(db::Posting& p, const SeriesBooking& b)
{
    // SeriesBooking carries no ID, so the row is found by member, TREINO and date. The DATA_FEITA
    // condition spares a set-up that was done after the booking was read.
    p.step(s("Agendado"), [&] {
        p.db().exec(s("DELETE FROM Agendado WHERE MATRICULA = :M AND TREINO = :T AND DATA = :D AND DATA_FEITA IS NULL"),
            { { s(":M"), b.matricula }, { s(":T"), b.treino }, { s(":D"), b.data } });
    });
}

} // namespace

bool deleteBooking(db::Connection& trainer, const SeriesBooking& booking)
{
    // The deleted rows are not counted: a booking already done or gone still ends in a commit and
    // gives true.
    return db::post(trainer, [&](db::Posting& p) {
        removeBooking(p, booking);
        return true;
    }) == db::PostingResult::Committed;
}

std::optional<QString> confirmBooking(db::Connection& trainer, db::Connection& main, const NewBooking& b,
    const QDate& businessDay, const QString& operatorCode, const SlipPrinter& print, bool* hourTaken)
{
    const LoginGlobals& g = globals();
    bool taken = false;
    // Delete and insert together: a member never loses his booking to a failed write.
    const db::PostingResult booked = db::post(trainer, [&](db::Posting& p) {
        // The calendar showed the day as it was when the day was chosen: the
        // hour is looked at again with the other desks' bookings held off
        // until this one ends. The lock is taken before any row is written:
        // two desks taking it after a write could each wait for the other.
        p.step(s("Agendado"), [&] { db::lockTable(p.db(), s("Agendado")); });
        // Removed before the count below, so that a member who keeps his hour and changes
        // something else is not refused because of his own old booking. A refusal afterwards
        // undoes this delete too.
        if (b.replaces)
            removeBooking(p, *b.replaces);
        p.step(s("Agendado"), [&] {
            taken = p.db()
                        .scalar(s("SELECT COUNT(*) FROM Agendado WHERE DATA = :D AND HORA = :H"),
                            { { s(":D"), b.data }, { s(":H"), b.hora } })
                        .toInt()
                > 0;
        });
        if (taken)
            return p.refuse(MENSAGENS(0), s("Agendado"));
        // DATA_FEITA is left out and stays NULL, which is how pendingBooking and removeBooking
        // recognise a booking still to be done.
        p.insert(s("Agendado"),
            { { s("USUARIO"), g.USUARIO_ATUAL.str() }, { s("HORA"), b.hora }, { s("MATRICULA"), b.matricula },
                { s("AVALIADOR"), b.evaluator }, { s("DATA"), b.data }, { s("TREINO"), s("A") } });
        return true;
    });
    // Set before the early return: a taken hour and a failed write both return nullopt, and this
    // flag tells the caller which it was.
    if (hourTaken)
        *hourTaken = taken;
    if (booked != db::PostingResult::Committed)
        return std::nullopt;
    QString number;
    const db::PostingResult posted = db::post(main, [&](db::Posting& p) {
        // The number is drawn in the same posting as the ledger row that carries it. It is kept
        // outside the lambda because the slip and the return value need it after the commit.
        p.step(s("LancamentoDiario"),
            [&] { number = cashregister::formatReceiptNumber(cashregister::nextTableNumber(p.db(), g.NUMERO_PDR)); });
        cashregister::ledger(p, businessDay, operatorCode, s("MONTAGEM SERIE"), Money(), QString(), b.matricula, number.toInt());
        return true;
    });
    if (posted != db::PostingResult::Committed)
        return std::nullopt;
    settingsdata::ParameterRow controle2(main, settingsdata::ParameterTable::Sacvar2);
    bool slip = false;
    try {
        controle2.open();
        slip = controle2.isOn(s("IMP_AGE_TREINO"));
    } catch (const db::DbError&) {
        // No setting read: no slip; the booking and its ledger row stand.
    }
    if (slip && g.CONTROLE_TIPO_IMPRESSORA == 0) {
        printing::AppointmentTicket t;
        // An operator without a name still gets a heading: code "12" gives "12 - ".
        const std::optional<QString> name = cashregister::operatorName(main, operatorCode);
        t.head() = cashregister::loginVoucherHead(RETIRA_ACENTOS(operatorCode + s(" - ") + name.value_or(QString())));
        t.printer.type = 0;
        t.sequence = number;
        t.memberNumber = b.matricula;
        t.memberName = RETIRA_ACENTOS(b.memberName);
        t.description = s("Montagem de Serie");
        t.date = b.data.toString(s("dd/MM/yyyy"));
        t.time = b.hora;
        t.evaluator = RETIRA_ACENTOS(b.evaluatorName);
        if (print)
            print(t);
        else
            IMPRIME_MONTAGEM_SERIE(t);
    }
    return number;
}

} // namespace qv::classes
