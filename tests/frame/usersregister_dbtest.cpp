/*
 * Drives the users register window by its object names over a test database, then reads back the
 * widgets, the message boxes and the rows of Usuarios. A test sets the logged-in user and seeds
 * its rows before opening the window, because what may be changed or deleted depends on who is
 * logged in. The message recorder runs through a whole test, so checks on counts or emptiness hold
 * from the start or from the last messages().clear(). Windows that open modally are handled from a
 * timer set before the click that opens them.
 */
#include "core/globals.h"
#include "frame/mainwindow.h"
#include "frame/usersregister.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "shell/usuarios.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace usersregister_dbtest {

using namespace qv;
using namespace qv::frame;
using namespace qv::shell;
using qv::test::messages;

namespace {

using qv::test::click;
using qv::test::type;

// The users register, driven by its object names.
class UsersRegister : public qv::test::DbTest {
protected:
    // The base fixture comes first. The tests then start as 99, the master user, whose row is in
    // Usuarios without any test adding it: codes() returns 99 even where no user was seeded.
    void SetUp() override
    {
        DbTest::SetUp();
        loginAs(QStringLiteral("99"));
    }
    void loginAs(const QString& code)
    {
        globals().USUARIO_ATUAL = code;
        globals().USUARIO_ANTERIOR = code;
    }
    std::unique_ptr<TFRMRECADASTRODEUSUARIOS> open()
    {
        auto w = std::make_unique<TFRMRECADASTRODEUSUARIOS>(db());
        w->show();
        return w;
    }
    // Writes the row straight into the table, past the window's own handling. The password is
    // stored as given, without upper-casing, so callers pass capitals; the register matches typed
    // text in capitals too, as the password change test shows with velha1.
    void addUser(const char* code, const char* name, const char* password, const char* type)
    {
        db::Values v { { QStringLiteral("CODIGO"), QString::fromLatin1(code) },
            { QStringLiteral("NOME"), QString::fromLatin1(name) }, { QStringLiteral("SENHA"), QString::fromLatin1(password) },
            { QStringLiteral("TIPO_USUARIO"), QString::fromLatin1(type) } };
        v.append(initialRights(QString::fromLatin1(type)));
        db::insertRow(db(), QStringLiteral("Usuarios"), v);
    }
    // Goes through all rows without stopping at a match; reading by index does not depend on the
    // current row, so moving it inside the loop does not disturb the search. The assertion catches
    // a code that is not listed, but a fatal assertion leaves just this helper and the calling
    // test runs on.
    void select(TFRMRECADASTRODEUSUARIOS& w, const char* code)
    {
        for (int i = 0; i < w.rowCount(); ++i)
            if (w.rowValue(i, QStringLiteral("CODIGO")).toString() == QLatin1String(code))
                w.setCurrentRow(i);
        ASSERT_EQ(w.rowValue(QStringLiteral("CODIGO")).toString(), QLatin1String(code));
    }
    // The column name is put into the text with arg() because SQL cannot bind a name as a
    // parameter; the code is a value and is bound.
    QString stored(const char* code, const char* column)
    {
        return db()
            .scalar(QStringLiteral("SELECT %1 FROM Usuarios WHERE CODIGO = :C").arg(QString::fromLatin1(column)),
                { { QStringLiteral(":C"), QString::fromLatin1(code) } })
            .toString();
    }
    QStringList codes()
    {
        db::Query q(db(), QStringLiteral("SELECT CODIGO FROM Usuarios ORDER BY CODIGO"));
        q.exec();
        QStringList c;
        while (q.next())
            c << q.text(QStringLiteral("CODIGO"));
        return c;
    }
    // The message box of the master user's protection.
    void expectMasterRefusal()
    {
        // The fatal check comes first because last() must not be called on an empty list. Just the
        // newest message is read, so callers clear the recorder before a repeated refusal;
        // otherwise an earlier box would satisfy the check.
        ASSERT_FALSE(messages().shown().isEmpty());
        EXPECT_EQ(messages().shown().last().text, QStringLiteral("Dado não pode ser alterado !"));
        EXPECT_EQ(messages().shown().last().detail, QStringLiteral("MESTRE"));
    }
    GlobalsOverride state_;
};

// The columns with "Sim" for a new user of each type; every other right is "Não".
const QSet<QString> kReceptionist { "C_ALUNOS", "M_SUBABERTURADEOPERADOR", "M_SUBFECHAMENTODEOPERADOR", "M_SUPRIMENTODECAIXA",
    "M_SANGRIADECAIXA", "M_RECEBIMENTOS", "M_SHOP", "M_FECHAMENTODECAIXA", "U_BACKUP", "C_BLOQUEIAVENCIMENTO", "C_VISITANTE",
    "C_ALUNOSLIMPAFOTO" };
// Not a superset of the receptionist's columns: C_BLOQUEIAVENCIMENTO is absent here. The other 11
// are shared and 11 more are added, which makes the 22 counted below.
const QSet<QString> kManager { "C_ALUNOS", "M_SUBABERTURADEOPERADOR", "M_SUBFECHAMENTODEOPERADOR", "M_SUPRIMENTODECAIXA",
    "M_SANGRIADECAIXA", "M_RECEBIMENTOS", "M_ESTORNOS", "M_SHOP", "M_FECHAMENTODECAIXA", "U_BACKUP", "U_RPS",
    "R_RECEBE_DESC_MATRICULA", "R_RECEBE_DESC_MEDICA", "R_RECEBE_DESC_FISICA", "R_RECEBE_DESC_FUNCIONAL",
    "R_RECEBE_DESC_NUTRICIO", "R_RECEBE_DESC_MENSALIDADE", "C_BOLSISTA", "C_VISITANTE", "C_ALUNOSLIMPAFOTO", "C_TRANCAMENTO",
    "C_REPASSE" };
// The administrator is described by what he lacks, the short side: 124 rights less these 2 give
// the 122 counted below.
const QSet<QString> kAdministratorRefused { "U_RESTAURACAODOBACKUP", "U_REESVAZIARMOVIMENTACAO" };

TEST_F(UsersRegister, NewUserGetsTheRightsOfItsType)
{
    struct Case {
        const char* code;
        int downs; // arrow presses in the type box from "RECEPCIONISTA"
        const char* type;
    };
    const Case cases[] = { { "3", 0, "RECEPCIONISTA" }, { "4", 1, "GERENTE" }, { "5", 2, "ADMINISTRADOR" } };
    auto w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        click(*w, "SBINCLUIR");
        EXPECT_EQ(w->windowTitle(), QStringLiteral("INCLUSÃO DE USUÁRIO"));
        EXPECT_EQ(w->DBCBTIPO_USUARIO->currentText(), QStringLiteral("RECEPCIONISTA"));
        EXPECT_FALSE(w->EDTSENHANOVA->isVisible()); // until the code is free
        type(*w, "DBEDTCODIGO", QString::fromLatin1(c.code));
        EXPECT_TRUE(w->EDTSENHANOVA->isVisible());
        EXPECT_TRUE(w->DBCBTIPO_USUARIO->isEnabled());
        type(*w, "DBEDTNOME", QStringLiteral("maria"));
        EXPECT_EQ(w->focusWidget(), w->DBCBTIPO_USUARIO);
        // In an ordinary combo box the letter g would jump to GERENTE. Code 3, with no arrow
        // press, would then be stored as GERENTE and fail the check on TIPO_USUARIO below.
        QTest::keyClicks(w->DBCBTIPO_USUARIO, QStringLiteral("ga")); // typing does not choose a type
        for (int i = 0; i < c.downs; ++i)
            QTest::keyClick(w->DBCBTIPO_USUARIO, Qt::Key_Down);
        QTest::keyClick(w->DBCBTIPO_USUARIO, Qt::Key_Return);
        EXPECT_EQ(w->focusWidget(), w->EDTSENHANOVA);
        type(*w, "EDTSENHANOVA", QStringLiteral("abc123"));
        type(*w, "EDTSENHANOVARE", QStringLiteral("abc123"));
        EXPECT_EQ(w->focusWidget(), w->confirmButton());
        click(*w, "BBNCONFIRMA");
        EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Usuários"));
        EXPECT_FALSE(w->EDTSENHANOVA->isVisible());
    }
    for (const Case& c : cases) {
        // The register stores one-digit codes with a leading zero: 3 was typed, 03 is looked up.
        const QString code = QStringLiteral("0") + QString::fromLatin1(c.code);
        db::Query q(db(), QStringLiteral("SELECT * FROM Usuarios WHERE CODIGO = :C"));
        q.bind(QStringLiteral(":C"), code);
        ASSERT_TRUE(q.first()) << c.code;
        EXPECT_EQ(q.text(QStringLiteral("NOME")), QStringLiteral("MARIA"));
        EXPECT_EQ(q.text(QStringLiteral("TIPO_USUARIO")), QString::fromLatin1(c.type));
        EXPECT_EQ(q.text(QStringLiteral("SENHA")), QStringLiteral("ABC123")); // as typed, in upper case
        EXPECT_TRUE(q.isNull(QStringLiteral("FILIAL")));
        int granted = 0;
        for (const RightDef& r : rights()) {
            const QString column = QString::fromLatin1(r.column);
            const QString type = QString::fromLatin1(c.type);
            const bool sim = type == QLatin1String("RECEPCIONISTA") ? kReceptionist.contains(column)
                : type == QLatin1String("GERENTE")                  ? kManager.contains(column)
                                                                    : !kAdministratorRefused.contains(column);
            EXPECT_EQ(q.text(column), sim ? QStringLiteral("Sim") : QStringLiteral("Não")) << c.type << " " << r.column;
            granted += sim ? 1 : 0;
        }
        // The total guards the sets themselves. A misspelt name in kManager would match no column
        // of rights(), and the count would come to 21 instead of 22.
        EXPECT_EQ(granted,
            QLatin1String(c.type) == QLatin1String("RECEPCIONISTA") ? 12
                : QLatin1String(c.type) == QLatin1String("GERENTE") ? 22
                                                                    : 122);
    }
}

