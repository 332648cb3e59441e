/*
 * Declares the window that collects the choices for the payables and receivables report and runs
 * it. The choices live only in the controls and are read when a report is asked for. The accessors
 * give out those controls, which still belong to the window.
 */
#pragma once
#include "finance/coderange.h"
#include "finance/entriesreport.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QWidget>

namespace qv::finance {

// "Relatório de Contas a Pagar e Receber".
class TFRMRESUBCONTAS : public QWidget {
    Q_OBJECT
public:
    TFRMRESUBCONTAS(db::Connection& c, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind);
    ui::RadioGroup* filtro() const { return filtro_; }
    ui::RadioGroup* tipo() const { return tipo_; }
    ui::RadioGroup* quitadas() const { return quitadas_; }
    ui::PeriodEdits* period() const { return period_; }
    CodeRange* range() const { return range_; }

private:
    void ABRE_TABELAS();
    // The chart of the chosen side into the list, the type edits emptied.
    void showChart();
    const EntrySide& side() const;
    QString chartName() const;

    // Kept by reference: the connection must outlive the window.
    db::Connection& db_;
    // Pairs of code and description, payables at 0 and receivables at 1, read when the window is
    // made.
    QList<QPair<QString, QString>> charts_[2];
    ui::RadioGroup* filtro_;
    ui::RadioGroup* tipo_;
    ui::RadioGroup* quitadas_;
    ui::RadioGroup* ordem_;
    ui::PeriodEdits* period_ = nullptr;
    QWidget* panel_;
    CodeRange* range_ = nullptr;
    reportwindow::ReportButtons buttons_;
};

void registerEntriesReportWindow(ui::FunctionWindows& windows);

} // namespace qv::finance
