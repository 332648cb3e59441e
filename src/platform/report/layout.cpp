/*
 * Lays the rows of a report out as positioned items and hands each page to a sink once it is
 * finished. Layouter reads one row ahead, so it knows which groups end with the current one. A
 * band is first prepared, which fixes its texts, pictures and height, and then placed, which may
 * open a new page. Preparing reads the row, the page number and the totals back from the Layouter
 * through Context, so the order of accumulating, preparing and placing decides what a printed
 * total contains. Composite runs several reports into one Document with continuous page numbers.
 */
#include "core/dates.h"
#include "platform/db/connection.h"
#include "platform/progress/progress.h"
#include "platform/report/render.h"
#include "platform/report/report.h"

#include <QTime>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace qv::report {

namespace {

// Slack in millimetres for sums of doubles: a band that fills the page exactly must not move to
// the next one because of rounding.
constexpr double kEpsilon = 1e-6;
constexpr double kPictureDpi = 300; // pictures are kept no finer than this

// Money is converted without passing through a double. None for a null or a value that is not a
// number: accumulate then skips it, and a masked text falls back to its plain form.
std::optional<Decimal> toDecimal(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toDecimal();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return Decimal::fromDouble(d);
}

QTime timeOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    // Text may carry a date first: in "2001-02-03 14:30:00" the character at index 10 is the
    // separator, and the time starts at 11. Text that fits neither format gives an invalid time,
    // which prints as empty.
    QString s = v.toString().trimmed();
    if (s.size() > 10 && (s[10] == u' ' || s[10] == u'T'))
        s = s.mid(11);
    QTime t = QTime::fromString(s.left(8), QStringLiteral("hh:mm:ss"));
    return t.isValid() ? t : QTime::fromString(s.left(5), QStringLiteral("hh:mm"));
}

} // namespace

// Lays a report out over its rows: each row read is printed and dropped, each
// full page is handed to the sink at once.
class Layouter {
public:
    // Pages are numbered from firstPage on (a report after others in one document).
    Layouter(const Report& report, RowSource& rows, PageSink& sink, int firstPage = 1);
    // The number of the last page.
    int run();

    // What the context reads.
    const Row& row() const { return current_; }
    int page() const { return pageNo_; }
    qint64 rowNumber() const { return rowNumber_; }

    // Running totals of one scope. sums runs parallel to the report's totals_, so reset must have
    // sized it before accumulate indexes it.
    struct Totals {
        std::vector<Decimal> sums;
        qint64 count = 0;
        Row first;
        void reset(size_t n)
        {
            sums.assign(n, Decimal {});
            count = 0;
            first = Row();
        }
    };
    const Totals& totals(const Band& band, Scope scope) const;
    int totalIndex(const QString& name) const { return r_.totalIndex(name); }

private:
    // An element evaluated for the current row. Its rect is relative to the band's corner until
    // put moves it onto the paper.
    struct Placed {
        Item item;
        QStringList lines; // a stretching text, still to be split
        double lineHeight = 0;
        bool stretch = false;
        bool grow = false; // follows the band's growth
    };
    struct Prepared {
        const Band* band = nullptr;
        std::vector<Placed> items;
        double height = 0;
        bool splittable = false;
    };

    std::optional<Prepared> prepare(const Band* band);
    QString textOf(const Element& e, const Context& c) const;
    QImage pictureOf(const Element& e, const Context& c) const;
    void put(const Prepared& p, double x, double y);
    void placeFixed(const Band* band);
    void placeFull(Prepared& p);
    void placeSplit(Prepared p);
    void placeCell(Prepared& p);
    void placeDown(Prepared& p);
    void placeBody(const Band* band);
    void placeBody(Prepared& p);
    void afterBand(const Prepared& p);
    void newPage();
    void finishPage();
    void accumulate(Totals& t) const;
    bool atPageTop() const { return y_ <= bodyTop_ + kEpsilon; }
    // Negative when a band has run past the foot, so the next one sees no room.
    double room() const { return bottom_ - y_; }

    const Report& r_;
    RowSource& rows_;
    PageSink& sink_;
    const int groupCount_;
    // Paper positions in millimetres. The body ends where the page footer begins, so bottom_
    // equals footerTop_.
    double left_, top_, bottom_, footerTop_;

    // next_ is the row read ahead; it is valid only while hasNext_ is true.
    Row current_, next_;
    bool hasNext_ = false;
    qint64 rowNumber_ = 0;

