#include "core/globals.h"
#include "frame/menus.h"
#include "platform/ui/userstable.h"
#include "shell/accesslocal.h"
#include "shell/usuarios.h"
#include "support/dbfixture.h"

#include <QCloseEvent>
#include <QHash>
#include <QSet>

// Its own namespace: the folder's test files are compiled together.
namespace rights_dbtest {

using namespace qv;
using namespace qv::frame;
using namespace qv::shell;

namespace {

class Rights : public qv::test::DbTest { };

// The start refuses an entry whose right no file declares; what it does not
// see is a right declared on another page than its entry's: the rights
// editor would show it where nobody granting that entry looks.
TEST_F(Rights, EveryRightOfTheMenusIsAColumnAndInTheRightsData)
{
    QSet<QString> seen, ofTheMenus;
    for (const MenuEntry& e : menuEntries())
        if (*e.right && e.bar != MenuEntry::Bar::Atalho)
            ofTheMenus << QString::fromLatin1(e.right);
    for (const MenuEntry& e : menuEntries()) {
        if (!*e.right)
            continue;
        const QString right = QString::fromLatin1(e.right);
        const RightDef* r = findRight(right);
        ASSERT_NE(r, nullptr) << e.item << " " << e.right;
        EXPECT_TRUE(db().dialect().columnExists(db(), QStringLiteral("Usuarios"), right)) << e.right;
        if (e.bar == MenuEntry::Bar::Atalho) {
            // A shortcut's right is granted with the menu entry it shares it with.
            EXPECT_TRUE(ofTheMenus.contains(right)) << e.item << " " << e.right;
        } else {
            EXPECT_EQ(QString::fromUtf8(r->menu),
                e.bar == MenuEntry::Bar::Principal ? QStringLiteral("Principal") : QStringLiteral("Retaguarda"))
                << e.item << " " << e.right;
            EXPECT_EQ(QString::fromUtf8(r->page), QString::fromUtf8(e.path).section(u'|', 0, 0)) << e.item << " " << e.right;
        }
        seen << right;
    }
    EXPECT_GT(seen.size(), 100);
}

TEST_F(Rights, TheRightsData)
{
    EXPECT_EQ(rights().size(), 124);
    int plain = 0, upgrade = 0;
    QSet<QString> columns;
    for (const RightDef& r : rights()) {
        plain += r.unicode ? 0 : 1;
        upgrade += r.addedByUpgrade ? 1 : 0;
        columns << QString::fromLatin1(r.column).toUpper();
    }
    EXPECT_EQ(plain, 14);
    EXPECT_EQ(upgrade, 9);
    // No column twice as the database names columns, whatever their case:
    // the users table holds its own six and one a right.
    EXPECT_EQ(columns.size(), 124);
    QHash<QString, int> inTable;
    const QStringList table = db().dialect().columnNames(db(), QStringLiteral("Usuarios"));
    for (const QString& column : table)
        ++inTable[column.toUpper()];
    for (const QString& column : columns)
        EXPECT_EQ(inTable.value(column), 1) << column.toStdString();
    EXPECT_EQ(table.size(), 6 + 124) << table.join(u' ').toStdString();
    EXPECT_EQ(findRight(QStringLiteral("U_RESTAURACAODOBACKUP"))->grantedTo, 0u);
    EXPECT_EQ(findRight(QStringLiteral("C_ALUNOS"))->grantedTo, unsigned(ADMINISTRADOR | GERENTE | RECEPCIONISTA));
}

TEST_F(Rights, NewDatabaseHasTheMasterUserWithEveryRight)
{
    db::Query q(db(), QStringLiteral("SELECT * FROM Usuarios"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.text(QStringLiteral("CODIGO")), QStringLiteral("99"));
    EXPECT_EQ(q.text(QStringLiteral("SENHA")), QString::fromLatin1(MASTER_FIRST_PASSWORD));
    EXPECT_EQ(q.text(QStringLiteral("TIPO_USUARIO")), QStringLiteral("ADMINISTRADOR"));
    for (const RightDef& r : rights())
        EXPECT_EQ(q.text(QString::fromLatin1(r.column)), QStringLiteral("Sim")) << r.column;
    EXPECT_FALSE(q.next());
    // Two workstations cannot register the same code.
    EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO Usuarios (CODIGO, NOME) VALUES ('99', 'OUTRO')")), db::DbError);
}

TEST_F(Rights, SwitchDialogIgnoresAltF4)
{
    ui::UsersTable users([this] { return &db(); });
    ASSERT_TRUE(users.open());
    TPDLGACESSOLOCAL dialog(users, {});
    dialog.show();
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Acesso Local"));
}

} // namespace

} // namespace rights_dbtest
