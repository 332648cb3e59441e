/*
 * Runs member saves (insert, change, exit, suspension, deletion, import of a visitor) against a
 * test database and compares the tables and messages that result. A shared fixture seeds one
 * member, and its builders return a MemberSave as the window would hand it over; a test alters
 * that object, passes it to save and reads the rows back. Builders for a change read AlunosAtivos,
 * so rows must be arranged before they are called. Faults are provoked by refusing one kind of
 * write on one table, with snapshots before and after to show that nothing was kept.
 */
#include "core/clock.h"
#include "memberfixture.h"
#include "members/membersave.h"
#include "members/memberwindow.h"
#include "members/portal.h"
#include "members/suspension.h"
#include "members/visitorimport.h"
#include "platform/db/rows.h"
#include "platform/media/camera.h"
#include "refusewrites.h"
#include "support/dbfixture.h"
#include "support/messages.h"

// Its own namespace: the folder's test files are compiled together.
namespace membersave_dbtest {

using namespace qv;
using namespace qv::members;
using qv::test::messages;

namespace {

// Takes the details in the order the boxes were shown since the last clear, so one comparison
// checks both their number and their sequence.
QStringList details()
{
    QStringList out;
    for (const MessageRequest& m : messages().shown())
        out << m.detail;
    return out;
}

// The clock is fixed to this day as well, so dates taken from the cash desk and from the clock
// agree. The period stamp 202406 and the day counts expected below derive from it.
const QDate kCashDay(2024, 6, 10);
// Numbers are text of ten characters with leading zeros; queries compare them as text, so the
// zeros are part of the value.
const QString kMember = QStringLiteral("0000000012");

// Every table a member save may touch.
const char* const kTables[] = { "AlunosAtivos", "AlunosInativos", "ALUNOS", "MatriculaSequencial", "MarkintingOnLine",
    "EntradaSaida", "Armario", "AlunosAtividades", "RECEBE", "Turma", "FotosAlunos", "Mudanca", "RecebAtividade",
    "PlanoMensalidade", "AlunosDependentes", "HistoricoTrancamento", "AlunosExcluidos", "TeleAusentes", "TeleNovos",
    "TeleRetornos", "Visitantes", "FotosVisitantes" };

// Each test starts from the rows of SetUp and changes a MemberSave made by one of the builders.
// Expected counts below, such as 4 or 2 places taken in T1, are worked out from these rows, so a
// change to the seed data moves them.
class MemberSaving : public MemberFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, since the inserts, settings and globals below
        // work on what it prepares.
        MemberFixture::SetUp();
        logInAtBranch();
        globals().NUMERO_PDR = 1;
        insert("Atividades", { { "CODIGO", "01" }, { "DESCRICAO", "MUSCULAÇÃO" }, { "VALOR", 80 } });
        insert("Atividades", { { "CODIGO", "02" }, { "DESCRICAO", "NATAÇÃO" }, { "VALOR", 60 } });
        // NUMERO is the number of activities that goes with the entry: one for fee type 001, two
        // for plan 002. A save under 002 with a single activity is turned back for that reason.
        insert("Mensalidades", { { "CODIGO", "001" }, { "DESCRICAO", "MENSAL" }, { "VALOR", 95.5 }, { "NUMERO", 1 } });
        insert("Planos", { { "CODIGO", "002" }, { "DESCRICAO", "TRIMESTRAL" }, { "VALOR", 250 }, { "NUMERO", 2 } });
        // ATIVOS counts the places taken. From 3 in T1, a new member makes 4 and a leaving one 2;
        // T2 starts at 0 to show that a release does not go below it.
        insert("Turma", { { "CODIGO", "T1" }, { "DESCRICAO", "MANHÃ" }, { "MAXIMO", 10 }, { "ATIVOS", 3 } });
        insert("Turma", { { "CODIGO", "T2" }, { "DESCRICAO", "NOITE" }, { "MAXIMO", 10 }, { "ATIVOS", 0 } });
        // Locker 007 belongs to the member and 008 is free, shown by an empty MATRICULA. The old
        // date on 008 lets a test see that taking it writes the cash day.
        insert("Armario", { { "ARMARIO", "007" }, { "MATRICULA", "0000000012" }, { "DATA", QDate(2024, 1, 15) } });
        insert("Armario", { { "ARMARIO", "008" }, { "MATRICULA", "" }, { "DATA", QDate(2023, 5, 2) } });
        // The open register gives operator 05, whose activity receipts of the day are the ones
        // rebuilt after a plan change.
        insert("Caixa", { { "OPERADOR", "05" }, { "DATAABERTURA", kCashDay }, { "ATIVO", 1 } });
        // The one operator code added here is 07; the tests type 8 when they need a receptionist
        // who is not found.
        insert("Operadores", { { "CODIGO", "07" }, { "NOME", "CARLA" } });
        // The member changed, deleted or sent away by the tests: fee type
        // 001 with one activity, class T1, locker 007, a family.
        const QList<QPair<const char*, QVariant>> member = { { "MATRICULA", kMember }, { "NOME", "ANA SOUZA" }, { "SEXO", "F" },
            { "ENDERECO", "RUA A, 10" }, { "BAIRRO", "CENTRO" }, { "CIDADE", "RIO DE JANEIRO" }, { "ESTADO", "RJ" },
            { "CEP", "20040-002" }, { "CONVENIO", "99" }, { "DATA_NASCIMENTO", QDate(1990, 3, 4) },
            { "DATA_CADASTRADO", QDate(2024, 1, 15) }, { "DATA_INCLUSAO", QDate(2024, 1, 15) }, { "DIA_VENCIMENTO", 10 },
            { "MODALIDADE", "001" }, { "TURMA_A", "T1" }, { "ARMARIO", "007" }, { "DESCONTO", 10 },
            { "EMAIL", "ana@exemplo.com.br" }, { "RECEBER_EMAIL", "Sim" }, { "BOLSISTA", 0 }, { "CPF", "529.982.247-25" } };
        // The same list goes into both tables, so ALUNOS starts as a match of the active row and
        // later differences come from the save.
        insert("AlunosAtivos", member);
        insert("ALUNOS", member);
        insert("AlunosAtividades", { { "MATRICULA", kMember }, { "ATIVIDADE", "01" }, { "FILIAL", "01" } });
        // No FINAL is given, so the period is open; leaving closes it and a deletion removes it.
        insert("EntradaSaida", { { "MATRICULA", kMember }, { "INICIAL", QDate(2024, 1, 15) }, { "BOLSISTA", "N" } });
        insert("FotosAlunos", { { "MATRICULA", kMember }, { "FILIAL", "01" } });
        // Two dependants with a discount of 10 each make the family. They have no rows of their
        // own in AlunosAtivos, so updates of that table without a condition still touch just the
        // one member.
        insert("AlunosDependentes", { { "MATRICULA", kMember }, { "DEPENDENTE", "0000000020" }, { "DESCONTO", 10 } });
        insert("AlunosDependentes", { { "MATRICULA", kMember }, { "DEPENDENTE", "0000000021" }, { "DESCONTO", 10 } });
        for (const char* list : { "TeleAusentes", "TeleNovos", "TeleRetornos" })
            insert(list, { { "MATRICULA", kMember } });
        // Turns on numbering by sequence: an insert takes the number after the one in
        // MatriculaSequencial and not the one the window proposed, unless that table is empty.
        setting("Sacvar", "CODIGOSEQ", "Sim");
        // Two of the e-mail switches are on from the start, so an insert and an exit each queue a
        // row. The one for a lifted suspension is set by the tests that need it.
        setting("Sacvar2", "MARKETING_NOVO", "Sim");
        setting("Sacvar2", "MARKETING_EVASAO", "Sim");
    }

    // Every row of every table a save may touch, one text each.
    QStringList snapshot() { return rowsOf(kTables); }

