/*
 * Takes a receipt from the Confirma button to the stored posting. The checks come first, then the
 * dependants' amounts are added, the payment is settled, and ReceiptPosting writes it all;
 * printing waits until the commit. The desk's receipt is shared by all these steps, so an exit
 * that leaves it on the window must first undo the dependants' amounts, while a finished posting
 * clears the desk through BBNCANCELAClick. paymentKeptFor_ carries a completed payment from a
 * failed posting to the next try.
 */
#include "receipts/receiptswindow.h"

#include "cashregister/cashdesk.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/ui/keyboard.h"
#include "receipts/deskwidgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace qv::receipts {

// Tells the cashier the reason for most refusals and returns false; a database error goes up to
// BBNCONFIRMAClick. On success, change says what the posting has to record.
bool TFRMRECEBIMENTOS::confirmationChecks(PlanChange& change)
{
    const ReceiptInProgress& r = desk_->receipt();
    if (sacvar2_.isOn(QStringLiteral("CONTROLEPORRECEPCIONISTA"))) {
        if (EDTRECEPCIONISTA->text().isEmpty())
            EDTRECEPCIONISTA->setText(QStringLiteral("0"));
        if (!acceptReceptionist())
            return false;
    }
    change = PlanChange::None;
    if (!RGMUDANCA->isEnabled() && !r.INCLUI_DEPENDENTES && !Label13->text().isEmpty()) {
        // A chosen plan goes before a chosen fee, so one confirmation carries a single change. A
        // second change on the same business day is refused.
        if (!desk_->chosenPlan().isEmpty())
            change = PlanChange::Plan;
        else if (!desk_->chosenFee().isEmpty())
            change = PlanChange::Modality;
        if (change != PlanChange::None && changeMadeOn(db_, r.MATRICULA_ATUAL, desk_->businessDay())) {
            MENSAGEM(kInfo, QStringLiteral("Aluno com mudança já realizada. Por favor atualizar no cadastro !"));
            return false;
        }
    }
    if (sacvar_.isOn(QStringLiteral("VINCULAMATRICULA"))
        && db_.scalar(QStringLiteral("SELECT PAGMATRICULA FROM AlunosAtivos WHERE MATRICULA = :M"),
                  { { QStringLiteral(":M"), r.MATRICULA_ATUAL } })
               .toBool()) {
        const QString notPaid = QStringLiteral("Mensalidade não recebida, aluno(a) novo(a) ou recadastramento !");
        if (r.VALOR_MATRICULA.isZero()) {
            MENSAGEM(kInfo, QStringLiteral("Matrícula não recebida, aluno(a) novo(a) ou recadastramento !"));
            CBMATRICULA->setEnabled(true);
            CBMATRICULA->setFocus();
            return false;
        }
        // A disabled box is passed over. An enabled one without an amount is ticked for the
        // cashier, and the confirmation stops there.
        for (const auto& [box, value] : { std::pair { CBMENSAL, r.VALOR_MENSALIDADE }, std::pair { CBPLANO, r.VALOR_PLANO } }) {
            if (box->isEnabled() && value.isZero()) {
                MENSAGEM(kInfo, notPaid);
                box->setChecked(true);
                return false;
            }
        }
    }
    // A zero total is accepted only when an existing evaluation booking is being moved, since that
    // alone is worth posting.
    const bool rescheduling = !r.MATRICULA_AGENDADO_FUNCIONAL.isEmpty() || !r.MATRICULA_AGENDADO_MEDICA.isEmpty()
        || !r.MATRICULA_AGENDADO_NUTRICIONISTA.isEmpty();
    if (r.VALOR_TOTAL_RECEBER.isZero() && !rescheduling) {
        MENSAGEM(kInfo, QStringLiteral("Valor receber não pode ser 0 (ZERO) !"));
        return false;
    }
    if (!cashregister::receiptPrinterGoesOn(db_, cashregister::PrinterQuestion::Receipts))
        return false;
    RESPOSTA = QStringLiteral("Sim");
    return true;
}

// Given to ReceiptPosting as its askTicket callback; only a yes counts as consent.
bool askRescheduleTicket()
{
    return MENSAGEM(QStringLiteral("?"), QStringLiteral("Deseja imprimir recibo de remarcação ?")) == IDYES;
}

