/*
 * Reads, checks and writes the visitors' rows and logs their release at the turnstile. A new
 * visitor starts with a number from nextVisitorNumber, his record passes checkVisitor, which also
 * formats the CPF, and saveVisitor settles the final number under a table lock before it writes
 * the photo row and the visitor row in one posting. deleteVisitor takes both rows away in the same
 * manner. releaseVisitor does not look at the cash register itself: it relies on the ReleaseCash
 * that releaseCash filled in beforehand. The query configuration at the end feeds one SQL
 * statement to both the grid and the print layout.
 */
#include "followup/visitors.h"

#include "cashregister/cashdesk.h"
#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "members/membernumbers.h"
#include "platform/db/posting.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"
#include "platform/media/accesscontrol.h"
#include "platform/report/report.h"

namespace qv::followup {
namespace {

using members::MemberRow;

// What the register edits; the follow-up columns belong to the telephone
// follow-up and are never written here.
const char* const kEdited[] = { "NOME", "SEXO", "ENDERECO", "BAIRRO", "CIDADE", "ESTADO", "CEP", "TELEFONE", "PUBLICIDADE",
    "AREA", "FILHOS", "CASADO", "PERTO_ACADEMIA", "DATA_NASCIMENTO", "EMAIL", "RECEBER_EMAIL", "CPF", "IDENTIDADE" };

// Null, empty and spaces-only values count alike, so a box holding a single space is refused just
// like an untouched one.
bool blank(const MemberRow& r, const char* column)
{
    return r.value(QString::fromLatin1(column)).toString().trimmed().isEmpty();
}

// A valid scalar means a row came back. The number has to arrive in its padded form; saveVisitor
// pads it before asking.
bool numberTaken(db::Connection& c, const QString& matricula)
{
    return c
        .scalar(QStringLiteral("SELECT MATRICULA FROM Visitantes WHERE MATRICULA = :M"), { { QStringLiteral(":M"), matricula } })
        .isValid();
}

} // namespace

QString nextVisitorNumber(db::Connection& c)
{
    // On an empty table MAX gives null, which ends up as 0 here, so the first visitor gets 1,
    // written "0000000001". With "0000000041" as the highest the result is "0000000042". Nothing
    // is reserved: two desks asking before either saves get the same number, which saveVisitor
    // settles.
    const QString highest = c.scalar(QStringLiteral("SELECT MAX(MATRICULA) FROM Visitantes")).toString();
    return members::formatMemberNumber(highest.trimmed().toLongLong() + 1);
}

// Stops at the first fault, so the order of the tests is the order in which the user is led
// through the boxes. The record is changed in one place, its CPF, and keeps that change even when
// a later test refuses it.
std::optional<VisitorFault> checkVisitor(MemberRow& r, bool mandatory)
{
    const auto fault = [](int message, const char* detail, const char* field) {
        // The detail carries accents and is read as UTF-8. The field is the object name of a box,
        // which the window looks up with findChild, so it must match the name given there letter
        // by letter.
        return VisitorFault { message, QString::fromUtf8(detail), QString::fromLatin1(field) };
    };
    if (blank(r, "MATRICULA"))
        return fault(20, "", "DBEDTMATRICULA");
    if (blank(r, "NOME"))
        return fault(12, "Nome", "DBEDTNOME");
    if (blank(r, "SEXO"))
        return fault(12, "Sexo", "DBEDTSEXO");
    const QString cpf = r.value(QStringLiteral("CPF")).toString();
    // The CPF is optional, even with the mandatory fields switched on: it is validated when
    // LIMPA_CPF leaves something of it.
    if (!LIMPA_CPF(cpf).trimmed().isEmpty()) {
        if (!VALIDA_CPF(cpf))
            return fault(12, "CPF", "DBEDTCPF");
        r.insert(QStringLiteral("CPF"), FORMATA_CPF(cpf));
    } else {
        // Text of which LIMPA_CPF leaves nothing is replaced by an empty string, so that no stray
        // characters reach the table.
        r.insert(QStringLiteral("CPF"), QString());
    }
    // From here on the tests depend on the setting. Telephone, e-mail, publicity, area and
    // identity are not tested in either case.
    if (!mandatory)
        return std::nullopt;
    if (blank(r, "ENDERECO"))
        return fault(12, "Endereço", "DBEDTENDERECO");
    if (blank(r, "BAIRRO"))
        return fault(12, "Bairro", "DBEDTBAIRRO");
    if (blank(r, "CIDADE"))
        return fault(12, "Cidade", "DBEDTCIDADE");
    if (blank(r, "ESTADO"))
        return fault(12, "Estado", "DBCBESTADO");
    // A missing or unreadable date and a date before 1900 are refused apart, with slightly
    // different details. 01/01/1900 passes, 31/12/1899 does not.
    const QDate birth = db::dateFromDatabase(r.value(QStringLiteral("DATA_NASCIMENTO")));
    if (!birth.isValid())
        return fault(12, "Data de Nascimento !", "DBEDTDATA_NASCIMENTO");
    if (birth.year() < 1900)
        return fault(12, "Data de Nascimento", "DBEDTDATA_NASCIMENTO");
    if (blank(r, "FILHOS"))
        return fault(12, "Filhos", "DBCBFILHOS");
    // The box name is spelled DBCBCADASO in the window too; changing it on one side alone would
    // leave the refused field without the focus.
    if (blank(r, "CASADO"))
        return fault(12, "Casado(a)", "DBCBCADASO");
    if (blank(r, "PERTO_ACADEMIA"))
        return fault(12, "Mora ou Trabalha próximo", "DBCBPERTO_ACADEMIA");
    // The window hands over an empty mask as an empty string, which is caught here; a code with a
    // space inside is refused as well.
    const QString cep = r.value(QStringLiteral("CEP")).toString();
    if (cep.isEmpty() || cep.contains(u' '))
        return fault(12, "CEP", "DBEDTCEP");
    return std::nullopt;
}

// The steps share the local number by reference: the first may replace it, the photo and visitor
// steps write it, and the return value reports it. Nothing is returned unless the posting was
// committed.
std::optional<QString> saveVisitor(db::Connection& c, const VisitorSave& s)
{
    const LoginGlobals& g = globals();
    QString number = members::padMemberNumber(s.matricula);
    const db::PostingResult result = db::post(c, [&](db::Posting& p) {
        if (s.inserting) {
            // Another desk may have saved the number shown meanwhile: the
            // visitor takes the next free one, so that no two share a number.
            p.step(
                kVisitantes,
                [&] {
                    // The lock has to come before the test. Taken afterwards, another desk could
                    // insert the same number between the test and the insert further down.
                    db::lockTable(c, kVisitantes);
                    if (numberTaken(c, number))
                        number = nextVisitorNumber(c);
                },
                MENSAGENS(13));
        }
        // Updates first and inserts when no row was hit. FOTO enters the statement, and its
        // parameter the list, when a photo was handed over; otherwise the stored picture is not
        // touched.
        p.step(kFotosVisitantes, [&] {
            const QString photoSet = s.photo ? QStringLiteral(", FOTO = :FOTO") : QString();
            db::Params params { { QStringLiteral(":M"), number }, { QStringLiteral(":F"), g.FILIAL_ATUAL } };
            // An empty array becomes a null of the byte array type, which clears the stored
            // picture.
            if (s.photo)
                params.append({ QStringLiteral(":FOTO"),
                    s.photo->isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(*s.photo) });
            // A visitor registered before photos were kept gets his row now.
            if (c.exec(QStringLiteral("UPDATE FotosVisitantes SET FILIAL = :F%1 WHERE MATRICULA = :M").arg(photoSet), params)
                == 0) {
                db::Values row { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("FILIAL"), g.FILIAL_ATUAL } };
                // In a fresh row an absent photo and an emptied one come to the same: the column
                // is left out.
                if (s.photo && !s.photo->isEmpty())
                    row.append({ QStringLiteral("FOTO"), *s.photo });
                db::insertRow(c, kFotosVisitantes, row);
            }
        });
        p.step(
            kVisitantes,
            [&] {
                // Every column of kEdited is written on each save, changed or not. A column the
                // record lacks would therefore overwrite the stored value with nothing, so the
                // caller must fill them all in.
                db::Values values;
                for (const char* column : kEdited) {
                    const QString name = QString::fromLatin1(column);
                    QVariant v = s.record.value(name);
                    if (name == u"DATA_NASCIMENTO") {
                        const QDate d = db::dateFromDatabase(v);
                        // An unreadable date of birth is stored as a typed null; the other columns
                        // go in as text.
                        v = d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
                    } else {
                        v = v.toString();
                    }
                    values.append({ name, v });
                }
                // Number, registration date, branch, user and receptionist are set on a new row
                // alone; editing leaves them as stored. A registration date that cannot be read
                // becomes today.
                if (s.inserting) {
                    const QDate registered = db::dateFromDatabase(s.record.value(QStringLiteral("DATA_CADASTRADO")));
                    values.prepend({ QStringLiteral("MATRICULA"), number });
                    values.append({ QStringLiteral("DATA_CADASTRADO"), registered.isValid() ? registered : Clock::today() });
                    values.append({ QStringLiteral("FILIAL"), g.FILIAL_ATUAL });
                    values.append({ QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() });
                    if (!s.receptionist.isEmpty())
                        values.append({ QStringLiteral("RECEPCIONISTA"), s.receptionist });
                    db::insertRow(c, kVisitantes, values);
                } else if (db::updateRows(
                               c, kVisitantes, values, QStringLiteral("MATRICULA = :M"), { { QStringLiteral(":M"), number } })
                    == 0) {
                    // An update that hits no row means the visitor has gone meanwhile. Throwing
                    // undoes the photo step too, which would otherwise leave a photo row without
                    // its visitor.
                    throw db::DbError(QStringLiteral("Visitantes sem a matrícula ") + number);
                }
            },
            MENSAGENS(13));
        return true;
    });
    if (result != db::PostingResult::Committed)
        return std::nullopt;
    return number;
}

