/*
 * Drives the window that copies active members from the main database into a second one, the
 * portal, and checks what arrives there and what the user is told. The fixture puts one member
 * into the main database; the tests that have a portal build it as a side database and hand its
 * connection to the window. ABRE_TABELAS comes first and says whether the window can be used, then
 * a click on the confirm button runs the copy.
 */
#include "classes/portalcopywindow.h"
#include "core/globals.h"
#include "core/messages.h"
#include "members/portal.h"
#include "platform/db/rows.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace portalcopywindow_dbtest {

namespace {

class PortalCopyWindow : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        globals().NUMERO_CLIENTE = 123;
        db().exec(QStringLiteral("UPDATE Sacvar SET ACADEMIA = 'ACADEMIA TESTE'"));
        // The CPF is stored with its punctuation, while the first test finds the copied row by the
        // eleven bare digits 52998224725, so the copy has to strip dots and dash.
        db::insertRow(db(), QStringLiteral("AlunosAtivos"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("000001") }, { QStringLiteral("NOME"), QStringLiteral("ANA") },
                { QStringLiteral("CPF"), QStringLiteral("529.982.247-25") },
                { QStringLiteral("DATA_CADASTRADO"), QDate::currentDate() } });
    }
    static QWidget* child(QWidget& w, const char* name) { return w.findChild<QWidget*>(QString::fromLatin1(name)); }

    GlobalsOverride globals_;
    QTemporaryDir dir_;
};

TEST_F(PortalCopyWindow, CopiesThePeriodsMembersAndShowsTheEnd)
{
    // Locals are destroyed in reverse order, so the portal outlives the window that was given a
    // pointer to its connection.
    qv::test::SideDatabase portal(engine(), dir_.path(), QStringLiteral("Mirrowick"), members::portalSchema());
    classes::TFRMATUALIZARCADASTROALUNOSWEB w(db(), &portal.db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    EXPECT_EQ(
        static_cast<QLineEdit*>(child(w, "EDTDATAFINAL"))->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(static_cast<QLabel*>(child(w, "LBLALUNOS"))->text(), QStringLiteral("1"));
    // This test never shows the window, so isVisible() would be false before and after the copy;
    // isVisibleTo() tells the two states apart.
    EXPECT_FALSE(child(w, "LBLFIM")->isVisibleTo(&w));
    static_cast<QPushButton*>(child(w, "BBNCONFIRMA"))->click();
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_TRUE(child(w, "LBLFIM")->isVisibleTo(&w));
    EXPECT_FALSE(child(w, "BBNCONFIRMA")->isEnabled()) << "one copy per opening";
    EXPECT_TRUE(child(w, "BBNRETORNA")->isEnabled());
    EXPECT_EQ(
        portal.db().scalar(QStringLiteral("SELECT Nome FROM Alunos WHERE cliente = 123 AND CPF = '52998224725'")).toString(),
        QStringLiteral("ANA"));
    if (!qEnvironmentVariable("QV_SCREENS").isEmpty())
        w.grab().save(QStringLiteral("/tmp/portalcopy.png"));
}

TEST_F(PortalCopyWindow, WithoutThePortalTheWindowDoesNotOpen)
{
    classes::TFRMATUALIZARCADASTROALUNOSWEB w(db(), nullptr);
    qv::test::LoggedErrors logged;
    EXPECT_FALSE(w.ABRE_TABELAS());
    ASSERT_EQ(messages().shown().size(), 2);
    EXPECT_EQ(messages().shown()[0].text, MENSAGENS(64));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Controle Portal"));
    EXPECT_EQ(messages().shown()[1].text, MENSAGENS(0));
}

TEST_F(PortalCopyWindow, AFailedCopyIsToldAndClosesTheWindow)
{
    // A portal whose member table lacks a column the copy writes.
    static const db::ColumnSpec clientes[] = { { "cod_cliente", "int", nullptr }, { "academia", "varchar(200)", nullptr } };
    // Nome is the column left out, the one the first test reads back after a good copy.
    static const db::ColumnSpec alunos[]
        = { { "ID", "identity", nullptr }, { "CPF", "varchar(11)", nullptr }, { "cliente", "int", nullptr } };
    db::SchemaRegistry broken;
    broken.add(db::tableFromSpecs(QStringLiteral("clientes"), clientes));
    broken.add(db::tableFromSpecs(QStringLiteral("alunos"), alunos));
    qv::test::SideDatabase portal(engine(), dir_.path(), QStringLiteral("Mirrowick"), broken);
    classes::TFRMATUALIZARCADASTROALUNOSWEB w(db(), &portal.db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    // Shown first, because a window that was never shown would pass the isVisible() check below
    // without having closed.
    w.show();
    qv::test::LoggedErrors logged;
    static_cast<QPushButton*>(child(w, "BBNCONFIRMA"))->click();
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, MENSAGENS(6));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Problema no Banco de Dados ou Problema na Internet!"));
    EXPECT_FALSE(w.isVisible());
    // The missing column is in alunos, yet clientes must stay empty too: the writes to both tables
    // stand or fall together.
    EXPECT_EQ(portal.db().scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(), 0) << "rolled back";
}

} // namespace

} // namespace portalcopywindow_dbtest

} // namespace qv::test
