#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace qv::report {

// How an element looks: the font and alignment of a text, the pen and fill
// of lines and frames, the fit of a picture.
struct Style {
    QString family = QStringLiteral("Arial");
    double points = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    double pen = 0.2; // millimetres; 0 draws no line
    QColor fill; // invalid: not filled
    bool keepAspect = false;

    // The font at its size in points.
    QFont font() const;
};

// One thing placed on a page. Positions are millimetres from the paper's
// top-left corner; a line runs from rect.topLeft() to rect.bottomRight().
struct Item {
    enum class Kind : quint8 { Text, Line, Rect, Picture };
    Kind kind = Kind::Text;
    bool pendingPageCount = false; // text still holds "%2" for the number of pages
    QRectF rect;
    QString text; // the lines of a text, separated by '\n'
    QString band; // the band it came from: "detail", "groupHeader:GRUPO", ...
    QString name; // the element's name, when it has one
    std::shared_ptr<const Style> style;
    QImage image;
};

struct Page {
    int number = 0;
    std::vector<Item> items;
};

// Receives the pages of a report as they are laid out.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void addPage(Page&& page) = 0;
    // After the last page.
    virtual void finish(int pageCount) { (void)pageCount; }
};

// A laid-out report: what the preview shows, the printer and the PDF get,
// and tests read.
class Document final : public PageSink {
public:
    Document() = default;
    Document(const QString& title, const QSizeF& paperMm, QPageLayout::Orientation orientation);

    const QString& title() const { return title_; }
    // The paper as it lies (landscape is wider than high), in millimetres.
    QSizeF paperSize() const { return paper_; }
    QPageLayout::Orientation orientation() const { return orientation_; }
    QPageLayout pageLayout() const;

    int pageCount() const { return int(pages_.size()); }
    const Page& page(int index) const { return pages_.at(size_t(index)); }
    const std::vector<Page>& pages() const { return pages_; }

    // One line per item: page, band, kind, element name, position and size
    // in millimetres, text. For tests and for finding a fault in a layout.
    //   3 detail text #QRDBTCODIGO (10.0,42.5 25.0x5.0) "0000000000001"
    QString dump() const;
    static QString dumpItem(int page, const Item& item);
    // The texts of one page (0-based) or of every page (-1), in the order laid out.
    QStringList texts(int page = -1) const;
    // Items of an element by its name, over all pages.
    std::vector<const Item*> find(const QString& name) const;

    void addPage(Page&& page) override;
    void finish(int pageCount) override;

private:
    QString title_;
    QSizeF paper_ { 210, 297 };
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    std::vector<Page> pages_;
};

} // namespace qv::report
