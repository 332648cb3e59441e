/*
 * Hands out the newest picture of a camera and converts pictures to and from JPEG. openCamera()
 * asks the installed factory for a source and falls back to one on Qt Multimedia. Once started,
 * its video sink passes frames to deliver(), which stores them under the lock and posts
 * frameArrived(), and currentFrame() copies the stored one out.
 */
#include "platform/media/camera.h"

#include "platform/progress/progress.h"

#include <QBuffer>
#include <QCamera>
#include <QImageReader>
#include <QImageWriter>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMutexLocker>
#include <QVideoFrame>
#include <QVideoSink>

namespace qv::media {

QImage FrameSource::currentFrame() const
{
    // QImage shares its pixels between copies, so copy() makes a deep one while the lock is still
    // held.
    QMutexLocker hold(&lock_);
    return frame_.copy();
}

void FrameSource::deliver(const QImage& frame)
{
    {
        // The block releases the lock before the signal is posted: the mutex is not recursive, and
        // a listener may call currentFrame() at once.
        QMutexLocker hold(&lock_);
        frame_ = frame.convertToFormat(QImage::Format_RGB888);
    }
    // From the camera's thread: heard on the desk's as every call posted
    // to it, never inside a run.
    progress::later(this, [this] { emit frameArrived(); });
}

namespace {

class QtCamera final : public FrameSource {
public:
    bool start() override
    {
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        if (devices.isEmpty())
            return false;
        camera_ = std::make_unique<QCamera>(devices.first());
        sink_ = std::make_unique<QVideoSink>();
        // The sink may call from the streaming thread: the frame is copied
        // under the lock there and the window hears of it queued.
        connect(
            sink_.get(), &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& f) {
                // A frame that cannot be converted is dropped, so the last good picture stays.
                const QImage image = f.toImage();
                if (!image.isNull())
                    deliver(image);
            },
            Qt::DirectConnection);
        session_.setCamera(camera_.get());
        session_.setVideoSink(sink_.get());
        camera_->start();
        return true;
    }
    void stop() override
    {
        if (camera_)
            camera_->stop();
        // The session holds plain pointers to both objects, so it lets go of them before they are
        // destroyed. A second stop() finds null pointers and does nothing more.
        session_.setCamera(nullptr);
        session_.setVideoSink(nullptr);
        camera_.reset();
        sink_.reset();
    }
    ~QtCamera() override { stop(); }

private:
    QMediaCaptureSession session_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QVideoSink> sink_;
};

FrameSourceFactory& factory()
{
    static FrameSourceFactory f;
    return f;
}

} // namespace

std::unique_ptr<FrameSource> firstCamera()
{
    return std::make_unique<QtCamera>();
}

std::unique_ptr<FrameSource> openCamera()
{
    return factory() ? factory()() : firstCamera();
}

void setCameraFactory(FrameSourceFactory f)
{
    factory() = std::move(f);
}

QByteArray encodeJpeg(const QImage& frame)
{
    if (frame.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(false);
    writer.setOptimizedWrite(false);
    if (!writer.write(frame.convertToFormat(QImage::Format_RGB888)))
        return {};
    return bytes;
}

QImage decodeJpeg(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // With detection off, the bytes are tried as JPEG alone: a PNG gives a null image.
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

} // namespace qv::media
