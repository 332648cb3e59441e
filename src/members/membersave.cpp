/*
 * Checks one member form, then inserts, changes or deletes the member with its dependent rows in
 * one database posting. BBNCONFIRMAClick works on a copy of the typed row: SaveReads fetches the
 * settings and the pending plan change, checks refuses or normalises the copy, and MemberWrite
 * carries out the posting. The steps in MemberWrite share that row, so those that fix the number,
 * locker and classes must run before memberRow freezes it into written_, which is then copied to
 * ALUNOS. Portal writes are only queued during the posting and are flushed once it has committed.
 */
#include "members/membersave.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "members/alunoscopy.h"
#include "members/memberemails.h"
#include "members/membernumbers.h"
#include "members/membersschema.h"
#include "members/paidmonths.h"
#include "members/visitorimport.h"
#include "platform/db/rows.h"
#include "settingsdata/parameterrow.h"

namespace qv::members {
namespace {

using settingsdata::ParameterTable;

// Stands for having no locker when the old and new ones are compared; a blank text is turned into
// it on both sides.
const QString kNoLocker = QStringLiteral("000");

QString textOf(const MemberRow& m, const char* column)
{
    return m.value(QString::fromLatin1(column)).toString();
}
QDate dateOf(const MemberRow& m, const char* column)
{
    return db::dateFromDatabase(m.value(QString::fromLatin1(column)));
}

// What a save reads before it writes, in one exchange with the server: the
// settings it follows, each as settingsdata::setting reads it, and the plan
// or fee change made at the cash desk that a changed member must keep.
class SaveReads {
public:
    // Sacvar and Sacvar2 end up in one hash keyed by upper-case column name, so a caller need not
    // know which table holds a setting. The constructor throws db::DbError when the server cannot
    // answer, so it has to run inside the caller's try.
    SaveReads(db::Connection& c, const QString& matricula)
    {
        db::Query pending(
            c, QStringLiteral("SELECT PLANO, MODALIDADE FROM PlanoMensalidade WHERE MATRICULA = :M") + c.dialect().limit(1));
        pending.bind(QStringLiteral(":M"), matricula);
        db::Query sacvar(c, QStringLiteral("SELECT CAMPOS_OBRIGATORIOS, CODIGOSEQ, VINCULAMATRICULA FROM Sacvar"));
        db::Query sacvar2(c, QStringLiteral("SELECT Verificar_CPF, CONTROLEPORRECEPCIONISTA, FOTO FROM Sacvar2"));
        db::execTogether({ &sacvar, &sacvar2, &pending });
        // Each read to its end: none stays open into the posting.
        for (db::Query* q : { &sacvar, &sacvar2 })
            while (q->next())
                for (int i = 0; i < q->record().count(); ++i)
                    settings_.insert(q->record().fieldName(i).toUpper(), q->value(i));
        // No row leaves pending_ unset, which differs from a row whose plan or fee is empty: the
        // former means that there is no change to keep or consume.
        while (pending.next())
            pending_ = { pending.text(QStringLiteral("PLANO")), pending.text(QStringLiteral("MODALIDADE")) };
    }
    bool on(const char* column) const
    {
        return settingsdata::Setting(settings_.value(QString::fromLatin1(column).toUpper())).isOn();
    }
    // The pending change's plan and fee, when there is one.
    const std::optional<std::pair<QString, QString>>& pending() const { return pending_; }

private:
    QHash<QString, QVariant> settings_;
    std::optional<std::pair<QString, QString>> pending_;
};

// A year before 1900 that somebody typed; the zero date of older copies is
// an empty date, not a typing error.
bool typedBefore1900(const QDate& d)
{
    // A typed year of 202 gives a valid date and is caught here; an invalid date is not, so a
    // field left empty passes.
    return d.isValid() && d.year() < 1900 && d != kZeroDate;
}

// An edit mask with no digits, such as dots and a dash between spaces, counts as blank, and so
// does an empty text. One other character is enough to have the CPF validated.
bool blankCpf(const QString& text)
{
    for (const QChar ch : text)
        if (ch != u' ' && ch != u'.' && ch != u'-')
            return false;
    return true;
}

// A check that stops the save: what the window does next and what it is
// told (no text: nothing, as after a No).
struct Refusal {
    // Goes back to the window as it is, apart from the message, which BBNCONFIRMAClick builds from
    // text and detail.
    SaveResult result;
    QString text, detail;
};

// "Dado INCORRETO !" (or another text), and where the window puts the focus.
Refusal refused(const QString& focus, const QString& detail, const QString& text = MENSAGENS(12))
{
    // The third value of the result is openSecondPage, false here; the one check that needs the
    // second page sets it afterwards.
    return { { SaveOutcome::Refused, focus, false, {}, {} }, text, detail };
}

// The plan's (or else the fee type's) description and price, for the change log.
QPair<QString, QVariant> planOrFee(db::Connection& c, const QString& plano, const QString& mensalidade)
{
    // The plan wins when both codes are given. A code that is not found gives an empty description
    // and a default Money, so the log row can still be written.
    const bool plan = !plano.isEmpty();
    db::Query q(c, QStringLiteral("SELECT DESCRICAO, VALOR FROM %1 WHERE CODIGO = :C").arg(plan ? "Planos" : "Mensalidades"));
    q.bind(QStringLiteral(":C"), plan ? plano : mensalidade);
    if (!q.first())
        return { QString(), Money().toVariant() };
    return { q.text(QStringLiteral("DESCRICAO")), q.money(QStringLiteral("VALOR")).toVariant() };
}

// The member row as it is written: every column of the layout.
db::Values memberValues(const MemberRow& m)
{
    db::Values values;
    // The identity column is left out because the database assigns it. All the others are listed,
    // changed or not, so an update rewrites the whole row and the member passed in must be
    // complete.
    for (const db::Column& col : memberColumns())
        if (col.type != db::ColumnType::Identity)
            values.append({ col.name, m.value(col.name.toUpper()) });
    return values;
}

// What the checks hand to the write. Without a refusal the save may go on; receptionist stays
// empty and found unset when the receptionist control is off.
struct Checked {
    std::optional<Refusal> refusal;
    QString receptionist;
    std::optional<Receptionist> found;
    bool pendingChange = false;
};

// Runs the checks in order and stops at the first refusal, so the order decides which message the
// user sees. It also changes m: the CPF is stored formatted and the number padded, and the write
// relies on both. Queries may throw db::DbError, which the caller handles.
Checked checks(db::Connection& c, const MemberSave& s, MemberRow& m, const SaveAsk& ask, const SaveReads& reads)
{
    Checked out;
    const bool deleting = s.mode == SaveMode::Delete;
    const auto refuse = [&](Refusal r) {
        out.refusal = std::move(r);
        return out;
    };
    // 1, 2
    if (!deleting && !blankCpf(s.cpfText)) {
        // A blank CPF skips this block altogether, so neither its digits nor its uniqueness is
        // checked and the row keeps the CPF it came with.
        if (!VALIDA_CPF(s.cpfText))
            return refuse(refused(QStringLiteral("DBEDTCPF"), QStringLiteral("CPF")));
        const QString cpf = FORMATA_CPF(s.cpfText);
        m.insert(QStringLiteral("CPF"), cpf);
        if (reads.on("Verificar_CPF")) {
            // The stored CPF is formatted; so is what it is compared with.
            db::Query q(c, QStringLiteral("SELECT MATRICULA, NOME FROM ALUNOS WHERE CPF = :CPF") + c.dialect().limit(1));
            q.bind(QStringLiteral(":CPF"), cpf);
            // Finding the member's own row is no duplicate. For another member's row the user
            // decides: Yes lets the save go on with the repeated CPF, No refuses without a message
            // because he has already been asked.
            if (q.first() && q.text(QStringLiteral("MATRICULA")) != s.MATRICULA_ALUNO
                && !ask({ MENSAGENS(94),
                    QStringLiteral("CPF já existente na Matrícula: ") + q.text(QStringLiteral("MATRICULA"))
                        + QStringLiteral(" - ") + q.text(QStringLiteral("NOME")).trimmed() }))
                return refuse({ { SaveOutcome::Refused, QStringLiteral("DBEDTCPF"), false, {}, {} }, {}, {} });
        }
    }
    // A No to the deletion is Declined rather than Refused, so the window can tell a change of
    // mind from a field to be corrected.
    if (deleting && !ask({ MENSAGENS(90), QStringLiteral("Aluno") }))
        return refuse({ { SaveOutcome::Declined, {}, false, {}, {} }, {}, {} });
    // 5
    if (reads.on("CONTROLEPORRECEPCIONISTA")) {
        // An empty entry is looked up as "0" and so takes the same path as a wrong code: unless a
        // receptionist is found under it, the save is refused.
        const QString typed = s.receptionistTyped.trimmed().isEmpty() ? QStringLiteral("0") : s.receptionistTyped;
        out.found = findReceptionist(c, typed);
        if (!out.found)
            return refuse(refused(QStringLiteral("EDTRECEPCIONISTA"), QStringLiteral("Operador - Recepcionista"), MENSAGENS(8)));
        out.receptionist = out.found->code;
    }
    // 6
    if (const auto& pending = reads.pending()) {
        // The form must agree with the change made at the cash desk. With plan 03 pending and 05
        // on the form the save is refused; an empty pending plan or fee is not compared. The flag
        // later makes followUps consume the pending row.
        out.pendingChange = true;
        const QString& plano = pending->first;
        const QString& modalidade = pending->second;
        if (!plano.isEmpty() && plano != s.edit.PLANO_ALUNO)
            return refuse(refused(QStringLiteral("BBNPROXIMO"), QString(), MENSAGENS(22)));
        if (!modalidade.isEmpty() && modalidade != s.edit.MENSALIDADE_ALUNO)
            return refuse(refused(QStringLiteral("BBNPROXIMO"), QString(), MENSAGENS(23)));
    }
    // A deletion needs only the confirmation, the receptionist and the pending change; the form
    // fields checked below no longer matter for a member about to go.
    if (deleting)
        return out;
    // 7
    const QString number = textOf(m, "MATRICULA");
    if (!isMemberNumberValid(number.trimmed()))
        return refuse(refused(QStringLiteral("DBEDTMATRICULA"), QString(), MENSAGENS(20)));
    // Padding comes after the validity test, and the padded number goes back into the row because
    // MemberWrite takes a new member's number from there.
    m.insert(QStringLiteral("MATRICULA"), padMemberNumber(number.trimmed()));
    const auto empty = [&](const char* column) { return textOf(m, column).trimmed().isEmpty(); };
    if (empty("NOME"))
        return refuse(refused(QStringLiteral("DBEDTNOME"), QStringLiteral("Nome")));
    if (empty("SEXO"))
        return refuse(refused(QStringLiteral("DBEDTSEXO"), QStringLiteral("Sexo")));
    // A change must have the full address whatever the setting says; a new member needs it only
    // when CAMPOS_OBRIGATORIOS is on.
    if (reads.on("CAMPOS_OBRIGATORIOS") || s.mode == SaveMode::Change) {
        const struct {
            const char* column;
            const char* focus;
            const char* detail;
        } required[] = { { "ENDERECO", "DBEDTENDERECO", "Endereço" }, { "CEP", "DBEDTCEP", "CEP" },
            { "BAIRRO", "DBEDTBAIRRO", "Bairro" }, { "CIDADE", "DBEDTCIDADE", "Cidade" }, { "ESTADO", "DBCBESTADO", "Estado" } };
        for (const auto& r : required) {
            const QString text = textOf(m, r.column);
            // A space anywhere in the CEP means that digits of the mask were left out, so "20040-0
            // 0" is refused although it is not blank.
            if (text.trimmed().isEmpty() || (QLatin1String(r.column) == u"CEP" && text.contains(u' ')))
                return refuse(refused(QString::fromLatin1(r.focus), QString::fromUtf8(r.detail)));
        }
    }
    if (empty("CONVENIO"))
        return refuse(refused(QStringLiteral("DBCBCONVENIO"), QStringLiteral("Convênio")));
    const QDate birth = dateOf(m, "DATA_NASCIMENTO");
    // The birth date is the one date that must be present, so the zero date is refused here,
    // whereas the year check below lets it pass.
    if (!birth.isValid() || birth == kZeroDate)
        return refuse(refused(QStringLiteral("DBEDTDATA_NASCIMENTO"), QStringLiteral("Data de Nascimento !")));
    const struct {
        const char* column;
        const char* focus;
        const char* detail;
    } dates[] = { { "DATA_NASCIMENTO", "DBEDTDATA_NASCIMENTO", "Data de Nascimento" },
        { "VALIDADE_BOLSA", "DBEVALIDADE", "Data de Válidade" },
        { "DATA_TRANCAMENTO", "DBEDTDATA_TRANCAMENTO", "Data de Trancamento" }, { "REPASSE", "DBEDTREPASSE", "Data de Repasse" },
        { "PAI_NASCIMENTO", "DBEDTPAI_NASCIMENTO", "Data de Nascimento" },
        { "MAE_NASCIMENTO", "DBEDTMAE_NASCIMENTO", "Data de Nascimento" } };
    for (const auto& d : dates)
        if (typedBefore1900(dateOf(m, d.column)))
            return refuse(refused(QString::fromLatin1(d.focus), QString::fromUtf8(d.detail)));
    // A start date is kept only with the kept period its rule gave it: the
    // member's columns and the history row are written together or not at all.
    if (!isEmptyDate(dateOf(m, "DATA_TRANCAMENTO")) && !s.suspension.PRAZO.isValid())
        return refuse(refused(QStringLiteral("DBEDTDATA_TRANCAMENTO"), QStringLiteral("Data de Trancamento")));
    // A new member's plan and activities come from the second page, so an insert is refused until
    // it has been visited, and the window is told to open it.
    if (s.mode == SaveMode::Insert && !s.edit.secondPageVisited) {
        Refusal r = refused(QStringLiteral("BBNPROXIMO"), QStringLiteral("Cadastro de Aluno incompleto !"));
        r.result.openSecondPage = true;
        return refuse(r);
    }
    // A photo taken in this edit is enough and saves the query; otherwise a stored one must exist,
    // looked up under the number the member had when the form was opened.
    if (reads.on("FOTO") && s.photo.isEmpty()) {
        // A photo cleared in this change no longer counts.
        const QVariant stored = s.photoRemoved
            ? QVariant()
            : c.scalar(
                QStringLiteral("SELECT FOTO1 FROM FotosAlunos WHERE MATRICULA = :M AND FOTO1 IS NOT NULL") + c.dialect().limit(1),
                { { QStringLiteral(":M"), s.MATRICULA_ALUNO } });
        if (!stored.isValid())
            return refuse(refused(QStringLiteral("BBNFOTO"), QStringLiteral("Foto Obrigatória")));
    }
    return out;
}

// The writes of one confirmed save, on the member as the checks left him.
// Each of insertMember, changeMember and deleteMember is one posting and
// returns how it ended, untold.
class MemberWrite {
public:
    // Keeps references to the save, the row and the reads, which must outlive this object. An
    // insert takes its number from the row, as padded by the checks; the other modes use the
    // number the member is stored under. A deletion never counts as leaving, even with an exit
    // date filled in.
    MemberWrite(db::Connection& c, const MemberSave& s, MemberRow& m, const Checked& checked, const SaveReads& reads)
        : c_(c)
        , reads_(reads)
        , s_(s)
        , e_(s.edit)
        , m_(m)
        , receptionist_(checked.receptionist)
        , pendingChange_(checked.pendingChange)
        , number_(s.mode == SaveMode::Insert ? textOf(m, "MATRICULA") : s.MATRICULA_ALUNO)
        , saida_(dateOf(m, "SAIDA"))
        , leaving_(s.mode != SaveMode::Delete && !isEmptyDate(saida_))
    {
    }

