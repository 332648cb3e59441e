#include "core/messages.h"
#include "members/photocapture.h"
#include "members/photostore.h"
#include "platform/media/camera.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/otheracademy.h"
#include "support/safolder.h"
#include "support/widgets.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

// Its own namespace: the folder's test files are compiled together.
namespace photocapture_test {

using namespace qv;
using namespace qv::members;
using qv::test::messages;

namespace {

const QString kCode = QStringLiteral("0000012345");

// The capture window over a camera that the test drives, in an SA folder of
// its own.
class PhotoCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        media::setCameraFactory([this]() -> std::unique_ptr<media::FrameSource> {
            auto camera = std::make_unique<media::StillFrameSource>(cameraPresent_);
            camera_ = camera.get();
            return camera;
        });
        picture_.resize(110, 130);
        messages().clear();
    }
    void TearDown() override { media::setCameraFactory({}); }
    std::unique_ptr<PhotoCaptureWindow> open(bool storeTakes = true)
    {
        auto w = std::make_unique<PhotoCaptureWindow>(memberCapture(kCode, &picture_, [this, storeTakes](const QByteArray& b) {
            if (!storeTakes)
                return false;
            stored_ = b;
            return true;
        }));
        w->show();
        test::settle();
        return w;
    }
    QToolButton* confirma(QWidget& w) { return w.findChild<QToolButton*>(QStringLiteral("BBNCONFIRMA")); }
    void frame(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        camera_->push(image);
        test::settle();
    }
    QString scratch() const { return sa_.path() + QStringLiteral("/") + kCode + QStringLiteral(".jpg"); }

    QTemporaryDir sa_;
    test::SaPointedAt pointed_ { sa_.path() };
    bool cameraPresent_ = true;
    media::StillFrameSource* camera_ = nullptr;
    QLabel picture_;
    QByteArray stored_;
};

// Confirma waits for the first frame; then the stored bytes are a JPEG of
// the frame's size, the opener shows them, and the scratch file is gone.
TEST_F(PhotoCapture, ConfirmaStoresTheFrameAtTheDevicesSize)
{
    auto w = open();
    EXPECT_EQ(w->objectName(), QStringLiteral("TFRMCAPTURA"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Captura Foto"));
    EXPECT_FALSE(confirma(*w)->isEnabled());
    frame(640, 480);
    ASSERT_TRUE(confirma(*w)->isEnabled());
    EXPECT_EQ(captureScratchFile(kCode), QDir::cleanPath(scratch()));
    test::click(*w, "BBNCONFIRMA");
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(messages().shown().isEmpty());
    ASSERT_FALSE(stored_.isEmpty());
    EXPECT_EQ(media::decodeJpeg(stored_).size(), QSize(640, 480));
    EXPECT_FALSE(picture_.pixmap().isNull());
    EXPECT_FALSE(QFile::exists(scratch()));
    EXPECT_FALSE(camera_->running());
}

// The scratch picture's name a link to another academy's database or one of
// its companions: refused with the database's word, nothing of it written
// nor stored.
TEST_F(PhotoCapture, TheScratchNeverReplacesAnotherAcademysFile)
{
    test::expectEachRefused(
        scratch(),
        [&](const QString&) {
            messages().clear();
            stored_.clear();
            auto w = open();
            frame(320, 240);
            w->BBNCONFIRMAClick();
            return !stored_.isEmpty()
                || messages().texts() != QStringList { QStringLiteral("Arquivo em uso pelo Banco de Dados !") };
        },
        false);
}

// Retorna stores nothing and leaves no scratch file, not even one an
// earlier run left behind.
TEST_F(PhotoCapture, RetornaStoresNothing)
{
    QFile left(scratch());
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("old");
    left.close();
    auto w = open();
    frame(640, 480);
    test::click(*w, "BBNRETORNA");
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_TRUE(stored_.isEmpty());
    EXPECT_TRUE(picture_.pixmap().isNull());
    EXPECT_FALSE(QFile::exists(scratch()));
    EXPECT_FALSE(camera_->running());
}

// A photo that cannot be written or stored is told, nothing reaches the
// opener, and the window closes without a scratch file.
TEST_F(PhotoCapture, AFailedStoreIsToldAndStoresNothing)
{
    const struct {
        const char* what;
        bool storeTakes;
        bool folderMissing;
    } cases[] = { { "field refuses", false, false }, { "SA folder missing", true, true } };
    test::LoggedErrors logged;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages().clear();
        stored_.clear();
        QTemporaryDir gone;
        std::optional<test::SaPointedAt> missing;
        if (c.folderMissing)
            missing.emplace(gone.path() + QStringLiteral("/nao-existe"));
        auto w = open(c.storeTakes);
        frame(320, 240);
        w->BBNCONFIRMAClick();
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown().first().text, QStringLiteral("Dado INCORRETO !"));
        EXPECT_EQ(messages().shown().first().detail, QStringLiteral("Foto não pode ser salva!"));
        EXPECT_TRUE(stored_.isEmpty());
        EXPECT_TRUE(picture_.pixmap().isNull());
        EXPECT_FALSE(QFile::exists(captureScratchFile(kCode)));
        EXPECT_FALSE(w->isVisible());
        missing.reset();
    }
    EXPECT_EQ(logged.lines().size(), 1);
}

// Without a camera the window says so, Confirma stays off and nothing is stored.
TEST_F(PhotoCapture, WithoutACameraTheWindowSaysSo)
{
    cameraPresent_ = false;
    auto w = open();
    EXPECT_FALSE(w->hasCamera());
    EXPECT_FALSE(confirma(*w)->isEnabled());
    EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("Image"))->text().contains(QStringLiteral("Nenhuma câmera")));
    if (const QByteArray folder = qgetenv("QV_SCREENS"); !folder.isEmpty())
        w->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/23-capture-nocamera.png"));
    w->BBNCONFIRMAClick();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(stored_.isEmpty());
    test::click(*w, "BBNRETORNA");
}

// The visitor's and the employee's windows are the same window, configured.
TEST_F(PhotoCapture, TheVisitorAndEmployeeWindowsAreConfigurations)
{
    const auto store = [](const QByteArray&) { return true; };
    const struct {
        PhotoCaptureConfig config;
        const char* windowClass;
        QSize size;
        const char* confirm;
    } cases[] = { { visitorCapture(kCode, &picture_, store), "TFRMCAPTURAVISITANTE", { 298, 370 }, "BBNCONFIRMA" },
        { employeeCapture(kCode, &picture_, store), "TFRMCAPTURAFUNC", { 298, 366 }, "BitBtn2" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowClass);
        PhotoCaptureWindow w(c.config);
        w.show();
        frame(640, 480);
        EXPECT_EQ(w.objectName(), QString::fromLatin1(c.windowClass));
        EXPECT_EQ(w.size(), c.size);
        ASSERT_NE(w.findChild<QToolButton*>(QString::fromLatin1(c.confirm)), nullptr);
        EXPECT_TRUE(w.findChild<QToolButton*>(QString::fromLatin1(c.confirm))->isEnabled());
        if (const QByteArray folder = qgetenv("QV_SCREENS"); !folder.isEmpty() && c.size.height() == 370)
            w.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/23-capture-visitor.png"));
    }
}

} // namespace

} // namespace photocapture_test