    // A new member as the window hands it over: page 2 visited, fee type 001
    // with its activity, class T1, the number the window proposed.
    MemberSave newMember()
    {
        // The activity is given as code and description, as in a list entry, and CONVENIO as 99
        // followed by its name; the save keeps the codes. Locker 008 is free in the seed data, so
        // this member can take it.
        MemberSave s;
        s.mode = SaveMode::Insert;
        s.cashDate = kCashDay;
        s.MATRICULA_ALUNO = QStringLiteral("0000000013");
        s.member = { { "MATRICULA", "0000000013" }, { "NOME", "BRUNO LIMA" }, { "SEXO", "M" }, { "ENDERECO", "RUA B, 20" },
            { "BAIRRO", "CENTRO" }, { "CIDADE", "RIO DE JANEIRO" }, { "ESTADO", "RJ" }, { "CEP", "20040-002" },
            { "CONVENIO", "99-SEM CONVÊNIO" }, { "DATA_NASCIMENTO", QDate(1995, 7, 1) }, { "DATA_INCLUSAO", kCashDay },
            { "DATA_CADASTRADO", kCashDay }, { "DIA_VENCIMENTO", 10 }, { "BOLSISTA", 0 }, { "DESCONTO", 0 }, { "TURMA_A", "T1" },
            { "ARMARIO", "008" }, { "EMAIL", "bruno@exemplo.com.br" }, { "RECEBER_EMAIL", "Sim" } };
        s.edit.MENSALIDADE_ALUNO = QStringLiteral("001");
        s.edit.secondPageVisited = true;
        s.edit.ATIVIDADES_EXIBIDAS = true;
        s.edit.LBCONFIRMADO = { QStringLiteral("01 - MUSCULAÇÃO") };
        s.edit.TURMAS_ESCOLHIDAS = { QStringLiteral("T1") };
        s.edit.ATUALIZA_TURMAS = true;
        return s;
    }
    // The member of the fixture as a change begins.
    MemberSave change()
    {
        // Reads the row as it stands when called, so a test that alters AlunosAtivos must do so
        // first. Fee type, classes and locker are also given as previous values, because the save
        // compares old with new to decide what to release or log.
        MemberSave s;
        s.mode = SaveMode::Change;
        s.cashDate = kCashDay;
        s.MATRICULA_ALUNO = kMember;
        db::Query q(db(), QStringLiteral("SELECT * FROM AlunosAtivos WHERE MATRICULA = :M"));
        q.bind(QStringLiteral(":M"), kMember);
        EXPECT_TRUE(q.first());
        s.member = rowOf(q);
        // The CPF travels twice, in the row and as typed text. The check works on the typed text,
        // so a test of a bad CPF changes cpfText.
        s.cpfText = s.member.value(QStringLiteral("CPF")).toString();
        s.edit.MENSALIDADE_ALUNO = s.edit.MENSALIDADE_ANTERIOR = QStringLiteral("001");
        s.edit.TURMAS_ANTERIORES = { QStringLiteral("T1") };
        s.ARMARIO_ANTERIOR = QStringLiteral("007");
        return s;
    }
    // A change to plan 002 with its two activities, classes moved to T2.
    MemberSave planChange()
    {
        // The fee type is cleared because the plan takes its place, while MENSALIDADE_ANTERIOR
        // keeps 001 for the change log. The new class is set both in the edit and in TURMA_A of
        // the row, as the window does.
        MemberSave s = change();
        s.edit.PLANO_ALUNO = QStringLiteral("002");
        s.edit.MENSALIDADE_ALUNO.clear();
        s.edit.ATIVIDADES_EXIBIDAS = true;
        s.edit.LBCONFIRMADO = { QStringLiteral("01 - MUSCULAÇÃO"), QStringLiteral("02 - NATAÇÃO") };
        s.edit.TURMAS_ESCOLHIDAS = { QStringLiteral("T2") };
        s.edit.ATUALIZA_TURMAS = true;
        s.member.insert(QStringLiteral("TURMA_A"), QStringLiteral("T2"));
        return s;
    }
    // The plan change made at the cash desk, and the day's activity receipts
    // of two months under the newest register's operator.
    void pendingPlanChange()
    {
        // A pending row makes the save insist on plan 002. The second row, of member 0000000099,
        // must survive when the first is consumed.
        insert("PlanoMensalidade", { { "MATRICULA", kMember }, { "DATA", kCashDay }, { "PLANO", "002" } });
        insert("PlanoMensalidade", { { "MATRICULA", "0000000099" }, { "DATA", kCashDay }, { "PLANO", "002" } });
        // Two months are needed to show that the rebuild goes month by month: one receipt each for
        // 06 and 07 becomes two each, one per activity of the new plan.
        for (const char* mes : { "06", "07" })
            insert("RecebAtividade",
                { { "MATRICULA", kMember }, { "DATA", kCashDay }, { "OPERADOR", "05" }, { "ANO", "2024" }, { "MES", mes },
                    { "ATIVIDADE", "01" }, { "VALOR", 80 } });
        // Another operator's receipt of the same day stays as it is.
        insert("RecebAtividade",
            { { "MATRICULA", kMember }, { "DATA", kCashDay }, { "OPERADOR", "03" }, { "ANO", "2024" }, { "MES", "05" },
                { "ATIVIDADE", "01" }, { "VALOR", 80 } });
    }
    MemberSave leaving()
    {
        // With ATUALIZA_TURMAS set and no classes chosen, the previous class T1 is given back and
        // nothing is taken in its place.
        MemberSave s = change();
        s.member.insert(QStringLiteral("SAIDA"), kCashDay);
        s.edit.ATUALIZA_TURMAS = true;
        return s;
    }
    MemberSave deletion()
    {
        // Built from a change, so the row, the previous class and the locker are known to the
        // save, which has to release them. The save asks before deleting, so a test must queue an
        // answer first.
        MemberSave s = change();
        s.mode = SaveMode::Delete;
        return s;
    }

    // The member suspended on start (classes already given back), paid for
    // June with the history row of the suspension.
    void suspended(const QDate& start)
    {
        // The credit is the number of days from start to 10/07/2024: 37 from 3 June, 131 from 1
        // March. The update has no condition and relies on a single row in AlunosAtivos.
        db().exec(QStringLiteral("UPDATE AlunosAtivos SET DATA_TRANCAMENTO = :S, PRAZO_TRANCAMENTO = :P, DIAS_TRANCAMENTO = :D, "
                                 "DIAS_PRAZO_TRANCAMENTO = 60, TURMA_A = ''"),
            { { ":S", start }, { ":P", QDate(2024, 7, 10) }, { ":D", start.daysTo(QDate(2024, 7, 10)) } });
        // The history row mirrors the member's columns and has no LIBERADO, which marks it as
        // still open. User 05 differs from the user 99 who saves in the tests, so the results show
        // who wrote which field.
        insert("HistoricoTrancamento",
            { { "MATRICULA", kMember }, { "TRANCAMENTO", start }, { "PRAZO", QDate(2024, 7, 10) },
                { "DIAS", start.daysTo(QDate(2024, 7, 10)) }, { "DIAS_PRAZO_TRANCAMENTO", 60 }, { "USUARIO_TRANCADO", "05" } });
    }
    // A change as the window begins it, with the suspension it keeps.
    MemberSave changeOfSuspension()
    {
        // A suspended member has already given his classes back, so the previous classes are
        // emptied; otherwise the save would release T1 a second time.
        MemberSave s = change();
        s.edit.TURMAS_ANTERIORES = {};
        const QDate start = db::dateFromDatabase(s.member.value(QStringLiteral("DATA_TRANCAMENTO")));
        // Without a stored start the suspension stays at its defaults. With one, start and
        // TRANCAMENTO_ANTERIOR begin as the same day; an edit then changes start while the save
        // still needs the old day to find the history row.
        if (start.isValid()) {
            s.suspension.start = s.suspension.TRANCAMENTO_ANTERIOR = start;
            s.suspension.PRAZO = db::dateFromDatabase(s.member.value(QStringLiteral("PRAZO_TRANCAMENTO")));
            s.suspension.DIAS_PRAZO = s.member.value(QStringLiteral("DIAS_PRAZO_TRANCAMENTO")).toInt();
        }
        return s;
    }
    // A null date prints as a dash, but the zero date is a valid QDate and prints as 30/12/1899,
    // so the expected texts tell the two apart.
    static QString day(const QVariant& v)
    {
        const QDate d = db::dateFromDatabase(v);
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
    }
    // Each history row: start, kept until, credit, term, lifted, by whom.
    QStringList history()
    {
        // The fields are joined by blanks, and an empty USUARIO_LIBERADO leaves a blank at the
        // end: an open row ends in "- 99 " with that blank, which expected texts must keep.
        // Sorting by start makes the list independent of the order of insertion.
        QStringList out;
        db::Query q(db(), QStringLiteral("SELECT * FROM HistoricoTrancamento ORDER BY TRANCAMENTO"));
        q.exec();
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(day(q.value(QStringLiteral("TRANCAMENTO"))), day(q.value(QStringLiteral("PRAZO"))))
                       .arg(q.value(QStringLiteral("DIAS")).toInt())
                       .arg(q.value(QStringLiteral("DIAS_PRAZO_TRANCAMENTO")).toInt())
                       .arg(day(q.value(QStringLiteral("LIBERADO"))), q.text(QStringLiteral("USUARIO_TRANCADO")),
                           q.text(QStringLiteral("USUARIO_LIBERADO")));
        return out;
    }
    // The member's suspension columns: start, kept until, credit, term, lifted start, repasse.
    QString suspensionColumns(const QString& number = kMember, const char* table = "AlunosAtivos")
    {
        // The table is a parameter so that ALUNOS can be read with the same format. A missing row
        // gives an empty text, which matches none of the expected values.
        db::Query q(db(), QStringLiteral("SELECT * FROM %1 WHERE MATRICULA = :M").arg(QLatin1String(table)));
        q.bind(QStringLiteral(":M"), number);
        if (!q.first())
            return {};
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(day(q.value(QStringLiteral("DATA_TRANCAMENTO"))), day(q.value(QStringLiteral("PRAZO_TRANCAMENTO"))))
            .arg(q.value(QStringLiteral("DIAS_TRANCAMENTO")).toInt())
            .arg(q.value(QStringLiteral("DIAS_PRAZO_TRANCAMENTO")).toInt())
            .arg(day(q.value(QStringLiteral("LIBERADO_TRANCAMENTO"))), day(q.value(QStringLiteral("REPASSE"))));
    }

    // The save as the member window's Confirma runs it: asked and told in boxes.
    SaveResult save(const MemberSave& s, db::Connection* portal = nullptr) { return confirmSave(db(), s, portal); }