    db::PostingEnd insertMember();
    db::PostingEnd changeMember();
    db::PostingEnd deleteMember();

    // Read this after the posting: an insert may have replaced the number with one from the
    // sequence.
    const QString& number() const { return number_; }
    // Tells a refusal over the number of activities from the others, since only that one sends the
    // user to the second page.
    bool activitiesRefused() const { return activitiesRefused_; }
    // Filled during the posting; the caller flushes it only after a commit, so a posting that is
    // refused or fails leaves nothing on the portal.
    PortalQueue& portalWrites() { return portalWrites_; }

private:
    // Binds :MMATRICULA, so a statement that uses it must spell its placeholder that way. It reads
    // number_ at the time of the call, after any renumbering.
    db::Params key() const { return { { QStringLiteral(":MMATRICULA"), number_ } }; }
    void byMember(db::Posting& p, const QString& table);

    void newNumber(db::Posting& p);
    void entryExit(db::Posting& p);
    void locker(db::Posting& p);
    bool activitiesFit(db::Posting& p);
    void yearRow(db::Posting& p);
    void classesOfNewMember(db::Posting& p);
    void classesOfChangedMember(db::Posting& p);
    void memberRows(db::Posting& p);
    void photoRow(db::Posting& p);
    void memberRow(db::Posting& p);
    void planChangeLog(db::Posting& p);
    void followUps(db::Posting& p);
    void copyToMirror(db::Posting& p);
    void removeFromMirror(db::Posting& p);

