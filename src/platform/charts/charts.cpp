#include "platform/charts/charts.h"

#include "core/numbers.h"
#include "platform/report/output.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLegendMarker>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace qv::charts {

// One mark: its text over the bar of a series at a category.
struct ChartMark {
    QGraphicsSimpleTextItem* item;
    double x; // the bar's centre, in categories
    double value; // the bar's top
};

// What is laid over the chart once its areas are known, and again whenever
// its size changes: the legend's title, the bars' marks and the value axis.
struct ChartOverlay {
    QGraphicsSimpleTextItem* legendTitle = nullptr;
    // The legend at the right: each line's colour box and text, laid out in
    // as many columns as the chart's height needs (one column cut its last lines).
    std::vector<std::pair<QGraphicsRectItem*, QGraphicsSimpleTextItem*>> legend;
    QMargins margins; // the chart's own, without the legend's room
    std::vector<ChartMark> marks;
    QAbstractSeries* bars = nullptr;
    QCategoryAxis* axis = nullptr;
    QString axisMask;
    double top = 0; // the tallest bar
    double slot = 1; // categories between the centres of two neighbouring bars
    double baseFont = 0; // the marks' font size, points
};

namespace {

const QColor kTitleColour(0, 0, 128); // navy
// Qt Charts' share of a category that its bars take.
constexpr double kBarWidth = 0.5;
constexpr double kMarkGap = 3; // pixels between a bar and its mark, and between marks

double valueOf(const ChartSeries& s, int index = 0)
{
    if (index >= s.values.size() || std::isnan(s.values.at(index)))
        return 0;
    return s.values.at(index);
}

QString shareText(double part, double whole)
{
    return formatFloat(QStringLiteral("##0.00"), whole > 0 ? part * 100 / whole : 0.0) + QStringLiteral(" %");
}

QString legendLine(const ChartSpec& definition, const ChartSeries& s)
{
    if (!definition.legendShares)
        return s.name;
    return s.name + QStringLiteral("   ") + shareText(valueOf(s), definition.total());
}

// A step of 1, 2, 2.5 or 5 times a power of ten that cuts [0, top] into about five.
double niceStep(double top)
{
    const double rough = top / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double f : { 1.0, 2.0, 2.5, 5.0 })
        if (rough <= f * power)
            return f * power;
    return 10 * power;
}

// The value axis from 0 to top, labelled through the mask at round steps.
void setValueRange(ChartOverlay& o, double top)
{
    if (!o.axis)
        return;
    const double step = niceStep(top);
    for (const QString& label : o.axis->categoriesLabels())
        o.axis->remove(label);
    o.axis->setStartValue(-step / 1000);
    for (int i = 0; i * step <= top * (1 + 1e-9); ++i)
        o.axis->append(formatFloat(o.axisMask, i * step), i * step);
    o.axis->setRange(0, top);
}

// The lines of the legend as drawn: each line's text with its colour box.
QRectF legendLines(const QGraphicsItem* item)
{
    QRectF lines;
    const QList<QGraphicsItem*> children = item->childItems();
    for (const QGraphicsItem* child : children) {
        if (!child->isVisible())
            continue;
        const auto* text = dynamic_cast<const QGraphicsTextItem*>(child);
        if (text && !text->toPlainText().isEmpty())
            lines |= child->parentItem()->sceneBoundingRect() | child->sceneBoundingRect();
        else
            lines |= legendLines(child);
    }
    return lines;
}