    // A write refused on one table: the save fails, names the table and
    // leaves every table as it was.
    struct FaultCase {
        // The table on which the write is refused, spelled as in the database; the name told to
        // the user can differ and stands in detail.
        const char* table;
        const char* write;
        // Builds the save anew for each case, from the rows as they are at that moment. It may use
        // the suspension rules, which read the database.
        std::function<MemberSave()> make;
        // Compared letter by letter with the last message. It names the step rather than the
        // table, so RECEBE is told as Recebe, and AlunosAtivos as Alunos in one step and
        // AlunosAtivos in another.
        const char* detail;
        const char* text = "Gravando na tabela !";
    };
    // N is deduced from the array, so the number of logged errors at the end can be checked
    // against the number of cases. The cases run on one database without being reset, which works
    // because each failed save must leave the tables as they were.
    template <size_t N> void expectEveryFaultChangesNothing(const FaultCase (&cases)[N])
    {
        test::LoggedErrors logged;
        for (const FaultCase& c : cases) {
            SCOPED_TRACE(std::string(c.table) + " " + c.write + " " + c.detail);
            // The save is built before the snapshot, so the comparison covers just what the save
            // itself does.
            const MemberSave s = c.make();
            const QStringList before = snapshot();
            messages().clear();
            // A deletion asks for confirmation; without a yes it would end as declined and never
            // reach the refused write.
            messages().answer(IDYES);
            schemaChanged();
            {
                // The refusal is limited to this block, so it is over before the tables are read
                // again and does not carry into the next case.
                RefuseWrites refuse(db(), QString::fromLatin1(c.table), QString::fromLatin1(c.write));
                EXPECT_EQ(save(s).outcome, SaveOutcome::Failed);
            }
            // A failed save must also close its transaction; one left open would swallow the
            // writes of the next case.
            EXPECT_EQ(db().transactionDepth(), 0);
            EXPECT_EQ(snapshot(), before);
            ASSERT_FALSE(messages().shown().isEmpty());
            // The last message is the one to check, since a deletion shows its question first.
            EXPECT_EQ(messages().shown().back().text, QString::fromUtf8(c.text));
            EXPECT_EQ(messages().shown().back().detail, QString::fromLatin1(c.detail));
        }
        // One line per case: a failure that was told but not logged, or logged twice, breaks the
        // count.
        EXPECT_EQ(logged.lines().size(), N);
    }

    // A registered visitor with his photo, and the new member the window
    // makes of him.
    void visitor(const char* number, const QDate& birth, const QByteArray& photo)
    {
        insert("Visitantes",
            { { "MATRICULA", number }, { "NOME", "CARLA DIAS" }, { "SEXO", "F" }, { "ENDERECO", "RUA C, 30" },
                { "BAIRRO", "TIJUCA" }, { "CIDADE", "RIO DE JANEIRO" }, { "ESTADO", "RJ" }, { "CEP", "20511-000" },
                { "TELEFONE", "021987654321" }, { "EMAIL", "carla@exemplo.com.br" }, { "PUBLICIDADE", "RADIO" },
                { "RECEBER_EMAIL", "Não" }, { "IDENTIDADE", "123456" }, { "CPF", "111.444.777-35" }, { "DATA_NASCIMENTO", birth },
                { "USUARIO", "03" }, { "RECEPCIONISTA", "07" } });
        // An empty photo is stored as NULL, so a visitor without a picture still has his row in
        // FotosVisitantes, which the save has to remove.
        insert("FotosVisitantes",
            { { "MATRICULA", number }, { "FILIAL", "01" }, { "FOTO", photo.isEmpty() ? QVariant() : QVariant(photo) } });
    }
    MemberSave imported(const char* number)
    {
        // Starts from newMember, so what a visitor does not have, such as fee type, class, locker
        // and due day, is already filled in.
        MemberSave s = newMember();
        const std::optional<ImportedVisitor> v = importVisitor(db(), QString::fromLatin1(number));
        // The ASSERT macros need a function that returns void, so the check is an EXPECT followed
        // by an early return, which avoids reading an empty optional.
        EXPECT_TRUE(v);
        if (!v)
            return s;
        // Visitor values replace those of newMember under the same column name; columns the import
        // does not give keep their old values.
        for (auto it = v->member.cbegin(); it != v->member.cend(); ++it)
            s.member.insert(it.key(), it.value());
        // The row's CPF has to be copied to the typed text as well, or the save would check the
        // CPF left in newMember.
        s.cpfText = v->member.value(QStringLiteral("CPF")).toString();
        s.photo = v->photo;
        // Tells the save which visitor to remove. The user and the receptionist who registered him
        // go along and end up in the member's own import columns.
        s.VISITANTE_IMPORTADO = v->matricula;
        s.USUARIO_VISITANTE = v->USUARIO_VISITANTE;
        s.RECEPCIONISTA_VISITANTE = v->RECEPCIONISTA_VISITANTE;
        return s;
    }

    ClockOverride clock_ { kCashDay };
};

// ---------------------------------------------------------------- insert

