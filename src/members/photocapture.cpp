/*
 * Shows live camera frames in a fixed-size dialog and hands the confirmed one, encoded as JPEG, to
 * a storing callback. A config struct, built by one of three factory functions, sets the window
 * class, size, button names, code and picture box. The frame source's signal drives the preview
 * and enables the confirm button; confirming passes the bytes through a scratch file before the
 * callback gets them. Leaving by either button goes through done(), which stops the camera.
 */
#include "members/photocapture.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/photostore.h"
#include "platform/files/filedoor.h"
#include "platform/media/camera.h"
#include "platform/ui/widgets.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace qv::members {
namespace {

PhotoCaptureConfig config(
    const char* windowClass, QSize client, const QString& code, QLabel* picture, std::function<bool(const QByteArray&)> store)
{
    PhotoCaptureConfig c;
    c.windowClass = QString::fromLatin1(windowClass);
    c.client = client;
    c.code = code;
    c.picture = picture;
    c.AddJpgToTable = std::move(store);
    return c;
}

} // namespace

PhotoCaptureConfig memberCapture(const QString& code, QLabel* picture, std::function<bool(const QByteArray&)> store)
{
    return config("TFRMCAPTURA", { 297, 366 }, code, picture, std::move(store));
}

PhotoCaptureConfig visitorCapture(const QString& code, QLabel* picture, std::function<bool(const QByteArray&)> store)
{
    return config("TFRMCAPTURAVISITANTE", { 298, 370 }, code, picture, std::move(store));
}

PhotoCaptureConfig employeeCapture(const QString& code, QLabel* picture, std::function<bool(const QByteArray&)> store)
{
    PhotoCaptureConfig c = config("TFRMCAPTURAFUNC", { 298, 366 }, code, picture, std::move(store));
    c.confirmName = QStringLiteral("BitBtn2");
    c.returnName = QStringLiteral("BitBtn1");
    return c;
}

PhotoCaptureWindow::PhotoCaptureWindow(PhotoCaptureConfig config, QWidget* parent)
    : QDialog(parent)
    , config_(std::move(config))
{
    setObjectName(config_.windowClass);
    setWindowTitle(QStringLiteral("Captura Foto"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(config_.client);
    setStyleSheet(QStringLiteral("QDialog { background-color: rgb(215, 237, 251); }"));
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Image"));
    image_->setGeometry(10, 10, 278, 320);
    image_->setAlignment(Qt::AlignCenter);
    image_->setWordWrap(true);
    image_->setFrameShape(QFrame::Box);
    // Places the buttons from the bottom edge: a client height of 366 gives y = 334, 4 pixels
    // below the image, which ends at 330. The second button ends at 253 + 35 = 288, level with the
    // image's right edge.
    const int y = config_.client.height() - 32;
    confirma_ = ui::glyphButton(this, config_.confirmName, QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    confirma_->setGeometry(218, y, 35, 30);
    confirma_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    retorna_ = ui::glyphButton(this, config_.returnName, QStringLiteral("Retorna"), QStyle::SP_DialogCancelButton);
    retorna_->setGeometry(253, y, 35, 30);
    retorna_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    confirma_->setEnabled(false);
    connect(confirma_, &QToolButton::clicked, this, &PhotoCaptureWindow::BBNCONFIRMAClick);
    connect(retorna_, &QToolButton::clicked, this, &PhotoCaptureWindow::BBNRETORNAClick);

    // The source is opened last, since frameArrived() draws into image_ and enables confirma_,
    // which must exist by then.
    source_ = media::openCamera();
    connect(source_.get(), &media::FrameSource::frameArrived, this, &PhotoCaptureWindow::frameArrived);
    hasCamera_ = source_->start();
    if (!hasCamera_)
        image_->setText(QStringLiteral("Nenhuma câmera encontrada neste computador.\nA foto não pode ser capturada."));
    else
        image_->setText(QStringLiteral("Aguardando a câmera..."));
}

PhotoCaptureWindow::~PhotoCaptureWindow()
{
    release();
}

// Stops the source, then cuts its connections to this window. source_ itself is kept, so the
// destructor calls stop() a second time after done() has run.
void PhotoCaptureWindow::release()
{
    if (source_) {
        source_->stop();
        source_->disconnect(this);
    }
}

void PhotoCaptureWindow::frameArrived()
{
    if (!source_)
        return;
    const QImage frame = source_->currentFrame();
    if (frame.isNull())
        return;
    // The pixmap replaces the waiting text. Proportions are not kept: a frame of 640 by 480 is
    // stretched to 278 by 320.
    image_->setPixmap(QPixmap::fromImage(frame).scaled(image_->size(), Qt::IgnoreAspectRatio));
    confirma_->setEnabled(true);
}

void PhotoCaptureWindow::BBNCONFIRMAClick()
{
    // One copy of the frame: frames arriving meanwhile do not change it.
    const QImage frame = source_ ? source_->currentFrame() : QImage();
    if (frame.isNull())
        return;
    const QString scratch = captureScratchFile(config_.code);
    bool stored = false;
    bool refused = false;
    {
        const QByteArray jpeg = media::encodeJpeg(frame);
        // An empty encoding is not written; it becomes a failed result, so the branches below log
        // it like a failed write.
        const files::Written written = jpeg.isEmpty()
            ? files::Written { files::Refusal::Failed, scratch }
            : files::writeFile(scratch, jpeg, files::WriteWay::Replace, files::jpegKind());
        refused = written.refusal == files::Refusal::Database;
        // The bytes must decode before the callback is tried, and the callback is tested first
        // because calling an empty std::function throws.
        if (written) {
            // The file holds what the door wrote: kept and shown as stored,
            // with no second opening of a name that may have changed since.
            if (!media::decodeJpeg(jpeg).isNull() && config_.AddJpgToTable && config_.AddJpgToTable(jpeg)) {
                stored = true;
                if (config_.picture)
                    LoadJpgFromTable(config_.picture, jpeg);
            }
        } else if (refused) {
            files::tellRefusal(written);
        } else {
            exceptionlog::append(QStringLiteral("Captura Foto: ") + written.file);
        }
    }
    // A name refused is not ours to remove.
    if (!refused)
        QFile::remove(scratch);
    // A refusal has already been told to the user, so this message covers the other failures:
    // encoding, writing, decoding or the callback.
    if (!stored && !refused)
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Foto não pode ser salva!"));
    if (config_.picture)
        config_.picture->setVisible(true);
    // Reached after a failed store too, so an accepted result does not prove that a photo was
    // stored.
    accept();
}

void PhotoCaptureWindow::BBNRETORNAClick()
{
    reject();
}

void PhotoCaptureWindow::done(int result)
{
    release();
    // A scratch file of an earlier run is never left behind.
    QFile::remove(captureScratchFile(config_.code));
    QDialog::done(result);
}

// picture must not be null. Empty bytes skip the decoder and clear the box.
bool LoadJpgFromTable(QLabel* picture, const QByteArray& jpeg)
{
    const QImage image = jpeg.isEmpty() ? QImage() : media::decodeJpeg(jpeg);
    if (image.isNull()) {
        picture->clear();
        return false;
    }
    picture->setPixmap(QPixmap::fromImage(image).scaled(picture->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return true;
}

} // namespace qv::members
