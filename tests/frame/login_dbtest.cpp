/*
 * Drives the login dialog against a test database and checks what a login or a failed start leaves
 * behind. The fixture starts a main window on that database; open() puts a dialog over it and
 * logIn() types into its fields, after which the tests read the globals, the menus, the tables,
 * the recorded messages and the recorded program ending. Those globals, the login services and the
 * program's folder are shared by the whole process, so they are set up and put back around each
 * test. Files such as PDR.txt and config.txt, and the table rows a test depends on, have to be in
 * place before open(), because the dialog reads them as it starts. The last two tests call plain
 * functions and need no fixture.
 */
#include "cashregister/cashdesk.h"
#include "core/clock.h"
#include "core/globals.h"
#include "core/paths.h"
#include "frame/login.h"
#include "frame/mainwindow.h"
#include "frame/startup.h"
#include "platform/db/rows.h"
#include "platform/printer/fiscalprinter.h"
#include "platform/printer/printfast.h"
#include "platform/printer/textpageprinter.h"
#include "platform/printer/virtualfiscalprinter.h"
#include "printing/naofiscal.h"
#include "shell/application.h"
#include "shell/workstation.h"
#include "support/dbfixture.h"
#include "support/hang.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <thread>

// Its own namespace: the folder's test files are compiled together.
namespace login_dbtest {

using namespace qv;
using namespace qv::frame;
using namespace qv::shell;
using qv::test::messages;

namespace {

// Opening with WriteOnly empties an existing file, so a second call replaces the text, as the
// printer test does with config.txt. The function returns void because ASSERT_TRUE needs it; a
// failed open leaves this helper and marks the test failed, but the test's body goes on.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A file that cannot be opened reads as empty, so a missing PDR.txt shows up as a failed
// comparison, or as 0 after toInt().
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own fixture object, and with it a new program folder, main window and dialog.
// The dialog holds on to the main window it was built with, which decides the order in which the
// two are destroyed.
class Login : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        forgetProgramEnding();
        setProgramFolder(program_.path());
        folder_ = QDir(saDir());
        TPDLGACESSO::fiscalPauseMs = 0;
        // Installs the cash register's services first; a test that wants to count calls replaces
        // single entries in its own body, after this has run.
        cashregister::installLoginServices(loginServices());
        main_ = std::make_unique<TFRMSAPRINCIPAL>();
        ASSERT_TRUE(main_->FormShow(&db()));
    }
    void TearDown() override
    {
        // The services go first: tests install lambdas that capture their local counters by
        // reference, and those counters are gone once the test's body has ended. The dialog
        // follows, then the main window it refers to, and the database fixture comes last because
        // the main window was started on its connection.
        loginServices() = {};
        dialog_.reset();
        main_.reset();
        forgetProgramEnding();
        setProgramFolder(QString());
        DbTest::TearDown();
    }
    // Takes the dialog through its start by hand, calling FormActivate directly so that the tests
    // need not wait for the window system to activate it. A test that logs in twice resets dialog_
    // beforehand; otherwise the new dialog would be built while the old one still exists. FormShow
    // is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    TPDLGACESSO& open()
    {
        dialog_ = std::make_unique<TPDLGACESSO>(*main_);
        EXPECT_TRUE(dialog_->FormShow());
        dialog_->show();
        dialog_->FormActivate();
        return *dialog_;
    }
    // The name must be that of an existing QLineEdit, since the result of findChild is used
    // directly. The field is enabled first because a disabled widget ignores key events, and
    // Return at the end is what submits the text.
    void type(const char* edit, const QString& text)
    {
        auto* e = dialog_->findChild<QLineEdit*>(QString::fromLatin1(edit));
        e->setEnabled(true);
        e->clear();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // The code goes before the password, as a user would enter them; each Return submits its own
    // field.
    void logIn(const QString& code, const QString& password)
    {
        type("EDTCODIGOUSUARIO", code);
        type("EDTSENHA", password);
    }
    // Adds one register opening to Caixa. The two flags are stored as 1 or 0, and the operator is
    // "01" unless the test needs another.
    void addOpening(int pdr, const QDate& day, bool ativo, bool termino, const char* operador = "01")
    {
        db::insertRow(db(), QStringLiteral("Caixa"),
            { { QStringLiteral("PDR"), pdr }, { QStringLiteral("DATAABERTURA"), day }, { QStringLiteral("ATIVO"), ativo ? 1 : 0 },
                { QStringLiteral("TERMINO"), termino ? 1 : 0 }, { QStringLiteral("OPERADOR"), QString::fromLatin1(operador) } });
    }
    bool available(const char* item) { return main_->menuItem(QString::fromLatin1(item))->isEnabled(); }
    bool checked(const char* item) { return main_->menuItem(QString::fromLatin1(item))->isChecked(); }

    GlobalsOverride globals_;
    QTemporaryDir program_;
    QDir folder_; // the SA folder, where this workstation's files are kept
    // Declared before dialog_, so that even without TearDown the dialog would be destroyed before
    // the window it refers to.
    std::unique_ptr<TFRMSAPRINCIPAL> main_;
    std::unique_ptr<TPDLGACESSO> dialog_;
};

// With 1 and 2 registered the new desk becomes 3. The number has to agree everywhere it is kept:
// in the globals, in PDR.txt, in the name of the table Sequencial3 and as a third row of
// ControlePDR.
TEST_F(Login, FirstStartOfANewWorkstationTakesTheNextNumber)
{
    db().exec(QStringLiteral("INSERT INTO ControlePDR (PDR) VALUES (1)"));
    db().exec(QStringLiteral("INSERT INTO ControlePDR (PDR) VALUES (2)"));
    open();
    EXPECT_EQ(globals().NUMERO_PDR, 3);
    EXPECT_EQ(readFile(folder_.filePath(QStringLiteral("PDR.txt"))).trimmed(), QByteArray("3"));
    EXPECT_TRUE(QDir(program_.path()).isEmpty()) << "the program's folder is not written to";
    EXPECT_TRUE(db().dialect().tableExists(db(), QStringLiteral("Sequencial3")));
    EXPECT_TRUE(db().dialect().columnExists(db(), QStringLiteral("Sequencial3"), QStringLiteral("NumeroSequencial")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ControlePDR")).toInt(), 3);
    EXPECT_EQ(globals().FILIAL_ATUAL, QStringLiteral("01"));

    // The next start reads its number back and registers nothing.
    dialog_.reset();
    open();
    EXPECT_EQ(globals().NUMERO_PDR, 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ControlePDR")).toInt(), 3);
}

TEST_F(Login, TwoWorkstationsStartingAtOnceGetDifferentNumbers)
{
    // Several rounds give the two threads more chances to collide. Each round uses new folders, so
    // both desks start without a PDR.txt and must ask for a number.
    for (int round = 0; round < 5; ++round) {
        QTemporaryDir a, b;
        int numberA = 0, numberB = 0;
        // Each thread opens its own connection, because a Qt database connection may be used only
        // in the thread that made it. The numbers go out through pointers and are read after both
        // joins, so no lock is needed.
        auto start = [this](const QString& folder, int* number) {
            auto c = db::Connection::open(link(), QStringLiteral("desk"));
            *number = workstationNumber(*c, folder);
        };
        std::thread t1(start, a.path(), &numberA);
        std::thread t2(start, b.path(), &numberB);
        t1.join();
        t2.join();
        EXPECT_NE(numberA, numberB) << "round " << round;
        EXPECT_EQ(readFile(a.filePath(QStringLiteral("PDR.txt"))).trimmed().toInt(), numberA);
        EXPECT_EQ(readFile(b.filePath(QStringLiteral("PDR.txt"))).trimmed().toInt(), numberB);
    }
    // Five rounds of two desks make 10 numbers; a number given out twice in different rounds would
    // lower the distinct count.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(DISTINCT PDR) FROM ControlePDR")).toInt(), 10);
}

TEST_F(Login, AFolderThatCannotHoldTheNumberTakesNone)
{
    // A file where the folder should be: PDR.txt cannot be written there.
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("SA"));
    writeFile(notAFolder, "x");
    // Two failed starts, to show that a failure neither registers a row nor uses up a number: the
    // count stays 0 and the next good folder still gets 1.
    for (int start = 0; start < 2; ++start)
        EXPECT_THROW(workstationNumber(db(), notAFolder), std::runtime_error);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ControlePDR")).toInt(), 0);
    EXPECT_EQ(workstationNumber(db(), dir.path()), 1) << "the first number is still free";
}

TEST_F(Login, ReceiptPrinterFromConfigOrFromTheSettings)
{
    // An existing number keeps the desk from registering as a new one, so the test deals with the
    // printer alone.
    writeFile(folder_.filePath(QStringLiteral("PDR.txt")), "1\r\n");
    open();
    // Without config.txt: the settings' port, address and copies.
    EXPECT_EQ(globals().PORTA_IMPRESSORA, QStringLiteral("LPT1"));
    EXPECT_EQ(printing::PrintFast1().PrinterPort, QStringLiteral("LPT1"));
    EXPECT_EQ(globals().ENDERECO_PORTA_IMPRESSORA, QStringLiteral("0000"));
    EXPECT_EQ(globals().CONTROLE_NUMEROVIAS, 1);
    EXPECT_TRUE(globals().NOME_IMPRESSORA.isEmpty());

    // The line reads as name*port|copies/address: EPSON, LPT2, 02 taken as the number 2, and 378.
    // Each of these replaces the value that came from the settings above.
    writeFile(folder_.filePath(QStringLiteral("config.txt")), "EPSON*LPT2|02/378\r\n");
    dialog_.reset();
    open();
    EXPECT_EQ(globals().NOME_IMPRESSORA, QStringLiteral("EPSON"));
    EXPECT_EQ(globals().PORTA_IMPRESSORA, QStringLiteral("LPT2"));
    EXPECT_EQ(printing::PrintFast1().PrinterPort, QStringLiteral("LPT2"));
    EXPECT_EQ(globals().CONTROLE_NUMEROVIAS, 2);
    EXPECT_EQ(globals().ENDERECO_PORTA_IMPRESSORA, QStringLiteral("378"));

    writeFile(folder_.filePath(QStringLiteral("config.txt")), "Recibos Balcão*USBX|02/0378\r\n");
    // With Impressora_80 at 'Não' the font size is expected to be 5, and the printer is addressed
    // by the name before the asterisk, accents included.
    db().exec(QStringLiteral("UPDATE Sacvar2 SET Impressora_80 = 'Não'"));
    dialog_.reset();
    open();
    EXPECT_EQ(printing::VDOPrinter1().PrinterName, QStringLiteral("Recibos Balcão"));
    EXPECT_EQ(printing::VDOPrinter1().FontSize, 5);
}

TEST_F(Login, MasterUserLogsInAndTheFrameShowsHim)
{
    // The client number is padded to three digits in the label, so 7 is shown as 007.
    db().exec(QStringLiteral("UPDATE Sacvar SET CLIENTE = 7"));
    open();
    EXPECT_EQ(dialog_->findChild<QLabel*>(QStringLiteral("Label6"))->text(), QStringLiteral("Cliente Nº 007"));
    logIn(QStringLiteral("99"), QStringLiteral("QUORVA"));
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog_->programEnded());
    EXPECT_EQ(main_->panelText(0), QStringLiteral("Usuário: MASTER"));
    EXPECT_EQ(globals().USUARIO_ATUAL.str(), QStringLiteral("99"));
    // On a first login there is no earlier user, and the previous user is expected to be the same
    // as the current one.
    EXPECT_EQ(globals().USUARIO_ANTERIOR.str(), QStringLiteral("99"));
    EXPECT_FALSE(globals().PRIMEIRO_ACESSO);
    EXPECT_TRUE(messages().shown().isEmpty());
}

TEST_F(Login, ThirdWrongPasswordEndsTheProgram)
{
    // The window is shown first so that finding it hidden at the end proves that the ending hid
    // it.
    main_->show();
    open();
    type("EDTCODIGOUSUARIO", QStringLiteral("99"));
    // The first two failures must leave the program running with the dialog still refusing to
    // close; the count reaches its limit at the third.
    for (const char* wrong : { "AAAAAA", "BBBBBB" }) {
        type("EDTSENHA", QString::fromLatin1(wrong));
        EXPECT_FALSE(dialog_->programEnded());
        EXPECT_FALSE(dialog_->close()); // no way out without a password
    }
    type("EDTSENHA", QStringLiteral("CCCCCC"));
    EXPECT_TRUE(dialog_->programEnded());
    EXPECT_EQ(programEnding(), std::optional<int>(1));
    EXPECT_FALSE(main_->isVisible());
    // One message 9 for each wrong password, then message 4 for the ending. The order matters: the
    // third failure is still told as a wrong password before the program ends.
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(9), MENSAGENS(9), MENSAGENS(9), MENSAGENS(4) }));
}

