/*
 * Prepares the photo and fingerprint of a record being edited and holds them in memory for the
 * record's save. beginEdit opens an edit and endEdit forgets it; in between, a file, the camera or
 * the window itself sets photo_ or removed_, and finger enrolment can add values to fingerprint_.
 * The save collects the result through applyTo, or through photoChange and applyFingerprintTo, and
 * must do so before endEdit clears the pending values. The functions in PhotoSubject supply what
 * differs between kinds of record, with a member's as the default.
 */
#include "members/photoarea.h"

#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "members/fingerprintenroldialog.h"
#include "members/membersave.h"
#include "members/photocapture.h"
#include "members/photostore.h"
#include "platform/files/filedialogs.h"
#include "platform/files/filedoor.h"
#include "platform/media/accesscontrol.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::members {
namespace {

std::function<QString(QWidget*)>& fileChooser()
{
    // Empty until a chooser is set, and while it is empty CARREGA_FOTO opens the real file dialog.
    static std::function<QString(QWidget*)> chooser;
    return chooser;
}

bool setting(db::Connection& c, settingsdata::ParameterTable table, const char* column, QString* text = nullptr)
{
    try {
        const settingsdata::Setting s = settingsdata::setting(c, table, QString::fromLatin1(column));
        if (text)
            *text = s.text();
        return s.isOn();
    } catch (const db::DbError& e) {
        // A database error is logged and counts as switched off; when the read itself fails, text
        // keeps what the caller put in it.
        exceptionlog::append(e.message());
        return false;
    }
}

} // namespace

void PhotoArea::setFileChooser(std::function<QString(QWidget*)> chooser)
{
    fileChooser() = std::move(chooser);
}

