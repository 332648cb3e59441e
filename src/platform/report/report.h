#pragma once
#include "core/numbers.h"
#include "platform/report/document.h"
#include "platform/report/rows.h"

#include <QImage>
#include <QMarginsF>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

// A report is declared once: the page, the bands in printing order and the
// elements of each band, in millimetres from the band's top-left corner.
// Laying it out over a row source gives a Document of positioned items.
//
//   Report r(QStringLiteral("Consulta de Operadores"));
//   r.pageHeader(20).label(0, 0, 190, 8, "Consulta de Operadores").center().size(14).bold();
//   r.columnHeader(6).label(0, 0, 20, 5, "Código");
//   r.detail(5).field(0, 0, 20, 5, "CODIGO");
//   r.pageFooter(6).pageNumber(150, 0, 40, 5, "Página: %1").right();
//   Document d = r.layout(rows);

namespace qv::report {

class Band;
class Context;
class Layouter;
class Report;

using TextFn = std::function<QString(const Context&)>;
using BoolFn = std::function<bool(const Context&)>;
using BytesFn = std::function<QByteArray(const Context&)>;
using ValueFn = std::function<QVariant(const Row&)>;

// Which rows a total or a count covers. Auto: the group of a group band, the
// page for the page header and footer, the whole report elsewhere.
enum class Scope { Auto, Group, Page, Report };

// What an expression sees while its band is printed.
class Context {
public:
    // The row being printed; in a group footer the group's last row, in the
    // page header and the continuation band the row about to print, in the
    // summary and the page footer the last row printed. Empty (all NULL)
    // for a report without rows.
    const Row& row() const;
    QVariant value(const QString& column) const { return row().value(column); }
    QString text(const QString& column) const { return row().text(column); }
    int page() const;
    // 1 for the first row of the report.
    qint64 rowNumber() const;
    // A total declared with Report::total() or used by a sum element. Throws
    // std::logic_error for a name never declared.
    Decimal sum(const QString& total, Scope scope = Scope::Auto) const;
    qint64 count(Scope scope = Scope::Auto) const;
    // The first row of the group, page or report.
    const Row& firstRow(Scope scope = Scope::Auto) const;

private:
    friend class Layouter;
    Context(const Layouter& layouter, const Band& band)
        : l_(layouter)
        , band_(band)
    {
    }
    const Layouter& l_;
    const Band& band_;
};

// A text, line, frame or picture of a band. Setters return the element, so a
// column of a listing is one statement.
class Element {
public:
    enum class Kind { Text, Line, Rect, Picture };

    Element& name(const QString& name);
    Element& align(Qt::Alignment align);
    Element& left() { return align(Qt::AlignLeft | Qt::AlignTop); }
    Element& center() { return align(Qt::AlignHCenter | Qt::AlignTop); }
    Element& right() { return align(Qt::AlignRight | Qt::AlignTop); }
    Element& font(const QString& family, double points);
    Element& size(double points);
    Element& bold(bool on = true);
    Element& italic(bool on = true);
    Element& underline(bool on = true);
    Element& color(const QColor& color);
    // Numbers through a display mask ("#,##0.00", "R$ ###,###,##0.00", "###0").
    Element& mask(const QString& mask);
    // Dates as dd/mm/yyyy, also from the texts SQLite keeps them in.
    Element& date();
    // Times ("hh:mm"), from a time, a date-time or a text "hh:mm:ss".
    Element& time(const QString& format = QStringLiteral("hh:mm"));
    // Several lines within the box, cut at its height.
    Element& wrap();
    // Several lines, the band growing to show them all; a band too tall for
    // the page goes on over the next pages.
    Element& stretch();
    Element& pen(double widthMm, const QColor& color = Qt::black);
    Element& fill(const QColor& color);
    // A frame or line whose bottom follows the band when a text stretches it.
    Element& growWithBand();
    // A picture keeps its proportions inside the box instead of filling it.
    Element& keepAspect();
    // Switched off while the report is configured (a column left out).
    Element& visible(bool on);
    // Printed only when the condition holds for the row.
    Element& printIf(BoolFn condition);

