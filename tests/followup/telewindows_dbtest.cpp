/*
 * Drives the telephone lists through the main window with keys, clicks and direct handler calls,
 * then checks the widgets, the recorded messages and the rows written. The fixture seeds two
 * members and shows the main window; open() goes through a menu entry and hands back the child
 * window, whose widgets are found by object name. The receptionist gate is on from SetUp, so a
 * test that does not want it must switch the Sacvar2 setting to 'Não' before it calls open(). Seed
 * rows likewise go in before the window opens, unless the test is about a later "Filtrar".
 */
#include "followup/telewindows.h"
#include "frame/mainwindow.h"
#include "members/memberlistgrid.h"
#include "platform/db/dialect.h"
#include "platform/ui/radiogroup.h"
#include "support/widgets.h"
#include "telefixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <algorithm>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace telewindows_dbtest {

namespace {

// Two members are ready for each test: 0000000012, whose access of 1 May has no status, and
// 0000000123, whose access of 2 May has status "L". Neither has an exit date, an enrolment date or
// a due day, so tests of the other lists add what their list needs.
class TeleWindows : public TeleTest {
protected:
    void SetUp() override
    {
        TeleTest::SetUp();
        insert("Operadores",
            { { QStringLiteral("CODIGO"), QStringLiteral("07") }, { QStringLiteral("NOME"), QStringLiteral("JOANA") } });
        // 'Sim' makes a list ask for the receptionist's code before it lets anyone search. The
        // tests that type a code rely on this value.
        db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Sim'"));
        member(QStringLiteral("0000000012"), QStringLiteral("BIA"));
        // A null of string type, not an empty string: the row exists but its status is NULL, the
        // case the panel shows as "Sem Acesso".
        access(QStringLiteral("0000000012"), QDate(2024, 5, 1), QVariant(QMetaType(QMetaType::QString)));
        member(QStringLiteral("0000000123"), QStringLiteral("ANA"));
        access(QStringLiteral("0000000123"), QDate(2024, 5, 2));
        main_ = std::make_unique<frame::TFRMSAPRINCIPAL>();
        main_->show();
        // A fatal failure here keeps the test body from running, so no test works on a main window
        // that did not start.
        ASSERT_TRUE(main_->FormShow(&db()));
        // Set after FormShow, in place of the base fixture's "01". The user "99" differs from the
        // operator codes typed in the tests, so a logged "07" or "05" can be told apart from the
        // current user.
        globals().USUARIO_ATUAL = "99";
        globals().FILIAL_ATUAL = QStringLiteral("01");
    }
    void TearDown() override
    {
        // The main window was given a pointer to the database, so it must be gone before the base
        // fixture tears down.
        main_.reset();
        TeleTest::TearDown();
    }
    // Opens a list by its menu entry and finds it by class name once the pending events have run.
    // The cast gives null both when no such window is open and when it is of another type, so
    // callers assert on the result before using it.
    template <class W> W* open(const char* entry, const char* windowClass)
    {
        // The list is a child window of the main frame: the main window is the one a person works in.
        test::activate(*main_);
        main_->openEntry(QString::fromLatin1(entry));
        test::settle();
        return qobject_cast<W*>(main_->openWindow(QString::fromLatin1(windowClass)));
    }
    // Gives null when no child has this name and type. Many callers dereference the result at
    // once, so renaming a widget makes these tests crash instead of failing with a message.
    template <class T = QWidget> static T* child(QWidget& w, const char* name)
    {
        return w.findChild<T*>(QString::fromLatin1(name));
    }
    static QString text(QWidget& w, const char* label) { return child<QLabel>(w, label)->text(); }
    // Enter moves from field to field on the panels, so n presses leave n fields behind. A field
    // added to or taken from a panel changes the counts the tests pass.
    void pressTimes(int n)
    {
        for (int i = 0; i < n; ++i)
            test::press(Qt::Key_Return);
    }

