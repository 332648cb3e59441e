#pragma once
#include "finance/depositreport.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QWidget>

namespace qv::finance {

// The deposit report's window: the grouping, the period, Vídeo, Impressora, Sair.
class TFRMRESUBDEPOSITOBANCARIO : public QWidget {
    Q_OBJECT
public:
    TFRMRESUBDEPOSITOBANCARIO(db::Connection& c, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind);
    ui::PeriodEdits* period() const { return period_; }
    ui::RadioGroup* filtro() const { return filtro_; }

private:
    db::Connection& db_;
    ui::RadioGroup* filtro_;
    ui::PeriodEdits* period_;
    reportwindow::ReportButtons buttons_;
};

} // namespace qv::finance
