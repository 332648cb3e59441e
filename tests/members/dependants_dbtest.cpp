/*
 * Tests how a holder's family of dependants is edited, first through DependantsEdit on its own and
 * then through the TFRMALUDEPEND window over the same seeded database. A test chooses a holder,
 * then his dependants, may change a discount, and confirms; it then compares the tables, the
 * messages or the editor's state with what it expects. The settings are read from the database
 * when an editor is made, so a test writes them before it calls family() or open(). The window
 * tests inherit the seed and the query helpers, and need open() before type(), which uses the edit
 * that open() finds.
 */
#include "familyfixture.h"
#include "members/dependants.h"
#include "members/dependantswindow.h"
#include "members/memberlistgrid.h"
#include "members/membersearchpanel.h"
#include "support/widgets.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>

// Its own namespace: the folder's test files are compiled together.
namespace dependants_dbtest {

using namespace qv;
using namespace qv::members;
using qv::test::messages;

namespace {

// Pads with zeros to the ten digits that the seeded keys have: 7 gives "0000000007". The tests
// pass plain numbers and leave the padding to this.
QString number(int n)
{
    return QString::number(n).rightJustified(10, u'0');
}

class Dependants : public FamilyFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the inserts below are made through it.
        FamilyFixture::SetUp();
        // Plans 012 and 112 differ in code but both last 12 months, which lets a test show that
        // the months are compared and not the codes; 006 supplies the mismatch.
        insert("Planos", { { "CODIGO", "006" }, { "DESCRICAO", "SEMESTRAL" }, { "MESES", 6 } });
        insert("Planos", { { "CODIGO", "012" }, { "DESCRICAO", "ANUAL" }, { "MESES", 12 } });
        insert("Planos", { { "CODIGO", "112" }, { "DESCRICAO", "ANUAL FAMÍLIA" }, { "MESES", 12 } });
        // The discount a chosen member gets when his own is 0, as member 6 does in the listing
        // test.
        setting("Sacvar2", "Desconto_Dependente", 5);
        // 1 holds 2 and 3 (3 has left); 4..7 are free; 8 exited, 9 suspended, 10 on a scholarship.
        member(1, "ANA TITULAR", "012");
        // The 20 stands in both member tables, so a test can see which of the two is cleared when
        // the member is taken off the family.
        member(2, "BRUNO DEPENDENTE", "012", { { "DESCONTO", 20 } });
        member(4, "CARLA ANUAL", "112", { { "DESCONTO", 15 } });
        member(5, "DANIEL SEMESTRAL", "006");
        member(6, "EDUARDA SEM PLANO", "");
        member(7, "FABIO ANUAL", "012");
        member(8, "GUSTAVO SAIU", "012", { { "SAIDA", QDate(2024, 5, 1) } });
        member(9, "HELENA TRANCADA", "012", { { "DATA_TRANCAMENTO", QDate(2024, 5, 1) } });
        member(10, "IGOR BOLSISTA", "012", { { "BOLSISTA", 1 } });
        member(11, "JULIA SEMESTRAL", "006");
        // Seeded links leave USUARIO, FILIAL and RECEPCIONISTA unset, so links() tells them from
        // rows written by a confirmation.
        link(1, 2, 20);
        link(1, 3, 10);
    }