    Page page_;
    bool pageOpen_ = false;
    int firstPage_;
    int pageNo_;
    // y_ is where the next band goes. bodyTop_ is where the body began below this page's headers;
    // atPageTop compares the two to keep a band too tall for any page from asking for new pages
    // again and again.
    double y_ = 0, bodyTop_ = 0;
    // Set by a band with newPageAfter_ and honoured only when another band is placed, so a break
    // after the last band leaves no blank page.
    bool breakPending_ = false;
    int col_ = 0;
    // Top of the current row of cells and the height of its tallest cell so far; used by
    // placeCell.
    double rowTop_ = 0, rowHeight_ = 0;

    Totals reportTotals_, pageTotals_;
    std::vector<Totals> groupTotals_;
    // Per level, true from the placing of the group's header until its footer is placed. newPage
    // repeats the continuation bands of the open levels.
    std::vector<bool> open_;
};

Layouter::Layouter(const Report& report, RowSource& rows, PageSink& sink, int firstPage)
    : r_(report)
    , rows_(rows)
    , sink_(sink)
    , groupCount_(int(report.groups_.size()))
    , firstPage_(firstPage)
    , pageNo_(firstPage - 1)
{
    const QSizeF paper = r_.paperSize();
    left_ = r_.margins_.left();
    top_ = r_.margins_.top();
    // The footer's height is kept free on each page, even where its printIf_ refuses it. With
    // paper of 297, a bottom margin of 10 and a footer of 7, the body ends at 280.
    footerTop_ = paper.height() - r_.margins_.bottom() - (r_.pageFooter_ ? r_.pageFooter_->height() : 0);
    bottom_ = footerTop_;
    const size_t n = r_.totals_.size();
    reportTotals_.reset(n);
    pageTotals_.reset(n);
    groupTotals_.resize(size_t(groupCount_));
    for (Totals& t : groupTotals_)
        t.reset(n);
    open_.assign(size_t(groupCount_), false);
}

// Auto takes the scope from the kind of band: group bands their group, page bands the page, the
// others the whole report. Asking for Group from a band outside the groups gives the innermost
// one, or the report's totals when there are no groups.
const Layouter::Totals& Layouter::totals(const Band& band, Scope scope) const
{
    if (scope == Scope::Auto) {
        switch (band.kind()) {
        case Band::Kind::GroupHeader:
        case Band::Kind::GroupFooter:
        case Band::Kind::Continuation:
            scope = Scope::Group;
            break;
        case Band::Kind::PageHeader:
        case Band::Kind::PageFooter:
            scope = Scope::Page;
            break;
        default:
            scope = Scope::Report;
            break;
        }
    }
    switch (scope) {
    case Scope::Group: {
        const int level = band.groupLevel() >= 0 ? band.groupLevel() : groupCount_ - 1;
        return level >= 0 ? groupTotals_[size_t(level)] : reportTotals_;
    }
    case Scope::Page:
        return pageTotals_;
    default:
        return reportTotals_;
    }
}

// A value that is null or not a number adds nothing to its sum, but the row is still counted.
void Layouter::accumulate(Totals& t) const
{
    if (t.count == 0)
        t.first = current_;
    ++t.count;
    for (size_t i = 0; i < r_.totals_.size(); ++i)
        if (const auto d = toDecimal(r_.totals_[i].value(current_)))
            t.sums[i] = t.sums[i].plus(*d);
}

