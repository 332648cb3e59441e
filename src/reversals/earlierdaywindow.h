#pragma once
#include "cashregister/cashdesk.h"
#include "cashregister/cashwindow.h"
#include "platform/ui/forward.h"
#include "reversals/earlierday.h"
#include "reversals/earlierdaymodel.h"
#include "reversals/earlierdayposting.h"
#include "reversals/reversalwidgets.h"

#include <array>
#include <functional>

namespace qv::reversals {

// "Reemissão / Estorno Recebimentos Anteriores": the back office finds a
// member's receipt of an earlier cash day, sees it per kind, and re-issues
// it or reverses the kinds and plan months it ticks.
class TFRMREESTORNO final : public ReceiptReversalWindow {
    Q_OBJECT
public:
    TFRMREESTORNO(ui::WindowContext& context, QWidget* parent = nullptr);

    bool ABRE_TABELAS();
    // FILTRA_RECEBIMENTOS for the member: his receipt list shown.
    bool FILTRA_RECEBIMENTOS(const QString& matricula);
    // DBESTORNOSDblClick on a row of the receipt list.
    bool chooseReceipt(int row);
    void BBNCANCELAClick();
    void BBNCONFIRMAClick();
    void BBNREEMISSAOClick();
    // The reversal of the receipt chosen (VALOR_TOTAL holding the dependants').
    ReversalOutcome LIBERADO_ESTORNO();

    // The voucher's printing, for tests.
    std::function<bool(const printing::ReversalReceipt&)> printVoucher;
    // The new pending debt the last reversal left.
    const Money& LCur_PendenciaAluno() const { return pendenciaAluno_; }
    void CBXINATIVOSClick();

    const EarlierDayModel& model() const { return model_; }
    EarlierDayModel& model() { return model_; }
    const QList<EarlierReceipt>& receipts() const { return receipts_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void acceptReceptionist();
    // The printer question and the receipt's dependants (and their lines when
    // asked for); false when they end there.
    bool printerAndDependants(QStringList* lines);
    void refresh();
    void searching() override;
    void showPlanPanel();
    bool differenceKey(QKeyEvent& key);

    EarlierDayModel model_;
    std::optional<cashregister::CashRow> newest_;
    QList<EarlierReceipt> receipts_;
    bool chosen_ = false;
    QCheckBox* inactive_ = nullptr;
    QStackedWidget* place_ = nullptr;
    QTableWidget* receiptGrid_ = nullptr;
    QGroupBox* plan_ = nullptr;
    std::array<QCheckBox*, kReceiptKinds> boxes_ {};
    std::array<QLabel*, kReceiptKinds + 1> panels_ {};
    QToolButton* plans_ = nullptr;
    QTableWidget* months_ = nullptr;
    QLabel* planTotal_ = nullptr;
    QLineEdit* difference_ = nullptr;
    QToolButton* planReturn_ = nullptr;
    Money pendenciaAluno_;
};

void registerEarlierDayWindow(ui::FunctionWindows& windows);

} // namespace qv::reversals
