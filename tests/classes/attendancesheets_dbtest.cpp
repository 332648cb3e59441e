/*
 * Checks the printed attendance sheets by class, fee, plan and teacher, the e-mail list drawn from
 * the teacher window, and the class search of the member window. A test seeds rows through the
 * fixture's helpers, then drives a window by its named child widgets or calls the functions in
 * classes directly. Printed sheets arrive as jobs in the fixture's output override, where titles,
 * item texts and the job count are read back; refusals are read from the scripted messages. The
 * teacher tests insert classes and teachers before their window opens its tables and members after
 * it.
 */
#include "classes/attendancesheets.h"
#include "classes/attendancesheetwindows.h"
#include "classtext.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "members/classsearchbox.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/ui/radiogroup.h"
#include "shell/mailing.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace attendancesheets_dbtest {

namespace {

// GoogleTest builds a new fixture object for each test, so out_ starts empty and the job counts in
// a test begin at 0.
class AttendanceSheets : public DbTest {
protected:
    void SetUp() override
    {
        // This override hides the base set-up, so without the call none of it would run before the
        // test uses db().
        DbTest::SetUp();
        globals().NOME_ACADEMIA = s("ACADEMIA TESTE");
    }
    // Each name in days is itself a column of Turma, set to 1; the days left out stay unset.
    // Without a teacher the CODIGO_PROF column is left out of the insert altogether. The fixed
    // MAXIMO of 20 is looked for again in the class search test.
    void addClass(const char* code, std::initializer_list<const char*> days, const char* teacher = nullptr,
        QTime start = QTime(7, 0), QTime end = QTime(8, 0), const char* name = "AULA")
    {
        db::Values row { { s("CODIGO"), s(code) }, { s("DESCRICAO"), s(name) }, { s("MAXIMO"), 20 }, { s("ATIVOS"), 5 },
            { s("HORA_INICIAL"), timeOfDay(start) }, { s("HORA_FINAL"), timeOfDay(end) } };
        if (teacher)
            row.append({ s("CODIGO_PROF"), s(teacher) });
        for (const char* d : days)
            row.append({ s(d), 1 });
        db::insertRow(db(), s("Turma"), row);
    }
    // A member in both member tables with its classes from TURMA_A on.
    void addMember(const char* matricula, const char* nome, std::initializer_list<const char*> classes, db::Values more = {})
    {
        db::Values row { { s("MATRICULA"), s(matricula) }, { s("NOME"), s(nome) } };
        // Classes fill these columns in the order given, the first into TURMA_A. There are six
        // names, so a member can be given at most six classes.
        const char* const columns[] = { "TURMA_A", "TURMA_B", "TURMA_C", "TURMA_D", "TURMA_E", "TURMA_F" };
        int i = 0;
        for (const char* c : classes)
            row.append({ s(columns[i++]), s(c) });
        // The extra values go into both inserts below, so a column named there must exist in
        // AlunosAtivos as well as in ALUNOS.
        row.append(more);
        db::insertRow(db(), s("AlunosAtivos"), row);
        db::insertRow(db(), s("ALUNOS"), row);
    }
    void addTeacher(const char* matricula, const char* nome)
    {
        db::insertRow(db(), s("Funcionarios"),
            { { s("MATRICULA"), s(matricula) }, { s("NOME"), s(nome) }, { s("CARGO"), s("PROFESSOR") } });
    }
    // Gives the texts of all items with this name in the order the document finds them. Comparing
    // the whole list therefore also catches a row too many or a row missing.
    static QStringList named(const report::Document& d, const char* name)
    {
        QStringList out;
        for (const report::Item* i : d.find(s(name)))
            out << i->text;
        return out;
    }
    // The class sheet the window makes for the typed class.
    void classSheet(const QString& typed, bool part, bool all)
    {
        // The window lives only for this call; what it printed stays in out_. A failed ASSERT
        // leaves this helper and not the test that called it, so the caller has to check the job
        // count itself.
        classes::TFRMPRESENCA w(db());
        ASSERT_TRUE(w.ABRE_TABELAS());
        w.findChild<QLineEdit*>(s("EDTTURMA"))->setText(typed);
        w.findChild<QCheckBox*>(s("CBPARTEDOCODIGO"))->setChecked(part);
        w.findChild<QCheckBox*>(s("CBTODASTURMAS"))->setChecked(all);
        w.VIDEO_IMPRESSORA(s("V"));
    }