// A missing photo row is accepted, but a missing visitor throws, so the deletion of the photo row
// is undone with it.
bool deleteVisitor(db::Connection& c, const QString& matricula)
{
    const db::Params key { { QStringLiteral(":M"), matricula } };
    return db::post(c, [&](db::Posting& p) {
        // Older visitors may have no photo row.
        p.step(kFotosVisitantes, [&] { c.exec(QStringLiteral("DELETE FROM FotosVisitantes WHERE MATRICULA = :M"), key); });
        p.step(kVisitantes, [&] {
            if (c.exec(QStringLiteral("DELETE FROM Visitantes WHERE MATRICULA = :M"), key) == 0)
                throw db::DbError(QStringLiteral("Visitantes sem a matrícula ") + matricula);
        });
        return true;
    }) == db::PostingResult::Committed;
}

// Looks at the newest register alone. Without one, or when it already has a termino, the result
// keeps its defaults and releaseVisitor answers NotOpen.
ReleaseCash releaseCash(db::Connection& c)
{
    ReleaseCash out;
    const std::optional<cashregister::CashRow> newest = cashregister::newestRegister(c);
    if (!newest || newest->termino)
        return out;
    out.open = true;
    out.opening = newest->dataAbertura;
    // A register opened on the 10th counts as today's while the clock says the 10th, and no longer
    // on the 11th. An opening date ahead of the clock counts as today's as well.
    out.today = Clock::today() <= newest->dataAbertura;
    return out;
}

