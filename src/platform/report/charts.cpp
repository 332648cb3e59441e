/*
 * Turns a ChartSpec into a Qt chart and delivers it as a live widget, an image, or a one-page
 * document for printing. buildChart does the shared work, so screen and paper show the same bars,
 * slices and legend. Qt's legend has no title of its own here, so a separate text item is laid
 * over it. That item can only be placed once the chart has its size: the panel's view does so on
 * every new chart and resize, renderChart once after forcing the layout.
 */
#include "platform/report/charts.h"

#include "core/numbers.h"
#include "platform/report/output.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>
#include <memory>

namespace qv::report {

namespace {

const QColor kTitleColour(0, 0, 128); // navy

// A missing value or a NaN counts as 0, so sums, bars and slices never meet a NaN. The index must
// not be negative: only the upper end is checked.
double valueOf(const ChartSeries& s, int index = 0)
{
    if (index >= s.values.size() || std::isnan(s.values.at(index)))
        return 0;
    return s.values.at(index);
}

// A part of 15 in a whole of 60 gives 25 per cent; a whole of zero or less gives 0 instead of a
// division by zero.
QString shareText(double part, double whole)
{
    return formatFloat(QStringLiteral("##0.00"), whole > 0 ? part * 100 / whole : 0.0) + QStringLiteral(" %");
}

QString legendLine(const ChartSpec& definition, const ChartSeries& s)
{
    if (!definition.legendShares)
        return s.name;
    // The share rests on the first value of the series, the same one total() adds up.
    return s.name + QStringLiteral("   ") + shareText(valueOf(s), definition.total());
}

// The legend title stands over the legend; placed again whenever the chart's size changes.
void placeLegendTitle(QChart* chart, QGraphicsSimpleTextItem* item)
{
    // Null when the chart has no legend or the legend has no title.
    if (!item)
        return;
    const QRectF legend = chart->legend()->geometry();
    item->setPos(legend.left() + 4, legend.top() - item->boundingRect().height());
}

// The caller owns the chart returned. legendTitle is written only when a title is made, so the
// caller must set it to null beforehand; the item is a child of the chart and dies with it.
QChart* buildChart(const ChartSpec& definition, QGraphicsSimpleTextItem** legendTitle)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(10);
    chart->setTitleFont(titleFont);
    chart->setTitleBrush(kTitleColour);
    chart->setTitle(definition.title.join(QStringLiteral("<br>")));
    const bool marks = !definition.valueMask.isEmpty();