    Kind kind() const { return kind_; }

private:
    friend class Band;
    friend class Layouter;
    Element(Kind kind, const QRectF& box, const Style& style)
        : kind_(kind)
        , box_(box)
        , style_(std::make_shared<Style>(style))
    {
    }
    Style& style();

    Kind kind_;
    QRectF box_;
    std::shared_ptr<Style> style_;
    QString name_;
    std::function<QVariant(const Context&)> value_;
    QString pageFormat_; // page-number element: "%1" the page, "%2" the page count
    QString pictureColumn_;
    BytesFn pictureBytes_;
    QImage picture_;
    mutable QImage pictureScaled_;
    QString mask_;
    QString timeFormat_;
    bool asDate_ = false;
    bool wrap_ = false;
    bool stretch_ = false;
    bool grow_ = false;
    bool visible_ = true;
    BoolFn printIf_;
};

// A horizontal strip of the page printed at a point of the report.
class Band {
public:
    enum class Kind { Title, PageHeader, ColumnHeader, GroupHeader, Continuation, Detail, GroupFooter, Summary, PageFooter };

    Element& label(double x, double y, double w, double h, const QString& text);
    Element& field(double x, double y, double w, double h, const QString& column);
    Element& expr(double x, double y, double w, double h, TextFn text);
    // The sum of a column or of a declared total over the band's scope.
    Element& sum(double x, double y, double w, double h, const QString& total);
    // The number of detail rows in the band's scope.
    Element& count(double x, double y, double w, double h);
    // "%1" becomes the page number, "%2" the number of pages.
    Element& pageNumber(double x, double y, double w, double h, const QString& format = QStringLiteral("%1"));
    Element& line(double x1, double y1, double x2, double y2);
    Element& rect(double x, double y, double w, double h);
    // A picture from a blob column (JPEG, PNG); a NULL or unreadable one is left out.
    Element& picture(double x, double y, double w, double h, const QString& column);
    // A fixed picture: a logo, a background (QImage(path) for a file).
    Element& picture(double x, double y, double w, double h, const QImage& image);
    // A picture made for each row (a barcode, a blob of another query).
    Element& picture(double x, double y, double w, double h, BytesFn bytes);

    Band& height(double mm);
    Band& printIf(BoolFn condition);
    // On (the default) a band that does not fit moves whole to the next page.
    Band& keepTogether(bool on);
    // The next band starts a new page (one member per page).
    Band& newPageAfter(bool on = true);

    Kind kind() const { return kind_; }
    const QString& name() const { return name_; }
    double height() const { return height_; }
    int groupLevel() const { return level_; }

private:
    friend class Report;
    friend class Group;
    friend class Layouter;
    Band(Report& report, Kind kind, const QString& name, double height, int level = -1)
        : report_(report)
        , kind_(kind)
        , name_(name)
        , height_(height)
        , level_(level)
    {
    }
    Element& add(Element::Kind kind, const QRectF& box);

    Report& report_;
    Kind kind_;
    QString name_;
    double height_;
    int level_;
    std::vector<std::unique_ptr<Element>> elements_;
    BoolFn printIf_;
    bool keepTogether_ = true;
    bool newPageAfter_ = false;
};

// Rows with the same key, with a header before them and a footer after them.
// The continuation band repeats at the top of a page when the group goes on
// from the page before ("Grupo : 01 BEBIDAS    cont.").
class Group {
public:
    Band& header(double height);
    Band& footer(double height);
    Band& continuation(double height);
    const QString& name() const { return name_; }

private:
    friend class Report;
    friend class Layouter;
    Group(Report& report, const QString& name, std::function<QString(const Row&)> key, int level)
        : report_(report)
        , name_(name)
        , key_(std::move(key))
        , level_(level)
    {
    }
    Band& band(std::unique_ptr<Band>& slot, Band::Kind kind, const char* prefix, double height);