// Unregistered codes have the same limit of three as passwords, with message 8 in place of 9. No
// password is typed, so the codes alone bring about the ending.
TEST_F(Login, ThirdUnregisteredCodeEndsTheProgram)
{
    main_->show();
    open();
    for (const char* code : { "11", "12", "13" })
        type("EDTCODIGOUSUARIO", QString::fromLatin1(code));
    EXPECT_TRUE(dialog_->programEnded());
    EXPECT_EQ(programEnding(), std::optional<int>(1));
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(8), MENSAGENS(8), MENSAGENS(8), MENSAGENS(4) }));
}

TEST_F(Login, UserChangeCountsNoFailures)
{
    // Must be set before the dialog starts. Five failures in each field are well past the limit of
    // three that applies to a first login, and the successful login at the end clears the flag.
    globals().TROCA_USUARIO = true;
    open();
    for (int i = 0; i < 5; ++i)
        type("EDTCODIGOUSUARIO", QStringLiteral("42"));
    type("EDTCODIGOUSUARIO", QStringLiteral("99"));
    for (int i = 0; i < 5; ++i)
        type("EDTSENHA", QStringLiteral("ERRADA"));
    EXPECT_FALSE(dialog_->programEnded());
    type("EDTSENHA", QStringLiteral("QUORVA"));
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_FALSE(globals().TROCA_USUARIO);
}