TEST_F(UsersRegister, CodeIsPaddedAndMustBeFree)
{
    addUser("07", "ANA", "SENHA7", "GERENTE");
    auto w = open();
    click(*w, "SBINCLUIR");
    // Typed 7 becomes 07, which Ana already has. The refusal empties the code field and keeps the
    // password fields hidden, so the insertion cannot go on with a taken code.
    type(*w, "DBEDTCODIGO", QStringLiteral("7"));
    EXPECT_EQ(messages().texts(), (QStringList { QStringLiteral("Código já Cadastrado !") }));
    EXPECT_TRUE(w->codeEdit()->text().isEmpty());
    EXPECT_FALSE(w->EDTSENHANOVA->isVisible());
    click(*w, "BBNCANCELA");
    EXPECT_EQ(codes(), (QStringList { QStringLiteral("07"), QStringLiteral("99") }));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Usuários"));
}

TEST_F(UsersRegister, PasswordsOfSixEqualCharacters)
{
    struct Case {
        const char* first;
        const char* second;
        const char* detail;
    };
    // Five characters and none fail on length. ABCDEF with ABC also gives the length message, so
    // the length of the repetition is judged before the comparison. ABCDEF and ABCDEG both have
    // six characters and differ in the last, which gives the mismatch message.
    const Case cases[] = { { "ABCDE", "ABCDE", "Senha" }, { "", "", "Senha" }, { "ABCDEF", "ABC", "Senha" },
        { "ABCDEF", "ABCDEG", "Senha não confere" } };
    auto w = open();
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("12"));
    type(*w, "DBEDTNOME", QStringLiteral("JOAO"));
    for (const Case& c : cases) {
        messages().clear();
        // setText() fills the fields without pressing Enter, so the check made at Enter does not
        // step in and Confirma has to find the fault itself.
        w->EDTSENHANOVA->setText(QString::fromLatin1(c.first));
        w->EDTSENHANOVARE->setText(QString::fromLatin1(c.second));
        click(*w, "BBNCONFIRMA");
        ASSERT_EQ(messages().shown().size(), 1) << c.first << "/" << c.second;
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Dado INCORRETO !"));
        EXPECT_EQ(messages().shown()[0].detail, QString::fromUtf8(c.detail));
        EXPECT_TRUE(w->EDTSENHANOVA->text().isEmpty());
        EXPECT_TRUE(w->EDTSENHANOVARE->text().isEmpty());
        EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Insert);
    }
    // At the repetition's Enter a different password starts both over.
    messages().clear();
    type(*w, "EDTSENHANOVA", QStringLiteral("AAAAAA"));
    type(*w, "EDTSENHANOVARE", QStringLiteral("BBBBBB"));
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Senha não confere"));
    EXPECT_TRUE(w->EDTSENHANOVA->text().isEmpty());
    EXPECT_EQ(w->focusWidget(), w->EDTSENHANOVA);
    EXPECT_EQ(codes(), (QStringList { QStringLiteral("99") }));
}

