#pragma once
#include "finance/monthclosing.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QWidget>

namespace qv::finance {

// "Fechamento de Mês": the month and year, the opening cash of the very
// first closing, Vídeo / Impressora that compute, print and offer to close.
class TFRMREFECHAMENTOMES : public QWidget {
    Q_OBJECT
public:
    TFRMREFECHAMENTOMES(db::Connection& c, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind);
    QLineEdit* valor() const { return valor_; }
    // The figures of the last run.
    const MonthFigures& figures() const { return figures_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Enter in EDTVALOR, or a run's check of it: the balance, or none (refused).
    std::optional<Money> checkBalance();
    void ABRE_TABELAS();

    db::Connection& db_;
    QLineEdit* mes_;
    QLineEdit* ano_;
    QLineEdit* valor_;
    ui::MonthYearEdits* month_;
    reportwindow::ReportButtons buttons_;
    MonthFigures figures_;
    bool opened_ = false;
};

void registerMonthClosingWindow(ui::FunctionWindows& windows);

} // namespace qv::finance
