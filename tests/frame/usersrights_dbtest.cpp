/*
 * Drives the rights editor, the window that shows the rights columns of Usuarios as Sim/Não boxes
 * spread over pages, and compares boxes, stored rows and messages. The fixture adds user 05 before
 * a test opens the window; changing a box takes a selected user and then SBALTERAR, since the
 * boxes are closed while browsing. The tests cover the choice of pages, the writing of a whole
 * row, the protection of the master, failing reads and writes, and how the boxes answer keyboard
 * and mouse. storedRights() and shownRights() use the same keys, so table and window can be
 * compared directly.
 */
#include "core/globals.h"
#include "frame/mainwindow.h"
#include "frame/usersregister.h"
#include "frame/usersrights.h"
#include "platform/db/rows.h"
#include "shell/usuarios.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace usersrights_dbtest {

using namespace qv;
using namespace qv::frame;
using namespace qv::shell;
using qv::test::messages;

namespace {

// The rights editor, driven by its object names.
class UserRights : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        loginAs(QStringLiteral("99"));
        addUser("05", "CARLA", "RECEPCIONISTA");
    }
    void loginAs(const QString& code)
    {
        globals().USUARIO_ATUAL = code;
        globals().USUARIO_ANTERIOR = code;
    }
    void addUser(const char* code, const char* name, const char* type)
    {
        db::Values v { { QStringLiteral("CODIGO"), QString::fromLatin1(code) },
            { QStringLiteral("NOME"), QString::fromLatin1(name) }, { QStringLiteral("SENHA"), QStringLiteral("SENHA1") },
            { QStringLiteral("TIPO_USUARIO"), QString::fromLatin1(type) } };
        v.append(initialRights(QString::fromLatin1(type)));
        db::insertRow(db(), QStringLiteral("Usuarios"), v);
    }
    std::unique_ptr<TFRMREPARAMETRIZACAODOUSUARIO> open()
    {
        auto w = std::make_unique<TFRMREPARAMETRIZACAODOUSUARIO>(db());
        w->show();
        return w;
    }
    // selectedCode() reads the current row, so the search has to move through the rows one by one.
    // If the code is missing, the last row stays selected and FAIL() leaves just this helper.
    void select(TFRMREPARAMETRIZACAODOUSUARIO& w, const char* code)
    {
        for (int i = 0; i < w.rowCount(); ++i) {
            w.setCurrentRow(i);
            if (w.selectedCode() == QLatin1String(code))
                return;
        }
        FAIL() << "no user " << code;
    }
    // A fatal assertion needs a void function, so a missing child is recorded with EXPECT_NE and
    // null is returned; PagesMirrorTheTwoMenus asserts again on the result before using it.
    template <class T> T* child(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // QAbstractButton is the common base of radio buttons and tool buttons, so one helper serves
    // both. click() has no effect on a disabled button.
    void click(QWidget& w, const char* button) { child<QAbstractButton>(w, button)->click(); }
    // Every right of the user as stored, by column.
    QHash<QString, QString> storedRights(const char* code)
    {
        db::Query q(db(), QStringLiteral("SELECT * FROM Usuarios WHERE CODIGO = :C"));
        q.bind(QStringLiteral(":C"), QString::fromLatin1(code));
        QHash<QString, QString> values;
        // An empty result means that the user has no row, which the failed write test uses to see
        // that a deleted user stays deleted.
        if (!q.first())
            return values;
        for (const RightDef& r : rights())
            values.insert(QString::fromLatin1(r.column), q.text(QString::fromLatin1(r.column)));
        return values;
    }
    // Reads what the boxes show, saved or not. A right without a value appears as empty text.
    QHash<QString, QString> shownRights(TFRMREPARAMETRIZACAODOUSUARIO& w)
    {
        QHash<QString, QString> values;
        for (const RightDef& r : rights())
            values.insert(QString::fromLatin1(r.column), w.box(QString::fromLatin1(r.column))->currentText());
        return values;
    }
    GlobalsOverride state_;
};

