#include "core/exceptionlog.h"
#include "support/dbfixture.h"
#include "support/safolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace exceptionlog_test {

namespace {

TEST(ExceptionLog, ACauseTheSaFolderCannotTakeGoesToStandardError)
{
    QTemporaryDir dir;
    // A file where the SA folder should be: nothing can be written there.
    const QString notAFolder = dir.filePath(QStringLiteral("SA"));
    QFile f(notAFolder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QString written;
    {
        const qv::test::SaPointedAt pointed(notAFolder);
        qv::test::LoggedErrors watched;
        testing::internal::CaptureStderr();
        qv::exceptionlog::append(QStringLiteral("não foi possível gravar PDR.txt"));
        written = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
    }
    EXPECT_TRUE(written.contains(QStringLiteral(":não foi possível gravar PDR.txt"))) << written.toStdString();
}

} // namespace

} // namespace exceptionlog_test