    db::Connection& c_;
    const SaveReads& reads_;
    const MemberSave& s_;
    const MemberEdit& e_;
    MemberRow& m_;
    const QString receptionist_;
    const bool pendingChange_;
    QString number_;
    // Must stay declared before leaving_, which is initialised from it; members are initialised in
    // the order of declaration.
    const QDate saida_;
    const bool leaving_;
    bool activitiesRefused_ = false;
    PortalQueue portalWrites_;
    // Set by memberRow and read by copyToMirror, which therefore has to come later.
    db::Values written_; // the member's AlunosAtivos row as written
};

// The member's own table: a wait for another desk names it.
const QString kMemberTable = QStringLiteral("AlunosAtivos");

// The number comes first because the later steps write rows under it. The locker and the classes
// precede memberRows since they set columns of the member's row, and the mirror comes last since
// it copies the row as written.
db::PostingEnd MemberWrite::insertMember()
{
    return db::postUntold(c_, kMemberTable, [&](db::Posting& p) {
        newNumber(p);
        entryExit(p);
        locker(p);
        yearRow(p);
        classesOfNewMember(p);
        memberRows(p);
        followUps(p);
        copyToMirror(p);
        // Its answer lost and the member found kept all the same, the next save says so.
        p.whenFoundKept(MENSAGENS(14), number_);
        return true;
    });
}

// The activities are settled before the year row, the classes and the member's row are touched.
// When their number does not fit, returning false ends the posting there.
db::PostingEnd MemberWrite::changeMember()
{
    return db::postUntold(c_, kMemberTable, [&](db::Posting& p) {
        entryExit(p);
        locker(p);
        if (!activitiesFit(p))
            return false;
        yearRow(p);
        classesOfChangedMember(p);
        memberRows(p);
        planChangeLog(p);
        followUps(p);
        copyToMirror(p);
        return true;
    });
}

// The deletion is recorded first, with the name taken from the row passed in. The classes given
// back are those held before the edit, not any chosen on the form.
db::PostingEnd MemberWrite::deleteMember()
{
    return db::postUntold(c_, kMemberTable, [&](db::Posting& p) {
        Grava_Aluno_Excluido(p, number_, textOf(m_, "NOME"), receptionist_);
        p.step(QStringLiteral("Turmas"), [&] { BAIXA_TURMA(c_, e_.TURMAS_ANTERIORES); });
        p.step(QStringLiteral("Alunos"), [&] {
            // A member who is no longer there makes the step throw, so a deletion that removed
            // nobody is not reported as saved.
            if (c_.exec(QStringLiteral("DELETE FROM AlunosAtivos WHERE MATRICULA = :MMATRICULA"), key()) == 0)
                throw db::DbError(QStringLiteral("AlunosAtivos sem a matrícula ") + number_);
        });
        for (const char* table : { "FotosAlunos", "AlunosAtividades", "EntradaSaida" })
            byMember(p, QString::fromLatin1(table));
        p.step(QStringLiteral("Armario"), [&] { releaseLocker(c_, number_); });
        removeFromMirror(p);
        return true;
    });
}

// The table name doubles as the step's label and goes into the SQL text itself, so pass only fixed
// names; the number is bound. Deleting no rows is accepted, as a member may have none in that
// table.
void MemberWrite::byMember(db::Posting& p, const QString& table)
{
    p.step(table, [&] {
        c_.exec(QStringLiteral("DELETE FROM %1 WHERE MATRICULA = :M").arg(table), { { QStringLiteral(":M"), number_ } });
    });
}

// A new member's number (the next of the sequence, where the academy numbers
// so), his welcome mail, and who registered him.
void MemberWrite::newNumber(db::Posting& p)
{
    const LoginGlobals& g = globals();
    // With the setting off, the number typed and padded by the checks stands.
    if (reads_.on("CODIGOSEQ"))
        p.step(QStringLiteral("MatriculaSequencial"), [&] { number_ = allocateMemberNumber(c_, number_); });
    // The row must carry the final number before memberRow derives MATRICULACLIENTE and the
    // written values from it.
    m_.insert(QStringLiteral("MATRICULA"), number_);
    p.step(QStringLiteral("MarkintingOnLine"),
        [&] { queueMemberEmail(c_, MemberEmail::Novo, textOf(m_, "EMAIL"), textOf(m_, "RECEBER_EMAIL")); });
    m_.insert(QStringLiteral("RECEPCIONISTA"), receptionist_);
    m_.insert(QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str());
    m_.insert(QStringLiteral("DATA_CADASTRADO"), m_.value(QStringLiteral("DATA_INCLUSAO")));
}

void MemberWrite::entryExit(db::Posting& p)
{
    // The row already holds the new exit date, so the previous one is passed beside it.
    p.step(QStringLiteral("EntradaSaida"), [&] { ControleEntradaSaida(c_, m_, s_.SAIDA_ANTERIOR, s_.cashDate); });
}

// The locker: a member moving keeps the date of the first one; one leaving
// gives his back.
void MemberWrite::locker(db::Posting& p)
{
    QString locker = textOf(m_, "ARMARIO").trimmed();
    if (leaving_) {
        m_.insert(QStringLiteral("ARMARIO"), QVariant());
        locker.clear();
    }
    const QString newLocker = locker.isEmpty() ? kNoLocker : locker;
    const QString oldLocker = s_.ARMARIO_ANTERIOR.trimmed().isEmpty() ? kNoLocker : s_.ARMARIO_ANTERIOR.trimmed();
    // With both sides normalised, going from a blank locker to "000" is no change and touches no
    // row.
    if (newLocker != oldLocker)
        p.step(QStringLiteral("Armario"), [&] {
            // A member with no locker before gets the cash date. One moving from 012, dated 5
            // March, to 031 leaves 012 empty and has 031 dated 5 March.
            QDate lockerDate = s_.cashDate;
            const QString first
                = QStringLiteral("SELECT ID, DATA FROM Armario WHERE ARMARIO = :A ORDER BY ID") + c_.dialect().limit(1);
            if (oldLocker != kNoLocker) {
                db::Query q(c_, first);
                q.bind(QStringLiteral(":A"), oldLocker);
                if (q.first()) {
                    lockerDate = q.date(QStringLiteral("DATA"));
                    c_.exec(QStringLiteral("UPDATE Armario SET MATRICULA = '' WHERE ID = :ID"),
                        { { QStringLiteral(":ID"), q.value(QStringLiteral("ID")) } });
                }
            }
            if (newLocker != kNoLocker) {
                db::Query q(c_, first);
                q.bind(QStringLiteral(":A"), newLocker);
                if (q.first())
                    c_.exec(QStringLiteral("UPDATE Armario SET MATRICULA = :M, DATA = :D WHERE ID = :ID"),
                        { { QStringLiteral(":M"), number_ }, { QStringLiteral(":D"), lockerDate },
                            { QStringLiteral(":ID"), q.value(QStringLiteral("ID")) } });
            }
        });

    // The chosen plan and fee enter the row here whether or not the locker changed, and so also
    // for a member who is leaving.
    m_.insert(QStringLiteral("PLANOS"), e_.PLANO_ALUNO);
    m_.insert(QStringLiteral("MODALIDADE"), e_.MENSALIDADE_ALUNO);
}

// A changed member's activities: the ones confirmed on page 2 replace his
// rows; otherwise the rows he holds must still be as many as his plan or fee
// type allows (the posting is refused and page 2 opens when not).
bool MemberWrite::activitiesFit(db::Posting& p)
{
    // The old rows go now and memberRows inserts the confirmed ones later in the same posting. No
    // count is made in this case.
    if (e_.ATIVIDADES_EXIBIDAS) {
        byMember(p, QStringLiteral("AlunosAtividades"));
        return true;
    }
    int held = 0, allowed = 0;
    p.step(QStringLiteral("AlunosAtividades"), [&] {
        db::Query count(c_, QStringLiteral("SELECT COUNT(*) FROM AlunosAtividades WHERE MATRICULA = :MMATRICULA"));
        count.bind(key());
        const bool plan = !e_.PLANO_ALUNO.isEmpty();
        db::Query number(c_, QStringLiteral("SELECT NUMERO FROM %1 WHERE CODIGO = :C").arg(plan ? "Planos" : "Mensalidades"));
        number.bind(QStringLiteral(":C"), plan ? e_.PLANO_ALUNO : e_.MENSALIDADE_ALUNO);
        db::execTogether({ &count, &number });
        // A plan or fee that is not found allows 0, so only a member without activities passes.
        // The numbers must be equal: with 3 allowed, both 2 and 4 held are refused.
        held = count.next() ? count.value(0).toInt() : 0;
        allowed = number.next() ? number.value(0).toInt() : 0;
    });
    if (held == allowed)
        return true;
    activitiesRefused_ = true;
    return p.refuse(MENSAGENS(12), QStringLiteral("Nº de Atividades"));
}

void MemberWrite::yearRow(db::Posting& p)
{
    // The year comes from today's clock, not from the cash date used elsewhere in the save.
    p.step(QStringLiteral("Recebe"), [&] { ensureYearRow(c_, number_, Clock::today().year(), globals().FILIAL_ATUAL); });
}

void MemberWrite::classesOfNewMember(db::Posting& p)
{
    const bool enrolmentDue = reads_.on("VINCULAMATRICULA");
    m_.insert(QStringLiteral("PAGMATRICULA"), enrolmentDue ? 1 : 0);
    // A member who joins already gone, or suspended, takes no place.
    if (!isEmptyDate(dateOf(m_, "DATA_TRANCAMENTO"))) {
        // Only a suspended member has his class columns emptied; one who joins with an exit date
        // keeps the classes in his row but is not counted in them.
        for (const QString& col : kClassColumns)
            m_.insert(col, QString());
    } else if (!leaving_) {
        p.step(QStringLiteral("Turmas"), [&] { SOMA_TURMA(c_, e_.TURMAS_ESCOLHIDAS); });
    }
}

void MemberWrite::classesOfChangedMember(db::Posting& p)
{
    const bool enrolmentDue = reads_.on("VINCULAMATRICULA");
    // Applies to a member who had an exit date that is now cleared or moved, as when he comes
    // back; any other change leaves PAGMATRICULA as it was.
    if (!isEmptyDate(s_.SAIDA_ANTERIOR) && saida_ != s_.SAIDA_ANTERIOR)
        m_.insert(QStringLiteral("PAGMATRICULA"), enrolmentDue ? 1 : 0);
    // Each previous class is released once, also when a suspended member's
    // classes were changed too; a suspended member holds none.
    const bool suspended = !isEmptyDate(dateOf(m_, "DATA_TRANCAMENTO"));
    // Both reasons share one test so that the old places are given back a single time. If the
    // classes were edited and the member is neither suspended nor leaving, the chosen ones are
    // taken below; with no edit and no suspension nothing moves.
    if (suspended || e_.ATUALIZA_TURMAS)
        p.step(QStringLiteral("Turmas"), [&] { BAIXA_TURMA(c_, e_.TURMAS_ANTERIORES); });
    if (suspended || (e_.ATUALIZA_TURMAS && leaving_)) {
        for (const QString& col : kClassColumns)
            m_.insert(col, QString());
    } else if (e_.ATUALIZA_TURMAS) {
        p.step(
            QStringLiteral("Turma"), [&] { SOMA_TURMA(c_, e_.TURMAS_ESCOLHIDAS); }, MENSAGENS(0));
    }
}

// The photo row, the member's own row, and the activities confirmed on page 2.
void MemberWrite::memberRows(db::Posting& p)
{
    photoRow(p);
    memberRow(p);
    if (e_.ATIVIDADES_EXIBIDAS)
        p.step(QStringLiteral("AlunosAtividades"), [&] {
            // Only the first two characters of a confirmed line are stored, so "07 - Judo" is kept
            // as "07".
            for (const QString& line : e_.LBCONFIRMADO)
                db::insertRow(c_, QStringLiteral("AlunosAtividades"),
                    { { QStringLiteral("MATRICULA"), number_ }, { QStringLiteral("ATIVIDADE"), line.left(2) },
                        { QStringLiteral("FILIAL"), globals().FILIAL_ATUAL } });
        });
}

void MemberWrite::photoRow(db::Posting& p)
{
    // A new photo is written, a removed one becomes a typed binary null, and with neither FOTO1 is
    // left out of the values so that the stored picture survives the update. The row is inserted
    // when the update finds none.
    p.step(QStringLiteral("FotosAlunos"), [&] {
        db::Values photo = { { QStringLiteral("MATRICULA"), number_ }, { QStringLiteral("FILIAL"), globals().FILIAL_ATUAL } };
        if (!s_.photo.isEmpty())
            photo.append({ QStringLiteral("FOTO1"), s_.photo });
        else if (s_.photoRemoved)
            photo.append({ QStringLiteral("FOTO1"), QVariant(QMetaType(QMetaType::QByteArray)) });
        if (db::updateRows(c_, QStringLiteral("FotosAlunos"), photo, QStringLiteral("MATRICULA = :MMATRICULA"), key()) == 0)
            db::insertRow(c_, QStringLiteral("FotosAlunos"), photo);
    });
}

// The member's row in AlunosAtivos, with what the save stamps on it.
void MemberWrite::memberRow(db::Posting& p)
{
    const LoginGlobals& g = globals();
    const SuspensionEdit& t = s_.suspension;
    if (t.TRANCAMENTO_LIBERADO.isValid())
        m_.insert(QStringLiteral("LIBERADO_TRANCAMENTO"), t.TRANCAMENTO_LIBERADO);
    // The field may hold a code followed by its description; the first two characters are what is
    // stored.
    m_.insert(QStringLiteral("CONVENIO"), textOf(m_, "CONVENIO").left(2));
    m_.insert(QStringLiteral("MATRICULACLIENTE"), MATRICULACLIENTE(number_, g.NUMERO_CLIENTE));
    m_.insert(QStringLiteral("FILIAL"), g.FILIAL_ATUAL);
    // The two import columns are stamped only when the form came from a visitor; otherwise the
    // values already in the row stay.
    if (!s_.USUARIO_VISITANTE.isEmpty())
        m_.insert(QStringLiteral("USUARIO_IMPORTA"), s_.USUARIO_VISITANTE);
    if (!s_.RECEPCIONISTA_VISITANTE.isEmpty())
        m_.insert(QStringLiteral("RECEPCIONISTA_IMPORTA"), s_.RECEPCIONISTA_VISITANTE);
    // A valid PRAZO means a suspension in force. Without one all its columns are reset together;
    // the checks have already refused a start date without a period, so no typed date is lost
    // here.
    if (t.PRAZO.isValid()) {
        m_.insert(QStringLiteral("PRAZO_TRANCAMENTO"), t.PRAZO);
        m_.insert(QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), t.DIAS_PRAZO);
    } else {
        m_.insert(QStringLiteral("PRAZO_TRANCAMENTO"), QVariant());
        m_.insert(QStringLiteral("DATA_TRANCAMENTO"), QVariant());
        m_.insert(QStringLiteral("DIAS_TRANCAMENTO"), 0);
        m_.insert(QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), 0);
    }
    if (m_.value(QStringLiteral("BOLSISTA")).toInt() == 0)
        m_.insert(QStringLiteral("VALIDADE_BOLSA"), QVariant());
    // Taken after the last stamp: a column set in m_ from here on would reach neither AlunosAtivos
    // nor its ALUNOS copy.
    written_ = memberValues(m_);
    // A changed member's row must be there: the write goes with the next exchange, guarded.
    if (s_.mode == SaveMode::Insert)
        p.step(QStringLiteral("Alunos"), [&] { db::insertRow(c_, kActiveMembers, written_); });
    else
        p.update(QStringLiteral("Alunos"), kActiveMembers, written_, QStringLiteral("MATRICULA = :MMATRICULA"), key(), true);
}