    Report& report_;
    QString name_;
    std::function<QString(const Row&)> key_;
    int level_;
    std::unique_ptr<Band> header_, footer_, continuation_;
};

class Report {
public:
    explicit Report(const QString& title);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // A4 portrait with margins of 10 mm unless told otherwise.
    Report& landscape();
    Report& portrait();
    Report& margins(double left, double top, double right, double bottom);
    Report& margins(double all) { return margins(all, all, all, all); }
    // Detail bands side by side (labels, cards), filled across then down.
    Report& columns(int count, double spacingMm = 0);
    // The same filled down the first column of the page, then down the next.
    Report& columnsDown(int count, double spacingMm = 0);
    // The font of the elements added after this call.
    Report& font(const QString& family, double points);
    // A total over a computed value of each row (numbers, Money as its variant).
    Report& total(const QString& name, ValueFn value);
    // A total over a column.
    Report& total(const QString& column);

    // Bands; asking again for a band gives the same band. On each page: page
    // header, title (first page only), column header, the continuations of
    // the groups still open; then group headers, details and group footers
    // as the rows come; the summary after the last row; the page footer at
    // the foot of every page.
    Band& title(double height);
    Band& pageHeader(double height);
    Band& columnHeader(double height);
    Band& detail(double height);
    Band& summary(double height);
    Band& pageFooter(double height);
    // Groups nest in the order they are declared; rows must come sorted by
    // them. Asking again for a group's name gives the same group.
    Group& group(const QString& column);
    Group& group(const QString& name, std::function<QString(const Row&)> key);

    const QString& name() const { return caption_; }
    // The title a listing prints at the head of its pages, where it is not
    // the report's own (the title of the print job and of the preview).
    Report& heading(const QString& text)
    {
        heading_ = text;
        return *this;
    }
    const QString& heading() const { return heading_.isEmpty() ? caption_ : heading_; }
    // Width between the margins, and of one column, in millimetres.
    double width() const;
    double columnWidth() const;
    QSizeF paperSize() const; // as it lies
    QPageLayout::Orientation orientation() const { return orientation_; }
    const QMarginsF& pageMargins() const { return margins_; }
    const Style& defaultStyle() const { return style_; }

    // Reads the rows once, in order, and hands each page to the sink as soon
    // as it is full.
    void layout(RowSource& rows, PageSink& sink) const;
    Document layout(RowSource& rows) const;

private:
    friend class Band;
    friend class Layouter;
    struct Total {
        QString name;
        ValueFn value;
    };
    Band& band(std::unique_ptr<Band>& slot, Band::Kind kind, const char* name, double height);
    int totalIndex(const QString& name) const;

    QString caption_;
    QString heading_;
    QSizeF paper_ { 210, 297 };
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    QMarginsF margins_ { 10, 10, 10, 10 };
    int columns_ = 1;
    double columnSpacing_ = 0;
    bool columnsDown_ = false;
    Style style_;
    std::vector<Total> totals_;
    std::unique_ptr<Band> title_, pageHeader_, columnHeader_, detail_, summary_, pageFooter_;
    std::vector<std::unique_ptr<Group>> groups_;
};

// Reports one after the other in one document, each from a new page, the
// pages numbered on through all of them.
class Composite {
public:
    explicit Composite(const QString& title)
        : title_(title)
    {
    }
    // Lays the report out over its rows now; the document takes the first
    // report's paper.
    void add(const Report& report, RowSource& rows);
    int pageCount() const { return pages_; }
    // The document so far ("%2" page counts filled in); the composite starts empty again.
    Document take();

private:
    QString title_;
    Document document_;
    bool started_ = false;
    int pages_ = 0;
};

} // namespace qv::report