// Both refusals come before the posting, so they leave no row behind.
ReleaseResult releaseVisitor(db::Connection& c, const ReleaseCash& cash, const QString& matricula, const QString& nome)
{
    if (!cash.open) {
        MENSAGEM(kInfo, MENSAGENS(5));
        return ReleaseResult::NotOpen;
    }
    if (!cash.today) {
        MENSAGEM(kInfo, QStringLiteral("Por favor fechar o CAIXA do dia anterior!"));
        return ReleaseResult::EarlierDay;
    }
    const LoginGlobals& g = globals();
    const db::PostingResult r = db::post(c, [&](db::Posting& p) {
        p.step(kAcessoVisitantes, [&] {
            // DATA takes the opening day of the register while HORA comes from the clock. The row
            // is inserted before the access control is notified, so a failed insert sends no
            // notice.
            db::insertRow(c, kAcessoVisitantes,
                { { QStringLiteral("DATA"), cash.opening }, { QStringLiteral("HORA"), Clock::now() },
                    { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() }, { QStringLiteral("OBS"), QString() },
                    { QStringLiteral("FILIAL"), g.FILIAL_ATUAL }, { QStringLiteral("MATRICULA"), matricula },
                    { QStringLiteral("NOME"), nome } });
            // The turnstile program need not be running: the release is logged all the same.
            media::notifyAccessControl(1);
        });
        return true;
    });
    return r == db::PostingResult::Committed ? ReleaseResult::Released : ReleaseResult::Failed;
}

