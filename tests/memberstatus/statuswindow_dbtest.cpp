/*
 * Drives the member status window with typed keys and mouse clicks against a test database, then
 * checks its labels, month panels, messages and stored rows. The fixture seeds two members, holds
 * the clock at 15/06/2026 and builds the main window only when a test calls run(), so a test can
 * add rows and change settings first. run() opens the window from its shortcut and hands it to the
 * test's lambda while it is still modal. Messages, hooks, registered windows and statusValues()
 * are shared by the whole process, so tests clear the messages before counting anew and TearDown()
 * undoes the rest.
 */
#include "../cashregister/cashfixture.h"
#include "core/clock.h"
#include "core/globals.h"
#include "frame/mainwindow.h"
#include "memberstatus/statuspanels.h"
#include "memberstatus/statuswindow.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/radiogroup.h"
#include "reports/documenttexts.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QPlainTextEdit>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace statuswindow_dbtest {

using namespace qv;
using namespace qv::memberstatus;
using qv::test::messages;

namespace {

// Member 1234 has a fee, a locker, a year row and accesses; member 77 has codes that match nothing
// and no history, for the paths where a lookup comes back empty.
class StatusWindow : public test::DbTest {
protected:
    // The expected texts in the tests are worked out from these rows and the fixed clock, so a
    // change to either shifts them together.
    void SetUp() override
    {
        // The base comes first because the inserts below go through its connection.
        DbTest::SetUp();
        LoginGlobals& g = globals();
        // The till number 1 is the PDR that the receipt rows below carry.
        g.USUARIO_ATUAL = QStringLiteral("99");
        g.NUMERO_PDR = 1;
        // The one fee seeded here. Member 1234 points at it; member 77's code 009 finds no row.
        insert("Mensalidades", { { "CODIGO", "001" }, { "DESCRICAO", "MENSAL" }, { "VALOR", 95.5 } });
        // Registered in January 2026, so with the clock in June the unpaid months January to June
        // count as owed.
        insert("ALUNOS",
            { { "MATRICULA", "0000001234" }, { "NOME", "ANA PAULA" }, { "DIA_VENCIMENTO", 10 }, { "ARMARIO", "12" },
                { "MODALIDADE", "001" }, { "DATA_CADASTRADO", QDate(2026, 1, 5) } });
        // Neither RECEBE nor ACESSO gets a row for this member: he has no year to show and no last
        // access, and the status list leaves him out.
        insert("ALUNOS",
            { { "MATRICULA", "0000000077" }, { "NOME", "BETO SOUZA" }, { "DIA_VENCIMENTO", 5 }, { "MODALIDADE", "009" },
                { "PLANOS", "009" }, { "DATA_CADASTRADO", QDate(2026, 1, 5) } });
        // One row holds a member's whole year, with a date and an amount column for each month.
        // Only March is filled, the date as dd/mm/yyyy text.
        insert("RECEBE", { { "MATRICULA", "0000001234" }, { "ANO", "2026" }, { "MAR", "10/03/2026" }, { "VALOR_MAR", 95.5 } });
        // The older of two accesses, with another status, so a window that picked the wrong row
        // would show both a wrong date and a wrong situation.
        insert("ACESSO",
            { { "MATRICULA", "0000001234" }, { "DATA", QDate(2026, 6, 1) }, { "HORA", QDateTime(QDate(2026, 6, 1), QTime(7, 0)) },
                { "STATUS", "L" } });
        // The latest access, the day before the clock's day. Its status H is what the window words
        // as "Fora de Hora".
        insert("ACESSO",
            { { "MATRICULA", "0000001234" }, { "DATA", QDate(2026, 6, 14) },
                { "HORA", QDateTime(QDate(2026, 6, 14), QTime(23, 0)) }, { "STATUS", "H" } });
        // March paid at the gateway; its instalment was captured on the 10th and not settled.
        insert("RECEB",
            { { "MATRICULA", "0000001234" }, { "MES", "03" }, { "ANO", "2026" }, { "PDR", 1 }, { "NumeroSequencial", 4 },
                { "IdGalax", "G9" } });
        // Tied to the RECEB row above by the same member, PDR, sequence number and IdGalax. With
        // the clock three months past the capture, the unsettled instalment turns March overdue.
        insert("FORMARECEBE",
            { { "MATRICULA", "0000001234" }, { "PDR", 1 }, { "NumeroSequencial", 4 }, { "IdGalax", "G9" },
                { "NumParcelasGalax", 1 }, { "DataCapturaGalax", QDateTime(QDate(2026, 3, 10), QTime(8, 0)) },
                { "BaixaCartao", 0 } });
    }
    // Undoes what a test may have registered or replaced, since the window registry and the hooks
    // outlive the fixture.
    void TearDown() override
    {
        ui::FunctionWindows::global().remove(QStringLiteral("TFRMTROCAFROMAGALAX"));
        // Emptying the hooks comes before installStatusPanels(), so that nothing the call sets
        // there is wiped again.
        TFRMALUNOSONLINE::hooks() = {};
        installStatusPanels();
        // The main window was given the address of the base's connection in FormShow(), so it has
        // to go before the base tears down.
        main_.reset();
        DbTest::TearDown();
    }
    // Shortens the seeding: the table name is a plain literal and the row goes in on the fixture's
    // own connection.
    void insert(const char* table, const db::Values& values) { db::insertRow(db(), QString::fromLatin1(table), values); }

