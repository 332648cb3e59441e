#pragma once
#include "followup/marketingreport.h"
#include "platform/ui/forward.h"
#include "reports/productivitywindows.h"

namespace qv::followup {

// "Gestor de Marketing - Relatórios": the follow-up of one list over a period,
// per member of staff and call date.
class TFRMREGESTORMARKETING : public reports::StaffPeriodReport {
    Q_OBJECT
public:
    explicit TFRMREGESTORMARKETING(db::Connection& c, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* situation_;
    ui::RadioGroup* list_;
};

void registerMarketingWindow(ui::FunctionWindows& windows);

} // namespace qv::followup
