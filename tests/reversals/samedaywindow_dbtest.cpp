/*
 * Drives the same-day receipt window through its own widgets against a test database: a
 * receptionist is typed, a member's receipt is found, and it is then cancelled, reversed or
 * re-issued. The fixture spreads one receipt, number 5 of 150,00, over the tables the window
 * reads, and the tests judge the outcome by the widgets, the recorded messages and the rows
 * written. User 05 lacks the right to reverse, so the tests of a posted reversal go through a
 * derived fixture that signs on user 06 and collects the vouchers in a list. With receptionists
 * required, the receptionist has to be typed before the member.
 */
#include "../cashregister/windowfixture.h"
#include "platform/db/timelimits.h"
#include "support/hang.h"
#include "support/progressbox.h"
#include "support/twodesks.h"

#include "members/alunoscopy.h"
#include "members/paidmonths.h"
#include "reversals/samedayreissue.h"
#include "reversals/samedaywindow.h"
#include "support/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

// Its own namespace: the folder's test files are compiled together.
namespace samedaywindow_dbtest {

using namespace qv;
using namespace qv::reversals;
using qv::test::messages;

namespace {

// The register is opened on this day and the receipt's rows carry it, so the two match as the same
// day. The text 11/12/2026, the year 2026 and the month 12 in SetUp must move with it.
const QDate kDay(2026, 12, 11);
// Stored padded with zeros to ten characters, while the tests type just 123 and leave it to the
// window to find this row.
const QString kMember = QStringLiteral("0000000123");

// The register of operator 01 open on 11/12/2026, receptionists required, and
// a member who paid his December and an enrolment on receipt 5.
class SameDayWindowTest : public qv::test::CashWindowTest {
protected:
    void SetUp() override
    {
        CashWindowTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // register that did not open.
        ASSERT_EQ(open("01 - ANA", kDay), db::PostingResult::Committed);
        // Operator 07 is the receptionist the tests type as 7; the name comes back on the voucher
        // as "07 - SETE".
        db::insertRow(db(), QStringLiteral("Operadores"),
            { { QStringLiteral("CODIGO"), QStringLiteral("07") }, { QStringLiteral("NOME"), QStringLiteral("SETE") } });
        // A result of 0 means that no row was updated, and the row is inserted then, so the
        // setting holds whether or not the table had one. Sacvar below is handled the same way.
        if (db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Sim'")) == 0)
            db().exec(QStringLiteral("INSERT INTO Sacvar2 (CONTROLEPORRECEPCIONISTA) VALUES ('Sim')"));
        if (db().exec(QStringLiteral("UPDATE Sacvar SET PROCURAMATRICULANOME = 'Sim'")) == 0)
            db().exec(QStringLiteral("INSERT INTO Sacvar (PROCURAMATRICULANOME) VALUES ('Sim')"));
        add("Mensalidades", { { "CODIGO", "001" }, { "DESCRICAO", "MENSAL" }, { "VALOR", 100.0 } });
        add("AlunosAtivos", { { "MATRICULA", kMember }, { "NOME", "MARIA" }, { "MODALIDADE", "001" }, { "PLANOS", "" } });
        members::copyToAlunos(db(), kMember);
        // The payment of 150,00 has to equal the enrolment of 50,00 plus the December fee of
        // 100,00 written below, and all the rows share number 5: the window shows the two parts
        // and their sum.
        add("Formarecebe",
            { { "MATRICULA", kMember }, { "DATA_PAGTO", kDay }, { "OPERADOR", "01" }, { "OPERACAO", "RECEBIMENTOS" },
                { "TIPO_RECEBIMENTO", "D" }, { "VALOR", 150.0 }, { "NumeroSequencial", 5 } });
        add("Matricula",
            { { "MATRICULA", kMember }, { "DATA_PAGTO", kDay }, { "OPERADOR", "01" }, { "VALOR_MATRICULA", 50.0 },
                { "NumeroSequencial", 5 } });
        // Made before the month is written, so that writeMonth has the 2026 row to fill.
        members::ensureYearRow(db(), kMember, 2026, QStringLiteral("01"));
        members::writeMonth(db(), kMember, 2026, 12,
            { QStringLiteral("11/12/2026"), Money::fromReais(100), 5, QStringLiteral("07"), QStringLiteral("01"),
                QStringLiteral("99") });
        add("RECEB",
            { { "MATRICULA", kMember }, { "ANO", "2026" }, { "MES", "12" }, { "DATA", kDay }, { "VALOR", 100.0 },
                { "OPERADOR", "01" }, { "NumeroSequencial", 5 }, { "MODALIDADE", "001" }, { "DESCRICAO", "MENSAL" } });
        // With M_ESTORNOS at "Não" this user's press on Confirma opens the user switch instead of
        // reversing.
        add("Usuarios",
            { { "CODIGO", "05" }, { "NOME", "SEM ESTORNO" }, { "SENHA", "123" }, { "TIPO_USUARIO", "RECEPCIONISTA" },
                { "M_ESTORNOS", "Não" } });
        globals().USUARIO_ATUAL = QStringLiteral("05");
        globals().NOME_USUARIO_ATUAL = QStringLiteral("SEM ESTORNO");
    }
    // Names are read as Latin-1, so keep them plain ASCII. Values given as char literals become
    // strings through QVariant, which decodes UTF-8, so an accented "Não" arrives intact.
    void add(const char* table, const QList<QPair<const char*, QVariant>>& values)
    {
        db::Values v;
        for (const auto& [column, value] : values)
            v.append({ QString::fromLatin1(column), value });
        db::insertRow(db(), QString::fromLatin1(table), v);
    }
    // Looks the child up by object name and type together and gives null when none matches, so the
    // names here must follow those the window sets.
    QLineEdit* edit(QWidget& w, const char* name) { return w.findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QToolButton* button(QWidget& w, const char* name) { return w.findChild<QToolButton*>(QString::fromLatin1(name)); }
};

// One session from opening to Cancela, in which each stage starts from the widgets the one before
// left, so the steps cannot be reordered. The reversal is refused because nobody with the right
// takes over from user 05.
TEST_F(SameDayWindowTest, AKeyboardRunFindsTheReceiptAndAReversalWithoutTheRightIsRefused)
{
    auto w = window<TFRMESTORNO>();
    qv::test::settle();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Reemissão / Estorno Recebimentos"));
    EXPECT_FALSE(w->findChild<QGroupBox*>(QStringLiteral("GBPESQUISA"))->isEnabled());
    EXPECT_EQ(globals().OPERADOR_ATUAL.str(), QStringLiteral("01"));

    // The 7 typed is padded to 07, and both the field and receptionist() must give the padded
    // form. Only then does the search group open.
    qv::test::type(*w, "EDTRECEPCIONISTA", QStringLiteral("7"));
    EXPECT_EQ(edit(*w, "EDTRECEPCIONISTA")->text(), QStringLiteral("07"));
    EXPECT_EQ(w->receptionist(), QStringLiteral("07"));
    EXPECT_TRUE(w->findChild<QGroupBox*>(QStringLiteral("GBPESQUISA"))->isEnabled());

    messages().clear();
    qv::test::type(*w, "EDTPROCURA", QStringLiteral("123"));
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
    auto* found = w->findChild<QGroupBox*>(QStringLiteral("GBRECEBIMENTOS"));
    ASSERT_TRUE(found->isVisible());
    EXPECT_EQ(found->title(), QStringLiteral("Recebimentos"));
    // The two trailing spaces belong to the label's text, so the comparison has to include them.
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("PNLVALMAT"))->text(), QStringLiteral("50,00  "));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("PNLVALMEN"))->text(), QStringLiteral("100,00  "));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("PNLVALTOTAL"))->text(), QStringLiteral("150,00  "));
    EXPECT_EQ(w->reversal().SEQUENCIAL_ESTORNADO, 5);
    EXPECT_TRUE(button(*w, "BBNCONFIRMA")->isEnabled());
    EXPECT_TRUE(button(*w, "BBNREEMISSAO")->isEnabled());
    EXPECT_FALSE(button(*w, "BBNRETORNA")->isEnabled());
    shoot(*w, QStringLiteral("estorno-found"));

    // Nobody authorises: three unknown codes in the user switch.
    globals().JANELAS_ABERTAS = 1;
    // Queued before the click, because click() does not return while the modal user switch is
    // open. The zero timer fires inside the dialog's own event loop, when it is the active modal
    // widget.
    QTimer::singleShot(0, [] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        auto* code = d->findChild<QLineEdit*>(QStringLiteral("EDTCODIGOUSUARIO"));
        ASSERT_NE(code, nullptr);
        // The fixture adds no user 55, so each Return is a failed try. The third ends the switch,
        // which lets click() return.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClicks(code, QStringLiteral("55"));
            QTest::keyClick(code, Qt::Key_Return);
        }
    });
    messages().clear();
    button(*w, "BBNCONFIRMA")->click();
    EXPECT_TRUE(messages().sawText(QStringLiteral("Usuário sem acesso !")));
    // It was set to 1 just before the click, so finding 1 again shows that the refused switch left
    // the count balanced.
    EXPECT_EQ(globals().JANELAS_ABERTAS, 1);
    EXPECT_EQ(globals().USUARIO_ATUAL.str(), QStringLiteral("05"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->reversal().VALOR_TOTAL, Money::fromReais(150)); // nothing reversed, nothing added twice

    button(*w, "BBNCANCELA")->click();
    EXPECT_FALSE(found->isVisible());
    EXPECT_TRUE(edit(*w, "EDTPROCURA")->isEnabled());
    EXPECT_TRUE(edit(*w, "EDTPROCURA")->text().isEmpty());
}