TEST_F(Login, CashMenusFollowTheRegisterOfThisWorkstation)
{
    // This desk is number 2, so the row of register 2 decides its menus and its operator; the code
    // 07 from that row leads to the name CARLA in Operadores.
    writeFile(folder_.filePath(QStringLiteral("PDR.txt")), "2\r\n");
    const QDate today(2026, 12, 11);
    addOpening(1, today.addDays(-3), true, false); // an old register left active elsewhere
    addOpening(2, today, true, false, "07");
    db::insertRow(db(), QStringLiteral("Operadores"),
        { { QStringLiteral("CODIGO"), QStringLiteral("07") }, { QStringLiteral("NOME"), QStringLiteral("CARLA") } });
    open();
    logIn(QStringLiteral("99"), QStringLiteral("QUORVA"));
    EXPECT_EQ(main_->panelText(1), QStringLiteral("Operador: CARLA"));
    EXPECT_EQ(globals().OPERADOR_ATUAL.str(), QStringLiteral("07"));
    // The operator is already open, so the opening item is disabled. Unavailable cash items also
    // carry a check mark, which is why both states are tested.
    EXPECT_FALSE(available("MNSUBABERTURADEOPERADOR"));
    EXPECT_TRUE(checked("MNSUBABERTURADEOPERADOR"));
    EXPECT_EQ(globals().CONTROLE2_GALAXINTAUTO, QStringLiteral("Não"));
    // Only the registers of the latest opening date stay active.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ATIVO FROM Caixa WHERE PDR = 1")).toInt(), 0);
    // The day's control row was created from this workstation's register.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CaixaControle")).toInt(), 1);
}

