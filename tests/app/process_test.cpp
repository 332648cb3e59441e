#include "program.h"

// Its own namespace: the folder's test files are compiled together.
namespace process_test {

namespace {

using Program = qv::test::Program;

TEST_F(Program, ALoginThatFailsThreeTimesEndsTheProcess)
{
    // Three unregistered codes, each message answered with Enter, then "Usuário sem acesso !".
    EXPECT_EQ(run(QStringLiteral("11\n\n12\n\n13\n\n\n")), 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(sa).filePath(QStringLiteral("PDR.txt")))) << "the login never ran";
    // An installed program's folder is not writable, and workstations on one machine share it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("quorvale") });

    // The next start gets past the single-instance check (a second copy would
    // end at once with 0) and reaches the login: three wrong passwords.
    EXPECT_EQ(run(QStringLiteral("99\nAAAAAA\n\nBBBBBB\n\nCCCCCC\n\n\n")), 1);
}

TEST_F(Program, ParametersWithoutTheirRowAreToldBeforeTheProcessEnds)
{
    change(QStringLiteral("DELETE FROM Sacvar"));
    // With no key to answer it, the message waits on screen: the program did not end unheard.
    EXPECT_EQ(run(QString(), 12000), -1);
    stopAll();
    // Its OK ends the process.
    EXPECT_EQ(run(QStringLiteral("\n")), 1);
}

} // namespace

} // namespace process_test