TEST_F(UserRights, PagesMirrorTheTwoMenus)
{
    struct PageCase {
        const char* page;
        const char* container;
        int rights;
        const char* sample;
    };
    // Panel2 holds the front-desk pages, 10 + 16 + 3 = 29 rights, and Panel1 the nine back-office
    // pages with 95, together the 124 checked after the loop. The sample column ties a page to its
    // content, which the number of boxes alone would not do.
    const PageCase pages[] = {
        { "PNLCADASTROPRINC", "Panel2", 10, "C_ALUNOS" },
        { "PNLMOVIMENTACAO", "Panel2", 16, "R_RECEBE_DESC_MEDICA" },
        { "PNLUTILITARIO_P", "Panel2", 3, "U_BACKUP" },
        { "PNLCADASTRORETA", "Panel1", 14, "U_RECADASTRODEUSUARIOS" },
        { "PNLFINANCEIRO", "Panel1", 14, "F_TransfContaCorrente" },
        { "PNLUTILITARIO_R", "Panel1", 5, "RELATORIO_DINAMICO" },
        { "PNLGERENCIAL", "Panel1", 16, "Historico_trancamento" },
        { "PNLADMINISTRATIVO", "Panel1", 15, "R_DINHEIRO" },
        { "PNLGRAFICOS", "Panel1", 5, "G_MesalPlano" },
        { "PNLESTABELECE", "Panel1", 3, "E_REAVALIACAO" },
        { "PNLSHOP", "Panel1", 5, "FECHAMENTO_BALANCO" },
        { "PNLMARKETING", "Panel1", 18, "Tele_inadimplentes" },
    };
    auto w = open();
    int total = 0;
    for (const PageCase& p : pages) {
        auto* frame = child<QFrame>(*w, p.page);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(child<QFrame>(*w, p.container)->isAncestorOf(frame)) << p.page;
        EXPECT_EQ(frame->findChildren<QComboBox*>().size(), p.rights) << p.page;
        EXPECT_TRUE(frame->isAncestorOf(w->box(QString::fromLatin1(p.sample)))) << p.sample;
        total += p.rights;
    }
    EXPECT_EQ(total, 124);

    // One box per right, each with its own name and its caption beside it.
    QSet<QString> names;
    for (const RightDef& r : rights()) {
        QComboBox* box = w->box(QString::fromLatin1(r.column));
        ASSERT_NE(box, nullptr) << r.column;
        names << box->objectName();
        EXPECT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(0), QStringLiteral("Sim"));
        EXPECT_EQ(box->itemText(1), QStringLiteral("Não"));
        // A caption counts as belonging to the box only if the label is its buddy and has the text
        // of the right, because labels of other boxes may share the same parent.
        bool labelled = false;
        for (QLabel* l : box->parentWidget()->findChildren<QLabel*>())
            labelled = labelled || (l->buddy() == box && l->text() == QString::fromUtf8(r.caption));
        EXPECT_TRUE(labelled) << r.column;
    }
    // A set drops repeats, so two boxes with the same object name would bring this below 124.
    EXPECT_EQ(names.size(), 124);
    // The object name cannot be derived from the column: C_ALUNOS has DBCB in front of its name
    // part, U_BACKUP and M_ESTORNOS just DBC.
    EXPECT_EQ(w->box(QStringLiteral("C_ALUNOS"))->objectName(), QStringLiteral("DBCBALUNOS"));
    EXPECT_EQ(w->box(QStringLiteral("U_BACKUP"))->objectName(), QStringLiteral("DBCBACKUP"));
    EXPECT_EQ(w->box(QStringLiteral("M_ESTORNOS"))->objectName(), QStringLiteral("DBCESTORNOS"));
}