// The opposite of the test before: Caixa has no rows, so the items that need an open register are
// disabled and checked, and the toolbar button and MNESTORNO are disabled with them.
TEST_F(Login, NoRegisterOpenMeansOnlyTheOpeningIsOffered)
{
    writeFile(folder_.filePath(QStringLiteral("PDR.txt")), "1\r\n");
    open();
    logIn(QStringLiteral("99"), QStringLiteral("QUORVA"));
    for (const char* item : { "MNSUBFECHAMENTODEOPERADOR", "MNSUPRIMENTODECAIXA", "MNRECEBIMENTOS", "MNFECHAMENTODECAIXA" }) {
        EXPECT_FALSE(available(item)) << item;
        EXPECT_TRUE(checked(item)) << item;
    }
    EXPECT_FALSE(main_->button(QStringLiteral("SBRECEBIMENTO"))->isEnabled());
    EXPECT_FALSE(main_->menuItem(QStringLiteral("MNESTORNO"))->isEnabled());
}

TEST_F(Login, MonthlyInactivationRunsOnceOnWorkstationOneWhenTheMonthTurns)
{
    int shown = 0;
    // Replaces the service installed by SetUp with a counter, so no inactivation window is opened.
    loginServices().inactivation = [&shown](QWidget*) { ++shown; };
    db().exec(QStringLiteral("UPDATE Sacvar2 SET INATIVA_AUTOMATICAMENTE = 'Sim'"));
    // The next working day after this Friday is Monday, August 3, which lies in another month, so
    // the inactivation is due.
    addOpening(2, QDate(2026, 7, 31), false, true); // a Friday, last day of July
    writeFile(folder_.filePath(QStringLiteral("PDR.txt")), "1\r\n");
    open();
    logIn(QStringLiteral("99"), QStringLiteral("QUORVA"));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(globals().INATIVACAO_PENDENTE);

    // A second login of the same run does not run it again.
    dialog_.reset();
    open();
    logIn(QStringLiteral("99"), QStringLiteral("QUORVA"));
    // The opening in Caixa has not changed, so the date alone would still call for a run; what
    // holds it back is the state the first login left in the globals.
    EXPECT_EQ(shown, 1);
}