    // Owns the main window, and through it the list windows that open() returns; the tests hold
    // plain or guarded pointers to those and do not delete them.
    std::unique_ptr<frame::TFRMSAPRINCIPAL> main_;
};

// Follows one whole call: the gate, the search, the panel, a first save that leaves the member on
// the list, a second that takes him off, and a cancelled call to the other member. The steps build
// on each other, so the row saved by the first pass is what the second one reopens.
TEST_F(TeleWindows, AbsentMembersCalledByKeyboardFromTheGateToConfirma)
{
    auto* w = open<TFRMRETELECONTROLEAUSENTE>("MNTELEALUNOSAUSENTES", "TFRMRETELECONTROLEAUSENTE");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(test::focused(), QStringLiteral("EDTRECEPCIONISTA"));
    EXPECT_FALSE(child(*w, "GBPESQUISA")->isEnabled());
    // The grid is filled and stands on a row even while the search box is still locked behind the
    // gate.
    EXPECT_EQ(w->grid()->currentNumber(), QStringLiteral("0000000012"));

    // No operator has the code typed, so the gate stays shut and the next code can be typed
    // straight away.
    test::enter(QStringLiteral("5"));
    EXPECT_EQ(messages().texts(), QStringList({ QStringLiteral("Código não cadastrado !") }));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Operador - Recepcionista"));
    messages().clear();
    // The code is filled with zeros to two digits: "7" becomes "07", the operator inserted by
    // SetUp.
    test::enter(QStringLiteral("7"));
    EXPECT_EQ(child<QLineEdit>(*w, "EDTRECEPCIONISTA")->text(), QStringLiteral("07"));
    EXPECT_EQ(text(*w, "LBLNOME"), QStringLiteral("JOANA"));
    EXPECT_TRUE(child(*w, "GBPESQUISA")->isEnabled());
    EXPECT_EQ(test::focused(), QStringLiteral("EDTPROCURA"));
    test::screenshot(*w, "tele-ausentes-list.png");

    // A member's number is filled with zeros to ten digits, so "123" finds 0000000123.
    test::enter(QStringLiteral("123"));
    auto* panel = child(*w, "PNLAUSENTES");
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(text(*w, "PNLMATRICULA_OK"), QStringLiteral("0000000123"));
    EXPECT_EQ(text(*w, "PNLNOME_OK"), QStringLiteral("ANA"));
    EXPECT_EQ(text(*w, "LBLUTLMOACESSO"), QStringLiteral("02/05/2024"));
    EXPECT_EQ(text(*w, "LBLSITUACAO"), QStringLiteral("Livre"));
    EXPECT_TRUE(child<QLabel>(*w, "LBLSITUACAO")->styleSheet().contains(QStringLiteral("green")));
    // The date of the call comes filled in from the overridden clock.
    EXPECT_EQ(child<QLineEdit>(*w, "DBEDTDATA")->text(), QStringLiteral("20/05/2024"));
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTOBS"));
    test::screenshot(*w, "tele-ausentes-panel.png");

    // Observação, the phones, Publicidade, Mensagem, E-mail and the five questions lead to Retorno.
    test::keys(QStringLiteral("LIGAR A NOITE"));
    // The count includes the field the text was typed in: Observação, two phones, Publicidade,
    // Mensagem, E-mail and five questions make 1 + 2 + 3 + 5 = 11.
    pressTimes(11);
    EXPECT_EQ(test::focused(), QStringLiteral("DBCBRETORNO"));
    // Enter on an empty Retorno is refused and the focus does not move on, so the Down key below
    // still reaches the same box.
    test::press(Qt::Key_Return);
    EXPECT_EQ(messages().texts(), QStringList({ QStringLiteral("Dado INCORRETO !") }));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Retorno"));
    messages().clear();
    test::press(Qt::Key_Down);
    pressTimes(2);
    EXPECT_EQ(test::focused(), QStringLiteral("DBCBSTATUS"));
    // The box starts with nothing chosen: the first Down takes item 0, the contact made, and the
    // second takes item 1, "Deixei recado".
    test::press(Qt::Key_Down);
    test::press(Qt::Key_Down);
    EXPECT_EQ(child<QComboBox>(*w, "DBCBSTATUS")->currentText(), QStringLiteral("Deixei recado"));
    test::press(Qt::Key_Return);
    EXPECT_EQ(test::focused(), QStringLiteral("BBNCONFIRMA"));
    test::press(Qt::Key_Return);
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS FROM TeleAusentes WHERE MATRICULA = '0000000123'")).toString(),
        QStringLiteral("Deixei recado"));
    // Without a WHERE this reads the one row in the log. It holds the code typed at the gate, not
    // the user "99".
    EXPECT_EQ(value(QStringLiteral("SELECT RECEPCIONISTA FROM TeleAusentes")).toString(), QStringLiteral("07"));
    // The observation goes to the member's own row in ALUNOS, while the status goes to the log.
    EXPECT_EQ(value(QStringLiteral("SELECT OBSERVACAO FROM ALUNOS WHERE MATRICULA = '0000000123'")).toString(),
        QStringLiteral("LIGAR A NOITE"));
    // A message left keeps the member on the list.
    EXPECT_EQ(test::focused(), QStringLiteral("EDTPROCURA"));
    test::enter(QStringLiteral("0000000123"));
    ASSERT_TRUE(panel->isVisible());
    // Opening the same member again brings back the answer already saved; the Down key had chosen
    // "Sim".
    EXPECT_EQ(child<QComboBox>(*w, "DBCBRETORNO")->currentText(), QStringLiteral("Sim"));
    // Item 0 is the contact made. Retorno needs no new choice, since it came back filled.
    child<QComboBox>(*w, "DBCBSTATUS")->setCurrentIndex(0);
    QTest::mouseClick(child<QPushButton>(*w, "BBNCONFIRMA"), Qt::LeftButton);
    // A contact made takes the member off at once.
    EXPECT_FALSE(panel->isVisible());
    // The number still exists in ALUNOS but is no longer on this list, and the search looks at the
    // list. The refused text is also cleared from the box.
    test::enter(QStringLiteral("123"));
    EXPECT_EQ(messages().texts(), QStringList({ QStringLiteral("Matrícula INCORRETA !") }));
    EXPECT_TRUE(child<QLineEdit>(*w, "EDTPROCURA")->text().isEmpty());