TEST_F(UserRights, ChoosingPages)
{
    auto w = open();
    // shownPage() is null while no page is chosen; the lambda turns that into an empty string, so
    // both states can be compared as text.
    auto shown = [&] { return w->shownPage() ? w->shownPage()->objectName() : QString(); };
    // At start: the front-desk choices, none chosen, no page.
    EXPECT_TRUE(child<QRadioButton>(*w, "RBPRINCIPAL")->isChecked());
    EXPECT_TRUE(child<QGroupBox>(*w, "GBMENU_PRINCIPAL")->isVisible());
    EXPECT_FALSE(child<QGroupBox>(*w, "GBRETAGUARDA")->isVisible());
    EXPECT_FALSE(child<QRadioButton>(*w, "RBCADASTROPRINC")->isChecked());
    EXPECT_EQ(shown(), QString());
    EXPECT_FALSE(child<QFrame>(*w, "Panel1")->isVisible());
    EXPECT_FALSE(child<QFrame>(*w, "Panel2")->isVisible());

    click(*w, "RBMOVIMENTACAO");
    EXPECT_EQ(shown(), QStringLiteral("PNLMOVIMENTACAO"));
    EXPECT_TRUE(child<QFrame>(*w, "PNLMOVIMENTACAO")->isVisible());
    EXPECT_TRUE(child<QFrame>(*w, "Panel2")->isVisible());

    // Switching to the back office opens its first page at once, whereas the front desk started
    // with none. Panel2 has to go as Panel1 appears.
    click(*w, "RadioButton7");
    EXPECT_FALSE(child<QGroupBox>(*w, "GBMENU_PRINCIPAL")->isVisible());
    EXPECT_TRUE(child<QGroupBox>(*w, "GBRETAGUARDA")->isVisible());
    EXPECT_EQ(shown(), QStringLiteral("PNLCADASTRORETA"));
    EXPECT_TRUE(child<QRadioButton>(*w, "RBCADASTRORETA")->isChecked());
    EXPECT_FALSE(child<QFrame>(*w, "Panel2")->isVisible());
    EXPECT_FALSE(child<QRadioButton>(*w, "RBGERENCIAL")->isVisible());

    // RBRELATORIO has no page of its own: it uncovers two further choices and leaves the page area
    // empty until one of them is taken. It stays checked beside the chosen one, so the two levels
    // do not exclude each other.
    click(*w, "RBRELATORIO");
    EXPECT_TRUE(child<QRadioButton>(*w, "RBGERENCIAL")->isVisible());
    EXPECT_TRUE(child<QRadioButton>(*w, "RBADMINISTRATIVO")->isVisible());
    EXPECT_EQ(shown(), QString());
    click(*w, "RBGERENCIAL");
    EXPECT_EQ(shown(), QStringLiteral("PNLGERENCIAL"));
    EXPECT_TRUE(child<QRadioButton>(*w, "RBRELATORIO")->isChecked());
    click(*w, "RBADMINISTRATIVO");
    EXPECT_EQ(shown(), QStringLiteral("PNLADMINISTRATIVO"));
    EXPECT_FALSE(child<QFrame>(*w, "PNLGERENCIAL")->isVisible());

    // The return button closes the page and also unchecks its choice, so no choice is left marked
    // without a page.
    w->returnButton(QStringLiteral("PNLADMINISTRATIVO"))->click();
    EXPECT_EQ(shown(), QString());
    EXPECT_FALSE(child<QRadioButton>(*w, "RBADMINISTRATIVO")->isChecked());
    EXPECT_FALSE(child<QFrame>(*w, "Panel1")->isVisible());

    click(*w, "RBMARKETING");
    EXPECT_EQ(shown(), QStringLiteral("PNLMARKETING"));
    EXPECT_FALSE(child<QRadioButton>(*w, "RBGERENCIAL")->isVisible());

    click(*w, "RBPRINCIPAL");
    EXPECT_EQ(shown(), QStringLiteral("PNLCADASTROPRINC"));
    EXPECT_TRUE(child<QGroupBox>(*w, "GBMENU_PRINCIPAL")->isVisible());
    EXPECT_FALSE(child<QFrame>(*w, "Panel1")->isVisible());
}