void TFRMRECEBIMENTOS::BBNCONFIRMAClick()
{
    // What the cashier types while it posts waits for the desk cleared for the next member.
    const ui::HeldKeys held(this);
    const ReceiptInProgress& r = desk_->receipt();
    desk_->startConfirmation();
    PlanChange change = PlanChange::None;
    try {
        if (!confirmationChecks(change))
            return;
    } catch (const db::DbError&) {
        MENSAGEM(kInfo, MENSAGENS(65), QStringLiteral("Banco de Dados"));
        return;
    }
    // The choice is saved before the next step may switch it off, so that keepReceipt can put it
    // back.
    const bool withDependants = r.INCLUI_DEPENDENTES;
    if (!(r.INCLUI_DEPENDENTES && (r.VALOR_MENSALIDADE > Money() || r.VALOR_PLANO > Money())))
        desk_->setWithDependants(false);
    // The dependants' amounts go back out whenever the receipt stays on the window.
    const auto keepReceipt = [&] {
        // The amounts come out before the flag is restored: the test must still see whether
        // dependants took part in this attempt.
        if (r.INCLUI_DEPENDENTES)
            desk_->CalculaTotalDepentes(false);
        desk_->setWithDependants(withDependants);
    };
    if (r.INCLUI_DEPENDENTES) {
        bool added = false;
        try {
            added = desk_->CalculaTotalDepentes(true);
        } catch (const db::DbError&) {
            MENSAGEM(kInfo, MENSAGENS(65), QStringLiteral("Banco de Dados"));
            keepReceipt();
            return;
        }
        if (!added) {
            clearIfRefused();
            return;
        }
    }
    // A receipt with nothing to pay, such as a moved booking, skips the payment altogether.
    if (r.VALOR_TOTAL_RECEBER > Money()) {
        if (sacvar_.setting(QStringLiteral("RECEBIMENTO_DINHEIRO")).isNao()) {
            // A kept payment serves only the same member and the same total: one kept for 150,00
            // is not used once the receipt comes to 170,00. It is reset below, so it serves a
            // single try.
            const bool kept = paymentKeptFor_ && *paymentKeptFor_ == std::pair { r.MATRICULA_ATUAL, r.VALOR_TOTAL_RECEBER }
                && payment_.complete();
            paymentKeptFor_.reset();
            if (kept) {
                desk_->takePayment(payment_);
            } else {
                desk_->resetInstalments();
                if (!paymentForms()) {
                    held.wentThrough(false);
                    keepReceipt();
                    return;
                }
            }
        } else {
            desk_->payAllInCash();
            if (r.INCLUI_DEPENDENTES
                && MENSAGEM(QStringLiteral("?"), QStringLiteral("Efetuar Recebimento do TITULAR e dos  DEPENDENTES ? "),
                       QStringLiteral("Valor a Receber R$ ") + r.VALOR_RECEBIDO.format(QStringLiteral("###,###,##0.00")))
                    == IDNO) {
                BBNCANCELAClick();
                return;
            }
        }
        // A card part in no instalment cannot be divided: split again.
        if (const std::optional<QString> detail = instalmentsRefusal(r)) {
            // The message box runs its own event loop, in which the window can be destroyed. The
            // QPointer then turns null, and no member may be touched.
            const QPointer<TFRMRECEBIMENTOS> alive(this);
            MENSAGEM(kInfo, kIncorreto, *detail);
            if (!alive)
                return;
            keepReceipt();
            BBNCONFIRMA->setFocus();
            return;
        }
    }
    // Paints at once, because the posting below can keep the event loop from doing it.
    repaint();

    // Stops a second press during the posting. The branches for a receipt kept earlier and for a
    // failed posting enable the button again.
    BBNCONFIRMA->setEnabled(false);
    ReceiptPosting posting(*desk_);
    posting.change = change;
    posting.askTicket = askRescheduleTicket;
    const QPointer<TFRMRECEBIMENTOS> alive(this);
    const db::Posted posted = posting.post();
    held.wentThrough(posted.result == db::PostingResult::Committed || posting.keptEarlier());
    db::tell(posted.told);
    if (!alive)
        return;
    // Kept by a confirmation told as not known to be kept: cleared as after it.
    if (posting.keptEarlier()) {
        BBNCONFIRMA->setEnabled(true);
        setSearchMode(numberMode_);
        BBNCANCELAClick();
        return;
    }
    if (posted.result != db::PostingResult::Committed) {
        BBNCONFIRMA->setEnabled(true);
        // Whatever stopped it (a refusal, the service, a failed write, the
        // wait for another desk given up), nothing was kept and the cashier
        // was told: the receipt stays as typed, its means and amounts too
        // unless a bill of the service was at stake, so that Confirma posts
        // it once; the next confirmation asks for an unanswered bill.
        const ReceiptPosting::Check fault = posting.refusedBeforeTransaction();
        // A payment with a recurring part is not kept, nor one where the service stopped the
        // posting or left a bill unanswered.
        if (payment_.complete() && payment_.recurringPart().isZero() && !posting.stoppedByService() && !posting.billUnanswered())
            paymentKeptFor_ = std::pair { r.MATRICULA_ATUAL, r.VALOR_TOTAL_RECEBER };
        keepReceipt();
        QWidget* field = BBNCONFIRMA;
        // For a refused plan or fee the cursor goes to the box that is ticked; otherwise it
        // returns to Confirma.
        if (fault == ReceiptPosting::Check::PlanOrFee)
            field = CBPLANO->isChecked() ? CBPLANO : CBMENSAL;
        field->setFocus();
        return;
    }
    // The receipt is already committed here, so a printing failure undoes nothing: it is told and
    // the window closes.
    const db::Told unprinted = posting.printAfterCommit();
    db::tell(unprinted);
    if (!unprinted.isEmpty()) {
        close();
        return;
    }
    setSearchMode(numberMode_);
    BBNCANCELAClick();
}

} // namespace qv::receipts