    // The other member's access has no kind.
    messages().clear();
    test::enter(QStringLiteral("12"));
    // An access without a status does not count as a last access: the date stays blank although
    // the row is dated 1 May.
    EXPECT_EQ(text(*w, "LBLUTLMOACESSO"), QString());
    EXPECT_EQ(text(*w, "LBLSITUACAO"), QStringLiteral("Sem Acesso"));
    EXPECT_TRUE(child<QLabel>(*w, "LBLSITUACAO")->styleSheet().contains(QStringLiteral("red")));
    QTest::mouseClick(child<QPushButton>(*w, "BBNCANCELA"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    // Cancelling leaves no row at all, not even one with an empty status.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TeleAusentes WHERE MATRICULA = '0000000012'")).toInt(), 0);
}

// An empty box and a zero are both turned into 1 day, and the corrected value is written back to
// the box. With the clock on 20 May the two accesses are 19 and 18 days old, so both members are
// still absent by that measure.
TEST_F(TeleWindows, AnEmptyDaysBoxBecomesOne)
{
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Não'"));
    auto* w = open<TFRMRETELECONTROLEAUSENTE>("MNTELEALUNOSAUSENTES", "TFRMRETELECONTROLEAUSENTE");
    ASSERT_NE(w, nullptr);
    // With the gate off the receptionist's box is hidden and the search box has the focus from the
    // start.
    EXPECT_FALSE(child(*w, "EDTRECEPCIONISTA")->isVisible());
    EXPECT_EQ(test::focused(), QStringLiteral("EDTPROCURA"));
    for (const char* typed : { "", "0" }) {
        child<QLineEdit>(*w, "EDTDIAS")->setText(QString::fromLatin1(typed));
        w->BBNSELECIONARClick();
        EXPECT_EQ(child<QLineEdit>(*w, "EDTDIAS")->text(), QStringLiteral("1"));
    }
    EXPECT_EQ(w->grid()->currentNumber(), QStringLiteral("0000000012"));
}

// One window serves two lists, told apart by the dates. The two new members have the same day in
// DATA_INCLUSAO and DATA_CADASTRADO; the returning one was first enrolled in 2022 and registered
// again on 3 May. Each choice has its own panel and its own log table.
TEST_F(TeleWindows, NewAndReturningMembersByPeriod)
{
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Não'"));
    const QDateTime may3(QDate(2024, 5, 3), QTime(0, 0)), may9(QDate(2024, 5, 9), QTime(0, 0));
    member(QStringLiteral("0000000301"), QStringLiteral("NOVA UM"),
        { { QStringLiteral("DATA_INCLUSAO"), may3 }, { QStringLiteral("DATA_CADASTRADO"), may3 } });
    member(QStringLiteral("0000000302"), QStringLiteral("NOVA DOIS"),
        { { QStringLiteral("DATA_INCLUSAO"), may9 }, { QStringLiteral("DATA_CADASTRADO"), may9 } });
    member(QStringLiteral("0000000303"), QStringLiteral("VOLTOU"),
        { { QStringLiteral("DATA_INCLUSAO"), QDateTime(QDate(2022, 1, 3), QTime(0, 0)) },
            { QStringLiteral("DATA_CADASTRADO"), may3 } });
    auto* w = open<TFRMRETELECONTROLEALUNOSNOVOS>("MNTELEALUNOSNOVOS", "TFRMRETELECONTROLEALUNOSNOVOS");
    ASSERT_NE(w, nullptr);
    // The period runs by default from the first day of the clock's month to the clock's day.
    EXPECT_EQ(child<QLineEdit>(*w, "EDTDATAINICIAL")->text(), QStringLiteral("01/05/2024"));
    EXPECT_EQ(child<QLineEdit>(*w, "EDTDATAFINAL")->text(), QStringLiteral("20/05/2024"));
    EXPECT_EQ(child<QPushButton>(*w, "PNLSAIDA")->text(), QStringLiteral("Desde"));
    // Newest enrolment first.
    EXPECT_EQ(w->grid()->currentNumber(), QStringLiteral("0000000302"));
    // Columns 2 and 3 belong to different choices: column 2 shows for new members and is hidden
    // for returning ones, as the last check on the grid's columns confirms.
    EXPECT_FALSE(w->grid()->isColumnHidden(2));
    EXPECT_TRUE(w->grid()->isColumnHidden(3));
    // Typing in the date mode looks nothing up.
    test::enter(QStringLiteral("VOLTOU"));
    EXPECT_FALSE(child(*w, "PNLNOVOS")->isVisible());
    EXPECT_TRUE(messages().shown().isEmpty());

    child<ui::RadioGroup>(*w, "RGTIPOALUNOS")->setIndex(1);
    // Changing the choice disables the grid at once, before a new "Filtrar" has run, so the rows
    // of the earlier choice cannot be worked on.
    EXPECT_FALSE(w->grid()->isEnabled());
    // The start is still 01/05/2024, so an end of 30/04/2024 is one day too early.
    child<QLineEdit>(*w, "EDTDATAFINAL")->setText(QStringLiteral("30/04/2024"));
    w->BBNSELECIONARClick();
    EXPECT_EQ(messages().texts(), QStringList({ QStringLiteral("Dado INCORRETO !") }));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Data final Menor que Data inicial"));
    // The refused end date is wiped. The slashes of the edit's mask may remain in the text, so
    // they are removed before the check for emptiness.
    EXPECT_TRUE(child<QLineEdit>(*w, "EDTDATAFINAL")->text().remove(u'/').trimmed().isEmpty());
    messages().clear();
    child<QLineEdit>(*w, "EDTDATAFINAL")->setText(QStringLiteral("20/05/2024"));
    w->BBNSELECIONARClick();
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(child<QPushButton>(*w, "PNLSAIDA")->text(), QStringLiteral("Cadastro"));
    EXPECT_EQ(w->grid()->currentNumber(), QStringLiteral("0000000303"));
    EXPECT_TRUE(w->grid()->isColumnHidden(2));
    // Opens the panel for the row the grid stands on, without going through the search box.
    w->MOSTRA_DADOS();
    ASSERT_TRUE(child(*w, "PNLRETORNOS")->isVisible());
    EXPECT_EQ(text(*w, "PNLMATRICULA_RETORNO_OK"), QStringLiteral("0000000303"));
    child<QComboBox>(*w, "DBCBSTATUS_R")->setCurrentIndex(1);
    // Status is chosen but Retorno is not, so nothing is saved: the panel stays open and the focus
    // goes to the missing field. The same button succeeds below once Retorno is filled.
    QTest::mouseClick(child<QPushButton>(*w, "BBNCONFIRMARETORNO"), Qt::LeftButton);
    EXPECT_EQ(messages().texts(), QStringList({ QStringLiteral("Dado INCORRETO !") }));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Retorno"));
    EXPECT_EQ(test::focused(), QStringLiteral("DBCBRETORNO_R"));
    messages().clear();
    child<QComboBox>(*w, "DBCBRETORNO_R")->setCurrentIndex(1);
    test::screenshot(*w, "tele-retornos-panel.png");
    QTest::mouseClick(child<QPushButton>(*w, "BBNCONFIRMARETORNO"), Qt::LeftButton);
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS FROM TeleRetornos WHERE MATRICULA = '0000000303'")).toString(),
        QStringLiteral("Deixei recado"));
    // A returning member's call goes to TeleRetornos alone; the log of the new members stays
    // empty.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TeleNovos")).toInt(), 0);
}

// Runs with the gate on and an operator of its own, code "05". It covers the way from the gate to
// a saved call, then the refusal of a period whose end comes before its start.
TEST_F(TeleWindows, DropoutsOpenTheNumberTypedAndRefuseAnInvertedPeriod)
{
    insert("Operadores",
        { { QStringLiteral("CODIGO"), QStringLiteral("05") }, { QStringLiteral("NOME"), QStringLiteral("PAULA") } });
    // The exit date is set on both members in ALUNOS; their rows in AlunosAtivos stay as they
    // were. Just the member called below also gets a row in AlunosInativos.
    db().exec(QStringLiteral("UPDATE ALUNOS SET SAIDA = :D"), { { QStringLiteral(":D"), QDate(2024, 5, 6) } });
    insert("AlunosInativos",
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000123") }, { QStringLiteral("NOME"), QStringLiteral("ANA") } });
    auto* w = open<PeriodCallWindow>("MNTELEEVASAO", "TFRMRETELECONTROLEEVASAO");
    ASSERT_NE(w, nullptr);
    test::enter(QStringLiteral("5"));
    EXPECT_EQ(child<QLineEdit>(*w, "EDTRECEPCIONISTA")->text(), QStringLiteral("05"));
    EXPECT_EQ(text(*w, "LBLNOME"), QStringLiteral("PAULA"));
    // Latest exits first; the number typed in full is looked up exactly.
    EXPECT_EQ(child<QPushButton>(*w, "PNLSAIDA")->text(), QStringLiteral("Saída"));
    // A click on the number heading changes the order and what the search box takes. Both exits
    // fall on the same day, so it is the number that puts 0000000012 first.
    QTest::mouseClick(child<QPushButton>(*w, "PNLMATRICULA"), Qt::LeftButton);
    EXPECT_EQ(w->grid()->currentNumber(), QStringLiteral("0000000012"));
    test::enter(QStringLiteral("0000000123"));
    ASSERT_TRUE(child(*w, "PNLEVASAO")->isVisible());
    EXPECT_EQ(text(*w, "PNLMATRICULA_OK"), QStringLiteral("0000000123"));
    // In this window the answers are in capitals, unlike the "Sim" of the absent members' panel,
    // and the text is saved as shown: item 0 is stored as "SIM".
    EXPECT_EQ(child<QComboBox>(*w, "DBCBRETORNO")->itemText(1), QStringLiteral("NÃO"));
    child<QComboBox>(*w, "DBCBRETORNO")->setCurrentIndex(0);
    child<QComboBox>(*w, "DBCBSTATUS")->setCurrentIndex(0);
    test::screenshot(*w, "tele-evasao-panel.png");
    QTest::mouseClick(child<QPushButton>(*w, "BBNCONFIRMA"), Qt::LeftButton);
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT RECEPCIONISTA FROM TeleEvasao WHERE MATRICULA = '0000000123'")).toString(),
        QStringLiteral("05"));
    EXPECT_EQ(value(QStringLiteral("SELECT RETORNO FROM TeleEvasao")).toString(), QStringLiteral("SIM"));

    // Both dates are valid and in the same month; the end is merely one day before the start.
    child<QLineEdit>(*w, "EDTDATAINICIAL")->setText(QStringLiteral("10/05/2024"));
    child<QLineEdit>(*w, "EDTDATAFINAL")->setText(QStringLiteral("09/05/2024"));
    w->BBNSELECIONARClick();
    EXPECT_EQ(messages().texts(), QStringList({ QStringLiteral("Dado INCORRETO !") }));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Data final Menor que Data inicial"));
}

// A visitor's call is written to the visitor's own row in Visitantes, so the checks read that
// table and not a log. One visitor registered on the clock's day, the other on 20 April.
TEST_F(TeleWindows, VisitorsCalledFromTheirOwnRow)
{
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Não'"));
    insert("Visitantes",
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000901") },
            { QStringLiteral("NOME"), QStringLiteral("VISITA HOJE") }, { QStringLiteral("DATA_CADASTRADO"), kToday },
            { QStringLiteral("TELEFONE"), QStringLiteral("11988887777") } });
    insert("Visitantes",
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000902") },
            { QStringLiteral("NOME"), QStringLiteral("VISITA ABRIL") },
            { QStringLiteral("DATA_CADASTRADO"), QDate(2024, 4, 20) } });
    auto* w = open<PeriodCallWindow>("MNTELEVISITANTES", "TFRMRETELEVISITANTES");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(child(*w, "RGMENSALPLANO")->isVisible());
    EXPECT_EQ(child<QPushButton>(*w, "PNLCADASTRADO")->text(), QStringLiteral("Cadastrado"));
    EXPECT_EQ(w->grid()->currentNumber(), QStringLiteral("0000000901"));
    QTest::mouseClick(child<QPushButton>(*w, "PNLMATRICULA"), Qt::LeftButton);
    // This visitor exists but registered in April, outside the period listed, so the number is
    // refused like an unknown one.
    test::enter(QStringLiteral("902"));
    EXPECT_EQ(messages().texts(), QStringList({ QStringLiteral("Matrícula INCORRETA !") }));
    messages().clear();
    test::enter(QStringLiteral("901"));
    ASSERT_TRUE(child(*w, "PNLVISITANTE")->isVisible());
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTTELEFONE"));
    EXPECT_EQ(child<QLineEdit>(*w, "DBEDTDATA")->text(), QStringLiteral("20/05/2024"));
    test::screenshot(*w, "tele-visitantes-panel.png");
    QTest::mouseClick(child<QPushButton>(*w, "BBNCANCELA"), Qt::LeftButton);
    // The panel showed the clock's day as the date of the call, yet after Cancela the column is
    // still null: a date filled in on the panel reaches the row only through a save.
    EXPECT_TRUE(value(QStringLiteral("SELECT DATA_TELE FROM Visitantes WHERE MATRICULA = '0000000901'")).isNull());
    test::enter(QStringLiteral("901"));
    // Celular, Publicidade, E-mail, the four questions and Observação lead to the date and Situação.
    pressTimes(9);
    EXPECT_EQ(test::focused(), QStringLiteral("DBCBSTATUS"));
    // Down takes the first status, the contact made; one Enter then leaves the box and the next
    // presses the confirm button.
    test::press(Qt::Key_Down);
    test::press(Qt::Key_Return);
    test::press(Qt::Key_Return);
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS FROM Visitantes WHERE MATRICULA = '0000000901'")).toString(), kContactMade);
    // The phone was passed over with Enter and must come through the save unchanged.
    EXPECT_EQ(value(QStringLiteral("SELECT TELEFONE FROM Visitantes WHERE MATRICULA = '0000000901'")).toString(),
        QStringLiteral("11988887777"));
    // Reached: off the list at once.
    EXPECT_TRUE(w->grid()->currentNumber().isEmpty());
}