    // Writes the same row to AlunosAtivos and ALUNOS, so that a later difference between the two
    // comes from the code under test. Columns in `more` are added to the three basic ones.
    void member(int n, const char* nome, const char* plano, const Row& more = {})
    {
        Row row = { { "MATRICULA", number(n) }, { "NOME", nome }, { "PLANOS", plano } };
        row += more;
        // DESCONTO and BOLSISTA become 0 unless the caller gave them; without the check the insert
        // would name the column twice. qstrcmp() compares the text of the names, where == would
        // compare pointers.
        for (const char* zero : { "DESCONTO", "BOLSISTA" })
            if (std::none_of(more.begin(), more.end(), [&](const auto& c) { return qstrcmp(c.first, zero) == 0; }))
                row.append({ zero, 0 });
        insert("AlunosAtivos", row);
        insert("ALUNOS", row);
    }
    void link(int holder, int dependant, double desconto)
    {
        insert("AlunosDependentes",
            { { "MATRICULA", number(holder) }, { "DEPENDENTE", number(dependant) }, { "DESCONTO", desconto } });
    }
    double discount(const char* table, int n)
    {
        return scalar(QStringLiteral("SELECT DESCONTO FROM %1 WHERE MATRICULA = '%2'").arg(QLatin1String(table), number(n)))
            .toDouble();
    }
    // Gives one string per link, with both numbers cut to their last two digits: "01>04 12.5 99 01
    // 07" is holder 1, dependant 4, discount 12.5, then the three remaining columns. An unset
    // column still leaves its space, so a seeded link ends in three spaces. The ORDER BY keeps the
    // comparison free of storage order.
    QStringList links()
    {
        QStringList out;
        db::Query q(db(),
            QStringLiteral("SELECT MATRICULA, DEPENDENTE, DESCONTO, USUARIO, FILIAL, RECEPCIONISTA FROM AlunosDependentes "
                           "ORDER BY MATRICULA, DEPENDENTE"));
        q.exec();
        while (q.next())
            out << QStringLiteral("%1>%2 %3 %4 %5 %6")
                       .arg(q.text("MATRICULA").right(2), q.text("DEPENDENTE").right(2), QString::number(q.real("DESCONTO")),
                           q.text("USUARIO"), q.text("FILIAL"), q.text("RECEPCIONISTA"));
        return out;
    }
    // The percentage switch is set by the caller after the settings are read, so these tests don't
    // depend on what the database says about it.
    DependantsEdit family(bool percentage = false)
    {
        // "07" is the value that shows up in RECEPCIONISTA when CONTROLEPORRECEPCIONISTA is on.
        DependantSettings s = DependantSettings::read(db(), QStringLiteral("07"));
        s.percentage = percentage;
        return DependantsEdit(db(), s);
    }
    // The first number accepted becomes the holder and later ones become dependants. An empty
    // result means accepted, so ASSERT_FALSE(choose(...)) reads as "he was taken".
    std::optional<DependantRefusal> choose(DependantsEdit& f, int n) { return f.choose(number(n)); }
};

// Who may be a holder and who a dependant of holder 7 (a 12-month plan).
TEST_F(Dependants, TheRulesOfAFamilyRefuseWithTheirMessages)
{
    struct Case {
        const char* what;
        int holder;
        int candidate; // 0: the holder alone
        // Null when the choice must be accepted.
        const char* text;
        const char* detail = "";
    };
    // The plan rule compares months: holder 5 (6 months) refuses 7 (12 months), while holder 7 on
    // plan 012 takes 4 on plan 112. When either side has no plan there is nothing to compare and
    // the choice is accepted.
    const Case cases[] = {
        { "unknown holder", 99, 0, "Matrícula INCORRETA !" },
        { "holder who left", 8, 0, "Aluno Inativo !" },
        { "suspended holder", 9, 0, "Matrícula Trancada !" },
        { "holder on a scholarship", 10, 0, "Aluno é BOLSISTA !" },
        { "a dependant as holder", 2, 0, "Aluno já é Dependente !", "Matrícula do Titular 0000000001" },
        { "the holder himself", 7, 7, "Aluno já é Titular ou Dependente!" },
        { "another holder", 7, 1, "Aluno já é Titular ou Dependente!" },
        { "another holder's dependant", 7, 2, "Aluno já é Titular ou Dependente!" },
        { "12 months under 6", 5, 7, "Aluno não faz o PLANO com mesmo número de meses do TITULAR !" },
        { "6 months under 12", 7, 5, "Aluno não faz o PLANO com mesmo número de meses do TITULAR !" },
        { "suspended dependant", 7, 9, "Matrícula Trancada !" },
        { "dependant on a scholarship", 7, 10, "Aluno é BOLSISTA !" },
        { "dependant who left", 7, 8, "Aluno Inativo !" },
        { "two 12-month plans", 7, 4, nullptr },
        { "two 6-month plans", 5, 11, nullptr },
        { "a dependant without plan", 7, 6, nullptr },
        { "a holder without plan", 6, 5, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new editor for each case, since the holder chosen in one would turn the next case's
        // holder into a candidate.
        DependantsEdit f = family();
        auto refused = choose(f, c.holder);
        if (c.candidate != 0) {
            // A case with a candidate is about the second choice, so its holder has to be accepted
            // first.
            ASSERT_FALSE(refused);
            refused = choose(f, c.candidate);
        }
        if (!c.text) {
            EXPECT_FALSE(refused);
            EXPECT_EQ(f.dependants().size(), 1);
            continue;
        }
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->text, QString::fromUtf8(c.text));
        EXPECT_EQ(refused->detail, QString::fromUtf8(c.detail));
        // A refused candidate leaves the holder in place; a refused holder leaves the editor
        // without one.
        EXPECT_EQ(f.hasHolder(), c.candidate != 0);
        EXPECT_TRUE(f.dependants().isEmpty());
    }
}

