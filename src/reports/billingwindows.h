/*
 * Two Qt report windows that work on a database connection handed to them by reference, and the
 * function that takes the window registry to enter them in.
 */
#pragma once
#include "platform/db/connection.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/forward.h"
#include "reports/processes.h"
#include "reports/reportwindowkit.h"

#include <QWidget>

namespace qv::reports {

// An incomplete type is enough to declare choice(); code that defines or calls it needs the full
// definition.
struct BillingChoice;

// "Relatório de Faturamento".
class TFRMREFATURAMENTO : public QWidget {
    Q_OBJECT
public:
    explicit TFRMREFATURAMENTO(db::Connection& c, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setByPeriod(bool on);
    BillingChoice choice() const;

    // Held by reference, so the connection has to outlive this window.
    db::Connection& db_;
    ui::RadioGroup* filtro_;
    QCheckBox* periodo_;
    QGroupBox* months_;
    QGroupBox* dates_;
    ui::MonthYearEdits* monthEdits_;
    ui::PeriodEdits* period_;
    reportwindow::ReportButtons buttons_;
    ui::FirstShow firstShow_;
};

// "Relatório de Processos por Período": its scratch table lives as long as it.
class TFRMREPROCESSOS : public QWidget {
    Q_OBJECT
public:
    explicit TFRMREPROCESSOS(db::Connection& c, QWidget* parent = nullptr);
    ~TFRMREPROCESSOS() override;
    // Creates the scratch table; false (told) when it cannot.
    bool ABRE_TABELAS();
    void VIDEO_IMPRESSORA(const QString& kind);
    const ProcessTotals& totals() const { return totals_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Declared ahead of scratch_, so it is initialised first and destroyed last.
    db::Connection& db_;
    WindowScratchTable scratch_;
    ui::PeriodEdits* period_;
    QLabel* label1_;
    reportwindow::ReportButtons buttons_;
    // The braces value-initialise it, so totals() can be read before a report has filled it.
    ProcessTotals totals_ {};
};

void registerBillingWindows(ui::FunctionWindows& windows);

} // namespace qv::reports