// A member owes when a month inside his stretch in EntradaSaida has no payment in RECEB. The test
// checks that the period must stay within one month, that a payment removes a member, and that the
// panel opens by double click and not by Enter.
TEST_F(TeleWindows, DefaultersOfAStretchOfOneMonthOpenByDoubleClickOnly)
{
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Não'"));
    insert("Mensalidades",
        { { QStringLiteral("CODIGO"), QStringLiteral("001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MENSAL") },
            { QStringLiteral("ACESSOLIVRE"), 0 } });
    // The due day 5 falls inside the period used further down, 1 to 10 March. The update touches
    // ALUNOS and leaves the mirror table alone.
    db().exec(QStringLiteral("UPDATE ALUNOS SET DIA_VENCIMENTO = 5, MODALIDADE = '001', BOLSISTA = 0"));
    // The stretch runs from 202301 to 209912, so March 2024 lies well inside it for both members.
    for (const char* m : { "0000000012", "0000000123" })
        insert("EntradaSaida",
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(m) }, { QStringLiteral("INICIAL"), QDate(2023, 1, 2) },
                { QStringLiteral("BOLSISTA"), QStringLiteral("N") }, { QStringLiteral("ANOMESI"), QStringLiteral("202301") },
                { QStringLiteral("ANOMESF"), QStringLiteral("209912") } });
    auto* w = open<TFRMRETELECONTROLEINADIMPLENTES>("MNTELEINADIMPLENTES", "TFRMRETELECONTROLEINADIMPLENTES");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(child<QComboBox>(*w, "CBMENSALPLANOATIVIDADES")->currentText(), QStringLiteral("XXX - Todas"));
    EXPECT_EQ(w->grid()->currentNumber(), QStringLiteral("0000000012"));
    child<QLineEdit>(*w, "EDTDATAINICIAL")->setText(QStringLiteral("01/03/2024"));
    // From 01/03 to 10/04 the dates are in order but cross into another month, which this list
    // refuses with a message of its own.
    child<QLineEdit>(*w, "EDTDATAFINAL")->setText(QStringLiteral("10/04/2024"));
    w->BBNSELECIONARClick();
    EXPECT_EQ(messages().texts(), QStringList({ QStringLiteral("Dado INCORRETO !") }));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("O periodo tem que ser no mesmo mês"));
    messages().clear();
    // Pays March 2024 for 0000000012. After the next filter the grid stands on 0000000123, who has
    // not paid.
    insert("RECEB",
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000012") }, { QStringLiteral("MES"), QStringLiteral("03") },
            { QStringLiteral("ANO"), QStringLiteral("2024") } });
    child<QLineEdit>(*w, "EDTDATAFINAL")->setText(QStringLiteral("10/03/2024"));
    w->BBNSELECIONARClick();
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(w->grid()->currentNumber(), QStringLiteral("0000000123"));
    // Filtering must not alter the stretches: both rows still end in 209912.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM EntradaSaida WHERE ANOMESF = '209912'")).toInt(), 2);
    // Typing moves the list; Enter opens nothing.
    test::enter(QStringLiteral("123"));
    EXPECT_FALSE(child(*w, "PNLINADIMPLENTES")->isVisible());
    // The click puts the grid on the row before the double click opens it. visualRect gives
    // viewport coordinates, so the events are sent to the viewport and not to the grid itself.
    const QModelIndex row = w->grid()->model()->index(0, 1);
    QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, w->grid()->visualRect(row).center());
    QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, w->grid()->visualRect(row).center());
    ASSERT_TRUE(child(*w, "PNLINADIMPLENTES")->isVisible());
    EXPECT_EQ(text(*w, "PNLMATRICULA_OK"), QStringLiteral("0000000123"));
    EXPECT_EQ(text(*w, "LBLUTLMOACESSO"), QStringLiteral("02/05/2024"));
    test::screenshot(*w, "tele-inadimplentes-panel.png");
}

