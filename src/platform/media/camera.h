#pragma once
#include <QImage>
#include <QMutex>
#include <QObject>
#include <functional>
#include <memory>

namespace qv::media {

// Live pictures of a camera. Frames may arrive on a streaming thread; the
// newest one is kept under a lock, so that a frame arriving while a window
// takes one never changes the copy it took.
class FrameSource : public QObject {
    Q_OBJECT
public:
    ~FrameSource() override = default;
    // Starts the preview; false when there is no device to preview.
    virtual bool start() = 0;
    virtual void stop() = 0;
    // A copy of the newest frame at the device's size; null before the first.
    QImage currentFrame() const;

signals:
    // Emitted after each frame, in the source's own thread (the
    // user-interface thread), once no run holds the desk.
    void frameArrived();

protected:
    // Any thread.
    void deliver(const QImage& frame);

private:
    mutable QMutex lock_;
    QImage frame_;
};

// The workstation's first video-input device through Qt Multimedia.
std::unique_ptr<FrameSource> firstCamera();

// What the capture windows open: the first camera, or what a test installs
// (empty: the first camera again).
using FrameSourceFactory = std::function<std::unique_ptr<FrameSource>()>;
std::unique_ptr<FrameSource> openCamera();
void setCameraFactory(FrameSourceFactory factory);

// A camera that shows what it is given: for tests and for a desk without one
// that wants to show a still picture.
class StillFrameSource : public FrameSource {
    Q_OBJECT
public:
    explicit StillFrameSource(bool present = true)
        : present_(present)
    {
    }
    bool start() override
    {
        running_ = present_;
        return present_;
    }
    void stop() override { running_ = false; }
    bool running() const { return running_; }
    // Delivers a frame as the device would (only while running).
    void push(const QImage& frame)
    {
        if (running_)
            deliver(frame);
    }

private:
    bool present_;
    bool running_ = false;
};

// A photo as stored: baseline JPEG, quality 90, at the frame's own size, 24-bit
// colour. Empty when the frame cannot be encoded.
QByteArray encodeJpeg(const QImage& frame);
// The JPEG's picture; null when the bytes are not a JPEG picture.
QImage decodeJpeg(const QByteArray& bytes);

} // namespace qv::media