// Opened from its menu entry, the window's close box in the window manager's
// frame and Esc close it as its Sair would: never while a receipt found
// waits (Sair off), and once it is cancelled they do.
TEST_F(SameDayWindowTest, ItsCloseBoxAndEscCloseItOnlyWhenItsSairWould)
{
    main_->show();
    for (const bool closeBox : { true, false }) {
        SCOPED_TRACE(closeBox ? "close box" : "Esc");
        // Asks the dialog to close in one of the two ways, then lets the events run, so that the
        // caller can look at once whether it is still there.
        auto closeAsTheUser = [closeBox](QDialog& w) {
            if (closeBox) {
                // What the window system sends its window for the close box.
                QCloseEvent close;
                QCoreApplication::sendEvent(w.windowHandle(), &close);
            } else {
                QWidget* focus = QApplication::focusWidget();
                // Esc goes to the focused child, as a user's key press would, so a field that
                // keeps the key for itself would be noticed. The dialog is the target only when
                // the focus lies outside it.
                QTest::keyClick(focus && w.isAncestorOf(focus) ? focus : &w, Qt::Key_Escape);
            }
            qv::test::settle();
        };
        // Both start as false and are checked after the window is gone: an ASSERT inside the
        // callback leaves only the callback, and the flags then fail the test as well.
        bool stayed = false, cancelled = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            qv::test::activate(*w);
            qv::test::type(*w, "EDTRECEPCIONISTA", QStringLiteral("7"));
            qv::test::type(*w, "EDTPROCURA", QStringLiteral("123"));
            ASSERT_FALSE(button(*w, "BBNRETORNA")->isEnabled());
            closeAsTheUser(*w);
            // Read before Cancela is pressed, since Cancela hides the receipt's group itself.
            stayed = w->isVisible() && w->findChild<QGroupBox*>(QStringLiteral("GBRECEBIMENTOS"))->isVisible();
            button(*w, "BBNCANCELA")->click();
            cancelled = button(*w, "BBNRETORNA")->isEnabled();
            closeAsTheUser(*w);
        });
        // A window that never closes fails the test instead of hanging it.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the window stayed open with its Sair on";
                w->reject();
            }
        });
        // Started before openEntry, which blocks until the window closes; the timeout is served by
        // the window's event loop, and its reject() lets the call return.
        guard.start(qv::test::kHangMs);
        main_->openEntry(QStringLiteral("MNESTORNORECEBIMENTOS"));
        // A single-shot timer is no longer active once it has fired, so an active one proves that
        // the window closed without the guard's help.
        EXPECT_TRUE(guard.isActive());
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(offered("MNESTORNORECEBIMENTOS"));
    }
}

