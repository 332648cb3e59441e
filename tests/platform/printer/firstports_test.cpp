#include "core/paths.h"
#include "platform/printer/firstports.h"
#include "platform/printer/printerport.h"
#include "support/safolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace firstports_test {

using namespace qv;

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fresh SA folder on a machine without /dev/lp0: portas.txt sends LPT1 to
// a file of the SA folder, told once; the receipt port then prints there. A
// second call, or a portas.txt already there, writes nothing.
TEST(FirstPorts, AnAbsentReceiptPortGoesToAFileOfTheSaFolderAndAnExistingPortasTxtIsNeverTouched)
{
    if (QFileInfo::exists(QStringLiteral("/dev/lp0")))
        GTEST_SKIP() << "this machine has /dev/lp0";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const test::SaPointedAt sa(dir.path());
    const auto told = printer::sendAbsentPortToFile(QStringLiteral("LPT1"));
    ASSERT_TRUE(told.has_value());
    const QString file = QDir(dir.path()).filePath(QStringLiteral("impressora-LPT1.txt"));
    EXPECT_TRUE(told->contains(file)) << told->toStdString();
    EXPECT_EQ(printer::portDevicePath(QStringLiteral("LPT1")), file);
    EXPECT_TRUE(printer::portFileMayBeCreated(QStringLiteral("LPT1")));
    const QByteArray written = contentsOf(saPath(QStringLiteral("portas.txt")));
    EXPECT_FALSE(printer::sendAbsentPortToFile(QStringLiteral("LPT1")).has_value()) << "told twice";
    EXPECT_EQ(contentsOf(saPath(QStringLiteral("portas.txt"))), written);

    // A portas.txt of the person's own is never touched, whatever it says.
    QFile::remove(saPath(QStringLiteral("portas.txt")));
    {
        QFile own(saPath(QStringLiteral("portas.txt")));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("# nada\n");
    }
    EXPECT_FALSE(printer::sendAbsentPortToFile(QStringLiteral("LPT1")).has_value());
    EXPECT_EQ(contentsOf(saPath(QStringLiteral("portas.txt"))), QByteArray("# nada\n"));
    EXPECT_EQ(printer::portDevicePath(QStringLiteral("LPT1")), QStringLiteral("/dev/lp0"));
}

// A port given as a path, or one whose device is there, is left alone.
TEST(FirstPorts, APortGivenAsAPathOrPresentIsLeftAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const test::SaPointedAt sa(dir.path());
    EXPECT_FALSE(printer::sendAbsentPortToFile(QStringLiteral("/dev/null")).has_value());
    EXPECT_FALSE(printer::sendAbsentPortToFile(QStringLiteral("USBX")).has_value());
    EXPECT_FALSE(QFileInfo::exists(saPath(QStringLiteral("portas.txt"))));
}

} // namespace

} // namespace firstports_test