// The defaulters' list, kept by the rule in a table of the connection, is
// read a page at a time; scrolled to its end it shows the rows the whole
// list showed, in the same order, by number and by name.
TEST_F(TeleWindows, DefaultersReadAPageAtATimeInTheWholeListsOrder)
{
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Não'"));
    insert("Mensalidades",
        { { QStringLiteral("CODIGO"), QStringLiteral("001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MENSAL") },
            { QStringLiteral("ACESSOLIVRE"), 0 } });
    for (const char* a : { "01", "02" })
        insert("Atividades",
            { { QStringLiteral("CODIGO"), QString::fromLatin1(a) }, { QStringLiteral("DESCRICAO"), QString::fromLatin1(a) } });
    // Writes what makes a member owe: a due day, a monthly fee and a stretch without payments.
    // Calling it again later in the test adds one more defaulter to the database, not to a list
    // already filtered.
    const auto defaulter = [this](const QString& number, const QString& name, bool twoActivities) {
        member(
            number, name, { { QStringLiteral("DIA_VENCIMENTO"), 5 }, { QStringLiteral("MODALIDADE"), QStringLiteral("001") } });
        insert("EntradaSaida",
            { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("INICIAL"), QDate(2023, 1, 2) },
                { QStringLiteral("BOLSISTA"), QStringLiteral("N") }, { QStringLiteral("ANOMESI"), QStringLiteral("202301") },
                { QStringLiteral("ANOMESF"), QStringLiteral("209912") } });
        // Activity "02" is written before "01", so the insertion order is not the order of the
        // codes. A member with one activity gets "01".
        for (const char* a : { "02", "01" })
            if (twoActivities || a[1] == '1')
                insert("AlunosAtividades",
                    { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("ATIVIDADE"), QString::fromLatin1(a) } });
    };
    // Names whose order is not the numbers', accents and case mixed, pairs of the same name.
    const QStringList firsts { QStringLiteral("ÁLVARO"), QStringLiteral("alice"), QStringLiteral("Bruno"),
        QStringLiteral("ÉDSON"), QStringLiteral("edu"), QStringLiteral("Zé") };
    // Numbers run from 0000002000 to 0000002129. For i = 0 the name is "ÁLVARO 100", for i = 1
    // "alice 99" and for i = 129 "ÉDSON 35". Each third member, from i = 0 to i = 129, has two
    // activities: 44 of the 130.
    for (int i = 0; i < 130; ++i)
        defaulter(QStringLiteral("%1").arg(2000 + i, 10, 10, QLatin1Char('0')),
            firsts.at(i % 6) + u' ' + QString::number((200 - i) / 2), i % 3 == 0);

    auto* w = open<TFRMRETELECONTROLEINADIMPLENTES>("MNTELEINADIMPLENTES", "TFRMRETELECONTROLEINADIMPLENTES");
    ASSERT_NE(w, nullptr);
    // Choice 2 is "Atividade", where a member has one row for each activity. The handler is called
    // directly after the choice is set, and the filter runs only after that.
    child<ui::RadioGroup>(*w, "RGMENSALPLANOATIVIDADE")->setIndex(2);
    w->RGMENSALPLANOATIVIDADEClick();
    child<QLineEdit>(*w, "EDTDATAINICIAL")->setText(QStringLiteral("01/03/2024"));
    child<QLineEdit>(*w, "EDTDATAFINAL")->setText(QStringLiteral("10/03/2024"));
    w->BBNSELECIONARClick();
    ASSERT_TRUE(messages().shown().isEmpty());

    // The whole list as the rule kept it, sorted as the grid shows it (a
    // member's rows show the same number and name).
    const auto whole = [this](members::MemberOrder order) {
        // Read through the same connection the windows use, since the table belongs to it. The
        // window's filter must have run first, or there is nothing to read.
        db::Query q(db(), QStringLiteral("SELECT MATRICULA, NOME FROM qv_tele_inadimplentes"));
        q.exec();
        QList<QPair<QString, QString>> rows;
        while (q.next())
            rows.append({ q.text(QStringLiteral("MATRICULA")), q.text(QStringLiteral("NOME")) });
        // By name, the folded keys are compared and equal keys fall back to the number. Two rows
        // of one member compare as equal, and as they give the same text their order between
        // themselves cannot change the result.
        std::stable_sort(rows.begin(), rows.end(), [order](const auto& a, const auto& b) {
            if (order == members::MemberOrder::Name && db::plainKey(a.second) != db::plainKey(b.second))
                return db::plainKey(a.second) < db::plainKey(b.second);
            return a.first < b.first;
        });
        QStringList out;
        for (const auto& [number, name] : rows)
            out << number + u'|' + name;
        return out;
    };
    const auto shown = [w] {
        QAbstractItemModel* m = w->grid()->model();
        // Loads the model to its end, as scrolling would. Afterwards the grid is no longer on its
        // first page, so a check of the page size has to come before this call.
        while (m->canFetchMore({}))
            m->fetchMore({});
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString() + u'|' + m->index(r, 1).data().toString();
        return out;
    };
    for (const members::MemberOrder order : { members::MemberOrder::Number, members::MemberOrder::Name }) {
        // Setting the order does not by itself bring new rows; toFirst() reads the list again from
        // the start in that order.
        w->grid()->list().setOrder(order);
        w->grid()->toFirst();
        const QStringList expected = whole(order);
        // 130 members plus a second row for 44 of them make 174. The fixture's own two members
        // have no stretch and are not among them.
        ASSERT_EQ(expected.size(), 130 + 44);
        // Right after toFirst() at most 60 of the 174 rows may be loaded, which shows that the
        // list was not read whole.
        EXPECT_LE(w->grid()->model()->rowCount(), 60) << int(order);
        EXPECT_EQ(shown(), expected) << int(order);
        // A member looked up stands in the middle of the list on his first
        // row, the rows before it those of the whole list.
        int first = 0;
        // Finds the member's place in the whole list. By number, 100 members come before
        // 0000002100 and 34 of them have two rows, so it is row 134.
        while (!expected.at(first).startsWith(QStringLiteral("0000002100|")))
            ++first;
        w->grid()->standOn(QStringLiteral("0000002100"));
        const int at = w->grid()->currentIndex().row();
        // If the member stood on row 0, the loop below would compare his row alone and prove
        // nothing about the rows before him.
        ASSERT_GT(at, 0);
        EXPECT_EQ(w->grid()->currentNumber(), QStringLiteral("0000002100"));
        for (int r = 0; r <= at; ++r) {
            const QModelIndex number = w->grid()->model()->index(r, 0), name = w->grid()->model()->index(r, 1);
            // The grid holds a part of the list, so its rows are matched by their distance from
            // the member. If he stood on grid row 20 and was row 134 of the whole list, grid row 0
            // would have to equal row 114.
            EXPECT_EQ(number.data().toString() + u'|' + name.data().toString(), expected.at(first - at + r)) << r;
        }
    }

    // A defaulter written after the opening is listed at the next "Filtrar".
    w->grid()->list().setOrder(members::MemberOrder::Number);
    defaulter(QStringLiteral("0000009999"), QStringLiteral("NOVO"), false);
    // Moving to the first row reads the table kept by the last filter, not the members again, so
    // the new defaulter is missing until "Filtrar" fills that table anew. With the order by number
    // he then comes last.
    w->grid()->toFirst();
    EXPECT_FALSE(shown().contains(QStringLiteral("0000009999|NOVO")));
    w->BBNSELECIONARClick();
    EXPECT_EQ(shown().last(), QStringLiteral("0000009999|NOVO"));
}