// A member without a photo leaves the photo's frame at its size, not a strip.
TEST_F(SameDayWindowTest, ThePhotoFrameKeepsItsSizeWithoutAPhoto)
{
    // Changed before the window is built, so the search is open from the start and no receptionist
    // has to be typed.
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Não'"));
    auto w = window<TFRMESTORNO>();
    qv::test::settle();
    QTest::keyClicks(edit(*w, "EDTPROCURA"), QStringLiteral("123"));
    qv::test::settle();
    auto* photo = w->findChild<QLabel*>(QStringLiteral("Image1"));
    ASSERT_NE(photo, nullptr);
    EXPECT_FALSE(photo->isVisible());
    // A hidden label takes no room in a Qt layout, so its parent could shrink to its margins. The
    // frame must stay larger than the label in both directions.
    const QWidget* frame = photo->parentWidget();
    EXPECT_GT(frame->height(), photo->height());
    EXPECT_GT(frame->width(), photo->width());
    shoot(*w, QStringLiteral("estorno-no-photo"));
}

// The receipt still exists and has the right day, but its payment is moved to operator 02 while
// the open register is that of 01. The search must therefore find nothing and empty the field for
// the next member.
TEST_F(SameDayWindowTest, AMemberWithoutAReceiptOfTheDayIsTold)
{
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Não'"));
    db().exec(QStringLiteral("UPDATE Formarecebe SET OPERADOR = '02'"));
    auto w = window<TFRMESTORNO>();
    qv::test::settle();
    messages().clear();
    qv::test::type(*w, "EDTPROCURA", QStringLiteral("123"));
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Nenhum valor a ser ESTORNADO !") });
    EXPECT_FALSE(w->findChild<QGroupBox*>(QStringLiteral("GBRECEBIMENTOS"))->isVisible());
    EXPECT_TRUE(edit(*w, "EDTPROCURA")->text().isEmpty());
}

} // namespace