TEST_F(Dependants, AChosenMemberIsListedOnceWithHisOwnDiscountOrTheDefault)
{
    DependantsEdit f = family();
    ASSERT_FALSE(choose(f, 7));
    ASSERT_FALSE(choose(f, 4));
    ASSERT_FALSE(choose(f, 6));
    // The repeated number is refused and the list stays at two. Member 4 keeps his own 15, while
    // member 6, whose own discount is 0, gets the default of 5.
    const auto again = choose(f, 4);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text, QStringLiteral("Matrícula já escolhida!"));
    ASSERT_EQ(f.dependants().size(), 2);
    EXPECT_EQ(f.dependants()[0].desconto, 15);
    EXPECT_EQ(f.dependants()[1].desconto, 5);
}

// The holder's family is rewritten whole: a dependant who left is dropped
// without touching him, one taken off loses his active discount only, a new
// one gets his discount in both member tables.
TEST_F(Dependants, ConfirmaRewritesTheHoldersFamily)
{
    // Set before family() reads the settings; it is what puts "07" in the last column of the link
    // below.
    setting("Sacvar2", "CONTROLEPORRECEPCIONISTA", "Sim");
    DependantsEdit f = family();
    ASSERT_FALSE(choose(f, 1));
    ASSERT_EQ(f.dependants().size(), 1); // 3 has no active row
    EXPECT_EQ(f.dependants()[0].matricula, number(2));
    EXPECT_TRUE(f.confirmable());
    f.remove(0);
    ASSERT_FALSE(choose(f, 4));
    // Replaces the 15 that member 4 brought with him, so the 12.5 found in the tables can only
    // come from this call.
    EXPECT_FALSE(f.setDiscount(0, 12.5));
    EXPECT_EQ(f.confirm(), db::PostingResult::Committed);

    // A single row is left: the link to 2 was taken off, and the one to 3 went because the editor
    // never listed him.
    EXPECT_EQ(links(), QStringList { QStringLiteral("01>04 12.5 99 01 07") });
    EXPECT_EQ(discount("AlunosAtivos", 2), 0);
    EXPECT_EQ(discount("ALUNOS", 2), 20);
    EXPECT_EQ(discount("AlunosAtivos", 4), 12.5);
    EXPECT_EQ(discount("ALUNOS", 4), 12.5);
    // A committed confirmation empties the editor, so the next number chosen is a holder again.
    EXPECT_FALSE(f.hasHolder());
    EXPECT_TRUE(messages().shown().isEmpty());
}

TEST_F(Dependants, AnEmptyListRemovesEveryLink)
{
    DependantsEdit f = family();
    ASSERT_FALSE(choose(f, 1));
    f.remove(0);
    // A holder with no dependants can still be confirmed; this is how a family is dissolved. The
    // link to 3, which the list doesn't show, goes as well, so the count is 0.
    ASSERT_TRUE(f.confirmable());
    EXPECT_EQ(f.confirm(), db::PostingResult::Committed);
    EXPECT_EQ(count("AlunosDependentes"), 0);
    EXPECT_EQ(discount("AlunosAtivos", 2), 0);
}

// A percentage of 100 or more is refused when typed and, when a member's own
// discount brings one to Confirma, nothing is written.
TEST_F(Dependants, APercentageOfAHundredIsRefused)
{
    DependantsEdit f = family(true);
    ASSERT_FALSE(choose(f, 7));
    ASSERT_FALSE(choose(f, 4));
    const auto typed = f.setDiscount(0, 100);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->text, QStringLiteral("Dado INCORRETO !"));
    EXPECT_EQ(typed->detail, QStringLiteral("Entre 0 a 99,99%"));
    // The refused value didn't replace the one before it.
    EXPECT_EQ(f.dependants()[0].desconto, 15);
    EXPECT_FALSE(f.setDiscount(0, 99.99));
    EXPECT_TRUE(f.setDiscount(0, -1));

    // The upper limit belongs to percentages: as an amount, 150 is accepted.
    DependantsEdit amounts = family(false);
    ASSERT_FALSE(choose(amounts, 7));
    ASSERT_FALSE(choose(amounts, 4));
    EXPECT_FALSE(amounts.setDiscount(0, 150));

    // The 120 is put straight into the table because setDiscount() would refuse it. It has to be
    // there before member 11 is chosen, as his discount is taken at that moment.
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET DESCONTO = 120 WHERE MATRICULA = '0000000011'"));
    DependantsEdit g = family(true);
    ASSERT_FALSE(choose(g, 5));
    ASSERT_FALSE(choose(g, 11));
    // Taken after the UPDATE above, so that only what confirm() writes could make a difference.
    const QStringList before = snapshot({ "AlunosAtivos", "ALUNOS", "AlunosDependentes" });
    EXPECT_EQ(g.confirm(), db::PostingResult::Refused);
    EXPECT_EQ(snapshot({ "AlunosAtivos", "ALUNOS", "AlunosDependentes" }), before);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Dado INCORRETO !") });
    // Unlike after a commit, the family stays in the editor and can be corrected.
    EXPECT_TRUE(g.hasHolder());
}