// The names in grid and printColumns must be among the columns sqlFor selects. TELEFONE and CPF
// are not in the grid; the print layout needs them.
ui::QueryConfig visitorQueryConfig()
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTAVISITANTES");
    q.caption = QStringLiteral("Consulta de Visitantes");
    q.entity = QStringLiteral("VISITANTES");
    q.table = kVisitantes;
    q.detail = kVisitantes;
    q.groupTitle = QStringLiteral(" Intervalo de Visitantes ");
    q.firstLabel = QStringLiteral("Matrícula Inicial ");
    q.lastLabel = QStringLiteral("Matrícula Final ");
    q.rangeColumn = QStringLiteral("MATRICULA");
    q.nameColumn = QStringLiteral("NOME");
    q.rangeWidth = members::kMemberNumberWidth;
    q.paged = true;
    q.emptyTableMessage = false;
    q.emptyRange = ui::QueryConfig::EmptyRange::WholeTable;
    q.grid = { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA") }, { QStringLiteral("Nome"), QStringLiteral("NOME") } };
    q.options = { { QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("CPF") } } };
    // Index into the choices above, counted from 0: the list opens ordered by name.
    q.defaultOption = 1;
    q.sqlFor = [](const ui::QueryWindow& w) {
        // Runs parallel to the captions of RGORDENADO, so a choice added there needs its column
        // here and a higher bound below. With choice 1 the order is NOME, MATRICULA, which puts
        // visitors of the same name in the order of their numbers.
        static const char* const orders[] = { "MATRICULA", "NOME", "CPF" };
        return QStringLiteral("SELECT MATRICULA, NOME, TELEFONE, CPF FROM VISITANTES "
                              "WHERE (MATRICULA >= :MINICIAL) AND (MATRICULA <= :MFINAL) ORDER BY %1, MATRICULA")
            .arg(QString::fromLatin1(orders[qBound(0, w.option(QStringLiteral("RGORDENADO")), 2)]));
    };
    // The print layout (TFRMIMPVISITANTES).
    q.printColumns = [] {
        return QList<report::Column> { { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 24 },
            { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), 80 },
            { QStringLiteral("Telefone"), QStringLiteral("TELEFONE"), 34 },
            { QStringLiteral("CPF"), QStringLiteral("CPF"), 34 } };
    };
    q.extendReport = [](report::Report& r) {
        report::Band& s = r.summary(8);
        s.label(0, 2, 40, 5, QStringLiteral("Total de Visitantes :")).bold();
        s.count(42, 2, 20, 5);
    };
    q.browseCaption = QStringLiteral("Visitantes");
    return q;
}

} // namespace qv::followup