namespace {

// A user with the right finds the receipt, the receptionist typed.
class SameDayConfirmTest : public SameDayWindowTest {
protected:
    // Returns the window with receipt 5 found and Confirma ready. User 06 is signed on before the
    // window is made, so no user switch interrupts the reversal. The printing hook captures the
    // fixture, which is fine because the window returned belongs to the test body and is gone
    // before the fixture.
    std::unique_ptr<TFRMESTORNO> found()
    {
        add("Usuarios",
            { { "CODIGO", "06" }, { "NOME", "COM ESTORNO" }, { "SENHA", "123" }, { "TIPO_USUARIO", "GERENTE" },
                { "M_ESTORNOS", "Sim" } });
        globals().USUARIO_ATUAL = QStringLiteral("06");
        globals().JANELAS_ABERTAS = 1;
        auto w = window<TFRMESTORNO>();
        // Takes the printer's place: true reports a successful print, and the copy kept can be
        // read after the window has dropped the receipt.
        w->printVoucher = [this](const printing::FeeReceipt& v) {
            printed << v;
            return true;
        };
        qv::test::settle();
        qv::test::type(*w, "EDTRECEPCIONISTA", QStringLiteral("7"));
        qv::test::type(*w, "EDTPROCURA", QStringLiteral("123"));
        EXPECT_TRUE(button(*w, "BBNCONFIRMA")->isEnabled());
        return w;
    }
    // Back to the member search, ready for the next.
    void expectSearching(TFRMESTORNO& w)
    {
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.findChild<QGroupBox*>(QStringLiteral("GBRECEBIMENTOS"))->isVisible());
        EXPECT_FALSE(button(w, "BBNCONFIRMA")->isEnabled());
        EXPECT_TRUE(edit(w, "EDTPROCURA")->text().isEmpty());
        EXPECT_EQ(globals().JANELAS_ABERTAS, 1);
    }
    QList<printing::FeeReceipt> printed;
};

// The receipt is reversed under the receptionist typed, the voucher printed
// and the window back to its search.
TEST_F(SameDayConfirmTest, AConfirmedReversalIsPostedAndTheSearchComesBack)
{
    auto w = found();
    messages().clear();
    button(*w, "BBNCONFIRMA")->click();
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
    expectSearching(*w);
    // The amount is the whole receipt, 50 + 100. The receptionist is the 07 typed, neither user 06
    // nor the register's operator 01.
    EXPECT_EQ(qv::test::queryRows(db(), QStringLiteral("SELECT VALOR, RECEPCIONISTA, SequencialEstornado FROM Estorno")),
        QStringList { QStringLiteral("150|07|5") });
    EXPECT_EQ(
        qv::test::queryRows(db(), QStringLiteral("SELECT OPERADOR, VALOR FROM LancamentoDiario WHERE OPERACAO = 'ESTORNO'")),
        QStringList { QStringLiteral("07|150") });
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Formarecebe")).toInt(), 0);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].operatorText, QStringLiteral("07 - SETE"));
}