// The legend's lines down the right side, beside the plot: in columns of as
// many lines as the plot's height holds, the plot narrowed to leave them room.
void placeLegend(QChart* chart, ChartOverlay& o)
{
    if (o.legend.empty())
        return;
    chart->setMargins(o.margins);
    if (chart->layout())
        chart->layout()->activate();
    const QFontMetricsF m(o.legend.front().second->font());
    const double box = std::round(m.height() * 0.6);
    const double line = m.height() + 3;
    double widest = 0;
    for (const auto& l : o.legend)
        widest = std::max(widest, m.horizontalAdvance(l.second->text()));
    const double column = box + 5 + widest + 12;
    const QRectF plot = chart->plotArea();
    // Room for the legend's title over the first line.
    const double top = plot.top() + (o.legendTitle ? o.legendTitle->boundingRect().height() + 2 : 0);
    const int count = int(o.legend.size());
    const int fits = std::max(1, int((plot.bottom() - top) / line));
    const int columns = (count + fits - 1) / fits;
    const int rows = (count + columns - 1) / columns;
    QMargins room = o.margins;
    room.setRight(room.right() + int(std::ceil(columns * column)));
    chart->setMargins(room);
    if (chart->layout())
        chart->layout()->activate();
    const double left = chart->size().width() - o.margins.right() - columns * column;
    const double first = top + std::max(0.0, (plot.bottom() - top - rows * line) / 2);
    for (int i = 0; i < count; ++i) {
        const QPointF at(left + (i / rows) * column, first + (i % rows) * line);
        o.legend[size_t(i)].first->setRect(at.x(), at.y() + (m.height() - box) / 2, box, box);
        o.legend[size_t(i)].second->setPos(at.x() + box + 5, at.y());
    }
}

// The legend's title over its first line, clear of the chart's title.
void placeLegendTitle(QChart* chart, const ChartOverlay& o)
{
    QGraphicsSimpleTextItem* item = o.legendTitle;
    if (!item)
        return;
    QRectF lines;
    for (const auto& l : o.legend)
        lines |= l.first->sceneBoundingRect() | l.second->sceneBoundingRect();
    if (lines.isEmpty())
        lines = legendLines(chart->legend());
    if (lines.isEmpty())
        lines = chart->legend()->sceneBoundingRect();
    item->setPos(chart->mapFromScene(QPointF(lines.left(), lines.top() - item->boundingRect().height() - 2)));
}

// Each mark over its bar, whole and apart from its neighbours: upright when
// the bars stand closer than a mark is wide, smaller when even that is too
// wide; the value axis reaches high enough for the tallest bar's mark.
void placeMarks(QChart* chart, ChartOverlay& o)
{
    if (o.marks.empty() || !o.bars)
        return;
    const auto slotPixels = [&] {
        return std::abs(chart->mapToPosition(QPointF(o.slot, 0), o.bars).x() - chart->mapToPosition(QPointF(0, 0), o.bars).x());
    };
    double points = o.baseFont;
    bool upright = false;
    double across = 0, along = 0; // the widest mark across the bars, and its extent upwards
    for (;;) {
        QFont f = o.marks.front().item->font();
        f.setPointSizeF(points);
        const QFontMetricsF m(f);
        double widest = 0;
        for (const ChartMark& k : o.marks)
            widest = std::max(widest, m.horizontalAdvance(k.item->text()));
        const double room = slotPixels() - kMarkGap;
        upright = widest > room;
        across = upright ? m.height() : widest;
        along = upright ? widest : m.height();
        for (const ChartMark& k : o.marks) {
            k.item->setFont(f);
            k.item->setRotation(upright ? -90 : 0);
        }
        if (across <= room || points <= 5)
            break;
        points -= 0.5;
    }
    // Room over the tallest bar for its mark.
    const QRectF plot = chart->plotArea();
    const double need = along + 2 * kMarkGap;
    double axisTop = o.top > 0 ? o.top * 1.1 : 1;
    if (o.top > 0 && need < plot.height() * 0.9)
        axisTop = std::max(axisTop, o.top / (1 - need / plot.height()));
    setValueRange(o, axisTop);
    for (const ChartMark& k : o.marks) {
        const QPointF bar = chart->mapToPosition(QPointF(k.x, k.value), o.bars);
        const double bottom = std::max(plot.top() + along, bar.y() - kMarkGap);
        if (upright)
            k.item->setPos(bar.x() - across / 2, bottom);
        else
            k.item->setPos(bar.x() - across / 2, bottom - along);
    }
}

void placeOverlay(QChart* chart, ChartOverlay& o)
{
    if (chart->layout())
        chart->layout()->activate();
    placeLegend(chart, o);
    placeMarks(chart, o);
    if (chart->layout())
        chart->layout()->activate();
    placeLegendTitle(chart, o);
}

