#pragma once
#include "platform/report/document.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// What a chart shows, told once and built without a widget (tests read it),
// and the chart laid on a landscape page for the printer. The window's
// panel that draws it is in platform/charts/charts.h.

namespace qv::charts {

// One series of bars (a value per category), or one slice of a pie (its
// first value). A value that is NaN draws nothing (an empty sum).
struct ChartSeries {
    QString name;
    QColor color; // invalid: the chart's own
    QList<double> values;
    // The mark over each bar ("25 %"); none: the values through the chart's valueMask.
    QStringList marks;
};

struct ChartSpec {
    enum class Kind {
        Bars, // the series side by side in each category
        OneEach, // one bar per category, each a series of its own colour and legend line
        Pie,
    };
    Kind kind = Kind::Bars;
    QStringList title; // one line each
    QStringList categories;
    QList<ChartSeries> series;
    bool legend = true;
    QString legendTitle;
    // The legend line of each series or slice gets its share of the total ("08  50,00 %").
    bool legendShares = false;
    // Each bar or slice carries its value, through this mask ("########0"); none when empty.
    // A bar's mark stands over it, whole: turned upright, or smaller, where
    // the bars stand too close for it.
    QString valueMask;
    // The value axis's labels, through this mask ("R$#,###,##0.00"); axes are hidden when empty.
    QString axisMask;

    // The total of the first value of every series (a pie's whole, the shares' base).
    double total() const;
};

// The chart drawn over one landscape A4 page.
report::Document chartDocument(const ChartSpec& definition, const QString& documentTitle);

} // namespace qv::charts
