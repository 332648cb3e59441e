/*
 * Holds two enrolment dialogs, each for its own kind of reader. The first is started by run():
 * FormCreate() loads the stored templates into the reader, showEvent() starts a short blinking
 * prompt, and the timer then calls AtivaLeitor(), which captures one finger. It takes the number
 * from globals().CODIGO_DIGITAL and leaves the template in TEMPLATE_DIGITAL. The second shows a
 * button for each finger and writes every change at once through the FingerprintRow it was given,
 * with mask_ as the finger now enrolled.
 */
#include "members/fingerprintenroldialog.h"

#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/progress/progress.h"
#include "platform/ui/widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::members {
namespace {

// In the order of the positions, so entry position - 1 names the finger.
const char* const kFingerNames[] = { "Polegar direito", "Indicador direito", "Médio direito", "Anelar direito", "Mínimo direito",
    "Polegar esquerdo", "Indicador esquerdo", "Médio esquerdo", "Anelar esquerdo", "Mínimo esquerdo" };

void fail(int message, const QString& detail = QString())
{
    MENSAGEM(kInfo, MENSAGENS(message), detail);
}

} // namespace

// ---------------------------------------------------------------- first kind

TFRMCAPTURABIOMETRIA::TFRMCAPTURABIOMETRIA(db::Connection& c, const QString& code, const QString& name, QWidget* parent)
    : QDialog(parent)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMCAPTURABIOMETRIA"));
    setWindowTitle(QStringLiteral("Captura Biométrica"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(330, 402);
    // CODIGO_DIGITAL must be set before the dialog is built: the prefix given by
    // employeeFingerprintCode() picks the title here, and AtivaLeitor() enrols under the same
    // number.
    const bool employee = globals().CODIGO_DIGITAL.startsWith(QLatin1String("91"));
    title_ = new QGroupBox(employee ? QStringLiteral(" Funcionário ") : QStringLiteral(" Aluno "), this);
    title_->setObjectName(QStringLiteral("GBTITULO"));
    title_->setGeometry(8, 4, 313, 74);
    auto* labels = new QVBoxLayout(title_);
    for (const auto& [objectName, text] : { std::pair { "LBLMATRICULA", code }, std::pair { "LBLNOME", name.left(20) } }) {
        auto* l = new QLabel(text, title_);
        l->setObjectName(QString::fromLatin1(objectName));
        l->setStyleSheet(QStringLiteral("font: bold 13px Arial;"));
        labels->addWidget(l);
    }
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("staticFpWnd"));
    panel->setFrameShape(QFrame::Panel);
    panel->setGeometry(8, 84, 313, 310);
    panel->setStyleSheet(QStringLiteral("QFrame#staticFpWnd { background: white; }"));
    finger_ = new QLabel(QStringLiteral("Coloque o dedo no leitor"), panel);
    finger_->setObjectName(QStringLiteral("Image2"));
    finger_->setAlignment(Qt::AlignCenter);
    finger_->setGeometry(20, 125, 273, 60);
    finger_->setStyleSheet(QStringLiteral("font: bold 15px Arial; color: #000080;"));
    blink_ = new QTimer(this);
    blink_->setObjectName(QStringLiteral("TimerGif"));
    blink_->setInterval(200);
    connect(blink_, &QTimer::timeout, this, [this] {
        finger_->setVisible(!finger_->isVisible());
        // Three ticks of 200 ms hide, show and hide the prompt, which is why it is shown again
        // below. The delay also lets the window appear before the reader calls, which run in this
        // same thread.
        if (++LSHOCONTADOR < 3)
            return;
        blink_->stop();
        finger_->show();
        AtivaLeitor();
    });
}

TFRMCAPTURABIOMETRIA::~TFRMCAPTURABIOMETRIA()
{
    // reader_ is null when none could be opened. Otherwise the templates loaded for this dialog
    // are taken out of the reader with it.
    if (reader_)
        reader_->clearIndex();
}