QChart* buildChart(const ChartSpec& definition, ChartOverlay& overlay)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(10);
    chart->setTitleFont(titleFont);
    chart->setTitleBrush(kTitleColour);
    chart->setTitle(definition.title.join(QStringLiteral("<br>")));
    const bool marks = !definition.valueMask.isEmpty()
        || std::any_of(
            definition.series.begin(), definition.series.end(), [](const ChartSeries& s) { return !s.marks.isEmpty(); });

    if (definition.kind == ChartSpec::Kind::Pie) {
        auto* pie = new QPieSeries(chart);
        for (const ChartSeries& s : definition.series) {
            QPieSlice* slice = pie->append(marks ? formatFloat(definition.valueMask, valueOf(s)) : s.name, valueOf(s));
            if (s.color.isValid())
                slice->setBrush(s.color);
            slice->setLabelVisible(marks);
        }
        chart->addSeries(pie);
        const QList<QLegendMarker*> markers = chart->legend()->markers(pie);
        for (int i = 0; i < markers.size() && i < definition.series.size(); ++i)
            markers.at(i)->setLabel(legendLine(definition, definition.series.at(i)));
    } else {
        const bool oneEach = definition.kind == ChartSpec::Kind::OneEach;
        QAbstractBarSeries* bars = oneEach ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries(chart))
                                           : static_cast<QAbstractBarSeries*>(new QBarSeries(chart));
        bars->setBarWidth(kBarWidth);
        const int sets = int(definition.series.size());
        for (int i = 0; i < sets; ++i) {
            const ChartSeries& s = definition.series.at(i);
            auto* set = new QBarSet(legendLine(definition, s), bars);
            if (oneEach) {
                // Its own category only: each bar gets its own colour and legend line.
                for (int k = 0; k < definition.categories.size(); ++k)
                    set->append(k == i ? valueOf(s) : 0.0);
            } else {
                for (int k = 0; k < s.values.size(); ++k)
                    set->append(valueOf(s, k));
            }
            if (s.color.isValid())
                set->setColor(s.color);
            bars->append(set);
            if (!marks)
                continue;
            // The marks are the chart's own items, placed over the bars once their places are known.
            const int count = oneEach ? 1 : int(s.values.size());
            for (int k = 0; k < count; ++k) {
                const double value = valueOf(s, oneEach ? 0 : k);
                if (oneEach && !(value > 0))
                    continue;
                const QString text = k < s.marks.size() ? s.marks.at(k) : formatFloat(definition.valueMask, value);
                auto* item = new QGraphicsSimpleTextItem(text, chart);
                item->setData(0, QStringLiteral("mark"));
                item->setZValue(10);
                const double x = oneEach ? i : k - kBarWidth / 2 + (i + 0.5) * kBarWidth / sets;
                overlay.marks.push_back({ item, x, value });
            }
        }
        chart->addSeries(bars);
        overlay.bars = bars;
        overlay.slot = oneEach || sets < 2 ? 1 : kBarWidth / sets;
        if (!overlay.marks.empty())
            overlay.baseFont = overlay.marks.front().item->font().pointSizeF();
        auto* categories = new QBarCategoryAxis(chart);
        categories->append(definition.categories);
        auto* values = new QCategoryAxis(chart);
        values->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        chart->addAxis(categories, Qt::AlignBottom);
        chart->addAxis(values, Qt::AlignLeft);
        bars->attachAxis(categories);
        bars->attachAxis(values);
        for (const ChartSeries& s : definition.series)
            for (int k = 0; k < s.values.size(); ++k)
                overlay.top = std::max(overlay.top, valueOf(s, k));
        overlay.axis = values;
        overlay.axisMask = definition.axisMask.isEmpty() ? QStringLiteral("0") : definition.axisMask;
        setValueRange(overlay, overlay.top > 0 ? overlay.top * 1.1 : 1);
        // A single unnamed category needs no label under it.
        if (definition.categories.size() == 1 && definition.categories.first().isEmpty())
            categories->setVisible(false);
        if (definition.axisMask.isEmpty()) {
            categories->setVisible(!oneEach);
            values->setVisible(false);
        }
    }
    const bool atTheRight = !(definition.kind == ChartSpec::Kind::Bars && definition.categories.size() > 1);
    chart->legend()->setAlignment(atTheRight ? Qt::AlignRight : Qt::AlignBottom);
    chart->legend()->setVisible(definition.legend && !atTheRight);
    overlay.margins = chart->margins();
    if (definition.legend && atTheRight) {
        for (const QLegendMarker* marker : chart->legend()->markers()) {
            auto* box = new QGraphicsRectItem(chart);
            box->setBrush(marker->brush());
            box->setPen(marker->pen());
            auto* text = new QGraphicsSimpleTextItem(marker->label(), chart);
            text->setFont(chart->legend()->font());
            text->setBrush(chart->legend()->labelColor());
            text->setData(0, QStringLiteral("legend"));
            overlay.legend.emplace_back(box, text);
        }
    }
    if (definition.legend && !definition.legendTitle.isEmpty()) {
        overlay.legendTitle = new QGraphicsSimpleTextItem(definition.legendTitle, chart);
        QFont f = overlay.legendTitle->font();
        f.setBold(true);
        overlay.legendTitle->setFont(f);
    }
    return chart;
}