PhotoArea::PhotoArea(db::Connection& c, QWidget* parent, PhotoSubject subject)
    : QWidget(parent)
    , db_(c)
    , subject_(std::move(subject))
{
    if (!subject_.stored)
        subject_.stored = memberPhoto;
    if (!subject_.capture)
        subject_.capture = memberCapture;
    if (!subject_.number)
        subject_.number = [this] { return paddedNumber(); };
    if (!subject_.enrolling)
        subject_.enrolling = [](const QString& number) { globals().CODIGO_DIGITAL = number; };
    setObjectName(QStringLiteral("PNLFOTO"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setFixedSize(subject_.picture);
    picture_->setFrameShape(QFrame::Box);
    layout->addWidget(picture_);
    foto_ = ui::glyphButton(this, QStringLiteral("BBNFOTO"), QStringLiteral("Importa Foto"), QStyle::SP_DialogOpenButton);
    foto_->setText(QStringLiteral("Foto"));
    limpa_ = ui::glyphButton(this, QStringLiteral("PNLLIMPA"), QStringLiteral("Limpa"), QStyle::SP_DialogResetButton);
    limpa_->setText(QStringLiteral("Limpa"));
    digital_ = ui::glyphButton(
        this, QStringLiteral("BBNCAPTURADIGITAL"), QStringLiteral("Captura Digital"), QStyle::SP_DialogYesButton);
    digital_->setText(QStringLiteral("Digital"));
    if (subject_.buttonsInColumn) {
        buttons_ = layout;
    } else {
        layout->setSpacing(2);
        buttons_ = new QHBoxLayout;
        buttons_->setSpacing(1);
        layout->addLayout(buttons_);
    }
    // Disabled until beginEdit, because outside an edit there is no record to take a photo or
    // finger.
    for (QToolButton* b : { foto_, limpa_, digital_ }) {
        b->setEnabled(false);
        if (subject_.buttonsInColumn)
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        buttons_->addWidget(b);
    }
    if (subject_.buttonsInColumn)
        layout->addStretch();
    connect(foto_, &QToolButton::clicked, this, &PhotoArea::BBNFOTOClick);
    // Limpa changes nothing here; the photo goes only if the window that receives the signal calls
    // removePhoto.
    connect(limpa_, &QToolButton::clicked, this, &PhotoArea::clearRequested);
    connect(digital_, &QToolButton::clicked, this, &PhotoArea::BBNCAPTURADIGITALClick);
}

void PhotoArea::addButton(QToolButton* button)
{
    if (subject_.buttonsInColumn) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Above the stretch that closes the column.
        buttons_->insertWidget(buttons_->count() - 1, button);
    } else {
        buttons_->addWidget(button);
    }
}

void PhotoArea::beginEdit()
{
    editing_ = true;
    photo_.clear();
    removed_ = false;
    fingerprint_.clear();
    LoginGlobals& g = globals();
    // applyFingerprintTo reads this global, so a template left from an earlier edit would
    // otherwise end up in this record.
    g.TEMPLATE_DIGITAL.clear();
    g.MODO_CAPTURA_DIGITAL = QStringLiteral("0");
    foto_->setEnabled(true);
    limpa_->setEnabled(true);
    digital_->setEnabled(setting(db_, settingsdata::ParameterTable::Sacvar2, "LEITOR_BIOMETRICO"));
}

void PhotoArea::endEdit()
{
    editing_ = false;
    photo_.clear();
    removed_ = false;
    fingerprint_.clear();
    globals().MODO_CAPTURA_DIGITAL = QStringLiteral("0");
    for (QToolButton* b : { foto_, limpa_, digital_ })
        b->setEnabled(false);
}

void PhotoArea::MOSTRA_FOTO(const QString& matricula)
{
    QByteArray stored;
    try {
        if (!matricula.isEmpty())
            stored = subject_.stored(db_, matricula);
    } catch (const db::DbError& e) {
        // An unreadable photo is logged and shown as no photo, so the rest of the record can still
        // be displayed.
        exceptionlog::append(e.message());
    }
    picture_->setVisible(LoadJpgFromTable(picture_, stored));
}

void PhotoArea::takePhoto(const QByteArray& jpeg)
{
    photo_ = jpeg;
    // A new photo cancels a pending removal. An empty jpeg leaves photo_ empty too, so photoChange
    // then reports that the stored photo stays.
    removed_ = false;
    picture_->setVisible(LoadJpgFromTable(picture_, jpeg));
}

void PhotoArea::removePhoto()
{
    photo_.clear();
    removed_ = true;
    picture_->clear();
    picture_->hide();
}

std::optional<QByteArray> PhotoArea::photoChange() const
{
    if (!photo_.isEmpty())
        return photo_;
    if (removed_)
        return QByteArray();
    return std::nullopt;
}

void PhotoArea::applyFingerprintTo(MemberRow& row) const
{
    const QString& captured = globals().TEMPLATE_DIGITAL;
    // Without a new template DIGITAL is not inserted here, so the row keeps the value it came
    // with.
    if (!captured.isEmpty())
        row.insert(QStringLiteral("DIGITAL"), captured);
    for (auto it = fingerprint_.cbegin(); it != fingerprint_.cend(); ++it)
        row.insert(it.key(), it.value());
}

void PhotoArea::applyTo(MemberSave& s) const
{
    s.photo = photo_;
    s.photoRemoved = removed_ && photo_.isEmpty();
    applyFingerprintTo(s.member);
}

std::optional<QString> PhotoArea::paddedNumber()
{
    const QString typed = number_ ? number_->text().trimmed() : QString();
    // Text that is not a number converts to 0 and is refused like "0" or an empty edit. A missing
    // edit also ends here, which is why number_ can be used unchecked below.
    if (typed.isEmpty() || typed.toLongLong() == 0) {
        MENSAGEM(kInfo, MENSAGENS(20));
        if (number_)
            number_->clear();
        return std::nullopt;
    }
    // "123" becomes "0000000123"; text already longer than ten characters passes unchanged, as
    // rightJustified does not cut by default.
    const QString padded = typed.rightJustified(10, u'0');
    number_->setText(padded);
    return padded;
}

void PhotoArea::BBNFOTOClick()
{
    if (!setting(db_, settingsdata::ParameterTable::Sacvar, "CAPTURA_WEB")) {
        CARREGA_FOTO();
        return;
    }
    // The number is settled before the capture window exists, so a refused number opens nothing.
    const std::optional<QString> number = subject_.number();
    if (!number)
        return;
    PhotoCaptureWindow capture(subject_.capture(*number, picture_,
                                   [this](const QByteArray& jpeg) {
                                       // Only a record being included or altered takes a photo.
                                       if (!editing_)
                                           return false;
                                       photo_ = jpeg;
                                       removed_ = false;
                                       return true;
                                   }),
        this);
    capture.exec();
}

void PhotoArea::CARREGA_FOTO()
{
    const QString file = fileChooser() ? fileChooser()(this)
                                       : files::openFileName(this, QString(), QString(),
                                           QStringLiteral("All (*.jpg *.jpeg);;JPEG Image File (*.jpg);;"
                                                          "JPEG Image File (*.jpeg)"));
    // A cancelled dialog gives an empty name and leaves the pending photo as it was.
    if (file.isEmpty())
        return;
    files::Written refused;
    const std::optional<QByteArray> photo = photoFromFile(file, &refused);
    // A file that yields no photo changes nothing pending; the user only gets a message.
    if (!photo) {
        if (refused)
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Nome"));
        else
            files::tellRefusal(refused, MENSAGENS(12));
        return;
    }
    takePhoto(*photo);
}

FingerprintRow PhotoArea::fingerprintRow()
{
    // Reads prefer a value enrolled in this edit over the record's own, and writes go to
    // fingerprint_ alone, so they reach the record's row only when applyFingerprintTo runs. Both
    // functions hold this object and must not outlive it.
    return { [this](const QString& column) {
                return fingerprint_.contains(column) ? fingerprint_.value(column)
                                                     : (record_ ? record_().value(column) : QVariant());
            },
        [this](const QString& column, const QVariant& value) { fingerprint_.insert(column, value); } };
}

void PhotoArea::BBNCAPTURADIGITALClick()
{
    if (!setting(db_, settingsdata::ParameterTable::Sacvar2, "LEITOR_BIOMETRICO"))
        return;
    media::notifyAccessControl(0);
    const std::optional<QString> number = subject_.number();
    if (!number)
        return;
    // By default this puts the number in CODIGO_DIGITAL, so it comes before either enrolment
    // window opens.
    subject_.enrolling(*number);
    LoginGlobals& g = globals();
    QString kind;
    // If this read fails, kind stays empty and, like any value other than "1", leads to the second
    // reader.
    setting(db_, settingsdata::ParameterTable::Sacvar2, "Tipo_Leitor", &kind);
    if (kind == QLatin1String("1")) {
        // This branch does not set the mode back after run returns; endEdit and the next beginEdit
        // do.
        g.MODO_CAPTURA_DIGITAL = QStringLiteral("1");
        const QString name = record_ ? record_().value(QStringLiteral("NOME")).toString() : QString();
        TFRMCAPTURABIOMETRIA(db_, *number, name, this).run();
    } else {
        if (subject_.secondReaderMode)
            g.MODO_CAPTURA_DIGITAL = QStringLiteral("2");
        TFRMCAPTURAPERSONA(fingerprintRow(), this).exec();
        if (subject_.secondReaderMode)
            g.MODO_CAPTURA_DIGITAL = QStringLiteral("0");
    }
    media::notifyAccessControl(0);
}

} // namespace qv::members