TEST_F(UserRights, ConfirmaWritesEveryBoxAsShown)
{
    addUser("07", "PEDRO", "GERENTE");
    // A right with no value shows an empty box.
    db().exec(QStringLiteral("UPDATE Usuarios SET C_REPASSE = NULL WHERE CODIGO = '05'"));
    auto w = open();
    select(*w, "05");
    EXPECT_EQ(child<QLabel>(*w, "DBTCODIGO")->text(), QStringLiteral("05"));
    EXPECT_EQ(child<QLabel>(*w, "DBTUSUARIO")->text(), QStringLiteral("CARLA"));
    EXPECT_EQ(w->box(QStringLiteral("C_REPASSE"))->currentText(), QString());
    EXPECT_EQ(w->box(QStringLiteral("C_ALUNOS"))->currentText(), QStringLiteral("Sim"));
    EXPECT_FALSE(w->box(QStringLiteral("C_ALUNOS"))->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(*w, "BBNCONFIRMA")->isEnabled());

    click(*w, "SBALTERAR");
    EXPECT_TRUE(w->isEditing());
    EXPECT_FALSE(child<QTableView>(*w, "DBGrid1")->isVisible());
    EXPECT_FALSE(child<QAbstractButton>(*w, "BBNSAIR")->isEnabled());
    EXPECT_TRUE(child<QAbstractButton>(*w, "BBNCONFIRMA")->isEnabled());
    // A pattern over all the boxes; one stays empty.
    int i = 0;
    for (const RightDef& r : rights()) {
        QComboBox* box = w->box(QString::fromLatin1(r.column));
        EXPECT_TRUE(box->isEnabled());
        // The counter does not advance for C_REPASSE, so the other 123 boxes get Sim at 0, 3, 6
        // and so on: 41 Sim and 82 Não, a mix that no user type starts with.
        if (QLatin1String(r.column) != QLatin1String("C_REPASSE"))
            box->setCurrentIndex(i++ % 3 == 0 ? 0 : 1);
    }
    const QHash<QString, QString> shown = shownRights(*w);
    const QHash<QString, QString> master = storedRights("99");
    const QHash<QString, QString> other = storedRights("07");
    click(*w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    const QHash<QString, QString> stored = storedRights("05");
    ASSERT_EQ(stored.size(), 124);
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        EXPECT_EQ(stored.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(storedRights("99"), master);
    EXPECT_EQ(storedRights("07"), other);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SENHA FROM Usuarios WHERE CODIGO = '05'")).toString(), QStringLiteral("SENHA1"));

    // Back to browsing, and the list shows what was written.
    EXPECT_FALSE(w->isEditing());
    EXPECT_FALSE(w->box(QStringLiteral("C_ALUNOS"))->isEnabled());
    EXPECT_TRUE(child<QTableView>(*w, "DBGrid1")->isVisible());
    EXPECT_TRUE(child<QAbstractButton>(*w, "BBNSAIR")->isEnabled());
    // Moving to another user and back refills the boxes from the list, so the values compared are
    // no longer those left over from editing.
    select(*w, "07");
    select(*w, "05");
    EXPECT_EQ(shownRights(*w), shown);
}

TEST_F(UserRights, OnlyTheMasterEditsTheMaster)
{
    // 05 is the logged-in user here and not the master. The refusal comes at SBALTERAR, before
    // anything opens: the list stays visible and the boxes closed.
    loginAs(QStringLiteral("05"));
    auto w = open();
    select(*w, "99");
    click(*w, "SBALTERAR");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Dado não pode ser alterado !"));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("MESTRE"));
    EXPECT_FALSE(w->isEditing());
    EXPECT_TRUE(child<QTableView>(*w, "DBGrid1")->isVisible());
    EXPECT_FALSE(w->box(QStringLiteral("C_ALUNOS"))->isEnabled());

    // His own rights he may edit.
    select(*w, "05");
    click(*w, "SBALTERAR");
    EXPECT_TRUE(w->isEditing());
    EXPECT_EQ(messages().shown().size(), 1);
}

TEST_F(UserRights, AFailedWriteChangesNothingAndCloses)
{
    enum class Failure { Refused, UserGone };
    // The order matters: the second case deletes 05, which the first still needs as a row to
    // select and compare.
    for (Failure failure : { Failure::Refused, Failure::UserGone }) {
        SCOPED_TRACE(failure == Failure::Refused ? "refused" : "user gone");
        messages().clear();
        auto w = open();
        select(*w, "05");
        const QHash<QString, QString> before = storedRights("05");
        click(*w, "SBALTERAR");
        for (const RightDef& r : rights())
            w->box(QString::fromLatin1(r.column))->setCurrentIndex(0);
        if (failure == Failure::Refused) {
            // The database refuses the update.
            DbTest::schemaChanged();
            // SQLite can raise the error inside the trigger; PostgreSQL triggers have to call a
            // function, so one is created first.
            if (engine() == db::Engine::SQLite) {
                db().exec(QStringLiteral("CREATE TRIGGER QV_RECUSA BEFORE UPDATE ON Usuarios "
                                         "BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
            } else {
                db().exec(QStringLiteral("CREATE OR REPLACE FUNCTION qv_recusa() RETURNS trigger AS "
                                         "$$ BEGIN RAISE EXCEPTION 'recusado'; END $$ LANGUAGE plpgsql"));
                db().exec(QStringLiteral("CREATE TRIGGER qv_recusa BEFORE UPDATE ON Usuarios FOR EACH ROW "
                                         "EXECUTE FUNCTION qv_recusa()"));
            }
        } else {
            // Deleted by another workstation while the boxes were open.
            openConnection()->exec(QStringLiteral("DELETE FROM Usuarios WHERE CODIGO = '05'"));
        }
        click(*w, "BBNCONFIRMA");
        // Both failures give the same message. An update of a deleted row raises no database
        // error, it just matches nothing, so the missing row has to be noticed separately and must
        // not be inserted anew.
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Gravando na tabela !"));
        EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Usuarios"));
        qv::test::settle();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(db().transactionDepth(), 0);
        if (failure == Failure::Refused) {
            EXPECT_EQ(storedRights("05"), before);
            // Without the drop the trigger would still be there in the next turn. PostgreSQL needs
            // the table named, SQLite does not.
            db().exec(engine() == db::Engine::SQLite ? QStringLiteral("DROP TRIGGER QV_RECUSA")
                                                     : QStringLiteral("DROP TRIGGER qv_recusa ON Usuarios"));
        } else {
            EXPECT_TRUE(storedRights("05").isEmpty()); // not brought back
        }
    }
}

TEST_F(UserRights, DoubleClickFlipsOneBoxAndTypingChoosesNothing)
{
    db().exec(QStringLiteral("UPDATE Usuarios SET E_REFUNCIONARIO = NULL WHERE CODIGO = '05'"));
    auto w = open();
    select(*w, "05");
    click(*w, "RBCADASTROPRINC");
    QComboBox* alunos = w->box(QStringLiteral("C_ALUNOS"));
    QTest::mouseDClick(alunos, Qt::LeftButton);
    EXPECT_EQ(alunos->currentText(), QStringLiteral("Sim")); // browsing: the boxes are closed

    click(*w, "SBALTERAR");
    QTest::mouseDClick(alunos, Qt::LeftButton);
    EXPECT_EQ(alunos->currentText(), QStringLiteral("Não"));
    QTest::mouseDClick(alunos, Qt::LeftButton);
    EXPECT_EQ(alunos->currentText(), QStringLiteral("Sim"));
    // An ordinary combo box would take n as a jump to Não and the space as opening its list; here
    // neither changes the value. The arrow keys still choose, and Delete does not empty the box.
    QTest::keyClicks(alunos, QStringLiteral("n "));
    EXPECT_EQ(alunos->currentText(), QStringLiteral("Sim"));
    QTest::keyClick(alunos, Qt::Key_Down);
    EXPECT_EQ(alunos->currentText(), QStringLiteral("Não"));
    QTest::keyClick(alunos, Qt::Key_Delete);
    EXPECT_EQ(alunos->currentText(), QStringLiteral("Não"));

    click(*w, "RadioButton7");
    click(*w, "RBESTABELECE");
    QComboBox* empty = w->box(QStringLiteral("E_REFUNCIONARIO"));
    EXPECT_EQ(empty->currentText(), QString());
    QTest::mouseDClick(empty, Qt::LeftButton);
    EXPECT_EQ(empty->currentText(), QStringLiteral("Sim"));

    click(*w, "RBFINANCEIRO");
    QComboBox* contas = w->box(QStringLiteral("F_RECONTASAPAGAR"));
    QTest::mouseDClick(contas, Qt::LeftButton);
    EXPECT_EQ(contas->currentText(), QStringLiteral("Não")); // this box has no double click: the list opens
    contas->hidePopup();

    click(*w, "RBMARKETING");
    for (const char* column : { "Tele_inadimplentes", "Tele_Visitantes" }) {
        const QHash<QString, QString> before = shownRights(*w);
        QTest::mouseDClick(w->box(QString::fromLatin1(column)), Qt::LeftButton);
        const QHash<QString, QString> after = shownRights(*w);
        // Compares two truths for each right: whether it changed and whether it is the clicked
        // column. A change elsewhere fails, and so does a clicked box that stayed as it was.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(after.value(it.key()) != it.value(), it.key() == QLatin1String(column)) << it.key().toStdString();
    }
}

TEST_F(UserRights, EnterFollowsThePage)
{
    struct Step {
        const char* menu;
        const char* page;
        const char* from;
        const char* to; // a column, or the page whose "Retorna" comes next
    };
    // C_BOLSISTA and C_VISITANTE both lead to C_REPASSE, so Enter follows a route of its own and
    // not simply the next box. The end of a page's route is its return button.
    const Step steps[] = {
        { "RBPRINCIPAL", "RBCADASTROPRINC", "C_ALUNOS", "C_EXCLUI_ALUNOS" },
        { "RBPRINCIPAL", "RBCADASTROPRINC", "C_BOLSISTA", "C_REPASSE" },
        { "RBPRINCIPAL", "RBCADASTROPRINC", "C_VISITANTE", "C_REPASSE" },
        { "RBPRINCIPAL", "RBCADASTROPRINC", "ALT_USU_RECEP", "PNLCADASTROPRINC" },
        { "RBPRINCIPAL", "RBMOVIMENTACAO", "LX_ANTERIORES", "R_RECEBE_DESC_MATRICULA" },
        { "RadioButton7", "RBESTABELECE", "E_REFUNCIONARIO", "E_REPAGFUNCIONARIO" },
        { "RadioButton7", "RBESTABELECE", "E_REPAGFUNCIONARIO", "PNLESTABELECE" }, // without the evaluation integration
        { "RadioButton7", "RBMARKETING", "MARKETING_VISITANTES", "Tele_Ausentes" },
        { "RadioButton7", "RBMARKETING", "Gestor_Marketing", "PNLMARKETING" },
    };
    db().exec(QStringLiteral("UPDATE Sacvar SET INTEGRACAO_AVALIACAO = 'Não'"));
    for (bool integrated : { false, true }) {
        SCOPED_TRACE(integrated ? "integrated" : "not integrated");
        // The setting is written before open(), so the editor created in this turn starts with it;
        // the window of the turn before is already destroyed.
        if (integrated)
            db().exec(QStringLiteral("UPDATE Sacvar SET INTEGRACAO_AVALIACAO = 'Sim'"));
        auto w = open();
        select(*w, "05");
        click(*w, "SBALTERAR");
        for (const Step& s : steps) {
            click(*w, s.menu);
            click(*w, s.page);
            QString to = QString::fromLatin1(s.to);
            // The one step here that depends on the setting: Enter on E_REPAGFUNCIONARIO goes on
            // to E_REAVALIACAO when it is Sim, and straight to the page's return button when it is
            // Não.
            if (integrated && QLatin1String(s.from) == QLatin1String("E_REPAGFUNCIONARIO"))
                to = QStringLiteral("E_REAVALIACAO");
            QComboBox* from = w->box(QString::fromLatin1(s.from));
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Return);
            // Targets starting with PNL are pages, looked up by their return button; the others
            // are columns. The casts give both branches the same type, which the conditional
            // operator needs.
            QWidget* expected = to.startsWith(QLatin1String("PNL")) ? static_cast<QWidget*>(w->returnButton(to))
                                                                    : static_cast<QWidget*>(w->box(to));
            EXPECT_EQ(w->focusWidget(), expected) << s.from << " -> " << to.toStdString();
        }
    }
}

TEST_F(UserRights, UnreadableSettingsCloseTheEditor)
{
    db().exec(QStringLiteral("DROP TABLE Sacvar"));
    DbTest::schemaChanged();
    qv::test::LoggedErrors logged;
    auto w = open();
    // The user sees two messages, with Controle as the detail of the first; the table name Sacvar
    // goes to the log.
    EXPECT_EQ(
        messages().texts(), (QStringList { QStringLiteral("Abertura de tabela !"), QStringLiteral("Registro já alocado") }));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Controle"));
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].contains(QStringLiteral("Sacvar"), Qt::CaseInsensitive)) << logged.lines()[0].toStdString();
    qv::test::settle();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(UserRights, AListOfUsersThatCannotBeReadIsToldNotCutShort)
{
    if (engine() != db::Engine::SQLite)
        GTEST_SKIP() << "a server keeps its own files";
    const QString digits = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (int i = 0; i < 200; ++i) {
        // The codes run from A0 to FJ: 0 gives A0, 35 gives AZ, 36 gives B0, and 199 gives F (199
        // / 36 = 5 past A) with J (remainder 19). They begin with a letter, so none collides with
        // 05 or 99.
        const QString code = QString(digits[10 + i / 36]) + digits[i % 36];
        db::Values v { { QStringLiteral("CODIGO"), code }, { QStringLiteral("NOME"), QStringLiteral("USUÁRIO ") + code },
            { QStringLiteral("TIPO_USUARIO"), QStringLiteral("RECEPCIONISTA") } };
        v.append(initialRights(QStringLiteral("RECEPCIONISTA")));
        db::insertRow(db(), QStringLiteral("Usuarios"), v);
    }
    qv::test::damageTable(link().file, QStringLiteral("Usuarios"));
    // A fatal assertion inside a helper ends just that helper, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());

    // A new connection has to read the damaged file, whereas db() may still hold pages in memory
    // from before.
    auto desk = openConnection(QStringLiteral("desk"));
    qv::test::LoggedErrors logged;
    // The window is not shown: the list is read in the constructor, so the message is there
    // already.
    TFRMREPARAMETRIZACAODOUSUARIO w(*desk);
    EXPECT_EQ(messages().texts().value(0), QStringLiteral("Abertura de tabela !"));
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Usuarios"));
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].contains(QStringLiteral("malformed"))) << logged.lines()[0].toStdString();
}