bool TFRMCAPTURABIOMETRIA::FormCreate()
{
    reader_ = media::openIndexReader();
    if (!reader_) {
        fail(52);
        return false;
    }
    // Unlike a missing reader, a status other than 0 is only told and the loading goes on.
    if (reader_->status() != 0)
        fail(52);
    try {
        // Has to come before the capture, so that addTemplate() can compare with what is already
        // enrolled.
        loadFingerprintIndex(db_, *reader_);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        fail(64, QStringLiteral("AlunosAtivos/Funcionarios"));
        return false;
    }
    return true;
}

void TFRMCAPTURABIOMETRIA::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Starts the count afresh, so that each showing blinks and captures again.
    LSHOCONTADOR = 0;
    blink_->start();
}

void TFRMCAPTURABIOMETRIA::run()
{
    // When FormCreate() fails, the user has been told and the dialog does not appear.
    if (FormCreate())
        exec();
}

void TFRMCAPTURABIOMETRIA::AtivaLeitor()
{
    LoginGlobals& g = globals();
    // Each way out of this method goes through here, put off until the method has ended. The
    // dialog is accepted after failures too, so its result says nothing about the capture.
    const auto close = [this] { progress::later(this, [this] { accept(); }); };
    if (!reader_)
        return close();
    const qint64 id = g.CODIGO_DIGITAL.toLongLong();
    if (reader_->openDevice() != 0) {
        fail(51, QStringLiteral("ao Abrir"));
        return close();
    }
    if (reader_->capture() != 0) {
        // An earlier template must not pass for this capture, and the device, already open, has to
        // be closed before leaving.
        g.TEMPLATE_DIGITAL.clear();
        reader_->closeDevice();
        fail(50, QStringLiteral("Digital"));
        return close();
    }
    if (reader_->closeDevice() != 0) {
        fail(51, QStringLiteral("ao Fechar"));
        return close();
    }
    // Set before the enrolment below; the branches that do not enrol it clear it again.
    g.TEMPLATE_DIGITAL = reader_->capturedTemplate();
    const auto captured = [] { fail(49, QStringLiteral("Digital")); };
    const auto failed = [&g] {
        g.TEMPLATE_DIGITAL.clear();
        fail(50, QStringLiteral("Digital"));
    };
    const int added = reader_->addTemplate(g.TEMPLATE_DIGITAL, id);
    if (added == 0) {
        captured();
    } else if (added == media::IndexReader::kAlreadyEnrolled) {
        if (MENSAGEM(QStringLiteral("?"), MENSAGENS(53)) == IDYES) {
            // The enrolment under this number has to leave the index before the new template can
            // take its place.
            if (reader_->removeTemplate(id) != 0) {
                g.TEMPLATE_DIGITAL.clear();
                fail(54);
            } else if (reader_->addTemplate(g.TEMPLATE_DIGITAL, id) != 0) {
                failed();
            } else {
                captured();
            }
        } else {
            // On a no the earlier enrolment stays in the index and the new template is dropped.
            g.TEMPLATE_DIGITAL.clear();
        }
    } else {
        failed();
    }
    close();
}

// ---------------------------------------------------------------- second kind