TEST_F(Dependants, AFailureInConfirmaChangesNothing)
{
    // One entry for each kind of write a confirmation makes, so a new kind of write in confirm()
    // needs its own entry here to be covered.
    const Fault faults[] = {
        { "AlunosAtivos", "UPDATE", "Alunos" },
        { "AlunosDependentes", "DELETE", "AlunosDependentes" },
        { "ALUNOS", "UPDATE", "Alunos" },
        { "AlunosDependentes", "INSERT", "AlunosDependentes" },
    };
    expectEveryFaultChangesNothing(faults, { "AlunosAtivos", "ALUNOS", "AlunosDependentes" }, [&] {
        // Holder 1 has old links to delete and member 4 is a new one to insert. The checks are
        // EXPECT and not ASSERT because the lambda returns a value, and ASSERT needs a function
        // returning void.
        DependantsEdit f = family();
        EXPECT_FALSE(choose(f, 1));
        EXPECT_FALSE(choose(f, 4));
        return f.confirm() == db::PostingResult::Committed;
    });
}

// ---------------------------------------------------------------- window

class DependantsWindow : public Dependants {
protected:
    // The window is built here and not in SetUp(), which leaves a test room to write its settings
    // first.
    void open()
    {
        window_ = std::make_unique<TFRMALUDEPEND>(db(), QStringLiteral("07"));
        window_->show();
        test::settle();
        edit_ = window_->findChild<QLineEdit*>(QStringLiteral("EDTMATRICULA"));
        ASSERT_TRUE(edit_);
    }
    // Enters a number as a user would, with Return to submit it, and lets the window handle the
    // events before the test looks at the result.
    void type(const QString& text)
    {
        edit_->setFocus();
        QTest::keyClicks(edit_, text);
        QTest::keyClick(edit_, Qt::Key_Return);
        test::settle();
    }
    void TearDown() override
    {
        // The window works on the fixture's database, so it is destroyed before the base class
        // takes its part down.
        window_.reset();
        Dependants::TearDown();
    }
    std::unique_ptr<TFRMALUDEPEND> window_;
    QLineEdit* edit_ = nullptr;
};

// A number takes a member only when it is his exactly; the panel stays for
// the next member.
TEST_F(DependantsWindow, ANumberTakesOnlyItsOwnMember)
{
    setting("Sacvar", "PROCURAMATRICULANOME", "Sim");
    open();
    // The seed ends at 11, so 12 belongs to nobody; the edit is emptied for the next number.
    type(QStringLiteral("12"));
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Matrícula não Cadastrada") });
    EXPECT_FALSE(window_->family().hasHolder());
    EXPECT_TRUE(edit_->text().isEmpty());

    messages().clear();
    type(QStringLiteral("7"));
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("LBLNOME"))->text(), QStringLiteral("0000000007 FABIO ANUAL"));
    // Member 4 is taken without a message. Member 5 has a 6-month plan against the holder's 12,
    // which accounts for the one message and the one row checked below.
    type(QStringLiteral("4"));
    type(QStringLiteral("5"));
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Aluno não faz o PLANO com mesmo número de meses do TITULAR !") });
    auto* grid = window_->findChild<QTableView*>(QStringLiteral("DBGDEPENDENTES"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("CARLA ANUAL"));
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("15,00"));

    // A discount typed with the comma.
    grid->model()->setData(grid->model()->index(0, 2), QStringLiteral("7,5"));
    test::settle();
    // The value set in the grid's model has reached the editor, with "7,5" read as 7.5.
    EXPECT_EQ(window_->family().dependants()[0].desconto, 7.5);
    screenshot(*window_, "21-dependants.png");

    auto* confirma = window_->findChild<QToolButton*>(QStringLiteral("BBNCONFIRMA"));
    ASSERT_TRUE(confirma->isEnabled());
    QTest::mouseClick(confirma, Qt::LeftButton);
    test::settle();
    // Only holder 7's links are written; those of holder 1 stay as seeded. The last column is
    // empty here, although the window was given "07", because CONTROLEPORRECEPCIONISTA isn't set.
    EXPECT_EQ(links(),
        (QStringList { QStringLiteral("01>02 20   "), QStringLiteral("01>03 10   "), QStringLiteral("07>04 7.5 99 01 ") }));
    EXPECT_FALSE(confirma->isEnabled());
    EXPECT_TRUE(window_->findChild<QLabel*>(QStringLiteral("LBLNOME"))->text().isEmpty());
}