// The order of the tests is the precedence: a page format ignores the value, and a mask wins over
// the formats for money, dates and times.
QString Layouter::textOf(const Element& e, const Context& c) const
{
    // arg() replaces the lowest-numbered marker, so without the test for "%1" a text with only
    // "%2" would get the page number in place of the page count. On page 3, "%1/%2" becomes
    // "3/%2".
    if (!e.pageFormat_.isEmpty())
        return e.pageFormat_.contains(QLatin1String("%1")) ? e.pageFormat_.arg(pageNo_) : e.pageFormat_;
    const QVariant v = e.value_(c);
    if (!v.isValid() || v.isNull())
        return QString();
    if (!e.mask_.isEmpty()) {
        if (const auto d = toDecimal(v))
            return formatFloat(e.mask_, *d);
        return v.toString();
    }
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().format();
    if (e.asDate_)
        return formatDate(db::dateFromDatabase(v));
    if (!e.timeFormat_.isEmpty())
        return timeOf(v).toString(e.timeFormat_);
    switch (v.typeId()) {
    case QMetaType::QDate:
        return formatDate(v.toDate());
    case QMetaType::QDateTime:
        return formatDateTime(v.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        return formatFloat(QStringLiteral("0.##########"), v.toDouble());
    default:
        return v.toString();
    }
}

QImage Layouter::pictureOf(const Element& e, const Context& c) const
{
    // The box in pixels at kPictureDpi: 50.8 x 25.4 mm gives 600 x 300.
    const QSize target(int(std::ceil(e.box_.width() / 25.4 * kPictureDpi)), int(std::ceil(e.box_.height() / 25.4 * kPictureDpi)));
    const Qt::AspectRatioMode mode = e.style_->keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio;
    const auto fit = [&](QImage image) {
        if (!image.isNull() && (image.width() > target.width() || image.height() > target.height())) {
            // Pictures are only made smaller. In a 600 x 300 target, one of 1200 x 300 becomes 600
            // x 150 when it keeps its aspect; otherwise each side is limited by itself and it
            // becomes 600 x 300.
            const QSize size = mode == Qt::KeepAspectRatio
                ? target
                : QSize(qMin(image.width(), target.width()), qMin(image.height(), target.height()));
            image = image.scaled(size, mode, Qt::SmoothTransformation);
        }
        return image;
    };
    if (!e.picture_.isNull()) {
        // A fixed picture is scaled once and kept in the element, while pictures from a column or
        // a function are decoded for each band prepared.
        if (e.pictureScaled_.isNull())
            e.pictureScaled_ = fit(e.picture_);
        return e.pictureScaled_;
    }
    QByteArray bytes;
    if (!e.pictureColumn_.isEmpty())
        bytes = c.row().blob(e.pictureColumn_);
    else if (e.pictureBytes_)
        bytes = e.pictureBytes_(c);
    if (bytes.isEmpty())
        return QImage();
    return fit(QImage::fromData(bytes));
}

// Evaluates a band against the row and the totals as they stand now; totals added later do not
// change the result. None when there is no band or its printIf_ refuses, so callers may pass a
// null pointer.
std::optional<Layouter::Prepared> Layouter::prepare(const Band* band)
{
    if (!band)
        return std::nullopt;
    const Context c(*this, *band);
    if (band->printIf_ && !band->printIf_(c))
        return std::nullopt;
    Prepared p;
    p.band = band;
    double grow = 0;
    for (const auto& owned : band->elements_) {
        const Element& e = *owned;
        if (!e.visible_ || (e.printIf_ && !e.printIf_(c)))
            continue;
        Placed placed;
        placed.grow = e.grow_;
        Item& item = placed.item;
        item.rect = e.box_;
        item.band = band->name();
        item.name = e.name_;
        item.style = e.style_;
        switch (e.kind_) {
        case Element::Kind::Text: {
            item.kind = Item::Kind::Text;
            const QString text = textOf(e, c);
            item.pendingPageCount = !e.pageFormat_.isEmpty() && text.contains(QLatin1String("%2"));
            if (e.stretch_ || e.wrap_) {
                WrappedText wrapped = wrapText(text, *e.style_, e.box_.width());
                if (e.stretch_) {
                    placed.stretch = true;
                    placed.lineHeight = wrapped.lineHeight;
                    const double needed = wrapped.lines.size() * wrapped.lineHeight;
                    // The band grows by the largest overflow of a single text, not by their sum:
                    // three lines of 4 mm in a box of 5 mm need 12, so grow is 7.
                    grow = qMax(grow, needed - e.box_.height());
                    item.rect.setHeight(qMax(e.box_.height(), needed));
                    placed.lines = wrapped.lines;
                } else {
                    // Text that wraps without stretching keeps the whole lines that fit its box,
                    // and at least one even in a lower box.
                    const int fits = qMax(1, int(std::floor(e.box_.height() / wrapped.lineHeight + kEpsilon)));
                    wrapped.lines = wrapped.lines.mid(0, fits);
                }
                item.text = wrapped.lines.join(u'\n');
            } else {
                item.text = text;
            }
            break;
        }
        case Element::Kind::Line:
            item.kind = Item::Kind::Line;
            break;
        case Element::Kind::Rect:
            item.kind = Item::Kind::Rect;
            break;
        case Element::Kind::Picture:
            item.kind = Item::Kind::Picture;
            item.image = pictureOf(e, c);
            if (item.image.isNull())
                continue; // a missing or unreadable picture is left out
            break;
        }
        p.items.push_back(std::move(placed));
    }
    p.height = band->height() + qMax(0.0, grow);
    if (grow > 0)
        for (Placed& placed : p.items) {
            if (!placed.grow)
                continue;
            QRectF& r = placed.item.rect;
            // A line that rises to the right has its lower end in top(), so that end moves down.
            // One from y 10 to y 2 with a growth of 7 then runs from 17 to 2.
            if (placed.item.kind == Item::Kind::Line && r.bottom() < r.top())
                r.setTop(r.top() + grow);
            else
                r.setBottom(r.bottom() + grow);
        }
    for (const Placed& placed : p.items)
        p.splittable = p.splittable || placed.stretch;
    return p;
}

// Leaves y_ alone: the callers advance it, each by its own rule.
void Layouter::put(const Prepared& p, double x, double y)
{
    for (const Placed& placed : p.items) {
        Item item = placed.item;
        item.rect.translate(x, y);
        page_.items.push_back(std::move(item));
    }
}

// Places without testing for room. newPage relies on this, since a header that could break the
// page would call it again.
void Layouter::placeFixed(const Band* band)
{
    if (auto p = prepare(band)) {
        put(*p, left_, y_);
        y_ += p->height;
    }
}

void Layouter::afterBand(const Prepared& p)
{
    if (p.band->newPageAfter_)
        breakPending_ = true;
}

void Layouter::placeFull(Prepared& p)
{
    // A full-width band ends an unfinished row of cells; y_ already lies below the tallest of
    // them.
    col_ = 0;
    if (breakPending_)
        newPage();
    // A band that can be split stays here and is split below, unless it is to be kept together.
    // One that is still too high on a fresh page is split even then.
    if (p.height > room() + kEpsilon && !atPageTop() && (p.band->keepTogether_ || !p.splittable))
        newPage();
    if (p.height > room() + kEpsilon && p.splittable) {
        placeSplit(p);
    } else {
        // A band taller than an empty page is printed cut at the foot rather than never.
        put(p, left_, y_);
        y_ += p.height;
    }
    afterBand(p);
}

// Prints what fits, carries the remaining lines over as a new band and repeats until the rest
// fits. Takes its band by value because the loop consumes it. Elements that do not stretch are
// printed once, with the first part.
void Layouter::placeSplit(Prepared p)
{
    for (;;) {
        const double room = this->room();
        if (p.height <= room + kEpsilon) {
            put(p, left_, y_);
            y_ += p.height;
            return;
        }
        Prepared here, rest;
        here.band = rest.band = p.band;
        for (Placed& placed : p.items) {
            if (!placed.stretch) {
                here.items.push_back(placed);
                continue;
            }
            const double top = placed.item.rect.top();
            // With 20 mm of room, a text that starts at 2 and has lines of 4 mm keeps floor(18 /
            // 4) = 4 lines here; of ten lines, six move on. A text that starts below the foot
            // gives a negative number, raised to 0.
            qsizetype fits = qMax<qsizetype>(0, qsizetype(std::floor((room - top) / placed.lineHeight + kEpsilon)));
            if (fits == 0 && atPageTop())
                fits = 1; // a page always takes at least a line, so the text moves on
            if (fits >= placed.lines.size()) {
                here.items.push_back(placed);
                continue;
            }
            Placed later = placed;
            later.lines = placed.lines.mid(fits);
            later.item.text = later.lines.join(u'\n');
            // On the next page the rest starts at the top of its part, without the offset it had
            // in the band.
            later.item.rect.moveTop(0);
            later.item.rect.setHeight(later.lines.size() * placed.lineHeight);
            rest.height = qMax(rest.height, later.item.rect.height());
            rest.items.push_back(std::move(later));
            if (fits > 0) {
                placed.lines = placed.lines.mid(0, fits);
                placed.item.text = placed.lines.join(u'\n');
                placed.item.rect.setHeight(fits * placed.lineHeight);
                here.items.push_back(placed);
            }
        }
        put(here, left_, y_);
        y_ = bottom_;
        // The texts all fitted and only the blank space below them did not, so no page is opened
        // for it.
        if (rest.items.empty())
            return;
        rest.splittable = true;
        newPage();
        p = std::move(rest);
    }
}

// Fills rows from left to right. Cells share rowTop_, and y_ follows the tallest one: cells of 20
// and 25 mm at 50 put the next row at 75.
void Layouter::placeCell(Prepared& p)
{
    if (breakPending_)
        newPage();
    if (col_ == 0) {
        if (p.height > room() + kEpsilon && !atPageTop())
            newPage();
        rowTop_ = y_;
        rowHeight_ = 0;
    } else if (rowTop_ + p.height > bottom_ + kEpsilon) {
        // A cell too high for the rest of the page leaves its row; newPage sets col_ to 0, so it
        // becomes the first of a new one.
        newPage();
        rowTop_ = y_;
        rowHeight_ = 0;
    }
    put(p, left_ + col_ * (r_.columnWidth() + r_.columnSpacing_), rowTop_);
    rowHeight_ = qMax(rowHeight_, p.height);
    y_ = rowTop_ + rowHeight_;
    if (++col_ == r_.columns_)
        col_ = 0;
    afterBand(p);
}

void Layouter::placeDown(Prepared& p)
{
    if (breakPending_)
        newPage();
    // A label that does not fit at the foot of its column starts the next
    // column at the top of the body, or a new page after the last column.
    if (p.height > room() + kEpsilon && !atPageTop()) {
        // newPage resets both col_ and y_, so only a move within the page has to set y_ itself.
        if (++col_ >= r_.columns_)
            newPage();
        else
            y_ = bodyTop_;
    }
    put(p, left_ + col_ * (r_.columnWidth() + r_.columnSpacing_), y_);
    y_ += p.height;
    afterBand(p);
}

// Only detail bands go into columns; group headers, footers and the summary take the full width.
void Layouter::placeBody(Prepared& p)
{
    if (p.band->kind() == Band::Kind::Detail && r_.columns_ > 1 && r_.columnsDown_)
        placeDown(p);
    else if (p.band->kind() == Band::Kind::Detail && r_.columns_ > 1)
        placeCell(p);
    else
        placeFull(p);
}

void Layouter::placeBody(const Band* band)
{
    if (auto p = prepare(band))
        placeBody(*p);
}

void Layouter::newPage()
{
    // The old page must be closed first: its footer still reads the old page number and the page
    // totals that are cleared below.
    if (pageOpen_)
        finishPage();
    ++pageNo_;
    page_ = Page { pageNo_, {} };
    pageOpen_ = true;
    pageTotals_.reset(r_.totals_.size());
    y_ = top_;
    col_ = 0;
    breakPending_ = false;
    placeFixed(r_.pageHeader_.get());
    if (pageNo_ == firstPage_)
        placeFixed(r_.title_.get());
    placeFixed(r_.columnHeader_.get());
    // A group that is just starting is not open yet, so its continuation band does not appear
    // above its own header.
    for (int level = 0; level < groupCount_; ++level)
        if (open_[size_t(level)])
            placeFixed(r_.groups_[size_t(level)]->continuation_.get());
    // Taken last, when the headers have moved y_ to the start of the body.
    bodyTop_ = y_;
}

void Layouter::finishPage()
{
    // The footer goes to its fixed place however far the body has come.
    if (auto p = prepare(r_.pageFooter_.get()))
        put(*p, left_, footerTop_);
    sink_.addPage(std::move(page_));
    page_ = Page {};
    pageOpen_ = false;
}

int Layouter::run()
{
    progress::Part part(r_.name(), QStringLiteral("páginas"));
    hasNext_ = rows_.next(next_);
    if (hasNext_)
        current_ = next_; // the first page header sees the row about to print
    // Opened even without rows, so an empty report still gives one page with its title and
    // summary.
    newPage();
    std::vector<QString> keys(static_cast<size_t>(groupCount_)), nextKeys(static_cast<size_t>(groupCount_));
    const auto keysOf = [this](const Row& row, std::vector<QString>& out) {
        for (int level = 0; level < groupCount_; ++level)
            out[size_t(level)] = r_.groups_[size_t(level)]->key_(row);
    };
    if (hasNext_)
        keysOf(next_, nextKeys);

    while (hasNext_) {
        current_ = std::move(next_);
        next_ = Row();
        // After the swap keys belongs to current_, and nextKeys is free for the row read ahead.
        keys.swap(nextKeys);
        hasNext_ = rows_.next(next_);
        ++rowNumber_;

        // Groups that start with this row: their headers stay with its detail.
        std::vector<Prepared> headers;
        std::vector<int> starting;
        for (int level = 0; level < groupCount_; ++level)
            if (!open_[size_t(level)]) {
                groupTotals_[size_t(level)].reset(r_.totals_.size());
                starting.push_back(level);
            }
        // The order matters: the report totals take the row before the headers are prepared, the
        // group totals only afterwards. A group sum in a starting group's header is therefore
        // zero, while in the detail it includes the row.
        accumulate(reportTotals_);
        for (int level : starting)
            if (auto h = prepare(r_.groups_[size_t(level)]->header_.get()))
                headers.push_back(std::move(*h));
        for (int level = 0; level < groupCount_; ++level)
            accumulate(groupTotals_[size_t(level)]);
        // Prepared before the headers are placed, because its height is part of the room they
        // need.
        std::optional<Prepared> detail = prepare(r_.detail_.get());

        if (!starting.empty()) {
            col_ = 0;
            if (breakPending_)
                newPage();
            double needed = detail ? detail->height : 0;
            for (const Prepared& h : headers)
                needed += h.height;
            // With headers of 8 and 6 mm and a detail of 5, less than 19 mm of room moves all
            // three to the next page, so no header is left alone at the foot.
            if (needed > room() + kEpsilon && !atPageTop())
                newPage();
            size_t next = 0;
            for (int level : starting) {
                // headers holds only the bands that print, so it can be shorter than starting; the
                // level tells whether the next one belongs here.
                if (next < headers.size() && headers[next].band->groupLevel() == level)
                    placeFull(headers[next++]);
                // Set after the header is placed; from here on a page break repeats the group's
                // continuation band.
                open_[size_t(level)] = true;
            }
        }
        if (detail)
            placeBody(*detail);
        // Counted only after the detail is placed, so a row that moved to a new page is missing
        // from the old page's footer and counts on the new one.
        accumulate(pageTotals_);

        // Groups that end with this row, innermost first.
        int closing = 0;
        if (hasNext_) {
            keysOf(next_, nextKeys);
            // closing is the outermost level whose key changes, and the levels inside it end too:
            // from keys (A, 1) to (B, 1) both groups close. groupCount_ closes none; after the
            // last row closing stays 0 and all of them close.
            closing = groupCount_;
            for (int level = 0; level < groupCount_; ++level)
                if (nextKeys[size_t(level)] != keys[size_t(level)]) {
                    closing = level;
                    break;
                }
        }
        for (int level = groupCount_ - 1; level >= closing; --level) {
            // Placed while current_ is still the group's last row and before its totals are reset
            // for the next group.
            placeBody(r_.groups_[size_t(level)]->footer_.get());
            open_[size_t(level)] = false;
        }
        part.step(pageNo_);
    }
    placeBody(r_.summary_.get());
    finishPage();
    // The last page's number, which is the page count only when numbering began at 1. Composite
    // therefore keeps this call from its document.
    sink_.finish(pageNo_);
    return pageNo_;
}

// ---- Context ---------------------------------------------------------------

const Row& Context::row() const
{
    return l_.row();
}
int Context::page() const
{
    return l_.page();
}
qint64 Context::rowNumber() const
{
    return l_.rowNumber();
}

// An undeclared name throws std::logic_error, so a misspelt total stops the layout instead of
// printing as zero.
Decimal Context::sum(const QString& total, Scope scope) const
{
    const int i = l_.totalIndex(total);
    if (i < 0)
        throw std::logic_error("report total not declared: " + total.toStdString());
    return l_.totals(band_, scope).sums[size_t(i)];
}

qint64 Context::count(Scope scope) const
{
    return l_.totals(band_, scope).count;
}

const Row& Context::firstRow(Scope scope) const
{
    return l_.totals(band_, scope).first;
}

void Report::layout(RowSource& rows, PageSink& sink) const
{
    Layouter(*this, rows, sink).run();
}

// ---- Composite -------------------------------------------------------------

namespace {
// Hands the pages on; the page count is told once, after the last report.
class Forward final : public PageSink {
public:
    explicit Forward(Document& document)
        : d_(document)
    {
    }
    // finish is not overridden, so the call at the end of each report does nothing.
    void addPage(Page&& page) override { d_.addPage(std::move(page)); }

private:
    Document& d_;
};
} // namespace

// Paper and orientation come from the first report added. The rows are read to the end before this
// returns, and numbering goes on: after a report of 3 pages the next one starts at 4.
void Composite::add(const Report& report, RowSource& rows)
{
    if (!started_)
        document_ = Document(title_, report.paperSize(), report.orientation());
    started_ = true;
    Forward sink(document_);
    pages_ = Layouter(report, rows, sink, pages_ + 1).run();
}

// Tells the document its page total before handing it over, then starts afresh, so the next add
// begins a new document at page 1.
Document Composite::take()
{
    document_.finish(pages_);
    Document d = std::move(document_);
    document_ = Document();
    started_ = false;
    pages_ = 0;
    return d;
}

} // namespace qv::report