// The receipt changed elsewhere after this desk found it: told that there
// is nothing to reverse, nothing written, and the search comes back.
TEST_F(SameDayConfirmTest, AReceiptChangedElsewhereIsRefusedAndTheSearchComesBack)
{
    auto w = found();
    // Done through a second connection after the window has taken its totals: 50,00 of the 150,00
    // shown is gone. Confirma must notice this from the database and not reverse what it
    // remembers.
    openConnection()->exec(QStringLiteral("DELETE FROM Matricula"));
    messages().clear();
    button(*w, "BBNCONFIRMA")->click();
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Nenhum valor a ser ESTORNADO !") });
    expectSearching(*w);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Estorno")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Formarecebe")).toInt(), 1);
    EXPECT_TRUE(printed.isEmpty());
}

// Another desk holds the receipt's rows: Cancela in the box of the wait is
// told once, naming the table, nothing is written and the window keeps the
// receipt with Confirma in focus; once the other desk lets go, Confirma
// reverses it, once.
TEST_F(SameDayConfirmTest, CancelaInTheWaitKeepsTheReceiptForConfirma)
{
    auto w = found();
    // Raised so that the wait ends by Cancela and not by running out of time. The limits belong to
    // the connection, so the last line puts the defaults back.
    db::setTimeLimits(db(), { 60000, 30000 });
    // The hold needs a connection of its own, because a connection does not wait for its own
    // locks.
    qv::test::AnotherDeskHolds other(openConnection(QStringLiteral("deskB")), QStringLiteral("Formarecebe"));
    messages().clear();
    {
        // The inner block ends the watch on the box before the other desk lets go. The timer is
        // declared first so that it outlives the watch whose callback was given it.
        QElapsedTimer shown;
        qv::test::ProgressBoxWatch box(qv::test::cancelOnceRead(shown));
        button(*w, "BBNCONFIRMA")->click();
        ASSERT_FALSE(box.seen.isEmpty()) << "no box while the reversal waited";
        EXPECT_TRUE(box.seen.first().contains(QStringLiteral("Aguardando a tabela Formarecebe")))
            << box.seen.first().toStdString();
    }
    other.letGo();
    qv::test::settle();
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(65) });
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Formarecebe"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->findChild<QGroupBox*>(QStringLiteral("GBRECEBIMENTOS"))->isVisible());
    EXPECT_TRUE(button(*w, "BBNCONFIRMA")->isEnabled());
    EXPECT_EQ(w->focusWidget(), button(*w, "BBNCONFIRMA"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Estorno")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Formarecebe")).toInt(), 1);

    // The second press works on the receipt still found, without a new search. One Estorno row and
    // one voucher at the end show that the cancelled try left neither.
    messages().clear();
    button(*w, "BBNCONFIRMA")->click();
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
    expectSearching(*w);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Estorno")).toInt(), 1);
    EXPECT_EQ(printed.size(), 1);
    db::setTimeLimits(db(), db::defaultTimeLimits());
}

} // namespace

namespace {

// "Reemissão" prints the receipt again under a new number and the receipt
// stays found, ready to be reversed.
TEST_F(SameDayWindowTest, AReissueFromTheWindowKeepsTheReceiptFound)
{
    auto w = window<TFRMESTORNO>();
    QStringList printed;
    // The window hands over the re-issue before it prints, which is the moment to replace its
    // printer. The list is a local captured by reference, so it must live until after the click.
    w->onReissue = [&printed](SameDayReissue& r) {
        r.printReceipt = [&printed](const printing::FeeReceipt& v) {
            printed << v.title + u' ' + v.sequence;
            return true;
        };
    };
    qv::test::settle();
    qv::test::type(*w, "EDTRECEPCIONISTA", QStringLiteral("7"));
    qv::test::type(*w, "EDTPROCURA", QStringLiteral("123"));
    messages().clear();
    button(*w, "BBNREEMISSAO")->click();
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
    // The number is padded to six digits and is a newly drawn one, not the receipt's own 5.
    EXPECT_EQ(printed, QStringList { QStringLiteral("REEMISSAO 000002") });
    EXPECT_EQ(
        qv::test::queryRows(db(), QStringLiteral("SELECT OPERADOR, VALOR FROM LancamentoDiario WHERE OPERACAO = 'REEMISSAO'")),
        QStringList { QStringLiteral("07|150") });
    EXPECT_TRUE(w->findChild<QGroupBox*>(QStringLiteral("GBRECEBIMENTOS"))->isVisible());
    EXPECT_TRUE(button(*w, "BBNCONFIRMA")->isEnabled());
    // Still 150,00 and not 300,00: the receipt kept on the window was not added up a second time.
    EXPECT_EQ(w->reversal().VALOR_TOTAL, Money::fromReais(150));
}

} // namespace

} // namespace samedaywindow_dbtest
