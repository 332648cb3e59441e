#include "followup/labelwindows.h"
#include "support/otheracademy.h"
#include "support/safolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace labelfile_test {

using namespace qv;

// The academy's label file a link to another academy's database or one of
// its companions: refused with the database's word, nothing of it written.
TEST(AcademyLabelFile, NeverReplacesAnotherAcademysFile)
{
    QTemporaryDir sa;
    const test::SaPointedAt pointed(sa.path());
    const QStringList lines { QStringLiteral("Academia Ação"), QStringLiteral("Rua 1") };
    test::expectEachRefused(
        QDir(sa.path()).filePath(QStringLiteral("Etiquetas.txt")),
        [&](const QString&) { return followup::writeAcademyLabel(lines).refusal != files::Refusal::Database; }, false);
    ASSERT_TRUE(followup::writeAcademyLabel(lines));
    EXPECT_EQ(followup::readAcademyLabel().value_or(QStringList()), lines);
}

} // namespace labelfile_test
