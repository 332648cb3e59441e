/*
 * Builds the page that shows the JPEG pictures kept in the settings row S and lets the user
 * replace or clear each one. The table kPictures drives it: the build step makes one column of
 * controls for each entry, and the click handlers reach the database column and the picture box
 * through that same entry. A chosen file is read, checked to decode as JPEG and handed to
 * storeNow(), which writes it and then redraws the box from the row. Clearing takes the same path
 * with a null value.
 */
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/transaction.h"
#include "platform/files/filedoor.h"
#include "platform/ui/widgets.h"
#include "settings/pages.h"
#include "settings/settingshub.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace qv::settings {
namespace {

struct Picture {
    const char* column;
    const char* box; // the picture box
    const char* choose; // the button that picks a file
    const char* caption;
    const char* clear; // the "Limpa" panel
};

// The order is that of the columns from left to right, and the first entry also gets the tooltip
// and the first focus. Captions are read as UTF-8, the other strings as Latin-1. The click
// handlers keep references to these entries, so the table must stay static.
const Picture kPictures[] = {
    { "LOGOACADEMIA1", "Image1", "BBNLOGOTIPO", "Logotipo Academia", "PNLLIMPAACADEMIA" },
    { "LOGORETRATO1", "Image2", "BBNRETRATO", "Tela de Fundo Carteira (Retrato)", "PNLLIMPARETARTO" },
    { "LOGOPAISAGEM1", "Image3", "BBNPAISAGEM", "Tela de Fundo Carteira (Paisagem)", "PNLLIMPAPAISAGEM" },
};

// Finds the label by its object name, so it gives null until the build step has named the boxes.
QLabel* pictureBox(SettingsPage& p, const Picture& pic)
{
    return p.findChild<QLabel*>(QString::fromLatin1(pic.box));
}

// Shows the column's JPEG picture, or none.
void showStored(SettingsPage& p, const Picture& pic)
{
    QImage image;
    // An empty column, or bytes that do not decode, leave the image null, and the box is then
    // emptied without a message.
    image.loadFromData(p.row(settingsdata::S).setting(QString::fromLatin1(pic.column)).value().toByteArray(), "JPEG");
    QLabel* box = pictureBox(p, pic);
    // The picture is fitted into the box with its proportions kept: in the box of 124 x 123, one
    // of 800 x 400 becomes 124 x 62.
    box->setPixmap(image.isNull() ? QPixmap()
                                  : QPixmap::fromImage(image.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Writes the column at once, in a transaction of its own: a picture chosen
// or cleared stays stored however the page is left.
void storeNow(SettingsPage& p, const Picture& pic, const QVariant& bytes)
{
    settingsdata::ParameterRow& row = p.row(settingsdata::S);
    try {
        db::Transaction tx(p.hub().db());
        row.setValue(QString::fromLatin1(pic.column), bytes);
        row.post();
        tx.commit();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        // The unwinding has already destroyed tx, without a commit, when the row is cancelled
        // here.
        row.cancel();
        MENSAGEM(QStringLiteral("!"), MENSAGENS(65), QStringLiteral("Controle"));
    }
    // Redrawn from the row and not from the bytes passed in, after a success and a failure alike,
    // so the box shows what the row holds.
    showStored(p, pic);
}

void choose(SettingsPage& p, const Picture& pic)
{
    // An empty name means no file was picked, and the stored picture stays as it is.
    const QString file = pictureChooser()(&p, QStringLiteral("Escolha do fundo para carteira"), kJpegFilter);
    if (file.isEmpty())
        return;
    const files::ReadFile read = files::readFile(file, files::kPictureBytes);
    if (!read) {
        files::tellRefusal(read, MENSAGENS(12));
        return;
    }
    const QByteArray& bytes = read.bytes;
    // The file's own JPEG data is what is kept, once it is known to be a picture.
    if (QImage::fromData(bytes, "JPEG").isNull()) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(12), QStringLiteral("Imagem JPEG"));
        return;
    }
    storeNow(p, pic, bytes);
}

} // namespace

PageConfig logoPage()
{
    PageConfig c;
    c.windowClass = QStringLiteral("TFRMCONFIGURALOGO");
    c.caption = QStringLiteral("Configuração de Logotipos");
    // Every picture is written as it is chosen; Confirma only closes.
    c.posted = {};
    c.boxes = { { QStringLiteral("GBLOGOS"), QString(), 0, false } };
    c.build = [](SettingsPage& p) {
        QGridLayout* grid = p.boxGrid(QStringLiteral("GBLOGOS"));
        QWidget* parent = grid->parentWidget();
        int column = 0;
        for (const Picture& pic : kPictures) {
            auto* box = new QLabel(parent);
            box->setObjectName(QString::fromLatin1(pic.box));
            box->setFixedSize(124, 123);
            box->setAlignment(Qt::AlignCenter);
            box->setFrameShape(QFrame::StyledPanel);
            grid->addWidget(box, 0, column, Qt::AlignHCenter);
            QToolButton* button = ui::glyphButton(
                parent, QString::fromLatin1(pic.choose), QString::fromUtf8(pic.caption), QStyle::SP_DirOpenIcon);
            button->setText(QString::fromUtf8(pic.caption));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setFocusPolicy(Qt::StrongFocus);
            // pic refers to an entry of the static table, so the reference stays valid after the
            // loop. With p as context object, the connection ends with the page.
            QObject::connect(button, &QToolButton::clicked, &p, [&p, &pic] { choose(p, pic); });
            grid->addWidget(button, 1, column, Qt::AlignHCenter);
            auto* clear = new QToolButton(parent);
            clear->setObjectName(QString::fromLatin1(pic.clear));
            clear->setText(QStringLiteral("Limpa"));
            QObject::connect(clear, &QToolButton::clicked, &p, [&p, &pic] { storeNow(p, pic, QVariant()); });
            grid->addWidget(clear, 2, column, Qt::AlignHCenter);
            ++column;
        }
        pictureBox(p, kPictures[0])->setToolTip(QStringLiteral("Image Academia"));
    };
    // Needs the boxes made by the build step, because showStored() finds each by name and scales
    // to its size.
    c.onShow = [](SettingsPage& p) {
        for (const Picture& pic : kPictures)
            showStored(p, pic);
        p.focus(QString::fromLatin1(kPictures[0].choose));
    };
    return c;
}

} // namespace qv::settings
