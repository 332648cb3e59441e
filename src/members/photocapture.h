#pragma once
#include "platform/ui/forward.h"

#include <QDialog>
#include <QSize>
#include <functional>
#include <memory>

namespace qv::media {
class FrameSource;
}

namespace qv::members {

// What one opener's capture window is: its class, its size and button names,
// the person's code, and where the photo goes.
struct PhotoCaptureConfig {
    QString windowClass;
    QSize client;
    QString confirmName = QStringLiteral("BBNCONFIRMA");
    QString returnName = QStringLiteral("BBNRETORNA");
    QString code; // the person's code, padded to 10
    QLabel* picture = nullptr; // the opener's picture box: shows the photo as stored
    // Writes the JPEG bytes into the opener's photo field; false when the
    // field cannot take them.
    std::function<bool(const QByteArray&)> AddJpgToTable;
};

// The member window's (TFRMCAPTURA), the visitor window's
// (TFRMCAPTURAVISITANTE) and the employee window's (TFRMCAPTURAFUNC).
PhotoCaptureConfig memberCapture(const QString& code, QLabel* picture, std::function<bool(const QByteArray&)> store);
PhotoCaptureConfig visitorCapture(const QString& code, QLabel* picture, std::function<bool(const QByteArray&)> store);
PhotoCaptureConfig employeeCapture(const QString& code, QLabel* picture, std::function<bool(const QByteArray&)> store);

// "Captura Foto": the live picture of the workstation's first camera;
// Confirma takes the frame shown as the person's photo, Retorna leaves
// everything as it was. Confirma waits for the first frame; without a camera
// the window says so and can only be left.
class PhotoCaptureWindow : public QDialog {
    Q_OBJECT
public:
    explicit PhotoCaptureWindow(PhotoCaptureConfig config, QWidget* parent = nullptr);
    ~PhotoCaptureWindow() override;

    void BBNCONFIRMAClick();
    void BBNRETORNAClick();
    bool hasCamera() const { return hasCamera_; }
    media::FrameSource* source() const { return source_.get(); }

protected:
    void done(int result) override;

private:
    void frameArrived();
    void release();

    PhotoCaptureConfig config_;
    std::unique_ptr<media::FrameSource> source_;
    bool hasCamera_ = false;
    QLabel* image_;
    QToolButton* confirma_;
    QToolButton* retorna_;
};

// Shows a stored photo in a picture box, stretched to it. A photo that
// cannot be decoded clears the picture; returns whether one is shown.
bool LoadJpgFromTable(QLabel* picture, const QByteArray& jpeg);

} // namespace qv::members