// At the keyboard: the search mode is reached by Tab and switched with
// Space; a refused discount leaves the cell in edit for the next try, and a
// discount typed with the keypad's full stop is read with the comma.
TEST_F(DependantsWindow, TheKeyboardSwitchesTheSearchAndStaysOnARefusedDiscount)
{
    setting("Sacvar", "PROCURAMATRICULANOME", "Sim");
    // Turns discounts into percentages, without which the 100 typed below would be a valid amount.
    setting("Sacvar", "DESCONTOACRESCIMO", "Sim");
    open();
    auto* search = window_->findChild<MemberSearchPanel*>();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->numberMode());
    edit_->setFocus();
    QTest::keyClick(edit_, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), window_->findChild<QWidget*>(QStringLiteral("PNLNOME")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(search->numberMode());
    EXPECT_EQ(QApplication::focusWidget(), edit_); // typing goes on in the edit
    // Space moved the focus back to the edit, so the way to the other mode starts there again: one
    // step back to PNLNOME, a second to PNLMATRICULA.
    QTest::keyClick(edit_, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), window_->findChild<QWidget*>(QStringLiteral("PNLMATRICULA")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(search->numberMode());

    type(QStringLiteral("7"));
    type(QStringLiteral("4"));
    auto* grid = window_->findChild<QTableView*>(QStringLiteral("DBGDEPENDENTES"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 2));
    messages().clear();
    QTest::keyClicks(grid, QStringLiteral("1")); // a key opens the cell's editor
    // The first key opened the editor and became its text, so these go to the widget that now has
    // the focus and make the value 100.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("00"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    test::settle();
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Dado INCORRETO !") });
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 2));
    // The cell's editor is open again and has the focus.
    EXPECT_TRUE(grid->indexWidget(grid->currentIndex()) || grid->isAncestorOf(QApplication::focusWidget()));
    EXPECT_NE(QApplication::focusWidget(), grid);
    EXPECT_TRUE(grid->isAncestorOf(QApplication::focusWidget()));

    messages().clear();
    auto* editor = QApplication::focusWidget();
    // Selects what the editor holds, so that the new value replaces it instead of being added to
    // it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("12.5"));
    QTest::keyClick(editor, Qt::Key_Return);
    test::settle();
    EXPECT_TRUE(messages().shown().isEmpty());
    // 12.5 and not 125: the full stop was taken as the decimal separator and not dropped.
    EXPECT_EQ(window_->family().dependants()[0].desconto, 12.5);
}

// Every control reached by Tab shows plainly that it has the focus: the
// glyph buttons as much as the search modes, with a mark that stands out
// from the window and is no mouse passing over it.
TEST_F(DependantsWindow, EachControlShowsItsFocus)
{
    open();
    test::activate(*window_);
    // With a family entered BBNCONFIRMA is enabled; a disabled button couldn't take the focus.
    type(QStringLiteral("7"));
    type(QStringLiteral("4"));
    // The pixels that change by far when the control takes the focus.
    const auto marked = [](const QImage& off, const QImage& on) {
        int n = 0;
        for (int y = 0; y < off.height(); ++y)
            for (int x = 0; x < off.width(); ++x) {
                const QColor a = off.pixelColor(x, y), b = on.pixelColor(x, y);
                // A pixel counts when one colour channel moves by more than 96 of 255. Going from
                // 240 to 0 in red counts, while a light hover shade from 240 to 229 doesn't.
                if (std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) })
                    > 96)
                    ++n;
            }
        return n;
    };
    for (const char* name : { "PNLMATRICULA", "PNLNOME", "BBNCONFIRMA", "BBNCANCELA" }) {
        SCOPED_TRACE(name);
        auto* control = window_->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isEnabled() && control->isVisible());
        // The focus is put elsewhere first, so that the first picture shows the control without
        // it.
        edit_->setFocus();
        test::settle();
        const QImage without = control->grab().toImage();
        // The focus arrives by Tab and not by setFocus(), since a style may draw its mark only for
        // focus that came from the keyboard.
        test::tabTo(name);
        ASSERT_TRUE(control->hasFocus());
        const QImage with = control->grab().toImage();
        // At least a line around half the control.
        EXPECT_GE(marked(without, with), control->width() + control->height());
        screenshot(*window_, (std::string("21-dependants-focus-") + name + ".png").c_str());
    }
}

} // namespace

} // namespace dependants_dbtest