// The change log of the plan or fee type.
void MemberWrite::planChangeLog(db::Posting& p)
{
    if (e_.PLANO_ALUNO == e_.PLANO_ANTERIOR && e_.MENSALIDADE_ALUNO == e_.MENSALIDADE_ANTERIOR)
        return;
    const LoginGlobals& g = globals();
    QPair<QString, QVariant> before, now;
    // The log keeps descriptions and prices instead of codes, so a later price change does not
    // alter what it says. Going from a plan to a fee type reads each side from its own table.
    p.step(QStringLiteral("Mudanca"), [&] {
        before = planOrFee(c_, e_.PLANO_ANTERIOR, e_.MENSALIDADE_ANTERIOR);
        now = planOrFee(c_, e_.PLANO_ALUNO, e_.MENSALIDADE_ALUNO);
    });
    p.insert(QStringLiteral("Mudanca"),
        { { QStringLiteral("MATRICULA"), number_ }, { QStringLiteral("DATA"), Clock::today() },
            { QStringLiteral("MODALIDADE_ANT"), before.first }, { QStringLiteral("VALOR_ANT"), before.second },
            { QStringLiteral("MODALIDADE_ATU"), now.first }, { QStringLiteral("VALOR_ATU"), now.second },
            { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() }, { QStringLiteral("RECEPCIONISTA"), receptionist_ },
            { QStringLiteral("FILIAL"), g.FILIAL_ATUAL } });
}

