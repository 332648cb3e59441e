/*
 * Checks which database the collective classes are read from: the main one, or a side database
 * reached through a .udl link file in a temporary folder. Each test sets the global switch, calls
 * ClassData::open and looks at the connection and at the reason given back. The fixture points the
 * program at the temporary folder in SetUp, so a link file is written from the test body, after
 * that.
 */
#include "classes/classdata.h"
#include "core/globals.h"
#include "core/paths.h"
#include "members/portal.h"
#include "support/dbfixture.h"
#include "support/safolder.h"

#include <QTemporaryDir>
#include <optional>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace classdata_dbtest {

namespace {

class ClassLocation : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(sa_.isValid());
        // Held in an optional so that the pointing starts only once the folder is known to be
        // valid, and ends in TearDown before the base fixture goes down.
        pointed_.emplace(sa_.path());
    }
    void TearDown() override
    {
        pointed_.reset();
        DbTest::TearDown();
    }
    static int classes(db::Connection& c) { return c.scalar(QStringLiteral("SELECT COUNT(*) FROM AulasColetivas")).toInt(); }

    GlobalsOverride globals_;
    QTemporaryDir sa_;
    std::optional<qv::test::SaPointedAt> pointed_;
};

TEST_F(ClassLocation, OnlyAnExactSimPutsTheClassesInThePortal)
{
    qv::test::SideDatabase portal(engine(), sa_.path(), QStringLiteral("Mirrowick"), members::portalSchema());
    ASSERT_TRUE(portal.link().write(saPath(QStringLiteral("Mirrowick.udl"))));
    // The one class lies in the portal and none in the main database, so a count of 1 or 0 tells
    // which of them answered.
    portal.db().exec(QStringLiteral("INSERT INTO AulasColetivas (Codigo, Cliente) VALUES ('01', 123)"));

    globals().CONTROLE2_AGENDAMENTOAULAPORTAL = QStringLiteral("Sim");
    QString why;
    auto data = classes::ClassData::open(db(), &why);
    ASSERT_TRUE(data) << why.toStdString();
    EXPECT_TRUE(data->onPortal());
    EXPECT_EQ(classes(data->db()), 1);

    // The comparison minds case: "sim", another word and an empty text all leave the classes in
    // the main database. The address check shows that the caller's own connection is handed back,
    // not a second one to the same database.
    for (const char* other : { "sim", "Não", "" }) {
        globals().CONTROLE2_AGENDAMENTOAULAPORTAL = QString::fromUtf8(other);
        auto main = classes::ClassData::open(db());
        ASSERT_TRUE(main) << other;
        EXPECT_FALSE(main->onPortal()) << other;
        EXPECT_EQ(&main->db(), &db()) << other;
        EXPECT_EQ(classes(main->db()), 0) << other;
    }
}

TEST_F(ClassLocation, APortalThatCannotBeOpenedIsTold)
{
    // No link file is written here, so opening fails, and the reason starts with the name of the
    // file that was looked for.
    globals().CONTROLE2_AGENDAMENTOAULAPORTAL = QStringLiteral("Sim");
    QString why;
    EXPECT_FALSE(classes::ClassData::open(db(), &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("Mirrowick.udl: "))) << why.toStdString();
}

} // namespace

} // namespace classdata_dbtest

} // namespace qv::test