    if (definition.kind == ChartSpec::Kind::Pie) {
        auto* pie = new QPieSeries(chart);
        for (const ChartSeries& s : definition.series) {
            // A pie uses the first value of each series. With a mask the slice's label is taken by
            // the formatted value, so the name reaches the legend through the markers below.
            QPieSlice* slice = pie->append(marks ? formatFloat(definition.valueMask, valueOf(s)) : s.name, valueOf(s));
            if (s.color.isValid())
                slice->setBrush(s.color);
            slice->setLabelVisible(marks);
        }
        chart->addSeries(pie);
        // The legend has markers for the pie only after addSeries, one per slice in the order
        // appended, which lets index i pair a marker with its series.
        const QList<QLegendMarker*> markers = chart->legend()->markers(pie);
        for (int i = 0; i < markers.size() && i < definition.series.size(); ++i)
            markers.at(i)->setLabel(legendLine(definition, definition.series.at(i)));
    } else {
        // Stacking suits OneEach because each set is zero outside its own category: the zeros take
        // no room and the bar stands alone at full width. Side by side, they would leave empty
        // slots.
        QAbstractBarSeries* bars = definition.kind == ChartSpec::Kind::OneEach ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries(chart))
                                                                          : static_cast<QAbstractBarSeries*>(new QBarSeries(chart));
        for (int i = 0; i < definition.series.size(); ++i) {
            const ChartSeries& s = definition.series.at(i);
            auto* set = new QBarSet(legendLine(definition, s), bars);
            // With first values 5, 3 and 8 over three categories, the sets become 5,0,0 then 0,3,0
            // then 0,0,8. A series beyond the last category gets only zeros.
            if (definition.kind == ChartSpec::Kind::OneEach) {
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
        }
        if (marks) {
            bars->setLabelsVisible(true);
            bars->setLabelsFormat(QStringLiteral("@value"));
        }
        chart->addSeries(bars);
        auto* categories = new QBarCategoryAxis(chart);
        categories->append(definition.categories);
        auto* values = new QValueAxis(chart);
        if (!definition.axisFormat.isEmpty())
            values->setLabelFormat(definition.axisFormat);
        // Both axes and the series must belong to the chart before attachAxis can tie them
        // together.
        chart->addAxis(categories, Qt::AlignBottom);
        chart->addAxis(values, Qt::AlignLeft);
        bars->attachAxis(categories);
        bars->attachAxis(values);
        // A tenth is left free above the tallest bar: a top of 200 gives an axis to 220. With
        // nothing above zero the axis runs to 1, so that its range is never empty.
        double top = 0;
        for (const ChartSeries& s : definition.series)
            for (int k = 0; k < s.values.size(); ++k)
                top = std::max(top, valueOf(s, k));
        values->setRange(0, top > 0 ? top * 1.1 : 1);
        // A single unnamed category needs no label under it.
        if (definition.categories.size() == 1 && definition.categories.first().isEmpty())
            categories->setVisible(false);
        if (definition.axisFormat.isEmpty()) {
            categories->setVisible(definition.kind != ChartSpec::Kind::OneEach);
            values->setVisible(false);
        }
    }
    chart->legend()->setVisible(definition.legend);
    chart->legend()->setAlignment(definition.kind == ChartSpec::Kind::Bars && definition.categories.size() > 1 ? Qt::AlignBottom : Qt::AlignRight);
    if (definition.legend && !definition.legendTitle.isEmpty() && legendTitle) {
        *legendTitle = new QGraphicsSimpleTextItem(definition.legendTitle, chart);
        QFont f = (*legendTitle)->font();
        f.setBold(true);
        (*legendTitle)->setFont(f);
    }
    return chart;
}

// Draws off screen, with size in pixels. The local scene takes the chart over and deletes it on
// return.
QImage renderChart(const ChartSpec& definition, const QSize& size)
{
    QGraphicsScene scene;
    QGraphicsSimpleTextItem* legendTitle = nullptr;
    QChart* chart = buildChart(definition, &legendTitle);
    scene.addItem(chart);
    chart->resize(size);
    // No event loop runs here to lay the chart out, so it is done by hand; otherwise the legend's
    // geometry would not be ready for its title.
    if (chart->layout())
        chart->layout()->activate();
    placeLegendTitle(chart, legendTitle);
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until filled.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Equal source and target rectangles keep one scene unit to one pixel. Without them the scene
    // would be scaled to fit whatever its items cover.
    scene.render(&p, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace

// Adds the first value of each series, the whole for the legend's shares: 30, 10 and a NaN make
// 40.
double ChartSpec::total() const
{
    double sum = 0;
    for (const ChartSeries& s : series)
        sum += valueOf(s);
    return sum;
}

class ChartPanel::View : public QChartView {
public:
    explicit View(QWidget* parent) : QChartView(parent) { setRenderHint(QPainter::Antialiasing); }
    void showChart(QChart* chart, QGraphicsSimpleTextItem* legendTitle)
    {
        QChart* old = this->chart();
        // setChart hands the previous chart back to the caller, so it is deleted here.
        // legendTitle_ is replaced before that, since the old title goes with the old chart.
        setChart(chart);
        legendTitle_ = legendTitle;
        delete old;
        placeLegendTitle(chart, legendTitle_);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The base class resizes the chart first; the legend's new place is known only afterwards.
        QChartView::resizeEvent(event);
        placeLegendTitle(chart(), legendTitle_);
    }

private:
    // Owned by the chart on view, not by this class; null when there is no title to place.
    QGraphicsSimpleTextItem* legendTitle_ = nullptr;
};

ChartPanel::ChartPanel(QWidget* parent, const QString& name, const QString& initialTitle) : QWidget(parent)
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new View(this);
    layout->addWidget(view_);
    // Until show() is called the panel holds an empty bar chart with just this title.
    definition_.title = {initialTitle};
    definition_.legend = false;
    definition_.kind = ChartSpec::Kind::Bars;
    view_->showChart(buildChart(definition_, nullptr), nullptr);
    setMinimumSize(420, 280);
}

void ChartPanel::show(const ChartSpec& definition)
{
    definition_ = definition;
    shown_ = true;
    QGraphicsSimpleTextItem* legendTitle = nullptr;
    QChart* chart = buildChart(definition_, &legendTitle);
    view_->showChart(chart, legendTitle);
}

QString ChartPanel::titleText() const { return definition_.title.join(u'\n'); }

Document chartDocument(const ChartSpec& definition, const QString& documentTitle)
{
    Document d(documentTitle, QSizeF(297, 210), QPageLayout::Landscape);
    Page page;
    page.number = 1;
    Item item;
    item.kind = Item::Kind::Picture;
    item.rect = QRectF(10, 10, 277, 190);
    item.band = QStringLiteral("chart");
    item.name = QStringLiteral("CHART");
    auto style = std::make_shared<Style>();
    style->keepAspect = true;
    // The image's ratio, 1170 to 800 or 1.46, nearly matches that of the 277 by 190 mm rectangle.
    item.style = style;
    // About 110 dots an inch over the printed area: the chart's fonts keep a readable size.
    item.image = renderChart(definition, QSize(1170, 800));
    page.items.push_back(std::move(item));
    Item title;
    title.kind = Item::Kind::Text;
    title.rect = QRectF(10, 10, 277, 8);
    title.band = QStringLiteral("chart");
    title.name = QStringLiteral("TITLE");
    title.text = definition.title.join(u'\n');
    // The picture already shows the title. This transparent copy carries it as text, so that
    // texts() and dump() find it.
    auto hidden = std::make_shared<Style>();
    hidden->color = Qt::transparent;
    title.style = hidden;
    page.items.push_back(std::move(title));
    d.addPage(std::move(page));
    d.finish(1);
    return d;
}

bool printChart(const ChartSpec& definition, const QString& documentTitle, QWidget* parent)
{
    return output().print(chartDocument(definition, documentTitle), true, parent);
}

} // namespace qv::report