// What follows from a kept member: the plan change made at the cash desk
// consumed, his family, the visitor he came from, his suspension's history.
void MemberWrite::followUps(db::Posting& p)
{
    // The pending row was read before the posting began. If the delete finds none, the step throws
    // rather than apply a change that is no longer pending.
    if (pendingChange_) {
        p.step(QStringLiteral("RecebAtividade"), [&] { ATUALIZA_ATIVIDADES_RECEBIMENTOS(c_, number_, s_.cashDate); });
        p.step(QStringLiteral("PlanoMensalidade"), [&] {
            if (c_.exec(QStringLiteral("DELETE FROM PlanoMensalidade WHERE MATRICULA = :MMATRICULA"), key()) == 0)
                throw db::DbError(QStringLiteral("PlanoMensalidade: nenhuma linha excluída"));
        });
    }
    if (leaving_)
        p.step(QStringLiteral("AlunosDependentes"), [&] { PROCURADEPENDENTES(c_, number_); });
    // Runs on each insert or change, not only for one leaving, since the discount in the row may
    // have been edited.
    ATUALIZA_DEPENDETE(p, number_, m_.value(QStringLiteral("DESCONTO")).toDouble(), leaving_);
    if (!s_.VISITANTE_IMPORTADO.isEmpty())
        deleteImportedVisitor(p, s_.VISITANTE_IMPORTADO);
    HistoricoTrancamento(p, m_, s_.suspension, s_.cashDate, receptionist_);
}

