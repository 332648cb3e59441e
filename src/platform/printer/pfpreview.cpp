/*
 * Shows a finished print job as text and prints it on request. The dialog keeps the job in two
 * forms: appendLine fills the read-only view line by line, while setJob stores the bytes that the
 * print button sends. Printing goes through the dialog's own PrintFast1, from IniciaImpr over
 * writeRaw to FimImpr, after SetPrinterOn has asked the parallel port for its status. setJob has
 * to come before printing, or an empty job goes out.
 */
#include "platform/printer/pfpreview.h"

#include "core/messages.h"
#include "platform/files/filedialogs.h"
#include "platform/printer/printerport.h"

#include <QPlainTextEdit>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::printer {

TPFPreview::TPFPreview(QWidget* parent)
    : QDialog(parent)
    , PrintFast1(this)
{
    PrintFast1.setObjectName(QStringLiteral("PrintFast1"));
    PrintFast1.PageHeader = false;
    PrintFast1.PrinterName = pfEpson9pinos;
    PrintFast1.QtLines = 66;
    PrintFast1.PageWidth = 80;

    setObjectName(QStringLiteral("PFPreview"));
    setWindowTitle(QStringLiteral("Visualização de Impressão"));
    setWindowState(Qt::WindowMaximized);

    auto* bar = new QToolBar(this);
    auto button = [&](const char* name, const QString& hint, QStyle::StandardPixmap icon, void (TPFPreview::*slot)()) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(icon));
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
    };
    button("SpeedButton3", QStringLiteral("Selecionar Impressora"), QStyle::SP_FileDialogDetailedView,
        &TPFPreview::SpeedButton3Click);
    button("SpeedButton2", QStringLiteral("Imprime Relatório"), QStyle::SP_DialogSaveButton, &TPFPreview::SpeedButton2Click);
    button("SpeedButton1", QStringLiteral("Sair do Preview de Impressão"), QStyle::SP_DialogCloseButton,
        &TPFPreview::SpeedButton1Click);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("previewText"));
    text_->setReadOnly(true);
    // Wrapping would break the columns that the job lines up with blanks; the fixed-pitch font
    // serves the same end.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    text_->setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(text_);
}

// Defined here because unique_ptr needs the complete QPrinter to delete it, and the header only
// declares that class.
TPFPreview::~TPFPreview() = default;

void TPFPreview::appendLine(const QString& line)
{
    text_->appendPlainText(line);
}

QString TPFPreview::visibleText() const
{
    return text_->toPlainText();
}

void TPFPreview::setJob(const QByteArray& job)
{
    job_ = job;
    text_->moveCursor(QTextCursor::Start);
}

void TPFPreview::SpeedButton1Click()
{
    close();
}

void TPFPreview::SpeedButton2Click()
{
    // A printer that is not ready only raises a question; any answer but yes ends here, before the
    // port is opened.
    if (SetPrinterOn() != 0
        && MENSAGEM(QStringLiteral("?"), QStringLiteral("A impressora não esta pronta! Deseja continuar?")) != qv::IDYES)
        return;
    // IniciaImpr has already told the user why it refused.
    if (!PrintFast1.IniciaImpr())
        return;
    // The job goes out as it was written: its letters are already the
    // printer's, and converting them again would change some of them.
    try {
        PrintFast1.writeRaw(job_);
    } catch (const PrinterIoError&) {
        MENSAGEM(QStringLiteral("!"), QStringLiteral("Impressora com problema !"));
    }
    // Runs after a failed write as well, so the writer opened by IniciaImpr is not left open.
    PrintFast1.FimImpr();
}

void TPFPreview::SpeedButton3Click()
{
    if (!setupPrinter_)
        setupPrinter_ = std::make_unique<QPrinter>();
    files::choosePrinter(*setupPrinter_, this);
}

int TPFPreview::SetPrinterOn()
{
    const std::optional<int> status = firstPortStatusByte();
    if (!status)
        return 3;
    const int s = *status;
    auto has = [s](int bits) { return (s & bits) == bits; };
    // The order decides, since each test needs all its bits but ignores the others: 0xD8 meets all
    // three and gives 1, 0x98 fails the first and gives 2, 0x90 gives 0.
    if (has(0x80 | 0x40 | 0x08))
        return 1;
    if (has(0x10 | 0x08))
        return 2;
    if (has(0x10 | 0x80))
        return 0;
    return 3;
}

} // namespace qv::printer
