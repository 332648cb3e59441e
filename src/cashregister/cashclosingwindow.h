#pragma once
#include "cashregister/cashday.h"
#include "cashregister/cashwindow.h"

#include <QHash>

namespace qv::cashregister {

// "Fechamento de Caixa": the day's totals of this workstation, and the end
// of its cash day.
class TFRMFECHAMENTODECAIXA : public CashWindow {
    Q_OBJECT
public:
    explicit TFRMFECHAMENTODECAIXA(ui::WindowContext& context);

    void BBNCONFIRMAClick();
    void done(int result) override;

private:
    bool FormShow();

    QHash<QString, QLabel*> amounts_;
    bool committed_ = false;
};

} // namespace qv::cashregister
