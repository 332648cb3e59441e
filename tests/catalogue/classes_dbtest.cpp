/*
 * Drives the class register and its query window through their edits, then checks messages, focus
 * and the rows of Turma. The times, weekdays, teacher and capacity are tried with good and bad
 * input, once while typing and once at Confirma, since the two moments are checked separately.
 * Employees and old classes are inserted directly before the window opens, which also allows rows
 * the window itself would refuse. The last test goes on from the search panel to the listing,
 * whose output is captured and read as text.
 */
#include "registerfixture.h"

#include "platform/report/output.h"

#include <QCheckBox>
#include <QDate>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace classes_dbtest {

namespace {

// The classes register: its time window, weekdays, capacity and teacher.
class Classes : public RegisterTest {
protected:
    // Without a dismissal date the default QDate is invalid and is stored as NULL, which is how a
    // current employee is told from a former one.
    void addEmployee(const char* matricula, const char* nome, const char* cargo, const QDate& dismissed = QDate())
    {
        insert(QStringLiteral("Funcionarios"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(matricula) },
                { QStringLiteral("NOME"), QString::fromLatin1(nome) }, { QStringLiteral("CARGO"), QString::fromLatin1(cargo) },
                { QStringLiteral("DATA_DEMISSAO"), dismissed.isValid() ? QVariant(dismissed) : QVariant() } });
    }
    // A class typed in whole, up to its weekdays.
    void newClass(ui::RegisterWindow& w, const QString& code, const char* start, const char* end, bool monday = true)
    {
        click(w, "SBINCLUIR");
        type(w, "DBEDTCODIGO", code);
        type(w, "DBEDTDESCRICAO", QStringLiteral("NATACAO INFANTIL"));
        type(w, "DBEDTNUMERO", QStringLiteral("20"));
        // The times go in with put(), not type(), so that they reach Confirma as written and its
        // own check and completion are tested.
        put(w, "DBEDTHORA_INICIAL", QString::fromLatin1(start));
        put(w, "DBEDTHORA_FINAL", QString::fromLatin1(end));
        w.check(QStringLiteral("SEG"))->setChecked(monday);
        // May be refused. The helper does not look at the outcome, and a refused entry stays open
        // for the caller to cancel.
        click(w, "BBNCONFIRMA");
    }
};