    // The window opened from its shortcut, handed to work.
    void run(const std::function<void(TFRMALUNOSONLINE&)>& work)
    {
        // Built here and not in SetUp(), so whatever the test has written to the database by now
        // is there when the window loads.
        main_ = std::make_unique<frame::TFRMSAPRINCIPAL>();
        main_->show();
        // A failed assertion leaves run() at once, and the test's lambda is then not called.
        ASSERT_TRUE(main_->FormShow(&db()));
        // The first callback opens the modal window, and the second gets the dialog while that
        // call is still waiting.
        test::onModal([this] { main_->openEntry(QStringLiteral("SBALUNOSONLINE")); },
            [&](QDialog& d) {
                // The cast gives null if some other dialog came up, and the assertion then stops
                // before the test's work starts.
                auto* w = qobject_cast<TFRMALUNOSONLINE*>(&d);
                ASSERT_NE(w, nullptr);
                // The tests read the focus and send keys without naming a widget, so the window
                // has to be the active one.
                test::activate(*w);
                work(*w);
            });
    }
    // findChild() searches the whole tree below the widget, so labels inside the overlays are
    // found by name as well.
    static QString text(QWidget& w, const char* label) { return w.findChild<QLabel*>(QString::fromLatin1(label))->text(); }
    // The month panels are labels too. The tests need the widget itself to click on it.
    static QLabel* panel(QWidget& w, const char* name) { return w.findChild<QLabel*>(QString::fromLatin1(name)); }