TEST_F(MemberSaving, ANewMemberTakesTheNumberAfterTheSequence)
{
    // The sequence stands at 57 and the window proposes 0000000013, so the result 58 shows which
    // of the two wins.
    db().exec(QStringLiteral("INSERT INTO MatriculaSequencial (MATRICULA) VALUES ('0000000057')"));
    const SaveResult r = save(newMember());
    ASSERT_EQ(r.outcome, SaveOutcome::Saved);
    EXPECT_EQ(r.matricula, QStringLiteral("0000000058"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MATRICULA FROM MatriculaSequencial")).toString(), QStringLiteral("0000000058"));
    const QString where = QStringLiteral("MATRICULA = '0000000058'");
    // One row per table under the final number: the rows written after the number was drawn must
    // carry 58 and not the proposed 13.
    for (const char* table : { "AlunosAtivos", "ALUNOS", "EntradaSaida", "FotosAlunos", "AlunosAtividades", "RECEBE" }) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(table, where), 1);
    }
    EXPECT_EQ(count("AlunosAtivos", QStringLiteral("MATRICULA = '0000000013'")), 0);
    db::Query m(db(), QStringLiteral("SELECT * FROM AlunosAtivos WHERE ") + where);
    ASSERT_TRUE(m.first());
    // The window hands over 99-SEM CONVÊNIO; only the code before the dash is stored.
    EXPECT_EQ(m.text(QStringLiteral("CONVENIO")), QStringLiteral("99"));
    // The card code ends in the last six digits of the number drawn, 000058, so it too must be
    // made after the sequence was read.
    EXPECT_EQ(m.text(QStringLiteral("MATRICULACLIENTE")), QStringLiteral("0007000058"));
    EXPECT_EQ(m.text(QStringLiteral("MODALIDADE")), QStringLiteral("001"));
    EXPECT_EQ(m.text(QStringLiteral("USUARIO")), QStringLiteral("99"));
    EXPECT_EQ(m.text(QStringLiteral("FILIAL")), QStringLiteral("01"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ANO FROM RECEBE WHERE ") + where).toString(), QStringLiteral("2024"));
    // Year and month of the cash day, 10/06/2024, written as one text of six digits.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ANOMESI FROM EntradaSaida WHERE ") + where).toString(), QStringLiteral("202406"));
    // The 3 places of the seed data plus the new member.
    EXPECT_EQ(ativos("T1"), 4);
    // A first locker is dated with the cash day.
    EXPECT_EQ(db::dateFromDatabase(
                  scalar(QStringLiteral("SELECT DATA FROM Armario WHERE ARMARIO = '008' AND MATRICULA = '0000000058'"))),
        kCashDay);
    EXPECT_EQ(count("MarkintingOnLine", QStringLiteral("Email = 'bruno@exemplo.com.br'")), 1);
    EXPECT_TRUE(messages().texts().isEmpty());
}

// The card code is cut to its column on both engines alike, and an empty
// sequence gives the number the window proposed.
TEST_F(MemberSaving, AnEmptySequenceTakesTheProposalAndLongCardCodesAreCut)
{
    // Four digits here make the code one character too long: 0123400001 holds 1234 and then 00001,
    // and the last digit of 000013 has fallen off the end.
    globals().NUMERO_CLIENTE = 1234;
    ASSERT_EQ(save(newMember()).outcome, SaveOutcome::Saved);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MATRICULACLIENTE FROM AlunosAtivos WHERE MATRICULA = '0000000013'")).toString(),
        QStringLiteral("0123400001"));
    // The proposed number is also written to the empty sequence, so the next insert can go on from
    // 13.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MATRICULA FROM MatriculaSequencial")).toString(), QStringLiteral("0000000013"));
}

// ---------------------------------------------------------------- refusals

TEST_F(MemberSaving, ARefusedCheckWritesNothing)
{
    // With this row waiting, a save without plan 002 is refused. The cases below use that twice:
    // most set the plan so that their own fault is what stops them, and the last leaves it out.
    pendingPlanChange();
    const struct {
        const char* name;
        std::function<void(MemberSave&)> make;
        const char* text;
        const char* detail;
        const char* focus;
    } cases[] = {
        { "bad CPF", [](MemberSave& s) { s.cpfText = QStringLiteral("123.456.789-00"); }, "Dado INCORRETO !", "CPF", "DBEDTCPF" },
        { "no name", [](MemberSave& s) { s.member.insert(QStringLiteral("NOME"), QStringLiteral("  ")); }, "Dado INCORRETO !",
            "Nome", "DBEDTNOME" },
        { "blank in CEP", [](MemberSave& s) { s.member.insert(QStringLiteral("CEP"), QStringLiteral("20040 002")); },
            "Dado INCORRETO !", "CEP", "DBEDTCEP" },
        { "no birth date", [](MemberSave& s) { s.member.insert(QStringLiteral("DATA_NASCIMENTO"), QVariant()); },
            "Dado INCORRETO !", "Data de Nascimento !", "DBEDTDATA_NASCIMENTO" },
        { "born before 1900", [](MemberSave& s) { s.member.insert(QStringLiteral("DATA_NASCIMENTO"), QDate(1850, 1, 1)); },
            "Dado INCORRETO !", "Data de Nascimento", "DBEDTDATA_NASCIMENTO" },
        { "a start date its rule did not keep",
            [](MemberSave& s) {
                // The start is put in directly, without leaveSuspensionStart, so the suspension
                // has no end date. That is the state the save must turn back.
                s.member.insert(QStringLiteral("DATA_TRANCAMENTO"), QDate(2024, 6, 12));
                s.suspension.start = QDate(2024, 6, 12);
            },
            "Dado INCORRETO !", "Data de Trancamento", "DBEDTDATA_TRANCAMENTO" },
        { "old plan", [](MemberSave&) {}, "Plano não confere com alteração feita no RECEBIMENTO !", "", "BBNPROXIMO" },
    };
    // Taken after the pending rows were added, since they belong to the starting state.
    const QStringList before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages().clear();
        MemberSave s = change();
        // The plan is set before the case makes its change, so that the plan check does not answer
        // in place of the check under test.
        if (QLatin1String(c.name) != u"old plan")
            s.edit.PLANO_ALUNO = QStringLiteral("002");
        c.make(s);
        const SaveResult r = save(s);
        EXPECT_EQ(r.outcome, SaveOutcome::Refused);
        EXPECT_EQ(r.focus, QString::fromLatin1(c.focus));
        // Exactly one message: the checks stop at the first that fails. A missing birth date and
        // one before 1900 are told apart by the exclamation mark in the detail.
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(messages().shown()[0].detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(snapshot(), before);
    }
    // An insert whose second page was never opened, and an unknown receptionist.
    messages().clear();
    MemberSave s = newMember();
    // The second page carries fee type, classes and activities, so a new member who was never
    // shown it is sent there by the focus on BBNPROXIMO.
    s.edit.secondPageVisited = false;
    EXPECT_EQ(save(s).focus, QStringLiteral("BBNPROXIMO"));
    setting("Sacvar2", "CONTROLEPORRECEPCIONISTA", "Sim");
    // The save still has its second page unvisited, yet the focus now goes to the receptionist,
    // which shows that this check comes first. Code 8 matches no operator.
    s.receptionistTyped = QStringLiteral("8");
    EXPECT_EQ(save(s).focus, QStringLiteral("EDTRECEPCIONISTA"));
    EXPECT_EQ(details(), QStringList({ "Cadastro de Aluno incompleto !", "Operador - Recepcionista" }));
    EXPECT_EQ(snapshot(), before);
}

// The count of activities has its own outcome, separate from Refused and Failed. The edit does not
// show the activities page, so the one stored activity is counted against the two of plan 002. The
// changed name is there to reveal a member row that was written and not undone.
TEST_F(MemberSaving, AWrongActivityCountIsRolledBackAndKeepsTheWindow)
{
    MemberSave s = change();
    s.edit.PLANO_ALUNO = QStringLiteral("002"); // two activities; the member holds one
    s.edit.MENSALIDADE_ALUNO.clear();
    s.member.insert(QStringLiteral("NOME"), QStringLiteral("ANA SOUZA LIMA"));
    const QStringList before = snapshot();
    const SaveResult r = save(s);
    EXPECT_EQ(r.outcome, SaveOutcome::Activities);
    EXPECT_EQ(messages().texts(), QStringList({ "Dado INCORRETO !" }));
    EXPECT_EQ(details(), QStringList({ "Nº de Atividades" }));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(db().transactionDepth(), 0);
}

// The question must be the single message shown: a no ends the save without any further notice.
TEST_F(MemberSaving, DeclinedDeletionWritesNothing)
{
    const QStringList before = snapshot();
    messages().answer(IDNO);
    EXPECT_EQ(save(deletion()).outcome, SaveOutcome::Declined);
    EXPECT_EQ(messages().texts(), QStringList({ "Realmente deseja Excluir ?" }));
    EXPECT_EQ(snapshot(), before);
}

// The save opens no box of its own: its questions go to the caller's asker
// and what ended it comes back for the window to tell.
TEST_F(MemberSaving, TheSaveAsksItsCallerAndShowsNoBox)
{
    // The cases run in order on one database. The confirmed deletion must stay last, because it
    // removes the row that the other cases read through change().
    const struct {
        const char* name;
        std::function<MemberSave()> make;
        bool yes;
        SaveOutcome outcome;
        QStringList asked;
        const char* told;
        const char* detail;
    } cases[] = {
        { "deletion declined", [this] { return deletion(); }, false, SaveOutcome::Declined,
            { "Realmente deseja Excluir ? | Aluno" }, "", "" },
        { "bad CPF",
            [this] {
                MemberSave s = change();
                s.cpfText = QStringLiteral("123.456.789-00");
                return s;
            },
            true, SaveOutcome::Refused, {}, "Dado INCORRETO !", "CPF" },
        { "deletion confirmed", [this] { return deletion(); }, true, SaveOutcome::Saved, { "Realmente deseja Excluir ? | Aluno" },
            "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages().clear();
        QStringList asked;
        // Calls the save directly instead of through confirmSave, with a lambda as the asker. It
        // records each question and gives the case's answer; no portal is passed.
        const SaveResult r = BBNCONFIRMAClick(db(), c.make(), nullptr, [&](const SaveQuestion& q) {
            asked << q.text + QStringLiteral(" | ") + q.detail;
            return c.yes;
        });
        EXPECT_EQ(r.outcome, c.outcome);
        // The bad CPF case expects no question although its answer would be yes: the refusal comes
        // back as a result and is not something to ask about.
        EXPECT_EQ(asked, c.asked);
        EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join(QStringLiteral(", ")).toStdString();
        // The message flag must be set exactly when a text is expected; a declined or successful
        // save leaves it off with both texts empty.
        EXPECT_EQ(r.told.message, *c.told != '\0');
        EXPECT_EQ(r.told.text, QString::fromUtf8(c.told));
        EXPECT_EQ(r.told.detail, QString::fromUtf8(c.detail));
    }
}

// ---------------------------------------------------------------- change

TEST_F(MemberSaving, APendingPlanChangeIsConsumedAndTheDaysActivityReceiptsRebuilt)
{
    pendingPlanChange();
    ASSERT_EQ(save(planChange()).outcome, SaveOutcome::Saved);
    // The member's own pending row is used up, and the one of member 0000000099 remains as the
    // single row left.
    EXPECT_EQ(count("PlanoMensalidade", QStringLiteral("MATRICULA = '%1'").arg(kMember)), 0);
    EXPECT_EQ(count("PlanoMensalidade"), 1);
    QStringList receipts;
    db::Query q(db(),
        QStringLiteral("SELECT OPERADOR, ANO, MES, ATIVIDADE, VALOR, USUARIO FROM RecebAtividade "
                       "ORDER BY OPERADOR, ANO, MES, ATIVIDADE"));
    q.exec();
    while (q.next())
        receipts << QStringLiteral("%1 %2/%3 %4 %5 %6")
                        .arg(q.text(QStringLiteral("OPERADOR")), q.text(QStringLiteral("MES")), q.text(QStringLiteral("ANO")),
                            q.text(QStringLiteral("ATIVIDADE")), q.money(QStringLiteral("VALOR")).toEditText(),
                            q.text(QStringLiteral("USUARIO")));
    // Operator 05 had activity 01 in two months and now has 01 and 02 in each, at the values 80
    // and 60 of Atividades and with user 99. The receipt of operator 03 is untouched: it has no
    // user, hence the blank at its end.
    EXPECT_EQ(receipts,
        QStringList({ "03 05/2024 01 80,00 ", "05 06/2024 01 80,00 99", "05 06/2024 02 60,00 99", "05 07/2024 01 80,00 99",
            "05 07/2024 02 60,00 99" }));
    EXPECT_EQ(count("AlunosAtividades", QStringLiteral("MATRICULA = '%1'").arg(kMember)), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT PLANOS FROM ALUNOS WHERE MATRICULA = '%1'").arg(kMember)).toString(),
        QStringLiteral("002"));
    // The log keeps descriptions and values, not codes: MENSAL at 95.5, which is 9550 cents, gives
    // way to TRIMESTRAL.
    db::Query log(db(), QStringLiteral("SELECT MODALIDADE_ANT, VALOR_ANT, MODALIDADE_ATU, VALOR_ATU FROM Mudanca"));
    ASSERT_TRUE(log.first());
    EXPECT_EQ(log.text(QStringLiteral("MODALIDADE_ANT")), QStringLiteral("MENSAL"));
    EXPECT_EQ(log.money(QStringLiteral("VALOR_ANT")), Money::fromCents(9550));
    EXPECT_EQ(log.text(QStringLiteral("MODALIDADE_ATU")), QStringLiteral("TRIMESTRAL"));
    // T1 goes from 3 to 2 and T2 from 0 to 1, one move in each class.
    EXPECT_EQ(ativos("T1"), 2);
    EXPECT_EQ(ativos("T2"), 1);
}

// The waiting row belongs to another member, so it must neither force a plan on this save nor be
// consumed by it.
TEST_F(MemberSaving, WithoutAPendingChangeNoPendingRowIsTouched)
{
    insert("PlanoMensalidade", { { "MATRICULA", "0000000099" }, { "DATA", kCashDay }, { "PLANO", "002" } });
    ASSERT_EQ(save(change()).outcome, SaveOutcome::Saved);
    EXPECT_EQ(count("PlanoMensalidade"), 1);
}

// A suspended member whose classes were changed too gives each previous
// class back once, and a class already at 0 stays there.
TEST_F(MemberSaving, ASuspendedMembersClassesAreReleasedOnce)
{
    // T2 is both a previous and a chosen class. A release from 0 must not give -1, and a suspended
    // member must not take the chosen place, so 0 is the result that proves both.
    db().exec(QStringLiteral("UPDATE Turma SET ATIVOS = 0 WHERE CODIGO = 'T2'"));
    MemberSave s = change();
    s.member.insert(QStringLiteral("DATA_TRANCAMENTO"), kCashDay);
    s.suspension.start = kCashDay;
    s.suspension.PRAZO = QDate(2024, 7, 10);
    // Thirty days is also the distance from the cash day, 10 June, to the end, 10 July; the
    // history row must carry it in DIAS.
    s.suspension.DIAS_CREDITO = 30;
    s.edit.TURMAS_ANTERIORES = { QStringLiteral("T1"), QStringLiteral("T2") };
    s.edit.TURMAS_ESCOLHIDAS = { QStringLiteral("T2") };
    s.edit.ATUALIZA_TURMAS = true;
    ASSERT_EQ(save(s).outcome, SaveOutcome::Saved);
    // One less than the 3 of the seed data. Both the suspension and the change of classes call for
    // a release, and two of them would give 1.
    EXPECT_EQ(ativos("T1"), 2);
    EXPECT_EQ(ativos("T2"), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TURMA_A FROM AlunosAtivos")).toString(), QString());
    EXPECT_EQ(count("HistoricoTrancamento", QStringLiteral("DIAS = 30")), 1);
}

// ---------------------------------------------------------------- leaving

TEST_F(MemberSaving, AMemberGivenAnExitDateBecomesInactive)
{
    // One save moves the row from AlunosAtivos to AlunosInativos and closes what hangs on it:
    // locker, class place, open period, family discounts and call lists.
    ASSERT_EQ(save(leaving()).outcome, SaveOutcome::Saved);
    const QString where = QStringLiteral("MATRICULA = '%1'").arg(kMember);
    EXPECT_EQ(count("AlunosAtivos", where), 0);
    db::Query gone(db(), QStringLiteral("SELECT * FROM AlunosInativos WHERE ") + where);
    ASSERT_TRUE(gone.first());
    EXPECT_EQ(gone.date(QStringLiteral("SAIDA")), kCashDay);
    // The member has no medical date, and the window's way of inactivating stores the zero date
    // for it and not NULL.
    EXPECT_EQ(gone.date(QStringLiteral("DATA_MEDICA")), QDate(1899, 12, 30));
    EXPECT_EQ(gone.text(QStringLiteral("TURMA_A")), QString());
    EXPECT_EQ(gone.real(QStringLiteral("DESCONTO")), 0);
    EXPECT_EQ(gone.text(QStringLiteral("ARMARIO")), QString());
    // ALUNOS keeps its row when a member leaves and receives the exit date; it loses the row on a
    // deletion.
    EXPECT_EQ(db::dateFromDatabase(scalar(QStringLiteral("SELECT SAIDA FROM ALUNOS WHERE ") + where)), kCashDay);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MATRICULA FROM Armario WHERE ARMARIO = '007'")).toString(), QString());
    EXPECT_EQ(ativos("T1"), 2);
    EXPECT_EQ(db::dateFromDatabase(scalar(QStringLiteral("SELECT FINAL FROM EntradaSaida WHERE ") + where)), kCashDay);
    EXPECT_EQ(count("AlunosDependentes", QStringLiteral("DESCONTO <> 0")), 0);
    EXPECT_EQ(count("TeleNovos"), 0);
    // The exit e-mail, queued because its switch is on and the member accepts e-mail.
    EXPECT_EQ(count("MarkintingOnLine"), 1);
}

// Unlike an exit, a deletion drops the ALUNOS row and the period as well, so the row in
// AlunosExcluidos is what still names the member. The locker and the class place are released, not
// deleted.
TEST_F(MemberSaving, ADeletionLeavesOnlyTheLog)
{
    messages().answer(IDYES);
    ASSERT_EQ(save(deletion()).outcome, SaveOutcome::Saved);
    const QString where = QStringLiteral("MATRICULA = '%1'").arg(kMember);
    for (const char* table : { "AlunosAtivos", "ALUNOS", "FotosAlunos", "AlunosAtividades", "EntradaSaida", "TeleAusentes" }) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(table, where), 0);
    }
    EXPECT_EQ(count("AlunosExcluidos", QStringLiteral("Matricula = '%1' AND Nome = 'ANA SOUZA'").arg(kMember)), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MATRICULA FROM Armario WHERE ARMARIO = '007'")).toString(), QString());
    EXPECT_EQ(ativos("T1"), 2);
}

// ---------------------------------------------------------------- suspension

// The history follows the suspension edit: a new one opens a row, a moved
// one moves it, a lifted one is closed on the cash day (with its e-mail), a
// dropped one goes, and one left alone stays open.
TEST_F(MemberSaving, TheSuspensionHistoryFollowsTheEdit)
{
    setting("Sacvar2", "MARKETING_DESTRANCAMENTO", "Sim");
    // June counts as paid through this row. With due day 10, the suspensions started below are
    // therefore expected to be kept until 10/07/2024.
    insert("RECEB", { { "MATRICULA", kMember }, { "MES", "06" }, { "ANO", "2024" } });
    // The row takes the typed start and term first, because leaveSuspensionStart reads them from
    // there and fills in the rest. The ASSERT inside ends just this lambda, not the test.
    const auto startOn = [this](MemberSave& s, const QDate& start) {
        s.member.insert(QStringLiteral("DATA_TRANCAMENTO"), start);
        s.member.insert(QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), 60);
        ASSERT_EQ(leaveSuspensionStart(db(), s.member, s.suspension, kCashDay, 0), SuspensionStart::Started);
    };
    const struct {
        const char* name;
        QDate stored; // the suspension before the change; null: none
        // It matters when the new or moved start falls on the same day: the history must then hold
        // one row for that day and not two.
        QDate staleRow; // a history row of an earlier visit on this day
        std::function<void(MemberSave&)> edit;
        // A moved suspension keeps 05 as the user who began it, while a new one gets 99. One left
        // alone stays without LIBERADO though its last field takes 99, so the date and not the
        // user tells whether a row is open.
        QStringList history;
        // Lifted within its term, the suspension gives a REPASSE: 37 days of credit counted from
        // 10/06/2024 end on 17/07/2024. The one begun on 1 March has run 101 days against a term
        // of 60, so its REPASSE stays empty.
        const char* member;
        int emails;
    } cases[] = {
        { "a new suspension", {}, {}, [&](MemberSave& s) { startOn(s, QDate(2024, 6, 12)); },
            { "12/06/2024 10/07/2024 28 60 - 99 " }, "12/06/2024 10/07/2024 28 60 - -", 0 },
        { "a new suspension on a day lifted before", {}, QDate(2024, 6, 12),
            [&](MemberSave& s) { startOn(s, QDate(2024, 6, 12)); }, { "12/06/2024 10/07/2024 28 60 - 99 " },
            "12/06/2024 10/07/2024 28 60 - -", 0 },
        { "moved", QDate(2024, 6, 3), QDate(2024, 6, 15), [&](MemberSave& s) { startOn(s, QDate(2024, 6, 15)); },
            { "15/06/2024 10/07/2024 25 60 - 05 " }, "15/06/2024 10/07/2024 25 60 - -", 0 },
        { "lifted within the term", QDate(2024, 6, 3), {},
            [](MemberSave& s) { ASSERT_TRUE(liftSuspension(s.member, s.suspension, kCashDay)); },
            { "03/06/2024 10/07/2024 37 60 10/06/2024 05 99" }, "- - 0 0 03/06/2024 17/07/2024", 1 },
        { "lifted after the term", QDate(2024, 3, 1), {},
            [](MemberSave& s) { ASSERT_TRUE(liftSuspension(s.member, s.suspension, kCashDay)); },
            { "01/03/2024 10/07/2024 131 60 10/06/2024 05 99" }, "- - 0 0 01/03/2024 -", 1 },
        { "dropped", QDate(2024, 6, 3), {},
            [&](MemberSave& s) {
                // An emptied start date is how the window drops a suspension; the rule answers
                // Cleared and the history row is to disappear, without an e-mail.
                s.member.insert(QStringLiteral("DATA_TRANCAMENTO"), QVariant());
                ASSERT_EQ(leaveSuspensionStart(db(), s.member, s.suspension, kCashDay, 0), SuspensionStart::Cleared);
            },
            {}, "- - 0 0 - -", 0 },
        { "left alone", QDate(2024, 6, 3), {}, [](MemberSave&) {}, { "03/06/2024 10/07/2024 37 60 - 05 99" },
            "03/06/2024 10/07/2024 37 60 - -", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one member, so history, queue and suspension columns are put back to
        // nothing before each. Otherwise the rows of one case would be counted in the next.
        db().exec(QStringLiteral("DELETE FROM HistoricoTrancamento"));
        db().exec(QStringLiteral("DELETE FROM MarkintingOnLine"));
        db().exec(
            QStringLiteral("UPDATE AlunosAtivos SET DATA_TRANCAMENTO = NULL, PRAZO_TRANCAMENTO = NULL, DIAS_TRANCAMENTO = 0, "
                           "DIAS_PRAZO_TRANCAMENTO = 0, LIBERADO_TRANCAMENTO = NULL, REPASSE = NULL"));
        if (c.stored.isValid())
            suspended(c.stored);
        if (c.staleRow.isValid())
            insert("HistoricoTrancamento",
                { { "MATRICULA", kMember }, { "TRANCAMENTO", c.staleRow }, { "LIBERADO", QDate(2024, 6, 1) },
                    { "USUARIO_TRANCADO", "03" } });
        messages().clear();
        // Read after the stored suspension and the stale row are in place, since it takes the
        // previous start from the member's row.
        MemberSave s = changeOfSuspension();
        c.edit(s);
        ASSERT_EQ(save(s).outcome, SaveOutcome::Saved);
        EXPECT_EQ(history(), c.history);
        EXPECT_EQ(suspensionColumns(), QString::fromLatin1(c.member));
        EXPECT_EQ(count("MarkintingOnLine", QStringLiteral("Email = 'ana@exemplo.com.br'")), c.emails);
    }
    // A member who does not take e-mail gets none for his lifted suspension.
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET RECEBER_EMAIL = 'Não'"));
    db().exec(QStringLiteral("DELETE FROM HistoricoTrancamento"));
    db().exec(QStringLiteral("DELETE FROM MarkintingOnLine"));
    suspended(QDate(2024, 6, 3));
    // The row is read after the change of RECEBER_EMAIL above, so the save sees the refusal. The
    // switch is still on, which leaves the consent as the reason for no e-mail.
    MemberSave s = changeOfSuspension();
    ASSERT_TRUE(liftSuspension(s.member, s.suspension, kCashDay));
    ASSERT_EQ(save(s).outcome, SaveOutcome::Saved);
    EXPECT_EQ(count("MarkintingOnLine"), 0);
}

// A new member saved suspended is kept whole, in AlunosAtivos and ALUNOS
// with its history row, and takes no class place while suspended.
TEST_F(MemberSaving, ANewMemberSavedSuspendedIsKeptWhole)
{
    MemberSave s = newMember();
    // No month is paid for this new number, so the end comes from REPASSE: 10/07/2024, 28 days
    // after the start. The date is used up by this, and both tables show a dash for it afterwards.
    s.member.insert(QStringLiteral("REPASSE"), QDate(2024, 7, 10));
    s.member.insert(QStringLiteral("DATA_TRANCAMENTO"), QDate(2024, 6, 12));
    s.member.insert(QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), 30);
    ASSERT_EQ(leaveSuspensionStart(db(), s.member, s.suspension, kCashDay, 0), SuspensionStart::Started);
    ASSERT_EQ(save(s).outcome, SaveOutcome::Saved);
    // ALUNOS keeps an empty LIBERADO_TRANCAMENTO as the zero date.
    EXPECT_EQ(suspensionColumns(QStringLiteral("0000000013")), QStringLiteral("12/06/2024 10/07/2024 28 30 - -"));
    EXPECT_EQ(
        suspensionColumns(QStringLiteral("0000000013"), "ALUNOS"), QStringLiteral("12/06/2024 10/07/2024 28 30 30/12/1899 -"));
    EXPECT_EQ(history(), QStringList({ "12/06/2024 10/07/2024 28 30 - 99 " }));
    // Class T1 was chosen in newMember, but the row is saved without it and the count stays at the
    // 3 of the seed data.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TURMA_A FROM AlunosAtivos WHERE MATRICULA = '0000000013'")).toString(), QString());
    EXPECT_EQ(ativos("T1"), 3);
}

// A fault at any write of a suspension's history or its e-mail leaves every
// table as it was.
TEST_F(MemberSaving, AFaultInTheSuspensionHistoryChangesNothing)
{
    setting("Sacvar2", "MARKETING_DESTRANCAMENTO", "Sim");
    insert("RECEB", { { "MATRICULA", kMember }, { "MES", "06" }, { "ANO", "2024" } });
    suspended(QDate(2024, 6, 3));
    // A second row on 15 June, the day the suspension is moved to. The move has to delete it
    // first, which gives the DELETE case something to refuse.
    insert("HistoricoTrancamento",
        { { "MATRICULA", kMember }, { "TRANCAMENTO", QDate(2024, 6, 15) }, { "USUARIO_TRANCADO", "03" } });
    // The builders check their rule with EXPECT, because they return a MemberSave and an ASSERT
    // would not compile there.
    const auto moved = [this] {
        MemberSave s = changeOfSuspension();
        s.member.insert(QStringLiteral("DATA_TRANCAMENTO"), QDate(2024, 6, 15));
        EXPECT_EQ(leaveSuspensionStart(db(), s.member, s.suspension, kCashDay, 0), SuspensionStart::Started);
        return s;
    };
    const auto lifted = [this] {
        MemberSave s = changeOfSuspension();
        EXPECT_TRUE(liftSuspension(s.member, s.suspension, kCashDay));
        return s;
    };
    const auto dropped = [this] {
        MemberSave s = changeOfSuspension();
        s.member.insert(QStringLiteral("DATA_TRANCAMENTO"), QVariant());
        EXPECT_EQ(leaveSuspensionStart(db(), s.member, s.suspension, kCashDay, 0), SuspensionStart::Cleared);
        return s;
    };
    // A suspension left alone still updates its history row, so it has a write that can be
    // refused.
    const auto kept = [this] { return changeOfSuspension(); };
    const FaultCase cases[] = {
        { "HistoricoTrancamento", "DELETE", moved, "HistoricoTrancamento" },
        { "HistoricoTrancamento", "UPDATE", moved, "HistoricoTrancamento" },
        { "HistoricoTrancamento", "UPDATE", lifted, "HistoricoTrancamento" },
        { "MarkintingOnLine", "INSERT", lifted, "MarkintingOnLine" },
        { "HistoricoTrancamento", "DELETE", dropped, "HistoricoTrancamento" },
        { "HistoricoTrancamento", "UPDATE", kept, "HistoricoTrancamento" },
    };
    expectEveryFaultChangesNothing(cases);
}

// ---------------------------------------------------------------- periods

// A member back after an exit opens a second period on the cash day; the
// first keeps its dates. Back on the day his period began, that period is
// opened again instead.
TEST_F(MemberSaving, AReturnOpensASecondPeriod)
{
    const QDate exit(2024, 3, 1);
    const QString where = QStringLiteral("MATRICULA = '%1'").arg(kMember);
    // One text per period, in the order they began. An open period shows a dash for its end.
    const auto periods = [&] {
        QStringList out;
        db::Query q(db(),
            QStringLiteral("SELECT INICIAL, FINAL, ANOMESI FROM EntradaSaida WHERE ") + where
                + QStringLiteral(" ORDER BY INICIAL"));
        q.exec();
        while (q.next())
            out << day(q.value(QStringLiteral("INICIAL"))) + u' ' + day(q.value(QStringLiteral("FINAL"))) + u' '
                    + q.text(QStringLiteral("ANOMESI"));
        return out;
    };
    const struct {
        const char* name;
        // Compared with the cash day it decides the result: an earlier beginning keeps its row and
        // adds one, while the same day reuses the row and clears its end.
        QDate began;
        QStringList periods;
    } cases[] = {
        { "a later day", { 2024, 1, 15 }, { "15/01/2024 01/03/2024 202401", "10/06/2024 - 202406" } },
        { "the day the period began", kCashDay, { "10/06/2024 - 202406" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The update has no condition and relies on a single period. That is why the loop ends by
        // deleting the one opened by the first case.
        db().exec(QStringLiteral("UPDATE EntradaSaida SET INICIAL = :I, FINAL = :F, ANOMESI = :A"),
            { { ":I", c.began }, { ":F", exit }, { ":A", c.began.toString(QStringLiteral("yyyyMM")) } });
        db().exec(QStringLiteral("UPDATE AlunosAtivos SET DATA_CADASTRADO = :I"), { { ":I", c.began } });
        MemberSave s = change();
        // A return is recognised by an earlier exit date together with an empty SAIDA in the row.
        s.SAIDA_ANTERIOR = exit;
        ASSERT_EQ(save(s).outcome, SaveOutcome::Saved);
        EXPECT_EQ(periods(), c.periods);
        // In both cases the registration date moves to the cash day, the beginning of the period
        // now open.
        EXPECT_EQ(
            day(scalar(QStringLiteral("SELECT DATA_CADASTRADO FROM AlunosAtivos WHERE ") + where)), QStringLiteral("10/06/2024"));
        db().exec(QStringLiteral("DELETE FROM EntradaSaida WHERE INICIAL <> :I"), { { ":I", c.began } });
    }
    // The batch closes a period it finds and opens none.
    db().exec(QStringLiteral("DELETE FROM EntradaSaida"));
    MemberRow m = change().member;
    m.insert(QStringLiteral("SAIDA"), kCashDay);
    // The last argument false is the batch's way of calling. With the table emptied there is no
    // period to close, and the exit must not create one.
    ControleEntradaSaida(db(), m, {}, kCashDay, false);
    EXPECT_EQ(count("EntradaSaida"), 0);
}

// ---------------------------------------------------------------- leaving

// Whoever of a family leaves, the family's discounts go to 0; the batch
// looks only at the family the member holds.
TEST_F(MemberSaving, ALeavingMemberZeroesHisFamilysDiscounts)
{
    const struct {
        const char* name;
        const char* leaving;
        // True also looks for a family in which the leaving member is a dependant, as the window
        // does; false looks just for one he holds.
        bool asDependant;
        int discounted; // family rows still with a discount
    } cases[] = {
        { "the holder", "0000000012", true, 0 },
        { "a dependant", "0000000021", true, 0 },
        { "a dependant, in the batch", "0000000021", false, 2 },
        { "the holder, in the batch", "0000000012", false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the three discounts at 10 again, because the call of the previous
        // case may have zeroed them.
        db().exec(QStringLiteral("UPDATE AlunosDependentes SET DESCONTO = 10"));
        db().exec(QStringLiteral("UPDATE AlunosAtivos SET DESCONTO = 10"));
        db().exec(QStringLiteral("UPDATE ALUNOS SET DESCONTO = 10"));
        PROCURADEPENDENTES(db(), QString::fromLatin1(c.leaving), c.asDependant);
        EXPECT_EQ(count("AlunosDependentes", QStringLiteral("DESCONTO <> 0")), c.discounted);
        // A holder's own discount goes too.
        const int holderDiscount = QLatin1String(c.leaving) == kMember ? 0 : 10;
        // The seed rows are the holder's alone, so when a dependant leaves, the 10 here must stay
        // even though the family rows go to 0.
        for (const char* table : { "AlunosAtivos", "ALUNOS" })
            EXPECT_EQ(scalar(QStringLiteral("SELECT DESCONTO FROM %1").arg(QLatin1String(table))).toInt(), holderDiscount)
                << table;
    }
}

// The member window's inactivation and the batch's differ in what the copy
// takes and in what is left to the caller.
TEST_F(MemberSaving, InactivationAsTheWindowAndAsTheBatchDo)
{
    // Exit and suspension are set to days that differ from D, so the copy shows whether a date
    // came from the row or from the batch.
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET SAIDA = :S, DATA_TRANCAMENTO = :T"),
        { { ":S", QDate(2024, 6, 9) }, { ":T", QDate(2024, 6, 1) } });
    const QDate D(2024, 6, 30);
    const struct {
        const char* name;
        Inactivation how;
        // The window copies the row's own exit day, 9 June; the batch writes D, 30 June, and
        // leaves the medical and suspension dates empty.
        const char* saida;
        const char* medica;
        const char* trancamento;
        // After the window's way the active row is gone and an e-mail is queued. The batch leaves
        // the row in place and queues nothing, so removing it is up to its caller.
        int active, emails;
        // The reverse of the active row: the window's way leaves the locker to its caller, and the
        // batch's way frees it.
        const char* locker;
    } cases[] = {
        { "the window", Inactivation(), "09/06/2024", "30/12/1899", "01/06/2024", 0, 1, "0000000012" },
        { "the batch", Inactivation::batch(D), "30/06/2024", "-", "-", 1, 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PortalQueue portal;
        // The checks stand inside the posting, on the same connection, because its writes are
        // undone when the lambda returns false. Refused is thus the expected result and not an
        // error.
        const db::PostingResult r = db::post(db(), [&](db::Posting& p) {
            INATIVA_ALUNO(p, kMember, portal, c.how);
            db::Query q(db(), QStringLiteral("SELECT * FROM AlunosInativos"));
            EXPECT_TRUE(q.first());
            EXPECT_EQ(day(q.value(QStringLiteral("SAIDA"))), QString::fromLatin1(c.saida));
            EXPECT_EQ(day(q.value(QStringLiteral("DATA_MEDICA"))), QString::fromLatin1(c.medica));
            EXPECT_EQ(day(q.value(QStringLiteral("DATA_TRANCAMENTO"))), QString::fromLatin1(c.trancamento));
            EXPECT_EQ(day(q.value(QStringLiteral("DATA_NASCIMENTO"))), QStringLiteral("04/03/1990"));
            EXPECT_EQ(q.text(QStringLiteral("TURMA_A")), QString());
            EXPECT_EQ(count("AlunosAtivos"), c.active);
            EXPECT_EQ(count("MarkintingOnLine"), c.emails);
            EXPECT_EQ(count("TeleAusentes") + count("TeleNovos") + count("TeleRetornos"), 0);
            EXPECT_EQ(scalar(QStringLiteral("SELECT MATRICULA FROM Armario WHERE ARMARIO = '007'")).toString(),
                QString::fromLatin1(c.locker));
            return false; // each case from the same start
        });
        EXPECT_EQ(r, db::PostingResult::Refused);
    }
}

// A deletion takes the member's portal row away and writes no other; with the
// portal off, the portal is not touched.
TEST_F(MemberSaving, ADeletionRemovesThePortalRowOnly)
{
    // The portal is a second database with its own schema, passed to the save as a separate
    // connection, so its rows are counted through portal.db().
    test::SideDatabase portal(engine(), saDir(), QStringLiteral("Mirrowick"), portalSchema());
    portal.db().exec(
        QStringLiteral("INSERT INTO alunos (CPF, cliente, Matricula) VALUES ('52998224725', 7, :M)"), { { ":M", kMember } });
    const auto rows = [&](const char* table) {
        return portal.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
    };
    messages().answer(IDYES);
    ASSERT_EQ(save(deletion(), &portal.db()).outcome, SaveOutcome::Saved);
    EXPECT_EQ(rows("alunos"), 1); // the portal is off
    globals().CONTROLE2_AGENDAMENTOAULAPORTAL = QStringLiteral("Sim");
    // The first deletion removed the member, so a small row is put back for the second. Its CPF
    // has dots and a dash, while the portal row holds the eleven digits alone.
    insert("AlunosAtivos", { { "MATRICULA", kMember }, { "NOME", "ANA SOUZA" }, { "CPF", "529.982.247-25" } });
    // Each deletion asks its own question, so the answer has to be queued again.
    messages().answer(IDYES);
    ASSERT_EQ(save(deletion(), &portal.db()).outcome, SaveOutcome::Saved);
    EXPECT_EQ(rows("alunos"), 0);
    EXPECT_EQ(rows("clientes"), 0);
    // Of the member, only the two log rows remain.
    const QString where = QStringLiteral("MATRICULA = '%1'").arg(kMember);
    for (const char* table : { "AlunosAtivos", "AlunosInativos", "ALUNOS", "FotosAlunos", "AlunosAtividades", "EntradaSaida",
             "Armario", "TeleAusentes", "TeleNovos", "TeleRetornos" }) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(table, where), 0);
    }
    // One log row for each of the two deletions.
    EXPECT_EQ(count("AlunosExcluidos", where), 2);
}

// A deletion refused by the receptionist or by a plan change waiting from
// the cash desk writes nothing.
TEST_F(MemberSaving, ARefusedDeletionWritesNothing)
{
    const QStringList before = snapshot();
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* focus;
    } cases[] = {
        { "an unknown receptionist", [this] { setting("Sacvar2", "CONTROLEPORRECEPCIONISTA", "Sim"); }, "EDTRECEPCIONISTA" },
        { "a plan change from the cash desk",
            [this] {
                // The receptionist check is turned off again, so the same unknown code 8 no longer
                // matters and the waiting plan is what refuses.
                setting("Sacvar2", "CONTROLEPORRECEPCIONISTA", "Não");
                insert("PlanoMensalidade", { { "MATRICULA", kMember }, { "DATA", kCashDay }, { "PLANO", "002" } });
            },
            "BBNPROXIMO" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Taken after arrange, since that step itself adds a row to PlanoMensalidade; the later
        // comparison with before checks that nothing else was left.
        const QStringList arranged = snapshot();
        messages().clear();
        // A yes is ready, so a deletion that got past the checks would go through and show up in
        // the snapshot.
        messages().answer(IDYES);
        MemberSave s = deletion();
        s.receptionistTyped = QStringLiteral("8");
        const SaveResult r = save(s);
        EXPECT_EQ(r.outcome, SaveOutcome::Refused);
        EXPECT_EQ(r.focus, QString::fromLatin1(c.focus));
        EXPECT_EQ(snapshot(), arranged);
    }
    db().exec(QStringLiteral("DELETE FROM PlanoMensalidade"));
    EXPECT_EQ(snapshot(), before);
}

// ---------------------------------------------------------------- portal

TEST_F(MemberSaving, AMemberWithoutAValidCpfWritesOnlyTheInstallationsPortalRow)
{
    test::SideDatabase portal(engine(), saDir(), QStringLiteral("Mirrowick"), portalSchema());
    LoginGlobals& g = globals();
    g.CONTROLE2_AGENDAMENTOAULAPORTAL = QStringLiteral("Sim");
    MemberSave s = newMember();
    // The edit mask without digits, as an untouched CPF field gives it; it counts as empty and
    // does not stop the save.
    s.cpfText = QStringLiteral("   .   .   -  ");
    ASSERT_EQ(save(s, &portal.db()).outcome, SaveOutcome::Saved);
    EXPECT_EQ(portal.db().scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(), 1);
    EXPECT_EQ(portal.db().scalar(QStringLiteral("SELECT COUNT(*) FROM alunos")).toInt(), 0);
    // With a valid CPF the member's row is written too.
    ASSERT_EQ(save(change(), &portal.db()).outcome, SaveOutcome::Saved);
    EXPECT_EQ(portal.db().scalar(QStringLiteral("SELECT Matricula FROM alunos")).toString(), kMember);
}

// ---------------------------------------------------------------- faults

// A write refused at any step of an insert, a change, an exit, a suspension
// or a deletion leaves every table as it was and names the step's table.
TEST_F(MemberSaving, AFaultAtAnyWriteStepChangesNothing)
{
    // With a row in the sequence, drawing a number is an UPDATE, which is the write the first case
    // refuses.
    db().exec(QStringLiteral("INSERT INTO MatriculaSequencial (MATRICULA) VALUES ('0000000057')"));
    pendingPlanChange();
    // The pending change asks every save of the member for the new plan.
    const auto onNewPlan = [](MemberSave s) {
        // A save that kept fee type 001 would be refused by the plan check before it reached any
        // write, so changes, exits and deletions are put on plan 002 with its two activities.
        s.edit.PLANO_ALUNO = QStringLiteral("002");
        s.edit.MENSALIDADE_ALUNO.clear();
        s.edit.ATIVIDADES_EXIBIDAS = true;
        s.edit.LBCONFIRMADO = { QStringLiteral("01 - MUSCULAÇÃO"), QStringLiteral("02 - NATAÇÃO") };
        return s;
    };
    // The end date is set along with the start; a start alone would be refused as a bad date and
    // the history insert would not be reached.
    const auto suspension = [this, onNewPlan] {
        MemberSave s = onNewPlan(change());
        s.member.insert(QStringLiteral("DATA_TRANCAMENTO"), kCashDay);
        s.suspension.start = kCashDay;
        s.suspension.PRAZO = QDate(2024, 7, 10);
        return s;
    };
    const auto insertion = [this] { return newMember(); };
    const auto plan = [this] { return planChange(); };
    const auto exit = [this, onNewPlan] { return onNewPlan(leaving()); };
    const auto removal = [this, onNewPlan] { return onNewPlan(deletion()); };
    // The visitor exists once for the import cases, and each failed save must leave him there for
    // the next.
    visitor("0000000501", QDate(1988, 2, 3), QByteArray());
    const auto importation = [this] { return imported("0000000501"); };
    const auto newClass = [this, onNewPlan] {
        MemberSave s = onNewPlan(change());
        // With no previous class there is nothing to release, so the Turma update that fails is
        // the one taking a place in T2. It is told as Registro já alocado with the detail Turma,
        // not with the default text.
        s.edit.TURMAS_ANTERIORES = {};
        s.edit.TURMAS_ESCOLHIDAS = { QStringLiteral("T2") };
        s.edit.ATUALIZA_TURMAS = true;
        return s;
    };
    // The cases need no particular order, as each leaves the database unchanged. A new write step
    // in the save calls for a new entry, naming the SQL table first and the told name last.
    const FaultCase cases[] = {
        { "MatriculaSequencial", "UPDATE", insertion, "MatriculaSequencial" },
        { "MarkintingOnLine", "INSERT", insertion, "MarkintingOnLine" },
        { "EntradaSaida", "INSERT", insertion, "EntradaSaida" },
        { "Armario", "UPDATE", insertion, "Armario" },
        { "RECEBE", "INSERT", insertion, "Recebe" },
        { "Turma", "UPDATE", insertion, "Turmas" },
        { "FotosAlunos", "INSERT", insertion, "FotosAlunos" },
        { "AlunosAtivos", "INSERT", insertion, "Alunos" },
        { "AlunosAtividades", "INSERT", insertion, "AlunosAtividades" },
        { "ALUNOS", "INSERT", insertion, "Alunos" },
        { "AlunosAtividades", "DELETE", plan, "AlunosAtividades" },
        { "EntradaSaida", "UPDATE", plan, "EntradaSaida" },
        { "FotosAlunos", "UPDATE", plan, "FotosAlunos" },
        { "AlunosAtivos", "UPDATE", plan, "Alunos" },
        { "Mudanca", "INSERT", plan, "Mudanca" },
        { "RecebAtividade", "DELETE", plan, "RecebAtividade" },
        { "RecebAtividade", "INSERT", plan, "RecebAtividade" },
        { "PlanoMensalidade", "DELETE", plan, "PlanoMensalidade" },
        { "AlunosDependentes", "UPDATE", plan, "AlunosDependetes" },
        { "ALUNOS", "UPDATE", plan, "Alunos" },
        { "Turma", "UPDATE", newClass, "Turma", "Registro já alocado" },
        { "HistoricoTrancamento", "INSERT", suspension, "HistoricoTrancamento" },
        { "AlunosDependentes", "UPDATE", exit, "AlunosDependentes" },
        { "AlunosInativos", "INSERT", exit, "AlunosInativos" },
        { "TeleAusentes", "DELETE", exit, "TeleAusentes" },
        { "TeleNovos", "DELETE", exit, "TeleNovos" },
        { "TeleRetornos", "DELETE", exit, "TeleRetornos" },
        { "AlunosAtivos", "DELETE", exit, "AlunosAtivos" },
        { "AlunosExcluidos", "INSERT", removal, "AlunosExcluidos" },
        { "Turma", "UPDATE", removal, "Turmas" },
        { "AlunosAtivos", "DELETE", removal, "Alunos" },
        { "EntradaSaida", "DELETE", removal, "EntradaSaida" },
        { "Armario", "UPDATE", removal, "Armario" },
        { "ALUNOS", "DELETE", removal, "Alunos" },
        { "Visitantes", "DELETE", importation, "Visitantes" },
        { "FotosVisitantes", "DELETE", importation, "FotosVisitantes" },
    };
    expectEveryFaultChangesNothing(cases);
}

// ---------------------------------------------------------------- photo and visitor

// An imported visitor becomes the member, his photo the member's, and his
// rows are gone with the save; another visitor stays.
TEST_F(MemberSaving, AnImportedVisitorBecomesTheMemberAndLeavesTheVisitors)
{
    // A real picture is encoded so that the import has a JPEG to hand on. The same bytes are
    // expected in FOTO1, so they must pass through without being encoded again.
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QByteArray photo = media::encodeJpeg(picture);
    visitor("0000000501", QDate(1988, 2, 3), photo);
    visitor("0000000502", QDate(1990, 1, 1), QByteArray());
    const MemberSave s = imported("0000000501");
    // TELEFONE of the visitor arrives as the member's TELEFONE_CELULAR, here already before the
    // save.
    EXPECT_EQ(s.member.value(QStringLiteral("TELEFONE_CELULAR")).toString(), QStringLiteral("021987654321"));
    ASSERT_EQ(save(s).outcome, SaveOutcome::Saved);
    db::Query q(db(), QStringLiteral("SELECT * FROM AlunosAtivos WHERE MATRICULA = '0000000013'"));
    ASSERT_TRUE(q.first());
    // USUARIO and RECEPCIONISTA of the visitor land in the two IMPORTA columns, so the member's
    // own USUARIO stays free for the one who saves.
    const struct {
        const char* column;
        const char* value;
    } expected[] = { { "NOME", "CARLA DIAS" }, { "TELEFONE_CELULAR", "021987654321" }, { "BAIRRO", "TIJUCA" },
        { "CPF", "111.444.777-35" }, { "RECEBER_EMAIL", "Não" }, { "USUARIO_IMPORTA", "03" }, { "RECEPCIONISTA_IMPORTA", "07" },
        { "EMAIL", "carla@exemplo.com.br" } };
    for (const auto& e : expected)
        EXPECT_EQ(q.text(QString::fromLatin1(e.column)), QString::fromUtf8(e.value)) << e.column;
    EXPECT_EQ(q.date(QStringLiteral("DATA_NASCIMENTO")), QDate(1988, 2, 3));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FOTO1 FROM FotosAlunos WHERE MATRICULA = '0000000013'")).toByteArray(), photo);
    EXPECT_EQ(count("Visitantes"), 1);
    EXPECT_EQ(count("FotosVisitantes"), 1);
    EXPECT_EQ(count("Visitantes", QStringLiteral("MATRICULA = '0000000502'")), 1);
}

// A visitor born before 1900 comes without a birth date, which the save
// refuses; a visitor another desk removed meanwhile fails the save; either
// way nothing is written and the visitor stays where he was.
TEST_F(MemberSaving, AnImportThatCannotBeSavedKeepsTheVisitor)
{
    // The zero date stands for a birth date before 1900; the import leaves the column empty
    // instead of passing it on.
    visitor("0000000501", QDate(1899, 12, 30), QByteArray());
    visitor("0000000502", QDate(1990, 1, 1), QByteArray());
    MemberSave old = imported("0000000501");
    EXPECT_FALSE(old.member.value(QStringLiteral("DATA_NASCIMENTO")).isValid());
    QStringList before = snapshot();
    EXPECT_EQ(save(old).outcome, SaveOutcome::Refused);
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Data de Nascimento !"));
    EXPECT_EQ(snapshot(), before);

    // The import is read first and the visitor deleted after it, which is how a removal by another
    // desk looks to the save.
    const MemberSave gone = imported("0000000502");
    db().exec(QStringLiteral("DELETE FROM Visitantes WHERE MATRICULA = '0000000502'"));
    // Taken anew, because the deletion above is part of the starting state. Deleting a visitor who
    // is gone must count as a failure; otherwise the same person could be saved twice as a member.
    before = snapshot();
    test::LoggedErrors logged;
    EXPECT_EQ(save(gone).outcome, SaveOutcome::Failed);
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Visitantes"));
    EXPECT_EQ(snapshot(), before);
}

// A photo removed in a change leaves the photo row without a picture, and
// no longer counts where a photo is required.
TEST_F(MemberSaving, ARemovedPhotoIsNoLongerStored)
{
    // The bytes need not be a picture, since the test looks at whether a photo is there and not at
    // its content.
    db().exec(QStringLiteral("UPDATE FotosAlunos SET FOTO1 = :F"), { { QStringLiteral(":F"), QVariant(QByteArray("jpeg")) } });
    setting("Sacvar2", "FOTO", "Sim");
    MemberSave s = change();
    s.photoRemoved = true;
    messages().clear();
    // The row still holds a photo at this point, so the refusal shows that the removal asked for
    // in the edit counts and not the stored state.
    EXPECT_EQ(save(s).outcome, SaveOutcome::Refused);
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Foto Obrigatória"));
    // The same member without the removal passes on the stored photo, with no new one handed over.
    EXPECT_EQ(save(change()).outcome, SaveOutcome::Saved);
    setting("Sacvar2", "FOTO", "Não");
    // The save refused above is used again; with the requirement off it goes through, and the row
    // stays with FOTO1 set to NULL.
    ASSERT_EQ(save(s).outcome, SaveOutcome::Saved);
    EXPECT_EQ(count("FotosAlunos", QStringLiteral("MATRICULA = '0000000012' AND FOTO1 IS NULL")), 1);
}

} // namespace

} // namespace membersave_dbtest