TEST_F(Login, MonthlyInactivationIsNotForOtherWorkstations)
{
    int shown = 0;
    loginServices().inactivation = [&shown](QWidget*) { ++shown; };
    db().exec(QStringLiteral("UPDATE Sacvar2 SET INATIVA_AUTOMATICAMENTE = 'Sim'"));
    addOpening(2, QDate(2026, 7, 31), false, true);
    // Apart from the desk's number the data is that of the test before, so the number 2 is what
    // prevents the run.
    writeFile(folder_.filePath(QStringLiteral("PDR.txt")), "2\r\n");
    open();
    logIn(QStringLiteral("99"), QStringLiteral("QUORVA"));
    EXPECT_EQ(shown, 0);
}

// Without rows in Caixa there is no last opening date, and a missing date counts as due.
TEST_F(Login, MonthlyInactivationRunsOnTheFirstLoginOfADeskThatNeverOpenedARegister)
{
    int shown = 0;
    loginServices().inactivation = [&shown](QWidget*) { ++shown; };
    db().exec(QStringLiteral("UPDATE Sacvar2 SET INATIVA_AUTOMATICAMENTE = 'Sim'"));
    writeFile(folder_.filePath(QStringLiteral("PDR.txt")), "1\r\n");
    open();
    logIn(QStringLiteral("99"), QStringLiteral("QUORVA"));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(globals().INATIVACAO_PENDENTE);
}

TEST_F(Login, BackupAndSizeCheckRunAgainOnlyAfterAnotherWindowOfTheProgram)
{
    int backups = 0, checks = 0;
    loginServices().backupSistema = [&backups](TPDLGACESSO&) { ++backups; };
    loginServices().verificaTamanhoBanco = [&checks](TPDLGACESSO&) { ++checks; };
    // Built by hand instead of with open(), which calls FormActivate itself; here the activations
    // have to come from the window system for the counts to mean anything.
    dialog_ = std::make_unique<TPDLGACESSO>(*main_);
    ASSERT_TRUE(dialog_->FormShow());
    dialog_->show();
    dialog_->activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(checks, 1, qv::test::kHangMs);
    EXPECT_EQ(backups, 1);

    // Activation arrives through the event loop, so each change of window is waited for before the
    // next step. The settling at the end gives a late check time to run, which matters for the
    // message box, where the counts must stay as they are.
    auto overAndBack = [this](QWidget& other) {
        other.show();
        other.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(other.isActiveWindow(), qv::test::kHangMs);
        other.close();
        dialog_->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(dialog_->isActiveWindow(), qv::test::kHangMs);
        qv::test::settle();
    };
    // The inactivation window, or any other of the program, closing over it.
    QDialog window(dialog_.get());
    // This window is a child of the dialog but lives on the stack. It is destroyed when the test's
    // body ends, before TearDown deletes the dialog, so it is not deleted twice.
    overAndBack(window);
    QTRY_COMPARE_WITH_TIMEOUT(checks, 2, qv::test::kHangMs);
    EXPECT_EQ(backups, 2);

    // A message box (the checks' own, or a wrong code's) is not a return.
    QMessageBox box;
    overAndBack(box);
    // Compared at once, with no waiting, because no further call is expected: both counts stay at
    // the 2 reached with the ordinary window.
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(backups, 2);
}