    // Mid June splits the year: January to June can be owed, July to December are still to come.
    // As a member it is in force before SetUp() runs.
    ClockOverride clock_ { QDateTime(QDate(2026, 6, 15), QTime(10, 0)) };
    // Empty until run() fills it, and released in TearDown() while the database is still open.
    std::unique_ptr<frame::TFRMSAPRINCIPAL> main_;
};

// One long session in the order a user would take: find a member, move to the next year, start a
// new search, be refused, then find a member with little data. Each step starts from the state the
// one before left.
TEST_F(StatusWindow, ANumberTypedShowsTheMemberAndHisYear)
{
    // Written before run(), so the window opens with this setting; the cursor then starts in the
    // number field, where the keys below are typed.
    db().exec(QStringLiteral("UPDATE Sacvar SET PROCURAMATRICULANOME = 'Sim'"));
    run([](TFRMALUNOSONLINE& w) {
        EXPECT_EQ(test::focused(), QStringLiteral("EDTMATRICULA"));
        EXPECT_FALSE(w.findChild<QToolButton*>(QStringLiteral("BBNPESQUISA"))->isEnabled());
        test::keys(QStringLiteral("1234"));
        test::press(Qt::Key_Return);
        // The four digits typed are filled with zeros on the left to the ten of a stored number:
        // 1234 becomes 0000001234.
        EXPECT_EQ(text(w, "PNLMATRICULA_OK"), QStringLiteral("0000001234"));
        EXPECT_EQ(text(w, "PNLNOME_OK"), QStringLiteral("ANA PAULA"));
        EXPECT_EQ(text(w, "PNLATIVO"), QStringLiteral("Ativo"));
        EXPECT_EQ(text(w, "PNLMENSALPLANO"), QStringLiteral("MENSAL"));
        EXPECT_EQ(text(w, "PNLARMARIO"), QStringLiteral("12"));
        // Of the two accesses seeded the later one counts, 14/06 and not 01/06, and the situation
        // below comes from the same row.
        EXPECT_EQ(text(w, "LBLUTLMOACESSO"), QStringLiteral("14/06/2026"));
        EXPECT_EQ(text(w, "LBLSITUACAO"), QStringLiteral("Fora de Hora"));
        EXPECT_EQ(text(w, "PNLANO"), QStringLiteral("2026"));
        // The chosen number is also left in the shared values, where other windows and panels can
        // read it.
        EXPECT_EQ(statusValues().MATRICULA_SELECIONADA, QStringLiteral("0000001234"));
        // March is paid at the gateway with its instalment overdue; April to June are owed.
        EXPECT_EQ(w.panels()[2].colour, MonthColour::Overdue);
        EXPECT_EQ(w.panels()[2].caption, QStringLiteral("R$ 95,50"));
        EXPECT_EQ(w.panels()[0].colour, MonthColour::Unpaid);
        EXPECT_EQ(w.panels()[5].colour, MonthColour::Unpaid);
        // July lies after the clock's month, so it is neither paid nor owed.
        EXPECT_EQ(w.panels()[6].colour, MonthColour::Neutral);
        EXPECT_FALSE(w.findChild<QGroupBox*>(QStringLiteral("GBPESQUISA"))->isVisible());
        // A picture is written only when the environment names a folder; an ordinary run skips
        // this.
        if (const QByteArray folder = qgetenv("QV_SCREENS"); !folder.isEmpty())
            w.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/54-member-status.png"));

        // Next year: no row, twelve empty neutral panels and no caption kind.
        test::click(w, "SBINCLUIR");
        // The button moves one year on, from 2026 to 2027, for which the member has no RECEBE row.
        EXPECT_EQ(text(w, "PNLANO"), QStringLiteral("2027"));
        for (const MonthPanel& p : w.panels())
            EXPECT_EQ(p, MonthPanel());
        EXPECT_FALSE(w.findChild<ui::RadioGroup*>(QStringLiteral("RGTIPO"))->isEnabled());
        // Changing the year keeps the member; only the months are read anew.
        EXPECT_EQ(text(w, "PNLMATRICULA_OK"), QStringLiteral("0000001234"));

        // A new search: a number nobody has is refused and the search stays.
        test::click(w, "BBNPESQUISA");
        EXPECT_TRUE(w.findChild<QGroupBox*>(QStringLiteral("GBPESQUISA"))->isVisible());
        // Starting a search also brings the year back from 2027 to the clock's 2026.
        EXPECT_EQ(text(w, "PNLANO"), QStringLiteral("2026"));
        // Cleared so that the comparison below sees the refusal alone.
        messages().clear();
        test::keys(QStringLiteral("999"));
        test::press(Qt::Key_Return);
        EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Matrícula INCORRETA !") });
        // The refused number is wiped, so the 77 typed further down starts in an empty field.
        EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EDTMATRICULA"))->text(), QString());
        EXPECT_TRUE(w.findChild<QGroupBox*>(QStringLiteral("GBPESQUISA"))->isVisible());

        // Codes of no plan and no fee, and no access at all.
        test::keys(QStringLiteral("77"));
        test::press(Qt::Key_Return);
        // His fee code 009 has no row, and the window says so in place of a description.
        EXPECT_EQ(text(w, "PNLMENSALPLANO"), QStringLiteral("Descrição excluída"));
        EXPECT_EQ(text(w, "LBLSITUACAO"), QStringLiteral("Sem Acesso"));
        EXPECT_EQ(text(w, "LBLUTLMOACESSO"), QString());
    });
}

// A gateway month asks whether its payment form is to be changed; Yes hands
// the month to the change window, No shows the month's totals. March takes
// a double click.
TEST_F(StatusWindow, AGatewayMonthOffersTheChangeOfPaymentForm)
{
    // Takes a copy of the shared values at the moment the change window opens, because
    // statusValues() can change again before the checks run.
    struct Seen {
        QString mes, ano, id;
        int opened = 0;
    } seen;
    // Registers a plain dialog under the name of the change window, so the test sees when it is
    // asked for and what it would be given.
    ui::FunctionWindows::global().add(QStringLiteral("TFRMTROCAFROMAGALAX"), [&seen](ui::WindowContext&) {
        const StatusValues& v = statusValues();
        // The right side is built in full before the assignment, so seen.opened still holds the
        // old count and the result is one more.
        seen = { v.MES_GALAX, v.ANO_GALAX, v.ID_GALAX, seen.opened + 1 };
        auto* d = new QDialog;
        // Accepts itself as soon as an event loop runs; otherwise the modal call would wait for a
        // user.
        QTimer::singleShot(0, d, &QDialog::accept);
        return d;
    });
    QList<int> totals;
    // Takes the place of the totals overlay and only notes the month, which shows which way a
    // click went.
    TFRMALUNOSONLINE::hooks().monthTotals = [&totals](TFRMALUNOSONLINE&, int month) { totals << month; };
    db().exec(QStringLiteral("UPDATE Sacvar SET PROCURAMATRICULANOME = 'Sim'"));
    run([&](TFRMALUNOSONLINE& w) {
        test::keys(QStringLiteral("1234"));
        test::press(Qt::Key_Return);
        QTest::mouseClick(panel(w, "PNLMAR"), Qt::LeftButton);
        EXPECT_TRUE(messages().shown().isEmpty()) << "March takes a double click";
        EXPECT_TRUE(totals.isEmpty());

        // Answers are set before the click, since the question comes up and is closed inside the
        // click itself.
        messages().answer(IDYES);
        QTest::mouseDClick(panel(w, "PNLMAR"), Qt::LeftButton);
        // Asserted, not just expected, because the lines below read element 0.
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown().at(0).text, QStringLiteral("Rider Urar"));
        EXPECT_EQ(messages().shown().at(0).detail, QStringLiteral("Deseja Trocar forma de pagamento do Galax Pay ?"));
        EXPECT_EQ(seen.opened, 1);
        // The month goes over as two-digit text, and the id is the one in March's RECEB row.
        EXPECT_EQ(seen.mes, QStringLiteral("03"));
        EXPECT_EQ(seen.ano, QStringLiteral("2026"));
        EXPECT_EQ(seen.id, QStringLiteral("G9"));
        EXPECT_EQ(statusValues().PIntResposta, int(IDYES));
        // Yes leads to the change window alone; the totals are not shown as well.
        EXPECT_TRUE(totals.isEmpty());

        messages().answer(IDNO);
        QTest::mouseDClick(panel(w, "PNLMAR"), Qt::LeftButton);
        EXPECT_EQ(seen.opened, 1);
        // The hook counts months from 1, so March is 3 here although its panel has index 2.
        EXPECT_EQ(totals, QList<int> { 3 });

        // A month paid or owed without the gateway goes straight to its totals.
        QTest::mouseClick(panel(w, "PNLABR"), Qt::LeftButton);
        // The inner brackets keep the comma of the list from splitting the macro's arguments.
        EXPECT_EQ(totals, (QList<int> { 3, 4 }));
        // Still the two questions asked for March: April went to its totals without one.
        EXPECT_EQ(messages().shown().size(), 2);
    });
}

