#pragma once
#include "platform/ui/forward.h"
#include "reversals/reversalwidgets.h"
#include "reversals/sameday.h"
#include "reversals/samedayposting.h"

#include <array>
#include <functional>
#include <optional>

namespace qv::reversals {

// The right M_ESTORNOS of the current user, or of a user who authorises
// through the temporary user switch; the logged-in user is back afterwards.
// None when the user table cannot be opened (told). Every reversal window
// checks it when a reversal is confirmed.
std::optional<bool> reversalAllowed(ui::FrameServices& main, QWidget* parent);

// The printer question, then VERIFICA_DEPENDENTES into d (and the
// dependants' lines when asked for); false when either ends the action, after
// cancel() when the receipt is not handled here.
bool reversalPrinterAndDependants(QObject* window, db::Connection& c, const SameDayReversal& r, ReceiptDependants& d,
    QStringList* lines, const std::function<void()>& cancel);

// Enter on the receptionist's code: looked up, then the focus to the member
// search, or to Confirma while a receipt is chosen.
void acceptReversalReceptionist(
    QWidget* window, db::Connection& c, cashregister::ReceptionistEntry& receptionist, QWidget* searchEdit, QWidget* confirma);

// The right step of a confirmation. Allowed: the window is counted while the
// reversal runs. Refused: "Usuário sem acesso !" told and the switched user
// restored. TableFailed: told; the window closes.
enum class RightCheck { Allowed, Refused, TableFailed };
RightCheck checkReversalRight(ui::FrameServices& main, QWidget* parent);
// The same as one step: true when the reversal may run; a table that cannot
// be opened closes the window.
bool reversalRightGranted(ui::FrameServices& main, QWidget* window);
// After a failed reversal: "Gravando na tabela !" with "Banco de Dados" and
// the user of the login again.
void reversalFailed(ui::FrameServices& main);
// After the reversal: the user of the login again and his name in the status
// panel; false after "Registro já alocado" (the window then closes).
bool restoreLoginUser(ui::FrameServices& main);

// "Reemissão / Estorno Recebimentos": a member's receipt of the cash day open
// on this workstation, shown per kind, to reverse or re-issue.
class TFRMESTORNO final : public ReceiptReversalWindow {
    Q_OBJECT
public:
    TFRMESTORNO(ui::WindowContext& context, QWidget* parent = nullptr);

    bool ABRE_TABELAS();
    // The receipt of the member chosen; the found state when there is one.
    bool choose(const QString& matricula);
    void BBNCONFIRMAClick();
    void BBNCANCELAClick();
    void BBNAJUDAClick();
    void BBNREEMISSAOClick();
    // The reversal of the receipt found (VALOR_TOTAL holding the dependants').
    ReversalOutcome LIBERADO_ESTORNO();

    // The voucher's printing, for tests.
    std::function<bool(const printing::FeeReceipt&)> printVoucher;

    const SameDayReversal& reversal() const { return r_; }
    const ReceiptDependants& dependants() const { return dependants_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void acceptReceptionist();
    // The printer question and the receipt's dependants (and their lines when
    // asked for), which a confirmation and a re-issue ask first; false when
    // they end there.
    bool printerAndDependants(QStringList* lines);
    // Who serves: the receptionist typed again, or the register's operator; told when unknown.
    bool served();
    void showFound();
    void searching() override;

    SameDayReversal r_;
    ReceiptDependants dependants_;
    std::array<QLabel*, 9> values_ {};
};

void registerWindows(ui::FunctionWindows& windows);

} // namespace qv::reversals
