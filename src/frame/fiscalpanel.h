#pragma once
#include "platform/ui/forward.h"

#include <QFrame>
#include <functional>

namespace qv::frame {

// The fiscal readings the panel asks of the printing layer.
struct FiscalReadings {
    std::function<bool(int printerType)> leituraX;
    std::function<bool(const QString& first, const QString& last, const QString& kind, int printerType)> leituraMemoriaFiscal;
};
FiscalReadings& fiscalReadings();

// The fiscal panel of a fiscal installation: X reading and the fiscal-memory
// reading by reduction numbers or by dates.
class FiscalPanel : public QFrame {
    Q_OBJECT
public:
    explicit FiscalPanel(QWidget* parent);
    QFrame* memoryPanel() const { return memory_; }

    void SBLEITURAXClick();
    void SBMemoriaFiscalClick();
    void RGTIPOMEMORIAClick();
    void BBNCONFIRMAClick();
    void BBNRETORNAClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool byDates() const;
    bool checkNumbers(bool focusNext);
    bool checkDates(bool focusNext);

    QFrame* memory_;
    QRadioButton* byNumber_;
    QRadioButton* byDate_;
    QLineEdit* first_;
    QLineEdit* last_;
    QLineEdit* firstDate_;
    QLineEdit* lastDate_;
    QToolButton* confirm_;
};

} // namespace qv::frame