// Opens the lists in turn with the gate on, as neither the title bar nor the way out depends on
// it. Each window has to be gone before the next one is opened.
TEST_F(TeleWindows, EachListOpensWithoutBorderIconsAndSairClosesIt)
{
    const struct {
        const char* entry;
        const char* windowClass;
    } lists[] = {
        { "MNTELEALUNOSAUSENTES", "TFRMRETELECONTROLEAUSENTE" },
        { "MNTELEALUNOSNOVOS", "TFRMRETELECONTROLEALUNOSNOVOS" },
        { "MNTELEEVASAO", "TFRMRETELECONTROLEEVASAO" },
        { "MNTELEINADIMPLENTES", "TFRMRETELECONTROLEINADIMPLENTES" },
        { "MNTELEVISITANTES", "TFRMRETELEVISITANTES" },
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.windowClass);
        // The guarded pointer turns null when the window is destroyed, which is what the last
        // check looks for; a plain pointer would be left dangling.
        QPointer<QWidget> w = open<QWidget>(l.entry, l.windowClass);
        ASSERT_NE(w, nullptr);
        // The window opened is the content of an MDI frame, and the title bar with its icons
        // belongs to that frame, so the flags are read from there.
        auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        ASSERT_NE(frame, nullptr);
        const Qt::WindowFlags flags = frame->windowFlags();
        for (const Qt::WindowType icon :
            { Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint })
            EXPECT_FALSE(flags.testFlag(icon)) << icon;
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        QTest::mouseClick(child<QToolButton>(*w, "BBNRETORNA"), Qt::LeftButton);
        // Lets pending events run first, so that a window which is deleted through the event loop
        // is really gone when the pointer is checked.
        test::settle();
        EXPECT_TRUE(w.isNull());
    }
}