TEST_F(Login, TablesThatCannotBeReadAtTheStartAreToldLoggedAndEndTheProgram)
{
    const QString network = QStringLiteral("Problema na Rede ou não está Ativa !");
    // Each break comes earlier in the start steps than the one before it.
    const struct {
        const char* breaks;
        bool frameStarts; // the parameters of Sacvar could be read
        const char* message;
        QString detail;
        const char* cause;
    } cases[] = {
        { "ALTER TABLE Sacvar2 DROP COLUMN Impressora_80", true, "Abertura de tabela !", QStringLiteral("Controle2"),
            "Impressora_80" },
        { "ALTER TABLE Sacvar2 DROP COLUMN CONTROLEPORRECEPCIONISTA", true, "Gravando na tabela !", QStringLiteral("Controle2"),
            "CONTROLEPORRECEPCIONISTA" },
        { "DROP TABLE Balanco", true, "Abertura de tabela !", QStringLiteral("Balanco"), "Balanco" },
        { "DELETE FROM Sacvar", false, "Entre em contato com SUPORTE !", network, "Sacvar" },
        { "DROP TABLE Sacvar", false, "Entre em contato com SUPORTE !", network, "Sacvar" },
    };
    schemaChanged();
    // The breaks are not undone between cases but pile up in the same database. Each one is
    // reported because it is met before those already made; in another order an older break would
    // be met first and the wrong message would appear.
    for (const auto& c : cases) {
        forgetProgramEnding();
        messages().clear();
        test::LoggedErrors logged;
        db().exec(QString::fromLatin1(c.breaks));
        // A new window for each case, since the fixture's own window read its tables in SetUp,
        // while they were still whole.
        TFRMSAPRINCIPAL frame;
        EXPECT_EQ(frame.FormShow(&db()), c.frameStarts) << c.breaks;
        runStartupLogin(frame); // a failed read is told: it does not escape the start
        // Exactly one message is expected, also where FormShow has already failed and the login is
        // still called: the failure must not be told twice. ASSERT stops the test here because the
        // next line reads the first entry.
        ASSERT_EQ(messages().texts(), QStringList { QString::fromUtf8(c.message) }) << c.breaks;
        EXPECT_EQ(messages().shown()[0].detail, c.detail) << c.breaks;
        EXPECT_EQ(programEnding(), std::optional<int>(1)) << c.breaks;
        ASSERT_EQ(logged.lines().size(), 1) << c.breaks << ": the cause is logged";
        // Case is ignored because PostgreSQL folds unquoted names to lower case in its error
        // texts.
        EXPECT_TRUE(logged.lines()[0].contains(QString::fromLatin1(c.cause), Qt::CaseInsensitive))
            << logged.lines()[0].toStdString();
    }
    forgetProgramEnding();
}

// A PDR.txt without a number ends the program instead of being treated like a missing one, for
// which the desk would take a new number. The dialog is made here because open() expects FormShow
// to succeed.
TEST_F(Login, BadPdrFileStopsTheProgram)
{
    test::LoggedErrors logged;
    writeFile(folder_.filePath(QStringLiteral("PDR.txt")), "um\r\n");
    TPDLGACESSO dialog(*main_);
    EXPECT_FALSE(dialog.FormShow());
    EXPECT_TRUE(dialog.programEnded());
    EXPECT_EQ(logged.lines().size(), 1);
}