TEST_F(UsersRegister, PasswordChangeNeedsTheCurrentPassword)
{
    addUser("05", "CARLA", "VELHA1", "RECEPCIONISTA");
    auto w = open();
    select(*w, "05");
    click(*w, "SBALTERAR");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ALTERAÇÃO DE USUÁRIO"));
    // While the current password is awaited the rest is closed: no confirming, no name or type to
    // edit, and no leaving through SBSAIR.
    EXPECT_TRUE(w->EDTSENHAATUAL->isVisible());
    EXPECT_FALSE(w->EDTSENHANOVA->isVisible());
    EXPECT_FALSE(w->confirmButton()->isEnabled());
    EXPECT_FALSE(w->edit(QStringLiteral("NOME"))->isEnabled());
    EXPECT_FALSE(w->DBCBTIPO_USUARIO->isEnabled());
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("SBSAIR"))->isEnabled());

    type(*w, "EDTSENHAATUAL", QStringLiteral("ERRADA"));
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Senha Atual do Usuário não Cadastrada"));
    EXPECT_EQ(w->MTENTATIVA_SENHA, 2);
    EXPECT_FALSE(w->confirmButton()->isEnabled());
    // Small letters match the stored capitals, since case makes no difference to the comparison.
    // Success swaps the current password field for the new ones and enables Confirma.
    type(*w, "EDTSENHAATUAL", QStringLiteral("velha1"));
    EXPECT_FALSE(w->EDTSENHAATUAL->isVisible());
    EXPECT_TRUE(w->EDTSENHANOVA->isVisible());
    EXPECT_TRUE(w->confirmButton()->isEnabled());
    type(*w, "EDTSENHANOVA", QStringLiteral("NOVA22"));
    type(*w, "EDTSENHANOVARE", QStringLiteral("NOVA22"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Usuários"));
    EXPECT_EQ(stored("05", "SENHA"), QStringLiteral("NOVA22"));
    // Nothing but the password changes.
    EXPECT_EQ(stored("05", "NOME"), QStringLiteral("CARLA"));
    EXPECT_EQ(stored("05", "TIPO_USUARIO"), QStringLiteral("RECEPCIONISTA"));
    EXPECT_EQ(stored("05", "U_RPS"), QStringLiteral("Não"));
    EXPECT_EQ(stored("99", "SENHA"), QStringLiteral("QUORVA"));
}

TEST_F(UsersRegister, ThirdWrongCurrentPasswordClosesWithoutWriting)
{
    addUser("05", "CARLA", "VELHA1", "RECEPCIONISTA");
    auto w = open();
    select(*w, "05");
    click(*w, "SBALTERAR");
    type(*w, "EDTSENHAATUAL", QStringLiteral("ERRO01"));
    type(*w, "EDTSENHAATUAL", QStringLiteral("ERRO02"));
    // settle() lets pending events run before visibility is checked, so a close that was merely
    // queued would show. Two wrong entries leave the window open, the third closes it.
    qv::test::settle();
    EXPECT_TRUE(w->isVisible());
    type(*w, "EDTSENHAATUAL", QStringLiteral("ERRO03"));
    qv::test::settle();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(messages().count(QStringLiteral("Dado INCORRETO !")), 3);
    EXPECT_EQ(stored("05", "SENHA"), QStringLiteral("VELHA1"));
}

TEST_F(UsersRegister, MasterAndOneselfAreProtected)
{
    addUser("05", "CARLA", "VELHA1", "ADMINISTRADOR");
    addUser("06", "PEDRO", "PEDRO6", "GERENTE");
    // Logged in as 05, an administrator: even that type may not touch the master's row, and 05 is
    // also the row of oneself in the loop below.
    loginAs(QStringLiteral("05"));
    auto w = open();

    select(*w, "99");
    click(*w, "SBALTERAR");
    expectMasterRefusal();
    EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Browse);
    EXPECT_FALSE(w->EDTSENHAATUAL->isVisible());
    // Two different rules with the same message: 99 is refused as the master, 05 as the user who
    // is logged in. The clear() makes sure the message read belongs to this turn.
    for (const char* code : { "99", "05" }) {
        messages().clear();
        select(*w, code);
        click(*w, "SBEXCLUIR");
        expectMasterRefusal();
        EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Browse) << code;
    }
    // Another user's row may go, after Confirma; nothing is asked.
    messages().clear();
    select(*w, "06");
    click(*w, "SBEXCLUIR");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("EXCLUSÃO DE USUÁRIO"));
    click(*w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(codes(), (QStringList { QStringLiteral("05"), QStringLiteral("99") }));

    // The master may start a change of his own row, and still has to know its password.
    w.reset();
    loginAs(QStringLiteral("99"));
    w = open();
    select(*w, "99");
    click(*w, "SBALTERAR");
    EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Edit);
    // This is the password seeded for 05. It is refused for 99, so the entry is compared with the
    // selected row.
    type(*w, "EDTSENHAATUAL", QStringLiteral("VELHA1"));
    EXPECT_FALSE(w->confirmButton()->isEnabled());
    click(*w, "BBNCANCELA");
    EXPECT_FALSE(w->EDTSENHAATUAL->isVisible());
    messages().clear();
    click(*w, "SBEXCLUIR");
    expectMasterRefusal();
    EXPECT_EQ(codes(), (QStringList { QStringLiteral("05"), QStringLiteral("99") }));
}