// Checks at a narrow size that no caption or date is cut off. The limits are compared with the
// font's own measures where possible, so they follow the font of the machine.
TEST_F(TeleWindows, TheDefaulterChoiceAndPeriodShowWhole)
{
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Não'"));
    auto* w = open<TFRMRETELECONTROLEINADIMPLENTES>("MNTELEINADIMPLENTES", "TFRMRETELECONTROLEINADIMPLENTES");
    ASSERT_NE(w, nullptr);
    // The size wanted is that of the content, so the frame's margins are added to the 536 by 582
    // before the frame is resized.
    w->parentWidget()->resize(QSize(536, 582).grownBy(w->parentWidget()->contentsMargins()));
    test::settle();
    child<QLineEdit>(*w, "EDTDATAINICIAL")->setText(QStringLiteral("01/03/2024"));
    child<QLineEdit>(*w, "EDTDATAFINAL")->setText(QStringLiteral("10/03/2024"));
    test::screenshot(*w, "tele-inadimplentes-list.png");
    EXPECT_LE(w->width(), 540);
    auto* choice = child<ui::RadioGroup>(*w, "RGMENSALPLANOATIVIDADE");
    for (int i = 0; i < 3; ++i) {
        QRadioButton* b = choice->button(i);
        SCOPED_TRACE(b->text().toStdString());
        // A button narrower than its size hint would cut its caption.
        EXPECT_GE(b->width(), b->sizeHint().width());
    }
    EXPECT_EQ(
        choice->items(), QStringList({ QStringLiteral("Mensalidade"), QStringLiteral("Plano"), QStringLiteral("Atividade") }));
    EXPECT_GE(child(*w, "CBMENSALPLANOATIVIDADES")->width(), 180);
    for (const char* name : { "EDTDATAINICIAL", "EDTDATAFINAL" }) {
        auto* e = child<QLineEdit>(*w, name);
        SCOPED_TRACE(e->text().toStdString());
        // The text, the frame on both sides and the edit's own margin of two pixels a side.
        const int room = e->width() - 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) - 4;
        EXPECT_GE(room, e->fontMetrics().horizontalAdvance(e->text()));
    }
}

