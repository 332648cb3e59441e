#include "platform/media/accesscontrol.h"
#include "platform/media/camera.h"
#include "support/hang.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace camera_test {

using namespace qv;

namespace {

QImage frame(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The photo is a baseline JPEG of the frame's own size: it decodes to the
// frame, and carries the baseline frame marker, not the progressive one.
TEST(Camera, PhotosAreBaselineJpegsOfTheFramesSize)
{
    for (const QSize size : { QSize(640, 480), QSize(1280, 720), QSize(278, 320) }) {
        SCOPED_TRACE(size.width());
        const QByteArray jpeg = media::encodeJpeg(frame(size.width(), size.height(), QColor(200, 40, 40)));
        ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
        EXPECT_TRUE(jpeg.contains("\xFF\xC0"));
        EXPECT_FALSE(jpeg.contains("\xFF\xC2"));
        const QImage back = media::decodeJpeg(jpeg);
        EXPECT_EQ(back.size(), size);
        // Quality 90 keeps a flat colour within a few steps.
        const QColor c = back.pixelColor(size.width() / 2, size.height() / 2);
        EXPECT_NEAR(c.red(), 200, 6);
        EXPECT_NEAR(c.green(), 40, 6);
    }
    EXPECT_TRUE(media::encodeJpeg(QImage()).isEmpty());
}

// Only JPEG pictures are photos: a PNG or a text is refused.
TEST(Camera, OnlyJpegBytesDecode)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(frame(10, 10, Qt::blue));
    EXPECT_TRUE(media::decodeJpeg(png).isNull());
    EXPECT_TRUE(media::decodeJpeg("not a picture").isNull());
    EXPECT_TRUE(media::decodeJpeg({}).isNull());
}

// The frame taken is a copy: frames arriving afterwards, from the
// streaming thread, do not change it.
TEST(Camera, ATakenFrameIsNotChangedByLaterFrames)
{
    media::StillFrameSource source;
    EXPECT_TRUE(source.currentFrame().isNull());
    source.push(frame(64, 48, Qt::red)); // not started: no frame
    EXPECT_TRUE(source.currentFrame().isNull());
    ASSERT_TRUE(source.start());
    source.push(frame(64, 48, Qt::red));
    const QImage taken = source.currentFrame();
    QThread* streaming = QThread::create([&source] {
        for (int i = 0; i < 50; ++i)
            source.push(frame(32, 24, Qt::green));
    });
    streaming->start();
    streaming->wait();
    delete streaming;
    EXPECT_EQ(taken.size(), QSize(64, 48));
    EXPECT_EQ(taken.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(source.currentFrame().size(), QSize(32, 24));
    EXPECT_FALSE(media::StillFrameSource(false).start());
}

// The access-control program hears of a capture when it listens; when
// nobody listens nothing happens and the window does not wait.
TEST(AccessControl, NotifiesAListenerAndIsANoOpWithout)
{
    const QString name = QStringLiteral("qv-access-%1").arg(QCoreApplication::applicationPid());
    media::setAccessControlServer(name);
    EXPECT_FALSE(media::notifyAccessControl(0));

    QLocalServer server;
    ASSERT_TRUE(server.listen(name));
    EXPECT_TRUE(media::notifyAccessControl(0));
    ASSERT_TRUE(server.waitForNewConnection(test::kHangMs));
    QLocalSocket* program = server.nextPendingConnection();
    if (program->bytesAvailable() == 0)
        program->waitForReadyRead(test::kHangMs);
    EXPECT_EQ(program->readAll(), QByteArray("0\n"));
    media::setAccessControlServer(QString());
}

} // namespace

} // namespace camera_test
