#pragma once
#include "members/fingerprintenrol.h"
#include "members/memberlookups.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace qv::members {

struct MemberSave;

// The member window's photo and fingerprint: the picture (Image1), Foto
// (a file, or the camera when CAPTURA_WEB is on), Limpa and Digital. What
// they prepare is written by the member's save.
class MemberPhotoArea : public QWidget {
    Q_OBJECT
public:
    MemberPhotoArea(db::Connection& c, QWidget* parent = nullptr);

    QLabel* picture() const { return picture_; }
    // The window's number edit (padded and written back before a capture)
    // and the member as its edits hold him.
    void setNumberEdit(QLineEdit* edit) { number_ = edit; }
    void setRecord(std::function<MemberRow()> record) { record_ = std::move(record); }

    // An insert or a change begins: nothing new yet, no template captured.
    void beginEdit();
    // Back to idle: what was prepared is forgotten and the buttons disabled.
    void endEdit();
    bool editing() const { return editing_; }

    // The stored photo of the member; a member without one shows none.
    void MOSTRA_FOTO(const QString& matricula);
    // A photo the member takes (an imported visitor's); empty shows none.
    void takePhoto(const QByteArray& jpeg);
    // The photo goes when the member is saved.
    void removePhoto();
    // The photo, template and finger the save writes.
    void applyTo(MemberSave& save) const;

    void BBNFOTOClick();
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
    std::function<MemberRow()> record_;
    QLineEdit* number_ = nullptr;
    QLabel* picture_;
    QToolButton* foto_;
    QToolButton* limpa_;
    QToolButton* digital_;
    bool editing_ = false;
    QByteArray photo_; // the new photo; empty: none new
    bool removed_ = false;
    MemberRow fingerprint_; // Digital_Persona and Posicao_Dedo as the enrolment left them
};

} // namespace qv::members
