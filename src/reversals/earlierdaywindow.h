#pragma once
#include "cashregister/cashdesk.h"
#include "cashregister/cashwindow.h"
#include "reversals/earlierday.h"
#include "reversals/earlierdaymodel.h"
#include "reversals/earlierdayposting.h"
#include "reversals/reversalwidgets.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableWidget;
class QToolButton;

namespace qv::shell {
class FunctionWindows;
class TFRMSAPRINCIPAL;
struct WindowContext;
} // namespace qv::shell

namespace qv::members {
class MemberListGrid;
class MemberSearchPanel;
} // namespace qv::members

namespace qv::reversals {

class SameDayReissue;

// "Reemissão / Estorno Recebimentos Anteriores": the back office finds a
// member's receipt of an earlier cash day, sees it per kind, and re-issues
// it or reverses the kinds and plan months it ticks.
class TFRMREESTORNO final : public QDialog {
    Q_OBJECT
public:
    TFRMREESTORNO(shell::WindowContext& context, QWidget* parent = nullptr);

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

    // The voucher's printing and the gateway's time-out, for tests.
    std::function<bool(const printing::ReversalReceipt&)> printVoucher;
    int gatewayTimeoutMs = 0;
    // The new pending debt the last reversal left.
    const Money& LCur_PendenciaAluno() const { return pendenciaAluno_; }
    void CBXINATIVOSClick();

    // Tests see the re-issue before it runs.
    std::function<void(SameDayReissue&)> onReissue;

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
    void searching();
    void showPlanPanel();
    bool differenceKey(QKeyEvent& key);

    shell::TFRMSAPRINCIPAL& main_;
    db::Connection& db_;
    EarlierDayModel model_;
    std::optional<cashregister::CashRow> newest_;
    QList<EarlierReceipt> receipts_;
    bool opened_ = false;
    bool chosen_ = false;
    cashregister::ReceptionistEntry receptionist_;
    QGroupBox* search_ = nullptr;
    members::MemberSearchPanel* panel_ = nullptr;
    QCheckBox* inactive_ = nullptr;
    QStackedWidget* place_ = nullptr;
    members::MemberListGrid* grid_ = nullptr;
    QTableWidget* receiptGrid_ = nullptr;
    QGroupBox* found_ = nullptr;
    QGroupBox* plan_ = nullptr;
    QLabel* photo_ = nullptr;
    QLabel* sixthCaption_ = nullptr;
    std::array<QCheckBox*, kReceiptKinds> boxes_{};
    std::array<QLabel*, kReceiptKinds + 1> panels_{};
    QToolButton* plans_ = nullptr;
    QTableWidget* months_ = nullptr;
    QLabel* planTotal_ = nullptr;
    QLineEdit* difference_ = nullptr;
    QToolButton* planReturn_ = nullptr;
    ReversalButtons buttons_;
    Money pendenciaAluno_;
};

void registerEarlierDayWindow(shell::FunctionWindows& windows);

} // namespace qv::reversals