// After Cancela the absent members' list returns to its first row, while the other two stay on the
// row that was open. In each case the panel closes and the search box is empty and has the focus.
TEST_F(TeleWindows, CancelaPutsOnlyTheAbsentListBackOnItsFirstRow)
{
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Não'"));
    // Three more members who joined, left and last came in early May.
    for (int i = 1; i <= 3; ++i) {
        // Gives 0000000301 to 0000000303 the days 3, 4 and 5 May. Using one day for enrolment,
        // registration, exit and access puts each of them on the three lists tested, so that each
        // list has the third row the test stands on.
        const QDateTime day(QDate(2024, 5, 2 + i), QTime(0, 0));
        const QString number = QStringLiteral("00000003%1").arg(i, 2, 10, QLatin1Char('0'));
        member(number, QStringLiteral("MEMBRO %1").arg(i),
            { { QStringLiteral("DATA_INCLUSAO"), day }, { QStringLiteral("DATA_CADASTRADO"), day },
                { QStringLiteral("SAIDA"), day } });
        access(number, day.date());
    }
    const struct {
        const char* entry;
        const char* windowClass;
        bool toFirst;
    } lists[] = {
        { "MNTELEALUNOSAUSENTES", "TFRMRETELECONTROLEAUSENTE", true },
        { "MNTELEALUNOSNOVOS", "TFRMRETELECONTROLEALUNOSNOVOS", false },
        { "MNTELEEVASAO", "TFRMRETELECONTROLEEVASAO", false },
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.windowClass);
        auto* w = open<CallWindow>(l.entry, l.windowClass);
        ASSERT_NE(w, nullptr);
        const QString first = w->grid()->currentNumber();
        w->grid()->setCurrentIndex(w->grid()->model()->index(2, 0));
        const QString third = w->grid()->currentNumber();
        // If the first and the third row were the same member, the check after Cancela could not
        // tell going back from staying.
        ASSERT_NE(third, first);
        w->MOSTRA_DADOS();
        ASSERT_NE(w->openPanel(), nullptr);
        // The cancel button is taken from the open panel itself, so the loop need not know what
        // each window calls it. Afterwards openPanel() gives null.
        QTest::mouseClick(w->openPanel()->cancel(), Qt::LeftButton);
        EXPECT_EQ(w->openPanel(), nullptr);
        EXPECT_EQ(w->grid()->currentNumber(), l.toFirst ? first : third);
        EXPECT_TRUE(child<QLineEdit>(*w, "EDTPROCURA")->text().isEmpty());
        EXPECT_EQ(test::focused(), QStringLiteral("EDTPROCURA"));
        QTest::mouseClick(child<QToolButton>(*w, "BBNRETORNA"), Qt::LeftButton);
        test::settle();
    }
}

// A call must be saved, and the window must stay open, even when the copy of the member in
// AlunosInativos or AlunosAtivos is missing. The main row in ALUNOS is still there and has to
// receive the changes.
TEST_F(TeleWindows, ACallIsSavedWithoutTheMembersCopyRow)
{
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Não'"));
    // A dropout with no AlunosInativos row; defaulters with no AlunosAtivos row.
    insert("Mensalidades",
        { { QStringLiteral("CODIGO"), QStringLiteral("001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MENSAL") },
            { QStringLiteral("ACESSOLIVRE"), 0 } });
    db().exec(QStringLiteral("UPDATE ALUNOS SET DIA_VENCIMENTO = 5, MODALIDADE = '001', BOLSISTA = 0"));
    // Only this member gets an exit date, so the dropouts' list holds a single row and is empty
    // after the call.
    db().exec(QStringLiteral("UPDATE ALUNOS SET SAIDA = :D WHERE MATRICULA = '0000000123'"),
        { { QStringLiteral(":D"), QDate(2024, 5, 6) } });
    for (const char* m : { "0000000012", "0000000123" })
        insert("EntradaSaida",
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(m) }, { QStringLiteral("INICIAL"), QDate(2023, 1, 2) },
                { QStringLiteral("BOLSISTA"), QStringLiteral("N") }, { QStringLiteral("ANOMESI"), QStringLiteral("202301") },
                { QStringLiteral("ANOMESF"), QStringLiteral("209912") } });
    db().exec(QStringLiteral("DELETE FROM AlunosAtivos"));
    // The order of the two runs matters little, as each list has its own log: the call to
    // 0000000123 as a dropout leaves that member on the defaulters' list, where he is the next
    // one.
    const struct {
        const char* entry;
        const char* windowClass;
        const char* log;
        const char* called;
        const char* next; // on the list after the call
    } lists[] = {
        { "MNTELEEVASAO", "TFRMRETELECONTROLEEVASAO", "TeleEvasao", "0000000123", "" },
        { "MNTELEINADIMPLENTES", "TFRMRETELECONTROLEINADIMPLENTES", "TeleInadimplentes", "0000000012", "0000000123" },
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.windowClass);
        // Guarded because the test goes on using the window after the save; the assertion that it
        // is not null comes before the pointer is used again.
        QPointer<CallWindow> w = open<CallWindow>(l.entry, l.windowClass);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->grid()->currentNumber(), QString::fromLatin1(l.called));
        w->MOSTRA_DADOS();
        ASSERT_NE(w->openPanel(), nullptr);
        // A changed field makes the save write to the member as well as to the log; the value is
        // looked for in ALUNOS below.
        child<QLineEdit>(*w, "DBEDTCELULAR")->setText(QStringLiteral("021987654321"));
        child<QComboBox>(*w, "DBCBRETORNO")->setCurrentIndex(0);
        child<QComboBox>(*w, "DBCBSTATUS")->setCurrentIndex(0);
        QTest::mouseClick(w->openPanel()->confirm(), Qt::LeftButton);
        test::settle();
        EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
        ASSERT_FALSE(w.isNull());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->openPanel(), nullptr);
        const db::Params who { { QStringLiteral(":M"), QString::fromLatin1(l.called) } };
        EXPECT_EQ(
            value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MATRICULA = :M").arg(QString::fromLatin1(l.log)), who).toInt(),
            1);
        // No condition is needed: each log was empty before its one call.
        EXPECT_EQ(value(QStringLiteral("SELECT STATUS FROM %1").arg(QString::fromLatin1(l.log))).toString(), kContactMade);
        EXPECT_EQ(value(QStringLiteral("SELECT TELEFONE_CELULAR FROM ALUNOS WHERE MATRICULA = :M"), who).toString(),
            QStringLiteral("021987654321"));
        // Reached: off the list.
        EXPECT_EQ(w->grid()->currentNumber(), QString::fromLatin1(l.next));
        QTest::mouseClick(child<QToolButton>(*w, "BBNRETORNA"), Qt::LeftButton);
        test::settle();
    }
}

} // namespace

} // namespace telewindows_dbtest

} // namespace qv::test