    GlobalsOverride state_;
    // A Friday in mid-March. The "03" and "2024" of the fee sheet and the age 23 of the teacher
    // sheet depend on this date.
    ClockOverride clock_ { QDateTime(QDate(2024, 3, 15), QTime(10, 0)) };
    report::OutputOverride out_;
};

// The days of a member's classes are joined into one string of digits, SEG being 2, QUA 4 and SEX
// 6. Which classes count depends on the typed code and on the two check boxes.
TEST_F(AttendanceSheets, ClassSheetDigitsByTypedClassPartOrAll)
{
    addClass("SEGQUA", { "SEG", "QUA" });
    addClass("SEXTA", { "SEX" });
    // SUMIU has no row in Turma, so it adds no digit: SEGQUA gives 2 and 4, SEXTA gives 6, and ANA
    // reads "246".
    addMember("0000000001", "ANA", { "SEGQUA", "SEXTA", "SUMIU" });
    addMember("0000000002", "BETO", { "SEXTA" });
    addMember("0000000003", "CAIO", {});

    classSheet(QString(), false, true);
    ASSERT_EQ(out_->jobs.size(), 1u);
    EXPECT_EQ(out_->last().title(), s("Presença de Aluno em todas as Turmas"));
    // Two entries for three members: CAIO has no class and gets no line even when all classes are
    // asked for.
    EXPECT_EQ(named(out_->last(), "QRLBLDIAS"), QStringList({ s("246"), s("6") }));
    EXPECT_EQ(named(out_->last(), "QRLBLTURMA"), QStringList({ s("Em Branco") }));
    test::savePdf(out_->last(), "79-turmas.pdf");

    // Part of the code: listed, but "QUA" begins no class of hers.
    classSheet(s("QUA"), true, false);
    EXPECT_EQ(named(out_->last(), "QRLBLDIAS"), QStringList({ QString() }));
    EXPECT_TRUE(out_->last().texts().contains(s("ANA")));

    classSheet(s("SEG"), true, false);
    // SEGQUA begins with "SEG" and gives 24. SEXTA does not, so its 6 stays out although ANA
    // attends it too.
    EXPECT_EQ(named(out_->last(), "QRLBLDIAS"), QStringList({ s("24") }));
    EXPECT_EQ(out_->last().title(), s("Presença de Aluno na Turma"));
}

// The caption is built from the Turma row and the teacher's name. The first flag drops the teacher
// part, and a code without a row in Turma comes back as it was typed.
TEST_F(AttendanceSheets, ClassCaptionWithHoursAndTeacher)
{
    addTeacher("0000000007", "JOAO");
    addClass("SEGQUA", { "SEG", "QUA" }, "0000000007", QTime(7, 0), QTime(8, 30), "SPINNING");
    EXPECT_EQ(classes::classSheetCaption(db(), s("SEGQUA"), false, false),
        s("SEGQUA - SPINNING Horário: 07:00 à 08:30 Professor:  0000000007 - JOAO"));
    EXPECT_EQ(classes::classSheetCaption(db(), s("SEGQUA"), true, false), s("SEGQUA - SPINNING Horário: 07:00 à 08:30"));
    EXPECT_EQ(classes::classSheetCaption(db(), s("XYZ"), false, false), s("XYZ"));
}

TEST_F(AttendanceSheets, TypedClassWinsOverTheKindAndEmptyRunsDiffer)
{
    db::insertRow(db(), s("Mensalidades"), { { s("CODIGO"), s("001") }, { s("DESCRICAO"), s("MUSCULACAO") } });
    db::insertRow(db(), s("Planos"), { { s("CODIGO"), s("P1") }, { s("DESCRICAO"), s("ANUAL") } });
    addClass("SEGQUA", { "SEG", "QUA" });
    // The plan in PLANOS is what keeps ANA off the fee sheet further down and puts her on the plan
    // sheet.
    addMember("0000000001", "ANA", { "SEGQUA" }, { { s("MODALIDADE"), s("001") }, { s("PLANOS"), s("P1") } });

    classes::TFRMPRESENCA w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    auto* grid = w.findChild<QTableView*>(s("DBGMODALIDADES"));
    auto* code = w.findChild<QLineEdit*>(s("EDTMODALIDADE"));
    // A fee is chosen and a class typed at the same time; the title below shows that the class
    // decides which sheet is printed.
    w.choose(s("001"), s("MUSCULACAO"));
    w.findChild<QLineEdit*>(s("EDTTURMA"))->setText(s("SEGQUA"));
    w.VIDEO_IMPRESSORA(s("V"));
    EXPECT_EQ(out_->last().title(), s("Presença de Aluno na Turma"));

    // A member with a plan is on no fee sheet: the frame prints with 0.
    w.findChild<QLineEdit*>(s("EDTTURMA"))->clear();
    w.VIDEO_IMPRESSORA(s("V"));
    // The fee sheet is printed although no member is on it, so the count rises to 2. The empty
    // class sheet at the end of this test behaves differently and adds no job.
    ASSERT_EQ(out_->jobs.size(), 2u);
    const QStringList texts = out_->last().texts();
    EXPECT_TRUE(texts.contains(s("Total Geral de Aluno(s) ")));
    EXPECT_TRUE(texts.contains(s("0")));
    EXPECT_TRUE(texts.contains(s("001")));
    EXPECT_FALSE(texts.contains(s("ANA")));

    // The plan sheet has her; choosing the kind resets the code.
    w.findChild<ui::RadioGroup*>(s("RGTIPO"))->setIndex(2);
    EXPECT_EQ(code->text(), s("99"));
    // The window is never shown, so a plain isVisible would be false in any case. isVisibleTo asks
    // whether the grid would appear if the window did.
    EXPECT_FALSE(grid->isVisibleTo(&w));
    w.VIDEO_IMPRESSORA(s("V"));
    EXPECT_TRUE(out_->last().texts().contains(s("ANA")));
    EXPECT_EQ(out_->last().orientation(), QPageLayout::Landscape);
    test::savePdf(out_->last(), "79-planos.pdf");

    // "Todas" over members without classes: nothing printed.
    db().exec(s("UPDATE ALUNOS SET TURMA_A = ' '"));
    w.findChild<QCheckBox*>(s("CBTODASTURMAS"))->setChecked(true);
    w.VIDEO_IMPRESSORA(s("V"));
    // Still the three jobs from before: the class sheet, the empty fee sheet and the plan sheet.
    // Only ALUNOS was blanked, AlunosAtivos still names SEGQUA, so the class sheet depends on
    // ALUNOS.
    EXPECT_EQ(out_->jobs.size(), 3u);
    EXPECT_TRUE(messages().sawText(s("Nenhum resultado encontrado !")));
}

// Three spellings of "no plan" must all reach the fee sheet: ANA leaves PLANOS unset, BIA has
// blanks and CAIO an empty string.
TEST_F(AttendanceSheets, FeeSheetCountsPerGroupAndInAll)
{
    db::insertRow(db(), s("Mensalidades"), { { s("CODIGO"), s("001") }, { s("DESCRICAO"), s("MUSCULACAO") } });
    db::insertRow(db(), s("Mensalidades"), { { s("CODIGO"), s("002") }, { s("DESCRICAO"), s("NATACAO") } });
    addMember("0000000001", "ANA", {}, { { s("MODALIDADE"), s("001") } });
    addMember("0000000002", "BIA", {}, { { s("MODALIDADE"), s("001") }, { s("PLANOS"), s("  ") } });
    addMember("0000000003", "CAIO", {}, { { s("MODALIDADE"), s("002") }, { s("PLANOS"), s("") } });
    db::Query q = classes::LISTA_PRESENCA(db(), s("99"), true);
    const report::Document d = *reportwindow::layoutRows(*classes::TFRMIMPPRESENCA(classes::SheetKind::Fee, s("99")), q, true);
    const QStringList texts = d.texts();
    for (const char* name : { "ANA", "BIA", "CAIO", "Todas", "03", "2024" })
        EXPECT_TRUE(texts.contains(s(name))) << name;
    // One total for each fee, 001 with two members and 002 with one; the 3 checked next is the
    // count over both.
    EXPECT_EQ(texts.count(s("Total de Aluno(s) ")), 2);
    EXPECT_TRUE(texts.contains(s("3")));
    test::savePdf(d, "79-mensalidades.pdf");
}

// Adds two teachers whose hours overlap: T1 and T3 both run from 07:00 to 08:00, so the hours
// alone cannot tell the teachers apart.
class TeacherSheet : public AttendanceSheets {
protected:
    void SetUp() override
    {
        AttendanceSheets::SetUp();
        addTeacher("0000000007", "JOAO");
        addTeacher("0000000008", "MARIA");
        addClass("T1", { "SEG", "QUA" }, "0000000007", QTime(7, 0), QTime(8, 0));
        addClass("T2", { "SEX" }, "0000000007", QTime(18, 0), QTime(19, 0));
        addClass("T3", { "TER", "SAB" }, "0000000008", QTime(7, 0), QTime(8, 0));
        // Opened after the teachers and classes are in the tables, so that the teacher list can be
        // filled from them. JOAO then stands chosen without a test touching the list.
        window_ = std::make_unique<classes::TFRMPRESENCATURMA>(db());
        ASSERT_TRUE(window_->ABRE_TABELAS());
    }
    // Clears the edit first, because typed keys would otherwise be added to the hour already
    // there. The text goes in as key presses, so the edit's own key handling takes part.
    void typeHour(const char* edit, const char* text)
    {
        auto* e = window_->findChild<QLineEdit*>(s(edit));
        e->clear();
        QTest::keyClicks(e, s(text));
    }
    void tick(std::initializer_list<const char*> boxes)
    {
        for (const char* b : boxes)
            window_->findChild<QCheckBox*>(s(b))->setChecked(true);
    }
    std::unique_ptr<classes::TFRMPRESENCATURMA> window_;
};

// The hours 07:00 to 19:00 take in all three classes, so it is the teacher who keeps T3 and its
// days TER and SAB out.
TEST_F(TeacherSheet, DigitsOfTheChosenTeachersClassesOnly)
{
    addMember("0000000001", "ANA", { "T3", "T1", "T2" },
        { { s("TELEFONE_CELULAR"), s("11999998888") }, { s("DATA_NASCIMENTO"), QDate(2000, 3, 16) } });
    addMember("0000000002", "BETO", { "T3" });
    EXPECT_EQ(window_->findChild<QComboBox*>(s("CBPROFESSOR"))->currentText(), s("0000000007-JOAO"));
    typeHour("EDTHORAINICIAL", "07.00");
    typeHour("EDTHORAFINAL", "19:00");
    tick({ "CBXSEG" });
    window_->findChild<QCheckBox*>(s("CBIDADE"))->setChecked(true);
    window_->findChild<QCheckBox*>(s("CBTELEFONE"))->setChecked(true);
    window_->VIDEO_IMPRESSORA(s("V"));
    ASSERT_EQ(out_->jobs.size(), 1u);
    const report::Document& d = out_->last();
    // Only Monday is ticked, yet the digits show all days of ANA's classes with JOAO: 2 and 4 from
    // T1, 6 from T2. T3 stands first among her classes and still adds nothing.
    EXPECT_EQ(named(d, "QRLBLPROFESSORDIAS"), QStringList({ s("246") }));
    EXPECT_EQ(named(d, "QRLBLHORARIO"), QStringList({ s("07:00 às 19:00") }));
    const QStringList texts = d.texts();
    // Born on 16 March 2000, ANA turns 24 the day after the fixed clock's date, so her age is
    // still 23.
    EXPECT_TRUE(texts.contains(s("23")));
    EXPECT_TRUE(texts.contains(s("Id.")));
    EXPECT_TRUE(texts.contains(s("11999998888")));
    EXPECT_FALSE(texts.contains(s("BETO")));
    test::savePdf(d, "79-professor.pdf");
}

// Return tidies the typed hour and checks it against the other one: a point becomes a colon, a
// letter is dropped, and a final hour before the first is refused and cleared.
TEST_F(TeacherSheet, HourEditsAndRefusals)
{
    auto* first = window_->findChild<QLineEdit*>(s("EDTHORAINICIAL"));
    auto* last = window_->findChild<QLineEdit*>(s("EDTHORAFINAL"));
    typeHour("EDTHORAINICIAL", "18.30");
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(first->text(), s("18:30"));
    typeHour("EDTHORAFINAL", "07:00");
    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_EQ(messages().shown().last().detail, s("Hora Final MENOR que Hora Inicial"));
    EXPECT_TRUE(last->text().isEmpty());
    typeHour("EDTHORAFINAL", "19a:00");
    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_EQ(last->text(), s("19:00"));

    window_->VIDEO_IMPRESSORA(s("V"));
    EXPECT_EQ(messages().shown().last().text, s("Nenhum dia da semana escolhido !"));
    // No day is ticked yet, so both conditions fail now. The message about the final hour shows
    // that the hours are checked before the days.
    last->clear();
    window_->VIDEO_IMPRESSORA(s("V"));
    EXPECT_EQ(messages().shown().last().detail, s("Hora Final!"));
    EXPECT_TRUE(out_->jobs.empty());
}

// Of four members one address remains: ANA and ANA FILHA share theirs, CAIO has declined e-mail,
// and DORA is willing but has no address.
TEST_F(TeacherSheet, EmailListKeepsWillingMembersOnceEach)
{
    addMember("0000000001", "ANA", { "T1" }, { { s("EMAIL"), s("ana@x.com") }, { s("RECEBER_EMAIL"), s("Sim") } });
    addMember("0000000002", "ANA FILHA", { "T2" }, { { s("EMAIL"), s("ana@x.com") }, { s("RECEBER_EMAIL"), s("Sim") } });
    addMember("0000000003", "CAIO", { "T1" }, { { s("EMAIL"), s("caio@x.com") }, { s("RECEBER_EMAIL"), s("Não") } });
    addMember("0000000004", "DORA", { "T2" }, { { s("RECEBER_EMAIL"), s("Sim") } });
    typeHour("EDTHORAINICIAL", "06:00");
    typeHour("EDTHORAFINAL", "20:00");
    tick({ "CBXSEG", "CBXQUA", "CBXSEX" });
    messages().answer(IDNO);
    window_->BBNEMAILClick();
    EXPECT_EQ(messages().shown().last().text, s("Deseja Enviar e-mail(s) ?"));
    // The question was answered No and the file is there all the same, so it is written whatever
    // the answer is.
    QFile f(shell::handOverPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts).join(u'|').remove(u'\r'), s("ana@x.com;"));