// The ALUNOS copy and the portal's row; a member leaving is sent away.
void MemberWrite::copyToMirror(db::Posting& p)
{
    // The copy takes the very values written to AlunosAtivos, so the two tables agree.
    p.step(QStringLiteral("Alunos"), [&] { copyToAlunos(c_, number_, written_); });
    portalWrites_.upsertMember(number_, textOf(m_, "NOME"), textOf(m_, "EMAIL"), textOf(m_, "CPF"));
    // Comes after the upsert and gets the same queue, so what it adds for the portal goes out in
    // the same flush.
    if (leaving_)
        INATIVA_ALUNO(p, number_, portalWrites_);
}

void MemberWrite::removeFromMirror(db::Posting& p)
{
    p.step(QStringLiteral("Alunos"), [&] {
        // A missing copy is no error here, unlike a missing AlunosAtivos row. The return leaves
        // only this step, so the portal deletion below is still queued.
        if (!c_.scalar(QStringLiteral("SELECT MATRICULA FROM ALUNOS WHERE MATRICULA = :MMATRICULA"), key()).isValid())
            return;
        ZERA_TELEMARKETING(p, number_);
        c_.exec(QStringLiteral("DELETE FROM ALUNOS WHERE MATRICULA = :MMATRICULA"), key());
    });
    portalWrites_.deleteMember(number_, textOf(m_, "CPF"));
}

} // namespace

