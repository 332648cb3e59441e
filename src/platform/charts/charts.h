#pragma once
#include "platform/charts/chartdata.h"

#include <QWidget>

// Charts: what a chart shows is told once as a ChartSpec, built without a
// widget (tests read it); ChartPanel draws it on a window, and chartDocument
// lays it on a landscape page for the printer.
//
//   charts::ChartSpec s;
//   s.kind = charts::ChartSpec::Kind::Bars;
//   s.title = {QStringLiteral("Faturamento 08/2020")};
//   s.categories = {QString()};
//   s.series.append({QStringLiteral("Matrícula"), Qt::blue, {80.0}});
//   panel->show(s);                           // on the window
//   charts::printChart(s, this);              // "Impressora": the user picks the printer

namespace qv::charts {

// The chart of a window (its object name names the chart: DBChart1).
class ChartPanel : public QWidget {
    Q_OBJECT
public:
    ChartPanel(QWidget* parent, const QString& name, const QString& initialTitle);
    // Draws the chart, replacing what was shown.
    void show(const ChartSpec& definition);
    bool hasChart() const { return shown_; }
    const ChartSpec& definition() const { return definition_; }
    // The texts of the title as drawn.
    QString titleText() const;

private:
    class View;
    View* view_;
    ChartSpec definition_;
    bool shown_ = false;
};

// The chart printed on the printer the user picks (false when it could not be printed).
bool printChart(const ChartSpec& definition, const QString& documentTitle, QWidget* parent);

} // namespace qv::charts