TEST_F(Login, FiscalPrinterChecksSetThePostLoginAction)
{
    QTemporaryDir journal;
    // The plain pointer is kept to give the printer orders later; ownership passes to the override
    // on the next line, so the pointer is good for as long as that object lives.
    auto* printer = new printer::VirtualFiscalPrinter(journal.filePath(QStringLiteral("fiscal.txt")));
    printer::FiscalPrinterOverride fiscal { std::unique_ptr<printer::FiscalPrinter>(printer) };
    {
        // The clock is set back only within this block, so that the reduction is dated December
        // 10, 2026, the date LStrDataReducao must show later.
        ClockOverride yesterday(QDateTime(QDate(2026, 12, 10), QTime(22, 0)));
        ASSERT_EQ(printer->ReducaoZ(), 1);
    }
    db().exec(QStringLiteral("UPDATE Sacvar SET TIPO_IMPRESSORA = 1"));
    // SetUp has already started the main window, so the control data is opened again after the
    // change of printer type.
    ASSERT_TRUE(main_->ABRE_CONTROLE());
    writeFile(folder_.filePath(QStringLiteral("PDR.txt")), "1\r\n");
    // Opened on the 9th, with the reduction on the 10th and the login on the 11th: a register
    // still active from before the reduction is what leads to ACAO_POS_ACESSO being 1.
    addOpening(1, QDate(2026, 12, 9), true, false); // left open across the reduction
    ClockOverride today(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
    open();
    logIn(QStringLiteral("99"), QStringLiteral("QUORVA"));
    EXPECT_EQ(dialog_->LStrDataReducao, QStringLiteral("10/12/2026"));
    EXPECT_EQ(globals().ACAO_POS_ACESSO, 1);
    EXPECT_FALSE(main_->menuItem(QStringLiteral("MNSHOP"))->isVisible());
    EXPECT_TRUE(main_->menuItem(QStringLiteral("MNMOVIMENTACAO"))->isEnabled());
    // The checks as they were shown: over the whole dialog, every line whole.
    EXPECT_EQ(dialog_->findChild<QWidget*>(QStringLiteral("PNLSTATUS"))->geometry(), dialog_->rect());
    EXPECT_EQ(test::whatIsCut(*dialog_), QStringList());
    test::screenshot(*dialog_, "login-impressora-fiscal.png");
}

TEST_F(Login, FailedFiscalCheckLocksTheCashDesk)
{
    QTemporaryDir journal;
    auto* printer = new printer::VirtualFiscalPrinter(journal.filePath(QStringLiteral("fiscal.txt")));
    // The failure is arranged before the dialog starts, so the fiscal checks of the login run into
    // it.
    printer->failCall(printer::VirtualFiscalPrinter::Call::RetornoAliquotas, 0);
    printer::FiscalPrinterOverride fiscal { std::unique_ptr<printer::FiscalPrinter>(printer) };
    db().exec(QStringLiteral("UPDATE Sacvar SET TIPO_IMPRESSORA = 1"));
    ASSERT_TRUE(main_->ABRE_CONTROLE());
    writeFile(folder_.filePath(QStringLiteral("PDR.txt")), "1\r\n");
    // A value other than 0, so that the 0 expected after the login shows that it was reset.
    globals().JANELAS_ABERTAS = 3;
    open();
    logIn(QStringLiteral("99"), QStringLiteral("QUORVA"));
    EXPECT_EQ(globals().JANELAS_ABERTAS, 0);
    EXPECT_FALSE(main_->menuItem(QStringLiteral("MNMOVIMENTACAO"))->isEnabled());
    // The failed check does not refuse the user: the login is accepted, and the lock shows in
    // MNMOVIMENTACAO, which stays enabled when the checks succeed.
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
}

// The rule under test: take the last opening, go to the next day that is not a Saturday or Sunday,
// and see whether its month is another one. December 31, 2026 is a Thursday, so the next working
// day is January 1, 2027; the month falls from 12 to 1, and comparing month numbers for a larger
// one would miss it.
TEST(InactivationTrigger, NextWorkingDayInALaterMonth)
{
    struct Case {
        QDate lastOpening;
        bool due;
    };
    const Case cases[] = {
        { QDate(2026, 7, 31), true }, // Friday, last day of the month: Monday is in August
        { QDate(2026, 7, 30), false }, // Thursday the 30th of a 31-day month
        { QDate(2026, 10, 30), true }, // Friday the 30th, October has 31: Monday is November 2
        { QDate(2026, 2, 27), true }, // Friday, last working day of February
        { QDate(2026, 2, 26), false }, // Thursday: Friday the 27th is still February
        { QDate(2026, 12, 31), true }, // the year turns too
        { QDate(2026, 5, 30), true }, // a Saturday opening: Monday is June 1
        { QDate(), true }, // no register ever opened
    };
    for (const Case& c : cases)
        EXPECT_EQ(inactivationDue(c.lastOpening), c.due) << c.lastOpening.toString(Qt::ISODate).toStdString();
}

// The separators are the asterisk, the bar and the slash, in that order. Copies become a number,
// so "02" gives 2 and "xx" throws, while the address stays text.
TEST(PrinterConfig, LineIsReadExactlyAsWritten)
{
    const PrinterConfig p = parsePrinterConfig(QStringLiteral("EPSON*LPT1|02/378"));
    EXPECT_EQ(p.name, QStringLiteral("EPSON"));
    EXPECT_EQ(p.port, QStringLiteral("LPT1"));
    EXPECT_EQ(p.copies, 2);
    EXPECT_EQ(p.address, QStringLiteral("378"));
    EXPECT_THROW(parsePrinterConfig(QStringLiteral("EPSON*LPT1|xx/378")), std::runtime_error);
}

} // namespace

} // namespace login_dbtest
