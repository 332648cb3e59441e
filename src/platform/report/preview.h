#pragma once
#include "platform/report/document.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QScrollArea;
class QToolButton;

namespace qv::report {

// One page of a document drawn at a zoom factor (1 = life size).
class PageView final : public QWidget {
public:
    explicit PageView(const Document& document, QWidget* parent = nullptr);
    void setPage(int index);
    void setZoom(double zoom);
    int page() const { return page_; }
    double zoom() const { return zoom_; }
    // Pixels per millimetre at zoom 1 on this screen.
    double dotsPerMmAtFullSize() const;
    static constexpr int kBorder = 12; // grey around the sheet, in pixels

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void resizeToPage();
    const Document& document_;
    int page_ = 0;
    double zoom_ = 1;
};

// The report preview: the pages one at a time, with page turning, zoom,
// printing and PDF export (through the installed Output). Opens at the
// width of the page.
class PreviewDialog final : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(const Document& document, QWidget* parent = nullptr);

    int currentPage() const { return view_->page(); } // 0-based
    double zoom() const { return view_->zoom(); }
    void showPage(int index);
    void setZoom(double zoom);
    void fitWidth();
    void printDocument();
    void exportPdf();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    QToolButton* button(const char* name, const QString& text, const QString& hint);

    const Document& document_;
    PageView* view_;
    QScrollArea* scroll_;
    QLabel* pageLabel_;
    QLabel* zoomLabel_;
    QToolButton *first_, *previous_, *next_, *last_, *zoomIn_, *zoomOut_, *fit_, *print_, *pdf_, *close_;
    bool fitting_ = true;
    bool refitting_ = false;
};

} // namespace qv::report