TFRMCAPTURAPERSONA::TFRMCAPTURAPERSONA(FingerprintRow row, QWidget* parent)
    : QDialog(parent)
    , row_(std::move(row))
{
    setObjectName(QStringLiteral("TFRMCAPTURAPERSONA"));
    setWindowTitle(QStringLiteral("Cadastro de Digital"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(494, 318);
    // An enrolled finger stands out as the enrolment control shows it.
    setStyleSheet(QStringLiteral("QDialog { font-family: Tahoma; } "
                                 "QToolButton:checked { background-color: #2e8b57; color: white; font-weight: bold; }"));
    auto* control = new QFrame(this);
    control->setObjectName(QStringLiteral("DPFPEnrollmentControl1"));
    control->setGeometry(0, 0, 494, 280);
    auto* grid = new QGridLayout(control);
    auto* hint = new QLabel(QStringLiteral("Clique no dedo a cadastrar; clique num dedo cadastrado para excluí-lo."), control);
    hint->setWordWrap(true);
    grid->addWidget(hint, 0, 0, 1, 2);
    auto* right = new QLabel(QStringLiteral("Mão direita"), control);
    auto* left = new QLabel(QStringLiteral("Mão esquerda"), control);
    grid->addWidget(left, 1, 0);
    grid->addWidget(right, 1, 1);
    for (int position = 1; position <= 10; ++position) {
        auto* b = new QToolButton(control);
        b->setObjectName(QStringLiteral("DEDO%1").arg(position));
        b->setText(QString::fromUtf8(kFingerNames[position - 1]));
        // The checked state only shows what mask_ holds. Qt toggles it on a click, so showMask()
        // has to set it again.
        b->setCheckable(true);
        b->setMinimumWidth(200);
        connect(b, &QToolButton::clicked, this, [this, position] { fingerClicked(position); });
        // The right hand from the thumb, the left hand from the thumb.
        grid->addWidget(b, 2 + (position - 1) % 5, position <= 5 ? 1 : 0);
        // showMask() relies on this order: index i is position i + 1.
        fingers_.append(b);
    }
    auto* back = ui::glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_DialogCloseButton);
    back->setToolButtonStyle(Qt::ToolButtonIconOnly);
    back->setGeometry(453, 284, 33, 30);
    // Accepts because the changes are already in the row; there is nothing left to confirm or undo
    // here.
    connect(back, &QToolButton::clicked, this, &QDialog::accept);
}

TFRMCAPTURAPERSONA::~TFRMCAPTURAPERSONA() = default;

void TFRMCAPTURAPERSONA::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    firstShow_([this] { FormShow(); });
}

void TFRMCAPTURAPERSONA::FormShow()
{
    firstShow_.take();
    // The column holds the finger's position, which both directions read.
    mask_ = fingerMask(row_.value(QStringLiteral("Posicao_Dedo")).toInt());
    // Comes before the reader is opened, so the enrolled finger is marked even when there is no
    // reader.
    showMask();
    reader_ = media::openEnrollmentReader();
    if (!reader_) {
        // This turns off deleting as well as enrolling.
        for (QToolButton* b : fingers_)
            b->setEnabled(false);
        fail(52);
    }
}

void TFRMCAPTURAPERSONA::showMask()
{
    // The masks all differ, so at most one button ends up checked.
    for (int i = 0; i < fingers_.size(); ++i)
        fingers_.at(i)->setChecked(mask_ != 0 && fingerMask(i + 1) == mask_);
}

void TFRMCAPTURAPERSONA::fingerClicked(int position)
{
    const int mask = fingerMask(position);
    // A click on the enrolled finger deletes it; one on another finger enrols that finger in its
    // place.
    if (mask == mask_) {
        DPFPEnrollmentControl1Delete(mask);
        return;
    }
    // Undoes the toggle of the click, so the earlier finger stays marked unless the enrolment
    // succeeds.
    showMask();
    if (!reader_)
        return;
    try {
        // A ReaderError from enroll() skips the storing, which leaves the row and mask_ as they
        // were.
        DPFPEnrollmentControl1Enroll(mask, reader_->enroll(mask));
    } catch (const media::ReaderError& e) {
        MENSAGEM(kInfo, QString::fromUtf8(e.what()));
    }
}

void TFRMCAPTURAPERSONA::DPFPEnrollmentControl1Enroll(int fingerMask, const QByteArray& serialised)
{
    // In this method fingerMask is the parameter and hides the function of that name. A template
    // that does not fit leaves the row untouched.
    const std::optional<QString> text = personaTemplateText(serialised);
    if (!text) {
        fail(50, QStringLiteral("Digital"));
        return;
    }
    row_.setValue(QStringLiteral("Digital_Persona"), *text);
    // The row holds one finger, so this replaces an earlier one. Mask 64 is stored as position 2,
    // which FormShow() turns back into 64.
    row_.setValue(QStringLiteral("Posicao_Dedo"), fingerPosition(fingerMask));
    mask_ = fingerMask;
    showMask();
}

void TFRMCAPTURAPERSONA::DPFPEnrollmentControl1Delete(int)
{
    // The mask is not needed, since the row holds a single finger. Position 0 reads back through
    // fingerMask() as no finger.
    row_.setValue(QStringLiteral("Digital_Persona"), QString());
    row_.setValue(QStringLiteral("Posicao_Dedo"), 0);
    mask_ = 0;
    showMask();
}

} // namespace qv::members