    // Nobody in the hours: told, no file offered.
    messages().clear();
    typeHour("EDTHORAINICIAL", "09:00");
    typeHour("EDTHORAFINAL", "10:00");
    window_->BBNEMAILClick();
    // The whole list of messages is compared, so a question asked after the empty result would
    // fail here.
    EXPECT_EQ(messages().texts(), QStringList({ s("Nenhum resultado encontrado !") }));
}

// With no class registered the click is answered by a message naming the table. With classes
// present, a search prints its matches as a report, and a search without matches prints nothing.
TEST_F(AttendanceSheets, MemberWindowClassSearch)
{
    messages().clear();
    members::SBTURMASClick(db(), nullptr);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().last().text, s("Tabela vazia !"));
    EXPECT_EQ(messages().shown().last().detail, s("TURMA"));

    addClass("SPN", { "SEG" }, nullptr, QTime(7, 0), QTime(8, 0), "SPINNING");
    addClass("YOG", { "TER" }, nullptr, QTime(9, 0), QTime(10, 0), "YOGA");
    members::ClassSearchBox box(db());
    box.PNLDESCRICAOClick();
    test::type(box, "EDTPROCURA", s("SPIN"));
    ASSERT_EQ(out_->jobs.size(), 1u);
    EXPECT_EQ(out_->last().title(), s("Consulta de Turmas"));
    const QStringList texts = out_->last().texts();
    EXPECT_TRUE(texts.contains(s("SPINNING")));
    // The 20 is the MAXIMO that addClass gives each class.
    EXPECT_TRUE(texts.contains(s("20")));
    EXPECT_FALSE(texts.contains(s("YOGA")));

    members::ClassSearchBox again(db());
    test::type(again, "EDTPROCURA", s("XYZ"));
    EXPECT_EQ(messages().shown().last().text, s("Nenhum resultado encontrado !"));
    EXPECT_EQ(messages().shown().last().detail, s("Turmas"));
    // The count is still the one from the first search; the second box added no job.
    EXPECT_EQ(out_->jobs.size(), 1u);
}

} // namespace

} // namespace attendancesheets_dbtest

} // namespace qv::test