QImage renderChart(const ChartSpec& definition, const QSize& size)
{
    QGraphicsScene scene;
    ChartOverlay overlay;
    QChart* chart = buildChart(definition, overlay);
    scene.addItem(chart);
    chart->resize(size);
    placeOverlay(chart, overlay);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    scene.render(&p, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace

double ChartSpec::total() const
{
    double sum = 0;
    for (const ChartSeries& s : series)
        sum += valueOf(s);
    return sum;
}

class ChartPanel::View : public QChartView {
public:
    explicit View(QWidget* parent)
        : QChartView(parent)
    {
        setRenderHint(QPainter::Antialiasing);
    }
    void showChart(const ChartSpec& definition)
    {
        QChart* old = this->chart();
        overlay_ = ChartOverlay();
        setChart(buildChart(definition, overlay_));
        delete old;
        placeOverlay(chart(), overlay_);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QChartView::resizeEvent(event);
        placeOverlay(chart(), overlay_);
    }

private:
    ChartOverlay overlay_;
};

ChartPanel::ChartPanel(QWidget* parent, const QString& name, const QString& initialTitle)
    : QWidget(parent)
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new View(this);
    layout->addWidget(view_);
    definition_.title = { initialTitle };
    definition_.legend = false;
    definition_.kind = ChartSpec::Kind::Bars;
    view_->showChart(definition_);
    setMinimumSize(420, 280);
}

void ChartPanel::show(const ChartSpec& definition)
{
    definition_ = definition;
    shown_ = true;
    view_->showChart(definition_);
}

QString ChartPanel::titleText() const
{
    return definition_.title.join(u'\n');
}

report::Document chartDocument(const ChartSpec& definition, const QString& documentTitle)
{
    report::Document d(documentTitle, QSizeF(297, 210), QPageLayout::Landscape);
    report::Page page;
    page.number = 1;
    report::Item item;
    item.kind = report::Item::Kind::Picture;
    item.rect = QRectF(10, 10, 277, 190);
    item.band = QStringLiteral("chart");
    item.name = QStringLiteral("CHART");
    auto style = std::make_shared<report::Style>();
    style->keepAspect = true;
    item.style = style;
    // About 110 dots an inch over the printed area: the chart's fonts keep a readable size.
    item.image = renderChart(definition, QSize(1170, 800));
    page.items.push_back(std::move(item));
    report::Item title;
    title.kind = report::Item::Kind::Text;
    title.rect = QRectF(10, 10, 277, 8);
    title.band = QStringLiteral("chart");
    title.name = QStringLiteral("TITLE");
    title.text = definition.title.join(u'\n');
    auto hidden = std::make_shared<report::Style>();
    hidden->color = Qt::transparent;
    title.style = hidden;
    page.items.push_back(std::move(title));
    d.addPage(std::move(page));
    d.finish(1);
    return d;
}

bool printChart(const ChartSpec& definition, const QString& documentTitle, QWidget* parent)
{
    return report::output().print(chartDocument(definition, documentTitle), true, parent);
}

} // namespace qv::charts