// The typed member in s is never altered: checks and writes work on the copy m, so after a refusal
// the window still has what the user entered. Database errors in the checks are caught here; those
// in the posting come back through its PostingEnd.
SaveResult BBNCONFIRMAClick(db::Connection& c, const MemberSave& s, db::Connection* portal, const SaveAsk& ask)
{
    MemberRow m = s.member;
    Checked checked;
    // Declared outside the try because MemberWrite keeps a reference to it, but filled inside it
    // so that a failed read is logged and told.
    std::optional<SaveReads> reads;
    try {
        checked = checks(c, s, m, ask, reads.emplace(c, s.MATRICULA_ALUNO));
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        SaveResult failed { SaveOutcome::Failed, {}, false, {}, {} };
        failed.told = { db::PostingResult::Failed, false, true, MENSAGENS(65), QStringLiteral("Banco de Dados") };
        return failed;
    }
    if (checked.refusal) {
        const Refusal& r = *checked.refusal;
        SaveResult refused = r.result;
        // A refusal without text, as after a No, sets the third value to false so that no empty
        // message is shown.
        refused.told = { db::PostingResult::Refused, false, !r.text.isEmpty(), r.text, r.detail };
        return refused;
    }

    MemberWrite write(c, s, m, checked, *reads);
    db::PostingEnd end;
    switch (s.mode) {
    case SaveMode::Insert:
        end = write.insertMember();
        break;
    case SaveMode::Change:
        end = write.changeMember();
        break;
    case SaveMode::Delete:
        end = write.deleteMember();
        break;
    }
    switch (end.result) {
    case db::PostingResult::Committed:
        // The member is already committed at this point, so the portal only ever receives saves
        // that were kept.
        write.portalWrites().flush(portal);
        return { SaveOutcome::Saved, {}, false, write.number(), checked.found, end };
    case db::PostingResult::Refused:
        // The wait for another desk given up, or an earlier save found kept
        // after all: the member as typed, for Confirma.
        if (end.waitGivenUp || end.keptBefore)
            return { SaveOutcome::Failed, {}, false, {}, checked.found, end };
        // Both refusals put the focus on BBNPROXIMO, but only the one over activities also asks
        // for the second page to be opened.
        return { write.activitiesRefused() ? SaveOutcome::Activities : SaveOutcome::Refused, QStringLiteral("BBNPROXIMO"),
            write.activitiesRefused(), {}, checked.found, end };
    case db::PostingResult::Failed:
        break;
    }
    return { SaveOutcome::Failed, {}, false, {}, {}, end };
}

} // namespace qv::members
