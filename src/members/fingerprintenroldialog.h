#pragma once
#include "members/fingerprintenrol.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <memory>

namespace qv::members {

// "Captura Biométrica": takes one finger of the person CODIGO_DIGITAL names
// and leaves its template in TEMPLATE_DIGITAL for the opener to store (empty
// when nothing may be stored). It runs by itself: three blinks, the capture,
// and it closes.
class TFRMCAPTURABIOMETRIA : public QDialog {
    Q_OBJECT
public:
    // The code and name shown under " Aluno " or " Funcionário ".
    TFRMCAPTURABIOMETRIA(db::Connection& c, const QString& code, const QString& name, QWidget* parent = nullptr);
    ~TFRMCAPTURABIOMETRIA() override;

    // The reader and its index; false (told) when the dialog cannot go on.
    bool FormCreate();
    void AtivaLeitor();
    // FormCreate, then the dialog until the capture ends.
    void run();

protected:
    void showEvent(QShowEvent* event) override;

private:
    db::Connection& db_;
    std::unique_ptr<media::IndexReader> reader_;
    QGroupBox* title_;
    QLabel* finger_;
    QTimer* blink_;
    int LSHOCONTADOR = 0;
};

// "Cadastro de Digital": the enrolment control of the second reader kind,
// one button per finger; a finger enrolled (or removed) is written into the
// row at once, which the opener posts when it is confirmed.
class TFRMCAPTURAPERSONA : public QDialog {
    Q_OBJECT
public:
    explicit TFRMCAPTURAPERSONA(FingerprintRow row, QWidget* parent = nullptr);
    ~TFRMCAPTURAPERSONA() override;

    // The finger the row holds, shown as enrolled; the reader, or its absence told.
    void FormShow();
    // The control's events.
    void DPFPEnrollmentControl1Enroll(int fingerMask, const QByteArray& serialised);
    void DPFPEnrollmentControl1Delete(int fingerMask);
    int EnrolledFingersMask() const { return mask_; }
    // A click on a finger: enrols it, or removes it when it is the enrolled one.
    void fingerClicked(int position);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showMask();

    FingerprintRow row_;
    std::unique_ptr<media::EnrollmentReader> reader_;
    int mask_ = 0;
    ui::FirstShow firstShow_;
    QList<QToolButton*> fingers_;
};

} // namespace qv::members
