// The label windows of the member criteria: inputs, runs and their labels.
#include "core/globals.h"
#include "followup/memberlabelwindows.h"
#include "frame/mainwindow.h"
#include "labeldesk.h"
#include "memberlabelsfixture.h"
#include "platform/report/output.h"
#include "platform/ui/querywindow.h"
#include "platform/ui/radiogroup.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace qv {
// Its own namespace: the folder's test files are compiled together.
namespace memberlabelwindows_dbtest {
namespace {

using followup::MemberLabelKind;
using followup::MemberLabelWindow;

// Puts the label desk on top of the seeded members. The tests reach the controls by object name,
// so renaming a widget in a window breaks them at run time and not when compiling.
class MemberLabelWindowsTest : public test::LabelDesk<test::MemberLabelsFixture> {
protected:
    void SetUp() override
    {
        LabelDesk::SetUp();
        // Has to follow the base set-up, which prepares the database. It gives the tests one known
        // printer and spacing; the due day test picks another printer before it opens its window.
        db().exec(QStringLiteral("UPDATE Sacvar SET ESPACO = 0, IMPRESSORA_ETIQ = 'Deskjet 600'"));
    }
    // Keeps the texts in document order, duplicates included, and drops the fixed address parts,
    // whatever holds a hyphen (20040-002) and whatever starts with a zero (0000000001). From ANA,
    // RUA UM, 1, 20040-002 and 0000000001 just ANA remains. A seeded name with a hyphen or a
    // leading zero would vanish too.
    static QStringList labelNames(const report::Document& d)
    {
        // What tells the labels apart: the addresses are all alike.
        static const QStringList same = { "RUA UM, 1", "CENTRO", "RJ", "RIO DE JANEIRO", "CEP:" };
        QStringList out;
        for (const QString& t : d.texts())
            if (!t.isEmpty() && !same.contains(t) && !t.contains(u'-') && !t.startsWith(u'0'))
                out << t;
        return out;
    }
    // Gives null when no descendant has both this name and this type, so a wrong W fails just like
    // a wrong name.
    template <class W> static W* child(QWidget& w, const char* name) { return w.findChild<W*>(QString::fromLatin1(name)); }
};

// One window serves two code tables: fees while CBPLANOS is unchecked, plans once it is checked.
TEST_F(MemberLabelWindowsTest, FeeAndPlanCodesHaveThreeCharacters)
{
    // Collects the reports in jobs, in the order they were run. Being declared before the window,
    // it is destroyed after it.
    report::OutputOverride out;
    std::unique_ptr<ui::QueryWindow> w(followup::TFRMETIQUETAPORPLANOS(db()));
    test::activate(*w);
    auto* plans = child<QCheckBox>(*w, "CBPLANOS");
    ASSERT_TRUE(child<QTableView>(*w, "DBGETIQUETASPLANOS"));
    // A short code is filled with zeros to three characters and then looked up: 1 becomes 001,
    // which finds MENSAL 001.
    test::type(*w, "EDTCODIGOINICIAL", QStringLiteral("1"));
    EXPECT_EQ(w->firstEdit()->text(), QStringLiteral("001"));
    EXPECT_EQ(w->firstName(), QStringLiteral("MENSAL 001"));
    test::type(*w, "EDTCODIGOFINAL", QStringLiteral("002"));
    EXPECT_EQ(w->lastName(), QStringLiteral("MENSAL 002"));
    // The range is complete and no dates are asked: the register stays.
    EXPECT_FALSE(plans->isEnabled());
    test::screenshot(*w, "fee-plan-labels.png");
    w->VIDEO_IMPRESSORA(QStringLiteral("V"));
    ASSERT_EQ(out->jobs.size(), 1u);
    EXPECT_EQ(out->last().title(), QStringLiteral("Etiqueta por Mensal/Plano"));
    EXPECT_EQ(labelNames(out->last()), QStringList({ "ANA", "BRUNO" }));
    // The run releases the check box that the complete range had locked, so the next run can use
    // the other table.
    EXPECT_TRUE(plans->isEnabled());

    // The codes become 003 and 001, a range that runs backwards. The window says so and empties
    // the final code, so that no run can start with this pair.
    test::type(*w, "EDTCODIGOINICIAL", QStringLiteral("3"));
    test::type(*w, "EDTCODIGOFINAL", QStringLiteral("1"));
    EXPECT_TRUE(test::messages().sawText(QStringLiteral("Intervalo Inválido !")));
    EXPECT_TRUE(w->lastEdit()->text().isEmpty());

    // Switching the table also switches the grid, as the heading of its second column shows.
    plans->setChecked(true);
    EXPECT_EQ(
        child<QTableView>(*w, "DBGETIQUETASPLANOS")->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Plano"));
    test::type(*w, "EDTCODIGOINICIAL", QStringLiteral("10"));
    EXPECT_EQ(w->firstName(), QStringLiteral("PLANO ANUAL"));
    // An empty final code does not stop the run: with 010 as the initial code both holders of that
    // plan come out. CbMatricula adds the member number to the labels, which is checked on the raw
    // texts because labelNames drops it.
    test::type(*w, "EDTCODIGOFINAL", QString());
    child<QCheckBox>(*w, "CbMatricula")->setChecked(true);
    w->VIDEO_IMPRESSORA(QStringLiteral("I"));
    ASSERT_EQ(out->jobs.size(), 2u);
    EXPECT_FALSE(out->jobs.back().previewed);
    EXPECT_EQ(labelNames(out->last()), QStringList({ "ANA", "FABIO" }));
    EXPECT_TRUE(out->last().texts().contains(QStringLiteral("0000000006")));
}

TEST_F(MemberLabelWindowsTest, MemberNumbersWithExitDatesOnlyForInactiveMembers)
{
    report::OutputOverride out;
    auto& h = hub();
    h.findChild<ui::RadioGroup*>(QStringLiteral("RGSITUACAO"))->setIndex(1);
    h.findChild<ui::RadioGroup*>(QStringLiteral("RGFILTRO"))->setIndex(0);
    // The hub opens the window modally, so the checks have to run from the second function while
    // the dialog is still open. The jobs are looked at once it has closed.
    test::onModal([&] { h.BBNCONFIRMAClick(); },
        [&](QDialog& d) {
            auto& w = static_cast<ui::QueryWindow&>(d);
            EXPECT_EQ(w.objectName(), QStringLiteral("TFRMETIQUETAPORALUNOS"));
            auto* from = child<QLineEdit>(w, "EDTDATAINICIAL");
            ASSERT_TRUE(from && from->isVisibleTo(&w));
            // No member has the number 9, so the entry is refused with a message.
            test::type(w, "EDTCODIGOINICIAL", QStringLiteral("9"));
            EXPECT_TRUE(test::messages().sawText(QStringLiteral("Matrícula não Cadastrada")));
            // With both numbers empty the exit dates alone decide. From 01/03/2024 to 31/03/2024
            // both end days count: BRUNO and CARLA are chosen, DAVI and ELISA miss by one day.
            test::type(w, "EDTCODIGOINICIAL", QString());
            test::type(w, "EDTCODIGOFINAL", QString());
            from->setText(QStringLiteral("01/03/2024"));
            child<QLineEdit>(w, "EDTDATAFINAL")->setText(QStringLiteral("31/03/2024"));
            test::screenshot(w, "member-number-labels.png");
            w.VIDEO_IMPRESSORA(QStringLiteral("V"));
            // Reset with empty bounds: another run selects nobody.
            w.VIDEO_IMPRESSORA(QStringLiteral("V"));
        });
    ASSERT_EQ(out->jobs.size(), 2u);
    EXPECT_EQ(out->jobs[0].document.title(), QStringLiteral("Etiqueta por Aluno"));
    EXPECT_EQ(labelNames(out->jobs[0].document), QStringList({ "BRUNO", "CARLA" }));
    // A run that selects nobody still adds a job, with a document that has no text.
    EXPECT_TRUE(out->jobs[1].document.texts().isEmpty());
}

// Enter on the final number goes on to the exit dates while they are
// shown (members who left), else to "Vídeo".
TEST_F(MemberLabelWindowsTest, EnterOnTheFinalNumberGoesToTheExitDatesWhenShown)
{
    // Each pair holds the index of the situation in the hub and the control that should get the
    // focus. Index 1 stands for members who left, whose window shows the exit dates.
    for (const auto& [situation, next] : { std::pair { 1, "EDTDATAINICIAL" }, std::pair { 0, "BBNVIDEO" } }) {
        auto& h = hub();
        h.findChild<ui::RadioGroup*>(QStringLiteral("RGSITUACAO"))->setIndex(situation);
        h.findChild<ui::RadioGroup*>(QStringLiteral("RGFILTRO"))->setIndex(0);
        // The structured bindings are copied by init captures, because C++17 does not let a lambda
        // capture them by name.
        test::onModal([&] { h.BBNCONFIRMAClick(); },
            [&, next = next, situation = situation](QDialog& d) {
                auto& w = static_cast<ui::QueryWindow&>(d);
                test::activate(w);
                test::type(w, "EDTCODIGOINICIAL", QStringLiteral("1"));
                test::type(w, "EDTCODIGOFINAL", QStringLiteral("6"));
                // Member numbers are filled to ten digits, so 6 becomes 0000000006.
                EXPECT_EQ(w.lastEdit()->text(), QStringLiteral("0000000006"));
                EXPECT_EQ(test::focused(), QString::fromLatin1(next)) << situation;
            });
    }
}

TEST_F(MemberLabelWindowsTest, ActivityLabelsPrintOnceThenWaitForAnotherActivity)
{
    report::OutputOverride out;
    // The activity window is built directly here, without passing through the hub.
    MemberLabelWindow w(db(), MemberLabelKind::Activity);
    test::activate(w);
    auto* video = child<QToolButton>(w, "BBNVIDEO");
    auto* print = child<QToolButton>(w, "BBNIMPRIME");
    // Nothing can be run before a registered activity has been entered.
    EXPECT_FALSE(video->isEnabled());
    // Dates only for inactive members.
    EXPECT_FALSE(child<QLineEdit>(w, "EDTDATAINICIAL")->isVisibleTo(&w));
    // Code 5 is not in the table and brings a message. Code 3 is filled to 03, shows its
    // description and moves the focus on to the preview button.
    test::type(w, "EDTCODIGOINICIAL", QStringLiteral("5"));
    EXPECT_TRUE(test::messages().sawText(QStringLiteral("Código não cadastrado !")));
    test::type(w, "EDTCODIGOINICIAL", QStringLiteral("3"));
    EXPECT_EQ(child<QLabel>(w, "LBLDESCRICAOINICIAL")->text(), QStringLiteral("ATIVIDADE 03"));
    EXPECT_EQ(test::focused(), QStringLiteral("BBNVIDEO"));
    test::screenshot(w, "activity-labels.png");
    test::click(w, "BBNIMPRIME");
    ASSERT_EQ(out->jobs.size(), 1u);
    EXPECT_FALSE(out->jobs.back().previewed);
    EXPECT_EQ(out->last().title(), QStringLiteral("Etiqueta por Atividade"));
    // Enrolled twice, two labels.
    EXPECT_EQ(labelNames(out->last()), QStringList({ "ANA", "FABIO", "FABIO" }));
    // Printing ends the choice: the code is emptied and both buttons are off until another
    // activity is chosen.
    EXPECT_FALSE(video->isEnabled());
    EXPECT_FALSE(print->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(w, "EDTCODIGOINICIAL")->text().isEmpty());

    // A double click on the second grid row picks activity 04, where BRUNO is the one enrolled,
    // and turns the buttons on again.
    w.gridDoubleClick(1);
    EXPECT_TRUE(print->isEnabled());
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(out->jobs.size(), 2u);
    EXPECT_TRUE(out->jobs.back().previewed);
    EXPECT_EQ(labelNames(out->last()), QStringList({ "BRUNO" }));
    // Unlike printing, a preview leaves both buttons on, so what was seen can then be printed. The
    // focus goes back to the code.
    EXPECT_TRUE(video->isEnabled());
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(test::focused(), QStringLiteral("EDTCODIGOINICIAL"));
}

TEST_F(MemberLabelWindowsTest, BirthdayActivityMustBeRegisteredOrAll)
{
    report::OutputOverride out;
    MemberLabelWindow w(db(), MemberLabelKind::Birthday);
    test::activate(w);
    auto* code = child<QLineEdit>(w, "EDTCODIGOINICIAL");
    // The window opens with 99 already filled in, and the same value returns whenever a code is
    // refused.
    EXPECT_EQ(code->text(), QStringLiteral("99"));
    child<QComboBox>(w, "COBMES")->setCurrentText(QStringLiteral("05"));
    // The code is set directly and not typed, so it is the run that must catch it. The message
    // count adds up over the loop: one after the empty code, two after 7. Neither attempt makes a
    // job.
    for (const QString& typed : { QString(), QStringLiteral("7") }) {
        code->setText(typed);
        w.VIDEO_IMPRESSORA(QStringLiteral("V"));
        EXPECT_EQ(test::messages().count(QStringLiteral("Código INCORRETO !")), typed.isEmpty() ? 1 : 2);
        EXPECT_EQ(code->text(), QStringLiteral("99"));
    }
    EXPECT_TRUE(out->jobs.empty());
    // The run itself fills the code to 03. BRUNO also has his birthday in May, but he is enrolled
    // in 04, so ANA is left alone.
    code->setText(QStringLiteral("3"));
    w.VIDEO_IMPRESSORA(QStringLiteral("V"));
    ASSERT_EQ(out->jobs.size(), 1u);
    EXPECT_EQ(code->text(), QStringLiteral("03"));
    EXPECT_EQ(labelNames(out->last()), QStringList({ "ANA" }));
    EXPECT_EQ(test::focused(), QStringLiteral("COBDIA"));
}

TEST_F(MemberLabelWindowsTest, DueDayOnTheTextPrinterIndentedByThree)
{
    // The printer must be set before the window is built, since the window shows SB1ETIQUETA for
    // this one. The labels then go out as plain text and are read with output(), not as report
    // jobs.
    setPrinter(QStringLiteral("Epson 9 pinos"));
    MemberLabelWindow w(db(), MemberLabelKind::DueDay);
    test::activate(w);
    EXPECT_TRUE(child<QToolButton>(w, "SB1ETIQUETA")->isVisibleTo(&w));
    child<QComboBox>(w, "COBDIA")->setCurrentText(QStringLiteral("05"));
    w.VIDEO_IMPRESSORA(QStringLiteral("V"));
    // ANA and CARLA are due on day 5; CARLA has left and is still listed. Lines start with three
    // spaces and end in CR LF, and two empty lines part the labels. The comparison is byte by
    // byte, so a change in padding or in the leading empty lines shows up.
    const QByteArray golden = "\r\n\r\n\r\n\r\n"
                              "\r\n"
                              "   ANA\r\n"
                              "   RUA UM, 1\r\n"
                              "   CENTRO                  RJ\r\n"
                              "   20040-002       0000000001\r\n"
                              "\r\n"
                              "\r\n"
                              "   CARLA\r\n"
                              "   RUA UM, 1\r\n"
                              "   CENTRO                  RJ\r\n"
                              "   22790-000       0000000003\r\n"
                              "\r\n";
    EXPECT_EQ(output(), golden);
    // The day stays chosen.
    EXPECT_EQ(child<QComboBox>(w, "COBDIA")->currentText(), QStringLiteral("05"));
    EXPECT_EQ(test::focused(), QStringLiteral("COBDIA"));
}

TEST_F(MemberLabelWindowsTest, PublicityIsAskedAgainObservationStays)
{
    report::OutputOverride out;
    // The two kinds share the window class but differ in the text field they show and in what a
    // run does to it.
    for (const MemberLabelKind kind : { MemberLabelKind::Publicity, MemberLabelKind::Observation }) {
        MemberLabelWindow w(db(), kind);
        test::activate(w);
        const bool publicity = kind == MemberLabelKind::Publicity;
        auto* text = child<QLineEdit>(w, publicity ? "EDTPUBLICIDADE" : "EDTOBS");
        // The keys go to whatever has the focus, so this also proves that the window opens with
        // the cursor in its text field. Small letters are enough to find PANFLETO and VIP.
        test::keys(publicity ? QStringLiteral("panfleto") : QStringLiteral("vip"));
        test::press(Qt::Key_Return);
        EXPECT_EQ(test::focused(), QStringLiteral("BBNVIDEO"));
        w.VIDEO_IMPRESSORA(QStringLiteral("V"));
        // PANFLETO finds ANA and not BRUNO, whose entry is PANFLETO 2: the publicity has to match
        // as a whole.
        EXPECT_EQ(labelNames(out->last()), QStringList({ publicity ? "ANA" : "GABI" }));
        EXPECT_EQ(text->text(), publicity ? QString() : QStringLiteral("VIP"));
    }
}

TEST_F(MemberLabelWindowsTest, PostalCodesArePickedInTheChooser)
{
    report::OutputOverride out;
    followup::TFRMETIQUETAPORCEP w(db());
    test::activate(w);
    test::screenshot(w, "postal-code-labels.png");
    // Nothing picked: told, and the chooser opens.
    test::onModal([&] { w.VIDEO_IMPRESSORA(QStringLiteral("V")); },
        [&](QDialog& d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("TFRMETIQCEP"));
            test::activate(d);
            auto& chooser = static_cast<followup::TFRMETIQCEP&>(d);
            // Before a search the list offers the three streets of the fixture.
            EXPECT_EQ(chooser.streets()->model()->rowCount(), 3);
            // The hyphenated form is refused and the list stays as it was. The count is two
            // because the message that opened the chooser has the same text; the detail tells them
            // apart.
            test::enter(QStringLiteral("20040-002"));
            EXPECT_EQ(test::messages().count(QStringLiteral("Dado INCORRETO !")), 2);
            EXPECT_EQ(test::messages().shown().last().detail, QStringLiteral("CEP, Bairro ou Rua"));
            EXPECT_EQ(chooser.streets()->model()->rowCount(), 3);
            // Eight digits match the way streets are stored and narrow the list to one row.
            // Picking it twice puts it twice among the chosen, since duplicates are kept here.
            test::enter(QStringLiteral("20040002"));
            ASSERT_EQ(chooser.streets()->model()->rowCount(), 1);
            chooser.pick(0);
            chooser.pick(0);
            // By district, case aside.
            test::click(chooser, "RadioButton3");
            // Part of the name is enough: recreio finds Recreio dos Bandeirantes. That pick is the
            // third chosen row.
            test::enter(QStringLiteral("recreio"));
            chooser.pick(0);
            EXPECT_EQ(chooser.chosen()->model()->rowCount(), 3);
            // The chosen list shows the code with its hyphen, although the street table holds
            // 20040002.
            EXPECT_EQ(chooser.chosen()->model()->index(0, 2).data().toString(), QStringLiteral("20040-002"));
            // Delete asks; No keeps the row, Yes deletes it.
            chooser.chosen()->setCurrentIndex(chooser.chosen()->model()->index(2, 0));
            chooser.chosen()->setFocus();
            // The answer has to be set before the key is pressed, because the question comes up
            // while the key is being handled.
            test::messages().answer(IDNO);
            test::press(Qt::Key_Delete);
            EXPECT_EQ(chooser.chosen()->model()->rowCount(), 3);
            test::messages().answer(IDYES);
            test::press(Qt::Key_Delete);
            EXPECT_EQ(chooser.chosen()->model()->rowCount(), 2);
            EXPECT_TRUE(test::messages().sawText(QStringLiteral("Deseja apagar CEP?")));
            test::screenshot(chooser, "postal-code-chooser.png");
            // Leaving through this button keeps the picks; the run below prints from them.
            chooser.BbncancelaClick();
        });
    // One message for the missing choice, one for the refused search and two deletion questions
    // make four.
    ASSERT_EQ(test::messages().shown().size(), 4);
    EXPECT_EQ(test::messages().shown().first().detail, QStringLiteral("Não há CEP escolhido "));
    EXPECT_TRUE(out->jobs.empty());
    // The tag is now 1, and the next run prints instead of opening the chooser. The second window
    // below is filled without a chooser, so it has to set the tag itself.
    EXPECT_EQ(w.tag(), 1);

    // The same street twice, one label per member.
    w.VIDEO_IMPRESSORA(QStringLiteral("V"));
    ASSERT_EQ(out->jobs.size(), 1u);
    EXPECT_EQ(out->last().title(), QStringLiteral("Etiqueta por CEP"));
    EXPECT_EQ(labelNames(out->last()), QStringList({ "ANA", "BRUNO" }));

    // Another desk's window at the same time prints its own list.
    auto second = openConnection();
    // A connection and a window of its own stand for the other desk. Its list is filled through
    // picks(), and the runs are then interleaved to show that neither list leaks into the other.
    followup::TFRMETIQUETAPORCEP other(*second);
    other.picks().add({ QStringLiteral("AV"), QStringLiteral("DAS AMERICAS"), QStringLiteral("22790000"), QString() });
    other.setTag(1);
    other.VIDEO_IMPRESSORA(QStringLiteral("V"));
    // The first window still has its picks after a run, so it prints ANA and BRUNO again.
    w.VIDEO_IMPRESSORA(QStringLiteral("V"));
    ASSERT_EQ(out->jobs.size(), 3u);
    EXPECT_EQ(labelNames(out->jobs[1].document), QStringList({ "CARLA", "FABIO" }));
    EXPECT_EQ(labelNames(out->jobs[2].document), QStringList({ "ANA", "BRUNO" }));
}

TEST_F(MemberLabelWindowsTest, BirthdaysFromTheHubByKeyboard)
{
    report::OutputOverride out;
    auto& h = hub();
    test::tabTo("RGFILTRO");
    // Aniversariante(s) is the fifth criterion.
    for (int i = 0; i < 4; ++i)
        test::press(Qt::Key_Down);
    // The index counts from zero, so four steps down from the first criterion give 4.
    ASSERT_EQ(h.filters().filtro, 4);
    test::tabTo("BBNCONFIRMA");
    test::onModal([&] { test::press(Qt::Key_Return); },
        [&](QDialog& d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("TFRMETIQUETAPORANIV"));
            test::activate(d);
            EXPECT_EQ(test::focused(), QStringLiteral("COBDIA"));
            // Home goes to the first day, and nine steps down lead to the tenth.
            test::press(Qt::Key_Home);
            for (int i = 0; i < 9; ++i)
                test::press(Qt::Key_Down);
            test::press(Qt::Key_Return);
            EXPECT_EQ(test::focused(), QStringLiteral("COBMES"));
            // There is no Home here, so the four steps reach May only because the month box starts
            // at January.
            for (int i = 0; i < 4; ++i)
                test::press(Qt::Key_Down);
            // With CbFiliacao checked the labels go to the parents born on that day and not to the
            // member: ANA, born on 10 May as well, is absent from the result.
            test::tabTo("CbFiliacao");
            test::press(Qt::Key_Space);
            // Enter is what moves from the month to the preview button, so the focus is brought
            // back to the month first.
            test::tabTo("COBMES");
            test::press(Qt::Key_Return);
            EXPECT_EQ(test::focused(), QStringLiteral("BBNVIDEO"));
            test::screenshot(d, "birthday-labels.png");
            // Enter on the button runs the preview, after which the focus returns to the day for
            // another search.
            test::press(Qt::Key_Return);
            EXPECT_EQ(test::focused(), QStringLiteral("COBDIA"));
        });
    ASSERT_EQ(out->jobs.size(), 1u);
    EXPECT_TRUE(out->jobs.back().previewed);
    EXPECT_EQ(out->last().title(), QStringLiteral("Etiqueta por Aniversariante"));
    // 10/05, the parents of ANA.
    EXPECT_EQ(labelNames(out->last()), QStringList({ "MARIA", "PEDRO" }));
    test::savePdf(out->last(), "birthday-labels.pdf");
}

} // namespace
} // namespace memberlabelwindows_dbtest
} // namespace qv
