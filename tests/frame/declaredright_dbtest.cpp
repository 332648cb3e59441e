#include "frame/upgrade.h"
#include "platform/db/rows.h"
#include "platform/ui/functionwindows.h"
#include "support/dbfixture.h"

// Its own namespace: the folder's test files are compiled together.
namespace declaredright_dbtest {

using namespace qv;
using namespace qv::frame;

namespace {

class DeclaredRight : public qv::test::DbTest { };

// A window's right declared with a step number the upgrade has not seen is
// all it takes: the step is made, marked by the right's column, and brings
// an older users table up with 'Sim' for administrators, 'Não' for others.
// The database here was made before the right was declared: an older one.
TEST_F(DeclaredRight, ARightOfANewStepIsAddedToAnOlderDatabase)
{
    const int number = upgrade::steps().last().number + 1;
    ui::FunctionWindows::global().declareRights(
        { { 99990, "T_DECLARADO", "Declarado", "Retaguarda", "Utilitários", "", "", "a test's right", 1, true, number } });

    const upgrade::Step& own = upgrade::steps().last();
    EXPECT_EQ(own.number, number);
    EXPECT_EQ(own.markerTable.toUpper(), QStringLiteral("USUARIOS"));
    EXPECT_EQ(own.markerColumn, QStringLiteral("T_DECLARADO"));
    ASSERT_EQ(own.changes.size(), 1);
    EXPECT_EQ(own.changes.first().kind, upgrade::Change::Kind::Right);

    db::insertRow(db(), QStringLiteral("Usuarios"),
        { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("NOME"), QStringLiteral("RECEPCAO") },
            { QStringLiteral("TIPO_USUARIO"), QStringLiteral("RECEPCIONISTA") } });
    EXPECT_FALSE(upgrade::isCurrent(db()));
    const upgrade::Result result = upgrade::run(db());
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.ran.contains(number));
    EXPECT_TRUE(upgrade::isCurrent(db()));
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT T_DECLARADO FROM Usuarios WHERE CODIGO = '99'")).toString(), QStringLiteral("Sim"));
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT T_DECLARADO FROM Usuarios WHERE CODIGO = '01'")).toString(), QStringLiteral("Não"));
}

} // namespace

} // namespace declaredright_dbtest