// ---------------------------------------------------------------- the overlays

// A month's totals over the panels, its receipts in the memo, and an empty
// month told so.
TEST_F(StatusWindow, MonthTotalsAndReceiptDetail)
{
    // Gives user 98 a name, which the receipt detail prints next to the code.
    insert("Usuarios", { { "CODIGO", "98" }, { "NOME", "MARIA" } });
    // One April payment spread over four tables. This row supplies the amount that the totals
    // count under the monthly fee.
    insert("RECEB",
        { { "MATRICULA", "0000001234" }, { "MES", "04" }, { "ANO", "2026" },
            { "DATA", QDateTime(QDate(2026, 4, 30), QTime(21, 0)) }, { "MODALIDADE", "001" }, { "PLANO", "" },
            { "VALOR", 95.5 } });
    // Says how the money came in: type D puts the 95,50 under cash. Member and payment time are
    // the same as in the row above.
    insert("Formarecebe",
        { { "MATRICULA", "0000001234" }, { "DATA_PAGTO", QDateTime(QDate(2026, 4, 30), QTime(21, 0)) },
            { "TIPO_RECEBIMENTO", "D" }, { "VALOR", 95.5 } });
    // Operator, user and sequence number of the detail text come from this row.
    insert("LancamentoDiario",
        { { "MATRICULA", "0000001234" }, { "DATA_PAGTO", QDateTime(QDate(2026, 4, 30), QTime(21, 0)) },
            { "HORA", QDateTime(QDate(2026, 4, 30), QTime(21, 0)) }, { "OPERADOR", "RE" }, { "USUARIO", "98" },
            { "OPERACAO", "MENSALIDADE" }, { "NumeroSequencial", 5 }, { "VALOR", 95.5 }, { "PDR", 1 } });
    // Carries the same member, time, sequence number 5 and PDR 1 as the entry above, so both
    // describe one receipt.
    insert("RecebimentoDiario",
        { { "MATRICULA", "0000001234" }, { "DATA_PAGTO", QDateTime(QDate(2026, 4, 30), QTime(21, 0)) }, { "NumeroSequencial", 5 },
            { "TipoRecebimento", "DINHEIRO" }, { "Valor", 95.5 }, { "PDR", 1 } });
    db().exec(QStringLiteral("UPDATE Sacvar SET PROCURAMATRICULANOME = 'Sim'"));
    run([&](TFRMALUNOSONLINE& w) {
        test::keys(QStringLiteral("1234"));
        test::press(Qt::Key_Return);
        QTest::mouseClick(panel(w, "PNLABR"), Qt::LeftButton);
        auto* overlay = w.findChild<QFrame*>(QStringLiteral("PNLHISTORICO_ALUNOS"));
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->isVisible());
        // Over the months, below the member's header, every line and button whole.
        const auto* header = w.findChild<QWidget*>(QStringLiteral("PNLULTIMOACESSO"));
        // mapTo() turns the header's bottom edge into window coordinates, so that it can be
        // compared with the top of the overlay.
        EXPECT_GE(overlay->y(), header->mapTo(&w, QPoint(0, header->height())).y());
        EXPECT_EQ(test::whatIsCut(w), QStringList());
        EXPECT_EQ(text(w, "LBLMENSAL"), QStringLiteral("R$ 95,50"));
        EXPECT_EQ(text(w, "LBLPLANO"), QStringLiteral("R$ 0,00"));
        EXPECT_EQ(text(w, "LBLTOTAL"), QStringLiteral("R$ 95,50"));
        EXPECT_EQ(text(w, "LBLDINHEIRO"), QStringLiteral("R$ 95,50"));
        EXPECT_EQ(text(w, "LBLTOTALRECEBIMENTO"), QStringLiteral("R$ 95,50"));
        // Opening the month also leaves its first and last day in the shared values; April ends on
        // the 30th.
        EXPECT_EQ(statusValues().DATA_INICIAL_HISTORICO, QStringLiteral("01/04/2026"));
        EXPECT_EQ(statusValues().DATA_FINAL_HISTORICO, QStringLiteral("30/04/2026"));
        test::screenshot(w, "55-month-totals.png");

        test::click(w, "BBNDESCRIMINADO");
        auto* memo = w.findChild<QPlainTextEdit*>(QStringLiteral("MEMODESCRIMINADO"));
        ASSERT_TRUE(memo->isVisible());
        // Lines are read with value(), which gives an empty string past the end, so a short text
        // fails the comparison and does not stop the run.
        const QStringList lines = memo->toPlainText().split(u'\n');
        // Sequence number 5 is filled to six digits and PDR 1 to two.
        EXPECT_EQ(lines.value(2), QStringLiteral("Nº Seq.: 000005                              PDR: 01"));
        // The stored code RE is written out with its name.
        EXPECT_EQ(lines.value(3), QStringLiteral("Operador: RE - RETAGUARDA"));
        EXPECT_EQ(lines.value(4), QStringLiteral("Usuário:  98 - MARIA"));
        test::screenshot(w, "55-receipt-detail.png");
        // A text edit gets its mouse events on the viewport, so the double click goes there and
        // not to the widget itself.
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
        // Closing goes one layer at a time: the memo first, with the totals still open behind it.
        EXPECT_FALSE(memo->isVisible());
        EXPECT_TRUE(overlay->isVisible());
        // A double click on a caption closes the totals too, but not on the locker's amount.
        QTest::mouseDClick(w.findChild<QLabel*>(QStringLiteral("LBLARMARIO")), Qt::LeftButton);
        EXPECT_TRUE(overlay->isVisible());
        QTest::mouseDClick(w.findChild<QLabel*>(QStringLiteral("LBLMENSAL")), Qt::LeftButton);
        EXPECT_FALSE(overlay->isVisible());

        // May: nothing paid, nothing listed.
        QTest::mouseClick(panel(w, "PNLMAI"), Qt::LeftButton);
        // Back to zero, which also shows that April's amounts are not left standing.
        EXPECT_EQ(text(w, "LBLTOTAL"), QStringLiteral("R$ 0,00"));
        messages().clear();
        test::click(w, "BBNDESCRIMINADO");
        // With nothing to list, a message comes in place of an empty memo.
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown().at(0).text, QStringLiteral("Nenhum resultado encontrado !"));
        EXPECT_EQ(messages().shown().at(0).detail, QStringLiteral("Sem Recebimento"));
        EXPECT_FALSE(memo->isVisible());
        test::click(w, "BBNRETONAMES");
        EXPECT_FALSE(overlay->isVisible());
    });
}

