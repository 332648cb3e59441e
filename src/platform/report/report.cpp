/*
 * Builds the declaration of a report: bands, groups, elements and totals, which a later layout
 * turns into pages. A report owns its bands and groups, and a band its elements, through
 * unique_ptr, so the references handed out for chained calls stay valid while more are added. Text
 * elements store a function of a Context instead of a finished value; label, field, expr, sum and
 * count differ only in that function. The order of calls matters in two places: an element copies
 * the report's font when it is added, and a group's position in the list becomes its nesting
 * level.
 */
#include "platform/report/report.h"

#include <stdexcept>

namespace qv::report {

// ---- Element ---------------------------------------------------------------

Style& Element::style()
{
    // Documents already laid out keep the look they were made with.
    if (style_.use_count() > 1)
        style_ = std::make_shared<Style>(*style_);
    // After the copy this element is the sole owner again, so the remaining setters of a chain
    // write in place. Every setter that changes the look must come through here; writing to style_
    // directly would alter pages already made.
    return *style_;
}

Element& Element::name(const QString& name)
{
    name_ = name;
    return *this;
}

Element& Element::align(Qt::Alignment align)
{
    style().align = align;
    return *this;
}

Element& Element::font(const QString& family, double points)
{
    style().family = family;
    style().points = points;
    return *this;
}

Element& Element::size(double points)
{
    style().points = points;
    return *this;
}

Element& Element::bold(bool on)
{
    style().bold = on;
    return *this;
}

Element& Element::italic(bool on)
{
    style().italic = on;
    return *this;
}

Element& Element::underline(bool on)
{
    style().underline = on;
    return *this;
}

Element& Element::color(const QColor& color)
{
    style().color = color;
    return *this;
}

Element& Element::mask(const QString& mask)
{
    mask_ = mask;
    return *this;
}

Element& Element::date()
{
    asDate_ = true;
    return *this;
}

Element& Element::time(const QString& format)
{
    timeFormat_ = format;
    return *this;
}

Element& Element::wrap()
{
    wrap_ = true;
    return *this;
}

Element& Element::stretch()
{
    stretch_ = true;
    return *this;
}

Element& Element::pen(double widthMm, const QColor& color)
{
    // The pen shares its colour field with color(), so the later call wins. A pen given without a
    // colour sets black again, even after color().
    style().pen = widthMm;
    style().color = color;
    return *this;
}

Element& Element::fill(const QColor& color)
{
    style().fill = color;
    return *this;
}

Element& Element::growWithBand()
{
    grow_ = true;
    return *this;
}

Element& Element::keepAspect()
{
    style().keepAspect = true;
    return *this;
}

Element& Element::visible(bool on)
{
    visible_ = on;
    return *this;
}

Element& Element::printIf(BoolFn condition)
{
    printIf_ = std::move(condition);
    return *this;
}

// ---- Band ------------------------------------------------------------------

Element& Band::add(Element::Kind kind, const QRectF& box)
{
    // The style is copied from the report at this moment, so a later Report::font() does not reach
    // this element. The element lies on the heap because callers keep the returned reference while
    // the vector grows and moves its pointers. Its constructor is private to Element's friends,
    // which rules out std::make_unique.
    elements_.push_back(std::unique_ptr<Element>(new Element(kind, box, report_.style_)));
    return *elements_.back();
}

Element& Band::label(double x, double y, double w, double h, const QString& text)
{
    Element& e = add(Element::Kind::Text, QRectF(x, y, w, h));
    // The text is captured by value, since the caller's string may be gone when the layout
    // evaluates the element.
    e.value_ = [text](const Context&) { return QVariant(text); };
    return e;
}

Element& Band::field(double x, double y, double w, double h, const QString& column)
{
    Element& e = add(Element::Kind::Text, QRectF(x, y, w, h));
    e.value_ = [column](const Context& c) { return c.value(column); };
    return e;
}

Element& Band::expr(double x, double y, double w, double h, TextFn text)
{
    Element& e = add(Element::Kind::Text, QRectF(x, y, w, h));
    e.value_ = [text = std::move(text)](const Context& c) { return QVariant(text(c)); };
    return e;
}

Element& Band::sum(double x, double y, double w, double h, const QString& total)
{
    // The check keeps a total already declared with its own function; calling total() regardless
    // would replace that function with a plain column reading. A computed total declared after
    // this element still takes effect, because it replaces the function under the same name.
    if (report_.totalIndex(total) < 0)
        report_.total(total);
    Element& e = add(Element::Kind::Text, QRectF(x, y, w, h));
    e.value_ = [total](const Context& c) { return QVariant(c.sum(total).toDouble()); };
    return e;
}

Element& Band::count(double x, double y, double w, double h)
{
    Element& e = add(Element::Kind::Text, QRectF(x, y, w, h));
    e.value_ = [](const Context& c) { return QVariant(c.count()); };
    return e;
}

Element& Band::pageNumber(double x, double y, double w, double h, const QString& format)
{
    Element& e = add(Element::Kind::Text, QRectF(x, y, w, h));
    // Only the format is stored, as the page count is unknown until the last page is laid out.
    // value_ stays empty, and calling an empty std::function throws, so pageFormat_ has to be
    // looked at first.
    e.pageFormat_ = format;
    return e;
}

Element& Band::line(double x1, double y1, double x2, double y2)
{
    // The rectangle is spanned by the two end points and not normalized, which keeps the line's
    // direction. A line from (10, 5) to (2, 5) has a width of -8, so code reading the box must
    // accept negative sizes.
    return add(Element::Kind::Line, QRectF(QPointF(x1, y1), QPointF(x2, y2)));
}

Element& Band::rect(double x, double y, double w, double h)
{
    return add(Element::Kind::Rect, QRectF(x, y, w, h));
}

Element& Band::picture(double x, double y, double w, double h, const QString& column)
{
    Element& e = add(Element::Kind::Picture, QRectF(x, y, w, h));
    e.pictureColumn_ = column;
    return e;
}

Element& Band::picture(double x, double y, double w, double h, const QImage& image)
{
    Element& e = add(Element::Kind::Picture, QRectF(x, y, w, h));
    e.picture_ = image;
    return e;
}

Element& Band::picture(double x, double y, double w, double h, BytesFn bytes)
{
    Element& e = add(Element::Kind::Picture, QRectF(x, y, w, h));
    e.pictureBytes_ = std::move(bytes);
    return e;
}

Band& Band::height(double mm)
{
    height_ = mm;
    return *this;
}

Band& Band::printIf(BoolFn condition)
{
    printIf_ = std::move(condition);
    return *this;
}

Band& Band::keepTogether(bool on)
{
    keepTogether_ = on;
    return *this;
}

Band& Band::newPageAfter(bool on)
{
    newPageAfter_ = on;
    return *this;
}

// ---- Group -----------------------------------------------------------------

Band& Group::band(std::unique_ptr<Band>& slot, Band::Kind kind, const char* prefix, double height)
{
    // The first request creates the band, named for example "groupHeader:CODIGO", with the group's
    // level. Later requests only change its height and keep the elements already added.
    if (!slot)
        slot.reset(new Band(report_, kind, QLatin1String(prefix) + u':' + name_, height, level_));
    else
        slot->height(height);
    return *slot;
}

Band& Group::header(double height)
{
    return band(header_, Band::Kind::GroupHeader, "groupHeader", height);
}
Band& Group::footer(double height)
{
    return band(footer_, Band::Kind::GroupFooter, "groupFooter", height);
}
Band& Group::continuation(double height)
{
    return band(continuation_, Band::Kind::Continuation, "continuation", height);
}

// ---- Report ----------------------------------------------------------------

Report::Report(const QString& title)
    : caption_(title)
{
}
Report::~Report() = default;

Report& Report::landscape()
{
    orientation_ = QPageLayout::Landscape;
    return *this;
}

Report& Report::portrait()
{
    orientation_ = QPageLayout::Portrait;
    return *this;
}

Report& Report::margins(double left, double top, double right, double bottom)
{
    margins_ = QMarginsF(left, top, right, bottom);
    return *this;
}

Report& Report::columns(int count, double spacingMm)
{
    // A count of zero or less becomes 1, since columnWidth() divides by it.
    columns_ = qMax(1, count);
    columnSpacing_ = spacingMm;
    columnsDown_ = false;
    return *this;
}

Report& Report::columnsDown(int count, double spacingMm)
{
    // columns() resets the fill direction to across, so the flag has to be set after this call.
    columns(count, spacingMm);
    columnsDown_ = true;
    return *this;
}

Report& Report::font(const QString& family, double points)
{
    style_.family = family;
    style_.points = points;
    return *this;
}

Report& Report::total(const QString& name, ValueFn value)
{
    // Names match without regard to case. Declaring "VALOR" and then "valor" leaves one total,
    // with the first spelling, the first position and the second function.
    const int i = totalIndex(name);
    if (i >= 0)
        totals_[size_t(i)].value = std::move(value);
    else
        totals_.push_back({ name, std::move(value) });
    return *this;
}

Report& Report::total(const QString& column)
{
    return total(column, [column](const Row& row) { return row.value(column); });
}

int Report::totalIndex(const QString& name) const
{
    for (size_t i = 0; i < totals_.size(); ++i)
        if (totals_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Band& Report::band(std::unique_ptr<Band>& slot, Band::Kind kind, const char* name, double height)
{
    // These bands take the default level of -1, which marks them as outside any group.
    if (!slot)
        slot.reset(new Band(*this, kind, QLatin1String(name), height));
    else
        slot->height(height);
    return *slot;
}

Band& Report::title(double height)
{
    return band(title_, Band::Kind::Title, "title", height);
}
Band& Report::pageHeader(double height)
{
    return band(pageHeader_, Band::Kind::PageHeader, "pageHeader", height);
}
Band& Report::columnHeader(double height)
{
    return band(columnHeader_, Band::Kind::ColumnHeader, "columnHeader", height);
}
Band& Report::detail(double height)
{
    return band(detail_, Band::Kind::Detail, "detail", height);
}
Band& Report::summary(double height)
{
    return band(summary_, Band::Kind::Summary, "summary", height);
}
Band& Report::pageFooter(double height)
{
    return band(pageFooter_, Band::Kind::PageFooter, "pageFooter", height);
}

Group& Report::group(const QString& column)
{
    return group(column, [column](const Row& row) { return row.text(column); });
}

Group& Report::group(const QString& name, std::function<QString(const Row&)> key)
{
    // Unlike totals, group names are compared with case. When the name exists, the key passed in
    // is dropped and the first one stays in force.
    for (const auto& g : groups_)
        if (g->name_ == name)
            return *g;
    // The level is the number of groups before this one: the outermost gets 0, the next 1.
    groups_.push_back(std::unique_ptr<Group>(new Group(*this, name, std::move(key), int(groups_.size()))));
    return *groups_.back();
}

QSizeF Report::paperSize() const
{
    // paper_ stays portrait and is turned only here, so A4 landscape gives 297 by 210. The margins
    // are not turned with it.
    return orientation_ == QPageLayout::Landscape ? paper_.transposed() : paper_;
}

double Report::width() const
{
    return paperSize().width() - margins_.left() - margins_.right();
}

double Report::columnWidth() const
{
    // Spacing lies only between columns, hence one gap fewer than columns. With a width of 190,
    // three columns and 5 mm spacing, each is (190 - 10) / 3 = 60 mm wide.
    return (width() - (columns_ - 1) * columnSpacing_) / columns_;
}

Document Report::layout(RowSource& rows) const
{
    Document document(caption_, paperSize(), orientation_);
    // The document itself serves as the page sink, so it collects the pages as the layout hands
    // them over.
    layout(rows, document);
    return document;
}

} // namespace qv::report
