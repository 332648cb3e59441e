#pragma once
#include "members/fingerprintenrol.h"
#include "members/memberlookups.h"
#include "members/photocapture.h"
#include "platform/ui/forward.h"

#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>

namespace qv::members {

struct MemberSave;

// Whose photo a panel shows, how it lays out and what it reads, captures and
// enrols; what is left empty is a member's.
struct PhotoSubject {
    QSize picture { 110, 130 };
    // The buttons one a line under the picture with their captions beside
    // the glyph, rather than side by side.
    bool buttonsInColumn = false;
    std::function<QByteArray(db::Connection&, const QString&)> stored;
    std::function<PhotoCaptureConfig(const QString&, QLabel*, std::function<bool(const QByteArray&)>)> capture;
    // The number a capture is made under; none after telling the user.
    std::function<std::optional<QString>()> number;
    // Before a finger is enrolled under the number: CODIGO_DIGITAL and what
    // else the reader needs of the subject.
    std::function<void(const QString&)> enrolling;
    // The second reader works in capture mode "2", back to "0" afterwards;
    // otherwise the mode stays as enrolling left it.
    bool secondReaderMode = true;
};

// A record window's photo and fingerprint: the picture (Image1), Foto (a
// file, or the camera when CAPTURA_WEB is on), Limpa and Digital. What they
// prepare is written by the record's save.
class PhotoArea : public QWidget {
    Q_OBJECT
public:
    PhotoArea(db::Connection& c, QWidget* parent = nullptr, PhotoSubject subject = {});

    QLabel* picture() const { return picture_; }
    QToolButton* fotoButton() const { return foto_; }
    QToolButton* limpaButton() const { return limpa_; }
    QToolButton* digitalButton() const { return digital_; }
    // A button of the window's own under the others.
    void addButton(QToolButton* button);
    // The window's number edit (padded and written back before a capture)
    // and the record as its edits hold it.
    void setNumberEdit(QLineEdit* edit) { number_ = edit; }
    void setRecord(std::function<MemberRow()> record) { record_ = std::move(record); }

    // An insert or a change begins: nothing new yet, no template captured.
    void beginEdit();
    // Back to idle: what was prepared is forgotten and the buttons disabled.
    void endEdit();
    bool editing() const { return editing_; }

    // The stored photo of the record; none shows for an empty number or a record without one.
    void MOSTRA_FOTO(const QString& matricula);
    // A photo the record takes (an imported visitor's); empty shows none.
    void takePhoto(const QByteArray& jpeg);
    // The photo goes when the record is saved.
    void removePhoto();
    // The photo to write: a new one, empty to remove it, none to keep the stored one.
    std::optional<QByteArray> photoChange() const;
    // The template and finger the save writes, into the record's row.
    void applyFingerprintTo(MemberRow& row) const;
    // The photo, template and finger a member's save writes.
    void applyTo(MemberSave& save) const;

    void BBNFOTOClick();
    // The photo imported from a JPEG file.
    void CARREGA_FOTO();
    void BBNCAPTURADIGITALClick();

    // Tests answer the file dialog.
    static void setFileChooser(std::function<QString(QWidget*)> chooser);

signals:
    // Limpa: the window decides who may clear the photo.
    void clearRequested();

private:
    std::optional<QString> paddedNumber();
    FingerprintRow fingerprintRow();

    db::Connection& db_;
    PhotoSubject subject_;
    std::function<MemberRow()> record_;
    QLineEdit* number_ = nullptr;
    QLabel* picture_;
    QToolButton* foto_;
    QToolButton* limpa_;
    QToolButton* digital_;
    QBoxLayout* buttons_;
    bool editing_ = false;
    QByteArray photo_; // the new photo; empty: none new
    bool removed_ = false;
    MemberRow fingerprint_; // Digital_Persona and Posicao_Dedo as the enrolment left them
};

using MemberPhotoArea = PhotoArea;

} // namespace qv::members