// The notes panel saves as it closes; a refused write rolls everything back
// and closes the window.
TEST_F(StatusWindow, NotesSaveOrCloseTheWindow)
{
    DbTest::schemaChanged();
    // The member also stands in a second table. The notes are written to both, and the test below
    // has one of the two refuse.
    insert("AlunosAtivos", { { "MATRICULA", "0000001234" }, { "NOME", "ANA PAULA" } });
    db().exec(QStringLiteral("UPDATE Sacvar SET PROCURAMATRICULANOME = 'Sim'"));
    // Reads the two saved columns from either table as one line, parted by a bar, so both can be
    // held against the same text.
    const auto stored = [this](const char* table) {
        return test::queryRows(db(),
            QStringLiteral("SELECT TELEFONE_CELULAR, OBSERVACAO FROM %1 WHERE MATRICULA = '0000001234'")
                .arg(QLatin1String(table)));
    };
    run([&](TFRMALUNOSONLINE& w) {
        test::keys(QStringLiteral("1234"));
        test::press(Qt::Key_Return);
        test::click(w, "BBNHISTORICO");
        auto* notes = w.findChild<QFrame*>(QStringLiteral("PNLHISTORICO_CADASTRO"));
        ASSERT_TRUE(notes && notes->isVisible());
        EXPECT_EQ(test::focused(), QStringLiteral("DBEDTOBS"));
        // The focus walks from the note to the telephone and on to the mobile number, each time on
        // Return.
        test::enter(QStringLiteral("CLIENTE ANTIGO"));
        EXPECT_EQ(test::focused(), QStringLiteral("DBEDTTELEFONE"));
        test::press(Qt::Key_Return);
        EXPECT_EQ(test::focused(), QStringLiteral("DBEDTCELULAR"));
        auto* mobile = w.findChild<QLineEdit*>(QStringLiteral("DBEDTCELULAR"));
        // The field formats what is typed, so the cursor is put at its first place before the
        // digits come.
        mobile->setCursorPosition(0);
        test::keys(QStringLiteral("011987654321"));
        // Twelve digits fall into groups of three, five and four: 011, 98765 and 4321.
        EXPECT_EQ(mobile->text(), QStringLiteral("(011)98765-4321"));
        test::screenshot(w, "55-notes.png");
        test::click(w, "BBNRETORNA_HISTORICO");
        EXPECT_FALSE(notes->isVisible());
        // Stored as bare digits, without the brackets and the dash on the screen.
        const QStringList want { QStringLiteral("011987654321|CLIENTE ANTIGO") };
        EXPECT_EQ(stored("ALUNOS"), want);
        EXPECT_EQ(stored("AlunosAtivos"), want);

        test::click(w, "BBNHISTORICO");
        // Opened again, the field formats the stored digits as before.
        EXPECT_EQ(mobile->text(), QStringLiteral("(011)98765-4321"));
        w.findChild<QLineEdit*>(QStringLiteral("DBEDTOBS"))->setText(QStringLiteral("OUTRA"));
        test::LoggedErrors logged;
        // Only AlunosAtivos refuses the update. ALUNOS would accept it, so finding ALUNOS
        // unchanged at the end shows that both writes stand or fall together.
        test::RefusedWrites refused(db(), QStringLiteral("AlunosAtivos"), QStringLiteral("UPDATE"));
        messages().clear();
        // Becomes null if the window is destroyed, so the check after closing never touches a dead
        // object.
        const QPointer<TFRMALUNOSONLINE> window(&w);
        test::click(w, "BBNRETORNA_HISTORICO");
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown().at(0).text, QStringLiteral("Gravando na tabela !"));
        EXPECT_EQ(messages().shown().at(0).detail, QStringLiteral("Banco de Dados"));
        // Lets waiting events run, so the closing has taken effect before it is checked.
        test::settle();
        EXPECT_TRUE(!window || !window->isVisible());
        // Still the text of the first save; "OUTRA" was rolled back.
        EXPECT_EQ(stored("ALUNOS"), want);
    });
}

