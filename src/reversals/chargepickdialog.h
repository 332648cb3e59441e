#pragma once
#include "gateway/chargereversal.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <functional>
#include <optional>

namespace qv::reversals {

// The charges at the payment service a card row of older data may have
// paid, where neither its record nor the bill's charges tell: a person
// holding the window's right picks one, or cancels; what earlier tries of
// the take-back picked, and what the service answered, is shown above. Nothing is chosen
// beforehand: the rows are reached by the arrow keys, and Confirma with none
// chosen beeps. The right is asked at Confirma; refused, the dialog stays.
class ChargePickDialog : public QDialog {
public:
    // right: the user holding the reversal's right, asked of the desk; none when refused.
    ChargePickDialog(
        const gateway::PickRequest& request, std::function<std::optional<QString>()> right, QWidget* parent = nullptr);
    // What was picked and by whom, once Confirma took it.
    const std::optional<gateway::Pick>& pick() const { return pick_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BBNCONFIRMAClick();

    gateway::PickRequest request_;
    std::function<std::optional<QString>()> right_;
    QTableWidget* grid_ = nullptr;
    std::optional<gateway::Pick> pick_;
};

// The user at the desk when he holds the right (M_ESTORNOS at the cash
// desk, the window's own in the back office), else one who authorises
// through the user switch (the desk's user back afterwards); none, told
// "Usuário sem acesso !", when nobody does or the users table cannot be read.
std::optional<QString> reversalRightHolder(ui::FrameServices& main, const QString& right = QStringLiteral("M_ESTORNOS"));

// The program's picker of a row's charge: the dialog over the active window.
void installChargePicker();

} // namespace qv::reversals
