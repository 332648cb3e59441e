/*
 * Shows a document one page at a time in a dialog with page turning, zoom, printing and PDF
 * export. PageView holds the page index and the zoom and clamps both; PreviewDialog reads them
 * back from it and brings labels and buttons up to date through refresh after each change. The
 * zoom follows the window's width until the user picks one, and the fit button makes it follow
 * again. Both classes refer to the caller's document without copying it, so it must outlive them.
 */
#include "platform/report/preview.h"

#include "core/messages.h"
#include "platform/progress/progress.h"
#include "platform/report/output.h"
#include "platform/report/render.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace qv::report {

namespace {
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;
// Steps multiply: seven steps in from 1 would give 4.77 and stop at 4, and one step out from there
// gives 3.2, not the 3.81 passed on the way up.
constexpr double kZoomStep = 1.25;
} // namespace

PageView::PageView(const Document& document, QWidget* parent)
    : QWidget(parent)
    , document_(document)
{
    setObjectName(QStringLiteral("pageView"));
    resizeToPage();
}

double PageView::dotsPerMmAtFullSize() const
{
    return logicalDpiX() / 25.4;
}

void PageView::setPage(int index)
{
    // Clamping here lets callers pass the current page plus or minus one unchecked. A document
    // without pages keeps index 0, and paintEvent looks at the page count before it fetches a
    // page.
    page_ = qBound(0, index, qMax(0, document_.pageCount() - 1));
    update();
}

void PageView::setZoom(double zoom)
{
    zoom_ = qBound(kMinZoom, zoom, kMaxZoom);
    resizeToPage();
    update();
}

void PageView::resizeToPage()
{
    const double d = dotsPerMmAtFullSize() * zoom_;
    const QSizeF paper = document_.paperSize();
    // Rounded up so that a fraction of a pixel does not cut the sheet. A4 at zoom 1 on a 96 dpi
    // screen is 793.7 by 1122.5 pixels, so the widget becomes 818 by 1147 with the border on both
    // sides.
    setFixedSize(int(std::ceil(paper.width() * d)) + 2 * kBorder, int(std::ceil(paper.height() * d)) + 2 * kBorder);
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    const double d = dotsPerMmAtFullSize() * zoom_;
    const QSizeF paper = document_.paperSize();
    // From here on the origin is the sheet's corner, as paintPage expects; the border lies at
    // negative coordinates.
    painter.translate(kBorder, kBorder);
    painter.fillRect(QRectF(0, 0, paper.width() * d, paper.height() * d), Qt::white);
    if (document_.pageCount() > 0)
        paintPage(painter, document_.page(page_), d);
}