// Opened from a dependant, the panel shows his holder and the member among
// the lines; the window stays on the member.
TEST_F(StatusWindow, HolderAndDependantsPanel)
{
    // Makes 77 a dependant of 1234. The test then opens the panel from the dependant's side.
    insert("AlunosDependentes", { { "MATRICULA", "0000001234" }, { "DEPENDENTE", "0000000077" } });
    db().exec(QStringLiteral("UPDATE Sacvar SET PROCURAMATRICULANOME = 'Sim'"));
    run([&](TFRMALUNOSONLINE& w) {
        test::keys(QStringLiteral("77"));
        test::press(Qt::Key_Return);
        test::click(w, "BBNDEPENDENTES");
        auto* family = w.findChild<QFrame*>(QStringLiteral("PNLTITULARDEPENTENTES"));
        ASSERT_TRUE(family && family->isVisible());
        const auto* header = w.findChild<QWidget*>(QStringLiteral("PNLULTIMOACESSO"));
        EXPECT_GE(family->y(), header->mapTo(&w, QPoint(0, header->height())).y());
        EXPECT_EQ(test::whatIsCut(w), QStringList());
        EXPECT_EQ(text(w, "LBLTITULAR"), QStringLiteral("Titular - 0000001234 ANA PAULA 0,00"));
        // Dependants are numbered from 01, and the member the panel was opened from is among them.
        EXPECT_EQ(text(w, "LBLDEPENDENTES1"), QStringLiteral("01 - 0000000077 BETO SOUZA 0,00"));
        // With a single dependant the second line stays empty and disabled.
        EXPECT_EQ(text(w, "LBLDEPENDENTES2"), QString());
        EXPECT_FALSE(w.findChild<QLabel*>(QStringLiteral("LBLDEPENDENTES2"))->isEnabled());
        test::screenshot(w, "55-family.png");
        test::click(w, "BBRETORNA");
        EXPECT_FALSE(family->isVisible());
        EXPECT_EQ(text(w, "PNLMATRICULA_OK"), QStringLiteral("0000000077"));
        // Looking at the holder must not change the selection other windows read.
        EXPECT_EQ(statusValues().MATRICULA_SELECIONADA, QStringLiteral("0000000077"));
    });
}