TEST_F(UserRights, OpenedModallyFromTheBackOffice)
{
    auto main = std::make_unique<TFRMSAPRINCIPAL>();
    main->show();
    ASSERT_TRUE(main->FormShow(&db()));
    loginAs(QStringLiteral("99"));
    ASSERT_TRUE(main->isItemAvailable(QStringLiteral("MNREPARAMETRIZACAODOUSUARIO")));
    bool seen = false;
    // openEntry() returns after the modal editor has closed, so the checks on the open window run
    // from a timer set beforehand. The flag seen proves that they ran, since a lambda that was not
    // called would fail nothing.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TFRMREPARAMETRIZACAODOUSUARIO*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        seen = true;
        EXPECT_EQ(globals().JANELAS_ABERTAS, 1);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Nível de Acesso do Usuário"));
        QTest::keyClick(editor, Qt::Key_Escape); // only "Sair" closes it
        EXPECT_TRUE(editor->isVisible());
        editor->findChild<QToolButton*>(QStringLiteral("BBNSAIR"))->click();
    });
    main->openEntry(QStringLiteral("MNREPARAMETRIZACAODOUSUARIO"));
    EXPECT_TRUE(seen);
    EXPECT_EQ(globals().JANELAS_ABERTAS, 0);
    EXPECT_TRUE(main->menuItem(QStringLiteral("MNREPARAMETRIZACAODOUSUARIO"))->isEnabled());
    EXPECT_EQ(main->openWindow(QStringLiteral("TFRMREPARAMETRIZACAODOUSUARIO")), nullptr);
    EXPECT_TRUE(messages().shown().isEmpty());
}

} // namespace

} // namespace usersrights_dbtest