TEST_F(Classes, TimeWindowAndWeekdays)
{
    // The two times as entered, whether Monday is ticked, and the message expected at Confirma.
    struct Case {
        const char* start;
        const char* end;
        bool monday;
        int message; // 0: written
    };
    // The end must be later than the start on the same day, so 22:00 to 06:00 and 14:00 to 14:00
    // are both refused. 09:3 counts as 09:30, which makes 08:00 to 09:3 valid. The sixth row has
    // good times and fails for want of a weekday.
    const Case cases[] = {
        { "22:00", "06:00", true, 17 },
        { "14:00", "14:00", true, 17 },
        { "", "10:00", true, 17 },
        { "25:00", "26:00", true, 17 },
        { "08:00", "09:3", true, 0 },
        { "07:00", "08:00", false, 18 },
        { "6.15", "7", true, 0 },
    };
    auto w = open(catalogue::classesRegister());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Turmas"));
    int n = 0;
    for (const Case& c : cases) {
        messages().clear();
        const QString code = QStringLiteral("T'%1").arg(++n); // a quote in the code is data, not SQL
        newClass(*w, code, c.start, c.end, c.monday);
        // The code is bound as a parameter, so its quote needs no doubling here.
        const bool written
            = value(QStringLiteral("SELECT COUNT(*) FROM Turma WHERE CODIGO = :C"), { { QStringLiteral(":C"), code } }).toInt()
            == 1;
        EXPECT_EQ(written, c.message == 0) << c.start << "-" << c.end;
        if (c.message) {
            EXPECT_EQ(lastText(), MENSAGENS(c.message)) << c.start << "-" << c.end;
            // Only a refused class leaves an entry open; after a written one the next Incluir can
            // follow directly.
            click(*w, "BBNCANCELA");
        }
    }
    // The doubled quote is SQL's way of writing one, so this is T'5, the code of the fifth case,
    // 08:00 to 09:3.
    db::Query q(db(), QStringLiteral("SELECT * FROM Turma WHERE CODIGO = 'T''5'"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(db::dateTimeFromDatabase(q.value(QStringLiteral("HORA_FINAL"))).time(), QTime(9, 30));
    // newClass types neither the member count nor the tolerances, so these zeros are what a new
    // class starts with.
    EXPECT_EQ(q.value(QStringLiteral("ATIVOS")).toInt(), 0);
    EXPECT_EQ(q.value(QStringLiteral("TOLERANCIA_ENTRADA")).toInt(), 0);
    EXPECT_EQ(q.value(QStringLiteral("TOLERANCIA_SAIDA")).toInt(), 0);
    EXPECT_EQ(q.value(QStringLiteral("SEG")).toInt(), 1);
    // Monday was the one day ticked; an untouched day must be stored as 0, not NULL alone, though
    // toInt() reads both as 0.
    EXPECT_EQ(q.value(QStringLiteral("TER")).toInt(), 0);
    EXPECT_EQ(q.text(QStringLiteral("FILIAL")), QStringLiteral("01"));
    EXPECT_EQ(w->currentRow(), 0); // back on the first class
}

TEST_F(Classes, TimeAndCapacityEntry)
{
    auto w = open(catalogue::classesRegister());
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("na12:00"));
    EXPECT_EQ(w->codeEdit()->text(), QStringLiteral("NA12:00")); // letters kept, in capitals, not filled
    QLineEdit* start = w->edit(QStringLiteral("HORA_INICIAL"));
    // A point serves as the separator and a single minute digit counts as tens: 7.3 becomes 07:30.
    type(*w, "DBEDTHORA_INICIAL", QStringLiteral("7.3"));
    EXPECT_EQ(start->text(), QStringLiteral("07:30"));
    EXPECT_EQ(w->focusWidget(), w->edit(QStringLiteral("HORA_FINAL")));
    start->clear();
    type(*w, "DBEDTHORA_INICIAL", QStringLiteral("25:00"));
    EXPECT_EQ(lastText(), MENSAGENS(17));
    // On Enter a bad time is wiped and keeps the focus, so the next time can be typed at once.
    EXPECT_TRUE(start->text().isEmpty());
    EXPECT_EQ(w->focusWidget(), start);

    QLineEdit* capacity = w->edit(QStringLiteral("MAXIMO"));
    // No Enter is sent. The first six digits, 100000, are within the limit; the seventh passes
    // 999999, and that raises the message and empties the edit.
    QTest::keyClicks(capacity, QStringLiteral("1000000"));
    EXPECT_EQ(lastDetail(), QStringLiteral("Número entre 1 a 999999 "));
    EXPECT_TRUE(capacity->text().isEmpty());
    EXPECT_EQ(w->edit(QStringLiteral("TOLERANCIA_ENTRADA"))->maxLength(), 3);
    put(*w, "DBEDTTOLERANCIA_ENTRADA", QString());
    // Enter on an empty tolerance is answered with a message, and the edit goes back to 0 instead
    // of staying blank.
    type(*w, "DBEDTTOLERANCIA_ENTRADA", QString());
    EXPECT_EQ(lastDetail(), QStringLiteral("Tolerância"));
    EXPECT_EQ(w->edit(QStringLiteral("TOLERANCIA_ENTRADA"))->text(), QStringLiteral("0"));
}

TEST_F(Classes, TeacherListHoldsOnlyCurrentTeachers)
{
    // Two of the five belong in the list. ANA and EVA have PROF somewhere in their job, even at
    // the end as in SUBPROF; BRUNO has not, CAIO has been dismissed, and DORA's job fails on its
    // small letters.
    addEmployee("0000000001", "ANA", "PROFESSORA");
    addEmployee("0000000002", "BRUNO", "RECEPCAO");
    addEmployee("0000000003", "CAIO", "PROFESSOR", QDate(2023, 5, 1));
    addEmployee("0000000004", "DORA", "Professora"); // the job must say PROF in capitals
    addEmployee("0000000005", "EVA", "SUBPROF");
    // Names CAIO, whom the list no longer offers, so the row has to be inserted directly.
    insert(QStringLiteral("Turma"),
        { { QStringLiteral("CODIGO"), QStringLiteral("A1") }, { QStringLiteral("DESCRICAO"), QStringLiteral("ANTIGA") },
            { QStringLiteral("MAXIMO"), 10 }, { QStringLiteral("CODIGO_PROF"), QStringLiteral("0000000003") } });
    auto w = open(catalogue::classesRegister());
    auto* box = w->findChild<QComboBox*>(QStringLiteral("DBCBPROFESSOR"));
    ASSERT_NE(box, nullptr);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EXPECT_EQ(items, (QStringList { QStringLiteral("0000000001-ANA"), QStringLiteral("0000000005-EVA") }));
    // A class that names a former teacher still shows him.
    EXPECT_EQ(box->currentText(), QStringLiteral("0000000003-CAIO"));

    // No teacher is chosen for B2. The one shown for A1 a moment ago must not slip into the new
    // class.
    newClass(*w, QStringLiteral("B2"), "10:00", "11:00");
    // A null QString equals an empty one, so both NULL and an empty text pass.
    EXPECT_EQ(value(QStringLiteral("SELECT CODIGO_PROF FROM Turma WHERE CODIGO = 'B2'")).toString(), QString());
    // A1 is row 0 and B2, just written, is row 1.
    w->setCurrentRow(1);
    click(*w, "SBALTERAR");
    choose(*w, "DBCBPROFESSOR", QStringLiteral("0000000005-EVA"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->confirmButton());
    // The box shows code and name, but only the part before the dash is stored: 0000000005-EVA
    // gives 0000000005.
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(
        value(QStringLiteral("SELECT CODIGO_PROF FROM Turma WHERE CODIGO = 'B2'")).toString(), QStringLiteral("0000000005"));
}

TEST_F(Classes, ClassWithoutAWeekdayCannotBeDeletedEither)
{
    // No weekday is given, a state Confirma refuses, and the four members are there to show that
    // an alteration leaves them alone.
    insert(QStringLiteral("Turma"),
        { { QStringLiteral("CODIGO"), QStringLiteral("X") }, { QStringLiteral("DESCRICAO"), QStringLiteral("SEM DIA") },
            { QStringLiteral("MAXIMO"), 10 }, { QStringLiteral("ATIVOS"), 4 },
            { QStringLiteral("HORA_INICIAL"), QDateTime(QDate(1899, 12, 30), QTime(8, 0)) },
            { QStringLiteral("HORA_FINAL"), QDateTime(QDate(1899, 12, 30), QTime(9, 0)) } });
    auto w = open(catalogue::classesRegister());
    // The column holds a date with the time; the edit shows the time alone.
    EXPECT_EQ(w->fieldText(QStringLiteral("HORA_INICIAL")), QStringLiteral("08:00"));
    click(*w, "SBEXCLUIR");
    click(*w, "BBNCONFIRMA");
    // A delete goes through the same checks as a write, so the faulty class has to be repaired
    // before it can go.
    EXPECT_EQ(lastText(), MENSAGENS(18));
    EXPECT_EQ(count(QStringLiteral("Turma")), 1);
    click(*w, "BBNCANCELA");
    click(*w, "SBALTERAR");
    // One weekday is enough, and it need not be Monday.
    w->check(QStringLiteral("QUA"))->setChecked(true);
    click(*w, "BBNCONFIRMA");
    // Members are counted by the member windows only.
    EXPECT_EQ(value(QStringLiteral("SELECT ATIVOS FROM Turma")).toInt(), 4);
    // Now the delete goes through, even though the class still counts four members.
    click(*w, "SBEXCLUIR");
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(count(QStringLiteral("Turma")), 0);
}

TEST_F(Classes, SearchPanelAndListing)
{
    // Three classes with the same times; the one inserted after them has none, so the listing also
    // meets empty times.
    for (const char* code : { "01", "02", "10" })
        insert(QStringLiteral("Turma"),
            { { QStringLiteral("CODIGO"), QString::fromLatin1(code) },
                { QStringLiteral("DESCRICAO"), QStringLiteral("TURMA %1").arg(QString::fromLatin1(code)) },
                { QStringLiteral("MAXIMO"), 10 }, { QStringLiteral("ATIVOS"), 3 },
                { QStringLiteral("HORA_INICIAL"), QDateTime(QDate(1899, 12, 30), QTime(7, 5)) },
                { QStringLiteral("HORA_FINAL"), QDateTime(QDate(1899, 12, 30), QTime(8, 0)) } });
    insert(QStringLiteral("Turma"),
        { { QStringLiteral("CODIGO"), QStringLiteral("05") }, { QStringLiteral("DESCRICAO"), QStringLiteral("HIDRO") },
            { QStringLiteral("MAXIMO"), 10 } });
    auto w = open(catalogue::classesRegister());
    click(*w, "SBPROCURA");
    EXPECT_TRUE(w->searchCodeMode());
    // Incluir is out of reach while the search is open and comes back when Enter closes it.
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("SBINCLUIR"))->isEnabled());
    // Switches from code to description, where the small letters hi find HIDRO.
    w->selectSearchMode(false);
    QTest::keyClicks(w->searchEdit(), QStringLiteral("hi"));
    EXPECT_EQ(w->rowValue(QStringLiteral("CODIGO")).toString(), QStringLiteral("05"));
    QTest::keyClick(w->searchEdit(), Qt::Key_Return);
    EXPECT_FALSE(w->searchBox()->isVisible());
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("SBINCLUIR"))->isEnabled());
    // The mode is not set again for this second search, and 10 must lead to the class with that
    // code.
    click(*w, "SBPROCURA");
    QTest::keyClicks(w->searchEdit(), QStringLiteral("10"));
    QTest::keyClick(w->searchEdit(), Qt::Key_Return);
    EXPECT_EQ(w->rowValue(QStringLiteral("CODIGO")).toString(), QStringLiteral("10"));

    // Must exist before the listing runs, so that its job is collected here and can be read.
    report::OutputOverride output;
    ui::QueryWindow q(db(), catalogue::classesQuery());
    q.show();
    type(q, "EDTCODIGOINICIAL", QStringLiteral("02"));
    // With 02 as the start, 01 is refused for lying before it and 99 for naming no class; 10 is
    // accepted and the range becomes 02 to 10.
    type(q, "EDTCODIGOFINAL", QStringLiteral("01"));
    EXPECT_EQ(lastText(), MENSAGENS(17));
    type(q, "EDTCODIGOFINAL", QStringLiteral("99"));
    EXPECT_EQ(lastText(), MENSAGENS(8));
    type(q, "EDTCODIGOFINAL", QStringLiteral("10"));
    q.VIDEO_IMPRESSORA(QStringLiteral("V"));
    // The refused codes produced no output of their own, so there is exactly one job.
    ASSERT_EQ(output->jobs.size(), 1u);
    const QStringList texts = output->last().texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("TURMA 02")));
    EXPECT_TRUE(texts.contains(QStringLiteral("07:05")));
    EXPECT_TRUE(texts.contains(QStringLiteral("08:00")));
    // 01 lies below the start of the range, so its absence shows that the limits reached the
    // query.
    EXPECT_FALSE(texts.contains(QStringLiteral("TURMA 01")));
    EXPECT_FALSE(texts.contains(QStringLiteral("à"))); // its header has no range line
    EXPECT_TRUE(output->last().find(QStringLiteral("QRLBLINICIAL")).empty());
}

} // namespace

} // namespace classes_dbtest

} // namespace qv::test