// "Relatório": a range, refused backwards, then the list with its codes in
// colour and its count; the window starts over afterwards.
TEST_F(StatusWindow, StatusListFromTheReportButton)
{
    globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
    // Collects the print jobs for the checks below. It is declared outside run(), so it outlives
    // both dialogs.
    report::OutputOverride output;
    run([&](TFRMALUNOSONLINE& w) {
        // A modal inside a modal: the click does not return until the list window closes, so that
        // window is worked on in the second callback.
        test::onModal([&] { test::click(w, "BBNCONSULTA"); },
            [&](QDialog& d) {
                EXPECT_EQ(d.objectName(), QStringLiteral("TFRMCONSULTAALUNOSONLINE"));
                test::activate(d);
                EXPECT_EQ(test::focused(), QStringLiteral("EDTCODIGOINICIAL"));
                EXPECT_FALSE(d.findChild<QToolButton*>(QStringLiteral("BBNVIDEO"))->isEnabled());
                // The year is offered from the clock.
                EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EDTANO"))->text(), QStringLiteral("2026"));
                test::enter(QStringLiteral("77"));
                EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EDTCODIGOINICIAL"))->text(), QStringLiteral("0000000077"));
                EXPECT_EQ(text(d, "LBLDESCRICAOINICIAL"), QStringLiteral("BETO SOUZA"));
                messages().clear();
                test::enter(QStringLiteral("5"));
                // 5 becomes 0000000005, which is below the first number 0000000077, so the range
                // runs backwards and the last number is wiped.
                EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Intervalo Inválido !") });
                EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EDTCODIGOFINAL"))->text(), QString());
                test::enter(QStringLiteral("1234"));
                EXPECT_EQ(test::focused(), QStringLiteral("EDTANO"));
                test::press(Qt::Key_Return);
                // The button was disabled at the start; the focus can reach it now that range and
                // year are given.
                EXPECT_EQ(test::focused(), QStringLiteral("BBNVIDEO"));
                test::screenshot(d, "55-status-list-window.png");
                test::click(d, "BBNVIDEO");
                // Asserted because last() needs a job to return.
                ASSERT_EQ(output->jobs.size(), 1u);
                const report::Document& doc = output->last();
                test::keepPdf(doc, QStringLiteral("55-status-list.pdf"));
                // Ana only: Beto has no row for the year. Registered in January, March paid.
                QStringList detail = test::bandTexts(doc, QStringLiteral("detail"));
                // Empty cells are dropped, so the joined text holds only number, name and the
                // twelve month codes.
                detail.removeAll(QString());
                // The codes run from January to December: PG for March, NP for the other months up
                // to June, XX for those to come. March is plainly paid here, although the status
                // window colours it overdue.
                EXPECT_EQ(detail.join(u' '), QStringLiteral("0000001234 ANA PAULA NP NP PG NP NP NP XX XX XX XX XX XX"));
                EXPECT_EQ(test::bandTexts(doc, QStringLiteral("summary")).join(u'|'), QStringLiteral("Total de Aluno(s) : |1"));
                // Looks at the style of each printed PG; the comparison above has already made
                // sure there is one.
                for (const report::Page& p : doc.pages())
                    for (const report::Item& i : p.items)
                        if (i.text == QLatin1String("PG")) {
                            EXPECT_EQ(i.style->color, QColor(0, 128, 0));
                        }
                // Back to the start, the buttons now on.
                EXPECT_TRUE(d.findChild<QLineEdit*>(QStringLiteral("EDTCODIGOINICIAL"))->isEnabled());
                EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EDTCODIGOINICIAL"))->text(), QString());
                messages().clear();
                // This time the button can be pressed without a range, and the check is made on
                // the click: a message, and no second job.
                test::click(d, "BBNVIDEO");
                ASSERT_EQ(messages().shown().size(), 1);
                EXPECT_EQ(messages().shown().at(0).text, QStringLiteral("Dado INCORRETO !"));
                EXPECT_EQ(messages().shown().at(0).detail, QStringLiteral("Matrícula Inicial"));
                EXPECT_EQ(output->jobs.size(), 1u);
            });
    });
}

} // namespace

} // namespace statuswindow_dbtest