PreviewDialog::PreviewDialog(const Document& document, QWidget* parent)
    : QDialog(parent)
    , document_(document)
{
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(document.title());
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    first_ = button("firstPage", QStringLiteral("|<"), QStringLiteral("Primeira página"));
    previous_ = button("previousPage", QStringLiteral("<"), QStringLiteral("Página anterior"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    next_ = button("nextPage", QStringLiteral(">"), QStringLiteral("Próxima página"));
    last_ = button("lastPage", QStringLiteral(">|"), QStringLiteral("Última página"));
    zoomOut_ = button("zoomOut", QStringLiteral("-"), QStringLiteral("Reduzir"));
    zoomLabel_ = new QLabel(this);
    zoomLabel_->setObjectName(QStringLiteral("zoomLabel"));
    zoomIn_ = button("zoomIn", QStringLiteral("+"), QStringLiteral("Ampliar"));
    fit_ = button("fitWidth", QStringLiteral("Largura"), QStringLiteral("Largura da página"));
    print_ = button("printButton", QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    pdf_ = button("pdfButton", QStringLiteral("PDF"), QStringLiteral("Exportar PDF"));
    close_ = button("closeButton", QStringLiteral("Fechar"), QStringLiteral("Fechar"));

    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*> {
             first_, previous_, pageLabel_, next_, last_, zoomOut_, zoomLabel_, zoomIn_, fit_, print_, pdf_ })
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(close_);

    view_ = new PageView(document_, this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pageScroll"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setWidget(view_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    connect(first_, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(previous_, &QToolButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { showPage(currentPage() + 1); });
    connect(last_, &QToolButton::clicked, this, [this] { showPage(document_.pageCount() - 1); });
    connect(zoomIn_, &QToolButton::clicked, this, [this] { setZoom(zoom() * kZoomStep); });
    connect(zoomOut_, &QToolButton::clicked, this, [this] { setZoom(zoom() / kZoomStep); });
    connect(fit_, &QToolButton::clicked, this, &PreviewDialog::fitWidth);
    connect(print_, &QToolButton::clicked, this, &PreviewDialog::printDocument);
    connect(pdf_, &QToolButton::clicked, this, &PreviewDialog::exportPdf);
    connect(close_, &QToolButton::clicked, this, &QDialog::accept);

    // Installed only when the view, labels and buttons exist, because a resize of the viewport
    // leads through fitWidth to refresh, which uses them.
    scroll_->viewport()->installEventFilter(this);
    resize(900, 700);
    // Also gives the labels their first text and the buttons their first state.
    fitWidth();
}

QToolButton* PreviewDialog::button(const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    // Reached by Tab like any button; a click leaves the focus where it was.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

void PreviewDialog::showPage(int index)
{
    view_->setPage(index);
    // A new page starts at its top; the sideways position is kept for a page wider than the
    // window. Asking for a page past the end therefore just scrolls the last one back to the top.
    scroll_->verticalScrollBar()->setValue(0);
    refresh();
}

void PreviewDialog::setZoom(double zoom)
{
    // A zoom chosen by hand ends the fitting, so later window resizes leave it alone.
    fitting_ = false;
    view_->setZoom(zoom);
    refresh();
}

void PreviewDialog::fitWidth()
{
    fitting_ = true;
    const int available = scroll_->viewport()->width() - 2 * PageView::kBorder;
    const double pageWidth = document_.paperSize().width() * view_->dotsPerMmAtFullSize();
    // Goes to the view directly, since the dialog's own setZoom would clear fitting_. With a
    // viewport 900 wide and A4 at 96 dpi this is 876 / 793.7, shown as 110%. The view still clamps
    // the result, so a very narrow window stops at 25%; with no room at all the zoom is 1.
    view_->setZoom(available > 0 ? available / pageWidth : 1.0);
    refresh();
}

void PreviewDialog::refresh()
{
    const int count = document_.pageCount();
    const int page = currentPage();
    // The index counts from 0 and the label from 1; a document without pages reads "Página 0 de
    // 0", and all four page buttons are off.
    pageLabel_->setText(QStringLiteral("Página %1 de %2").arg(count ? page + 1 : 0).arg(count));
    zoomLabel_->setText(QStringLiteral("%1%").arg(qRound(zoom() * 100)));
    first_->setEnabled(page > 0);
    previous_->setEnabled(page > 0);
    next_->setEnabled(page + 1 < count);
    last_->setEnabled(page + 1 < count);
    // The small margin keeps a zoom that differs from the limit only by rounding from leaving the
    // button enabled.
    zoomIn_->setEnabled(zoom() < kMaxZoom - 1e-9);
    zoomOut_->setEnabled(zoom() > kMinZoom + 1e-9);
}

void PreviewDialog::printDocument()
{
    // Within this class the name printDocument means this method, not the free function that draws
    // on a printer. The result can be dropped because the output tells the user of a failure
    // itself.
    output().print(document_, true, this);
}

void PreviewDialog::exportPdf()
{
    QString suggested = document_.title().trimmed();
    // Characters that file names cannot hold on Windows become dashes: a title "Caixa 01/02"
    // suggests "Caixa 01-02.pdf". A blank title falls back to "relatorio.pdf".
    suggested.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    const QString file
        = output().pdfFileName((suggested.isEmpty() ? QStringLiteral("relatorio") : suggested) + QStringLiteral(".pdf"), this);
    if (file.isEmpty())
        return;
    files::Written written { files::Refusal::None, file };
    // A stopped export stays silent; only one that ran to its end and was refused is reported.
    if (progress::run(document_.title(), QString(), [&] { written = writePdf(document_, file); }) && !written)
        files::tellRefusal(written, pdfFailedText(), pdfFailedText());
}

void PreviewDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(currentPage() + 1);
        return;
    case Qt::Key_PageUp:
        showPage(currentPage() - 1);
        return;
    case Qt::Key_Home:
        showPage(0);
        return;
    case Qt::Key_End:
        showPage(document_.pageCount() - 1);
        return;
    default:
        // Keeps the dialog's own keys working, such as Esc to close.
        QDialog::keyPressEvent(event);
    }
}

bool PreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The page keeps to the width of the window while the user has not zoomed.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && fitting_ && !refitting_) {
        // Fitting can show or hide a scroll bar, which resizes the viewport again; the flag stops
        // that inner resize from starting another fit.
        refitting_ = true;
        fitWidth();
        refitting_ = false;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qv::report