TEST_F(UsersRegister, QueryHelpAndTheListing)
{
    addUser("01", "ANA", "ANA001", "GERENTE");
    addUser("03", "BRUNO", "BRU003", "RECEPCIONISTA");
    addUser("05", "CAIO", "CAI005", "ADMINISTRADOR");
    report::OutputOverride output;
    globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CENTRAL");
    auto w = open();

    // Consultar shows the query window modally; its "Retorna" leaves the register's caption changed.
    QString queryCaption;
    // The click below does not return until the modal window closes, so the timer has to be set
    // first; it fires inside the window's own event loop. The caption is copied out because the
    // checks on it come after the window is closed.
    QTimer::singleShot(0, [&] {
        auto* query = QApplication::activeModalWidget();
        ASSERT_NE(query, nullptr);
        queryCaption = query->windowTitle();
        EXPECT_EQ(query->objectName(), QStringLiteral("TFRMRECONSULTAUSUARIOS"));
        EXPECT_NE(query->findChild<QTableView*>(QStringLiteral("DBGCONSULTAUSUARIOS")), nullptr);
        query->findChild<QToolButton*>(QStringLiteral("BBNRETORNA"))->click();
    });
    click(*w, "SBCONSULTAR");
    EXPECT_EQ(queryCaption, QStringLiteral("Consulta de Usuários"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cadastro de Usuários"));

    QString helpCaption;
    QTimer::singleShot(0, [&] {
        auto* help = QApplication::activeModalWidget();
        ASSERT_NE(help, nullptr);
        helpCaption = help->windowTitle();
        help->close();
    });
    click(*w, "SBAJUDAATIV");
    EXPECT_EQ(helpCaption, QStringLiteral("Ajuda - USUÁRIOS"));

    // Built directly from the register's configuration and shown without being modal, so the test
    // can go on driving it without a timer.
    ui::QueryWindow q(db(), TFRMRECADASTRODEUSUARIOS::queryConfig());
    q.show();
    // 5 to 3 is refused as a reversed range. With 99 as the end the range is 05 to 99: Caio and
    // MASTER are listed, Bruno with 03 falls outside.
    type(q, "EDTCODIGOINICIAL", QStringLiteral("5"));
    type(q, "EDTCODIGOFINAL", QStringLiteral("3"));
    EXPECT_EQ(messages().texts(), (QStringList { QStringLiteral("Intervalo Inválido !") }));
    type(q, "EDTCODIGOFINAL", QStringLiteral("99"));
    q.VIDEO_IMPRESSORA(QStringLiteral("V"));
    ASSERT_EQ(output->jobs.size(), 1u);
    QString dump = output->last().dump();
    for (const char* text :
        { "Consulta de Usuários", "ACADEMIA CENTRAL", "Nome do Usuário", "Nível de Acesso", "CAIO", "ADMINISTRADOR", "MASTER" })
        EXPECT_TRUE(dump.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(dump.contains(QStringLiteral("BRUNO")));

    // Enter on two empty edits takes the first and the last user.
    type(q, "EDTCODIGOINICIAL", QString());
    type(q, "EDTCODIGOFINAL", QString());
    EXPECT_EQ(q.firstEdit()->text(), QStringLiteral("01"));
    EXPECT_EQ(q.lastEdit()->text(), QStringLiteral("99"));
    q.VIDEO_IMPRESSORA(QStringLiteral("I"));
    ASSERT_EQ(output->jobs.size(), 2u);
    dump = output->last().dump();
    for (const char* text : { "ANA", "BRUNO", "CAIO", "MASTER", "GERENTE", "RECEPCIONISTA" })
        EXPECT_TRUE(dump.contains(QString::fromUtf8(text))) << text;
}

TEST_F(UsersRegister, OpenedFromTheBackOfficeMenu)
{
    auto main = std::make_unique<TFRMSAPRINCIPAL>();
    main->show();
    ASSERT_TRUE(main->FormShow(&db()));
    // Set after FormShow(), so nothing done there can replace the login before the entry is
    // opened.
    globals().USUARIO_ATUAL = QStringLiteral("99");
    globals().USUARIO_ANTERIOR = QStringLiteral("99");
    ASSERT_TRUE(main->isItemAvailable(QStringLiteral("MNRECADASTRODEUSUARIOS")));
    main->openEntry(QStringLiteral("MNRECADASTRODEUSUARIOS"));
    auto* w = qobject_cast<TFRMRECADASTRODEUSUARIOS*>(main->openWindow(QStringLiteral("TFRMRECADASTRODEUSUARIOS")));
    ASSERT_NE(w, nullptr);
    // The open-window counter and the disabled menu entry go together: one window counts 1, and
    // its entry cannot be chosen again until it closes.
    EXPECT_EQ(globals().JANELAS_ABERTAS, 1);
    EXPECT_FALSE(main->menuItem(QStringLiteral("MNRECADASTRODEUSUARIOS"))->isEnabled());
    EXPECT_NE(w->findChild<QWidget*>(QStringLiteral("PNMODALIDADES")), nullptr);
    EXPECT_NE(w->findChild<QTableView*>(QStringLiteral("DBGCADASTROUSUARIOS")), nullptr);
    click(*w, "SBSAIR");
    // Pending events are run first, so that the lookup, the counter and the menu entry are checked
    // after the closing has finished.
    qv::test::settle();
    EXPECT_EQ(main->openWindow(QStringLiteral("TFRMRECADASTRODEUSUARIOS")), nullptr);
    EXPECT_EQ(globals().JANELAS_ABERTAS, 0);
    EXPECT_TRUE(main->menuItem(QStringLiteral("MNRECADASTRODEUSUARIOS"))->isEnabled());
    EXPECT_TRUE(messages().shown().isEmpty());
}

} // namespace

} // namespace usersregister_dbtest
