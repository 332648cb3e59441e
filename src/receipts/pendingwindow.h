#pragma once
#include "cashregister/cashwindow.h"
#include "cashregister/settlement.h"
#include "members/forward.h"
#include "platform/ui/forward.h"

#include <functional>
#include <optional>

namespace qv::receipts {

// "Baixa de Pendência": the members who owe, the one chosen, and the
// settlement of what that member hands over.
class TFPMBAIXAPENDENCIA : public cashregister::CashWindow {
    Q_OBJECT
public:
    explicit TFPMBAIXAPENDENCIA(ui::WindowContext& context);
    void BBNCONFIRMAClick();
    // The split dialog, run modally; tests answer it.
    static std::function<void(cashregister::SettlementSplit& split, db::Connection& c, QWidget* owner)>& askSplit();
    // The member chosen, with the debt the list showed; none before a choice.
    const std::optional<cashregister::Debtor>& chosen() const { return chosen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Rows;
    bool FormShow();
    void setNumberMode(bool numberMode);
    void receptionistEnter();
    void enableSearch(bool on);
    // The list read again, standing on that member (the first when none).
    void reload(const QString& standOn = QString());
    void standOn(const QString& matricula);
    QString currentNumber() const;
    void choose(const QString& matricula);
    void clearChoice();
    void MOSTRA_FOTO();

    cashregister::ReceptionistEntry receptionist_;
    QGroupBox* group_;
    members::MemberSearchPanel* search_;
    QTableView* grid_;
    Rows* rows_;
    QLabel* photo_;
    QPushButton* confirm_;
    std::optional<cashregister::Debtor> chosen_;
    cashregister::SettlementSplit split_;
};

// The pending-debt windows in their menu entries.
void registerPendingDebtWindows(ui::FunctionWindows& windows);

} // namespace qv::receipts
